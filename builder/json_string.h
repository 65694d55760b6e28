// The inside of one JSON string literal, decoded as it arrives in pieces. The streamed body
// reader hands it the bytes after an opening quote; it passes the decoded UTF-8 text on in
// spans until the closing quote. The rules are the JSON string rules as the JSON library
// applies them (the fuzzer holds the two side by side): the eight short escapes and \uXXXX,
// a high surrogate only with its low half, valid UTF-8 only, no raw control character.
//
// Long runs of plain characters (a data URL is almost nothing else) are passed on as one span
// each, found eight bytes at a time. A plain value; one per string, one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

class json_string_dekodierer {
 public:
  enum class stand { innen, fertig, fehler };
  using senke = std::function<void(std::string_view)>;

  explicit json_string_dekodierer(senke aus) : aus_(std::move(aus)) {}

  // Takes bytes of `s` from `i` on. Returns the position just after the closing quote when the
  // string ends in `s` (stand fertig); otherwise everything was taken and the result is
  // s.size(), also after a fault (stand fehler, the rest is not looked at).
  size_t lesen(std::string_view s, size_t i = 0);
  stand lage() const { return lage_; }
  // Ready for the next string.
  void neu();

 private:
  enum class escape { keins, nach_backslash, hex };

  // Nothing begun: neither an escape, nor a UTF-8 sequence, nor a pair awaiting its low half.
  bool frei() const { return esc_ == escape::keins && utf8_soll_ == 0 && !erwarte_tief_; }
  size_t scheitern(size_t ende);
  void code_punkt(char32_t cp);
  bool einheit_fertig();  // false for a surrogate out of place

  senke aus_;
  stand lage_ = stand::innen;
  escape esc_ = escape::keins;
  uint32_t einheit_ = 0;  // the hex digits of \u read so far
  int ziffern_ = 0;
  uint32_t hoch_ = 0;          // the high surrogate awaiting its low half
  bool erwarte_tief_ = false;  // ... which must follow at once as "\u...."
  std::string utf8_;           // the bytes of an unfinished UTF-8 sequence
  size_t utf8_soll_ = 0;       // and how long it must become
};
