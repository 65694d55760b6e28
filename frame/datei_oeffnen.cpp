#include "frame/datei_oeffnen.h"

#include "frame/pfad.h"
#include "frame/error.h"

#include <stdexcept>
#include <string>

namespace fs = std::filesystem;

void keine_gewoehnliche_datei(const fs::path& p) {
  throw server_fehler("Keine gewöhnliche Datei: '" + utf8_aus_pfad(p) + "'");
}

bool gewoehnlich_oder_frei(const fs::path& p) {
  std::error_code ec;
  auto st = fs::status(p, ec);
  return !fs::exists(st) || fs::is_regular_file(st);
}
