// The author's trial run and the check before an export. Both run the course's SQL through the
// same code as the runner (sql/), on scratch databases in a temporary folder of their own, never
// in a course folder: the script builds the database as the runner first builds it (a copy of
// the builder's last build of the same script, builder/skript_vorrat.h), the tasks' solutions
// run in course order as learners' work would change it, and the checker judges.
#include "builder/base64.h"
#include "builder/laeufe.h"
#include "builder/skript_vorrat.h"
#include "frame/pfad.h"
#include "builder/routen.h"
#include "kurs/kursdatei.h"
#include "frame/dateiname.h"
#include "frame/fehler.h"
#include "frame/server.h"
#include "frame/text.h"
#include "sql/sql_testen.h"
#include "sql/sqlite_verbindung.h"
#include "kurs/er_diagramm.h"
#include "kurs/fortschritt_speicher.h"
#include "sql/schema.h"
#include "sql/skript.h"
#include "sql/sql_ausfuehren.h"
#include "sql/varianten.h"

#include <filesystem>
#include <map>
#include <set>
#include <fstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {


// The checker prints what the runner prints for a learner; for the author's trial it is noise.
struct stumme_konsole : konsole {
  stumme_konsole() { ziel = [](std::string_view) {}; }
};

// A missing key and a value that is not a string both give empty text, so callers have one case to
// test instead of three.
std::string text_oder_leer(const json& o, const char* k) {
  auto it = o.find(k);
  return it != o.end() && it->is_string() ? it->get<std::string>() : std::string();
}

bool leer_text(const std::string& t) { return leerraum_entfernen(t).empty(); }

json skript_fehler_json(const skript_fehler& f) {
  return json{{"nummer", f.nummer}, {"zeile", f.zeile}, {"anweisung", f.anweisung}, {"fehlermeldung", f.meldung}};
}

// How the course's SQL runs, in the trial as in the runner: foreign keys when the course file
// asks for them ("fremdschluessel": true).
sql_optionen kurs_optionen(const json& body) {
  sql_optionen o;
  o.fremdschluessel = body.value("fremdschluessel", false) == true;
  o.transaktionen = body.value("transaktionen", false) == true;
  return o;
}

// `l`, when the page follows the run: the step is `schritt`.
std::optional<skript_fehler> skript_bauen(builder_kontext& k, const std::string& skript, const std::string& db, const sql_optionen& o,
                                          lauf* l = nullptr, lauf_schritt schritt = lauf_schritt::skript) {
  if (l) l->schritt_beginnen(schritt);
  return k.vorrat.bauen(skript, o.fremdschluessel, db, aufbau_frist, l ? &l->stand : nullptr);
}

// The scratch database as the runner would first find it: the shipped database file when the
// page sends one, else the script run once. The failure of the script, if any.
std::optional<skript_fehler> datenbank_bauen(builder_kontext& k, const json& body, const std::string& db, lauf* l = nullptr) {
  const std::string datei = text_oder_leer(body, "db");
  const sql_optionen o = kurs_optionen(body);
  if (!datei.empty()) {
    std::ofstream aus(db, std::ios::binary);
    std::string bytes = data_url_dekodieren(datei);
    aus.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!aus) throw server_fehler("Die Probedatenbank ließ sich nicht schreiben");
    return std::nullopt;
  }
  return skript_bauen(k, text_oder_leer(body, "skript"), db, o, l);
}

// The second dataset of the trial and the check: the page's "pruef_skript" run into its own
// database in the probe folder. Nothing when the course has none.
struct zweite_probe {
  // At most one of the two is set. Both stay empty when there is no check script, and callers then
  // go on with the first dataset alone.
  std::optional<zweiter_datensatz> daten;
  std::optional<skript_fehler> fehler;
};

