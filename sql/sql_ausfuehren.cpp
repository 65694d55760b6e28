#include "sql/sql_ausfuehren.h"
#include "frame/pfad.h"

#include "frame/text.h"
#include "sql/sqlite_verbindung.h"
#include "sql/fehlertext.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <new>

namespace {

using uhrzeit = std::chrono::steady_clock;

constexpr int busy_timeout_ms = 5000;
// VM instructions between two looks at the clock: a few microseconds of work, so the time bound
// is kept to well under a millisecond and the clock costs nothing measurable.
constexpr int fortschritt_schritte = 1000;

// A failure that ends the run; `text` is the finished error text.
struct lauf_fehler {
  std::string text;
};

// The clocks of one statement: its own bound, the bound of the whole run, and the run's stop.
struct stoppuhr {
  uhrzeit::time_point frist;
  uhrzeit::time_point gesamt_frist;
  const sql_abbruch* abbruch = nullptr;
  enum class grund { keiner, anweisung, gesamt, gestoppt } warum = grund::keiner;

  // Whether the statement must end now; remembers why.
  bool ablaufen() {
    if (abbruch && abbruch->gestoppt()) {
      warum = grund::gestoppt;
      return true;
    }
    auto jetzt = uhrzeit::now();
    if (jetzt < frist && jetzt < gesamt_frist) return false;
    // The bound that ran out first is the one the learner hears of.
    warum = frist <= gesamt_frist ? grund::anweisung : grund::gesamt;
    return true;
  }
};

int fortschritt(void* p) { return static_cast<stoppuhr*>(p)->ablaufen() ? 1 : 0; }

std::string groesse_text(std::size_t bytes) {
  constexpr std::size_t mb = std::size_t{1} << 20;
  if (bytes % mb == 0) return std::to_string(bytes / mb) + " MB";
  return std::to_string(bytes) + " Bytes";
}

lauf_fehler zeit_fehler(const sql_grenzen& g) {
  return {fehlertext("OperationalError", "Abbruch: Die Anweisung lief länger als " + dauer_text(g.zeit) + ".")};
}

lauf_fehler gesamt_fehler(const sql_grenzen& g) {
  return {fehlertext("OperationalError",
                     "Abbruch: Die Anweisungen liefen zusammen länger als " + dauer_text(g.gesamt) + ".")};
}

lauf_fehler stopp_fehler() { return {fehlertext("OperationalError", "Abbruch: Die Ausführung wurde angehalten.")}; }

lauf_fehler speicher_fehler(const sql_grenzen& g) {
  return {fehlertext("OperationalError", "Abbruch: Das Ergebnis belegt mehr als " + groesse_text(g.speicher) +
                                             " Arbeitsspeicher. Schränke die Abfrage ein, etwa mit WHERE oder LIMIT.")};
}

std::string kein_speicher_text() {
  return fehlertext("OperationalError", "Abbruch: Der Arbeitsspeicher reichte für das Ergebnis nicht aus.");
}

lauf_fehler sqlite_fehler(sqlite3* db, int rc, const stoppuhr& u, const sql_grenzen& g) {
  if ((rc & 0xFF) == SQLITE_INTERRUPT) {
    switch (u.warum) {
      case stoppuhr::grund::anweisung: return zeit_fehler(g);
      case stoppuhr::grund::gesamt: return gesamt_fehler(g);
      case stoppuhr::grund::gestoppt: return stopp_fehler();
      case stoppuhr::grund::keiner: break;
    }
    // sqlite3_interrupt from the stop route, before the progress handler saw the mark.
    if (u.abbruch && u.abbruch->gestoppt()) return stopp_fehler();
  }
  return {fehlertext(rc, sqlite_meldung(db, rc))};
}

// A course database that is missing is not made empty behind the learner's back: the next
// opening of the course builds it, and the learner is told so.
lauf_fehler db_fehlt_fehler(const std::string& db_name) {
  return {fehlertext("OperationalError", kursdatenbank_fehlt_meldung(db_name))};
}

// Whether a statement writes rows of the learner's tables: SQLite's parser tells the
// authorizer of every INSERT, UPDATE and DELETE it codes, and the connection's guard passes it
// on, so no guess at the statement's text is needed. Writes to the catalogue (CREATE, DROP, ALTER) and those of triggers do not count.
struct schreib_erkennung {
  bool schreibt = false;
  bool schema = false;  // a CREATE, DROP or ALTER: DROP TABLE deletes the table's rows too
  bool zaehlt() const { return schreibt && !schema; }
};

bool katalog(const char* tabelle) {
  static const char* const namen[] = {"sqlite_master", "sqlite_temp_master", "sqlite_schema", "sqlite_temp_schema"};
  for (const char* n : namen)
    if (sqlite3_stricmp(tabelle, n) == 0) return true;
  return false;
}

void schreiben_erkennen(void* p, int aktion, const char* a, const char*, const char*, const char* ausloeser) {
  if (ausloeser) return;
  auto* e = static_cast<schreib_erkennung*>(p);
  // The codes from CREATE INDEX to DROP VIEW are the schema's, DELETE among them excepted.
  if ((aktion >= SQLITE_CREATE_INDEX && aktion <= SQLITE_DROP_VIEW && aktion != SQLITE_DELETE) || aktion == SQLITE_ALTER_TABLE ||
      aktion == SQLITE_CREATE_VTABLE || aktion == SQLITE_DROP_VTABLE)
    e->schema = true;
  if ((aktion == SQLITE_INSERT || aktion == SQLITE_UPDATE || aktion == SQLITE_DELETE) && a && !katalog(a))
    e->schreibt = true;
}

// What the commit hook of one piece's connection notes: that the piece wrote, and so the run.
struct schreib_merker {
  bool* lauf = nullptr;
  bool stueck = false;
};

// SQLite calls it for every transaction that commits a write, the implicit one of a single
// statement included; returning 0 lets the commit go on.
int geschrieben_merken(void* p) {
  auto* m = static_cast<schreib_merker*>(p);
  m->stueck = true;
  if (m->lauf) *m->lauf = true;
  return 0;
}

// UTF-8 check with a fast path for ASCII, which is what nearly all course data is.
bool text_gueltig(const unsigned char* p, std::size_t n) {
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t w;
    std::memcpy(&w, p + i, 8);
    if (w & 0x8080808080808080ULL) break;
  }
  for (; i < n; ++i)
    if (p[i] & 0x80) return utf8_gueltig(std::string_view(reinterpret_cast<const char*>(p) + i, n - i));
  return true;
}

