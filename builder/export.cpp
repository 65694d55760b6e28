#include "builder/routen.h"
#include "frame/pfad.h"
#include "builder/strom_body.h"
#include "kurs/kursdatei.h"
#include "frame/datei_ersetzen.h"
#include "frame/dateiname.h"
#include "frame/fehler.h"
#include "kurs/kurs_dateinamen.h"
#include "frame/text.h"

namespace fs = std::filesystem;

// Every save route holds the state mutex for its whole run, so it reads one `ordner` and one
// `kurs_name` throughout. The database and video saves take it before reading their body,
// because their temporary files go into the folder those two name.

namespace {

// A name from a request must name an entry directly inside its target folder, and one that
// every system can hold, since courses travel (frame/dateiname.h).
bool exportname(const std::string& name, const std::string& system) {
  return einzelner_name(name, system) && dateiname_fehler(name).empty();
}

bool enthaelt(const std::string& text, std::string_view teil) { return text.find(teil) != std::string::npos; }

void antwort(httplib::Response& res, bool ok) { json_antwort(res, json{{"success", ok}}); }

fs::path kursordner(const builder_zustand& z) { return pfad_aus_utf8(z.ordner) / pfad_aus_utf8(z.kurs_name); }

// Makes `pfad` as one new level when nothing is there; an entry that is no folder is an error.
void ordner_machen(const fs::path& pfad) {
  std::error_code ec;
  auto st = fs::symlink_status(pfad, ec);
  if (!fs::exists(st)) {
    fs::create_directory(pfad);
    return;
  }
  if (!fs::is_directory(pfad))
    throw fs::filesystem_error("Kein Ordner", pfad, std::make_error_code(std::errc::not_a_directory));
}

// A script in the line ends of the system the builder runs on.
void skript_schreiben(const builder_kontext& k, const std::string& datei, const std::string& text) {
  const builder_zustand& z = k.zustand;
  std::string nl = zeilenende(k.platt.system);
  std::string inhalt;
  if (nl == "\n") {
    inhalt = text;
  } else {
    inhalt.reserve(text.size() + text.size() / 16);
    for (char c : text) {
      if (c == '\n') inhalt += nl;
      else inhalt += c;
    }
  }
  datei_ersetzen(kursordner(z) / pfad_aus_utf8(datei), inhalt);
}

}  // namespace

void kurs_daten_speichern(builder_kontext& k, const json& body, httplib::Response& res) {
  builder_zustand& z = k.zustand;
  std::lock_guard sperre(z.mutex);
  if (k.platt.system != "windows") z.ordner = utf8_aus_pfad(basis_ordner(k.platt));

  json daten = body.at("daten");
  const std::string& dateiname = body.at("dateiname").get_ref<const std::string&>();
  if (!exportname(dateiname, k.platt.system) || !exportname(dateiname + ".json", k.platt.system))
    return antwort(res, false);

  json& db = daten.at("db-name");
  json& skript = daten.at("sql-skript");
  std::string db_name = db.get<std::string>();
  std::string skript_name = skript.get<std::string>();
  if (db_name.empty() && utf8_laenge(skript_name) > 4) db_name = skript_name.substr(0, skript_name.find(".sql")) + ".db";
  if (skript_name.empty()) skript_name = dateiname + ".sql";
  if (db_name.empty()) db_name = dateiname + ".db";
  db = db_name;
  skript = skript_name;
  // A course file names its files inside its own folder only; the runner would refuse any
  // other name, so none is ever written. Refused before anything changes.
  if (!kurs_dateinamen_fehler(daten, k.platt.system).empty()) return antwort(res, false);
  z.kurs_name = dateiname;

  fs::path ziel = kursordner(z);
  ordner_machen(ziel);
  ordner_machen(ziel / "vid");
  // The page's export asks for the folder first and for the course file last, once every file
  // it names is in place: a cancelled export must leave no course file a learner could open
  // with its script or videos missing, and an earlier complete one must stay as it was.
  if (body.value("nur_ordner", false)) return antwort(res, true);
  kursdatei_schreiben(ziel / pfad_aus_utf8(z.kurs_name + ".json"), daten, k.platt.system);
  antwort(res, true);
}

void sql_speichern(builder_kontext& k, const json& body, httplib::Response& res) {
  builder_zustand& z = k.zustand;
  std::lock_guard sperre(z.mutex);
  const std::string& text = body.at("text").get_ref<const std::string&>();
  if (text.empty()) return antwort(res, true);
  const std::string& name = body.at("name").get_ref<const std::string&>();
  bool eigener = enthaelt(name, ".sql");
  if (eigener && !exportname(name, k.platt.system)) return antwort(res, false);
  std::string datei = eigener ? name : z.kurs_name + ".sql";
  skript_schreiben(k, datei, text);
  antwort(res, true);
}