zweite_probe zweite_bauen(builder_kontext& k, const json& body, const probe_ordner& ordner, const std::string& lerner_sql,
                          lauf* l = nullptr) {
  zweite_probe z;
  const std::string skript = text_oder_leer(body, "pruef_skript");
  if (leerraum_entfernen(skript).empty()) return z;
  const std::string db = ordner.datei("pruef.db");
  z.fehler = skript_bauen(k, skript, db, kurs_optionen(body), l, lauf_schritt::pruef_skript);
  if (!z.fehler) z.daten = zweiter_datensatz{db, ordner.datei("pruef-arbeit.db"), lerner_sql, kurs_optionen(body), nullptr, std::vector<std::string>{}};
  return z;
}

const json& aufgaben_liste(const json& body) {
  const json& a = body.at("aufgaben");
  if (!a.is_array()) throw server_fehler("\"aufgaben\" ist keine Liste");
  return a;
}

// The presence of the key decides, whatever its value: a task that has it with null still counts
// as taking SQL.
bool nimmt_sql(const json& a) { return a.is_object() && a.contains("sql-nutzereingabe"); }

json ort_aufgabe(size_t nr) { return json{{"art", "aufgabe"}, {"aufgaben_nr", nr}}; }

json befund(std::string text, json ort) { return json{{"text", std::move(text)}, {"ort", std::move(ort)}}; }

// Called in a catch block. A task the check cannot read is the page's to name (its own check of
// the keys says so); any other failure of a check (a database that cannot be copied or opened)
// is the program's and goes to stderr, so that it does not pass for a missing key.
void pruef_fehler_melden(const char* pfad, const std::string& wer) {
  try {
    throw;
  } catch (const aufgaben_fehler&) {
  } catch (const json::exception&) {
  } catch (const std::exception& e) {
    fehler_melden("POST", pfad, wer + ": " + e.what());
  }
}

// The first failure message of the test queries of a task, to say why its check fails.
std::string testfehler(const std::string& db, const json& a, const sql_optionen& o) {
  stumme_konsole still;
  for (const char* k : {"test-abfrage", "test-create1", "test-create2", "test-create3", "test-create4"}) {
    std::string t = text_oder_leer(a, k);
    if (t.empty()) continue;
    // The queries run on the database the tasks are working on. The first one that fails ends the
    // search; empty text means that none failed, so the check failed for its result and not for an
    // error.
    auto r = sql_ausfuehren(still, t, db, false, o);
    if (r.fehlermeldung) return *r.fehlermeldung;
  }
  return "";
}

// Every task in course order on one database: each solution runs on the database as the
// earlier solutions left it, and each check is judged there.
// With a second dataset, each task also as the runner judges it there: a SELECT solution on the
// second database as built, a change's solution and test query on a fresh copy of it.
void zweite_pruefen(const json& a, const std::string& wer, size_t nr, const std::string& typ, const anweisungs_ergebnis& r,
                    const zweiter_datensatz& zweit, const sql_optionen& o, json& fehler, json& hinweise) {
  stumme_konsole still;
  const std::string loesung = text_oder_leer(a, "sql-loesung");
  if (typ == "SELECT") {
    sql_optionen lesend = o;
    lesend.nur_lesen = true;
    anweisungs_ergebnis r2 = sql_ausfuehren(still, loesung, zweit.db, false, lesend);
    const auto dort = beurteilt(r2), hier = beurteilt(r);
    if (r2.fehlermeldung) {
      fehler.push_back(befund(wer + ": Die Musterlösung bricht auf dem zweiten Datensatz ab: " + *r2.fehlermeldung, ort_aufgabe(nr)));
    } else if (dort && dort->zeilen.empty()) {
      hinweise.push_back(befund(wer + ": Die Musterlösung liefert auf dem zweiten Datensatz keine Zeilen. Dort fällt eine fest geschriebene Antwort dann nicht auf; das Prüfskript sollte passende Zeilen enthalten.", ort_aufgabe(nr)));
    } else if (dort && hier && dort->zeilen.als_json() == hier->zeilen.als_json()) {
      hinweise.push_back(befund(wer + ": Die Musterlösung liefert auf beiden Datensätzen dasselbe Ergebnis. Eine fest geschriebene Antwort fällt dann nicht auf; das Prüfskript sollte andere Zeilen enthalten.", ort_aufgabe(nr)));
    }
    return;
  }
  datenbank_kopieren(zweit.db, zweit.arbeits_db);
  anweisungs_ergebnis r2 = sql_ausfuehren(still, loesung, zweit.arbeits_db, false, o);
  if (r2.fehlermeldung) {
    fehler.push_back(befund(wer + ": Die Musterlösung bricht auf dem zweiten Datensatz ab: " + *r2.fehlermeldung, ort_aufgabe(nr)));
  } else if (!urteil_erfolgreich(sql_testen(still, zweit.arbeits_db, a, r2, o))) {
    fehler.push_back(befund(wer + ": Auf dem zweiten Datensatz besteht die Prüfung nach der Musterlösung nicht. Der Kursspieler prüft dort auf einer frischen Kopie des zweiten Datensatzes, ohne die Änderungen früherer Aufgaben.", ort_aufgabe(nr)));
  }
}

