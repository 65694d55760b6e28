/*
 * Encodes bytes to base64 in groups of three and decodes it again from text that may arrive cut at
 * any point. The decoder keeps its open group between calls and returns early after a comma. The
 * data URL decoder uses that stop to look back for a mark, and on finding one drops everything
 * decoded so far and starts afresh. Validity can only be judged after the last piece.
 */
#include "builder/base64.h"

#include <array>
#include <cstring>

namespace {

constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Values 0..63 are data; the others all have bit 6 set, which the fast path tests at once.
constexpr uint8_t gleich_zeichen = 64, ueberspringen = 65, kein_ascii = 66;

// The order matters: every byte first gets a skip or non-ASCII code, then the 64 alphabet
// characters and "=" overwrite theirs.
constexpr std::array<uint8_t, 256> dekodier_tabelle() {
  std::array<uint8_t, 256> t{};
  for (int i = 0; i < 256; ++i) t[i] = i < 128 ? ueberspringen : kein_ascii;
  for (int i = 0; i < 64; ++i) t[static_cast<unsigned char>(alphabet[i])] = static_cast<uint8_t>(i);
  t['='] = gleich_zeichen;
  return t;
}
constexpr auto tabelle = dekodier_tabelle();

// Two output characters per 12 input bits.
struct paar_tabelle {
  char z[4096][2];
  paar_tabelle() {
    for (int i = 0; i < 4096; ++i) {
      z[i][0] = alphabet[i >> 6];
      z[i][1] = alphabet[i & 63];
    }
  }
};
const paar_tabelle paare;

const std::string_view marke = "base64,";

}  // namespace

void base64_anhaengen(std::string& aus, const void* daten, size_t n) {
  const auto* p = static_cast<const unsigned char*>(daten);
  size_t alt = aus.size();
  aus.resize(alt + base64_laenge(n));
  char* o = aus.data() + alt;
  size_t i = 0;
  for (; i + 3 <= n; i += 3) {
    uint32_t v = uint32_t(p[i]) << 16 | uint32_t(p[i + 1]) << 8 | p[i + 2];
    // For "Man", v is 0x4D616E: the upper half 0x4D6 gives "TW", the lower half 0x16E gives "Fu".
    std::memcpy(o, paare.z[v >> 12], 2);
    std::memcpy(o + 2, paare.z[v & 0xFFF], 2);
    o += 4;
  }
  if (n - i == 1) {
    uint32_t v = uint32_t(p[i]) << 16;
    o[0] = alphabet[v >> 18];
    o[1] = alphabet[(v >> 12) & 63];
    o[2] = '=';
    o[3] = '=';
  } else if (n - i == 2) {
    uint32_t v = uint32_t(p[i]) << 16 | uint32_t(p[i + 1]) << 8;
    o[0] = alphabet[v >> 18];
    o[1] = alphabet[(v >> 12) & 63];
    o[2] = alphabet[(v >> 6) & 63];
    o[3] = '=';
  }
}

std::string base64_kodieren(std::string_view bytes) {
  std::string aus;
  base64_anhaengen(aus, bytes.data(), bytes.size());
  return aus;
}

