#include "kurs/fortschritt_schreiben.h"

#include "frame/pfad.h"
#include "frame/fehler.h"
#include "kurs/lerner_dateien.h"

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <regex>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

const std::string store_datei(fortschritt_datei_name);

std::string speicher_pfad(const std::string& ordner) { return utf8_aus_pfad(pfad_aus_utf8(ordner) / store_datei); }

// "progress-YYYY-MM-DD-HHMMSS.db" for now, in local time: the learner looks for it by date.
std::string datierter_name(int versuch) {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
#ifdef _WIN32
  localtime_s(&tm, &t);
#else
  localtime_r(&t, &tm);
#endif
  char puffer[64];
  std::strftime(puffer, sizeof puffer, "progress-%Y-%m-%d-%H%M%S", &tm);
  std::string name = puffer;
  if (versuch > 1) name += "-" + std::to_string(versuch);
  return name + ".db";
}

// Moves the store aside under a dated name that is free, its journal with it (a journal left by
// a crash belongs to its store and must not be applied to the new one). Returns the name.
std::string beiseite_legen(const std::string& ordner) {
  fs::path alt = pfad_aus_utf8(speicher_pfad(ordner));
  for (int versuch = 1;; ++versuch) {
    fs::path neu = pfad_aus_utf8(ordner) / datierter_name(versuch);
    std::error_code ec;
    if (fs::exists(neu, ec) || fs::exists(pfad_aus_utf8(utf8_aus_pfad(neu) + "-journal"), ec)) continue;
    fs::rename(alt, neu);
    fs::path journal = pfad_aus_utf8(utf8_aus_pfad(alt) + "-journal");
    if (fs::exists(journal, ec)) fs::rename(journal, pfad_aus_utf8(utf8_aus_pfad(neu) + "-journal"));
    return utf8_aus_pfad(neu.filename());
  }
}

}  // namespace

std::string text_form(const json& wert) {
  switch (wert.type()) {
    case json::value_t::string: return wert.get<std::string>();
    case json::value_t::null: return "None";
    case json::value_t::boolean: return wert.get<bool>() ? "True" : "False";
    case json::value_t::number_integer: return std::to_string(wert.get<int64_t>());
    case json::value_t::number_unsigned: return std::to_string(wert.get<uint64_t>());
    case json::value_t::number_float: {
      std::string s;
      json_zahl_anhaengen(s, wert.get<double>());
      return s;
    }
    default: return json_text(wert);
  }
}

std::string text_form(const json& datensatz, const char* key) {
  auto it = datensatz.find(key);
  return it == datensatz.end() ? "None" : text_form(*it);
}