// A task's model diagram: one that cannot be read would refuse every learner; a line style
// against the model's own keys teaches what the ER help says otherwise.
void modell_pruefen(const json& a, size_t nr, json& fehler, json& hinweise) {
  const std::string wer = "Aufgabe " + std::to_string(nr);
  try {
    for (const auto& h : er_linien_hinweise(er_lesen(a["erd-loesung"].get_ref<const std::string&>())))
      hinweise.push_back(befund(wer + ": " + h, ort_aufgabe(nr)));
  } catch (const er_lesefehler& f) {
    fehler.push_back(befund(wer + ": Das Musterdiagramm ist fehlerhaft: " + std::string(f.what()), ort_aufgabe(nr)));
  }
}

// The check of the datasets against typical mistakes, for "/pruefen": the databases its
// variants run on, and the count per task for the page.
struct varianten_lauf {
  std::string vorher_db;   // a change task's database before its solution ran
  std::string arbeits_db;  // each change variant's own copy
  json zaehlung = json::array();
};

// One task's variants: each one accepted is a warning where the task is, marked as a variant's.
// The rows written out pass exactly where the solution gives the same on both datasets; when
// that was said already (`gleich_gesagt`), it is counted and not said twice.
void varianten_melden(const std::string& db, varianten_lauf& v, const json& a, size_t nr, const sql_optionen& o,
                      const zweiter_datensatz* zweit, bool gleich_gesagt, json& hinweise) {
  varianten_bilanz b = varianten_pruefen(db, v.arbeits_db, a, o, zweit);
  if (b.zahl == 0) return;
  v.zaehlung.push_back({{"aufgaben_nr", nr}, {"zahl", b.zahl}, {"nicht_erkannt", b.unerkannt.size()}});
  if (gleich_gesagt && b.ausgeschrieben_unerkannt) b.unerkannt.pop_back();
  for (const auto& g : b.unerkannt) {
    json h = befund("Aufgabe " + std::to_string(nr) + ": " + g, ort_aufgabe(nr));
    h["variante"] = true;
    hinweise.push_back(std::move(h));
  }
}

