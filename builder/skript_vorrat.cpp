/*
 * Builds script databases in a scratch folder and hands out copies. A request is looked up by hash
 * under the mutex; on a miss the script runs unlocked into a file of its own, and the lock is
 * taken again to copy and store it.
 */
#include "builder/skript_vorrat.h"

#include "frame/fehler.h"
#include "frame/pfad.h"
#include "frame/pruefsumme.h"
#include "frame/text.h"

#include <random>

namespace fs = std::filesystem;

probe_ordner::probe_ordner() {
  std::random_device zufall;
  for (int versuch = 0; versuch < 100; ++versuch) {
    fs::path p = fs::temp_directory_path() / ("vostrel-probe-" + std::to_string(zufall()) + std::to_string(zufall()));
    // create_directory returns false when the name is already taken, which leads to another try;
    // other failures throw.
    if (fs::create_directory(p)) {
      pfad_ = p;
      return;
    }
  }
  throw server_fehler("Kein Ordner für die Probedatenbank");
}

probe_ordner::~probe_ordner() {
  std::error_code ec;
  // The error code overload keeps a failed removal from throwing out of the destructor.
  fs::remove_all(pfad_, ec);
}

std::string probe_ordner::datei(const std::string& name) const { return utf8_aus_pfad(pfad_ / pfad_aus_utf8(name)); }

std::optional<skript_fehler> skript_vorrat::bauen(const std::string& skript, bool fremdschluessel, const std::string& ziel,
                                                  std::chrono::milliseconds zeit, skript_stand* stand) {
  pruefsumme summe;
  // The prefix makes the setting part of the key: one kind of input starts with "f", the other
  // with a line break, so the two never coincide.
  summe.dazu(fremdschluessel ? "fremdschluessel\n" : "\n");
  summe.dazu(skript);
  const std::string schluessel = summe.hex();
  std::string db;
  {
    std::lock_guard sperre(mutex_);
    for (auto it = eintraege_.begin(); it != eintraege_.end(); ++it) {
      if (it->schluessel != schluessel) continue;
      eintraege_.splice(eintraege_.begin(), eintraege_, it);
      // Copied under the lock, so no other thread can evict and delete the file meanwhile. A
      // script's failure is stored too and returned without running it again.
      fs::copy_file(pfad_aus_utf8(it->db), pfad_aus_utf8(ziel));
      return it->fehler;
    }
    if (!ordner_) ordner_.emplace();
    // A new file for each build, also when another request builds the same script meanwhile.
    db = ordner_->datei(zufall_hex() + ".db");
  }
  auto fehler = skript_ausfuehren(db, skript, zeit, fremdschluessel, stand);
  if (fehler && fehler->abgebrochen) {
    std::error_code ec;
    fs::remove(pfad_aus_utf8(db), ec);
    return fehler;
  }
  // No statement of the script failed, the file did: the builder's fault, not the author's.
  if (fehler && fehler->nummer == 0) {
    std::error_code ec;
    fs::remove(pfad_aus_utf8(db), ec);
    throw server_fehler(fehler->meldung + ": Probedatenbank");
  }
  std::lock_guard sperre(mutex_);
  fs::copy_file(pfad_aus_utf8(db), pfad_aus_utf8(ziel));
  eintraege_.push_front({schluessel, db, fehler});
  // The back is the least recently used entry: a fifth build removes it together with its file.
  while (eintraege_.size() > hoechstens) {
    std::error_code ec;
    fs::remove(pfad_aus_utf8(eintraege_.back().db), ec);
    eintraege_.pop_back();
  }
  return fehler;
}