namespace {

// The id of each row by its position, inside the caller's transaction.
void ids_schreiben(fortschritt_verbindung& v, const std::vector<std::string>& ids) {
  v.ausfuehren("CREATE TABLE aufgaben_ids (aufgaben_nr INTEGER PRIMARY KEY, aufgaben_id TEXT NOT NULL UNIQUE)");
  fortschritt_anweisung id(v.get(), "INSERT INTO aufgaben_ids VALUES (?, ?)");
  for (size_t i = 0; i < ids.size(); ++i) {
    id.zahl(1, static_cast<int64_t>(i + 1));
    id.text(2, ids[i]);
    id.schritt();
    id.zuruecksetzen();
  }
}

// Fills a new store inside the caller's transaction: `aufgaben` with one row per task and, in a
// course with ids, `aufgaben_ids`. Task i takes over `alt[i]` when there; the others start from
// the course file's own texts.
void zeilen_anlegen(fortschritt_verbindung& v, const kurs_inhalt& inhalt, const std::optional<std::vector<std::string>>& ids,
                    const std::vector<std::optional<fortschritt_zeile>>& alt = {}) {
  v.ausfuehren(
      "CREATE TABLE aufgaben (aufgaben_nr INTEGER PRIMARY KEY, sql_code TEXT, eingabe TEXT, erd TEXT, "
      "quiz_eingabe TEXT, mc_antworten TEXT, verstanden TEXT, notizen TEXT)");
  fortschritt_anweisung ins(v.get(), "INSERT INTO aufgaben VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
  inhalt.fuer_jede([&](int64_t nr, const json& a) {
    ins.zahl(1, nr);
    const size_t i = static_cast<size_t>(nr - 1);
    if (i < alt.size() && alt[i]) {
      for (size_t s = 0; s < fortschritt_spalten; ++s) ins.wert(static_cast<int>(s + 2), (*alt[i])[s]);
    } else {
      ins.text(2, text_form(a, "sql-nutzereingabe"));
      ins.text(3, text_form(a, "text-nutzereingabe"));
      ins.text(4, text_form(a, "erd-nutzereingabe"));
      ins.text(5, "");
      ins.text(6, "");
      ins.text(7, "None");
      ins.text(8, "");
    }
    ins.schritt();
    ins.zuruecksetzen();
  });
  if (ids) ids_schreiben(v, *ids);
}

// The stored input back into a task record; the course file decides which kinds a task takes.
void zeile_uebernehmen(json& a, const fortschritt_zeile& z) {
  auto& [sql_code, eingabe, erd, quiz_eingabe, mc_antworten, verstanden, notizen] = z;
  if (a.contains("sql-nutzereingabe")) a["sql-nutzereingabe"] = sql_code;
  if (a.contains("text-nutzereingabe")) a["text-nutzereingabe"] = eingabe;
  if (a.contains("erd-nutzereingabe")) a["erd-nutzereingabe"] = erd;
  auto art = a.find("quiz-art");
  if (art != a.end()) {
    if (*art == "freies-quiz") a["quiz-nutzereingabe"] = quiz_eingabe;
    else if (*art == "multiple-choice") a["mc-antworten"] = mc_antworten;
  }
  a["verstanden"] = verstanden;
  a["notizen"] = notizen;
}

// The new-store defaults for one task record.
void vorgaben(json& a) {
  auto eigener = [&](const char* key) {
    auto it = a.find(key);
    return it != a.end() && !json_leer(*it);
  };
  if (!eigener("verstanden")) a["verstanden"] = "None";
  if (!eigener("notizen")) a["notizen"] = "";
}

// What a task takes over from an earlier store when its row follows its id.
struct mitgenommen {
  fortschritt_zeile zeile;
  bool geloest = false;
  // The writes kept for the second dataset, as stored; a nullopt says they are not all known.
  std::vector<std::optional<std::string>> aenderungen;
};

// The row of `id` in the open store `db`, with its mark and its writes. The writes belong to
// the course database only when `db` is the store the course last ran with; from an older one
// their history is unknown, since the database may have been reset or built since, so any
// writes kept there make the second dataset judge nothing for that task until the next reset.
std::optional<mitgenommen> mitnehmen(fortschritt_verbindung& v, const std::string& id, bool aktuell) {
  auto gefunden = zeile_zur_id(v.get(), id);
  if (!gefunden) return std::nullopt;
  mitgenommen m{gefunden->zeile, ist_geloest(v.get(), gefunden->nr), {}};
  if (!fortschritt_tabelle_da(v.get(), "aenderungen")) return m;
  // One row beyond the bound keeps "not all known" as it was.
  fortschritt_anweisung sel(v.get(), "SELECT sql FROM aenderungen WHERE aufgaben_nr = ? ORDER BY rowid LIMIT ?");
  sel.zahl(1, gefunden->nr);
  sel.zahl(2, static_cast<int64_t>(aenderungen_grenze + 1));
  while (sel.schritt()) {
    if (!aktuell) {
      m.aenderungen = {std::nullopt};
      break;
    }
    if (sel.spalte_null(0)) m.aenderungen.emplace_back();
    else m.aenderungen.emplace_back(sel.spalte_text(0));
  }
  return m;
}

// The stores moved aside in `ordner`, newest first (their names carry the time, then the
// number added when that name was taken).
std::vector<std::string> beiseite_gelegte(const std::string& ordner) {
  const std::regex& muster = beiseite_muster();
  std::vector<std::pair<std::pair<std::string, int>, std::string>> gefunden;
  std::error_code ec;
  for (fs::directory_iterator it(pfad_aus_utf8(ordner), ec), ende; !ec && it != ende; it.increment(ec)) {
    std::string name = utf8_aus_pfad(it->path().filename());
    std::smatch m;
    if (!std::regex_match(name, m, muster) || !it->is_regular_file(ec)) continue;
    gefunden.push_back({{m[1].str(), m[2].matched ? std::stoi(m[2].str()) : 1}, name});
  }
  std::sort(gefunden.begin(), gefunden.end(), [](const auto& x, const auto& y) { return x.first > y.first; });
  std::vector<std::string> namen;
  for (auto& g : gefunden) namen.push_back(std::move(g.second));
  return namen;
}

// The store no longer fits a course with ids: each row follows its id. Rows come from the
// store the course last ran with, or, for a task it does not hold (one that was removed and has
// come back), from the stores moved aside before, newest first. The store is moved aside whole,
// so the rows of removed tasks stay there.
void ids_folgen(konsole& aus, const std::string& ordner, kurs_inhalt& inhalt, const std::vector<std::string>& ids,
                bool lesbar, geladener_stand* stand) {
  std::vector<std::optional<mitgenommen>> neu(ids.size());
  size_t vorher = 0, aus_aktuellem = 0;
  if (lesbar) {
    fortschritt_verbindung v(speicher_pfad(ordner), SQLITE_OPEN_READONLY);
    fortschritt_anweisung zahl(v.get(), "SELECT count(*) FROM aufgaben");
    vorher = zahl.schritt() ? static_cast<size_t>(zahl.spalte_zahl(0)) : 0;
    for (size_t i = 0; i < ids.size(); ++i)
      if ((neu[i] = mitnehmen(v, ids[i], true))) ++aus_aktuellem;
  }
  const std::vector<std::string> frueher = beiseite_gelegte(ordner);
  std::string name = beiseite_legen(ordner);
  aus.zeile(einsetzen("Bisheriger Fortschritt wird als '{}' aufbewahrt", name));
  for (const auto& alt : frueher) {
    if (std::all_of(neu.begin(), neu.end(), [](const auto& m) { return m.has_value(); })) break;
    try {
      fortschritt_verbindung v(utf8_aus_pfad(pfad_aus_utf8(ordner) / pfad_aus_utf8(alt)), SQLITE_OPEN_READONLY);
      if (!fortschritt_form_passt(v.get())) continue;
      for (size_t i = 0; i < ids.size(); ++i)
        if (!neu[i]) neu[i] = mitnehmen(v, ids[i], false);
    } catch (const std::exception&) {
      // a store that cannot be read gives nothing back; the others still may
    }
  }

  aus.zeile(einsetzen("Progress-DB für Ordner '{}' wird neu erstellt...", ordner));
  std::vector<std::optional<fortschritt_zeile>> zeilen(ids.size());
  std::vector<int64_t> geloest;
  size_t zahl = 0;
  for (size_t i = 0; i < neu.size(); ++i) {
    if (!neu[i]) continue;
    zeilen[i] = neu[i]->zeile;
    ++zahl;
    if (neu[i]->geloest) geloest.push_back(static_cast<int64_t>(i + 1));
  }
  {
    fortschritt_verbindung v(speicher_pfad(ordner), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    v.ausfuehren("BEGIN IMMEDIATE");
    zeilen_anlegen(v, inhalt, ids, zeilen);
    if (!geloest.empty()) {
      v.ausfuehren("CREATE TABLE geloest (aufgaben_nr INTEGER PRIMARY KEY)");
      fortschritt_anweisung ins(v.get(), "INSERT INTO geloest VALUES (?)");
      for (int64_t nr : geloest) {
        ins.zahl(1, nr);
        ins.schritt();
        ins.zuruecksetzen();
      }
    }
    bool tabelle = false;
    for (size_t i = 0; i < neu.size(); ++i) {
      if (!neu[i] || neu[i]->aenderungen.empty()) continue;
      if (!tabelle) v.ausfuehren("CREATE TABLE aenderungen (aufgaben_nr INTEGER NOT NULL, sql TEXT)");
      tabelle = true;
      fortschritt_anweisung ins(v.get(), "INSERT INTO aenderungen VALUES (?, ?)");
      for (const auto& t : neu[i]->aenderungen) {
        ins.zahl(1, static_cast<int64_t>(i + 1));
        if (t) ins.text(2, *t);
        else ins.null(2);
        ins.schritt();
        ins.zuruecksetzen();
      }
    }
    v.ausfuehren("COMMIT");
  }
  aus.zeile(std::string(eingaben_wandern) + einsetzen(": {} von {} Aufgaben übernommen", std::to_string(zahl),
                                                      std::to_string(ids.size())));

  inhalt.fuer_jede([&](int64_t nr, json& a) {
    const auto& m = neu[static_cast<size_t>(nr - 1)];
    if (m) zeile_uebernehmen(a, m->zeile);
    else vorgaben(a);
  });
  if (stand) {
    // The learner is told of the file only when it keeps rows that did not come along.
    stand->alter_stand = !lesbar || aus_aktuellem < vorher ? name : std::string();
    stand->geloest = geloest;
    stand->gefolgt = true;
  }
}

}  // namespace

void fortschritt_db_erzeugen(konsole& aus, const std::string& ordner, const kurs_inhalt& inhalt) {
  aus.zeile(einsetzen("Progress-DB für Ordner '{}' wird neu erstellt...", ordner));
  fortschritt_verbindung v(speicher_pfad(ordner), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  // The table and its rows go in together, under the write lock from the start: a failure
  // half-way leaves no table, and a second runner opening the course for the first time at the
  // same moment waits here and then finds the store made, with the same rows, instead of
  // failing on a table that already exists.
  v.ausfuehren("BEGIN IMMEDIATE");
  if (fortschritt_anweisung(v.get(), "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'aufgaben'").schritt()) {
    v.ausfuehren("COMMIT");
    return;
  }
  zeilen_anlegen(v, inhalt, aufgaben_ids(inhalt.levels()));
  v.ausfuehren("COMMIT");
}

void neue_speicher_vorgaben(kurs_inhalt& inhalt) {
  inhalt.fuer_jede([](int64_t, json& a) { vorgaben(a); });
}

void progress_laden(konsole& aus, const std::string& ordner, kurs_inhalt& inhalt, geladener_stand* stand) {
  aus.zeile("Lade den gespeicherten Fortschritt...");
  const auto ids = aufgaben_ids(inhalt.levels());
  std::vector<fortschritt_zeile> zeilen;
  std::vector<int64_t> geloest;
  bool passt, leer;
  bool ids_da = false;
  std::vector<std::string> gespeicherte_ids;
  {
    fortschritt_verbindung v(speicher_pfad(ordner), SQLITE_OPEN_READWRITE);
    // Under the write lock: a runner making this store at the same moment holds it until its
    // table and rows are in, and a reader before that would find an empty store and set it aside.
    v.ausfuehren("BEGIN IMMEDIATE");
    passt = fortschritt_form_passt(v.get());
    // A store with nothing in it (one whose making was cut short, or that another runner has
    // only just created) holds nothing to keep aside.
    leer = !passt && !fortschritt_anweisung(v.get(), "SELECT 1 FROM sqlite_master").schritt();
    if (passt) {
      // One row more than the tasks tells that there are too many, without reading the rest.
      zeilen = fortschritt_zeilen_lesen(v.get(), inhalt.anzahl() + 1);
      geloest = geloest_lesen(v.get(), inhalt.anzahl());
      ids_da = ids_tabelle_da(v.get());
      if (ids && ids_da) gespeicherte_ids = ids_lesen(v.get(), inhalt.anzahl());
      // Rows kept by position no longer vouch for the ids they were stored with.
      if (!ids && ids_da && zeilen.size() == inhalt.anzahl()) v.ausfuehren("DROP TABLE aufgaben_ids");
    }
    v.ausfuehren("COMMIT");
  }
  const bool zahl_passt = passt && zeilen.size() == inhalt.anzahl();

  if (leer) {
    fortschritt_db_erzeugen(aus, ordner, inhalt);
    neue_speicher_vorgaben(inhalt);
    return;
  }
  if (ids && !(zahl_passt && (!ids_da || gespeicherte_ids == *ids))) {
    // A store of another shape, or one without ids whose count differs, has no row that could
    // be matched; the stores before it may still have some.
    ids_folgen(aus, ordner, inhalt, *ids, passt && ids_da, stand);
    return;
  }
  if (!zahl_passt) {
    std::string name = beiseite_legen(ordner);
    aus.zeile(einsetzen("Bisheriger Fortschritt wird als '{}' aufbewahrt", name));
    if (stand) *stand = {name, {}};
    fortschritt_db_erzeugen(aus, ordner, inhalt);
    neue_speicher_vorgaben(inhalt);
    return;
  }
  if (stand) stand->geloest = std::move(geloest);
  // A store from before ids kept its rows by position, the ids now stand beside them.
  if (ids && !ids_da) {
    fortschritt_verbindung v(speicher_pfad(ordner), SQLITE_OPEN_READWRITE);
    v.ausfuehren("BEGIN IMMEDIATE");
    ids_schreiben(v, *ids);
    v.ausfuehren("COMMIT");
  }
  inhalt.fuer_jede([&](int64_t nr, json& a) { zeile_uebernehmen(a, zeilen[static_cast<size_t>(nr - 1)]); });
}

namespace {

// Whether the course could take back the store moved aside as `name` as it is (frueherer_stand).
bool nimmt_zurueck(const std::string& ordner, const std::string& name, const kurs_inhalt& inhalt, bool mit_ids) {
  try {
    fortschritt_verbindung v(utf8_aus_pfad(pfad_aus_utf8(ordner) / pfad_aus_utf8(name)), SQLITE_OPEN_READONLY);
    if (!fortschritt_form_passt(v.get()) || (mit_ids && ids_tabelle_da(v.get()))) return false;
    fortschritt_anweisung zahl(v.get(), "SELECT count(*) FROM (SELECT 1 FROM aufgaben LIMIT ?)");
    zahl.zahl(1, static_cast<int64_t>(inhalt.anzahl() + 1));
    return zahl.schritt() && static_cast<size_t>(zahl.spalte_zahl(0)) == inhalt.anzahl();
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

std::string frueherer_stand(const std::string& ordner, const kurs_inhalt& inhalt) {
  const bool mit_ids = aufgaben_ids(inhalt.levels()).has_value();
  for (const auto& name : beiseite_gelegte(ordner))
    if (nimmt_zurueck(ordner, name, inhalt, mit_ids)) return name;
  return "";
}

void frueheren_stand_holen(konsole& aus, const std::string& ordner, const kurs_inhalt& inhalt, const std::string& name) {
  const auto namen = beiseite_gelegte(ordner);
  if (std::find(namen.begin(), namen.end(), name) == namen.end() ||
      !nimmt_zurueck(ordner, name, inhalt, aufgaben_ids(inhalt.levels()).has_value()))
    throw server_fehler("Diese früheren Eingaben passen nicht zum Kurs: " + name);
  std::error_code ec;
  if (fs::exists(pfad_aus_utf8(speicher_pfad(ordner)), ec))
    aus.zeile(einsetzen("Bisheriger Fortschritt wird als '{}' aufbewahrt", beiseite_legen(ordner)));
  aus.zeile(einsetzen("Frühere Eingaben aus '{}' werden wiederhergestellt", name));
  fs::path alt = pfad_aus_utf8(ordner) / pfad_aus_utf8(name);
  fs::rename(alt, pfad_aus_utf8(speicher_pfad(ordner)));
  fs::path journal = pfad_aus_utf8(utf8_aus_pfad(alt) + "-journal");
  if (fs::exists(journal, ec)) fs::rename(journal, pfad_aus_utf8(speicher_pfad(ordner) + "-journal"));
}

void fortschritt_db_schreiben(const std::string& ordner, fortschritt_spalte spalte, const json& wert, int64_t aufgaben_nr) {
  fortschritt_verbindung v(speicher_pfad(ordner), SQLITE_OPEN_READWRITE);
  fortschritt_anweisung upd(v.get(), std::string("UPDATE aufgaben SET ") + spalten_name(spalte) + " = ? WHERE aufgaben_nr = ?");
  upd.wert(1, wert);
  upd.zahl(2, aufgaben_nr);
  upd.schritt();
}

void geloest_setzen(const std::string& ordner, int64_t aufgaben_nr, bool geloest) {
  fortschritt_verbindung v(speicher_pfad(ordner), SQLITE_OPEN_READWRITE);
  v.ausfuehren("CREATE TABLE IF NOT EXISTS geloest (aufgaben_nr INTEGER PRIMARY KEY)");
  fortschritt_anweisung a(v.get(), geloest ? "INSERT OR IGNORE INTO geloest VALUES (?)" : "DELETE FROM geloest WHERE aufgaben_nr = ?");
  a.zahl(1, aufgaben_nr);
  a.schritt();
}

std::optional<std::vector<std::string>> aenderungen_anhaengen(const std::string& ordner, int64_t aufgaben_nr,
                                                              const std::vector<std::string>& neue) {
  std::error_code ec;
  if (!fs::is_regular_file(pfad_aus_utf8(speicher_pfad(ordner)), ec)) return std::nullopt;
  fortschritt_verbindung v(speicher_pfad(ordner), SQLITE_OPEN_READWRITE);
  std::vector<std::string> alle;
  if (!fortschritt_tabelle_da(v.get(), "aenderungen")) {
    if (neue.empty()) return alle;
    v.ausfuehren("CREATE TABLE IF NOT EXISTS aenderungen (aufgaben_nr INTEGER NOT NULL, sql TEXT)");
  }
  v.ausfuehren("BEGIN IMMEDIATE");
  bool ganz = true;
  std::size_t bytes = 0;
  {
    // One row beyond the bound tells that there are more, without reading them.
    fortschritt_anweisung sel(v.get(), "SELECT sql FROM aenderungen WHERE aufgaben_nr = ? ORDER BY rowid LIMIT ?");
    sel.zahl(1, aufgaben_nr);
    sel.zahl(2, static_cast<int64_t>(aenderungen_grenze + 1));
    while (ganz && sel.schritt()) {
      if (sel.spalte_null(0)) {
        ganz = false;
        break;
      }
      alle.push_back(sel.spalte_text(0));
      bytes += alle.back().size();
      if (alle.size() > aenderungen_grenze || bytes > aenderungen_bytes) ganz = false;
    }
  }
  if (ganz && !neue.empty()) {
    std::size_t dazu = 0;
    for (const auto& t : neue) dazu += t.size();
    fortschritt_anweisung ins(v.get(), "INSERT INTO aenderungen VALUES (?, ?)");
    if (alle.size() + neue.size() > aenderungen_grenze || bytes + dazu > aenderungen_bytes) {
      ganz = false;
      ins.zahl(1, aufgaben_nr);
      ins.null(2);
      ins.schritt();
    } else {
      for (const auto& t : neue) {
        ins.zahl(1, aufgaben_nr);
        ins.text(2, t);
        ins.schritt();
        ins.zuruecksetzen();
        alle.push_back(t);
      }
    }
  }
  v.ausfuehren("COMMIT");
  if (!ganz) return std::nullopt;
  return alle;
}

void aenderungen_vergessen(const std::string& ordner) {
  std::error_code ec;
  if (!fs::is_regular_file(pfad_aus_utf8(speicher_pfad(ordner)), ec)) return;
  fortschritt_verbindung v(speicher_pfad(ordner), SQLITE_OPEN_READWRITE);
  if (fortschritt_tabelle_da(v.get(), "aenderungen")) v.ausfuehren("DELETE FROM aenderungen");
}

size_t geloest_zaehlen(const std::string& ordner, size_t n) {
  std::error_code ec;
  if (!fs::is_regular_file(pfad_aus_utf8(speicher_pfad(ordner)), ec)) return 0;
  try {
    fortschritt_verbindung v(speicher_pfad(ordner), SQLITE_OPEN_READONLY);
    return fortschritt_form_passt(v.get()) ? geloest_lesen(v.get(), n).size() : 0;
  } catch (const std::exception&) {
    return 0;
  }
}