size_t base64_dekodierer::weiter(std::string_view teil, std::string& aus) {
  const auto* p = reinterpret_cast<const unsigned char*>(teil.data());
  const size_t n = teil.size();
  size_t alt = aus.size();
  // Upper bound for this piece: up to three characters carried over plus n new ones complete at
  // most n / 4 + 1 groups. The surplus is cut off at the end.
  aus.resize(alt + n / 4 * 3 + 3);
  char* o = aus.data() + alt;
  size_t i = 0;
  while (i < n) {
    if (fertig) {
      // Nothing after a completing "=" is decoded, but the whole payload must still be ASCII.
      for (; i < n; ++i) {
        if (p[i] >= 0x80) nicht_ascii = true;
        if (p[i] == ',') {
          ++i;
          break;
        }
      }
      break;
    }
    // Whole groups can be read directly only when no group is open. A special character among the
    // four leaves them all to the single-character path below.
    if (anzahl == 0) {
      while (i + 4 <= n) {
        uint32_t a = tabelle[p[i]], b = tabelle[p[i + 1]], c = tabelle[p[i + 2]], d = tabelle[p[i + 3]];
        if ((a | b | c | d) & 0x40) break;
        uint32_t v = a << 18 | b << 12 | c << 6 | d;
        o[0] = static_cast<char>(v >> 16);
        o[1] = static_cast<char>(v >> 8);
        o[2] = static_cast<char>(v);
        o += 3;
        i += 4;
      }
      if (i >= n) break;
    }
    uint8_t t = tabelle[p[i++]];
    if (t < 64) {
      gruppe = gruppe << 6 | t;
      // Without this reset, an "=" skipped in an earlier group would count towards the two that a
      // later group needs.
      gleich = 0;
      if (++anzahl == 4) {
        o[0] = static_cast<char>(gruppe >> 16);
        o[1] = static_cast<char>(gruppe >> 8);
        o[2] = static_cast<char>(gruppe);
        o += 3;
        anzahl = 0;
        gruppe = 0;
      }
    } else if (t == gleich_zeichen) {
      // Two characters hold 12 bits, the last 4 of them padding: "TQ==" gives 1232, and 1232 >> 4
      // is 77, "M". Three hold 18 bits, of which 2 are dropped.
      if (anzahl == 2 && ++gleich == 2) {
        *o++ = static_cast<char>(gruppe >> 4);
        fertig = true;
      } else if (anzahl == 3) {
        *o++ = static_cast<char>(gruppe >> 10);
        *o++ = static_cast<char>(gruppe >> 2);
        fertig = true;
      }
    } else if (t == kein_ascii) {
      nicht_ascii = true;
    } else if (p[i - 1] == ',') {
      break;
    }
  }
  aus.resize(static_cast<size_t>(o - aus.data()));
  return i;
}

// A completing "=" leaves anzahl at 2 or 3, so fertig has to be asked first.
bool base64_dekodierer::gueltig() const { return !nicht_ascii && (fertig || anzahl == 0); }

std::string base64_dekodierer::fehler() const {
  if (nicht_ascii) return "Base64-Daten dürfen nur ASCII-Zeichen enthalten";
  if (!fertig && anzahl != 0) return "Base64-Daten enden mitten in einer Vierergruppe";
  return "";
}

void data_url_dekodierer::weiter(std::string_view teil) {
  laenge += teil.size();
  // The byte at position j of schwanz_ + teil, for j counted from the start of teil.
  auto zeichen = [&](long j) -> int {
    if (j >= 0) return static_cast<unsigned char>(teil[static_cast<size_t>(j)]);
    long s = static_cast<long>(schwanz_.size()) + j;
    // -1 stands for a position before all kept bytes and equals no character.
    return s < 0 ? -1 : static_cast<unsigned char>(schwanz_[static_cast<size_t>(s)]);
  };
  auto steht_vor = [&](long ende, std::string_view wort) {  // `wort` ends just before `ende`
    for (size_t k = 0; k < wort.size(); ++k)
      if (zeichen(ende - static_cast<long>(wort.size()) + static_cast<long>(k)) !=
          static_cast<unsigned char>(wort[k]))
        return false;
    return true;
  };

  if (!hat_base64) {
    if (teil.find("base64") != std::string_view::npos) {
      hat_base64 = true;
    } else {
      // Covers a word split between pieces, such as "ba" then "se64". Ends from 6 on lie wholly
      // inside teil, where find has already looked.
      for (size_t e = 1; e <= teil.size() && e < 6 && !hat_base64; ++e)
        hat_base64 = steht_vor(static_cast<long>(e), "base64");
    }
  }

  // Only the payload after the last mark counts, so a mark restarts the decoding. The decoder
  // stops after each comma, which is where a mark can end.
  size_t i = 0;
  while (i < teil.size()) {
    i += dekodierer.weiter(teil.substr(i), aus);
    if (teil[i - 1] == ',' && steht_vor(static_cast<long>(i - 1), marke.substr(0, marke.size() - 1))) {
      // This also forgets a completing "=" or a non-ASCII byte seen before the mark.
      dekodierer.zuruecksetzen();
      aus.clear();
      neu_begonnen = true;
    }
  }

  // Six bytes suffice, because the comma that ends a mark is always in the current piece.
  size_t behalten = marke.size() - 1;
  if (teil.size() >= behalten) {
    schwanz_.assign(teil.substr(teil.size() - behalten));
  } else {
    schwanz_.append(teil);
    if (schwanz_.size() > behalten) schwanz_.erase(0, schwanz_.size() - behalten);
  }
}

std::string data_url_dekodieren(std::string_view text) {
  data_url_dekodierer d;
  d.weiter(text);
  if (!d.gueltig()) throw base64_fehler(d.fehler());
  return std::move(d.aus);
}
