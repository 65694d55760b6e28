/*
 * Builds a zip archive front to back: a local header and the bytes for each entry, then the
 * central directory and the end record. The target is only appended to, so the size and CRC of an
 * entry must be known before its header goes out, which is why each file is read through once
 * beforehand. What a local header said is kept in a `geschrieben` record, and gemeinsam writes the
 * same fields from it into the directory, so the two agree. A failure during packing throws after
 * part of the archive may have been handed to `ziel`.
 */
#include "frame/zip_schreiben.h"

#include "frame/datei_oeffnen.h"
#include "frame/fehler.h"
#include "frame/pfad.h"
#include "frame/pruefsumme.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>

namespace fs = std::filesystem;

namespace {

void u16(std::string& s, std::uint32_t v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>((v >> 8) & 0xFF);
}

// Low byte first whatever the machine's own order: 0x04034b50 becomes 50 4B 03 04.
void u32(std::string& s, std::uint32_t v) {
  u16(s, v & 0xFFFF);
  u16(s, v >> 16);
}

struct dos_zeit {
  std::uint16_t zeit = 0, datum = (1 << 5) | 1;  // 1980-01-01, the earliest an archive can say
};

// Any failure yields the default date, so an unreadable time does not stop the packing.
dos_zeit dos_zeit_von(const fs::path& p) {
  std::error_code ec;
  auto t = fs::last_write_time(p, ec);
  if (ec) return {};
  std::time_t s = std::chrono::system_clock::to_time_t(
      std::chrono::time_point_cast<std::chrono::system_clock::duration>(std::chrono::file_clock::to_sys(t)));
  std::tm tm{};
#ifdef _WIN32
  if (localtime_s(&tm, &s) != 0) return {};
#else
  if (!localtime_r(&s, &tm)) return {};
#endif
  // The year has seven bits counted from 1980, so 2107 (tm_year 207) is the last that fits.
  if (tm.tm_year < 80 || tm.tm_year > 207) return {};
  dos_zeit d;
  // Seconds are halved to fit five bits: 13:45:30 becomes 13<<11 | 45<<5 | 15 = 0x6DAF.
  d.zeit = static_cast<std::uint16_t>(tm.tm_hour << 11 | tm.tm_min << 5 | tm.tm_sec / 2);
  d.datum = static_cast<std::uint16_t>((tm.tm_year - 80) << 9 | (tm.tm_mon + 1) << 5 | tm.tm_mday);
  return d;
}

// One per entry, at the same index as in `eintraege`. A folder keeps the zeros for CRC and size
// and the default date.
struct geschrieben {
  std::uint32_t crc = 0, groesse = 0, versatz = 0;
  dos_zeit zeit;
};

using datei_zeiger = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

// Reads what is left of `f` in pieces, handing each to `stueck`; returns the bytes read.
template <typename F>
std::uint64_t durchlesen(std::FILE* f, const fs::path& p, std::vector<char>& puffer, F stueck) {
  std::uint64_t n = 0;
  size_t k;
  while ((k = std::fread(puffer.data(), 1, puffer.size(), f)) > 0) {
    stueck(std::string_view(puffer.data(), k));
    n += k;
  }
  // fread returns 0 at the end of the file and on an error alike; only ferror tells them apart.
  if (std::ferror(f)) throw server_fehler("Datei kann nicht gelesen werden: '" + utf8_aus_pfad(p) + "'");
  return n;
}

// The fixed part both headers share, from "version needed" to the name's length.
void gemeinsam(std::string& s, const zip_eintrag& e, const geschrieben& g) {
  u16(s, 10);      // version needed: 1.0, stored entries and folders
  u16(s, 1 << 11); // names in UTF-8
  u16(s, 0);       // stored
  u16(s, g.zeit.zeit);
  u16(s, g.zeit.datum);
  u32(s, g.crc);
  // Compressed and uncompressed size, equal because entries are stored.
  u32(s, g.groesse);
  u32(s, g.groesse);
  u16(s, static_cast<std::uint32_t>(e.name.size()));
  u16(s, 0);  // no extra field
}

}  // namespace

