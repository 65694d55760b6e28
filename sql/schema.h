// The schema listing: every table of a database with its columns and their foreign keys, read
// from SQLite's catalogue, so tables a learner just created or dropped show.
//
// Each table entry is {"name": ..., "schema": [...]} with one 14-value row per column and
// foreign key: the six columns of pragma_table_info, then the eight of pragma_foreign_key_list
// (null where the column is in no foreign key). Callers hold the runner-state mutex.
#pragma once

#include "frame/json.h"
#include "sql/sql_ausfuehren.h"

#include <cstdint>
#include <string>

// Throws server_fehler for any failure (not a database, locked too long, no such folder);
// kursdatenbank_fehlt (sql/sqlite_verbindung.h) when there is no file at `db_name`, which it never
// creates.
json schema_ermitteln(const std::string& db_name);

// The listing of one course database as answer text, read again only when the catalogue has
// changed since the last listing: reading it costs more than the rest of a small query. SQLite
// counts every committed change to the catalogue (the learner's DDL, a checker's, one inside a
// run that failed later) in the file's header, and the count is compared on every call. A file
// replaced whole may start its count anew, so whoever replaces or rebuilds the database calls
// `vergessen`. Fails as schema_ermitteln, keeping nothing then. One per runner state, used
// under its mutex. With `bekannt`, the count that the runs just before left for `db_name`
// (sql_optionen::katalog), an unchanged catalogue is answered without opening the database.
class schema_vorrat {
 public:
  const std::string& text(const std::string& db_name, const katalog_stand* bekannt = nullptr);
  void vergessen();

 private:
  std::string db_name_;
  std::int64_t stand_ = 0;
  bool gilt_ = false;
  std::string text_;
};