// The charge of kept values against the memory bound, per row, value, text and BLOB. It is
// generous next to what the flat row lists take for small values, on purpose: it alone decides
// at which result size a query is stopped, and that size must not move with the storage.
constexpr std::size_t zeilen_kosten = 16 + 24;
constexpr std::size_t wert_kosten = 16;
constexpr std::size_t text_kosten(std::size_t n) { return 32 + (n > 15 ? n + 1 : 0); }
constexpr std::size_t blob_kosten(std::size_t n) { return 40 + n; }

// Reads the rows of one stepped statement, keeping the memory bound of the whole run.
struct zeilen_leser {
  sqlite3_stmt* s;
  int n;
  const sql_grenzen& g;
  std::size_t& belegt;  // estimated bytes of everything kept in this run so far

  void pruefen() const {
    if (belegt > g.speicher) throw speicher_fehler(g);
  }

  [[noreturn]] void text_fehler(int i) const {
    const char* name = sqlite3_column_name(s, i);
    throw lauf_fehler{fehlertext("DataError", std::string("Ein Textwert der Spalte \"") + (name ? name : "") +
                                                  "\" ist kein gültiges UTF-8.")};
  }

  [[noreturn]] void kein_speicher() const { throw lauf_fehler{fehlertext(SQLITE_NOMEM, sqlite3_errstr(SQLITE_NOMEM))}; }

  // The length comes first and is charged before the bytes are fetched: a zeroblob or a long
  // text is only expanded into memory once the bound allows it.
  static std::size_t laenge(sqlite3_value* v) { return static_cast<std::size_t>(sqlite3_value_bytes(v)); }

  const unsigned char* text_lesen(sqlite3_value* v, int i, std::size_t len) const {
    const unsigned char* p = sqlite3_value_text(v);
    if (!p) kein_speicher();
    if (!text_gueltig(p, len)) text_fehler(i);
    return p;
  }

