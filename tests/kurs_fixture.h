// A small course folder written by the test itself, and helpers to look into what the runner
// made of it: the progress store's rows and the data the course page hands to its script.
#pragma once

#include "support/test_hilfen.h"

#include <sqlite3.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

// Two levels: tasks 1-3 in the first, 4-5 in the second, one of each input kind.
inline json beispiel_kurs() {
  return json::parse(R"({
    "kurs-name": "Übungskurs",
    "kurz-beschreibung": "kurz",
    "db-name": "kurs.db",
    "sql-skript": "skript.sql",
    "custom-css": "body {\n  color: red;\r\n}\n",
    "sql-hilfe": {"text": "<b>SELECT</b> & \"co\""},
    "erd-hilfe": ["erd", 1],
    "levels": [
      {"titel": "Eins", "aufgaben": [
        {"text": "Alle Kunden", "sql-typ": "SELECT", "sql-test": true, "level-nr": 1,
         "sql-loesung": "SELECT * FROM kunde", "sql-nutzereingabe": "", "text-nutzereingabe": "",
         "erd-nutzereingabe": ""},
        {"text": "Welche?", "quiz-art": "multiple-choice", "quiz-loesungen": ["a"],
         "quiz-falsche-antworten": ["b", "c"]},
        {"text": "Warum?", "quiz-art": "freies-quiz", "verstanden": "True", "notizen": "vom Autor"}
      ]},
      {"titel": "Zwei", "aufgaben": [
        {"text": "Einfügen", "sql-typ": "INSERT", "sql-test": 1, "level-nr": 2,
         "test-abfrage": "SELECT * FROM kunde WHERE name = 'Neu'", "sql-nutzereingabe": "-- los"},
        {"text": "Frei", "sql-typ": "SELECT", "level-nr": "2b", "sql-test": 0, "sql-nutzereingabe": null}
      ]}
    ]
  })");
}

inline const char* beispiel_skript() {
  return "CREATE TABLE kunde (id INTEGER PRIMARY KEY, name TEXT);\n"
         "INSERT INTO kunde (name) VALUES ('Anna'), ('Bernd');\n";
}

// A script whose second statement never ends: it inserts for ever.
inline const char* endloses_skript() {
  return "CREATE TABLE t (x);\n"
         "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n) INSERT INTO t SELECT x FROM n;\n";
}

// Writes the course folder `name` below `basis` and returns its path.
inline fs::path kurs_anlegen(const fs::path& basis, const std::string& name, const json& kurs = beispiel_kurs(),
                             const std::string& skript = beispiel_skript()) {
  fs::path ordner = basis / name;
  schreibe(ordner / "kurs.json", kurs.dump(2));
  schreibe(ordner / "skript.sql", skript);
  fs::create_directories(ordner / "vid");
  return ordner;
}

// Every row of a query as texts ("NULL" for null), for looking into a database file.
inline std::vector<std::vector<std::string>> db_zeilen(const fs::path& datei, const std::string& sql) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(datei.string().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    throw std::runtime_error("cannot open " + datei.string());
  }
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
    std::string m = sqlite3_errmsg(db);
    sqlite3_close(db);
    throw std::runtime_error(m);
  }
  std::vector<std::vector<std::string>> zeilen;
  while (sqlite3_step(st) == SQLITE_ROW) {
    std::vector<std::string> z;
    for (int i = 0; i < sqlite3_column_count(st); ++i) {
      const unsigned char* t = sqlite3_column_text(st, i);
      z.push_back(t ? reinterpret_cast<const char*>(t) : "NULL");
    }
    zeilen.push_back(z);
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  return zeilen;
}

// One column of the progress store's row for a task.
// The first value of the first row; a query without rows throws, so that the test fails
// instead of reading past the rows.
inline std::string db_wert(const fs::path& datei, const std::string& sql) {
  auto z = db_zeilen(datei, sql);
  if (z.empty() || z[0].empty()) throw std::runtime_error("no row: " + sql);
  return z[0][0];
}

inline std::string speicher_wert(const fs::path& ordner, const std::string& spalte, int nr) {
  return db_wert(ordner / "progress.db", "SELECT " + spalte + " FROM aufgaben WHERE aufgaben_nr = " + std::to_string(nr));
}

// The value of a data attribute of the course page, un-escaped and parsed as JSON when asked.
inline std::string seiten_attribut(const std::string& html, const std::string& name) {
  std::string kopf = "data-" + name + "=\"";
  size_t a = html.find(kopf);
  if (a == std::string::npos) throw std::runtime_error("no attribute " + name);
  a += kopf.size();
  size_t e = html.find('"', a);
  std::string roh = html.substr(a, e - a), aus;
  for (size_t i = 0; i < roh.size();) {
    static const std::pair<const char*, char> ents[] = {
        {"&quot;", '"'}, {"&apos;", '\''}, {"&#39;", '\''}, {"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}};
    bool ersetzt = false;
    for (const auto& [ent, c] : ents) {
      if (roh.compare(i, std::strlen(ent), ent) == 0) {
        aus += c;
        i += std::strlen(ent);
        ersetzt = true;
        break;
      }
    }
    if (!ersetzt) aus += roh[i++];
  }
  return aus;
}

inline json seiten_json(const std::string& html, const std::string& name) {
  return json::parse(seiten_attribut(html, name));
}

// GET "/kurs" for the folder reference `ordner`.
inline httplib::Result kurs_oeffnen(const test_runner& r, const std::string& ordner) {
  return r.client().Get(("/kurs?ordner=" + httplib::detail::encode_query_param(ordner)).c_str());
}

// The course folder "kurs1" of beispiel_kurs in a fresh base folder, made the working
// directory, and a runner serving it.
struct kurs_umgebung {
  temp_ordner basis;
  arbeitsordner cwd{basis.pfad};
  test_runner r;
  fs::path ordner;
  explicit kurs_umgebung(const json& kurs = beispiel_kurs(), const std::string& skript = beispiel_skript())
      : ordner(kurs_anlegen(basis.pfad, "kurs1", kurs, skript)) {}
  // The runner under test joins with "/" (its system is "linux"), on every system.
  std::string ordner_name() const { return utf8_aus_pfad(basis.pfad) + "/kurs1"; }
};