void aufgaben_pruefen(const json& aufgaben, const std::string& db, sql_optionen o, const zweiter_datensatz* zweit,
                      json& fehler, json& hinweise, lauf* l, varianten_lauf* varianten) {
  stumme_konsole still;
  const anweisungs_ergebnis nichts{};
  if (l) {
    l->schritt_beginnen(lauf_schritt::aufgaben, static_cast<int>(aufgaben.size()));
    o.abbruch = &l->sql;
  }
  for (size_t i = 0; i < aufgaben.size(); ++i) {
    if (l && l->abgebrochen()) return;
    if (l) l->stand.erledigt.store(static_cast<int>(i), std::memory_order_relaxed);
    const json& a = aufgaben[i];
    if (a.is_object() && a.contains("erd-loesung") && a["erd-loesung"].is_string()) modell_pruefen(a, i + 1, fehler, hinweise);
    if (!nimmt_sql(a)) continue;
    const size_t nr = i + 1;
    const std::string wer = "Aufgabe " + std::to_string(nr);
    const std::string typ = text_oder_leer(a, "sql-typ");
    const bool geprueft = test_verlangt(a);
    const bool mit_test = geprueft && (typ == "INSERT" || typ == "DELETE" || typ == "UPDATE" || typ == "CREATE TABLE");
    const std::string loesung = text_oder_leer(a, "sql-loesung");
    const size_t fehler_vorher = fehler.size();
    if (geprueft && typ == "CREATE TABLE") {
      static const std::map<std::string, std::string> namen = {
          {"tabelle", "Tabelle"}, {"attribute", "Attribute"}, {"pk", "Primärschlüssel"}, {"fk", "Fremdschlüssel"}};
      for (const auto& k : leere_create_tests(a))
        hinweise.push_back(befund(wer + ": Die Testabfrage für " + namen.at(k) +
                                      " ist leer und gilt darum immer als bestanden, wie der Kursspieler sie zählt. Für eine Tabelle ohne " +
                                      (k == "fk" ? "Fremdschlüssel" : "diese Regel") + " ist das richtig; sonst fehlt hier eine Prüfung.",
                                  ort_aufgabe(nr)));
    }
    try {
      if (mit_test && urteil_erfolgreich(sql_testen(still, db, a, nichts, o))) {
        // It checks nothing: whoever does nothing has solved the task.
        fehler.push_back(befund(wer + ": Die Prüfung besteht schon, bevor die Musterlösung läuft. Wer nichts tut, hat die Aufgabe gelöst; die Testabfrage sollte die verlangte Änderung erkennen.", ort_aufgabe(nr)));
      }
      if (leer_text(loesung)) {
        if (mit_test) {
          std::string f = typ == "CREATE TABLE" ? "" : testfehler(db, a, o);
          if (!f.empty()) fehler.push_back(befund(wer + ": Die Testabfrage bricht ab: " + f, ort_aufgabe(nr)));
          hinweise.push_back(befund(wer + ": Ohne Musterlösung prüft „Prüfen“ nicht, ob die Aufgabe lösbar ist, und die folgenden Aufgaben sehen die Datenbank ohne ihre Änderung.", ort_aufgabe(nr)));
        }
        continue;
      }
      // A change's variants start from the database its solution found.
      const bool aenderung = varianten && mit_test && (typ == "UPDATE" || typ == "DELETE");
      if (aenderung) datenbank_kopieren(db, varianten->vorher_db);
      anweisungs_ergebnis r = sql_ausfuehren(still, loesung, db, false, o);
      if (r.fehlermeldung) {
        fehler.push_back(befund(wer + ": Die Musterlösung bricht ab: " + *r.fehlermeldung, ort_aufgabe(nr)));
        continue;
      }
      if (!geprueft) continue;
      if (typ == "SELECT") {
        const auto beurteilte = beurteilt(r);
        if (!beurteilte) {
          fehler.push_back(befund(wer + ": Die Musterlösung enthält keine Anweisung.", ort_aufgabe(nr)));
          continue;
        }
        if (beurteilte->zeilen.empty())
          hinweise.push_back(befund(wer + ": Die Musterlösung liefert keine Zeilen. Dann gilt jede Abfrage ohne Zeilen als richtig.", ort_aufgabe(nr)));
        if (!urteil_erfolgreich(sql_testen(still, db, a, r, o)))
          fehler.push_back(befund(wer + ": Die Musterlösung besteht ihre eigene Prüfung nicht (etwa weil ihr Ergebnis bei jedem Lauf anders ausfällt).", ort_aufgabe(nr)));
        const size_t hinweise_vorher = hinweise.size();
        if (zweit) zweite_pruefen(a, wer, nr, typ, r, *zweit, o, fehler, hinweise);
        // Variants of a solution that fails its own check would only repeat that error.
        if (varianten && fehler.size() == fehler_vorher)
          varianten_melden(db, *varianten, a, nr, o, zweit, hinweise.size() > hinweise_vorher, hinweise);
      } else if (mit_test && !urteil_erfolgreich(sql_testen(still, db, a, r, o))) {
        std::string f = testfehler(db, a, o);
        fehler.push_back(befund(wer + ": Nach der Musterlösung besteht die Prüfung nicht" + (f.empty() ? "." : ": " + f), ort_aufgabe(nr)));
      } else if (mit_test && typ != "CREATE TABLE" && zweit) {
        zweite_pruefen(a, wer, nr, typ, r, *zweit, o, fehler, hinweise);
      }
      if (aenderung && fehler.size() == fehler_vorher) varianten_melden(varianten->vorher_db, *varianten, a, nr, o, zweit, false, hinweise);
    } catch (const std::exception&) {
      if (!(l && l->abgebrochen())) pruef_fehler_melden("/pruefen", wer);
    }
  }
}

