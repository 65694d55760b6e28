// Base64 for the data URLs in which database files and videos travel inside JSON.
//
// Encoding is standard base64 (RFC 4648 alphabet, "=" padding, no line breaks). Decoding is
// the lenient form the save routes accept: every character outside the alphabet and "=" is
// skipped, an "=" ends the decoding only where it completes a group (the second "=" after two
// data characters, the first after three; every other "=" is skipped, and whatever follows a
// completing "=" is ignored), a payload that ends inside a group fails, and so does any
// character outside ASCII. The payload of a data URL is what follows its last "base64,", or
// the whole text when there is none.
//
// The decoders take their input in pieces, so a 400 MB upload can be decoded as it arrives.
// Plain values with no shared state; use one per payload, from one thread at a time.
#pragma once

#include "frame/fehler.h"

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

inline constexpr std::string_view data_url_praefix = "data:application/octet-stream;base64,";

// The data came with a request: a fault of the client.
struct base64_fehler : server_fehler {
  using server_fehler::server_fehler;
};

// Number of characters that encoding `bytes` bytes gives.
constexpr size_t base64_laenge(size_t bytes) { return (bytes + 2) / 3 * 4; }

// Appends the encoding of `n` bytes. Pieces of one stream may be encoded one after another only
// when every piece but the last holds a multiple of three bytes.
void base64_anhaengen(std::string& aus, const void* daten, size_t n);
std::string base64_kodieren(std::string_view bytes);

// The lenient decoder for one payload, fed in pieces.
struct base64_dekodierer {
  // Decodes `teil` and appends the bytes to `aus`. Stops just after the first "," (which a
  // data URL's mark ends with) and returns how many bytes it took; all of them otherwise.
  size_t weiter(std::string_view teil, std::string& aus);
  // True when the payload may end here: only ASCII so far, and no group left open.
  bool gueltig() const;
  // Why the payload is not valid (empty while it is).
  std::string fehler() const;
  void zuruecksetzen() { *this = base64_dekodierer{}; }

  uint32_t gruppe = 0;  // the data characters of the open group, 6 bits each
  int anzahl = 0;       // how many the open group holds
  int gleich = 0;       // "=" seen since the group's last data character
  bool fertig = false;  // a completing "=" came; the rest is ignored
  bool nicht_ascii = false;
};

// The decoder for a whole data URL arriving in pieces: it restarts at every "base64,", so at
// the end it has decoded exactly the payload after the last one. Decoded bytes collect in
// `aus`; the caller takes them out as it likes, and must discard whatever it took out before
// whenever `neu_begonnen` is set (and then clear the flag).
struct data_url_dekodierer {
  void weiter(std::string_view teil);
  bool gueltig() const { return dekodierer.gueltig(); }
  std::string fehler() const { return dekodierer.fehler(); }

  std::string aus;
  bool neu_begonnen = false;
  bool hat_base64 = false;  // "base64" occurs somewhere in the text
  size_t laenge = 0;        // bytes of text seen
  base64_dekodierer dekodierer;

 private:
  std::string schwanz_;  // the last few bytes seen, to find marks that straddle two pieces
};

// Decodes the payload of a whole data URL. Throws base64_fehler when it is not valid.
std::string data_url_dekodieren(std::string_view text);
