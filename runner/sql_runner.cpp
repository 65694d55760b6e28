#include "runner/sql_runner.h"

#include "frame/text.h"
#include "runner/error_text.h"

#include <climits>
#include <cstdint>
#include <cstring>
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

struct verbindung {
  sqlite3* db = nullptr;
  verbindung() = default;
  verbindung(const verbindung&) = delete;
  verbindung& operator=(const verbindung&) = delete;
  // Closing with a transaction still open rolls it back: a failed statement leaves nothing.
  ~verbindung() { sqlite3_close_v2(db); }
};

struct vorbereitet {
  sqlite3_stmt* s = nullptr;
  vorbereitet() = default;
  vorbereitet(const vorbereitet&) = delete;
  vorbereitet& operator=(const vorbereitet&) = delete;
  ~vorbereitet() { sqlite3_finalize(s); }
};

struct stoppuhr {
  uhrzeit::time_point frist;
  bool abgelaufen = false;
};

int fortschritt(void* p) {
  auto* u = static_cast<stoppuhr*>(p);
  if (uhrzeit::now() < u->frist) return 0;
  u->abgelaufen = true;
  return 1;
}

std::string dauer_text(std::chrono::milliseconds d) {
  long long ms = d.count();
  if (ms % 1000 == 0) {
    long long s = ms / 1000;
    return std::to_string(s) + (s == 1 ? " Sekunde" : " Sekunden");
  }
  return std::to_string(ms) + " Millisekunden";
}

std::string groesse_text(std::size_t bytes) {
  constexpr std::size_t mb = std::size_t{1} << 20;
  if (bytes % mb == 0) return std::to_string(bytes / mb) + " MB";
  return std::to_string(bytes) + " Bytes";
}

lauf_fehler zeit_fehler(const sql_grenzen& g) {
  return {fehlertext("OperationalError", "Abbruch: Die Anweisung lief länger als " + dauer_text(g.zeit) + ".")};
}

lauf_fehler speicher_fehler(const sql_grenzen& g) {
  return {fehlertext("OperationalError", "Abbruch: Das Ergebnis belegt mehr als " + groesse_text(g.speicher) +
                                             " Arbeitsspeicher. Schränke die Abfrage ein, etwa mit WHERE oder LIMIT.")};
}

std::string kein_speicher_text() {
  return fehlertext("OperationalError", "Abbruch: Der Arbeitsspeicher reichte für das Ergebnis nicht aus.");
}

lauf_fehler sqlite_fehler(sqlite3* db, int rc, const stoppuhr& u, const sql_grenzen& g) {
  if ((rc & 0xFF) == SQLITE_INTERRUPT && u.abgelaufen) return zeit_fehler(g);
  return {fehlertext(rc, db ? sqlite3_errmsg(db) : sqlite3_errstr(rc))};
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

// Estimated heap cost of kept values: the json cell, the row's vector, the string or byte
// vector object and its buffer (short strings live inside the object).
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
  std::size_t laenge(int i) const { return static_cast<std::size_t>(sqlite3_column_bytes(s, i)); }

  const unsigned char* text_lesen(int i, std::size_t len) const {
    const unsigned char* p = sqlite3_column_text(s, i);
    if (!p) kein_speicher();
    if (!text_gueltig(p, len)) text_fehler(i);
    return p;
  }

  const unsigned char* blob_lesen(int i, std::size_t len) const {
    const void* p = sqlite3_column_blob(s, i);
    if (!p && len > 0) kein_speicher();
    return static_cast<const unsigned char*>(p);
  }

  // The current row as json, its cost charged to the bound.
  json zeile() {
    belegt += zeilen_kosten + wert_kosten * static_cast<std::size_t>(n);
    pruefen();
    json::array_t z;
    z.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
      switch (sqlite3_column_type(s, i)) {
        case SQLITE_INTEGER:
          z.emplace_back(static_cast<std::int64_t>(sqlite3_column_int64(s, i)));
          break;
        case SQLITE_FLOAT:
          z.emplace_back(sqlite3_column_double(s, i));
          break;
        case SQLITE_TEXT: {
          std::size_t len = laenge(i);
          belegt += text_kosten(len);
          pruefen();
          const unsigned char* p = text_lesen(i, len);
          z.emplace_back(json::string_t(reinterpret_cast<const char*>(p), len));
          break;
        }
        case SQLITE_BLOB: {
          std::size_t len = laenge(i);
          belegt += blob_kosten(len);
          pruefen();
          const unsigned char* p = blob_lesen(i, len);
          z.emplace_back(json::binary(json::binary_t::container_type(p, p + len)));
          break;
        }
        default:
          z.emplace_back(nullptr);
      }
    }
    return json(std::move(z));
  }

  // The current row in a compact form: per value a type byte, then 8 bytes of number or an
  // 8-byte length and the bytes. `puffer` keeps its capacity from row to row, so reading past
  // the kept head of the first row list allocates nothing.
  void kompakt(std::string& puffer) {
    puffer.clear();
    for (int i = 0; i < n; ++i) {
      int typ = sqlite3_column_type(s, i);
      puffer += static_cast<char>(typ);
      switch (typ) {
        case SQLITE_INTEGER: {
          std::int64_t v = sqlite3_column_int64(s, i);
          puffer.append(reinterpret_cast<const char*>(&v), 8);
          break;
        }
        case SQLITE_FLOAT: {
          double v = sqlite3_column_double(s, i);
          puffer.append(reinterpret_cast<const char*>(&v), 8);
          break;
        }
        case SQLITE_TEXT:
        case SQLITE_BLOB: {
          std::size_t len = laenge(i);
          if (belegt + puffer.size() + len > g.speicher) throw speicher_fehler(g);
          const unsigned char* p = typ == SQLITE_TEXT ? text_lesen(i, len) : blob_lesen(i, len);
          std::uint64_t l = len;
          puffer.append(reinterpret_cast<const char*>(&l), 8);
          if (len) puffer.append(reinterpret_cast<const char*>(p), len);
          break;
        }
        default:
          break;
      }
    }
  }
};