void zip_schreiben(neue_datei& ziel, const std::vector<zip_eintrag>& eintraege) {
  if (eintraege.size() > 0xFFFF) throw zip_zu_gross("Das Archiv hätte mehr als 65535 Einträge.");
  std::vector<std::uint64_t> groessen;
  // The end record without a comment takes 22 bytes.
  std::uint64_t gesamt = 22;
  for (const auto& e : eintraege) {
    if (e.name.size() > 0xFFFF) throw zip_zu_gross("Ein Name im Archiv ist zu lang: " + e.name.substr(0, 80));
    std::uint64_t g = e.quelle.empty() ? 0 : fs::file_size(e.quelle);
    groessen.push_back(g);
    // 30 bytes of local header, 46 of directory entry, and the name in both: a single file "a.txt"
    // of 100 bytes gives 22 + 76 + 10 + 100 = 208.
    gesamt += 30 + 46 + 2 * e.name.size() + g;
  }
  // This bound keeps the later casts of sizes and offsets to 32 bits free of loss.
  if (gesamt > zip_grenze)
    throw zip_zu_gross("Das Archiv würde " + std::to_string(gesamt / (1024 * 1024)) +
                       " MB groß; eine Zip-Datei fasst hier höchstens 4 GB (4096 MB).");

  // One buffer of 1 MiB serves both passes over every file, so memory does not grow with file
  // size.
  std::vector<char> puffer(1 << 20);
  std::vector<geschrieben> liste;
  std::uint64_t versatz = 0;
  for (size_t i = 0; i < eintraege.size(); ++i) {
    const zip_eintrag& e = eintraege[i];
    geschrieben g;
    // Taken before the header is written, as the directory must point at the header's first byte.
    g.versatz = static_cast<std::uint32_t>(versatz);
    std::string kopf;
    datei_zeiger f(nullptr, &std::fclose);
    if (!e.quelle.empty()) {
      g.zeit = dos_zeit_von(e.quelle);
      f.reset(lesen_oeffnen(e.quelle));
      crc32_summe c;
      // The length must match the size taken at the start, since the limit check and the offsets
      // rest on it.
      if (durchlesen(f.get(), e.quelle, puffer, [&](std::string_view b) { c.dazu(b); }) != groessen[i])
        throw server_fehler("Die Datei hat sich beim Packen geändert: '" + utf8_aus_pfad(e.quelle) + "'");
      g.crc = c.wert();
      g.groesse = static_cast<std::uint32_t>(groessen[i]);
      // The second pass uses the same open handle instead of opening the path again.
      std::rewind(f.get());
    }
    u32(kopf, 0x04034b50);
    gemeinsam(kopf, e, g);
    kopf += e.name;
    ziel.schreiben(kopf);
    if (f) {
      crc32_summe c;
      std::uint64_t n = durchlesen(f.get(), e.quelle, puffer, [&](std::string_view b) {
        c.dazu(b);
        ziel.schreiben(b);
      });
      // The header with size and CRC is already written, so a difference here can only end the
      // packing.
      if (n != groessen[i] || c.wert() != g.crc)
        throw server_fehler("Die Datei hat sich beim Packen geändert: '" + utf8_aus_pfad(e.quelle) + "'");
    }
    // `kopf` includes the name, so this moves past the header, the name and the bytes.
    versatz += kopf.size() + groessen[i];
    liste.push_back(g);
  }

  std::string verzeichnis;
  for (size_t i = 0; i < eintraege.size(); ++i) {
    const zip_eintrag& e = eintraege[i];
    const bool ordner = e.quelle.empty();
    u32(verzeichnis, 0x02014b50);
    // The high byte 3 names Unix as the host system, the low byte 20 stands for version 2.0.
    u16(verzeichnis, 3 << 8 | 20);  // made on Unix, so that the modes below count
    gemeinsam(verzeichnis, e, liste[i]);
    u16(verzeichnis, 0);  // no comment
    u16(verzeichnis, 0);  // disk 0
    u16(verzeichnis, 0);  // internal attributes
    // Unix modes rwxr-xr-x for a folder and rw-r--r-- for a file; 0x10 is the DOS folder bit.
    u32(verzeichnis, ordner ? (040755u << 16 | 0x10) : 0100644u << 16);
    u32(verzeichnis, liste[i].versatz);
    verzeichnis += e.name;
  }
  std::string ende;
  u32(ende, 0x06054b50);
  u16(ende, 0);
  u16(ende, 0);
  // The count is written twice: entries on this disk and entries in all, equal in a single-part
  // archive.
  u16(ende, static_cast<std::uint32_t>(eintraege.size()));
  u16(ende, static_cast<std::uint32_t>(eintraege.size()));
  u32(ende, static_cast<std::uint32_t>(verzeichnis.size()));
  // After the last entry `versatz` is where the directory starts. With no entries it is 0 and the
  // archive is the end record alone.
  u32(ende, static_cast<std::uint32_t>(versatz));
  u16(ende, 0);
  ziel.schreiben(verzeichnis);
  ziel.schreiben(ende);
}