// The tables and their column names (letter case ignored), for the second dataset's script.
std::map<std::string, std::set<std::string>> tabellen(const std::string& db) {
  std::map<std::string, std::set<std::string>> t;
  for (const auto& e : schema_ermitteln(db)) {
    // The subscript makes the entry even for a table without readable columns, so the table still
    // counts as present. Columns go into a set, which drops their order, and types are not
    // compared: Kunde(id, Name) and kunde(name, ID) come out equal.
    auto& spalten = t[klein(e.at("name").get<std::string>())];
    for (const auto& zeile : e.at("schema"))
      if (zeile.size() > 1 && zeile[1].is_string()) spalten.insert(klein(zeile[1].get<std::string>()));
  }
  return t;
}

// What differs between the tables of both databases, in words; "" when nothing does.
std::string tabellen_unterschied(const std::string& db1, const std::string& db2) {
  auto a = tabellen(db1), b = tabellen(db2);
  std::vector<std::string> teile;
  // The first loop reports tables that are missing from the second database or differ there, the
  // second loop those found only there, so a table present in both is named at most once. Names
  // appear in lower case, as tabellen made them.
  for (const auto& [name, spalten] : a) {
    auto it = b.find(name);
    if (it == b.end()) teile.push_back("Tabelle „" + name + "“ fehlt");
    else if (it->second != spalten) teile.push_back("Tabelle „" + name + "“ hat andere Spalten");
  }
  for (const auto& [name, spalten] : b)
    if (!a.contains(name)) teile.push_back("Tabelle „" + name + "“ gibt es nur im Prüfskript");
  std::string text;
  for (const auto& t : teile) text += (text.empty() ? "" : "; ") + t;
  return text.empty() ? text : text + ".";
}

void name_pruefen(const std::string& name, const std::string& wer, const json& ort, json& fehler) {
  // The fault text is the rest of a sentence that `wer` begins, in the manner of "ist kein Text",
  // so `wer` has to be a subject such as "Der Kursname".
  std::string f = dateiname_fehler(name);
  if (!f.empty()) fehler.push_back(befund(wer + " " + f + ".", ort));
}