json kompakt_zu_json(const std::string& puffer) {
  json::array_t z;
  std::size_t i = 0;
  while (i < puffer.size()) {
    int typ = static_cast<unsigned char>(puffer[i++]);
    switch (typ) {
      case SQLITE_INTEGER: {
        std::int64_t v;
        std::memcpy(&v, puffer.data() + i, 8);
        i += 8;
        z.emplace_back(v);
        break;
      }
      case SQLITE_FLOAT: {
        double v;
        std::memcpy(&v, puffer.data() + i, 8);
        i += 8;
        z.emplace_back(v);
        break;
      }
      case SQLITE_TEXT:
      case SQLITE_BLOB: {
        std::uint64_t l;
        std::memcpy(&l, puffer.data() + i, 8);
        i += 8;
        const char* p = puffer.data() + i;
        i += l;
        if (typ == SQLITE_TEXT)
          z.emplace_back(json::string_t(p, l));
        else
          z.emplace_back(json::binary(json::binary_t::container_type(p, p + l)));
        break;
      }
      default:
        z.emplace_back(nullptr);
    }
  }
  return json(std::move(z));
}

// The first row list: its head as json, every later row only into a ring of the last few, in
// compact form; so its memory does not grow with its length. Cut when it ends.
struct erste_liste {
  json::array_t kopf;
  std::string ring[schluss_zeilen];
  std::size_t anzahl = 0;

  void zeile(zeilen_leser& l) {
    if (anzahl < kopf_zeilen) {
      kopf.push_back(l.zeile());
    } else {
      // The slot's bytes are charged to the bound like kept values; the row it held goes.
      std::string& platz = ring[(anzahl - kopf_zeilen) % schluss_zeilen];
      l.belegt -= platz.size();
      l.kompakt(platz);
      l.belegt += platz.size();
      l.pruefen();
    }
    ++anzahl;
  }

  json schneiden(int spalten) {
    if (anzahl > kopf_zeilen) {
      json::array_t schluss;
      for (std::size_t i = anzahl - schluss_zeilen; i < anzahl; ++i)
        schluss.push_back(i < kopf_zeilen ? kopf[i] : kompakt_zu_json(ring[(i - kopf_zeilen) % schluss_zeilen]));
      kopf[kopf_zeilen - 1] = json(json::array_t(static_cast<std::size_t>(spalten), json(markierungs_wert)));
      for (auto& z : schluss) kopf.push_back(std::move(z));
    }
    return json(std::move(kopf));
  }
};

struct lauf {
  const std::string& db_name;
  const sql_grenzen& g;
  anweisungs_ergebnis& erg;
  std::size_t belegt = 0;