// The second dataset's script: always under the name the course file gives it, which the page
// sends; a name that could be another file of the course folder is refused.
void pruef_skript_speichern(builder_kontext& k, const json& body, httplib::Response& res) {
  builder_zustand& z = k.zustand;
  std::lock_guard sperre(z.mutex);
  const std::string& text = body.at("text").get_ref<const std::string&>();
  const std::string& name = body.at("name").get_ref<const std::string&>();
  if (!exportname(name, k.platt.system) || !endet_mit(name, ".sql") || name == z.kurs_name + ".sql")
    return antwort(res, false);
  skript_schreiben(k, name, text);
  antwort(res, true);
}

void db_datei_speichern(builder_kontext& k, const httplib::Request& req, httplib::Response& res,
                        const httplib::ContentReader& leser) {
  builder_zustand& z = k.zustand;
  std::lock_guard sperre(z.mutex);
  fs::path ziel = kursordner(z);
  strom_body b;
  if (strom_body_lesen(req, leser, {"base64"}, ziel, b, res) != body_lage::gelesen) return;
  const json& body = b.wert;

  const json& daten = body.at("base64");
  strom_wert* s = b.strom(daten);
  if (!s) throw server_fehler("\"base64\" ist kein Text");
  if (s->laenge == 0) return antwort(res, true);
  const std::string& name = body.at("name").get_ref<const std::string&>();
  bool eigener = enthaelt(name, ".db") || enthaelt(name, ".sqlite");
  if (eigener && !exportname(name, k.platt.system)) return antwort(res, false);
  std::string datei = eigener ? name : z.kurs_name + ".db";
  if (!s->dekodiert) throw base64_fehler(s->fehler);
  s->uebernehmen(ziel / pfad_aus_utf8(datei));
  antwort(res, true);
}

// A refused video name answers {"success": false} before any video of the request is written,
// so the page learns of the refusal with nothing half done. Every other fault follows list
// order: the videos before it stay written.
void videos_speichern(builder_kontext& k, const httplib::Request& req, httplib::Response& res,
                      const httplib::ContentReader& leser) {
  builder_zustand& z = k.zustand;
  std::lock_guard sperre(z.mutex);
  fs::path vid = kursordner(z) / "vid";
  strom_body b;
  if (strom_body_lesen(req, leser, {"videos", "*", "base64"}, vid, b, res) != body_lage::gelesen) return;
  const json& videos = b.wert.at("videos");
  if (!videos.is_array()) throw server_fehler("\"videos\" ist keine Liste");

  for (const auto& e : videos) {
    if (!e.is_object() || !e.contains("base64") || !e.contains("name") || !e["name"].is_string()) continue;
    strom_wert* s = b.strom(e["base64"]);
    if (s && s->hat_base64 && !exportname(e["name"].get<std::string>(), k.platt.system))
      return antwort(res, false);
  }

  for (const auto& e : videos) {
    if (!e.is_object()) throw server_fehler("Ein Element von \"videos\" ist kein Objekt");
    const json& daten = e.at("base64");
    strom_wert* s = b.strom(daten);
    if (!s) throw server_fehler("\"base64\" eines Videos ist kein Text");
    if (!s->hat_base64) continue;
    const std::string& name = e.at("name").get_ref<const std::string&>();
    if (!s->dekodiert) throw base64_fehler(s->fehler);
    s->uebernehmen(vid / pfad_aus_utf8(name));
  }
  antwort(res, true);
}

// A course with a script whose author ships no database file gets a fresh database from the
// runner only when no older file lies in the folder: one the runner built and learners (or the
// author, trying the course) changed would otherwise stay the course database for good.
void db_datei_entfernen(builder_kontext& k, const json& body, httplib::Response& res) {
  builder_zustand& z = k.zustand;
  std::lock_guard sperre(z.mutex);
  const std::string& name = body.at("name").get_ref<const std::string&>();
  bool eigener = enthaelt(name, ".db") || enthaelt(name, ".sqlite");
  if (!exportname(name, k.platt.system) || !eigener || name == "progress.db" || endet_mit(name, ".json"))
    return antwort(res, false);
  fs::path datei = kursordner(z) / name;
  std::error_code ec;
  bool da = fs::is_regular_file(fs::symlink_status(datei, ec));
  if (da) fs::remove(datei);
  json_antwort(res, json{{"success", true}, {"entfernt", da}});
}