  const unsigned char* blob_lesen(sqlite3_value* v, std::size_t len) const {
    const void* p = sqlite3_value_blob(v);
    if (!p && len > 0) kein_speicher();
    return static_cast<const unsigned char*>(p);
  }

  // Each value is fetched once and read through the value interface: the column functions each
  // look the column up again and check for failed allocations, which for a wide result cost
  // more than the stepping itself. The connection is this thread's alone, so the unprotected
  // value is safe.
  sqlite3_value* wert(int i) const { return sqlite3_column_value(s, i); }

  // The current row appended to `liste`, its cost charged to the bound.
  void zeile(zeilen_liste& liste) {
    belegt += zeilen_kosten + wert_kosten * static_cast<std::size_t>(n);
    pruefen();
    for (int i = 0; i < n; ++i) {
      sqlite3_value* v = wert(i);
      switch (sqlite3_value_type(v)) {
        case SQLITE_INTEGER:
          liste.ganzzahl_anhaengen(static_cast<std::int64_t>(sqlite3_value_int64(v)));
          break;
        case SQLITE_FLOAT:
          liste.gleitzahl_anhaengen(sqlite3_value_double(v));
          break;
        case SQLITE_TEXT: {
          std::size_t len = laenge(v);
          belegt += text_kosten(len);
          pruefen();
          const unsigned char* p = text_lesen(v, i, len);
          liste.bytes_anhaengen(sql_art::text, std::string_view(reinterpret_cast<const char*>(p), len));
          break;
        }
        case SQLITE_BLOB: {
          std::size_t len = laenge(v);
          belegt += blob_kosten(len);
          pruefen();
          const unsigned char* p = blob_lesen(v, len);
          liste.bytes_anhaengen(sql_art::blob, std::string_view(reinterpret_cast<const char*>(p), len));
          break;
        }
        default:
          liste.null_anhaengen();
      }
    }
    liste.zeile_fertig();
  }

  // The current row in the compact form of erste_zeilen (sql/zeilen_liste.h). `puffer` keeps
  // its capacity from row to row, so reading past the kept head of the first row list
  // allocates nothing.
  void kompakt(std::string& puffer) {
    puffer.clear();
    for (int i = 0; i < n; ++i) {
      sqlite3_value* v = wert(i);
      int typ = sqlite3_value_type(v);
      switch (typ) {
        case SQLITE_INTEGER:
          kompakt_ganzzahl(puffer, static_cast<std::int64_t>(sqlite3_value_int64(v)));
          break;
        case SQLITE_FLOAT:
          kompakt_gleitzahl(puffer, sqlite3_value_double(v));
          break;
        case SQLITE_TEXT:
        case SQLITE_BLOB: {
          std::size_t len = laenge(v);
          // Charged with the value's type byte, before the bytes are fetched.
          if (belegt + puffer.size() + 1 + len > g.speicher) throw speicher_fehler(g);
          const unsigned char* p = typ == SQLITE_TEXT ? text_lesen(v, i, len) : blob_lesen(v, len);
          kompakt_bytes(puffer, typ == SQLITE_TEXT ? sql_art::text : sql_art::blob,
                        std::string_view(reinterpret_cast<const char*>(p), len));
          break;
        }
        default:
          kompakt_null(puffer);
      }
    }
  }
};

// The next row of the first row list, into its head or its ring; a ring slot's bytes are
// charged to the bound like kept values, and the row it held goes.
void erste_zeile(erste_zeilen& erste, zeilen_leser& l) {
  if (erste.im_kopf()) {
    l.zeile(erste.kopf());
  } else {
    std::string& platz = erste.ring_platz();
    l.belegt -= platz.size();
    l.kompakt(platz);
    l.belegt += platz.size();
    l.pruefen();
  }
  erste.weiter();
}

// Keeps the stop slot pointing at one live connection, and empties it before that connection
// closes: declared after the connection, so it is destroyed first.
struct slot_belegung {
  sql_abbruch* abbruch;
  slot_belegung(sql_abbruch* a, sqlite3* db) : abbruch(a) {
    if (abbruch) abbruch->verbindung_setzen(db);
  }
  ~slot_belegung() {
    if (abbruch) abbruch->verbindung_setzen(nullptr);
  }
  slot_belegung(const slot_belegung&) = delete;
  slot_belegung& operator=(const slot_belegung&) = delete;
};