// The target course folder as it is now: what an export there would meet.
void ordner_pruefen(builder_kontext& k, const json& body, json& fehler, json& hinweise) {
  const std::string name = text_oder_leer(body, "kurs_name");
  if (!dateiname_fehler(name).empty()) return;
  const std::string geladen = text_oder_leer(body, "geladen_aus");
  builder_zustand& z = k.zustand;
  std::lock_guard sperre(z.mutex);
  fs::path ziel = (k.platt.system == "windows" ? pfad_aus_utf8(z.ordner) : basis_ordner(k.platt)) / pfad_aus_utf8(name);
  std::error_code ec;
  auto st = fs::symlink_status(ziel, ec);
  if (!fs::exists(st)) return;
  const json kurs_ort = json{{"art", "kurs"}};
  if (!fs::is_directory(st)) {
    fehler.push_back(befund("An der Stelle des Kursordners „" + name + "“ liegt schon eine Datei. Wählen Sie einen anderen Kursnamen.", kurs_ort));
    return;
  }
  std::vector<std::string> kursdateien;
  for (const auto& e : fs::directory_iterator(ziel, ec))
    if (auto n = utf8_aus_pfad(e.path().filename()); endet_mit(n, ".json")) kursdateien.push_back(n);
  if (!kursdateien.empty() && geladen != name) {
    fehler.push_back(befund("Im Zielordner gibt es schon einen Kursordner „" + name + "“ eines anderen Kurses. Der Export würde ihn überschreiben; wählen Sie einen anderen Kursnamen, oder laden Sie diesen Kurs, um ihn zu bearbeiten.", kurs_ort));
    return;
  }
  if (fs::exists(ziel / "progress.db", ec)) {
    std::string text = "Im Kursordner „" + name + "“ liegt ein Fortschrittsspeicher (progress.db): Dort hat schon jemand gelernt.";
    // The runner's rule for when progress follows ids, on the tasks as they will be written.
    if (aufgaben_ids(json::array({{{"aufgaben", aufgaben_liste(body)}}}))) {
      text += " " + std::string(eingaben_wandern) + ".";
    } else if (kursdateien.size() == 1) {
      try {
        json alt = kursdatei_lesen(ziel / kursdateien[0]);
        size_t alt_zahl = 0;
        for (const auto& l : alt.at("levels")) alt_zahl += l.at("aufgaben").size();
        size_t neu_zahl = aufgaben_liste(body).size();
        if (alt_zahl != neu_zahl)
          text += " Der Export ändert die Zahl der Aufgaben (" + std::to_string(alt_zahl) + " → " + std::to_string(neu_zahl) +
                  "); beim nächsten Öffnen beginnt der Kursspieler mit leerem Fortschritt und legt die bisherigen Eingaben im Kursordner beiseite.";
      } catch (const std::exception&) {
        // an unreadable course file: the plain warning says enough
      }
    }
    hinweise.push_back(befund(text, json{{"art", "level"}, {"level", 0}}));
  }
  const std::string db_name = text_oder_leer(body, "db_name");
  bool mitliefern = body.value("db_mitliefern", false);
  if (!mitliefern && !leer_text(text_oder_leer(body, "skript")) && !db_name.empty() && dateiname_fehler(db_name).empty() &&
      fs::is_regular_file(ziel / db_name, ec)) {
    hinweise.push_back(befund("Der Export entfernt die Datenbankdatei „" + db_name + "“ aus dem Kursordner. Die Lernenden bekommen eine frische Datenbank, die der Kursspieler aus dem SQL-Skript baut.", json{{"art", "datenbank"}}));
  }
}

}  // namespace

