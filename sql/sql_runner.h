// The SQL statement runner: the one place where SQL from outside the program runs, the
// learner's input and the solutions and test queries of a course file alike.
//
// `sql_ausfuehren` drops comment lines, cuts the rest at every ";" and runs each statement on a
// connection of its own (read-write, created when missing, busy timeout 5 s, nothing else set),
// committing an open transaction after each. It never throws for SQL problems: every failure
// comes back as the failure result, with the error text of error_text.h in `fehlermeldung`.
// The first row list is cut to its first 5001 and last 5 rows, the 5001st replaced by the
// marker row; it is read through a bounded buffer, so a huge first result costs no memory.
// Every statement is bounded in time and the rows kept are bounded in memory (`sql_grenzen`).
//
// The runner keeps no state; it may run on any thread. Its callers hold the runner-state mutex,
// so one course database sees one run at a time within the process.
#pragma once

#include "frame/console.h"
#include "frame/json.h"

#include <sqlite3.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The kind of one stored value: what SQLite returned for it, value by value.
enum class sql_art : std::uint8_t { null, ganzzahl, gleitzahl, text, blob };

// One value as read from a row list. `bytes` (of a text or a BLOB) points into the list.
struct sql_wert {
  sql_art art = sql_art::null;
  std::int64_t ganz = 0;
  double gleit = 0;
  std::string_view bytes;
};

// The rows of one statement, every row with the same number of values. Stored flat, one small
// cell per value and the bytes of all texts and BLOBs in one buffer: a large result then costs a
// few allocations instead of one or two per value, and goes away as fast.
class zeilen_liste {
 public:
  explicit zeilen_liste(std::size_t spalten = 0) : spalten_(spalten) {}

  std::size_t size() const { return zeilen_; }
  bool empty() const { return zeilen_ == 0; }
  std::size_t spalten() const { return spalten_; }
  sql_wert wert(std::size_t zeile, std::size_t spalte) const {
    const zelle& c = zellen_[zeile * spalten_ + spalte];
    sql_wert w;
    w.art = c.art;
    if (c.art == sql_art::ganzzahl) w.ganz = c.ganz;
    if (c.art == sql_art::gleitzahl) w.gleit = c.gleit;
    if (c.art == sql_art::text || c.art == sql_art::blob) w.bytes = std::string_view(bytes_.data() + c.anfang, c.laenge);
    return w;
  }

  // Filling, value by value; a row is complete after `spalten()` values and `zeile_fertig()`.
  void null_anhaengen() { zellen_.push_back(zelle{{0}, 0, sql_art::null}); }
  void ganzzahl_anhaengen(std::int64_t v) {
    zelle c{{0}, 0, sql_art::ganzzahl};
    c.ganz = v;
    zellen_.push_back(c);
  }
  void gleitzahl_anhaengen(double v) {
    zelle c{{0}, 0, sql_art::gleitzahl};
    c.gleit = v;
    zellen_.push_back(c);
  }
  void bytes_anhaengen(sql_art art, std::string_view b);  // art: text or blob
  void zeile_fertig() { ++zeilen_; }
  // Appends a copy of row `zeile` of this list.
  void zeile_kopieren(std::size_t zeile);
  // Makes every value of row `zeile` the text `text`.
  void zeile_fuellen(std::size_t zeile, std::string_view text);

  // The rows as json arrays of values: integer, double, string, null, json::binary for a BLOB.
  json als_json() const;
  // Appends the same text json_anhaengen writes for als_json(); a BLOB throws json_ohne_form.
  void json_anhaengen(std::string& aus) const;

 private:
  struct zelle {
    union {
      std::int64_t ganz;
      double gleit;
      std::uint64_t anfang;  // of a text or BLOB in bytes_
    };
    std::uint32_t laenge;  // SQLite hands out at most INT_MAX bytes per value
    sql_art art;
  };
  static_assert(sizeof(zelle) == 16);

  std::size_t spalten_;
  std::size_t zeilen_ = 0;
  std::vector<zelle> zellen_;
  std::string bytes_;
};

// Statement result. tupel: one row list per statement. spalten: column names of the last
// statement. fehlermeldung: nullopt after success, the error text after a failure.
struct anweisungs_ergebnis {
  std::vector<zeilen_liste> tupel;
  std::vector<std::string> spalten;
  std::optional<std::string> fehlermeldung;
  json als_json() const;  // {"tupel": [...], "spalten": [...], "fehlermeldung": null|text}
  // Appends the text of als_json() without building it; a BLOB throws json_ohne_form.
  void json_anhaengen(std::string& aus) const;
};

// Bounds of one run. `zeit` holds for each statement on its own, from opening its connection
// to its commit. `speicher` bounds the estimated memory of every row kept in the result (all
// row lists together, the buffer of the first row list included).
struct sql_grenzen {
  std::chrono::milliseconds zeit{10'000};
  std::size_t speicher = std::size_t{256} << 20;
};

anweisungs_ergebnis sql_ausfuehren(konsole& k, const std::string& sql_eingabe, const std::string& db_name,
                                   bool ausgabe = true);
anweisungs_ergebnis sql_ausfuehren(konsole& k, const std::string& sql_eingabe, const std::string& db_name,
                                   bool ausgabe, const sql_grenzen& grenzen);

// The result column names of a prepared statement, in order; empty for nullptr or a statement
// without result columns.
std::vector<std::string> spaltennamen_bestimmen(sqlite3_stmt* stmt);

// The pieces of the work, for tests and for readers of the rules.
//
// Keeps every line (cut at line feeds) whose text without Unicode white space at either end is
// at least two code points long and does not begin with "--"; each kept line unchanged plus "\n".
std::string kommentarzeilen_entfernen(std::string_view sql_eingabe);

struct sql_stueck {
  int nummer;        // position among all pieces cut at ";", counted from 1, empty ones included
  std::string text;  // without white space at either end; never empty
};
// Cuts at every ";", wherever it stands, and drops the pieces that are empty once trimmed.
std::vector<sql_stueck> sql_aufteilen(std::string_view bereinigt);

// The text of every value of the marker row.
inline constexpr std::string_view markierungs_wert = "<span style ='color: red;'>...";
// Rows of the first row list returned from its start and from its end when it is cut.
inline constexpr std::size_t kopf_zeilen = 5001;
inline constexpr std::size_t schluss_zeilen = 5;