struct lauf {
  const std::string& db_name;
  const sql_optionen& opt;
  uhrzeit::time_point gesamt_frist;
  anweisungs_ergebnis& erg;
  std::size_t belegt = 0;
  // With `transaktionen`: the connection of a transaction a piece opened and left open, kept
  // for the next pieces until one ends it; and those pieces, which count as writes only once
  // their transaction commits.
  sqlite_verbindung offen;
  std::vector<std::string> in_transaktion;
  bool transaktion_offen = false;  // also while a piece in it runs, and when that piece failed

  void anweisung(const std::string& text) {
    const sql_grenzen& g = opt.grenzen;
    // The clock outlives the connection that calls it back.
    stoppuhr u{uhrzeit::now() + g.zeit, gesamt_frist, opt.abbruch};
    if (u.ablaufen()) throw sqlite_fehler(nullptr, SQLITE_INTERRUPT, u, g);
    schreib_erkennung schreiben;
    schreib_merker merker{opt.geschrieben};
    sqlite_verbindung v;
    int rc = SQLITE_OK;
    const bool weiter_in_transaktion = offen.get() != nullptr;
    if (weiter_in_transaktion) {
      v = std::move(offen);
    } else {
      // The connection never leaves this thread, so SQLite's per-call locking would buy nothing;
      // for a large result it cost as much as a tenth of the run.
      int flags = opt.nur_lesen ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
      if (db_name.empty()) flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
      rc = sqlite_oeffnen(db_name, flags | SQLITE_OPEN_NOMUTEX, v);
      if (rc != SQLITE_OK) {
        std::error_code ec;
        if ((rc & 0xFF) == SQLITE_CANTOPEN && !std::filesystem::exists(pfad_aus_utf8(db_name), ec))
          throw db_fehlt_fehler(db_name);
        throw sqlite_fehler(v.get(), rc, u, g);
      }
      sqlite3_busy_timeout(v.get(), busy_timeout_ms);
    }
    slot_belegung slot(opt.abbruch, v.get());
    sqlite3_progress_handler(v.get(), fortschritt_schritte, fortschritt, &u);
    v.beobachten(schreiben_erkennen, &schreiben);
    if (opt.geschrieben || opt.schreibende) sqlite3_commit_hook(v.get(), geschrieben_merken, &merker);
    if (opt.fremdschluessel && !weiter_in_transaktion) {
      rc = sqlite3_exec(v.get(), "PRAGMA foreign_keys = ON", nullptr, nullptr, nullptr);
      if (rc != SQLITE_OK) throw sqlite_fehler(v.get(), rc, u, g);
      schreiben = {};
    }

    if (text.find('\0') != std::string::npos)
      throw lauf_fehler{fehlertext("ProgrammingError",
                                   "Die Anweisung enthält ein NUL-Zeichen (Zeichencode 0) und wird nicht ausgeführt.")};
    if (text.size() > static_cast<std::size_t>(INT_MAX))
      throw lauf_fehler{fehlertext(SQLITE_TOOBIG, sqlite3_errstr(SQLITE_TOOBIG))};

    sqlite_anweisung a;
    rc = sqlite3_prepare_v2(v.get(), text.data(), static_cast<int>(text.size()), a.ziel(), nullptr);
    if (rc != SQLITE_OK) throw sqlite_fehler(v.get(), rc, u, g);

    zeilen_liste liste;
    std::vector<std::string> namen;
    std::optional<std::int64_t> geaendert;
    const bool anweisung_da = a.get() != nullptr;
    if (!anweisung_da) {
      // Nothing but a comment: a statement without columns and rows.
    } else {
      if (int marker = sqlite3_bind_parameter_count(a.get()); marker > 0)
        throw lauf_fehler{fehlertext("ProgrammingError", "Die Anweisung verwendet " + std::to_string(marker) +
                                                             " Parameter-Platzhalter, es wurden aber keine Werte "
                                                             "übergeben.")};
      zeilen_leser l{a.get(), sqlite3_column_count(a.get()), g, belegt};
      if (erg.tupel.empty()) {
        erste_zeilen erste(static_cast<std::size_t>(l.n));
        while ((rc = sqlite3_step(a.get())) == SQLITE_ROW) erste_zeile(erste, l);
        if (rc != SQLITE_DONE) throw sqlite_fehler(v.get(), rc, u, g);
        // The ring's charge stays: its rows live on as the last rows of the cut list.
        liste = erste.schneiden();
      } else {
        liste = zeilen_liste(static_cast<std::size_t>(l.n));
        while ((rc = sqlite3_step(a.get())) == SQLITE_ROW) l.zeile(liste);
        if (rc != SQLITE_DONE) throw sqlite_fehler(v.get(), rc, u, g);
      }
      // Read after stepping: a statement re-prepared on the way reports its final columns.
      namen = spaltennamen_bestimmen(a.get());
      if (schreiben.zaehlt()) geaendert = static_cast<std::int64_t>(sqlite3_changes64(v.get()));
      a = sqlite_anweisung();
    }

    // A learner's BEGIN or SAVEPOINT must not leave work uncommitted when the connection closes,
    // unless the course teaches transactions: then it stays open for the next pieces.
    const bool bleibt_offen = !sqlite3_get_autocommit(v.get()) && opt.transaktionen;
    if (!sqlite3_get_autocommit(v.get()) && !bleibt_offen) {
      rc = sqlite3_exec(v.get(), "COMMIT", nullptr, nullptr, nullptr);
      if (rc != SQLITE_OK) throw sqlite_fehler(v.get(), rc, u, g);
    }

    if (opt.schreibende) {
      if (bleibt_offen) {
        in_transaktion.push_back(text);
      } else {
        if (merker.stueck) {
          for (auto& t : in_transaktion) opt.schreibende->push_back(std::move(t));
          opt.schreibende->push_back(text);
        }
        in_transaktion.clear();
      }
    }
    if (anweisung_da) {
      erg.letzte_anweisung = erg.tupel.size();
      erg.letzte_spalten = namen;
    }
    erg.tupel.push_back(std::move(liste));
    erg.geaendert.push_back(geaendert);
    erg.gelaufen.push_back({namen, geaendert});
    erg.spalten = std::move(namen);
    if (opt.katalog && !db_name.empty()) katalog_melden(v.get());
    transaktion_offen = bleibt_offen;
    if (bleibt_offen) {
      // The hooks point at this piece's clock and notes, which end here.
      sqlite3_progress_handler(v.get(), 0, nullptr, nullptr);
      v.beobachten(nullptr, nullptr);
      sqlite3_commit_hook(v.get(), nullptr, nullptr);
      offen = std::move(v);
    }
  }

