/*
 * Pins the exact text that json_text writes for strings, numbers and nested values, and which
 * texts json_lesen accepts. Most cases are tables of an input and its expected result, walked by
 * one loop. Number writing is also checked by comparing two routines with each other over
 * generated values. The tests share no state and can run in any order.
 */
#include "frame/json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

// "b" is expected before "a": keys keep the order they were inserted in and are not sorted.
TEST(JsonText, SeparatorsAndKeyOrder) {
  json w = {{"success", true}, {"b", json::array({1, nullptr, false})}, {"a", json::object()}};
  EXPECT_EQ(json_text(w), R"({"success": true, "b": [1, null, false], "a": {}})");
}

TEST(JsonText, StringEscapes) {
  struct fall {
    std::string roh, erwartet;
  };
  // Every byte that is not part of valid UTF-8 gets a replacement character of its own, hence two
  // for the cut sequence and three for the surrogate. The slash stays bare, while 0x7F is escaped
  // although JSON would allow it raw.
  const fall faelle[] = {
      {"Äpfel", R"("\u00c4pfel")"},
      {"\xF0\x9F\x98\x80", R"("\ud83d\ude00")"},  // beyond U+FFFF: surrogate pair
      {"a\"b\\c/d", R"("a\"b\\c/d")"},
      {"\n\r\t\b\f", R"("\n\r\t\b\f")"},
      {std::string("\x01\x1f\x7f", 3), R"("\u0001\u001f\u007f")"},
      {"\xC2\xA0", R"("\u00a0")"},
      {"ok\xFFok", R"("ok\ufffdok")"},        // a stray byte cannot crash the writer
      {"\xE2\x82", R"("\ufffd\ufffd")"},      // a sequence cut short
      {"\xED\xA0\x80", R"("\ufffd\ufffd\ufffd")"},  // an encoded surrogate is not UTF-8
  };
  for (const auto& f : faelle) EXPECT_EQ(json_text(json(f.roh)), f.erwartet) << f.roh;
}

TEST(JsonText, NumbersReadBackExactly) {
  struct fall {
    double wert;
    std::string erwartet;
  };
  const double inf = std::numeric_limits<double>::infinity();
  const fall faelle[] = {
      {1.0, "1.0"},          {0.1, "0.1"},         {-0.0, "-0.0"},
      {1e16, "1e+16"},       {1e-5, "1e-05"},      {123456789.123, "123456789.123"},
      {1e22, "1e+22"},       {2.5e-300, "2.5e-300"}, {inf, "1e999"},
      {-inf, "-1e999"},      {std::nan(""), "null"},
  };
  for (const auto& f : faelle) {
    std::string t = json_text(json(f.wert));
    EXPECT_EQ(t, f.erwartet);
    if (std::isfinite(f.wert)) {
      // -0.0 equals 0.0 here, so only the text comparison above holds the sign of zero.
      EXPECT_EQ(json::parse(t).get<double>(), f.wert);
    }
  }
  EXPECT_EQ(json_text(json(std::numeric_limits<std::int64_t>::min())), "-9223372036854775808");
  EXPECT_EQ(json_text(json(std::numeric_limits<std::uint64_t>::max())), "18446744073709551615");
}

// Special bytes before, inside and after the eight-byte words that plain text is copied in.
TEST(JsonText, EscapesAtEveryPositionOfALongerText) {
  struct zeichen {
    std::string roh, escape;
  };
  const zeichen faelle[] = {{"\"", "\\\""}, {"\\", "\\\\"}, {"\x1f", "\\u001f"}, {"\x7f", "\\u007f"},
                            {"\x80", "\\ufffd"}, {"\xC3\xA4", "\\u00e4"}, {" ", " "}, {"~", "~"}};
  // The 17 filler bytes are two words and one byte more. At position 7 the two bytes of "\xC3\xA4"
  // straddle the first word boundary, and at 8 a special byte opens the second word.
  for (const auto& f : faelle)
    for (size_t pos = 0; pos <= 17; ++pos) {
      std::string vor(pos, 'a'), nach(17 - pos, 'b');
      EXPECT_EQ(json_text(json(vor + f.roh + nach)), "\"" + vor + f.escape + nach + "\"") << f.escape << " at " << pos;
    }
}

