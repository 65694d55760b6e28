/*
 * Reads a file's bytes and turns them into a JSON value, reporting each refusal as a server_fehler
 * that names the file or carries the parser's message. The file handle closes itself, also when a
 * read fails.
 */
#include "frame/datei_lesen.h"

#include "frame/datei_oeffnen.h"
#include "frame/fehler.h"
#include "frame/pfad.h"
#include "frame/text.h"

#include <cstdio>
#include <memory>

namespace fs = std::filesystem;

std::string datei_lesen(const fs::path& datei) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(lesen_oeffnen(datei), std::fclose);
  std::string inhalt;
  char puffer[1 << 16];
  size_t n;
  while ((n = std::fread(puffer, 1, sizeof puffer, f.get())) > 0) inhalt.append(puffer, n);
  if (std::ferror(f.get())) throw server_fehler("Datei kann nicht gelesen werden: '" + utf8_aus_pfad(datei) + "'");
  return inhalt;
}

json json_aus_text(std::string_view text, const std::string& name) {
  if (!utf8_gueltig(text)) throw server_fehler("'" + name + "' ist kein gültiger UTF-8-Text");
  if (text.substr(0, 3) == "\xEF\xBB\xBF")
    throw server_fehler("'" + name + "' beginnt mit einer Byte-Reihenfolge-Markierung (BOM)");
  json_lesefehler f;
  if (auto wert = json_lesen(text, &f)) return std::move(*wert);
  // `f` was filled by the failed parse; excessive depth gets its own message, other errors keep
  // the parser's.
  if (f.zu_tief)
    throw server_fehler("'" + name + "' ist zu tief verschachtelt (mehr als " + std::to_string(json_max_tiefe) +
                             " Ebenen)");
  throw server_fehler(f.meldung);
}

json json_datei_lesen(const fs::path& datei) { return json_aus_text(datei_lesen(datei), utf8_aus_pfad(datei)); }
