#include "builder/routen.h"
#include "kurs/kursdatei.h"
#include "frame/datei_ersetzen.h"
#include "frame/dateiname.h"
#include "kurs/db_stand.h"
#include "frame/pfad.h"
#include "frame/text.h"
#include "frame/zip_schreiben.h"
#include "kurs/lerner_dateien.h"

#include <algorithm>

namespace fs = std::filesystem;

// "Kurs weitergeben": one zip of the course folder the last export wrote (or the last load
// read), as a colleague should get it: the course file, the scripts, the videos and the
// database only when its author shipped it. Left out is everything of the folder's learners
// (kurs/lerner_dateien.h), the runner's `.urstand`, a database the runner built from the script,
// and every hidden entry (temporary files of the programs). A link is never followed: a folder
// received from someone else could otherwise put any file of this machine into the archive.
// The archive lies beside the course folder, named after it, and replaces one of that name
// whole. Holds the state mutex throughout, as the loaders do.

namespace {

struct sammlung {
  std::string system;
  std::vector<zip_eintrag> eintraege;
  std::vector<std::string> ausgelassen;

  // `innen`: the path inside the course folder, "" for the folder itself, else ending in "/".
  void ordner(const fs::path& pfad, const std::string& wurzel, const std::string& innen, const std::string& db_name) {
    eintraege.push_back({wurzel + "/" + innen, {}});
    std::vector<fs::directory_entry> liste(fs::directory_iterator(pfad), fs::directory_iterator{});
    std::sort(liste.begin(), liste.end());
    for (const auto& e : liste) {
      const std::string name = utf8_aus_pfad(e.path().filename());
      const std::string relativ = innen + name;
      const bool oben = innen.empty();
      std::error_code ec;
      auto st = e.symlink_status(ec);
      if (oben && name == db_name) continue;  // taken on its own below
      if (name.front() == '.' || (oben && (lerner_eintrag(name) || sqlite_nebendatei(name, db_name))) || fs::is_symlink(st) ||
          !einzelner_name(name, system) || !dateiname_fehler(name).empty()) {
        ausgelassen.push_back(relativ);
      } else if (fs::is_directory(st)) {
        ordner(e.path(), wurzel, relativ + "/", db_name);
      } else if (fs::is_regular_file(st)) {
        eintraege.push_back({wurzel + "/" + relativ, e.path()});
      } else {
        ausgelassen.push_back(relativ);
      }
    }
  }
};

}  // namespace

void kurs_weitergeben(builder_kontext& k, const json&, httplib::Response& res) {
  builder_zustand& z = k.zustand;
  std::lock_guard sperre(z.mutex);
  auto ablehnen = [&](const std::string& fehler) {
    k.ausgabe->zeile("Kurs wird nicht weitergegeben: " + fehler);
    json_antwort(res, json{{"success", false}, {"fehler", fehler}});
  };

  fs::path kurs = fs::absolute(pfad_aus_utf8(z.ordner) / pfad_aus_utf8(z.kurs_name)).lexically_normal();
  if (!kurs.has_filename()) kurs = kurs.parent_path();
  const std::string kurs_text = utf8_aus_pfad(kurs);
  const std::string name = utf8_aus_pfad(kurs.filename());
  std::error_code ec;
  if (name.empty() || !fs::is_directory(fs::symlink_status(kurs, ec)))
    return ablehnen("Der Kursordner „" + kurs_text + "“ ist nicht da. Exportieren Sie den Kurs zuerst.");
  auto kursdateien = json_eintraege(kurs);
  if (kursdateien.size() != 1)
    return ablehnen("Im Ordner „" + kurs_text + "“ liegt nicht genau eine Kursdatei (.json).");
  json daten = kursdatei_lesen(kurs / pfad_aus_utf8(kursdateien.front()));
  std::string db_name;
  if (auto it = daten.find("db-name"); it != daten.end() && it->is_string()) db_name = it->get<std::string>();
  if (!db_name.empty() && !einzelner_name(db_name, k.platt.system)) db_name.clear();

  sammlung s{k.platt.system, {}, {}};
  s.ordner(kurs, name, "", db_name);
  if (!db_name.empty()) {
    const fs::path db = kurs / pfad_aus_utf8(db_name);
    if (auto p = mitgelieferte_db(kurs_text, db_name)) s.eintraege.push_back({name + "/" + db_name, *p});
    else if (fs::exists(fs::symlink_status(db, ec))) s.ausgelassen.push_back(db_name);
  }

  const fs::path ziel = kurs.parent_path() / pfad_aus_utf8(name + ".zip");
  k.ausgabe->zeile(einsetzen("Kurs '{}' wird weitergegeben als '{}'", kurs_text, utf8_aus_pfad(ziel)));
  try {
    datei_ersetzen(ziel, [&](neue_datei& neu) { zip_schreiben(neu, s.eintraege); });
  } catch (const zip_zu_gross& f) {
    return ablehnen(f.what());
  }
  if (!s.ausgelassen.empty()) {
    std::string liste;
    for (const auto& a : s.ausgelassen) liste += (liste.empty() ? "" : ", ") + a;
    k.ausgabe->zeile("Nicht mitgegeben: " + liste);
  }
  json namen = json::array();
  for (const auto& e : s.eintraege) namen.push_back(e.name);
  json_antwort(res, json{{"success", true},
                         {"pfad", utf8_aus_pfad(ziel)},
                         {"name", name + ".zip"},
                         {"groesse", fs::file_size(ziel)},
                         {"eintraege", std::move(namen)},
                         {"ausgelassen", s.ausgelassen}});
}
