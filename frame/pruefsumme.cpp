/*
 * Computes SHA-256 and CRC-32 over bytes that arrive in pieces of any size. pruefsumme keeps an
 * incomplete 64-byte block in rest_ between calls, and hex pads through the same dazu before it
 * prints the state. crc32_summe needs no such buffer, since its whole state is one 32-bit word.
 * datei_pruefsumme streams a file through pruefsumme, so memory use does not grow with the file.
 */
#include "frame/pruefsumme.h"

#include "frame/datei_oeffnen.h"
#include "frame/fehler.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr std::uint32_t k[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5, 0xd807aa98, 0x12835b01,
    0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174, 0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc,
    0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da, 0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147,
    0x06ca6351, 0x14292967, 0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070, 0x19a4c116, 0x1e376c08,
    0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3, 0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208,
    0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

// CRC-32 eight bytes at a time ("slicing by eight"): table 0 is the plain byte table, table k
// the effect of a byte followed by k zero bytes. A byte at a time read videos at a third of the
// speed of the disk cache.
struct crc_tafeln {
  std::uint32_t t[8][256];
  constexpr crc_tafeln() : t{} {
    for (std::uint32_t i = 0; i < 256; ++i) {
      std::uint32_t c = i;
      for (int j = 0; j < 8; ++j) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[0][i] = c;
    }
    // Table 0 must be complete before this loop, because each further entry looks up an arbitrary
    // index in it.
    for (std::uint32_t i = 0; i < 256; ++i)
      for (int k = 1; k < 8; ++k) t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF];
  }
};
constexpr crc_tafeln crc_tafel{};

// n must lie between 1 and 31: with 0 the left shift would be by 32, which is undefined.
constexpr std::uint32_t drehen(std::uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

}  // namespace

pruefsumme::pruefsumme()
    : h_{0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19} {}

// Mixes exactly 64 readable bytes at p into h_. Words are read with the high byte first, so 61 62
// 63 80 becomes 0x61626380 on any machine.
void pruefsumme::block(const unsigned char* p) {
  std::uint32_t w[64];
  for (int i = 0; i < 16; ++i)
    w[i] = std::uint32_t(p[4 * i]) << 24 | std::uint32_t(p[4 * i + 1]) << 16 | std::uint32_t(p[4 * i + 2]) << 8 | p[4 * i + 3];
  for (int i = 16; i < 64; ++i) {
    std::uint32_t s0 = drehen(w[i - 15], 7) ^ drehen(w[i - 15], 18) ^ (w[i - 15] >> 3);
    std::uint32_t s1 = drehen(w[i - 2], 17) ^ drehen(w[i - 2], 19) ^ (w[i - 2] >> 10);
    w[i] = w[i - 16] + s0 + w[i - 7] + s1;
  }
  std::uint32_t a = h_[0], b = h_[1], c = h_[2], d = h_[3], e = h_[4], f = h_[5], g = h_[6], h = h_[7];
  for (int i = 0; i < 64; ++i) {
    std::uint32_t t1 = h + (drehen(e, 6) ^ drehen(e, 11) ^ drehen(e, 25)) + ((e & f) ^ (~e & g)) + k[i] + w[i];
    std::uint32_t t2 = (drehen(a, 2) ^ drehen(a, 13) ^ drehen(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
    h = g;
    g = f;
    f = e;
    e = d + t1;
    d = c;
    c = b;
    b = a;
    a = t1 + t2;
  }
  h_[0] += a;
  h_[1] += b;
  h_[2] += c;
  h_[3] += d;
  h_[4] += e;
  h_[5] += f;
  h_[6] += g;
  h_[7] += h;
}

void pruefsumme::dazu(std::string_view bytes) {
  auto p = reinterpret_cast<const unsigned char*>(bytes.data());
  std::size_t n = bytes.size();
  laenge_ += n;
  if (rest_laenge_ > 0) {
    // With 60 bytes held and 10 arriving, 4 complete the block and the other 6 end up in rest_
    // again.
    std::size_t teil = std::min(n, 64 - rest_laenge_);
    std::copy(p, p + teil, rest_.begin() + rest_laenge_);
    rest_laenge_ += teil;
    p += teil;
    n -= teil;
    // Still short of a block, so the bytes wait; going on would overwrite them from the start of
    // rest_.
    if (rest_laenge_ < 64) return;
    block(rest_.data());
    rest_laenge_ = 0;
  }
  for (; n >= 64; p += 64, n -= 64) block(p);
  std::copy(p, p + n, rest_.begin());
  rest_laenge_ = n;
}

std::string pruefsumme::hex() {
  // Taken before the padding goes through dazu, which adds to laenge_ as well.
  const std::uint64_t bits = laenge_ * 8;
  unsigned char ende[72] = {0x80};
  // Fills up to 8 bytes short of a block's end, leaving room for the length. With 3 bytes held,
  // fuell is 53 and 3 + 53 + 8 = 64; with 60 held the length no longer fits, so fuell is 60 and
  // the total 128. The largest case, 56 held, needs 64 + 8 = 72 bytes, the size of ende.
  std::size_t fuell = (rest_laenge_ < 56 ? 56 : 120) - rest_laenge_;
  for (int i = 0; i < 8; ++i) ende[fuell + i] = static_cast<unsigned char>(bits >> (56 - 8 * i));
  dazu(std::string_view(reinterpret_cast<const char*>(ende), fuell + 8));
  static const char* const ziffern = "0123456789abcdef";
  std::string s;
  for (std::uint32_t wort : h_)
    for (int i = 28; i >= 0; i -= 4) s += ziffern[(wort >> i) & 0xF];
  return s;
}

void crc32_summe::dazu(std::string_view bytes) {
  const auto& t = crc_tafel.t;
  auto p = reinterpret_cast<const unsigned char*>(bytes.data());
  std::size_t n = bytes.size();
  // stand_ holds the value before the final inversion, which wert applies to a copy, so feeding
  // can go on after reading it.
  std::uint32_t c = stand_;
  for (; n >= 8; p += 8, n -= 8) {
    // The running value only overlaps the first four bytes. p[0] goes to table 7 because seven
    // bytes follow it in this step, p[7] to table 0.
    std::uint32_t a = c ^ (std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24);
    c = t[7][a & 0xFF] ^ t[6][(a >> 8) & 0xFF] ^ t[5][(a >> 16) & 0xFF] ^ t[4][a >> 24] ^ t[3][p[4]] ^ t[2][p[5]] ^
        t[1][p[6]] ^ t[0][p[7]];
  }
  for (; n > 0; ++p, --n) c = t[0][(c ^ *p) & 0xFF] ^ (c >> 8);
  stand_ = c;
}

std::string datei_pruefsumme(const std::filesystem::path& datei) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(lesen_oeffnen(datei), &std::fclose);
  pruefsumme s;
  std::vector<char> puffer(1 << 16);
  std::size_t n;
  while ((n = std::fread(puffer.data(), 1, puffer.size(), f.get())) > 0) s.dazu(std::string_view(puffer.data(), n));
  // fread returns 0 both at the end and on a read error; without this check a partly read file
  // would yield a plausible hash.
  if (std::ferror(f.get())) throw server_fehler(os_fehlertext(EIO, datei));
  return s.hex();
}
