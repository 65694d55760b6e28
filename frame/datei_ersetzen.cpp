#include "frame/datei_ersetzen.h"

#include "frame/text.h"

namespace fs = std::filesystem;

std::string neuer_dateiname(std::string_view name_anfang) {
  return name_anfang.empty() ? ".teil-" + zufall_hex() + ".tmp" : std::string(name_anfang) + zufall_hex();
}

void datei_ersetzen(const fs::path& ziel, const std::function<void(neue_datei&)>& schreiber) {
  neue_datei neu(ziel.parent_path());
  schreiber(neu);
  neu.ersetzen(ziel);
}

void datei_ersetzen(const fs::path& ziel, std::string_view inhalt) {
  datei_ersetzen(ziel, [inhalt](neue_datei& d) { d.schreiben(inhalt); });
}
