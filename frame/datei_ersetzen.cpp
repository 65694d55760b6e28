/*
 * Fills a neue_datei beside the target and renames it last, so a throwing writer never reaches the
 * rename.
 */
#include "frame/datei_ersetzen.h"

namespace fs = std::filesystem;

void datei_ersetzen(const fs::path& ziel, const std::function<void(neue_datei&)>& schreiber) {
  neue_datei neu(ziel.parent_path());
  schreiber(neu);
  neu.ersetzen(ziel);
}

void datei_ersetzen(const fs::path& ziel, std::string_view inhalt) {
  datei_ersetzen(ziel, [inhalt](neue_datei& d) { d.schreiben(inhalt); });
}
