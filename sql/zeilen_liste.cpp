/*
 * Fills, copies and writes out flat row lists, and turns the compact rows of the ring back into
 * cells. A text or BLOB cell holds just an offset and a length into one shared buffer that is only
 * ever appended to, so cells can be copied without their bytes. The kompakt_* writers and
 * kompakt_anhaengen must agree byte for byte on the compact form. At the end schneiden joins both
 * stores: head rows are copied within the list, ring rows are decoded into it, and the marker row
 * goes in last.
 */
#include "sql/zeilen_liste.h"

#include <cstring>

void zeilen_liste::bytes_anhaengen(sql_art art, std::string_view b) {
  assert(platz_in_zeile());
  assert((art == sql_art::text || art == sql_art::blob) && b.size() <= UINT32_MAX);
  zelle c{{0}, static_cast<std::uint32_t>(b.size()), art};
  // Taken before the append, while the size is still where the new bytes will start. An offset,
  // unlike a pointer, stays right when the buffer moves as it grows.
  c.anfang = bytes_.size();
  bytes_.append(b);
  zellen_.push_back(c);
}

// The copied text and BLOB cells point at the same bytes as the originals, so a copy costs only
// its cells.
void zeilen_liste::zeile_kopieren(std::size_t zeile) {
  // Indexing, not iterators: the cells may move while the copy is appended.
  assert(zeile < zeilen_ && zellen_.size() == zeilen_ * spalten_);
  zellen_.reserve(zellen_.size() + spalten_);
  for (std::size_t i = 0; i < spalten_; ++i) zellen_.push_back(zellen_[zeile * spalten_ + i]);
  ++zeilen_;
}

// Overwrites the cells in place, so the row count stays. The old bytes remain in the buffer, where
// a copy made by zeile_kopieren may still point at them.
void zeilen_liste::zeile_fuellen(std::size_t zeile, std::string_view text) {
  assert(zeile < zeilen_ && text.size() <= UINT32_MAX);
  // One copy of the bytes serves every value of the row.
  zelle c{{0}, static_cast<std::uint32_t>(text.size()), sql_art::text};
  c.anfang = bytes_.size();
  bytes_.append(text);
  for (std::size_t i = 0; i < spalten_; ++i) zellen_[zeile * spalten_ + i] = c;
}

// Texts and BLOBs are copied into the result, so it may outlive the list.
json zeilen_liste::als_json() const {
  json::array_t zeilen;
  zeilen.reserve(zeilen_);
  for (std::size_t z = 0; z < zeilen_; ++z) {
    json::array_t zeile;
    zeile.reserve(spalten_);
    for (std::size_t i = 0; i < spalten_; ++i) {
      sql_wert w = wert(z, i);
      switch (w.art) {
        case sql_art::ganzzahl: zeile.emplace_back(w.ganz); break;
        case sql_art::gleitzahl: zeile.emplace_back(w.gleit); break;
        case sql_art::text: zeile.emplace_back(json::string_t(w.bytes)); break;
        case sql_art::blob:
          zeile.emplace_back(json::binary(json::binary_t::container_type(w.bytes.begin(), w.bytes.end())));
          break;
        case sql_art::null: zeile.emplace_back(nullptr); break;
      }
    }
    zeilen.emplace_back(std::move(zeile));
  }
  return json(std::move(zeilen));
}

void zeilen_liste::json_anhaengen(std::string& aus) const {
  json_schreiber s(aus);
  json_schreiben(s);
}

