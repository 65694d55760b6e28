#include "sql/sql_testen.h"

#include "frame/datei_ersetzen.h"
#include "frame/fehler.h"
#include "frame/pfad.h"
#include "frame/text.h"
#include "sql/sqlite_verbindung.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string_view>
#include <numeric>
#include <optional>
#include <unordered_map>
#include <unordered_set>

namespace {

// Exact: 2^53 + 1 must not equal the double 2^53, so the double is turned into an integer
// (when it is a whole number in range), never the integer into a double.
bool int_gleich_double(std::int64_t i, double d) {
  if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0)) return false;
  if (std::trunc(d) != d) return false;
  return static_cast<std::int64_t>(d) == i;
}

bool uint_gleich_double(std::uint64_t u, double d) {
  if (!(d >= 0.0 && d < 18446744073709551616.0)) return false;
  if (std::trunc(d) != d) return false;
  return static_cast<std::uint64_t>(d) == u;
}

bool ist_zahl(const json& v) { return v.is_number(); }

bool zahlen_gleich(const json& a, const json& b) {
  using t = json::value_t;
  t ta = a.type(), tb = b.type();
  if (ta == t::number_float && tb == t::number_float) return a.get<double>() == b.get<double>();
  if (ta == t::number_float) return zahlen_gleich(b, a);
  // a is an integer now.
  if (tb == t::number_float) {
    double d = b.get<double>();
    return ta == t::number_integer ? int_gleich_double(a.get<std::int64_t>(), d)
                                   : uint_gleich_double(a.get<std::uint64_t>(), d);
  }
  if (ta == t::number_integer && tb == t::number_integer) return a.get<std::int64_t>() == b.get<std::int64_t>();
  if (ta == t::number_unsigned && tb == t::number_unsigned) return a.get<std::uint64_t>() == b.get<std::uint64_t>();
  const json& s = ta == t::number_integer ? a : b;  // signed
  const json& u = ta == t::number_integer ? b : a;  // unsigned
  std::int64_t i = s.get<std::int64_t>();
  return i >= 0 && static_cast<std::uint64_t>(i) == u.get<std::uint64_t>();
}

// The rules of werte_gleich for the values of row lists, which hold only 64-bit integers, doubles, texts,
// BLOBs and nulls.
bool sql_werte_gleich(const sql_wert& a, const sql_wert& b) {
  if (a.art == sql_art::ganzzahl && b.art == sql_art::gleitzahl) return int_gleich_double(a.ganz, b.gleit);
  if (a.art == sql_art::gleitzahl && b.art == sql_art::ganzzahl) return int_gleich_double(b.ganz, a.gleit);
  if (a.art != b.art) return false;
  switch (a.art) {
    case sql_art::ganzzahl: return a.ganz == b.ganz;
    case sql_art::gleitzahl: return a.gleit == b.gleit;
    case sql_art::text:
    case sql_art::blob: return a.bytes == b.bytes;
    case sql_art::null: return true;
  }
  return false;
}

// A hash that agrees with sql_werte_gleich: equal numbers of either kind hash alike.
std::size_t sql_wert_hash(const sql_wert& v) {
  auto mischen = [](std::size_t art, std::size_t h) { return h * 0x9E3779B97F4A7C15ULL + art; };
  switch (v.art) {
    case sql_art::ganzzahl:
      return mischen(1, std::hash<std::int64_t>{}(v.ganz));
    case sql_art::gleitzahl: {
      double d = v.gleit;
      if (std::trunc(d) == d && d >= -9223372036854775808.0 && d < 9223372036854775808.0)
        return mischen(1, std::hash<std::int64_t>{}(static_cast<std::int64_t>(d)));
      return mischen(3, std::hash<double>{}(d));
    }
    case sql_art::text:
      return mischen(4, std::hash<std::string_view>{}(v.bytes));
    case sql_art::blob:
      return mischen(5, std::hash<std::string_view>{}(v.bytes));
    case sql_art::null:
      break;
  }
  return mischen(0, 0);
}

// A row of a list, by its number.
struct zeile_in {
  const zeilen_liste* liste;
  std::size_t nr;
};

bool sql_zeilen_gleich(const zeile_in& a, const zeile_in& b) {
  std::size_t n = a.liste->spalten();
  if (n != b.liste->spalten()) return false;
  for (std::size_t i = 0; i < n; ++i)
    if (!sql_werte_gleich(a.liste->wert(a.nr, i), b.liste->wert(b.nr, i))) return false;
  return true;
}

struct zeilen_hash {
  std::size_t operator()(const zeile_in& z) const {
    std::size_t h = 6;
    for (std::size_t i = 0; i < z.liste->spalten(); ++i) h = h * 0x9E3779B97F4A7C15ULL + sql_wert_hash(z.liste->wert(z.nr, i));
    return h;
  }
};
struct zeilen_gleichheit {
  bool operator()(const zeile_in& a, const zeile_in& b) const { return sql_zeilen_gleich(a, b); }
};
using zeilen_menge = std::unordered_set<zeile_in, zeilen_hash, zeilen_gleichheit>;