void probelauf(builder_kontext& k, const json& body, httplib::Response& res) {
  const json& aufgaben = aufgaben_liste(body);
  const json& nr_wert = body.at("aufgaben_nr");
  size_t nr = nr_wert.is_number_unsigned() ? nr_wert.get<size_t>() : 0;
  if (nr < 1 || nr > aufgaben.size()) throw server_fehler("ungültige Aufgabennummer: " + json_text(nr_wert));
  const json& a = aufgaben[nr - 1];
  const std::string& sql = body.at("sql").get_ref<const std::string&>();

  laeufe::anmeldung anmeldung = k.zustand.offene_laeufe.anmelden(body);
  lauf* const l = anmeldung.get();
  auto abgebrochen = [l] { return l && l->abgebrochen(); };
  probe_ordner ordner;
  const std::string db = ordner.db();
  if (auto f = datenbank_bauen(k, body, db, l)) {
    if (f->abgebrochen) return abgebrochen_antworten(res);
    return json_antwort(res, {{"success", false}, {"fehler", "Das SQL-Skript bricht ab."}, {"skript_fehler", skript_fehler_json(*f)}});
  }
  zweite_probe zweite = zweite_bauen(k, body, ordner, sql, l);
  if (zweite.fehler) {
    if (zweite.fehler->abgebrochen) return abgebrochen_antworten(res);
    return json_antwort(res, {{"success", false},
                              {"fehler", "Das Prüfskript (zweiter Datensatz) bricht bei Anweisung " + std::to_string(zweite.fehler->nummer) +
                                             " in Zeile " + std::to_string(zweite.fehler->zeile) + " ab: " + zweite.fehler->meldung},
                              {"pruef_skript_fehler", skript_fehler_json(*zweite.fehler)}});
  }
  stumme_konsole still;
  sql_optionen o = kurs_optionen(body);
  json vorige = json::array();
  if (l) {
    l->schritt_beginnen(lauf_schritt::aufgaben, static_cast<int>(nr));
    o.abbruch = &l->sql;
  }
  if (body.value("vorige", false)) {
    for (size_t i = 0; i + 1 < nr; ++i) {
      if (abgebrochen()) return abgebrochen_antworten(res);
      if (l) l->stand.erledigt.store(static_cast<int>(i), std::memory_order_relaxed);
      std::string loesung = text_oder_leer(aufgaben[i], "sql-loesung");
      if (!nimmt_sql(aufgaben[i]) || leer_text(loesung)) continue;
      auto r = sql_ausfuehren(still, loesung, db, false, o);
      vorige.push_back({{"aufgaben_nr", i + 1}, {"fehlermeldung", r.fehlermeldung ? json(*r.fehlermeldung) : json(nullptr)}});
    }
  }
  // Before the learner's SQL, which may change the database the variants are judged on.
  json varianten = nullptr;
  if (body.value("varianten", false) == true) {
    try {
      varianten_bilanz b = varianten_pruefen(db, ordner.datei("variante.db"), a, o, zweite.daten ? &*zweite.daten : nullptr);
      varianten = {{"zahl", b.zahl}, {"nicht_erkannt", b.unerkannt}};
    } catch (const std::exception&) {
      if (abgebrochen()) return abgebrochen_antworten(res);
      // A task the checker cannot read: its own check below says so.
      pruef_fehler_melden("/probelauf", "Varianten");
    }
  }
  // The trial is one run on a fresh database: its writes are all the second dataset replays.
  std::vector<std::string> schreibende;
  sql_optionen lerner = o;
  lerner.schreibende = &schreibende;
  anweisungs_ergebnis ergebnis = sql_ausfuehren(still, sql, db, false, lerner);
  if (zweite.daten) zweite.daten->aenderungen = schreibende;
  json test = nullptr;
  try {
    if (test_verlangt(a)) test = sql_testen(still, db, a, ergebnis, o, zweite.daten ? &*zweite.daten : nullptr);
  } catch (const std::exception& e) {
    if (abgebrochen()) return abgebrochen_antworten(res);
    return json_antwort(res, {{"success", false}, {"fehler", std::string("Die Prüfung des Kursspielers scheitert an dieser Aufgabe: ") + e.what()}});
  }
  if (abgebrochen()) return abgebrochen_antworten(res);
  json antwort = {{"success", true}, {"vorige", vorige}, {"ergebnis", ergebnis.als_json()}, {"typ", a.value("sql-typ", json(nullptr))}, {"test", test}};
  if (!varianten.is_null()) antwort["varianten"] = varianten;
  std::string text;
  try {
    text = json_text(antwort);
  } catch (const json_ohne_form&) {
    return json_antwort(res, {{"success", false}, {"fehler", "Das Ergebnis enthält einen BLOB-Wert. Der Kursspieler kann ihn nicht anzeigen und antwortet den Lernenden mit einem Fehler."}});
  }
  res.status = 200;
  res.set_content(text, "application/json");
}

