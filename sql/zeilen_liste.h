// The rows a statement returned, as the statement runner (sql/sql_ausfuehren.h) keeps them and
// the checker (sql/sql_testen.h) compares them: the flat row list, the ring in which the first
// row list of a run keeps its last rows while it is read, and the JSON form of rows. Plain
// values; a list belongs to whoever holds it.
#pragma once

#include "frame/json.h"

#include <cassert>
#include <cstddef>
#include <cstdint>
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
// few allocations instead of one or two per value, and goes away as fast. Its bounds hold
// between two calls: `size() * spalten()` cells, or one row more being filled, and every text
// within the buffer (checked by asserts, so in debug and sanitizer builds).
class zeilen_liste {
 public:
  explicit zeilen_liste(std::size_t spalten = 0) : spalten_(spalten) {}

  std::size_t size() const { return zeilen_; }
  bool empty() const { return zeilen_ == 0; }
  std::size_t spalten() const { return spalten_; }
  sql_wert wert(std::size_t zeile, std::size_t spalte) const {
    assert(zeile < zeilen_ && spalte < spalten_);
    const zelle& c = zellen_[zeile * spalten_ + spalte];
    sql_wert w;
    w.art = c.art;
    if (c.art == sql_art::ganzzahl) w.ganz = c.ganz;
    if (c.art == sql_art::gleitzahl) w.gleit = c.gleit;
    if (c.art == sql_art::text || c.art == sql_art::blob) w.bytes = std::string_view(bytes_.data() + c.anfang, c.laenge);
    return w;
  }

  // Filling, value by value; a row is complete after `spalten()` values and `zeile_fertig()`.
  void null_anhaengen() {
    assert(platz_in_zeile());
    zellen_.push_back(zelle{{0}, 0, sql_art::null});
  }
  void ganzzahl_anhaengen(std::int64_t v) {
    assert(platz_in_zeile());
    zelle c{{0}, 0, sql_art::ganzzahl};
    c.ganz = v;
    zellen_.push_back(c);
  }
  void gleitzahl_anhaengen(double v) {
    assert(platz_in_zeile());
    zelle c{{0}, 0, sql_art::gleitzahl};
    c.gleit = v;
    zellen_.push_back(c);
  }
  void bytes_anhaengen(sql_art art, std::string_view b);  // art: text or blob
  void zeile_fertig() {
    assert(zellen_.size() == (zeilen_ + 1) * spalten_);
    ++zeilen_;
  }
  // Appends a copy of row `zeile` of this list.
  void zeile_kopieren(std::size_t zeile);
  // Makes every value of row `zeile` the text `text`.
  void zeile_fuellen(std::size_t zeile, std::string_view text);

  // The rows as json arrays of values: integer, double, string, null, json::binary for a BLOB.
  json als_json() const;
  // Appends the same text json_anhaengen writes for als_json(); a BLOB throws json_ohne_form.
  void json_anhaengen(std::string& aus) const;
  void json_schreiben(json_schreiber& aus) const;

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

  // Whether the row being filled takes another value.
  bool platz_in_zeile() const { return zellen_.size() < (zeilen_ + 1) * spalten_; }

  std::size_t spalten_;
  std::size_t zeilen_ = 0;
  std::vector<zelle> zellen_;
  std::string bytes_;
};

// The text of every value of the marker row.
inline constexpr std::string_view markierungs_wert = "<span style ='color: red;'>...";
// Rows of the first row list returned from its start and from its end when it is cut.
inline constexpr std::size_t kopf_zeilen = 5001;
inline constexpr std::size_t schluss_zeilen = 5;

// The first row list of a run while it is read: its head (kopf_zeilen rows) kept as it comes,
// every later row only in a ring of the last schluss_zeilen, in compact form; so its memory
// does not grow with its length. Cut when it ends: the head, its last row replaced by the
// marker row, then the last rows. The compact form is per value a type byte, then 8 bytes of
// number or an 8-byte length and the bytes; the reader writes it through the kompakt_*
// functions into the slot it is given.
class erste_zeilen {
 public:
  explicit erste_zeilen(std::size_t spalten) : kopf_(spalten) {}

  // Whether the next row goes into the head; it is then appended to kopf() as to any list.
  bool im_kopf() const { return anzahl_ < kopf_zeilen; }
  zeilen_liste& kopf() {
    assert(im_kopf());
    return kopf_;
  }
  // The slot for the next row past the head, still holding the row it replaces.
  std::string& ring_platz() {
    assert(!im_kopf());
    return ring_[(anzahl_ - kopf_zeilen) % schluss_zeilen];
  }
  // Counts the row just put in the head or the ring.
  void weiter() {
    ++anzahl_;
    assert(kopf_.size() == (im_kopf() ? anzahl_ : kopf_zeilen));
  }

  zeilen_liste schneiden();

 private:
  zeilen_liste kopf_;
  std::string ring_[schluss_zeilen];
  std::size_t anzahl_ = 0;
};

// The compact form of one value, appended to `platz`.
void kompakt_null(std::string& platz);
void kompakt_ganzzahl(std::string& platz, std::int64_t v);
void kompakt_gleitzahl(std::string& platz, double v);
void kompakt_bytes(std::string& platz, sql_art art, std::string_view b);  // art: text or blob