zeilen_menge menge(const zeilen_liste& liste) {
  zeilen_menge m;
  m.reserve(liste.size());
  for (std::size_t i = 0; i < liste.size(); ++i) m.insert({&liste, i});
  return m;
}

bool geordnet_gleich(const zeilen_liste& a, const zeilen_liste& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (!sql_zeilen_gleich({&a, i}, {&b, i})) return false;
  return true;
}

// The same distinct rows and the same number of rows; a, a, b matches a, b, b.
bool ungeordnet_gleich(const zeilen_liste& a, const zeilen_liste& b) {
  if (a.size() != b.size()) return false;
  // A right answer mostly lists its rows in the solution's order; that is one pass, where the
  // sets of rows cost an allocation and a hash for every row.
  if (geordnet_gleich(a, b)) return true;
  zeilen_menge ma = menge(a), mb = menge(b);
  if (ma.size() != mb.size()) return false;
  for (const zeile_in& z : ma)
    if (!mb.contains(z)) return false;
  return true;
}

const std::string& sql_text(const json& aufgabe, const char* schluessel) {
  auto it = aufgabe.find(schluessel);
  if (it == aufgabe.end())
    throw aufgaben_fehler(std::string("Der Aufgabe fehlt der Schlüssel \"") + schluessel + "\"");
  if (!it->is_string())
    throw aufgaben_fehler(std::string("Der Schlüssel \"") + schluessel + "\" der Aufgabe ist kein Text");
  return it->get_ref<const std::string&>();
}

bool alle_listen(const anweisungs_ergebnis& e, bool mit_zeilen) {
  for (const auto& liste : e.tupel)
    if (liste.empty() == mit_zeilen) return false;
  return true;
}

bool geordnet_vergleichen(const std::string& loesung, const pruef_regeln& r) {
  switch (r.reihenfolge) {
    case pruef_regeln::reihenfolge_art::egal: return false;
    case pruef_regeln::reihenfolge_art::streng: return true;
    case pruef_regeln::reihenfolge_art::automatisch: break;
  }
  return klein(loesung).find("order by") != std::string::npos;
}

void wert_anhaengen(zeilen_liste& l, const sql_wert& w);

// A copy of `l` with every REAL value `d` replaced by `f(d)`.
template <class F>
zeilen_liste reals_abgebildet(const zeilen_liste& l, F f) {
  zeilen_liste r(l.spalten());
  for (std::size_t z = 0; z < l.size(); ++z) {
    for (std::size_t i = 0; i < l.spalten(); ++i) {
      sql_wert w = l.wert(z, i);
      if (w.art == sql_art::gleitzahl) w.gleit = f(w.gleit);
      wert_anhaengen(r, w);
    }
    r.zeile_fertig();
  }
  return r;
}

// A copy of `l` with every REAL value rounded to `stellen` places. Rounding both sides the same
// way makes two values equal exactly when they agree to that many places, and an INTEGER equal
// to a REAL that rounds to it.
zeilen_liste gerundet(const zeilen_liste& l, int stellen) {
  const double faktor = std::pow(10.0, stellen);
  return reals_abgebildet(l, [&](double d) { return std::isfinite(d * faktor) ? std::round(d * faktor) / faktor : d; });
}

// Two REAL values that differ only by binary rounding, as one number computed two ways
// (`preis * 0.9`, `preis * 9 / 10`, a sum added up in another order): apart by at most 1e-9 of
// the larger magnitude, and by at most 1e-9 where both are below 1, since a value that should
// be zero carries the noise of the larger values it came from. Infinities only meet themselves.
constexpr double real_toleranz = 1e-9;

bool reals_nah(double a, double b) {
  if (a == b) return true;
  if (!std::isfinite(a) || !std::isfinite(b)) return false;
  return std::fabs(a - b) <= real_toleranz * std::max({1.0, std::fabs(a), std::fabs(b)});
}

// Nearness is no equality: a value may be near two that are not near each other. So the
// solution's REAL values are put in groups, from the smallest up, each within the tolerance of
// its first value, which stands for the group; a REAL of either result near a solution value
// becomes that value's group's first value, and the rows are then compared exactly. Values
// within the tolerance so meet whatever their order, in the hashes of an unordered comparison
// as in an ordered one. INTEGER, TEXT, BLOB and NULL values are not touched, and a REAL meets
// an INTEGER only at its exact value, as before.
class real_gruppen {
 public:
  explicit real_gruppen(const zeilen_liste& soll) {
    for (std::size_t z = 0; z < soll.size(); ++z)
      for (std::size_t i = 0; i < soll.spalten(); ++i)
        if (sql_wert w = soll.wert(z, i); w.art == sql_art::gleitzahl && !std::isnan(w.gleit)) werte_.push_back(w.gleit);
    std::sort(werte_.begin(), werte_.end());
    werte_.erase(std::unique(werte_.begin(), werte_.end()), werte_.end());
    erste_.resize(werte_.size());
    for (std::size_t i = 0, anfang = 0; i < werte_.size(); ++i) {
      if (!reals_nah(werte_[anfang], werte_[i])) anfang = i;
      erste_[i] = werte_[anfang];
    }
  }

