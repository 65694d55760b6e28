/*
 * Replaces a file through a `neue_datei` made in the target's folder; the text form passes through
 * the writer form.
 */
#include "frame/datei_ersetzen.h"

#include "frame/fehler.h"
#include "frame/text.h"

#include <cerrno>
#include <vector>

namespace fs = std::filesystem;

std::string neuer_dateiname(std::string_view name_anfang) {
  return name_anfang.empty() ? ".teil-" + zufall_hex() + ".tmp" : std::string(name_anfang) + zufall_hex();
}

void datei_ersetzen(const fs::path& ziel, const std::function<void(neue_datei&)>& schreiber) {
  neue_datei neu(ziel.parent_path());
  // If this throws, the rename is never reached and the destructor of `neu` removes the temporary
  // file.
  schreiber(neu);
  neu.ersetzen(ziel);
}

void datei_ersetzen(const fs::path& ziel, std::string_view inhalt) {
  datei_ersetzen(ziel, [inhalt](neue_datei& d) { d.schreiben(inhalt); });
}


void stueckweise_kopieren(std::FILE* quelle, const fs::path& quelle_pfad, neue_datei& ziel) {
  std::vector<char> puffer(1 << 20);
  std::size_t n;
  while ((n = std::fread(puffer.data(), 1, puffer.size(), quelle)) > 0) ziel.schreiben(std::string_view(puffer.data(), n));
  // `fread` gives 0 at the end and on an error alike; only `ferror` tells them apart.
  if (std::ferror(quelle)) throw server_fehler(os_fehlertext(EIO, quelle_pfad));
}
