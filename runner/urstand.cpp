#include "runner/urstand.h"

#include "frame/course_file.h"
#include "frame/datei_ersetzen.h"
#include "frame/datei_oeffnen.h"
#include "frame/error.h"
#include "frame/json.h"
#include "frame/pfad.h"
#include "frame/pruefsumme.h"
#include "runner/course_loading.h"

#include <cerrno>
#include <cstdio>
#include <exception>
#include <memory>

namespace fs = std::filesystem;

namespace {

struct stand {
  std::optional<std::string> mitgeliefert;
  std::string zuletzt;
  bool operator==(const stand&) const = default;
};

fs::path stand_pfad(const std::string& ordner_name, const std::string& db_name) {
  fs::path kopie = urstand_pfad(ordner_name, db_name);
  return kopie.replace_filename(utf8_aus_pfad(kopie.filename()) + ".stand");
}

// A record that is no regular file of its own, or not one that this code wrote, is none.
std::optional<stand> stand_lesen(const fs::path& p) {
  if (!echte_datei(p)) return std::nullopt;
  json j = json::parse(datei_lesen(p), nullptr, false);
  if (!j.is_object()) return std::nullopt;
  auto m = j.find("mitgeliefert"), z = j.find("zuletzt");
  if (m == j.end() || z == j.end() || !z->is_string() || !(m->is_string() || m->is_null())) return std::nullopt;
  stand s;
  if (m->is_string()) s.mitgeliefert = m->get<std::string>();
  s.zuletzt = z->get<std::string>();
  return s;
}

void stand_schreiben(konsole& aus, const std::string& ordner_name, const std::string& db_name, const stand& s) {
  urstand_ordner(aus, ordner_name);
  json j = {{"mitgeliefert", s.mitgeliefert ? json(*s.mitgeliefert) : json(nullptr)}, {"zuletzt", s.zuletzt}};
  datei_ersetzen(stand_pfad(ordner_name, db_name), j.dump());
}

// Throws what opening the file throws.
db_merkmal merkmal_lesen(const fs::path& p) {
  db_merkmal m;
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(lesen_oeffnen(p), &std::fclose);
  m.groesse = fs::file_size(p);
  m.zeit = aenderungszeit_ns(p);
  if (std::fread(m.kopf.data(), 1, m.kopf.size(), f.get()) == 0) m.kopf = {};
  return m;
}

// An entry of 64 hex digits is a content hash, as records held them before marks.
bool ist_hash(const std::string& eintrag) {
  return eintrag.size() == 64 && eintrag.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// A file as the record's entries are compared with it: by its mark, or, for an entry from before
// marks, by its content hash, read at most once.
struct vergleich {
  fs::path datei;
  std::string merkmal;
  std::optional<std::string> hash;

  explicit vergleich(fs::path p) : datei(std::move(p)), merkmal(merkmal_lesen(datei).text()) {}
  bool ist(const std::optional<std::string>& eintrag) {
    if (!eintrag) return false;
    if (!ist_hash(*eintrag)) return *eintrag == merkmal;
    if (!hash) hash = datei_pruefsumme(datei);
    return *hash == *eintrag;
  }
};

fs::path pruef_stand_pfad(const fs::path& db) { return fs::path(db).replace_filename(utf8_aus_pfad(db.filename()) + ".stand"); }

}  // namespace

fs::path urstand_ordner(konsole& aus, const std::string& ordner_name) {
  const fs::path p = pfad_aus_utf8(ordner_name) / ".urstand";
  std::error_code ec;
  auto st = fs::symlink_status(p, ec);
  if (fs::is_directory(st)) return p;
  if (fs::exists(st)) {
    // remove takes a link itself away, never what it points to.
    fs::remove(p, ec);
    aus.zeile(einsetzen("{} war kein Ordner, sondern ein Verweis oder eine Datei, und wird durch einen neuen Ordner ersetzt; "
                        "wohin ein Verweis zeigte, bleibt unberührt",
                        utf8_aus_pfad(p)));
  }
  // Another runner may make it at the same moment.
  fs::create_directory(p, ec);
  if (!fs::is_directory(fs::symlink_status(p, ec))) throw server_fehler(os_fehlertext(ec ? ec.value() : ENOTDIR, p));
  return p;
}

void urstand_oeffnen(konsole& aus, const std::string& ordner_name, const std::string& db_name, bool gebaut,
                     bool erstes_oeffnen) {
  const fs::path kopie = urstand_pfad(ordner_name, db_name);
  std::optional<stand> alt;
  stand neu;
  bool kopieren = false;
  try {
    urstand_ordner(aus, ordner_name);
    alt = stand_lesen(stand_pfad(ordner_name, db_name));
    vergleich db(pfad_aus_utf8(db_name));
    neu = {alt ? alt->mitgeliefert : std::nullopt, db.merkmal};
    if (gebaut) {
      // Built from the script: a copy the course shipped earlier stays the reset's.
    } else if (alt && (db.ist(alt->zuletzt) || db.ist(alt->mitgeliefert))) {
      kopieren = !echte_datei(kopie) && db.ist(alt->mitgeliefert);
    } else if (alt) {
      aus.zeile(einsetzen("DB {} wurde außerhalb des Kursprogramms ersetzt; das Zurücksetzen bringt von nun an diese Fassung zurück",
                          db_name));
      kopieren = true;
    } else if (erstes_oeffnen) {
      kopieren = true;
    }
    // A copy kept from earlier: the record takes its mark, also in place of a content hash it held.
    if (!kopieren && !gebaut && echte_datei(kopie) && (!alt || (neu.mitgeliefert && ist_hash(*neu.mitgeliefert)))) {
      vergleich k(kopie);
      if (!alt || k.ist(neu.mitgeliefert)) neu.mitgeliefert = k.merkmal;
    }
  } catch (const std::exception& fehler) {
    aus.zeile(fehler.what());
    return;
  }
  if (kopieren) {
    try {
      aus.zeile(einsetzen("Kopie der DB {} für das Zurücksetzen wird angelegt...", db_name));
      db_datei_ersetzen(pfad_aus_utf8(db_name), kopie);
      neu.mitgeliefert = merkmal_lesen(kopie).text();
    } catch (const std::exception& fehler) {
      aus.zeile(fehler.what());
      aus.zeile(einsetzen("Kopie der DB {} für das Zurücksetzen konnte nicht angelegt werden", db_name));
      return;
    }
  }
  if (alt == neu) return;
  try {
    stand_schreiben(aus, ordner_name, db_name, neu);
  } catch (const std::exception& fehler) {
    aus.zeile(fehler.what());
  }
}

std::optional<fs::path> urstand_fassung(konsole& aus, const std::string& ordner_name, const std::string& db_name) {
  try {
    urstand_ordner(aus, ordner_name);
    auto s = stand_lesen(stand_pfad(ordner_name, db_name));
    if (!s || !s->mitgeliefert) return std::nullopt;
    fs::path kopie = urstand_pfad(ordner_name, db_name);
    if (echte_datei(kopie) && vergleich(kopie).ist(s->mitgeliefert)) return kopie;
    aus.zeile(einsetzen("Die Kopie {} ist nicht die mitgelieferte Fassung der DB und wird nicht verwendet", utf8_aus_pfad(kopie)));
  } catch (const std::exception& fehler) {
    aus.zeile(fehler.what());
  }
  return std::nullopt;
}

void db_zuletzt_merken(konsole& aus, const std::string& ordner_name, const std::string& db_name) {
  try {
    auto s = stand_lesen(stand_pfad(ordner_name, db_name));
    // Without a record there is nothing to keep up to date: the next opening makes one.
    if (!s) return;
    std::string neu = merkmal_lesen(pfad_aus_utf8(db_name)).text();
    if (neu == s->zuletzt) return;
    s->zuletzt = std::move(neu);
    stand_schreiben(aus, ordner_name, db_name, *s);
  } catch (const std::exception& fehler) {
    aus.zeile(fehler.what());
  }
}

std::string pruef_skript_hash(std::string_view skript, bool fremdschluessel) {
  pruefsumme s;
  s.dazu(fremdschluessel ? "fremdschluessel\n" : "\n");
  s.dazu(skript);
  return s.hex();
}

bool pruef_db_aktuell(const fs::path& db, const std::string& skript_hash) {
  try {
    const fs::path p = pruef_stand_pfad(db);
    if (!echte_datei(db) || !echte_datei(p)) return false;
    json j = json::parse(datei_lesen(p), nullptr, false);
    return j.is_object() && j.value("skript", std::string()) == skript_hash && j.value("db", std::string()) == merkmal_lesen(db).text();
  } catch (const std::exception&) {
    return false;
  }
}

void pruef_db_merken(konsole& aus, const fs::path& db, const std::string& skript_hash) {
  try {
    datei_ersetzen(pruef_stand_pfad(db), json{{"skript", skript_hash}, {"db", merkmal_lesen(db).text()}}.dump());
  } catch (const std::exception& fehler) {
    aus.zeile(fehler.what());
  }
}

std::string db_merkmal::text() const {
  static const char* const ziffern = "0123456789abcdef";
  std::string s = std::to_string(groesse) + ":" + std::to_string(zeit) + ":";
  for (char c : kopf) {
    const auto b = static_cast<unsigned char>(c);
    s += ziffern[b >> 4];
    s += ziffern[b & 0xF];
  }
  return s;
}

db_merkmal db_merkmal_lesen(const std::string& db_name) {
  try {
    return merkmal_lesen(pfad_aus_utf8(db_name));
  } catch (const std::exception&) {
    return {};
  }
}