  // A transaction still open when the run ends is rolled back: what it did is not kept, as if
  // the learner had closed the session. True when there was one.
  bool offene_zuruecknehmen() {
    in_transaktion.clear();
    // A connection closed by a failure has rolled back already.
    if (offen.get()) sqlite3_exec(offen.get(), "ROLLBACK", nullptr, nullptr, nullptr);
    offen.schliessen();
    return std::exchange(transaktion_offen, false);
  }

  void katalog_melden(sqlite3* db) {
    sqlite_anweisung a;
    if (sqlite3_prepare_v2(db, "PRAGMA schema_version", -1, a.ziel(), nullptr) != SQLITE_OK) return;
    if (sqlite3_step(a.get()) != SQLITE_ROW) return;
    opt.katalog->db_name = db_name;
    opt.katalog->stand = sqlite3_column_int64(a.get(), 0);
  }
};

// Marks the run in the stop slot for as long as it lasts.
struct lauf_belegung {
  sql_abbruch* abbruch;
  explicit lauf_belegung(sql_abbruch* a) : abbruch(a) {
    if (abbruch) abbruch->lauf_beginnen();
  }
  ~lauf_belegung() {
    if (abbruch) abbruch->lauf_beenden();
  }
  lauf_belegung(const lauf_belegung&) = delete;
  lauf_belegung& operator=(const lauf_belegung&) = delete;
};

