/*
 * Checks json_text against fixed expected texts for separators, escapes, number forms and the
 * refusal of binary values. Each test builds its own value and compares the whole output, so a
 * changed space or digit fails.
 */
#include "frame/json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(JsonText, SeparatorsAndKeyOrder) {
  json w = {{"success", true}, {"b", json::array({1, nullptr, false})}, {"a", json::object()}};
  EXPECT_EQ(json_text(w), R"({"success": true, "b": [1, null, false], "a": {}})");
}

TEST(JsonText, StringEscapes) {
  struct fall {
    std::string roh, erwartet;
  };
  // The pair for U+1F600 comes from 0x1F600 - 0x10000 = 0xF600: its upper ten bits, 0x3D, give
  // d83d and its lower ten, 0x200, give de00.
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
    // Infinity and NaN are checked as text only, since "null" holds no number and "1e999" lies
    // beyond the range of a double.
    if (std::isfinite(f.wert)) {
      EXPECT_EQ(json::parse(t).get<double>(), f.wert);
    }
  }
  EXPECT_EQ(json_text(json(std::numeric_limits<std::int64_t>::min())), "-9223372036854775808");
  // A detour through double would round this value up to 2^64 and end in 616, so integers must be
  // written as integers.
  EXPECT_EQ(json_text(json(std::numeric_limits<std::uint64_t>::max())), "18446744073709551615");
}

TEST(JsonText, BinaryHasNoForm) {
  json w = {{"success", true}, {"rows", json::array({json::binary({1, 2})})}};
  EXPECT_THROW(json_text(w), json_ohne_form);
}

TEST(JsonText, WholeAnswerIsAscii) {
  // The text mixes characters of two, three and four UTF-8 bytes; the range below also rules out
  // raw line breaks and 0x7F.
  json w = {{"success", true}, {"t", "Grüße aus Köln — 😀"}};
  for (unsigned char c : json_text(w)) EXPECT_TRUE(c >= 0x20 && c < 0x7F);
}