void pruefen(builder_kontext& k, const json& body, httplib::Response& res) {
  const json& aufgaben = aufgaben_liste(body);
  laeufe::anmeldung anmeldung = k.zustand.offene_laeufe.anmelden(body);
  lauf* const l = anmeldung.get();
  json fehler = json::array();
  json hinweise = json::array();

  const json kurs_ort = {{"art", "kurs"}};
  const json db_ort = {{"art", "datenbank"}};
  const std::string name = text_oder_leer(body, "kurs_name");
  name_pruefen(name, "Der Kursname", kurs_ort, fehler);
  if (dateiname_fehler(name).empty()) name_pruefen(name + ".json", "Der Kursname", kurs_ort, fehler);
  // The file names the export makes from a faulty course name carry its fault; said once.
  const bool name_gut = dateiname_fehler(name).empty();
  const std::string skript_name = text_oder_leer(body, "skript_name");
  const std::string db_name = text_oder_leer(body, "db_name");
  if (name_gut || skript_name != name + ".sql") name_pruefen(skript_name, "Der Dateiname des SQL-Skripts", db_ort, fehler);
  if (name_gut || db_name != name + ".db") name_pruefen(db_name, "Der Dateiname der Datenbank", db_ort, fehler);
  if (body.contains("videos"))
    for (const auto& v : body.at("videos"))
      if (v.is_string()) name_pruefen(v.get<std::string>(), "Der Dateiname des Videos „" + v.get<std::string>() + "“", json{{"art", "videos"}}, fehler);
  ordner_pruefen(k, body, fehler, hinweise);

  json skript = nullptr;
  std::optional<varianten_lauf> varianten;
  if (!leer_text(text_oder_leer(body, "skript")) || !text_oder_leer(body, "db").empty()) {
    probe_ordner ordner;
    const std::string db = ordner.db();
    if (auto f = datenbank_bauen(k, body, db, l)) {
      if (f->abgebrochen) return abgebrochen_antworten(res);
      skript = skript_fehler_json(*f);
      fehler.push_back(befund("Das SQL-Skript bricht bei Anweisung " + std::to_string(f->nummer) + " in Zeile " +
                                  std::to_string(f->zeile) + " ab: " + f->meldung +
                                  ". Der Kursspieler baut dann nur einen Teil der Datenbank; die Aufgaben wurden nicht geprüft.",
                              json{{"art", "datenbank"}, {"zeile", f->zeile}}));
    } else {
      zweite_probe zweite = zweite_bauen(k, body, ordner, "", l);
      if (zweite.fehler && zweite.fehler->abgebrochen) return abgebrochen_antworten(res);
      if (zweite.fehler) {
        const skript_fehler& f = *zweite.fehler;
        fehler.push_back(befund("Das Prüfskript (zweiter Datensatz) bricht bei Anweisung " + std::to_string(f.nummer) + " in Zeile " +
                                    std::to_string(f.zeile) + " ab: " + f.meldung + ". Der Kursspieler prüft dann auf einem unvollständigen zweiten Datensatz.",
                                json{{"art", "datenbank"}, {"pruef_zeile", f.zeile}}));
      } else if (zweite.daten) {
        if (std::string u = tabellen_unterschied(db, zweite.daten->db); !u.empty())
          hinweise.push_back(befund("Das Prüfskript baut nicht dieselben Tabellen wie das SQL-Skript: " + u, db_ort));
      }
      // On unless the request says otherwise; the page always asks for it.
      if (body.value("varianten", true) != false) {
        varianten = varianten_lauf{ordner.datei("vorher.db"), ordner.datei("variante.db")};
      }
      aufgaben_pruefen(aufgaben, db, kurs_optionen(body), zweite.daten ? &*zweite.daten : nullptr, fehler, hinweise, l,
                       varianten ? &*varianten : nullptr);
    }
  }
  if (l && l->abgebrochen()) return abgebrochen_antworten(res);
  json_antwort(res, {{"success", true}, {"fehler", fehler}, {"hinweise", hinweise}, {"skript_fehler", skript},
                     {"varianten", varianten ? varianten->zaehlung : json::array()}});
}

void test_verlangt_route(builder_kontext&, const json& body, httplib::Response& res) {
  json test = json::array();
  // One entry per task in list order, so the page can match them by position; an entry that is not
  // an object gives false instead of failing the request.
  for (const auto& a : aufgaben_liste(body)) test.push_back(a.is_object() && test_verlangt(a));
  json_antwort(res, {{"success", true}, {"test", test}});
}

void namen_pruefen(builder_kontext&, const json& body, httplib::Response& res) {
  json fehler = json::array();
  // The answers keep the order of the names, with empty text for a name that has no fault.
  for (const auto& n : body.at("namen")) fehler.push_back(n.is_string() ? dateiname_fehler(n.get<std::string>()) : "ist kein Text");
  json_antwort(res, {{"success", true}, {"fehler", fehler}});
}