// The pieces of `text`. `abbrechen` is asked before each look at a ";": cutting a long text
// with many of them inside one open string is quadratic, and the run's bounds cover it too.
template <class F>
std::vector<sql_stueck> aufteilen(std::string_view text, F abbrechen) {
  std::vector<sql_stueck> stuecke;
  int nummer = 0;
  auto stueck = [&](std::string_view roh) {
    ++nummer;
    std::string_view t = leerraum_entfernen(roh);
    if (!t.empty()) stuecke.push_back({nummer, std::string(t)});
  };
  // sqlite3_complete reads up to a NUL; the copy is cut there for each look and mended after.
  // A NUL in the text would hide what follows it, so it reads as a blank: the statement that
  // holds one fails on its own when it is run.
  std::string pruef(text);
  std::replace(pruef.begin(), pruef.end(), '\0', ' ');
  std::size_t anfang = 0;
  for (std::size_t i = text.find(';'); i != std::string_view::npos; i = text.find(';', i + 1)) {
    abbrechen();
    char danach = pruef[i + 1];  // the terminating NUL of the copy after the last character
    pruef[i + 1] = '\0';
    bool ende = sqlite3_complete(pruef.data() + anfang) != 0;
    pruef[i + 1] = danach;
    if (!ende) continue;
    stueck(text.substr(anfang, i - anfang));
    anfang = i + 1;
  }
  stueck(text.substr(anfang));
  return stuecke;
}

anweisungs_ergebnis fehler_ergebnis(std::string text) {
  anweisungs_ergebnis e;
  e.tupel.emplace_back();
  e.geaendert.emplace_back();
  e.fehlermeldung = std::move(text);
  e.letzte_anweisung = 0;
  return e;
}

// One run over the pieces that `stuecke_holen` gives; it may throw a run's failure itself.
template <class F>
anweisungs_ergebnis ausfuehren(konsole& aus, F stuecke_holen, const std::string& db_name, bool ausgabe,
                               const sql_optionen& opt) {
  anweisungs_ergebnis erg;
  lauf_belegung belegung(opt.abbruch);
  if (opt.katalog) opt.katalog->db_name.clear();
  lauf l{db_name, opt, uhrzeit::now() + opt.grenzen.gesamt, erg, 0, {}, {}, false};
  // A failure ends the run; a transaction left open by the pieces before it goes with it.
  auto zuruecknehmen = [&](anweisungs_ergebnis e) {
    if (l.offene_zuruecknehmen()) {
      e.transaktion_zurueckgenommen = true;
      if (ausgabe) aus.zeile(offene_transaktion_zeile);
    }
    return e;
  };
  try {
    stoppuhr u{uhrzeit::time_point::max(), l.gesamt_frist, opt.abbruch};
    const std::vector<sql_stueck> stuecke = stuecke_holen(u);
    for (const auto& st : stuecke) {
      if (opt.katalog) opt.katalog->db_name.clear();
      if (ausgabe) {
        aus.zeile("\n-- Befehl " + std::to_string(st.nummer));
        aus.zeile(st.text);
      }
      l.anweisung(st.text);
    }
  } catch (lauf_fehler& f) {
    auto gelaufen = std::move(erg.gelaufen);
    erg = {};
    anweisungs_ergebnis e = fehler_ergebnis(std::move(f.text));
    e.gelaufen = std::move(gelaufen);
    return zuruecknehmen(std::move(e));
  } catch (const std::bad_alloc&) {
    erg = {};
    return zuruecknehmen(fehler_ergebnis(kein_speicher_text()));
  }
  return zuruecknehmen(std::move(erg));
}

}  // namespace

json anweisungs_ergebnis::als_json() const {
  json j = json::object();
  json::array_t listen;
  listen.reserve(tupel.size());
  for (const auto& l : tupel) listen.push_back(l.als_json());
  j["tupel"] = json(std::move(listen));
  j["spalten"] = json(spalten);
  j["fehlermeldung"] = fehlermeldung ? json(*fehlermeldung) : json(nullptr);
  return j;
}

void anweisungs_ergebnis::json_anhaengen(std::string& aus) const {
  json_schreiber s(aus);
  json_schreiben(s);
}