// Plain decimals take a quicker way than the general one; both must write the same text.
TEST(JsonText, NumbersWrittenTheQuickWayAsTheGeneralOne) {
  struct fall {
    double wert;
    std::string erwartet;
  };
  // The shorter of the plain and the exponent form wins, and a tie stays plain, counted before
  // ".0" is added: "1e+06" beats "1000000", but "1.2e+06" is as long as "1200000".
  const fall faelle[] = {
      {1.25, "1.25"},         {-7.5, "-7.5"},        {0.001, "0.001"},          {0.0001, "1e-04"},
      {0.00012, "0.00012"},   {1e6, "1e+06"},        {1.2e6, "1200000.0"},      {-1e5, "-1e+05"},
      {0.1 + 0.2, "0.30000000000000004"},            {1125899906842623.5, "1125899906842623.5"},
      {123456789012345.0, "123456789012345.0"},      {9.999999999999999e-4, "0.0009999999999999998"},
  };
  for (const auto& f : faelle) EXPECT_EQ(json_text(json(f.wert)), f.erwartet);

  // The fixed seed repeats the same values on each run, so a failure can be reproduced.
  std::mt19937_64 zufall(7);
  // Returns an empty string when both routines agree, otherwise both texts, so that the failed
  // assertion shows them.
  auto gleich = [](double w) {
    std::string schnell, allgemein;
    json_zahl_anhaengen(schnell, w);
    json_zahl_allgemein_anhaengen(allgemein, w);
    return schnell == allgemein ? std::string() : schnell + " vs " + allgemein;
  };
  for (int k = 0; k <= 17; ++k)
    for (int i = 0; i < 1500; ++i) {
      // Few digits at every scale, and values one step beside them.
      double w = static_cast<double>(zufall() % 100000000) / std::pow(10.0, k);
      for (double v : {w, -w, std::nextafter(w, 0.0), std::nextafter(w, 1e300), w * 1e4})
        ASSERT_EQ(gleich(v), "") << v;
    }
  // Raw bit patterns reach every kind of double, NaN and infinities included; comparing texts
  // instead of values keeps NaN comparable with itself. The second value scales a 53-bit integer
  // by 2^-110 to 2^9, which keeps it below 2^62.
  for (int i = 0; i < 40000; ++i) {
    std::uint64_t bits = zufall();
    double w;
    std::memcpy(&w, &bits, sizeof w);
    ASSERT_EQ(gleich(w), "") << w;
    double klein = std::ldexp(static_cast<double>(zufall() >> 11), static_cast<int>(zufall() % 120) - 110);
    ASSERT_EQ(gleich(klein), "") << klein;
  }
}

// The binary value sits in a list inside an object, so the exception must come out of the nested
// levels too.
TEST(JsonText, BinaryHasNoForm) {
  json w = {{"success", true}, {"rows", json::array({json::binary({1, 2})})}};
  EXPECT_THROW(json_text(w), json_ohne_form);
}

TEST(JsonText, WholeAnswerIsAscii) {
  json w = {{"success", true}, {"t", "Grüße aus Köln — 😀"}};
  for (unsigned char c : json_text(w)) EXPECT_TRUE(c >= 0x20 && c < 0x7F);
}

TEST(JsonLesen, DepthBoundAndReasons) {
  auto tief = [](size_t n, const char* auf, const char* zu) {
    std::string s;
    for (size_t i = 0; i < n; ++i) s += auf;
    for (size_t i = 0; i < n; ++i) s += zu;
    return s;
  };
  struct fall {
    std::string text;
    bool lesbar, zu_tief;
  };
  // The bound itself is still readable, one level more is not. Each "{\"a\": [" opens two levels,
  // so half the bound plus one repeats already exceed it.
  const fall faelle[] = {
      {tief(json_max_tiefe, "[", "]"), true, false},
      {tief(json_max_tiefe + 1, "[", "]"), false, true},
      {tief(json_max_tiefe / 2 + 1, "{\"a\": [", "]}"), false, true},  // lists and objects count alike
      {"\"" + std::string(json_max_tiefe + 1, '[') + "\"", true, false},  // brackets in a string are text
      {"[1,", false, false},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.text.substr(0, 20));
    json_lesefehler fehler;
    auto wert = json_lesen(f.text, &fehler);
    EXPECT_EQ(wert.has_value(), f.lesbar);
    // The error argument is optional and must not change the verdict.
    EXPECT_EQ(json_lesen(f.text).has_value(), f.lesbar);
    if (!f.lesbar) {
      EXPECT_EQ(fehler.zu_tief, f.zu_tief);
      EXPECT_EQ(fehler.meldung.empty(), f.zu_tief) << "the reader's message when the text is not JSON";
    }
  }
}
