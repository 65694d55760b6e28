/*
 * Judges directory entries by their kind, without opening them.
 */
#include "frame/datei_oeffnen.h"

#include "frame/pfad.h"
#include "frame/fehler.h"

#include <cerrno>
#include <stdexcept>
#include <string>

namespace fs = std::filesystem;

void keine_gewoehnliche_datei(const fs::path& p) {
  throw server_fehler("Keine gewöhnliche Datei: '" + utf8_aus_pfad(p) + "'");
}

void eintrag_pruefen(const fs::path& p) {
  std::error_code ec;
  auto st = fs::status(p, ec);
  // Tested before the general refusal, which would catch a folder too and lose the specific
  // message.
  if (fs::is_directory(st)) throw server_fehler(os_fehlertext(EISDIR, p));
  if (fs::exists(st) && !fs::is_regular_file(st)) keine_gewoehnliche_datei(p);
}

bool gewoehnlich_oder_frei(const fs::path& p) {
  std::error_code ec;
  auto st = fs::status(p, ec);
  return !fs::exists(st) || fs::is_regular_file(st);
}

bool echte_datei(const fs::path& p) {
  std::error_code ec;
  // `symlink_status` does not follow links, so a link reports itself, not its target, and gives
  // false.
  return fs::is_regular_file(fs::symlink_status(p, ec));
}