  double vertreter(double d) const {
    auto it = std::lower_bound(werte_.begin(), werte_.end(), d);
    std::size_t best = werte_.size();
    if (it != werte_.end()) best = static_cast<std::size_t>(it - werte_.begin());
    if (it != werte_.begin()) {
      std::size_t davor = static_cast<std::size_t>(it - werte_.begin()) - 1;
      if (best == werte_.size() || d - werte_[davor] < werte_[best] - d) best = davor;
    }
    return best < werte_.size() && reals_nah(d, werte_[best]) ? erste_[best] : d;
  }

  // Whether the list has a REAL value that vertreter changes.
  bool aendert(const zeilen_liste& l) const {
    if (werte_.empty()) return false;
    for (std::size_t z = 0; z < l.size(); ++z)
      for (std::size_t i = 0; i < l.spalten(); ++i)
        if (sql_wert w = l.wert(z, i); w.art == sql_art::gleitzahl && vertreter(w.gleit) != w.gleit) return true;
    return false;
  }

 private:
  std::vector<double> werte_;  // sorted, each once
  std::vector<double> erste_;  // beside each, the first value of its group
};

// The learner's and the solution's rows as a check compares them: REAL values near each other
// made one (real_gruppen), then rounded by the task's `nachkommastellen`, so rounding meets no
// noise at a boundary either. A list that neither step changes is used as it is.
class vergleichs_paar {
 public:
  vergleichs_paar(const zeilen_liste& ist, const zeilen_liste& soll, const pruef_regeln& r) : ist_(&ist), soll_(&soll) {
    const real_gruppen g(soll);
    auto nah = [&](double d) { return g.vertreter(d); };
    if (g.aendert(ist)) ist_kopie_ = reals_abgebildet(ist, nah);
    if (g.aendert(soll)) soll_kopie_ = reals_abgebildet(soll, nah);
    if (r.nachkommastellen) {
      ist_kopie_ = gerundet(this->ist(), *r.nachkommastellen);
      soll_kopie_ = gerundet(this->soll(), *r.nachkommastellen);
    }
  }
  vergleichs_paar(const vergleichs_paar&) = delete;
  vergleichs_paar& operator=(const vergleichs_paar&) = delete;
  const zeilen_liste& ist() const { return ist_kopie_ ? *ist_kopie_ : *ist_; }
  const zeilen_liste& soll() const { return soll_kopie_ ? *soll_kopie_ : *soll_; }

 private:
  const zeilen_liste* ist_;
  const zeilen_liste* soll_;
  std::optional<zeilen_liste> ist_kopie_, soll_kopie_;
};

bool namen_gleich(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (klein(a[i]) != klein(b[i])) return false;
  return true;
}

// The comparison of a learner's result with the solution's under a task's rules.
struct select_urteil {
  bool spalten = true, zeilen = true, erfolgreich = false;
  const char* regel = nullptr;
};

// Both results hold a judged statement.
select_urteil select_vergleichen(konsole* aus, const std::string& loesung, const anweisungs_ergebnis& soll,
                                 const anweisungs_ergebnis& ist, const pruef_regeln& r) {
  select_urteil u;
  const beurteilte_anweisung soll_a = *beurteilt(soll), ist_a = *beurteilt(ist);
  const zeilen_liste& soll_roh = soll_a.zeilen;
  const zeilen_liste& ist_roh = ist_a.zeilen;
  if (soll_a.spalten.size() != ist_a.spalten.size()) {
    if (aus) aus->zeile("Anzahl an ausgegebenen Spalten nicht korrekt");
    u.spalten = false;
  }
  if (soll_roh.size() != ist_roh.size()) {
    if (aus) aus->zeile("Anzahl an ausgegebenen Zeilen nicht korrekt");
    u.zeilen = false;
  }
  const vergleichs_paar paar(ist_roh, soll_roh, r);
  const zeilen_liste& soll_zeilen = paar.soll();
  const zeilen_liste& ist_zeilen = paar.ist();
  const bool geordnet = geordnet_vergleichen(loesung, r);
  const bool zeilen_gut = geordnet ? geordnet_gleich(ist_zeilen, soll_zeilen) : ungeordnet_gleich(ist_zeilen, soll_zeilen);
  const bool namen_gut = !r.spaltennamen_streng || namen_gleich(ist_a.spalten, soll_a.spalten);
  // Two failures both give no rows, and that must not read as a match.
  const bool gelaufen = !ist.fehlermeldung && !soll.fehlermeldung;
  u.erfolgreich = zeilen_gut && namen_gut && gelaufen;
  // The rule named is the one that failed where the rows themselves are right: the names
  // before the order, since fixing the order alone would not help.
  if (r.vorhanden && gelaufen && !u.erfolgreich && (zeilen_gut || (geordnet && ungeordnet_gleich(ist_zeilen, soll_zeilen))))
    u.regel = namen_gut ? "reihenfolge" : "spaltennamen";
  return u;
}

bool gestoppt(const sql_optionen& o) { return o.abbruch && o.abbruch->gestoppt(); }

