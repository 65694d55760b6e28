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
  if (!fs::is_directory(fs::symlink_status(p, ec))) throw os_fehler(ec ? ec.value() : ENOTDIR, p);
  return p;
}

void urstand_oeffnen(konsole& aus, const std::string& ordner_name, const std::string& db_name, bool gebaut,
                     bool erstes_oeffnen) {
  const fs::path kopie = urstand_pfad(ordner_name, db_name);
  std::optional<stand> alt;
  std::string hash;
  try {
    urstand_ordner(aus, ordner_name);
    alt = stand_lesen(stand_pfad(ordner_name, db_name));
    hash = datei_pruefsumme(pfad_aus_utf8(db_name));
  } catch (const std::exception& fehler) {
    aus.zeile(fehler.what());
    return;
  }
  stand neu{alt ? alt->mitgeliefert : std::nullopt, hash};
  bool kopieren = false;
  if (gebaut) {
    // Built from the script: a copy the course shipped earlier stays the reset's.
  } else if (alt && (hash == alt->zuletzt || hash == alt->mitgeliefert)) {
    kopieren = hash == alt->mitgeliefert && !echte_datei(kopie);
  } else if (alt) {
    aus.zeile(einsetzen("DB {} wurde außerhalb des Kursprogramms ersetzt; das Zurücksetzen bringt von nun an diese Fassung zurück",
                        db_name));
    kopieren = true;
  } else if (erstes_oeffnen) {
    kopieren = true;
  } else if (echte_datei(kopie)) {
    try {
      neu.mitgeliefert = datei_pruefsumme(kopie);
    } catch (const std::exception& fehler) {
      aus.zeile(fehler.what());
    }
  }
  if (kopieren) {
    try {
      neu.mitgeliefert = db_datei_ersetzen(pfad_aus_utf8(db_name), kopie);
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
    if (echte_datei(kopie) && datei_pruefsumme(kopie) == *s->mitgeliefert) return kopie;
    aus.zeile(einsetzen("Die Kopie {} ist nicht die mitgelieferte Fassung der DB und wird nicht verwendet", utf8_aus_pfad(kopie)));
  } catch (const std::exception& fehler) {
    aus.zeile(fehler.what());
  }
  return std::nullopt;
}

void db_zuletzt_merken(konsole& aus, const std::string& ordner_name, const std::string& db_name, const std::string& hash) {
  try {
    auto s = stand_lesen(stand_pfad(ordner_name, db_name));
    // Without a record there is nothing to keep up to date: the next opening makes one.
    if (!s) return;
    std::string neu = hash.empty() ? datei_pruefsumme(pfad_aus_utf8(db_name)) : hash;
    if (neu == s->zuletzt) return;
    s->zuletzt = std::move(neu);
    stand_schreiben(aus, ordner_name, db_name, *s);
  } catch (const std::exception& fehler) {
    aus.zeile(fehler.what());
  }
}

db_merkmal db_merkmal_lesen(const std::string& db_name) {
  db_merkmal m;
  const fs::path p = pfad_aus_utf8(db_name);
  std::error_code ec;
  m.groesse = fs::file_size(p, ec);
  if (ec) return {};
  m.zeit = fs::last_write_time(p, ec);
  try {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(lesen_oeffnen(p), &std::fclose);
    if (std::fread(m.kopf.data(), 1, m.kopf.size(), f.get()) == 0) m.kopf = {};
  } catch (const std::exception&) {
    return {};
  }
  return m;
}