void zeilen_liste::json_schreiben(json_schreiber& aus) const {
  // Room for the usual case, so that the text grows a few times and not a few dozen.
  aus.vorsorgen(bytes_.size() + zellen_.size() * 8 + zeilen_ * 4 + 2);
  aus.roh('[');
  for (std::size_t z = 0; z < zeilen_; ++z) {
    if (z) aus.roh(", ");
    aus.roh('[');
    for (std::size_t i = 0; i < spalten_; ++i) {
      if (i) aus.roh(", ");
      const zelle& c = zellen_[z * spalten_ + i];
      switch (c.art) {
        case sql_art::ganzzahl: aus.ganzzahl(c.ganz); break;
        case sql_art::gleitzahl: aus.zahl(c.gleit); break;
        case sql_art::text: aus.string(std::string_view(bytes_.data() + c.anfang, c.laenge)); break;
        case sql_art::blob: binaer_ohne_form();
        case sql_art::null: aus.roh("null"); break;
      }
    }
    aus.roh(']');
  }
  aus.roh(']');
}

void kompakt_null(std::string& platz) { platz += static_cast<char>(sql_art::null); }

void kompakt_ganzzahl(std::string& platz, std::int64_t v) {
  platz += static_cast<char>(sql_art::ganzzahl);
  platz.append(reinterpret_cast<const char*>(&v), 8);
}

void kompakt_gleitzahl(std::string& platz, double v) {
  platz += static_cast<char>(sql_art::gleitzahl);
  platz.append(reinterpret_cast<const char*>(&v), 8);
}

// The length goes first because the bytes can hold any value, zero included, so no end mark could
// work. It is in the machine's own byte order, as the reader's memcpy expects.
void kompakt_bytes(std::string& platz, sql_art art, std::string_view b) {
  assert(art == sql_art::text || art == sql_art::blob);
  platz += static_cast<char>(art);
  std::uint64_t l = b.size();
  platz.append(reinterpret_cast<const char*>(&l), 8);
  platz.append(b);
}

namespace {

// A row in compact form appended to `liste`.
void kompakt_anhaengen(zeilen_liste& liste, const std::string& puffer) {
  std::size_t i = 0;
  // Uses memcpy because a number can start at any offset behind type bytes and texts, where a
  // direct read could be misaligned.
  auto acht = [&](void* ziel) {
    assert(i + 8 <= puffer.size());
    std::memcpy(ziel, puffer.data() + i, 8);
    i += 8;
  };
  while (i < puffer.size()) {
    auto art = static_cast<sql_art>(static_cast<unsigned char>(puffer[i++]));
    switch (art) {
      case sql_art::ganzzahl: {
        std::int64_t v;
        acht(&v);
        liste.ganzzahl_anhaengen(v);
        break;
      }
      case sql_art::gleitzahl: {
        double v;
        acht(&v);
        liste.gleitzahl_anhaengen(v);
        break;
      }
      case sql_art::text:
      case sql_art::blob: {
        std::uint64_t l;
        acht(&l);
        assert(l <= puffer.size() - i);
        liste.bytes_anhaengen(art, std::string_view(puffer.data() + i, l));
        i += l;
        break;
      }
      case sql_art::null:
        liste.null_anhaengen();
    }
  }
  liste.zeile_fertig();
}

}  // namespace

// Up to kopf_zeilen rows come back uncut. The list is moved out, so this is called once, after the
// last row.
zeilen_liste erste_zeilen::schneiden() {
  if (anzahl_ > kopf_zeilen) {
    // The last rows are taken before the marker overwrites a head row that may be one of them.
    for (std::size_t i = anzahl_ - schluss_zeilen; i < anzahl_; ++i) {
      // With 5002 rows read, i runs from 4997 to 5001: four rows come from the head, the last from
      // ring slot 0. With 5010, i runs from 5005 to 5009 and takes slots 4, 0, 1, 2, 3, which
      // restores the reading order.
      if (i < kopf_zeilen)
        kopf_.zeile_kopieren(i);
      else
        kompakt_anhaengen(kopf_, ring_[(i - kopf_zeilen) % schluss_zeilen]);
    }
    kopf_.zeile_fuellen(kopf_zeilen - 1, markierungs_wert);
    assert(kopf_.size() == kopf_zeilen + schluss_zeilen);
  }
  return std::move(kopf_);
}
