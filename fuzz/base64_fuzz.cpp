// The lenient decoder of data URLs on arbitrary text, against a plain reading of its rules
// written here for the purpose: the payload is what follows the last "base64,"; it must be
// ASCII; characters outside the alphabet and "=" are skipped; an "=" completes a group of two
// data characters when it is the second after them, a group of three when it is the first,
// and ends the decoding; a payload that ends inside a group fails. The same text fed to the
// streaming decoder in pieces (cut where the first two input bytes say) must give the same.
// It must also tell whether "base64" occurs anywhere. Any bytes at all must survive encoding and decoding unchanged.
#include "builder/base64.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace {

int wert(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// nullopt for a failed decoding. `ascii_danach` tells whether a character outside ASCII came
// after the completing "=", where the rules can be read either way.
std::optional<std::string> nach_regeln(std::string_view text, bool& ascii_danach) {
  ascii_danach = false;
  std::size_t marke = text.rfind("base64,");
  std::string_view p = marke == std::string_view::npos ? text : text.substr(marke + 7);
  std::string aus;
  int v[4], n = 0, gleich = 0;
  for (std::size_t i = 0; i < p.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(p[i]);
    if (c >= 0x80) return std::nullopt;
    int w = wert(c);
    if (w >= 0) {
      v[n++] = w;
      gleich = 0;
      if (n == 4) {
        aus += static_cast<char>(v[0] << 2 | v[1] >> 4);
        aus += static_cast<char>((v[1] & 15) << 4 | v[2] >> 2);
        aus += static_cast<char>((v[2] & 3) << 6 | v[3]);
        n = 0;
      }
    } else if (c == '=') {
      ++gleich;
      bool fertig = (n == 2 && gleich == 2) || (n == 3 && gleich == 1);
      if (!fertig) continue;
      aus += static_cast<char>(v[0] << 2 | v[1] >> 4);
      if (n == 3) aus += static_cast<char>((v[1] & 15) << 4 | v[2] >> 2);
      for (std::size_t k = i + 1; k < p.size(); ++k)
        if (static_cast<unsigned char>(p[k]) >= 0x80) ascii_danach = true;
      return aus;
    }
  }
  if (n != 0) return std::nullopt;
  return aus;
}

std::optional<std::string> ganz(std::string_view text) {
  try {
    return data_url_dekodieren(text);
  } catch (const base64_fehler&) {
    return std::nullopt;
  }
}

std::optional<std::string> in_stuecken(std::string_view text, std::uint32_t saat) {
  data_url_dekodierer d;
  // Whether "base64" occurs at all decides if a video element is written.
  struct pruefung {
    data_url_dekodierer& d;
    std::string_view text;
    ~pruefung() {
      if (d.hat_base64 != (text.find("base64") != std::string_view::npos) || d.laenge != text.size())
        __builtin_trap();
    }
  } p{d, text};
  std::string bytes;
  std::size_t i = 0;
  while (i < text.size()) {
    saat = saat * 1103515245u + 12345u;
    std::size_t n = (saat >> 16) % 16 == 0 ? 4096 : 1 + (saat >> 16) % 9;
    d.weiter(text.substr(i, n));
    i += n;
    if (d.neu_begonnen) {
      bytes.clear();
      d.neu_begonnen = false;
    }
    bytes += d.aus;
    d.aus.clear();
  }
  if (!d.gueltig()) return std::nullopt;
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  std::uint32_t saat = data[0] | data[1] << 8;
  std::string_view text(reinterpret_cast<const char*>(data) + 2, size - 2);

  bool ascii_danach;
  std::optional<std::string> soll = nach_regeln(text, ascii_danach);
  std::optional<std::string> ist = ganz(text);
  if (ascii_danach) {
    // Either reading is fine, but a success must carry the right bytes.
    if (ist && *ist != *soll) __builtin_trap();
  } else if (ist != soll) {
    __builtin_trap();
  }
  if (in_stuecken(text, saat) != ist) __builtin_trap();

  std::string url(data_url_praefix);
  base64_anhaengen(url, text.data(), text.size());
  if (url.size() != data_url_praefix.size() + base64_laenge(text.size())) __builtin_trap();
  if (ganz(url) != std::optional<std::string>(std::string(text))) __builtin_trap();
  if (in_stuecken(url, saat) != std::optional<std::string>(std::string(text))) __builtin_trap();
  return 0;
}
