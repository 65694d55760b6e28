/*
 * Decides which file of a course folder counts as the database its author shipped.
 * mitgelieferte_db reads the JSON record beside the reset's copy and compares the database with
 * the record's two entries through db_vergleich; the copy is considered only when the database is
 * just as the runner last left it but not as shipped. Marks are compared as text, built from size,
 * time of change and the first 100 bytes.
 */
#include "kurs/db_stand.h"

#include "frame/datei_lesen.h"
#include "frame/datei_oeffnen.h"
#include "frame/json.h"
#include "frame/pfad.h"
#include "frame/pruefsumme.h"

#include <cstdio>
#include <memory>

namespace fs = std::filesystem;

fs::path urstand_pfad(const std::string& ordner_name, const std::string& db_name) {
  return pfad_aus_utf8(ordner_name) / ".urstand" / pfad_aus_utf8(db_name).filename();
}

fs::path db_stand_pfad(const std::string& ordner_name, const std::string& db_name) {
  fs::path kopie = urstand_pfad(ordner_name, db_name);
  return kopie.replace_filename(utf8_aus_pfad(kopie.filename()) + ".stand");
}

// Broken JSON comes back as a discarded value instead of an exception, and the object test rejects
// it. "mitgeliefert" must be present even when it is null.
std::optional<db_stand> db_stand_lesen(const fs::path& p) {
  if (!echte_datei(p)) return std::nullopt;
  json j = json::parse(datei_lesen(p), nullptr, false);
  if (!j.is_object()) return std::nullopt;
  auto m = j.find("mitgeliefert"), z = j.find("zuletzt");
  if (m == j.end() || z == j.end() || !z->is_string() || !(m->is_string() || m->is_null())) return std::nullopt;
  db_stand s;
  if (m->is_string()) s.mitgeliefert = m->get<std::string>();
  s.zuletzt = z->get<std::string>();
  return s;
}

std::string db_stand_text(const db_stand& s) {
  json j = {{"mitgeliefert", s.mitgeliefert ? json(*s.mitgeliefert) : json(nullptr)}, {"zuletzt", s.zuletzt}};
  return j.dump();
}

db_merkmal db_merkmal_von(const fs::path& p) {
  db_merkmal m;
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(lesen_oeffnen(p), &std::fclose);
  m.groesse = fs::file_size(p);
  m.zeit = aenderungszeit_ns(p);
  // A file shorter than 100 bytes leaves the rest of the header at zero.
  if (std::fread(m.kopf.data(), 1, m.kopf.size(), f.get()) == 0) m.kopf = {};
  return m;
}

db_merkmal db_merkmal_lesen(const std::string& db_name) {
  try {
    return db_merkmal_von(pfad_aus_utf8(db_name));
  } catch (const std::exception&) {
    return {};
  }
}

std::string db_merkmal::text() const {
  static const char* const ziffern = "0123456789abcdef";
  std::string s = std::to_string(groesse) + ":" + std::to_string(zeit) + ":";
  for (char c : kopf) {
    // Without the cast a byte from 0x80 on could be negative and index outside the digits.
    const auto b = static_cast<unsigned char>(c);
    s += ziffern[b >> 4];
    s += ziffern[b & 0xF];
  }
  return s;
}

// A mark contains ":" and so can never pass for a hash.
bool ist_hash(const std::string& eintrag) {
  return eintrag.size() == 64 && eintrag.find_first_not_of("0123456789abcdef") == std::string::npos;
}

db_vergleich::db_vergleich(fs::path p) : datei(std::move(p)), merkmal(db_merkmal_von(datei).text()) {}

bool db_vergleich::ist(const std::optional<std::string>& eintrag) {
  if (!eintrag) return false;
  if (!ist_hash(*eintrag)) return *eintrag == merkmal;
  if (!hash) hash = datei_pruefsumme(datei);
  return *hash == *eintrag;
}

std::optional<fs::path> mitgelieferte_db(const std::string& ordner_name, const std::string& db_name) {
  const fs::path db = pfad_aus_utf8(ordner_name) / pfad_aus_utf8(db_name);
  if (!echte_datei(db)) return std::nullopt;
  auto s = db_stand_lesen(db_stand_pfad(ordner_name, db_name));
  if (!s) return db;
  db_vergleich d(db);
  if (d.ist(s->mitgeliefert)) return db;
  // Neither mark: put there from outside, as the runner's next opening will take it too.
  if (!d.ist(s->zuletzt)) return db;
  if (!s->mitgeliefert) return std::nullopt;
  const fs::path kopie = urstand_pfad(ordner_name, db_name);
  // The copy must itself still carry the recorded mark.
  if (echte_datei(kopie) && db_vergleich(kopie).ist(s->mitgeliefert)) return kopie;
  return db;
}