// The solution's result on the second dataset's database as it was built: from the store when
// it ran there before, since that database never changes.
std::shared_ptr<const anweisungs_ergebnis> loesung_dort(konsole& aus, const std::string& loesung, const zweiter_datensatz& z,
                                                        const sql_optionen& opt) {
  if (z.ablage) {
    std::lock_guard lock(z.ablage->m);
    if (auto it = z.ablage->ergebnisse.find(loesung); it != z.ablage->ergebnisse.end()) return it->second;
  }
  sql_optionen lesend = opt;
  lesend.nur_lesen = true;
  auto e = std::make_shared<const anweisungs_ergebnis>(sql_ausfuehren(aus, loesung, z.db, false, lesend));
  std::size_t zeilen = 0;
  for (const auto& l : e->tupel) zeilen += l.size();
  // A failure may be a passing one (busy, a time bound): it is not kept. Nor is a result too
  // large to hold for the rest of the course's opening.
  if (z.ablage && !e->fehlermeldung && zeilen <= loesungs_ablage::zeilen_grenze) {
    std::lock_guard lock(z.ablage->m);
    z.ablage->ergebnisse.emplace(loesung, e);
  }
  return e;
}

// The learner's SQL and the solution on the second dataset, read-only on its database. An
// answer that also writes (a SELECT task leaves that free) fails read-only and runs again on a
// fresh copy, the solution after it, so it meets the second data as it met the first. Nothing
// when the run judges nothing (see sql_testen); else whether the answer holds there too.
std::optional<bool> select_zweitens(konsole& aus, const std::string& loesung, const zweiter_datensatz& z,
                                    const pruef_regeln& r, const sql_optionen& opt) {
  sql_optionen lerner = z.lerner_optionen;
  lerner.nur_lesen = true;
  anweisungs_ergebnis ist = sql_ausfuehren(aus, z.lerner_sql, z.db, false, lerner);
  std::shared_ptr<const anweisungs_ergebnis> soll;
  if (ist.fehlermeldung && !gestoppt(lerner)) {
    datenbank_kopieren(z.db, z.arbeits_db);
    ist = sql_ausfuehren(aus, z.lerner_sql, z.arbeits_db, false, z.lerner_optionen);
    if (!gestoppt(z.lerner_optionen))
      soll = std::make_shared<const anweisungs_ergebnis>(sql_ausfuehren(aus, loesung, z.arbeits_db, false, opt));
  } else if (!gestoppt(lerner)) {
    soll = loesung_dort(aus, loesung, z, opt);
  }
  if (gestoppt(z.lerner_optionen) || !soll) return std::nullopt;
  if (!beurteilt(ist)) return false;
  if (soll->fehlermeldung || !beurteilt(*soll)) return std::nullopt;
  return select_vergleichen(nullptr, loesung, *soll, ist, r).erfolgreich;
}

json select_pruefen(konsole& aus, const std::string& db_name, const json& aufgabe, const anweisungs_ergebnis& lerner,
                    const sql_optionen& opt, const zweiter_datensatz* zweiter) {
  if (!beurteilt(lerner)) return false;
  const std::string& loesung = sql_text(aufgabe, "sql-loesung");
  const pruef_regeln regeln = pruef_regeln_lesen(aufgabe);
  anweisungs_ergebnis soll = sql_ausfuehren(aus, loesung, db_name, false, opt);
  if (!beurteilt(soll)) throw aufgaben_fehler("Die Musterlösung der Aufgabe enthält keine Anweisung");

  select_urteil u = select_vergleichen(&aus, loesung, soll, lerner, regeln);
  bool loesung_fehlerhaft = soll.fehlermeldung.has_value();
  json r = json::object();
  r["spalten"] = u.spalten;
  r["zeilen"] = u.zeilen;
  r["erfolgreich"] = u.erfolgreich;
  if (loesung_fehlerhaft) r["loesung_fehlerhaft"] = true;
  if (u.regel) r["regel"] = u.regel;
  if (zweiter) {
    bool allgemein = true;
    if (u.erfolgreich) {
      std::optional<bool> dort = select_zweitens(aus, loesung, *zweiter, regeln, opt);
      if (gestoppt(zweiter->lerner_optionen)) r["erfolgreich"] = false;
      if (dort == false) allgemein = false, r["erfolgreich"] = false;
    }
    r["allgemein"] = allgemein;
  }
  return r;
}

// Rows of `ist` that `soll` lacks, and the other way round, counted with their repeats.
std::pair<std::size_t, std::size_t> zeilen_differenz(const zeilen_liste& ist, const zeilen_liste& soll) {
  std::unordered_map<zeile_in, std::size_t, zeilen_hash, zeilen_gleichheit> offen;
  offen.reserve(soll.size());
  for (std::size_t i = 0; i < soll.size(); ++i) ++offen[{&soll, i}];
  std::size_t zuviel = 0;
  for (std::size_t i = 0; i < ist.size(); ++i) {
    auto it = offen.find({&ist, i});
    if (it == offen.end() || it->second == 0)
      ++zuviel;
    else
      --it->second;
  }
  std::size_t fehlend = 0;
  for (const auto& [z, n] : offen) fehlend += n;
  return {fehlend, zuviel};
}