void anweisungs_ergebnis::json_schreiben(json_schreiber& aus) const {
  aus.roh("{\"tupel\": [");
  for (std::size_t i = 0; i < tupel.size(); ++i) {
    if (i) aus.roh(", ");
    tupel[i].json_schreiben(aus);
  }
  aus.roh("], \"spalten\": [");
  for (std::size_t i = 0; i < spalten.size(); ++i) {
    if (i) aus.roh(", ");
    aus.string(spalten[i]);
  }
  aus.roh("], \"fehlermeldung\": ");
  if (fehlermeldung)
    aus.string(*fehlermeldung);
  else
    aus.roh("null");
  aus.roh('}');
}

std::vector<std::string> spaltennamen_bestimmen(sqlite3_stmt* stmt) {
  std::vector<std::string> namen;
  if (!stmt) return namen;
  int n = sqlite3_column_count(stmt);
  namen.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    const char* name = sqlite3_column_name(stmt, i);
    namen.emplace_back(name ? name : "");
  }
  return namen;
}

std::string kommentarzeilen_entfernen(std::string_view text) {
  std::string aus;
  aus.reserve(text.size() + 1);
  std::size_t pos = 0;
  while (true) {
    std::size_t ende = text.find('\n', pos);
    std::string_view zeile = text.substr(pos, ende == std::string_view::npos ? std::string_view::npos : ende - pos);
    std::string_view kern = leerraum_entfernen(zeile);
    // Every other line stays as it stands: a lone ")", ";" or column name is part of the
    // statement the learner wrote.
    if (!kern.empty() && !kern.starts_with("--")) {
      aus += zeile;
      aus += '\n';
    }
    if (ende == std::string_view::npos) break;
    pos = ende + 1;
  }
  return aus;
}

std::vector<sql_stueck> sql_aufteilen(std::string_view text) {
  return aufteilen(text, [] {});
}

void sql_abbruch::stoppen() {
  std::lock_guard lock(m_);
  if (!laeuft_) return;
  gestoppt_.store(true, std::memory_order_release);
  // Safe from this thread: the runner empties the slot under this lock before it closes.
  if (db_) sqlite3_interrupt(db_);
}

void sql_abbruch::endgueltig_stoppen() {
  endgueltig_.store(true, std::memory_order_release);
  stoppen();
}

void sql_abbruch::lauf_beginnen() {
  std::lock_guard lock(m_);
  laeuft_ = true;
  gestoppt_.store(false, std::memory_order_release);
}

void sql_abbruch::lauf_beenden() {
  std::lock_guard lock(m_);
  laeuft_ = false;
  db_ = nullptr;
}

void sql_abbruch::verbindung_setzen(sqlite3* db) {
  std::lock_guard lock(m_);
  db_ = db;
}

anweisungs_ergebnis sql_ausfuehren(konsole& aus, const std::string& sql_eingabe, const std::string& db_name,
                                   bool ausgabe) {
  return sql_ausfuehren(aus, sql_eingabe, db_name, ausgabe, sql_optionen{});
}

anweisungs_ergebnis sql_ausfuehren(konsole& aus, const std::string& sql_eingabe, const std::string& db_name,
                                   bool ausgabe, const sql_grenzen& grenzen) {
  sql_optionen opt;
  opt.grenzen = grenzen;
  return sql_ausfuehren(aus, sql_eingabe, db_name, ausgabe, opt);
}

anweisungs_ergebnis sql_ausfuehren(konsole& aus, const std::string& sql_eingabe, const std::string& db_name,
                                   bool ausgabe, const sql_optionen& opt) {
  return ausfuehren(
      aus,
      [&](stoppuhr& u) {
        return aufteilen(kommentarzeilen_entfernen(sql_eingabe), [&] {
          if (u.ablaufen()) throw sqlite_fehler(nullptr, SQLITE_INTERRUPT, u, opt.grenzen);
        });
      },
      db_name, ausgabe, opt);
}

anweisungs_ergebnis sql_stuecke_ausfuehren(konsole& aus, const std::vector<std::string>& texte, const std::string& db_name,
                                           bool ausgabe, const sql_optionen& opt) {
  return ausfuehren(
      aus,
      [&](stoppuhr&) {
        std::vector<sql_stueck> stuecke;
        stuecke.reserve(texte.size());
        int nummer = 0;
        for (const auto& t : texte) stuecke.push_back({++nummer, t});
        return stuecke;
      },
      db_name, ausgabe, opt);
}
