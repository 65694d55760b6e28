#include "sql/schema.h"
#include "frame/pfad.h"

#include "frame/fehler.h"
#include "sql/sqlite_verbindung.h"

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <stdexcept>

namespace {

[[noreturn]] void fehler(sqlite3* db, int rc) {
  throw server_fehler(std::string("Schema-Abfrage fehlgeschlagen: ") + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)));
}

void vorbereiten(sqlite3* db, const char* sql, sqlite_anweisung& a) {
  int rc = sqlite3_prepare_v2(db, sql, -1, a.ziel(), nullptr);
  if (rc != SQLITE_OK) fehler(db, rc);
}

json wert(sqlite3_stmt* s, int i) {
  switch (sqlite3_column_type(s, i)) {
    case SQLITE_INTEGER:
      return static_cast<std::int64_t>(sqlite3_column_int64(s, i));
    case SQLITE_FLOAT:
      return sqlite3_column_double(s, i);
    case SQLITE_NULL:
      return nullptr;
    default:
      return std::string(reinterpret_cast<const char*>(sqlite3_column_text(s, i)),
                         static_cast<std::size_t>(sqlite3_column_bytes(s, i)));
  }
}

// Steps `s` to its end, handing each row to `f`.
template <class F>
void zeilen(sqlite3* db, sqlite3_stmt* s, F f) {
  int rc;
  while ((rc = sqlite3_step(s)) == SQLITE_ROW) f();
  if (rc != SQLITE_DONE) fehler(db, rc);
}

// Opens `db_name` for a listing. Without CREATE: a missing file is never made. Read-write
// still, so a journal left by a crash can be rolled back.
sqlite_verbindung oeffnen(const std::string& db_name) {
  sqlite_verbindung v;
  int rc = sqlite_oeffnen(db_name, db_name.empty() ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE : SQLITE_OPEN_READWRITE, v);
  if (rc != SQLITE_OK) {
    std::error_code ec;
    if ((rc & 0xFF) == SQLITE_CANTOPEN && !std::filesystem::exists(pfad_aus_utf8(db_name), ec))
      throw kursdatenbank_fehlt(db_name);
    fehler(v.get(), rc);
  }
  sqlite3_busy_timeout(v.get(), 5000);
  return v;
}

json auflisten(sqlite3* db) {
  std::vector<std::string> tabellen;
  {
    sqlite_anweisung a;
    vorbereiten(db, "SELECT name FROM sqlite_master WHERE type='table'", a);
    zeilen(db, a.get(), [&] {
      tabellen.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(a.get(), 0)),
                            static_cast<std::size_t>(sqlite3_column_bytes(a.get(), 0)));
    });
  }

  // The name goes in as a value, twice, so no table name can change what this SQL does.
  sqlite_anweisung spalten;
  vorbereiten(db,
              "SELECT * FROM pragma_table_info(?1) AS spalte "
              "LEFT OUTER JOIN pragma_foreign_key_list(?2) AS fk ON spalte.name = fk.\"from\"",
              spalten);
  json liste = json::array();
  for (const auto& name : tabellen) {
    sqlite3_reset(spalten.get());
    sqlite3_bind_text(spalten.get(), 1, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(spalten.get(), 2, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
    json zeilen_liste = json::array();
    int n = sqlite3_column_count(spalten.get());
    zeilen(db, spalten.get(), [&] {
      json z = json::array();
      for (int i = 0; i < n; ++i) z.push_back(wert(spalten.get(), i));
      zeilen_liste.push_back(std::move(z));
    });
    json eintrag = json::object();
    eintrag["name"] = name;
    eintrag["schema"] = std::move(zeilen_liste);
    liste.push_back(std::move(eintrag));
  }
  return liste;
}

// SQLite counts every change to the catalogue in the file's header; reading the count parses
// no schema.
std::int64_t schema_stand(sqlite3* db) {
  sqlite_anweisung a;
  vorbereiten(db, "PRAGMA schema_version", a);
  int rc = sqlite3_step(a.get());
  if (rc != SQLITE_ROW) fehler(db, rc);
  return sqlite3_column_int64(a.get(), 0);
}

}  // namespace

json schema_ermitteln(const std::string& db_name) {
  sqlite_verbindung v = oeffnen(db_name);
  return auflisten(v.get());
}

const std::string& schema_vorrat::text(const std::string& db_name, const katalog_stand* bekannt) {
  if (gilt_ && bekannt && !db_name.empty() && bekannt->db_name == db_name && db_name_ == db_name && bekannt->stand == stand_)
    return text_;
  sqlite_verbindung v = oeffnen(db_name);
  // The empty name lists a fresh private database each time: nothing worth keeping.
  if (db_name.empty()) {
    text_.clear();
    json_anhaengen(text_, auflisten(v.get()));
    gilt_ = false;
    return text_;
  }
  std::int64_t stand = schema_stand(v.get());
  if (gilt_ && db_name == db_name_ && stand == stand_) return text_;
  gilt_ = false;
  text_.clear();
  json_anhaengen(text_, auflisten(v.get()));
  // Kept only when nothing changed the catalogue while it was read.
  if (schema_stand(v.get()) == stand) {
    db_name_ = db_name;
    stand_ = stand;
    gilt_ = true;
  }
  return text_;
}

void schema_vorrat::vergessen() { gilt_ = false; }