void wert_anhaengen(zeilen_liste& l, const sql_wert& w) {
  switch (w.art) {
    case sql_art::ganzzahl: l.ganzzahl_anhaengen(w.ganz); break;
    case sql_art::gleitzahl: l.gleitzahl_anhaengen(w.gleit); break;
    case sql_art::text:
    case sql_art::blob: l.bytes_anhaengen(w.art, w.bytes); break;
    case sql_art::null: l.null_anhaengen(); break;
  }
}

// Whether the columns of `ist`, put in another order, give the rows of `soll`. Each column is
// matched to a solution column holding the same values (compared by their hashes, the rows
// then compared exactly), its own position first.
bool spalten_vertauscht(const zeilen_liste& ist, const zeilen_liste& soll) {
  const std::size_t n = ist.spalten();
  if (n < 2 || n != soll.spalten() || ist.size() != soll.size()) return false;
  auto signatur = [](const zeilen_liste& l, std::size_t spalte) {
    std::vector<std::size_t> h(l.size());
    for (std::size_t z = 0; z < l.size(); ++z) h[z] = sql_wert_hash(l.wert(z, spalte));
    std::sort(h.begin(), h.end());
    return h;
  };
  std::vector<std::vector<std::size_t>> ist_sig(n), soll_sig(n);
  for (std::size_t i = 0; i < n; ++i) {
    ist_sig[i] = signatur(ist, i);
    soll_sig[i] = signatur(soll, i);
  }
  std::vector<std::size_t> quelle(n);  // solution column j takes learner column quelle[j]
  std::vector<bool> vergeben(n, false);
  for (std::size_t j = 0; j < n; ++j) {
    std::size_t wahl = n;
    if (!vergeben[j] && ist_sig[j] == soll_sig[j]) wahl = j;
    for (std::size_t i = 0; i < n && wahl == n; ++i)
      if (!vergeben[i] && ist_sig[i] == soll_sig[j]) wahl = i;
    if (wahl == n) return false;
    vergeben[wahl] = true;
    quelle[j] = wahl;
  }
  std::vector<std::size_t> gleich(n);
  std::iota(gleich.begin(), gleich.end(), 0);
  if (quelle == gleich) return false;
  zeilen_liste umgestellt(n);
  for (std::size_t z = 0; z < ist.size(); ++z) {
    for (std::size_t j = 0; j < n; ++j) wert_anhaengen(umgestellt, ist.wert(z, quelle[j]));
    umgestellt.zeile_fertig();
  }
  auto [fehlend, zuviel] = zeilen_differenz(umgestellt, soll);
  return fehlend == 0 && zuviel == 0;
}

bool ist_eins(const sql_wert& v) {
  return (v.art == sql_art::ganzzahl && v.ganz == 1) || (v.art == sql_art::gleitzahl && v.gleit == 1.0);
}

// The behaviour a CREATE TABLE task asks of its table, tried on a copy of the course database
// in memory as the learner's statements left it: every statement of `annehmen` must run (one
// with result columns must give a row), then every statement of `abweisen` must be refused by
// a rule of the table (a constraint: CHECK, NOT NULL, UNIQUE, a key, a STRICT type). So a
// check is judged by what it does, not by how the learner spelt it (`CHECK (0 < wert)` as well
// as `CHECK (wert > 0)`). Nothing, or the German reason of the first statement that behaved
// otherwise.
std::optional<std::string> zeilen_pruefen(const std::string& db_name, const std::string& annehmen, const std::string& abweisen,
                                          const sql_optionen& opt) {
  sqlite_verbindung quelle, probe;
  int rc = sqlite_oeffnen(db_name, SQLITE_OPEN_READONLY, quelle);
  if (rc != SQLITE_OK) return "Die Datenbank ließ sich nicht lesen: " + sqlite_meldung(quelle, rc);
  rc = sqlite_oeffnen(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, probe);
  if (rc != SQLITE_OK) return "Keine Probedatenbank: " + sqlite_meldung(probe, rc);
  sqlite3_backup* b = sqlite3_backup_init(probe.get(), "main", quelle.get(), "main");
  if (!b) return "Keine Probedatenbank: " + sqlite_meldung(probe, SQLITE_ERROR);
  sqlite3_backup_step(b, -1);
  rc = sqlite3_backup_finish(b);
  if (rc != SQLITE_OK) return "Keine Probedatenbank: " + sqlite_meldung(probe, rc);
  quelle.schliessen();
  if (opt.fremdschluessel) sqlite3_exec(probe.get(), "PRAGMA foreign_keys = ON", nullptr, nullptr, nullptr);
  // One bound for all of it, as for one of the check's queries.
  const auto frist = std::chrono::steady_clock::now() + opt.grenzen.zeit;
  sqlite3_progress_handler(
      probe.get(), 1000, [](void* f) { return std::chrono::steady_clock::now() > *static_cast<decltype(frist)*>(f) ? 1 : 0; },
      const_cast<void*>(static_cast<const void*>(&frist)));

  // rc and, for a statement with result columns, whether it gave a row.
  auto lauf = [&](const std::string& text, bool& zeile) {
    sqlite_anweisung a;
    int r = sqlite3_prepare_v2(probe.get(), text.c_str(), -1, a.ziel(), nullptr);
    if (r != SQLITE_OK || !a.get()) return r;
    zeile = sqlite3_column_count(a.get()) == 0;
    while ((r = sqlite3_step(a.get())) == SQLITE_ROW) zeile = true;
    return r == SQLITE_DONE ? SQLITE_OK : r;
  };
  for (const auto& st : sql_aufteilen(kommentarzeilen_entfernen(annehmen))) {
    bool zeile = false;
    if (int r = lauf(st.text, zeile); r != SQLITE_OK)
      return "„" + st.text + "“ soll gelingen, scheitert aber: " + sqlite3_errmsg(probe.get());
    if (!zeile) return "„" + st.text + "“ soll eine Zeile liefern, liefert aber keine.";
  }
  for (const auto& st : sql_aufteilen(kommentarzeilen_entfernen(abweisen))) {
    bool zeile = false;
    int r = lauf(st.text, zeile);
    if (r == SQLITE_OK) return "„" + st.text + "“ soll die Tabelle abweisen, sie nimmt es aber an.";
    if ((r & 0xFF) != SQLITE_CONSTRAINT)
      return "„" + st.text + "“ soll an einer Regel der Tabelle scheitern, scheitert aber an etwas anderem: " + sqlite3_errmsg(probe.get());
  }
  return std::nullopt;
}

