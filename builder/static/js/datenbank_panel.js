// The database panel: the course's SQL script or database file, the check script, and trying
// either out on a scratch database.
import { el, neue_id, leeren } from "/static/element.js";
import { datei_knopf } from "./datei_knopf.js";
import { datei_als_text, groesse_text } from "./dateien.js";
import { app, geaendert, db_mitliefern } from "./zustand.js";
import { skript_fehler_text } from "./probe.js";
import { mit_stand, abgebrochen_meldung } from "./lauf.js";
import { textzeile, sql_feld, abschnitt, kopf, knopf } from "./formular.js";

// Loads a script file into `feld`'s editor; the script is then written under the name of the
// file it came from (the course key `schluessel`, shown in `name_feld`).
function skript_laden_knopf(feld, name_feld, schluessel, testid) {
  return datei_knopf("SQL-Datei laden…", {
    accept: ".sql,text/plain,application/sql", testid,
    bei_wahl: async ([datei]) => {
      const text = await datei_als_text(datei);
      feld.editor.setzen(text.replace(/\r\n?/g, "\n"));
      app.kurs[schluessel] = datei.name;
      name_feld.querySelector("input").value = datei.name;
      geaendert();
    },
  });
}

// `zeile`, `pruef_zeile`: a line of the script or of the second script to show, as the check
// names it for a failing statement.
export function datenbank_panel(zeile, pruef_zeile) {
  const k = app.kurs;
  // Whether there is a script decides what the learners get: the note below follows it, also
  // when a script is typed or loaded from a file.
  let db_zeigen = () => {};
  const skript = sql_feld({
    get t() { return app.skript_text; },
    set t(v) {
      const vorher = !!app.skript_text.trim();
      app.skript_text = v;
      if (vorher !== !!v.trim()) db_zeigen();
    },
  }, "t", {
    beschriftung: "SQL-Skript", hoehe: "22em", testid: "sql-skript-editor", schema: {}, klasse: "lang",
    hilfe: "Baut die Kursdatenbank: CREATE TABLE und INSERT, durch „;“ getrennt. Der Kursspieler führt es aus, wenn im Kursordner noch keine Datenbankdatei liegt.",
  });
  if (zeile) requestAnimationFrame(() => skript.editor.zeile_zeigen(zeile));
  const skriptname = textzeile(k, "sql-skript", {
    beschriftung: "Dateiname des Skripts", testid: "sql-skript-name", platzhalter: `${k["kurs-name"] || "Kursname"}.sql`,
    hilfe: "Leer lassen für den Kursnamen mit „.sql“. Der Name muss auf „.sql“ enden.",
  });
  const laden = skript_laden_knopf(skript, skriptname, "sql-skript", "sql-datei");
  const dbname = textzeile(k, "db-name", {
    beschriftung: "Dateiname der Datenbank", testid: "db-name", platzhalter: `${k["kurs-name"] || "Kursname"}.db`,
    hilfe: "Leer lassen für den Kursnamen mit „.db“. Der Name muss „.db“ oder „.sqlite“ enthalten.",
  });

  const db_bereich = el("div", { class: "db-datei" });
  db_zeigen = () => {
    const d = app.db;
    const mit = db_mitliefern();
    const skript_da = !!app.skript_text.trim();
    const lernende = el("p", { class: "meldung hinweis", "data-testid": "db-quelle" },
      mit ? `Die Lernenden bekommen die Datenbankdatei „${d.name}“; das Skript führt der Kursspieler dann nicht aus.`
        : skript_da ? "Die Lernenden bekommen eine frische Datenbank, die der Kursspieler aus dem SQL-Skript baut. Liegt im Kursordner noch eine alte Datenbankdatei, entfernt der Export sie."
          : "Noch gibt es weder ein SQL-Skript noch eine Datenbankdatei.");
    leeren(db_bereich,
      d ? el("div", { class: "dateizeile" + (mit ? "" : " beiseite") },
        el("span", { class: "dateiname" }, d.name), el("span", { class: "groesse" }, groesse_text(d.groesse)),
        d.aus_ordner ? el("span", { class: "marke" }, "aus dem Kursordner") : null,
        mit ? null : el("span", { class: "marke" }, "wird nicht mitgeliefert"))
        : el("p", { class: "leer" }, "Keine Datenbankdatei."),
      d && !mit ? el("p", { class: "hilfe" }, "Im geladenen Kursordner lagen Skript und Datenbankdatei. Eine solche Datei hat meist der Kursspieler aus dem Skript gebaut, und sie enthält, was dort geübt wurde; deshalb geht sie nicht mit. War sie als fertige Datenbank gedacht, liefern Sie sie mit.") : null,
      lernende,
      el("div", { class: "knopfreihe" },
        datei_knopf(d ? "Andere Datei wählen…" : "Datenbankdatei wählen…", {
          accept: ".db,.sqlite,.sqlite3,application/vnd.sqlite3,application/x-sqlite3", testid: "db-datei",
          bei_wahl: ([datei]) => {
            app.db = { name: datei.name, datei, groesse: datei.size, aus_ordner: false, mitliefern: true };
            if (!k["db-name"] && (datei.name.includes(".db") || datei.name.includes(".sqlite"))) {
              k["db-name"] = datei.name;
              dbname.querySelector("input").value = datei.name;
            }
            geaendert();
            db_zeigen();
          },
        }),
        d && !mit ? knopf("Diese Datei mitliefern", () => { d.mitliefern = true; geaendert(); db_zeigen(); }, { klasse: "knopf", testid: "db-mitliefern" }) : null,
        d && mit ? knopf("Nicht mitliefern", () => { app.db = null; geaendert(); db_zeigen(); }, { klasse: "knopf leise", testid: "db-nicht-mitliefern" }) : null),
    );
  };
  db_zeigen();

  const probe = el("div", { class: "probe-ergebnis", "aria-live": "polite", "data-testid": "skript-probe-ergebnis" });
  const pruef_probe = el("div", { class: "probe-ergebnis", "aria-live": "polite", "data-testid": "pruef-skript-probe-ergebnis" });
  const skript_fehler_zeigen = (ort, f, feld, wer) => {
    ort.replaceChildren(el("div", { class: "meldung fehler" }, skript_fehler_text(f, wer),
      el("div", {}, knopf(`Zu Zeile ${f.zeile}${wer ? " des Prüfskripts" : ""}`, () => feld.editor.zeile_zeigen(f.zeile), { klasse: "knopf klein" }))));
    feld.editor.zeile_zeigen(f.zeile);
  };
  // Runs `text` as the first script on an empty scratch database and shows in `ort` its tables
  // with their rows, or the statement that fails. `pruef_text`: the second script, run beside it
  // (only by the first run: once it has run through, the counts need only the first database).
  // `pruef`: `text` is the second script itself, tried on its own.
  const ausprobieren = async (ort, text, { pruef_text = "", pruef = false } = {}) => {
    const mit_pruef = !!pruef_text.trim();
    ort.replaceChildren(el("p", { class: "hilfe" }, mit_pruef ? "Die Skripte laufen …" : pruef ? "Das Prüfskript läuft …" : "Das Skript läuft …"));
    const lauf = (sql, zweites = "") => mit_stand("/probelauf", {
      skript: text, pruef_skript: zweites, fremdschluessel: k.fremdschluessel === true, aufgaben: [{}], aufgaben_nr: 1, sql,
    }, ort);
    try {
      const namen = await lauf("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY name", pruef_text);
      if (!namen.success) {
        if (namen.abgebrochen) ort.replaceChildren(abgebrochen_meldung("Das Ausprobieren"));
        else if (namen.skript_fehler) skript_fehler_zeigen(ort, namen.skript_fehler, pruef ? pruef_feld : skript, pruef ? "Das Prüfskript" : undefined);
        else if (namen.pruef_skript_fehler) skript_fehler_zeigen(ort, namen.pruef_skript_fehler, pruef_feld, "Das Prüfskript");
        else ort.replaceChildren(el("div", { class: "meldung fehler" }, namen.fehler));
        return;
      }
      const tabellen = namen.ergebnis.tupel[0].map(([n]) => n);
      const gezaehlt = tabellen.length ? await lauf(tabellen.map((t) => `SELECT COUNT(*) FROM "${t.replaceAll('"', '""')}"`).join(";\n")) : null;
      if (gezaehlt?.abgebrochen) {
        ort.replaceChildren(abgebrochen_meldung("Das Ausprobieren"));
        return;
      }
      const zahlen = gezaehlt ? gezaehlt.ergebnis.tupel.map((l) => l[0]?.[0]) : [];
      ort.replaceChildren(el("div", { class: "meldung erfolg" }, el("strong", {}, pruef ? "Das Prüfskript läuft fehlerfrei. " : "Das Skript läuft fehlerfrei. "),
        tabellen.length ? `Tabellen: ${tabellen.map((t, i) => `${t} (${zahlen[i]} Zeilen)`).join(", ")}.` : "Es legt aber keine Tabelle an.",
        mit_pruef ? el("p", {}, "Auch das Prüfskript läuft fehlerfrei.") : null,
        !pruef && db_mitliefern() ? el("p", {}, "Der Kursspieler nutzt allerdings die mitgelieferte Datenbankdatei und führt das Skript nicht aus.") : null));
    } catch (f) {
      ort.replaceChildren(el("div", { class: "meldung fehler" }, f.message));
    }
  };
  const probieren = knopf("Skript ausprobieren", () => ausprobieren(probe, app.skript_text, { pruef_text: app.pruef_text }),
    { testid: "skript-probe", titel: "Führt das SQL-Skript und, wenn es eines gibt, das Prüfskript im Kursbaukasten je auf einer leeren Probedatenbank aus, wie der Kursspieler es täte." });
  const pruef_probieren = knopf("Prüfskript ausprobieren", () => ausprobieren(pruef_probe, app.pruef_text, { pruef: true }),
    { testid: "pruef-skript-probe", titel: "Führt nur das Prüfskript im Kursbaukasten auf einer leeren Probedatenbank aus, wie der Kursspieler den zweiten Datensatz baut." });

  // The runner reads the key; without this switch an author could only set it by hand.
  const fk_id = neue_id();
  const fremdschluessel = el("div", { class: "schalter" },
    el("input", { type: "checkbox", id: fk_id, checked: k.fremdschluessel === true, "data-testid": "fremdschluessel",
      onchange: (e) => { if (e.target.checked) k.fremdschluessel = true; else delete k.fremdschluessel; geaendert(); } }),
    el("label", { for: fk_id }, "Fremdschlüssel durchsetzen (Zeilen, auf die andere verweisen, lassen sich nicht löschen)"));
  // Without it every statement runs and commits on its own, and BEGIN … COMMIT cannot be taught.
  const ta_id = neue_id();
  const transaktionen = el("div", { class: "schalter" },
    el("input", { type: "checkbox", id: ta_id, checked: k.transaktionen === true, "data-testid": "transaktionen",
      onchange: (e) => { if (e.target.checked) k.transaktionen = true; else delete k.transaktionen; geaendert(); } }),
    el("label", { for: ta_id }, "Transaktionen erlauben (nach BEGIN laufen die folgenden Anweisungen bis COMMIT oder ROLLBACK in derselben Transaktion; eine am Ende noch offene wird zurückgenommen)"));
  const pruef_feld = sql_feld({ get t() { return app.pruef_text; }, set t(v) { app.pruef_text = v; } }, "t", {
    beschriftung: "Prüfskript", hoehe: "14em", testid: "pruef-skript-editor", schema: {}, klasse: "lang",
    hilfe: "Baut dieselben Tabellen wie das SQL-Skript, mit anderen Zeilen. Der Kursspieler prüft jede Antwort auch dort: Wer das Ergebnis fest hinschreibt (etwa SELECT 'Emil'), besteht dann nicht. Die Lernenden sehen diese Daten nie. Leer lassen für keinen zweiten Datensatz.",
  });
  const pruefname = textzeile(k, "pruef-skript", {
    beschriftung: "Dateiname des Prüfskripts", testid: "pruef-skript-name", platzhalter: `${k["kurs-name"] || "Kursname"}-pruef.sql`,
    hilfe: "Leer lassen für den Kursnamen mit „-pruef.sql“.",
  });
  if (pruef_zeile) requestAnimationFrame(() => pruef_feld.editor.zeile_zeigen(pruef_zeile));

  return el("div", { class: "panel" },
    kopf("Datenbank", "Die Datenbank, auf der die Lernenden ihr SQL ausführen."),
    abschnitt(null, skript, el("div", { class: "knopfreihe" }, laden, probieren), probe, skriptname, fremdschluessel, transaktionen),
    abschnitt("Zweiter Datensatz für die Prüfung (freiwillig)", pruef_feld,
      el("div", { class: "knopfreihe" }, skript_laden_knopf(pruef_feld, pruefname, "pruef-skript", "pruef-datei"), pruef_probieren), pruef_probe, pruefname),
    abschnitt("Fertige Datenbankdatei (freiwillig)",
      el("p", { class: "hilfe" }, "Eine mitgelieferte Datenbankdatei nutzt der Kursspieler statt des Skripts. Ohne sie baut er die Datenbank beim ersten Öffnen aus dem Skript."),
      db_bereich, dbname),
  );
}