  void anweisung(const std::string& text) {
    // The clock outlives the connection that calls it back.
    stoppuhr u{uhrzeit::now() + g.zeit};
    verbindung v;
    int rc = sqlite3_open_v2(db_name.c_str(), &v.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) throw sqlite_fehler(v.db, rc, u, g);
    sqlite3_busy_timeout(v.db, busy_timeout_ms);
    sqlite3_progress_handler(v.db, fortschritt_schritte, fortschritt, &u);

    if (text.find('\0') != std::string::npos)
      throw lauf_fehler{fehlertext("ProgrammingError",
                                   "Die Anweisung enthält ein NUL-Zeichen (Zeichencode 0) und wird nicht ausgeführt.")};
    if (text.size() > static_cast<std::size_t>(INT_MAX))
      throw lauf_fehler{fehlertext(SQLITE_TOOBIG, sqlite3_errstr(SQLITE_TOOBIG))};

    vorbereitet a;
    rc = sqlite3_prepare_v2(v.db, text.data(), static_cast<int>(text.size()), &a.s, nullptr);
    if (rc != SQLITE_OK) throw sqlite_fehler(v.db, rc, u, g);

    json liste;
    std::vector<std::string> namen;
    if (!a.s) {
      // Nothing but a comment: a statement without columns and rows.
      liste = json::array();
    } else {
      if (int marker = sqlite3_bind_parameter_count(a.s); marker > 0)
        throw lauf_fehler{fehlertext("ProgrammingError", "Die Anweisung verwendet " + std::to_string(marker) +
                                                             " Parameter-Platzhalter, es wurden aber keine Werte "
                                                             "übergeben.")};
      zeilen_leser l{a.s, sqlite3_column_count(a.s), g, belegt};
      if (erg.tupel.empty()) {
        erste_liste erste;
        while ((rc = sqlite3_step(a.s)) == SQLITE_ROW) erste.zeile(l);
        if (rc != SQLITE_DONE) throw sqlite_fehler(v.db, rc, u, g);
        // The ring's charge stays: its rows live on as the last rows of the cut list.
        liste = erste.schneiden(l.n);
      } else {
        json::array_t zeilen;
        while ((rc = sqlite3_step(a.s)) == SQLITE_ROW) zeilen.push_back(l.zeile());
        if (rc != SQLITE_DONE) throw sqlite_fehler(v.db, rc, u, g);
        liste = json(std::move(zeilen));
      }
      // Read after stepping: a statement re-prepared on the way reports its final columns.
      namen = spaltennamen_bestimmen(a.s);
      sqlite3_finalize(a.s);
      a.s = nullptr;
    }

    // A learner's BEGIN or SAVEPOINT must not leave work uncommitted when the connection closes.
    if (!sqlite3_get_autocommit(v.db)) {
      rc = sqlite3_exec(v.db, "COMMIT", nullptr, nullptr, nullptr);
      if (rc != SQLITE_OK) throw sqlite_fehler(v.db, rc, u, g);
    }

    erg.tupel.push_back(std::move(liste));
    erg.spalten = std::move(namen);
  }
};

anweisungs_ergebnis fehler_ergebnis(std::string text) {
  anweisungs_ergebnis e;
  e.tupel.push_back(json::array());
  e.fehlermeldung = std::move(text);
  return e;
}

}  // namespace

json anweisungs_ergebnis::als_json() const {
  json j = json::object();
  j["tupel"] = json(tupel);
  j["spalten"] = json(spalten);
  j["fehlermeldung"] = fehlermeldung ? json(*fehlermeldung) : json(nullptr);
  return j;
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
    // A line of one character (a lone ")" or ";") goes too; that is meant, not a slip.
    if (utf8_laenge(kern) >= 2 && !kern.starts_with("--")) {
      aus += zeile;
      aus += '\n';
    }
    if (ende == std::string_view::npos) break;
    pos = ende + 1;
  }
  return aus;
}

std::vector<sql_stueck> sql_aufteilen(std::string_view text) {
  std::vector<sql_stueck> stuecke;
  int nummer = 0;
  std::size_t pos = 0;
  while (true) {
    std::size_t ende = text.find(';', pos);
    ++nummer;
    std::string_view stueck = leerraum_entfernen(
        text.substr(pos, ende == std::string_view::npos ? std::string_view::npos : ende - pos));
    if (!stueck.empty()) stuecke.push_back({nummer, std::string(stueck)});
    if (ende == std::string_view::npos) break;
    pos = ende + 1;
  }
  return stuecke;
}

anweisungs_ergebnis sql_ausfuehren(konsole& k, const std::string& sql_eingabe, const std::string& db_name,
                                   bool ausgabe) {
  return sql_ausfuehren(k, sql_eingabe, db_name, ausgabe, sql_grenzen{});
}

anweisungs_ergebnis sql_ausfuehren(konsole& k, const std::string& sql_eingabe, const std::string& db_name,
                                   bool ausgabe, const sql_grenzen& grenzen) {
  anweisungs_ergebnis erg;
  try {
    lauf l{db_name, grenzen, erg};
    for (const auto& st : sql_aufteilen(kommentarzeilen_entfernen(sql_eingabe))) {
      if (ausgabe) {
        k.zeile("\n-- Befehl " + std::to_string(st.nummer));
        k.zeile(st.text);
      }
      l.anweisung(st.text);
    }
  } catch (lauf_fehler& f) {
    erg = {};
    return fehler_ergebnis(std::move(f.text));
  } catch (const std::bad_alloc&) {
    erg = {};
    return fehler_ergebnis(kein_speicher_text());
  }
  return erg;
}