// The four test queries of a CREATE TABLE task and the check result's key of each, in order.
constexpr const char* create_tests[4][2] = {
    {"test-create1", "tabelle"}, {"test-create2", "attribute"}, {"test-create3", "pk"}, {"test-create4", "fk"}};

}  // namespace

bool werte_gleich(const json& a, const json& b) {
  if (ist_zahl(a) || ist_zahl(b)) return ist_zahl(a) && ist_zahl(b) && zahlen_gleich(a, b);
  if (a.type() != b.type()) return false;
  switch (a.type()) {
    case json::value_t::string:
      return a.get_ref<const std::string&>() == b.get_ref<const std::string&>();
    case json::value_t::binary: {
      const auto& x = a.get_binary();
      const auto& y = b.get_binary();
      return x.size() == y.size() && (x.empty() || std::memcmp(x.data(), y.data(), x.size()) == 0);
    }
    case json::value_t::null:
      return true;
    case json::value_t::array:
      return zeilen_gleich(a, b);
    default:
      return a == b;
  }
}

bool zeilen_gleich(const json& a, const json& b) {
  if (!a.is_array() || !b.is_array()) return werte_gleich(a, b);
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (!werte_gleich(a[i], b[i])) return false;
  return true;
}

json sql_testen(konsole& aus, const std::string& db_name, const json& aufgabe, const anweisungs_ergebnis& ergebnis) {
  return sql_testen(aus, db_name, aufgabe, ergebnis, sql_optionen{}, nullptr);
}

json sql_testen(konsole& aus, const std::string& db_name, const json& aufgabe, const anweisungs_ergebnis& ergebnis,
                const sql_optionen& opt) {
  return sql_testen(aus, db_name, aufgabe, ergebnis, opt, nullptr);
}

namespace {

// The judgement of an INSERT, DELETE or UPDATE test query's result.
bool aenderung_erkannt(const std::string& typ, const anweisungs_ergebnis& e) {
  if (typ == "INSERT") return alle_listen(e, true);
  if (typ == "DELETE") return alle_listen(e, false);
  for (const auto& liste : e.tupel)
    for (std::size_t z = 0; z < liste.size(); ++z)
      for (std::size_t i = 0; i < liste.spalten(); ++i)
        if (!ist_eins(liste.wert(z, i))) return false;
  return true;
}

// The learner's writes for the task and the test query on a fresh copy of the second dataset;
// nothing when that run judges nothing. A write that fails there fails the change.
std::optional<bool> aenderung_zweitens(konsole& aus, const std::string& typ, const std::string& test,
                                       const zweiter_datensatz& z, const sql_optionen& opt) {
  if (!z.aenderungen) return std::nullopt;
  datenbank_kopieren(z.db, z.arbeits_db);
  anweisungs_ergebnis lerner = sql_stuecke_ausfuehren(aus, *z.aenderungen, z.arbeits_db, false, z.lerner_optionen);
  if (gestoppt(z.lerner_optionen)) return std::nullopt;
  anweisungs_ergebnis e = sql_ausfuehren(aus, test, z.arbeits_db, false, opt);
  if (e.fehlermeldung) return std::nullopt;
  return aenderung_erkannt(typ, e) && !lerner.fehlermeldung;
}

}  // namespace

