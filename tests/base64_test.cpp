#include "builder/base64.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>

namespace {

// Decodes `text` handed over in pieces of `stueck` bytes, as a request body arrives.
std::optional<std::string> stueckweise(std::string_view text, size_t stueck) {
  data_url_dekodierer d;
  std::string aus;
  for (size_t i = 0; i < text.size(); i += stueck) {
    d.weiter(text.substr(i, stueck));
    if (d.neu_begonnen) {
      aus.clear();
      d.neu_begonnen = false;
    }
    aus += d.aus;
    d.aus.clear();
  }
  if (!d.gueltig()) return std::nullopt;
  return aus;
}

std::string zufall(size_t n, unsigned saat) {
  std::mt19937 g(saat);
  std::string s(n, '\0');
  for (auto& c : s) c = static_cast<char>(g());
  return s;
}

}  // namespace

TEST(Base64, KodiertNachRfc4648) {
  EXPECT_EQ(base64_kodieren(""), "");
  EXPECT_EQ(base64_kodieren("f"), "Zg==");
  EXPECT_EQ(base64_kodieren("fo"), "Zm8=");
  EXPECT_EQ(base64_kodieren("foo"), "Zm9v");
  EXPECT_EQ(base64_kodieren("foob"), "Zm9vYg==");
  EXPECT_EQ(base64_kodieren("fooba"), "Zm9vYmE=");
  EXPECT_EQ(base64_kodieren("foobar"), "Zm9vYmFy");
  EXPECT_EQ(base64_kodieren("\xff\xfe\xfd"), "//79");
  for (size_t n = 0; n < 10; ++n) EXPECT_EQ(base64_kodieren(std::string(n, 'x')).size(), base64_laenge(n));
}

TEST(Base64, StueckweiseKodiertGleichWieAmStueck) {
  std::string daten = zufall(100000, 1);
  std::string aus;
  for (size_t i = 0; i < daten.size(); i += 3 * 1001) base64_anhaengen(aus, daten.data() + i, std::min<size_t>(3 * 1001, daten.size() - i));
  EXPECT_EQ(aus, base64_kodieren(daten));
  EXPECT_EQ(data_url_dekodieren(std::string(data_url_praefix) + aus), daten);
}

// The lenient rules, case by case; nullopt means the decoding fails.
TEST(Base64, NachsichtigeDekodierung) {
  struct fall {
    std::string text;
    std::optional<std::string> bytes;
  };
  const std::vector<fall> faelle = {
      {"", ""},
      {"QUJD", "ABC"},
      {"QUI=", "AB"},
      {"QQ==", "A"},
      {"Q U\nJ\r\n\tD", "ABC"},            // white space and line breaks are skipped
      {"Q*U-J_D.", "ABC"},                 // so is anything outside the alphabet
      {"QQ=", std::nullopt},               // two data characters need a second "="
      {"QQ= *=", "A"},                     // skipped characters between do not count
      {"QQ=x=", "A\f"},                    // but a data character makes it a group of three
      {"QUJ", std::nullopt},               // ends inside a group
      {"QUJDQ", std::nullopt},
      {"Q", std::nullopt},
      {"QQ==rest is ignored!", "A"},
      {"QUI=QUJD", "AB"},                  // the completing "=" ends the decoding
      {"=QUJD", "ABC"},                    // an "=" that completes nothing is skipped
      {"Q=UJD", "ABC"},
      {"QU=JD", "ABC"},
      {"QU=J=", "AB"},                     // first "=" after three data characters
      {"====", ""},                        // no data character at all
      {"!!!", ""},
      {"QUJD\xc3\xa4", std::nullopt},      // outside ASCII
      {"QQ==\xc3\xa4", std::nullopt},      // also after the end
      {"data:image/png;base64,QUJD", "ABC"},  // any media type
      {"data:application/octet-stream;base64,", ""},
      {"data:;base64,QUJDbase64,QUI=", "AB"},  // the payload follows the last mark
      {"\xc3\xa4;base64,QUJD", "ABC"},     // what precedes the payload is not looked at
      {"base64", std::nullopt},            // no mark: the whole text is the payload
      {"base64,base64,", ""},
      {"QUJD,base64", std::nullopt},       // "base64" without the comma is payload
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.text);
    std::optional<std::string> ganz;
    try {
      ganz = data_url_dekodieren(f.text);
    } catch (const base64_fehler&) {
    }
    EXPECT_EQ(ganz, f.bytes);
    for (size_t stueck : {1, 2, 3, 5, 7})  // marks and groups split across pieces
      EXPECT_EQ(stueckweise(f.text, stueck), f.bytes) << "Stücke zu " << stueck;
  }
}

TEST(Base64, MarkeUeberStueckgrenzenUndNeuanfang) {
  std::string daten = zufall(5000, 2);
  std::string url = "data:x;base64," + base64_kodieren("Vorspann, der verworfen wird") + "base64," + base64_kodieren(daten);
  for (size_t stueck : {1, 4, 6, 7, 64, 4096}) EXPECT_EQ(stueckweise(url, stueck), daten);

  data_url_dekodierer d;
  for (char c : std::string("xxbase")) d.weiter(std::string_view(&c, 1));
  EXPECT_FALSE(d.hat_base64);
  d.weiter("64");
  EXPECT_TRUE(d.hat_base64);
  EXPECT_EQ(d.laenge, 8u);
}
