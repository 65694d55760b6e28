// The schema listing: every table of a database with its columns and their foreign keys, built
// fresh from SQLite's catalogue each time, so tables a learner just created or dropped show.
//
// Each table entry is {"name": ..., "schema": [...]} with one 14-value row per column and
// foreign key: the six columns of pragma_table_info, then the eight of pragma_foreign_key_list
// (null where the column is in no foreign key). Callers hold the runner-state mutex.
#pragma once

#include "frame/json.h"

#include <string>

// Throws std::runtime_error for any failure (not a database, locked too long, no such folder);
// kursdatenbank_fehlt (sql/connection.h) when there is no file at `db_name`, which it never
// creates.
json schema_ermitteln(const std::string& db_name);
