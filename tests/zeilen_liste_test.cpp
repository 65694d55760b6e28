#include "sql/zeilen_liste.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Row n of the fill: a value of every kind, each telling n apart, so a row that came back
// from the ring with one value lost or of another kind shows.
void reihe_anhaengen(zeilen_liste& l, int n) {
  if (n % 2) l.null_anhaengen();
  else l.ganzzahl_anhaengen(-n);
  l.gleitzahl_anhaengen(n + 0.25);
  l.bytes_anhaengen(sql_art::text, "z" + std::to_string(n));
  l.bytes_anhaengen(sql_art::blob, std::string("\0b", 2) + std::to_string(n));
  l.zeile_fertig();
}

std::string reihe_kompakt(int n) {
  std::string k;
  if (n % 2) kompakt_null(k);
  else kompakt_ganzzahl(k, -n);
  kompakt_gleitzahl(k, n + 0.25);
  kompakt_bytes(k, sql_art::text, "z" + std::to_string(n));
  kompakt_bytes(k, sql_art::blob, std::string("\0b", 2) + std::to_string(n));
  return k;
}

}  // namespace

// The rows kept in the ring come back as they were read, every kind of value alike, and the
// cut has the head, the marker row and the last rows in order.
TEST(zeilen_liste, RingGibtJedeArtZurueck) {
  for (std::size_t ueber : {std::size_t{1}, schluss_zeilen, schluss_zeilen + 3}) {
    const std::size_t zeilen = kopf_zeilen + ueber;
    erste_zeilen erste(4);
    for (std::size_t i = 1; i <= zeilen; ++i) {
      if (erste.im_kopf()) reihe_anhaengen(erste.kopf(), static_cast<int>(i));
      else erste.ring_platz() = reihe_kompakt(static_cast<int>(i));
      erste.weiter();
    }
    zeilen_liste l = erste.schneiden();
    ASSERT_EQ(l.size(), kopf_zeilen + schluss_zeilen) << ueber;

    zeilen_liste soll(4);
    for (std::size_t i = 1; i < kopf_zeilen; ++i) reihe_anhaengen(soll, static_cast<int>(i));
    for (std::size_t i = 0; i < 4; ++i) soll.bytes_anhaengen(sql_art::text, markierungs_wert);
    soll.zeile_fertig();
    for (std::size_t i = zeilen - schluss_zeilen + 1; i <= zeilen; ++i) reihe_anhaengen(soll, static_cast<int>(i));
    for (std::size_t z = 0; z < soll.size(); ++z) {
      for (std::size_t s = 0; s < 4; ++s) {
        sql_wert a = l.wert(z, s), b = soll.wert(z, s);
        ASSERT_EQ(a.art, b.art) << ueber << " " << z << " " << s;
        EXPECT_EQ(a.ganz, b.ganz);
        EXPECT_EQ(a.gleit, b.gleit);
        EXPECT_EQ(a.bytes, b.bytes);
      }
    }
  }
}

// A list that never left its head comes back whole, without a marker.
TEST(zeilen_liste, KurzeListeBleibtGanz) {
  erste_zeilen erste(4);
  for (int i = 1; i <= 3; ++i) {
    reihe_anhaengen(erste.kopf(), i);
    erste.weiter();
  }
  zeilen_liste l = erste.schneiden();
  ASSERT_EQ(l.size(), 3u);
  EXPECT_EQ(l.wert(2, 2).bytes, "z3");
}