json sql_testen(konsole& aus, const std::string& db_name, const json& aufgabe, const anweisungs_ergebnis& ergebnis,
                const sql_optionen& opt, const zweiter_datensatz* zweiter) {
  auto typ_it = aufgabe.find("sql-typ");
  if (typ_it == aufgabe.end()) throw aufgaben_fehler("Der Aufgabe fehlt der Schlüssel \"sql-typ\"");
  if (!typ_it->is_string()) return nullptr;
  const std::string& typ = typ_it->get_ref<const std::string&>();
  const bool lerner_fehler = ergebnis.fehlermeldung.has_value();

  if (typ == "SELECT") return select_pruefen(aus, db_name, aufgabe, ergebnis, opt, zweiter);

  if (typ == "INSERT" || typ == "DELETE" || typ == "UPDATE") {
    const std::string& test = sql_text(aufgabe, "test-abfrage");
    // Only the INSERT check shows its test query on the console.
    anweisungs_ergebnis e = sql_ausfuehren(aus, test, db_name, typ == "INSERT", opt);
    const bool test_fehler = e.fehlermeldung.has_value();
    const bool erfolgreich = aenderung_erkannt(typ, e) && !test_fehler && !lerner_fehler;
    json r = json::object();
    r["erfolgreich"] = erfolgreich;
    if (test_fehler) r["loesung_fehlerhaft"] = true;
    if (zweiter) {
      bool allgemein = true;
      if (erfolgreich) {
        std::optional<bool> dort = aenderung_zweitens(aus, typ, test, *zweiter, opt);
        if (gestoppt(zweiter->lerner_optionen)) r["erfolgreich"] = false;
        if (dort == false) allgemein = false, r["erfolgreich"] = false;
      }
      r["allgemein"] = allgemein;
    }
    return r;
  }

  if (typ == "CREATE TABLE") {
    json r = json::object();
    // A failing test query here usually means the table is not there yet: the learner's
    // part, not a sign that the database no longer fits.
    for (const auto& [test_schluessel, ergebnis_schluessel] : create_tests) {
      const std::string& test = sql_text(aufgabe, test_schluessel);
      r[ergebnis_schluessel] = alle_listen(sql_ausfuehren(aus, test, db_name, false, opt), true);
    }
    // Only for a task that asks for it, so that every other answer stays as it was.
    auto text_von = [&](const char* key) {
      auto it = aufgabe.find(key);
      return it != aufgabe.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    const std::string annehmen = text_von("test-annehmen"), abweisen = text_von("test-abweisen");
    if (!leerraum_entfernen(annehmen).empty() || !leerraum_entfernen(abweisen).empty()) {
      std::optional<std::string> fehler = zeilen_pruefen(db_name, annehmen, abweisen, opt);
      r["zeilen"] = !fehler;
      if (fehler) r["zeilen_fehler"] = *fehler;
    }
    if (lerner_fehler) r["erfolgreich"] = false;
    return r;
  }

  return nullptr;
}

std::vector<std::string> leere_create_tests(const json& aufgabe) {
  std::vector<std::string> leer;
  for (const auto& [test_schluessel, ergebnis_schluessel] : create_tests) {
    auto it = aufgabe.find(test_schluessel);
    if (it != aufgabe.end() && it->is_string() && sql_aufteilen(kommentarzeilen_entfernen(it->get<std::string>())).empty())
      leer.push_back(ergebnis_schluessel);
  }
  return leer;
}

std::optional<beurteilte_anweisung> beurteilt(const anweisungs_ergebnis& e) {
  if (!e.letzte_anweisung || *e.letzte_anweisung >= e.tupel.size()) return std::nullopt;
  return beurteilte_anweisung{e.tupel[*e.letzte_anweisung], e.letzte_spalten};
}

bool test_verlangt(const json& aufgabe) {
  auto it = aufgabe.find("sql-test");
  if (it == aufgabe.end() || it->is_null()) return false;
  if (it->is_boolean()) return it->get<bool>();
  if (it->is_number()) return it->get<double>() != 0.0;
  return true;
}

bool urteil_erfolgreich(const json& test) {
  if (!test.is_object()) return false;
  if (auto it = test.find("erfolgreich"); it != test.end()) return *it == true;
  for (const auto& [test_schluessel, key] : create_tests) {
    auto it = test.find(key);
    if (it == test.end() || *it != true) return false;
  }
  if (auto it = test.find("zeilen"); it != test.end() && *it != true) return false;
  return true;
}

unterschied_ergebnis unterschied_ermitteln(konsole& aus, const std::string& db_name, const json& aufgabe, const std::string& sql,
                                           const sql_optionen& optionen) {
  auto nicht = [](std::string text) { return unterschied_ergebnis{nullptr, std::move(text)}; };
  auto typ = aufgabe.find("sql-typ");
  if (typ == aufgabe.end() || *typ != "SELECT")
    return nicht("Einen Vergleich mit dem erwarteten Ergebnis gibt es nur für SELECT-Aufgaben.");
  const std::string& loesung = sql_text(aufgabe, "sql-loesung");

  sql_optionen lesend = optionen;
  lesend.nur_lesen = true;
  anweisungs_ergebnis ist = sql_ausfuehren(aus, sql, db_name, false, lesend);
  if (ist.fehlermeldung) return nicht(*ist.fehlermeldung);
  if (!beurteilt(ist)) return nicht("Deine Eingabe enthält keine Anweisung.");
  // The solution is the course's, not the learner's: the stop does not reach it.
  lesend.abbruch = nullptr;
  anweisungs_ergebnis soll = sql_ausfuehren(aus, loesung, db_name, false, lesend);
  if (soll.fehlermeldung || !beurteilt(soll))
    return nicht(
        "Die Musterlösung läuft auf der Kursdatenbank nicht mehr; setze die Datenbank zurück, dann passt sie wieder.");

  const pruef_regeln regeln = pruef_regeln_lesen(aufgabe);
  const beurteilte_anweisung ist_a = *beurteilt(ist), soll_a = *beurteilt(soll);
  const vergleichs_paar paar(ist_a.zeilen, soll_a.zeilen, regeln);
  const zeilen_liste& ist_z = paar.ist();
  const zeilen_liste& soll_z = paar.soll();
  auto [fehlend, zuviel] = zeilen_differenz(ist_z, soll_z);
  bool geordnet = geordnet_vergleichen(loesung, regeln);
  json r = json::object();
  r["fehlende_zeilen"] = fehlend;
  r["ueberzaehlige_zeilen"] = zuviel;
  r["reihenfolge_falsch"] = fehlend == 0 && zuviel == 0 && geordnet && !geordnet_gleich(ist_z, soll_z);
  r["spalten_vertauscht"] = (fehlend != 0 || zuviel != 0) && spalten_vertauscht(ist_z, soll_z);
  r["spalten_erwartet"] = soll_a.spalten.size();
  r["spalten_erhalten"] = ist_a.spalten.size();
  return {std::move(r), std::nullopt};
}

bool reihenfolge_zaehlt(const std::string& loesung, const pruef_regeln& r) { return geordnet_vergleichen(loesung, r); }

pruef_regeln pruef_regeln_lesen(const json& aufgabe) {
  pruef_regeln r;
  auto it = aufgabe.find("pruefung");
  if (it == aufgabe.end() || it->is_null()) return r;
  if (!it->is_object()) throw aufgaben_fehler("Der Schlüssel \"pruefung\" der Aufgabe ist kein Objekt");
  r.vorhanden = true;
  const json& p = *it;
  auto falsch = [](const char* key) {
    return aufgaben_fehler(std::string("\"") + key + "\" in \"pruefung\" der Aufgabe hat keinen erlaubten Wert");
  };
  if (auto f = p.find("reihenfolge"); f != p.end()) {
    if (*f == "auto") r.reihenfolge = pruef_regeln::reihenfolge_art::automatisch;
    else if (*f == "egal") r.reihenfolge = pruef_regeln::reihenfolge_art::egal;
    else if (*f == "streng") r.reihenfolge = pruef_regeln::reihenfolge_art::streng;
    else throw falsch("reihenfolge");
  }
  if (auto f = p.find("spaltennamen"); f != p.end()) {
    if (*f == "egal") r.spaltennamen_streng = false;
    else if (*f == "streng") r.spaltennamen_streng = true;
    else throw falsch("spaltennamen");
  }
  if (auto f = p.find("nachkommastellen"); f != p.end() && !f->is_null()) {
    if (!f->is_number_integer() || f->get<std::int64_t>() < 0 || f->get<std::int64_t>() > 15) throw falsch("nachkommastellen");
    r.nachkommastellen = f->get<int>();
  }
  return r;
}

void datenbank_kopieren(const std::string& von, const std::string& nach) {
  sqlite_verbindung quelle;
  int rc = sqlite_oeffnen(von, SQLITE_OPEN_READONLY, quelle);
  if (rc != SQLITE_OK) throw server_fehler(sqlite_meldung(quelle, rc) + ": '" + von + "'");
  // The copy is made in a new file of our own and renamed over `nach`: SQLite follows a link at
  // `nach`, and would write the copy into whatever file it points to.
  const std::filesystem::path ziel_pfad = pfad_aus_utf8(nach);
  neue_datei neu(ziel_pfad.parent_path());
  neu.abschliessen();
  {
    sqlite_verbindung ziel;
    rc = sqlite_oeffnen(utf8_aus_pfad(neu.pfad()), SQLITE_OPEN_READWRITE, ziel);
    if (rc != SQLITE_OK) throw server_fehler(sqlite_meldung(ziel, rc) + ": '" + nach + "'");
    sqlite3_backup* b = sqlite3_backup_init(ziel.get(), "main", quelle.get(), "main");
    if (!b) throw server_fehler(sqlite_meldung(ziel, sqlite3_errcode(ziel.get())) + ": '" + nach + "'");
    sqlite3_backup_step(b, -1);
    rc = sqlite3_backup_finish(b);
    if (rc != SQLITE_OK) throw server_fehler(sqlite_meldung(ziel, rc) + ": '" + nach + "'");
  }
  db_nebendateien_entfernen(neu.pfad());
  db_nebendateien_entfernen(ziel_pfad);
  neu.ersetzen(ziel_pfad);
}
