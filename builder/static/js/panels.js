// The editing panels of the page: course data, texts and help, look, database, videos, one
// level, one task. Each builds its form from the course object and writes every edit straight
// back into it, so nothing is lost when the author moves to another panel.
import { el, neue_id, leeren } from "/static/element.js";
import { datei_knopf } from "./datei_knopf.js";
import { markdown_html } from "/static/markdown.js";
import { sql_editor } from "./editor.js";
import { vorschaubild_aus_datei } from "./bild.js";
import { senden } from "./netz.js";
import { datei_als_text, groesse_text } from "./dateien.js";
import {
  SQL_TYPEN, CREATE_TESTS, CREATE_VERHALTEN, create_vorlagen, alle_aufgaben, hat_sql, hat_text, hat_erd, quiz_art, wird_geprueft, test_setzen, test_gewuenscht,
  sql_setzen, text_setzen, erd_setzen, quiz_setzen, pruefschluessel_setzen, neue_aufgabe, neues_level,
  level_nummern_setzen, skript_name, db_name, schema_aus_skript,
} from "./modell.js";
import { app, geaendert, waehlen, neu_zeichnen, video_setzen, db_mitliefern } from "./zustand.js";
import { bestaetigen, melden, modal } from "/static/dialog.js";
import { probelauf as probe_senden, ergebnis_zeigen, urteil_zeigen, urteil_kasten, skript_fehler_text } from "./probe.js";
import { diagramm_urteil } from "/static/urteil_texte.js";
import { mit_stand, abgebrochen_meldung } from "./lauf.js";
import { varianten_text } from "./pruefung.js";
import { loeschen_merken } from "./rueckgaengig.js";
import { aufgaben_speichern, aufgaben_einlesen, als_neue_aufgabe } from "./aufgaben_datei.js";


// ---------------------------------------------------------------- form pieces

function feld(beschriftung, eingabe, hilfe, id) {
  return el("div", { class: "feld" },
    el("label", { for: id }, beschriftung),
    eingabe,
    hilfe ? el("p", { class: "hilfe" }, hilfe) : null);
}

function textzeile(obj, schluessel, { beschriftung, hilfe, platzhalter, testid, bei } = {}) {
  const id = neue_id();
  const eingabe = el("input", {
    id, type: "text", value: typeof obj[schluessel] === "string" ? obj[schluessel] : "",
    placeholder: platzhalter, "data-testid": testid, autocomplete: "off",
    oninput: () => { obj[schluessel] = eingabe.value; geaendert(); bei?.(eingabe.value); },
  });
  return feld(beschriftung, eingabe, hilfe, id);
}

function textbereich(obj, schluessel, { beschriftung, hilfe, zeilen = 4, platzhalter, testid, klasse } = {}) {
  const id = neue_id();
  const eingabe = el("textarea", {
    id, rows: zeilen, placeholder: platzhalter, "data-testid": testid, class: klasse, spellcheck: klasse === "code" ? "false" : null,
    value: typeof obj[schluessel] === "string" ? obj[schluessel] : "",
    oninput: () => { obj[schluessel] = eingabe.value; geaendert(); },
  });
  return feld(beschriftung, eingabe, hilfe, id);
}

// Markdown with a live preview beside it, rendered as the runner renders it. A loaded value
// that is not text is kept as it is unless the author chooses to replace it. `leer_weg`: an
// optional key that an emptied field removes, so the course file stays as it was.
function markdown_feld(obj, schluessel, { beschriftung, hilfe, zeilen = 6, testid, leer_weg = false }) {
  const wert = obj[schluessel];
  if (wert != null && typeof wert !== "string") {
    return el("div", { class: "feld" },
      el("span", { class: "beschriftung" }, beschriftung),
      el("p", { class: "hinweis" }, "Dieser Eintrag der Kursdatei ist kein Text. Er bleibt unverändert erhalten, bis Sie ihn durch Text ersetzen."),
      el("button", { type: "button", class: "knopf klein", onclick: () => { obj[schluessel] = ""; geaendert(); neu_zeichnen(); } }, "Durch Text ersetzen"));
  }
  const id = neue_id();
  const vorschau = el("div", { class: "vorschau markdown", "aria-label": "Vorschau" });
  const zeigen = (t) => {
    vorschau.innerHTML = markdown_html(t);
    if (!t.trim()) vorschau.append(el("span", { class: "leer" }, "Die Vorschau erscheint hier."));
  };
  let warten = 0;
  const eingabe = el("textarea", {
    id, rows: zeilen, "data-testid": testid, value: wert ?? "",
    oninput: () => {
      if (leer_weg && !eingabe.value.trim()) delete obj[schluessel];
      else obj[schluessel] = eingabe.value;
      geaendert();
      clearTimeout(warten);
      warten = setTimeout(() => zeigen(eingabe.value), 120);
    },
  });
  zeigen(wert ?? "");
  return el("div", { class: "feld" },
    el("label", { for: id }, beschriftung, el("span", { class: "md-marke", title: "Markdown: **fett**, *kursiv*, `Code`, Listen mit -, Überschriften mit #" }, "Markdown")),
    el("div", { class: "md-paar" }, eingabe, vorschau),
    hilfe ? el("p", { class: "hilfe" }, hilfe) : null);
}

// `still`: the text is the page's own (a trial input), not part of the course.
function sql_feld(obj, schluessel, { beschriftung, hilfe, hoehe = "5em", testid, schema, klasse = "", still = false }) {
  const halter = el("div", { class: `sql-halter ${klasse}`, "data-testid": testid });
  const ed = sql_editor(halter, {
    wert: typeof obj[schluessel] === "string" ? obj[schluessel] : "",
    bei_aenderung: (t) => { obj[schluessel] = t; if (!still) geaendert(); },
    schema: schema ?? schema_aus_skript(app.skript_text),
    hoehe,
    beschriftung,
  });
  const knoten = el("div", { class: "feld" }, el("span", { class: "beschriftung" }, beschriftung), halter, hilfe ? el("p", { class: "hilfe" }, hilfe) : null);
  knoten.editor = ed;
  return knoten;
}

function abschnitt(titel, ...inhalt) {
  return el("section", { class: "karte" }, titel ? el("h3", {}, titel) : null, ...inhalt);
}

function kopf(titel, unterzeile, ...knoepfe) {
  return el("div", { class: "panel-kopf" },
    el("div", {}, el("h2", {}, titel), unterzeile ? el("p", { class: "unterzeile" }, unterzeile) : null),
    el("div", { class: "knopfreihe" }, ...knoepfe));
}

function knopf(text, bei, { klasse = "knopf", titel, testid, aus } = {}) {
  return el("button", { type: "button", class: klasse, title: titel, onclick: bei, "data-testid": testid, disabled: aus || null }, text);
}

// ---------------------------------------------------------------- course data

// The builder program's rule for names that become files or folders, for each of `namen`:
// what is wrong ("" for nothing). Without an answer, nothing is said.
async function namensfehler_erfragen(namen) {
  try {
    return (await senden("/namen-pruefen", { namen })).fehler;
  } catch {
    return namen.map(() => "");
  }
}

export function kurs_panel() {
  const k = app.kurs;
  const namensmeldung = el("p", { class: "feldmeldung", "aria-live": "polite", "data-testid": "kursname-meldung" });
  let frage = 0;
  const name_pruefen = async (n) => {
    const nummer = ++frage;
    const fehler = n ? await namensfehler_erfragen([n, `${n}.json`]) : ["", ""];
    if (nummer !== frage) return;
    const text = fehler[0] || fehler[1];
    namensmeldung.className = "feldmeldung" + (text ? " fehler" : "");
    namensmeldung.textContent = text ? `Der Kursname ${text}.` : n ? `Exportiert wird in den Ordner „${n}“ mit der Kursdatei „${n}.json“.` : "";
  };
  const name = textzeile(k, "kurs-name", {
    beschriftung: "Kursname", testid: "kurs-name", platzhalter: "z. B. SQL-Grundlagen",
    hilfe: "Der Name steht über dem Kurs und in der Kursliste. Er wird auch der Name des Kursordners, darf also keines der Zeichen < > : \" / \\ | ? * enthalten und nicht auf Punkt oder Leerzeichen enden, weil Kurse auf jedem System laufen sollen.",
    bei: name_pruefen,
  });
  name.append(namensmeldung);
  name_pruefen(k["kurs-name"]);

  const bild = el("div", { class: "bildfeld" });
  const bild_zeigen = () => {
    const v = k["vorschaubild"];
    bild.replaceChildren(
      typeof v === "string" && v ? el("img", { src: v, alt: "Vorschaubild", class: "vorschaubild" }) : el("div", { class: "bild-leer" }, "Kein Vorschaubild"),
      el("div", { class: "knopfreihe" },
        datei_knopf(v ? "Anderes Bild wählen…" : "Bild wählen…", {
          accept: "image/*", testid: "vorschaubild-datei",
          bei_wahl: async ([datei]) => {
            try {
              k["vorschaubild"] = await vorschaubild_aus_datei(datei);
              geaendert();
              bild_zeigen();
            } catch {
              melden("Bild nicht lesbar", `„${datei.name}“ ist kein Bild, das der Browser öffnen kann.`);
            }
          },
        }),
        v ? knopf("Entfernen", () => { k["vorschaubild"] = ""; geaendert(); bild_zeigen(); }, { klasse: "knopf leise" }) : null),
    );
  };
  bild_zeigen();

  return el("div", { class: "panel" },
    kopf("Kursdaten", "Was Lernende in der Kursliste und über dem Kurs sehen."),
    abschnitt(null,
      name,
      textbereich(k, "kurz-beschreibung", { beschriftung: "Kurzbeschreibung", zeilen: 3, testid: "kurz-beschreibung", hilfe: "Ein, zwei Sätze für die Kursliste, ohne Formatierung." }),
      el("div", { class: "feld" }, el("span", { class: "beschriftung" }, "Vorschaubild"), bild,
        el("p", { class: "hilfe" }, "Erscheint in der Kursliste. Große Bilder werden auf 640 Pixel Breite verkleinert, damit die Kursdatei klein bleibt."))),
    abschnitt("Über die Datenbank",
      markdown_feld(k, "db-erklaerung", { beschriftung: "Erklärung der Datenbank", testid: "db-erklaerung", hilfe: "Was die Tabellen bedeuten; die Lernenden können es jederzeit aufrufen." })),
    abschnitt("Lizenz",
      markdown_feld(k, "lizenztext", { beschriftung: "Lizenztext", zeilen: 3, testid: "lizenztext", hilfe: "Unter welchen Bedingungen der Kursinhalt genutzt werden darf." })),
  );
}

export function texte_panel() {
  const k = app.kurs;
  return el("div", { class: "panel" },
    kopf("Hilfetexte", "Nachschlagetexte, die die Lernenden im Kurs jederzeit öffnen können."),
    abschnitt(null, markdown_feld(k, "sql-hilfe", { beschriftung: "SQL-Hilfe", zeilen: 10, testid: "sql-hilfe", hilfe: "Zum Beispiel die wichtigsten Befehle mit kurzen Beispielen." })),
    abschnitt(null, markdown_feld(k, "erd-hilfe", { beschriftung: "Hilfe zu ER-Diagrammen", zeilen: 10, testid: "erd-hilfe", hilfe: "Wie man ein ER-Diagramm in Mermaid schreibt, etwa: erDiagram, KUNDE ||--o{ BESTELLUNG : gibt_auf" })),
  );
}

export function aussehen_panel() {
  const k = app.kurs;
  return el("div", { class: "panel" },
    kopf("Aussehen", "Eigene Stilregeln (CSS) für die Kursseite."),
    abschnitt(null,
      textbereich(k, "custom-css", {
        beschriftung: "Eigenes CSS", zeilen: 16, klasse: "code", testid: "custom-css",
        platzhalter: "h1 { color: #1d4ed8; }",
        hilfe: "Der Kursspieler entfernt die Zeilenumbrüche. Schreiben Sie Kommentare deshalb als /* … */, nie als // …",
      })),
  );
}

// ---------------------------------------------------------------- database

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

// ---------------------------------------------------------------- videos

function video_nutzer(name) {
  const nutzer = [];
  alle_aufgaben(app.kurs).forEach((a, i) => { if ((Array.isArray(a.videos) ? a.videos : []).includes(name)) nutzer.push(i + 1); });
  return nutzer;
}

async function videos_hinzufuegen(dateien) {
  const neu = [];
  for (const datei of dateien) {
    if (app.videos.has(datei.name) && !(await bestaetigen({ titel: "Video ersetzen?", inhalt: `Der Kurs hat schon ein Video „${datei.name}“. Soll die neue Datei es ersetzen?`, ja: "Ersetzen" }))) continue;
    video_setzen(datei.name, { datei, aus_ordner: false });
    neu.push(datei.name);
  }
  if (neu.length) geaendert();
  return neu;
}

// A loaded video is a data URL; as a blob the player can seek in it without copying the text.
function video_zeigen(name, v) {
  let blob = v.datei;
  if (!blob) {
    const i = v.data_url.indexOf("base64,");
    const roh = atob(v.data_url.slice(i + 7));
    const bytes = new Uint8Array(roh.length);
    for (let j = 0; j < roh.length; j++) bytes[j] = roh.charCodeAt(j);
    blob = new Blob([bytes]);
  }
  const url = URL.createObjectURL(blob);
  const d = modal(name, el("video", { src: url, controls: true, class: "video-vorschau" }),
    [el("button", { type: "button", class: "knopf haupt", onclick: () => d.close() }, "Schließen")], { breit: true });
  d.addEventListener("close", () => URL.revokeObjectURL(url));
}

// A video's title travels in every task that shows it ("video-titel": file name -> title), so
// the runner's page can use it as the caption; the page holds the title once, for all of them.
function video_titel(name) {
  if (app.video_titel?.has(name)) return app.video_titel.get(name);
  for (const a of alle_aufgaben(app.kurs)) {
    const t = a["video-titel"]?.[name];
    if (typeof t === "string") return t;
  }
  return "";
}

function video_titel_eintragen(a, name) {
  const titel = video_titel(name);
  const karte = a["video-titel"] && typeof a["video-titel"] === "object" ? a["video-titel"] : {};
  if (titel) karte[name] = titel;
  else delete karte[name];
  if (Object.keys(karte).length) a["video-titel"] = karte;
  else delete a["video-titel"];
}

function video_titel_setzen(name, titel) {
  (app.video_titel ??= new Map()).set(name, titel.trim());
  for (const a of alle_aufgaben(app.kurs)) {
    if (Array.isArray(a.videos) && a.videos.includes(name)) video_titel_eintragen(a, name);
  }
}

export function videos_panel() {
  const zeilen = [...app.videos.entries()].map(([name, v]) => {
    const nutzer = video_nutzer(name);
    const titel = el("input", {
      type: "text", value: video_titel(name), placeholder: "Titel (sonst der Dateiname)", "aria-label": `Titel von ${name}`, "data-testid": "video-titel",
      oninput: () => { video_titel_setzen(name, titel.value); geaendert(); },
    });
    return el("li", { class: "dateizeile" },
      el("span", { class: "dateiname" }, name),
      titel,
      el("span", { class: "groesse" }, groesse_text(v.groesse)),
      el("span", { class: "nutzer" }, nutzer.length ? `in Aufgabe ${nutzer.join(", ")}` : "in keiner Aufgabe"),
      knopf("Ansehen", () => video_zeigen(name, v), { klasse: "knopf leise" }),
      knopf("Entfernen", async () => {
        const text = nutzer.length ? `Das Video wird auch aus Aufgabe ${nutzer.join(", ")} entfernt.` : "Das Video wird aus dem Kurs entfernt.";
        if (!(await bestaetigen({ titel: `„${name}“ entfernen?`, inhalt: `${text} Liegt die Datei schon im Kursordner, bleibt sie dort, bis Sie sie von Hand löschen.`, ja: "Entfernen" }))) return;
        app.videos.delete(name);
        for (const a of alle_aufgaben(app.kurs)) {
          if (Array.isArray(a.videos) && a.videos.includes(name)) {
            a.videos = a.videos.filter((n) => n !== name);
            if (a["video-titel"]?.[name] !== undefined) {
              delete a["video-titel"][name];
              if (!Object.keys(a["video-titel"]).length) delete a["video-titel"];
            }
          }
        }
        geaendert();
        neu_zeichnen();
      }, { klasse: "knopf leise" }));
  });
  return el("div", { class: "panel" },
    kopf("Videos", "Die Videodateien des Kurses. Jede Aufgabe kann eines oder mehrere davon zeigen."),
    abschnitt(null,
      zeilen.length ? el("ul", { class: "dateiliste" }, zeilen) : el("p", { class: "leer" }, "Der Kurs hat noch keine Videos."),
      el("div", { class: "knopfreihe" }, datei_knopf("Videos hinzufügen…", {
        accept: "video/*", mehrere: true, testid: "videos-datei",
        bei_wahl: async (d) => { if ((await videos_hinzufuegen(d)).length) neu_zeichnen(); },
      })),
      el("p", { class: "hilfe" }, "Gut geeignet sind MP4-Dateien (H.264) oder WebM; die spielt jeder Browser ab.")),
  );
}

// ---------------------------------------------------------------- levels

function verschieben(liste, von, nach) {
  const [x] = liste.splice(von, 1);
  liste.splice(nach, 0, x);
}

export function level_hinzufuegen() {
  const k = app.kurs;
  k.levels.push(neues_level(k.levels.length + 1));
  level_nummern_setzen(k);
  geaendert();
  waehlen({ art: "level", level: k.levels.length - 1 });
}

export function aufgabe_hinzufuegen(li) {
  const k = app.kurs;
  k.levels[li].aufgaben.push(neue_aufgabe());
  level_nummern_setzen(k);
  geaendert();
  waehlen({ art: "aufgabe", level: li, aufgabe: k.levels[li].aufgaben.length - 1 });
}

function aufgaben_abzeichen(a) {
  const teile = [];
  if (hat_sql(a)) teile.push(el("span", { class: "abzeichen sql" }, a["sql-typ"] ?? "SQL"));
  if (quiz_art(a)) teile.push(el("span", { class: "abzeichen quiz" }, quiz_art(a) === "multiple-choice" ? "Auswahl" : "Quiz"));
  if (hat_text(a)) teile.push(el("span", { class: "abzeichen text" }, "Text"));
  if (hat_erd(a)) teile.push(el("span", { class: "abzeichen erd" }, "ERD"));
  if ((Array.isArray(a.videos) ? a.videos : []).length) teile.push(el("span", { class: "abzeichen video" }, "Video"));
  return teile;
}
export { aufgaben_abzeichen };

export function level_panel(li) {
  const k = app.kurs;
  const level = k.levels[li];
  const erste = k.levels.slice(0, li).reduce((s, l) => s + l.aufgaben.length, 0);
  const titel_h2 = el("h2", {}, `Level ${li + 1}`);
  const aufgaben = level.aufgaben.map((a, ai) => el("li", {},
    el("button", { type: "button", class: "aufgaben-zeile", onclick: () => waehlen({ art: "aufgabe", level: li, aufgabe: ai }) },
      el("span", { class: "nr" }, erste + ai + 1),
      el("span", { class: "titel" }, a.titel?.trim() || "(ohne Titel)"),
      el("span", { class: "abzeichen-reihe" }, aufgaben_abzeichen(a)))));
  return el("div", { class: "panel" },
    el("div", { class: "panel-kopf" },
      el("div", {}, titel_h2, el("p", { class: "unterzeile" }, `${level.aufgaben.length} ${level.aufgaben.length === 1 ? "Aufgabe" : "Aufgaben"}`)),
      el("div", { class: "knopfreihe" },
        knopf("↑", () => { verschieben(k.levels, li, li - 1); level_nummern_setzen(k); geaendert(); waehlen({ art: "level", level: li - 1 }); }, { titel: "Level nach oben", aus: li === 0, klasse: "knopf symbol" }),
        knopf("↓", () => { verschieben(k.levels, li, li + 1); level_nummern_setzen(k); geaendert(); waehlen({ art: "level", level: li + 1 }); }, { titel: "Level nach unten", aus: li === k.levels.length - 1, klasse: "knopf symbol" }),
        knopf("Level löschen", () => {
          const n = level.aufgaben.length;
          k.levels.splice(li, 1);
          level_nummern_setzen(k);
          geaendert();
          waehlen(k.levels.length ? { art: "level", level: Math.max(0, li - 1) } : { art: "kurs" });
          const warnung = n && app.basis ? " Die Zahl der Aufgaben hat sich geändert: Lernende, die den Kurs schon bearbeitet haben, beginnen nach dem Export ohne ihre gespeicherten Eingaben." : "";
          loeschen_merken(`Level ${li + 1} wurde gelöscht${n ? `, mit ${n === 1 ? "seiner Aufgabe" : `seinen ${n} Aufgaben`}` : ""}.${warnung}`, () => {
            k.levels.splice(Math.min(li, k.levels.length), 0, level);
            level_nummern_setzen(k);
            geaendert();
            waehlen({ art: "level", level: k.levels.indexOf(level) });
          });
        }, { klasse: "knopf gefahr", testid: "level-loeschen" }))),
    abschnitt(null,
      textzeile(level, "titel", { beschriftung: "Titel des Levels", testid: "level-titel", platzhalter: "z. B. Erste Abfragen" }),
      markdown_feld(level, "beschreibung", { beschriftung: "Beschreibung (freiwillig)", zeilen: 4, testid: "level-beschreibung" })),
    abschnitt("Aufgaben",
      aufgaben.length ? el("ol", { class: "aufgabenliste" }, aufgaben) : el("p", { class: "leer" }, "Dieses Level hat noch keine Aufgaben."),
      el("div", { class: "knopfreihe" },
        knopf("+ Aufgabe hinzufügen", () => aufgabe_hinzufuegen(li), { klasse: "knopf haupt", testid: "aufgabe-hinzufuegen" }),
        level.aufgaben.length ? knopf("Aufgaben als Datei speichern", () => aufgaben_speichern(level.aufgaben, level.titel || `Level ${li + 1}`), { testid: "level-aufgaben-speichern", titel: "Alle Aufgaben dieses Levels in eine Datei, die ein anderer Kurs einfügen kann." }) : null,
        datei_knopf("Aufgaben aus Datei einfügen…", {
          accept: ".txt,.json,application/json,text/plain", testid: "aufgaben-datei",
          bei_wahl: async ([datei]) => {
            try {
              const neu = await aufgaben_einlesen(datei);
              const a = await senden("/test-verlangt", { aufgaben: neu });
              neu.forEach((x, i) => test_setzen(x, a.test[i]));
              level.aufgaben.push(...neu);
              level_nummern_setzen(k);
              geaendert();
              neu_zeichnen();
            } catch (f) {
              melden("Aufgaben nicht eingefügt", f.message);
            }
          },
        }))),
  );
}

// ---------------------------------------------------------------- tasks

function aufgabe_verschieben(li, ai, richtung) {
  const k = app.kurs;
  const liste = k.levels[li].aufgaben;
  let ziel;
  if (richtung < 0 && ai > 0) { verschieben(liste, ai, ai - 1); ziel = { level: li, aufgabe: ai - 1 }; }
  else if (richtung > 0 && ai < liste.length - 1) { verschieben(liste, ai, ai + 1); ziel = { level: li, aufgabe: ai + 1 }; }
  else if (richtung < 0 && li > 0) { const [a] = liste.splice(ai, 1); k.levels[li - 1].aufgaben.push(a); ziel = { level: li - 1, aufgabe: k.levels[li - 1].aufgaben.length - 1 }; }
  else if (richtung > 0 && li < k.levels.length - 1) { const [a] = liste.splice(ai, 1); k.levels[li + 1].aufgaben.unshift(a); ziel = { level: li + 1, aufgabe: 0 }; }
  else return;
  level_nummern_setzen(k);
  geaendert();
  waehlen({ art: "aufgabe", ...ziel });
}

function antwortliste(a, schluessel, { beschriftung, testid, klasse }) {
  const liste = a[schluessel];
  const ul = el("ul", { class: `antworten ${klasse}`, "data-testid": testid });
  const zeichnen = () => {
    ul.replaceChildren(...liste.map((text, i) => {
      const eingabe = el("input", {
        type: "text", value: typeof text === "string" ? text : JSON.stringify(text), "aria-label": `${beschriftung} ${i + 1}`,
        oninput: () => { liste[i] = eingabe.value; geaendert(); },
      });
      return el("li", {}, eingabe, knopf("✕", () => { liste.splice(i, 1); geaendert(); zeichnen(); }, { klasse: "knopf symbol leise", titel: "Antwort entfernen" }));
    }));
  };
  zeichnen();
  const neu = knopf("+ Antwort", () => {
    liste.push("");
    geaendert();
    zeichnen();
    ul.lastElementChild?.querySelector("input")?.focus();
  }, { klasse: "knopf klein", testid: `${testid}-neu` });
  return el("div", { class: "feld antwortfeld" }, el("span", { class: "beschriftung" }, beschriftung), ul, neu);
}

const PRUEF_TEXTE = {
  SELECT: "Die Musterlösung läuft auf derselben Datenbank; das Ergebnis der Lernenden muss mit ihrem übereinstimmen.",
  INSERT: "Läuft nach dem SQL der Lernenden. Bestanden, wenn jede Ergebnisliste der Testabfrage mindestens eine Zeile hat, also die eingefügten Daten gefunden werden.",
  DELETE: "Läuft nach dem SQL der Lernenden. Bestanden, wenn jede Ergebnisliste der Testabfrage leer ist, also die gelöschten Zeilen fehlen.",
  UPDATE: "Läuft nach dem SQL der Lernenden. Bestanden, wenn jeder zurückgegebene Wert 1 ist, zum Beispiel: SELECT preis = 9.99 FROM artikel WHERE nr = 3;",
};


// The check policy of a SELECT task ("pruefung"): each control at its first choice is the
// usual rule and leaves its member out; a policy with no member left goes, so a task with the
// usual rules stays as it was.
const REGEL_WAHL = [
  ["reihenfolge", "Reihenfolge der Zeilen", [["", "zählt, wenn die Musterlösung ORDER BY hat"], ["streng", "zählt immer"], ["egal", "zählt nie"]]],
  ["spaltennamen", "Spaltennamen", [["", "zählen nicht"], ["streng", "wie in der Musterlösung (Groß/klein egal)"]]],
];

function regel_setzen(a, schluessel, wert) {
  const p = a.pruefung && typeof a.pruefung === "object" && !Array.isArray(a.pruefung) ? { ...a.pruefung } : {};
  if (wert === "" || wert === null) delete p[schluessel];
  else p[schluessel] = wert;
  if (Object.keys(p).length) a.pruefung = p;
  else delete a.pruefung;
  geaendert();
}

function regel_felder(a) {
  const p = a.pruefung && typeof a.pruefung === "object" ? a.pruefung : {};
  const zeile = (schluessel, beschriftung, wahl) => {
    const id = neue_id();
    return feld(beschriftung, el("select", { id, "data-testid": `pruefung-${schluessel}`, onchange: (e) => regel_setzen(a, schluessel, e.target.value) },
      wahl.map(([w, t]) => el("option", { value: w, selected: (wahl.some(([x]) => x === p[schluessel]) ? p[schluessel] : "") === w || null }, t))), null, id);
  };
  const stellen_id = neue_id();
  const stellen = el("input", {
    id: stellen_id, type: "number", min: 0, max: 15, step: 1, "data-testid": "pruefung-nachkommastellen", placeholder: "genau",
    value: Number.isInteger(p.nachkommastellen) ? String(p.nachkommastellen) : "",
    oninput: () => {
      const n = stellen.value.trim() === "" ? null : Number(stellen.value);
      regel_setzen(a, "nachkommastellen", Number.isInteger(n) && n >= 0 && n <= 15 ? n : null);
    },
  });
  return el("div", { class: "regeln", "data-testid": "pruefregeln" },
    el("span", { class: "beschriftung" }, "Prüfregeln"),
    ...REGEL_WAHL.map(([s, b, w]) => zeile(s, b, w)),
    feld("Kommazahlen runden auf Nachkommastellen", stellen, "Leer: Kommazahlen müssen genau gleich sein. Mit einer Zahl werden beide Ergebnisse vorher gerundet. Die Lernenden sehen die Regeln über dem Editor.", stellen_id));
}

function sql_karte(a) {
  const an = hat_sql(a);
  const inhalt = el("div", { class: "karten-inhalt" });
  const pruefbereich = el("div", {});
  const pruef_zeichnen = () => {
    const typ = a["sql-typ"];
    pruefbereich.replaceChildren();
    if (!wird_geprueft(a)) {
      pruefbereich.append(el("p", { class: "hilfe" }, "Die Lernenden sehen das Ergebnis ihres SQL, aber kein Urteil."));
      return;
    }
    if (typ === "SELECT") {
      pruefbereich.append(sql_feld(a, "sql-loesung", { beschriftung: "Musterlösung", testid: "sql-loesung", hilfe: PRUEF_TEXTE.SELECT }), regel_felder(a));
    } else if (typ === "INSERT" || typ === "DELETE" || typ === "UPDATE") {
      pruefbereich.append(sql_feld(a, "test-abfrage", { beschriftung: "Testabfrage", testid: "test-abfrage", hilfe: PRUEF_TEXTE[typ] }));
    } else if (typ === "CREATE TABLE") {
      pruefbereich.append(el("p", { class: "hilfe" }, "Vier Testabfragen laufen nach dem SQL der Lernenden; jede besteht, wenn sie fehlerfrei läuft und Zeilen liefert."));
      const felder = CREATE_TESTS.map(([k, t]) => sql_feld(a, k, { beschriftung: `Test: ${t}`, testid: k, hoehe: "3.5em" }));
      pruefbereich.append(...felder);
      pruefbereich.append(el("div", { class: "knopfreihe" }, knopf("Beispiele in leere Tests einsetzen", () => {
        const vorlagen = create_vorlagen(a["sql-loesung"]);
        CREATE_TESTS.forEach(([k], i) => { if (!a[k]?.trim()) felder[i].editor.setzen(vorlagen[k]); });
      }, { klasse: "knopf klein", titel: "Setzt Beispielabfragen für die Tabelle der Musterlösung ein (ohne Musterlösung für eine Tabelle „tabelle“); passen Sie sie an." })));
      pruefbereich.append(el("p", { class: "hilfe" }, "Freiwillig, und besser als Text zu vergleichen: Anweisungen, die nach dem SQL der Lernenden auf einer Kopie der Datenbank laufen. Jede der ersten Liste muss gelingen (eine SELECT-Abfrage muss eine Zeile liefern), jede der zweiten muss an einer Regel der Tabelle scheitern (CHECK, NOT NULL, UNIQUE, Schlüssel). So besteht CHECK (0 < wert) ebenso wie CHECK (wert > 0)."));
      pruefbereich.append(...CREATE_VERHALTEN.map(([k, t]) => sql_feld(a, k, { beschriftung: t, testid: k, hoehe: "4.5em" })));
    }
    if (typ !== "SELECT" && SQL_TYPEN.includes(typ)) {
      pruefbereich.append(sql_feld(a, "sql-loesung", {
        beschriftung: "Musterlösung (freiwillig)", testid: "sql-loesung",
        hilfe: "Der Kursspieler liest sie nicht. „Prüfen“ führt sie aus, um zu sehen, ob die Prüfung danach besteht, und die folgenden Aufgaben sehen die Datenbank so, wie sie sie hinterlässt (auch im Probelauf „wie nach den vorigen Aufgaben“).",
      }));
    }
  };
  const typ_gruppe = neue_id();
  const typ_wahl = el("div", { class: "segmente", role: "radiogroup", "aria-label": "Art der Anweisung" },
    SQL_TYPEN.map((t) => {
      const id = neue_id();
      return el("span", {},
        el("input", { type: "radio", name: typ_gruppe, id, value: t, checked: a["sql-typ"] === t,
          onchange: () => { a["sql-typ"] = t; pruefschluessel_setzen(a); geaendert(); pruef_zeichnen(); } }),
        el("label", { for: id, "data-testid": `sql-typ-${t}` }, t));
    }));
  const pruefen_id = neue_id();
  const pruefen = el("div", { class: "schalter" },
    el("input", { type: "checkbox", id: pruefen_id, checked: wird_geprueft(a), "data-testid": "sql-test",
      onchange: (e) => { a["sql-test"] = e.target.checked; test_setzen(a, e.target.checked); pruefschluessel_setzen(a); geaendert(); pruef_zeichnen(); } }),
    el("label", { for: pruefen_id }, "Automatisch prüfen"));
  if (an) {
    inhalt.append(
      el("div", { class: "feld" }, el("span", { class: "beschriftung" }, "Art der Anweisung"), typ_wahl),
      pruefen, pruefbereich,
      sql_feld(a, "sql-nutzereingabe", { beschriftung: "SQL, mit dem der Editor beginnt (freiwillig)", testid: "sql-nutzereingabe", hilfe: "Zum Beispiel ein Gerüst wie „SELECT … FROM kunde;“. Leer lassen für einen leeren Editor." }),
      probelauf(a));
    pruef_zeichnen();
  }
  return eingabe_karte("SQL-Editor", "Die Lernenden schreiben SQL und führen es auf der Kursdatenbank aus.", an, "sql-an",
    (wert) => { sql_setzen(a, wert); geaendert(); neu_zeichnen(); }, inhalt);
}

// What the author typed to try a task, kept per task while the page is open; never exported.
const probe_eingaben = new WeakMap();

function probelauf(a) {
  if (!probe_eingaben.has(a)) probe_eingaben.set(a, { text: typeof a["sql-nutzereingabe"] === "string" ? a["sql-nutzereingabe"] : "", vorige: false, varianten: false });
  const eingabe = probe_eingaben.get(a);
  const ergebnis = el("div", { class: "probe-ergebnis", "aria-live": "polite", "data-testid": "probe-ergebnis" });
  const los = async () => {
    const nr = alle_aufgaben(app.kurs).indexOf(a) + 1;
    ergebnis.replaceChildren(el("p", { class: "hilfe" }, "Die Probedatenbank wird aufgebaut …"));
    let antwort;
    try {
      antwort = await probe_senden(nr, eingabe.text, eingabe.vorige, ergebnis, eingabe.varianten);
    } catch (f) {
      ergebnis.replaceChildren(el("div", { class: "meldung fehler" }, f.message));
      return;
    }
    if (antwort.abgebrochen) {
      ergebnis.replaceChildren(abgebrochen_meldung("Der Probelauf"));
      return;
    }
    if (!antwort.success) {
      const f = antwort.skript_fehler ?? antwort.pruef_skript_fehler;
      const pruef = !antwort.skript_fehler;
      ergebnis.replaceChildren(el("div", { class: "meldung fehler", "data-testid": "probe-fehler" },
        f ? skript_fehler_text(f, pruef ? "Das Prüfskript" : undefined) : antwort.fehler,
        f ? el("div", {}, knopf(`Zu Zeile ${f.zeile} des ${pruef ? "Prüfskripts" : "Skripts"}`,
          () => waehlen(pruef ? { art: "datenbank", pruef_zeile: f.zeile } : { art: "datenbank", zeile: f.zeile }), { klasse: "knopf klein" })) : null));
      return;
    }
    const vorige_fehler = antwort.vorige.filter((v) => v.fehlermeldung);
    leeren(ergebnis,
      eingabe.vorige ? el("p", { class: "hilfe" }, antwort.vorige.length
        ? `Vorher liefen die Musterlösungen von Aufgabe ${antwort.vorige.map((v) => v.aufgaben_nr).join(", ")}.`
        : "Keine der vorigen Aufgaben hat eine Musterlösung; die Datenbank ist, wie das Skript sie baut.") : null,
      vorige_fehler.length ? el("div", { class: "meldung fehler" }, vorige_fehler.map((v) => el("p", {}, `Die Musterlösung von Aufgabe ${v.aufgaben_nr} bricht ab: ${v.fehlermeldung}`))) : null,
      urteil_zeigen(antwort, a),
      antwort.varianten ? el("div", { class: "probe-varianten", "data-testid": "probe-varianten" },
        el("p", {}, `Abwandlungen der Musterlösung: ${varianten_text({ zahl: antwort.varianten.zahl, nicht_erkannt: antwort.varianten.nicht_erkannt.length })}.`),
        antwort.varianten.nicht_erkannt.length ? el("ul", { class: "befunde hinweise" }, antwort.varianten.nicht_erkannt.map((t) => el("li", { class: "variante" }, t))) : null) : null,
      el("h4", {}, "SQL der Lernenden"),
      ergebnis_zeigen(antwort.ergebnis));
  };
  const vorige_id = neue_id();
  const varianten_id = neue_id();
  return el("div", { class: "probelauf" },
    el("h4", {}, "Probelauf"),
    el("p", { class: "hilfe" }, "Der Kursbaukasten führt das SQL, das Lernende schreiben könnten, auf einer Probedatenbank aus dem SQL-Skript aus, dann die Prüfung, mit einem Prüfskript auch auf dessen zweitem Datensatz, und zeigt das Urteil mit den Worten des Kursspielers. Der Kursordner bleibt unberührt."),
    sql_feld(eingabe, "text", { beschriftung: "SQL der Lernenden (zum Ausprobieren)", testid: "probe-sql", still: true }),
    el("div", { class: "knopfreihe" },
      knopf("Probelauf starten", los, { klasse: "knopf haupt", testid: "probelauf" }),
      el("span", { class: "schalter" },
        el("input", { type: "checkbox", id: vorige_id, checked: eingabe.vorige, "data-testid": "probe-vorige", onchange: (e) => { eingabe.vorige = e.target.checked; } }),
        el("label", { for: vorige_id, title: "Erst laufen die Musterlösungen der früheren Aufgaben, der Reihe nach: So finden Lernende die Datenbank vor, wenn sie hier ankommen." }, "wie nach den vorigen Aufgaben")),
      el("span", { class: "schalter" },
        el("input", { type: "checkbox", id: varianten_id, checked: eingabe.varianten, "data-testid": "probe-varianten-an", onchange: (e) => { eingabe.varianten = e.target.checked; } }),
        el("label", { for: varianten_id, title: "Dazu laufen Abwandlungen der Musterlösung, wie Lernende sie falsch schreiben (etwa <= statt <, JOIN statt LEFT JOIN, ohne DISTINCT), und der Probelauf nennt jede, die die Prüfung ebenso akzeptiert." }, "typische Fehler prüfen"))),
    ergebnis);
}

function eingabe_karte(titel, erklaerung, an, testid, umschalten, inhalt) {
  const id = neue_id();
  return el("section", { class: "karte eingabe" + (an ? " an" : "") },
    el("div", { class: "karten-kopf" },
      el("input", { type: "checkbox", id, checked: an, "data-testid": testid, onchange: (e) => umschalten(e.target.checked) }),
      el("label", { for: id }, el("strong", {}, titel), el("span", { class: "erklaerung" }, erklaerung))),
    an ? inhalt : null);
}

function text_karte(a) {
  const an = hat_text(a);
  return eingabe_karte("Textantwort", "Die Lernenden antworten mit freiem Text.", an, "text-an",
    (w) => { text_setzen(a, w); geaendert(); neu_zeichnen(); },
    el("div", { class: "karten-inhalt" },
      textbereich(a, "text-nutzereingabe", { beschriftung: "Text, mit dem das Antwortfeld beginnt (freiwillig)", zeilen: 3, testid: "text-nutzereingabe" }),
      an ? markdown_feld(a, "text-musterantwort", {
        beschriftung: "Musterantwort (freiwillig)", zeilen: 4, testid: "text-musterantwort", leer_weg: true,
        hilfe: "Die Lernenden können sie aufklappen, sobald ihre eigene Antwort gespeichert ist, und mit ihr vergleichen. Bewertet wird nichts.",
      }) : null));
}

// Staged hints, each Markdown, which learners open one at a time in this order: the first names
// the idea, the last may come close to the solution. A task without any carries no key.
function hinweis_karte(a) {
  const titel = el("h3", {}, "Hinweise (freiwillig)");
  if (a.hinweise != null && !Array.isArray(a.hinweise)) {
    return el("section", { class: "karte hinweis-karte" }, titel,
      el("p", { class: "hinweis" }, "Dieser Eintrag der Kursdatei ist keine Liste; der Kursspieler zeigt ihn nicht. Er bleibt unverändert erhalten, bis Sie ihn ersetzen."),
      knopf("Durch eine leere Liste ersetzen", () => { delete a.hinweise; geaendert(); neu_zeichnen(); }, { klasse: "knopf klein" }));
  }
  const liste = Array.isArray(a.hinweise) ? a.hinweise : [];
  const ol = el("ol", { class: "hinweis-liste", "data-testid": "hinweise" });
  const aendern = (tun) => {
    tun();
    if (liste.length) a.hinweise = liste;
    else delete a.hinweise;
    geaendert();
    zeichnen();
  };
  const zeichnen = () => {
    ol.replaceChildren(...liste.map((_, i) => el("li", {},
      markdown_feld(liste, i, { beschriftung: `Hinweis ${i + 1} von ${liste.length}`, zeilen: 3, testid: "hinweis" }),
      el("div", { class: "knopfreihe" },
        knopf("↑", () => aendern(() => verschieben(liste, i, i - 1)), { klasse: "knopf symbol leise", titel: "Früher zeigen", aus: i === 0 }),
        knopf("↓", () => aendern(() => verschieben(liste, i, i + 1)), { klasse: "knopf symbol leise", titel: "Später zeigen", aus: i === liste.length - 1 }),
        knopf("Entfernen", () => aendern(() => liste.splice(i, 1)), { klasse: "knopf klein leise", testid: "hinweis-entfernen" })))));
  };
  zeichnen();
  return el("section", { class: "karte hinweis-karte" }, titel,
    el("p", { class: "hilfe" }, "Die Lernenden öffnen sie einzeln, der Reihe nach („Hinweis 1 von 3“, „Nächster Hinweis“). Gut sind zwei oder drei: Der erste nennt die Idee oder die Klausel, der zweite die Form, der letzte darf nahe an die Lösung kommen, ohne sie zu verraten."),
    ol,
    knopf("+ Hinweis", () => {
      aendern(() => liste.push(""));
      ol.lastElementChild?.querySelector("textarea")?.focus();
    }, { klasse: "knopf klein", testid: "hinweis-neu" }));
}

// Mermaid is large, so it is loaded the first time a diagram is shown.
let mermaid_laden = null;
async function diagramm_zeichnen(ziel, text) {
  mermaid_laden ??= import("/static/vendor/mermaid.js").then(({ default: m }) => {
    m.initialize({ startOnLoad: false, securityLevel: "strict", theme: "neutral" });
    return m;
  });
  const mermaid = await mermaid_laden;
  if (!text.trim()) {
    ziel.replaceChildren(el("span", { class: "leer" }, "Das Diagramm erscheint hier."));
    return;
  }
  const id = neue_id();
  try {
    const { svg } = await mermaid.render(id, text);
    ziel.innerHTML = svg;
  } catch (f) {
    // A failed render leaves its scratch element in the body.
    document.getElementById(`d${id}`)?.remove();
    ziel.replaceChildren(el("p", { class: "feldmeldung warnung" }, "Mermaid kann diesen Text noch nicht zeichnen. Das ist in Ordnung, wenn die Lernenden ihn vervollständigen sollen."),
      el("pre", { class: "diagramm-fehler" }, String(f?.message ?? f).split("\n").slice(0, 4).join("\n")));
  }
}

// The model diagram is optional: without it the task is not judged, and an emptied field
// removes the key, so the course file stays as it was.
function erd_loesung_feld(a) {
  const id = neue_id();
  const eingabe = el("textarea", {
    id, rows: 7, class: "code", spellcheck: "false", "data-testid": "erd-loesung",
    value: typeof a["erd-loesung"] === "string" ? a["erd-loesung"] : "",
    oninput: () => {
      if (eingabe.value.trim()) a["erd-loesung"] = eingabe.value;
      else delete a["erd-loesung"];
      geaendert();
    },
  });
  const ergebnis = el("div", { class: "probe-ergebnis", "aria-live": "polite", "data-testid": "erd-probe-ergebnis" });
  // The trial judges the starting text as the runner would judge a learner who left it as it is.
  const probe = el("button", {
    type: "button", class: "knopf klein", "data-testid": "erd-probe",
    onclick: async () => {
      try {
        const antwort = await senden("/diagramm-pruefen", { "erd-loesung": eingabe.value, erd: typeof a["erd-nutzereingabe"] === "string" ? a["erd-nutzereingabe"] : "" });
        leeren(ergebnis, !antwort.success ? el("p", { class: "feldmeldung fehler" }, antwort.fehler)
          : antwort.gleich ? el("p", { class: "feldmeldung" }, "Der Starttext stimmt schon mit dem Musterdiagramm überein.")
            : [el("p", { class: "feldmeldung" }, "Lernende, die den Starttext so lassen, lesen:"), el("ul", {}, antwort.unterschiede.map((u) => el("li", {}, u)))]);
      } catch (f) {
        leeren(ergebnis, el("p", { class: "feldmeldung fehler" }, f.message));
      }
    },
  }, "Mit dem Starttext prüfen");
  const knoten = feld("Musterdiagramm zum Prüfen (freiwillig)", eingabe,
    "Mit einem Musterdiagramm bekommen die Lernenden den Knopf „Diagramm prüfen“: Der Kursspieler vergleicht Entitäten, Attribute, PK/FK-Marken und Beziehungen mit Kardinalitäten; Groß- und Kleinschreibung und Leerzeichen in Namen zählen nicht, Typen und Beschriftungen auch nicht.", id);
  knoten.append(el("div", { class: "knopfreihe erd-probe-reihe" }, probe), ergebnis, eigenes_diagramm_probe(a, eingabe));
  return knoten;
}

// A diagram the author types as a learner might write it, kept per task while the page is open
// (it is no part of the course).
const probe_diagramme = new WeakMap();

// Judges the typed diagram against the model as the runner judges a learner's (the same reader
// and comparison in the builder program) and shows the verdict in the runner's words.
function eigenes_diagramm_probe(a, muster) {
  const id = neue_id();
  const eingabe = el("textarea", {
    id, rows: 6, class: "code", spellcheck: "false", "data-testid": "erd-probe-text",
    placeholder: "erDiagram\n  KUNDE ||--o{ BESTELLUNG : gibt_auf",
    value: probe_diagramme.get(a) ?? "",
    oninput: () => probe_diagramme.set(a, eingabe.value),
  });
  const ergebnis = el("div", { class: "probe-ergebnis", "aria-live": "polite", "data-testid": "erd-probe-eigenes-ergebnis" });
  const zeigen = (u) => leeren(ergebnis, urteil_kasten(u));
  const knopf = el("button", {
    type: "button", class: "knopf klein", "data-testid": "erd-probe-eigenes",
    onclick: async () => {
      try {
        zeigen(diagramm_urteil(await senden("/diagramm-pruefen", { "erd-loesung": muster.value, erd: eingabe.value })));
      } catch (f) {
        zeigen(diagramm_urteil({ success: false, fehler: f.message }));
      }
    },
  }, "Dieses Diagramm prüfen");
  const knoten = feld("Probediagramm", eingabe, "Ein Diagramm, wie Lernende es schreiben könnten; „Dieses Diagramm prüfen“ zeigt, was der Kursspieler ihnen dazu sagt. Es wird nicht exportiert.", id);
  knoten.classList.add("erd-probe-eigenes");
  knoten.append(el("div", { class: "knopfreihe erd-probe-reihe" }, knopf), ergebnis);
  return knoten;
}

function erd_karte(a) {
  const an = hat_erd(a);
  const inhalt = el("div", { class: "karten-inhalt" });
  if (an) {
    const feld = textbereich(a, "erd-nutzereingabe", {
      beschriftung: "Mermaid-Text, mit dem der Diagrammeditor beginnt", zeilen: 7, klasse: "code", testid: "erd-nutzereingabe",
      hilfe: "Beginnt mit „erDiagram“. Beispiel: KUNDE ||--o{ BESTELLUNG : gibt_auf",
    });
    const eingabe = feld.querySelector("textarea");
    const bild = el("div", { class: "vorschau diagramm", "aria-label": "Diagrammvorschau" });
    let warten = 0;
    eingabe.addEventListener("input", () => { clearTimeout(warten); warten = setTimeout(() => diagramm_zeichnen(bild, eingabe.value), 400); });
    diagramm_zeichnen(bild, eingabe.value);
    feld.insertBefore(el("div", { class: "md-paar" }, eingabe, bild), feld.querySelector(".hilfe"));
    inhalt.append(feld, erd_loesung_feld(a));
  }
  return eingabe_karte("ER-Diagramm", "Die Lernenden zeichnen ein ER-Diagramm in Mermaid-Schreibweise.", an, "erd-an",
    (w) => { erd_setzen(a, w); geaendert(); neu_zeichnen(); }, inhalt);
}

function quiz_karte(a) {
  const art = quiz_art(a);
  const gruppe = neue_id();
  const wahl = el("div", { class: "segmente", role: "radiogroup", "aria-label": "Quizart" },
    [["", "Kein Quiz"], ["multiple-choice", "Multiple Choice"], ["freies-quiz", "Freie Antwort"]].map(([wert, text]) => {
      const id = neue_id();
      return el("span", {},
        el("input", { type: "radio", name: gruppe, id, value: wert, checked: art === wert,
          onchange: () => { quiz_setzen(a, wert); geaendert(); neu_zeichnen(); } }),
        el("label", { for: id, "data-testid": `quiz-${wert || "kein"}` }, text));
    }));
  const inhalt = [];
  if (art) {
    inhalt.push(markdown_feld(a, "quiz-frage", { beschriftung: "Frage", zeilen: 3, testid: "quiz-frage" }));
  }
  if (art === "multiple-choice") {
    inhalt.push(el("div", { class: "zwei-spalten" },
      antwortliste(a, "quiz-loesungen", { beschriftung: "Richtige Antworten", testid: "quiz-loesungen", klasse: "richtig" }),
      antwortliste(a, "quiz-falsche-antworten", { beschriftung: "Falsche Antworten", testid: "quiz-falsche-antworten", klasse: "falsch" })));
    inhalt.push(el("p", { class: "hilfe" }, "Die Frage ist Markdown, die Antworten sind reiner Text: Sternchen, Backticks und Ähnliches erscheinen darin so, wie sie dastehen. Der Kursspieler mischt alle Antworten bei jedem Öffnen neu."));
  }
  if (art === "freies-quiz") inhalt.push(el("p", { class: "hilfe" }, "Die Lernenden antworten in einem Textfeld; die Antwort wird gespeichert, aber nicht bewertet."));
  return el("section", { class: "karte" }, el("h3", {}, "Quiz"), wahl, ...inhalt);
}

function video_karte(a) {
  // A task without videos keeps its record as it is until the author gives it one.
  const liste = Array.isArray(a.videos) ? a.videos : [];
  const hinzu = (n) => {
    if (!Array.isArray(a.videos)) a.videos = liste;
    if (!liste.includes(n)) liste.push(n);
    video_titel_eintragen(a, n);
  };
  const uebrige = [...app.videos.keys()].filter((n) => !liste.includes(n));
  const auswahl = uebrige.length
    ? el("select", {
      "aria-label": "Video aus dem Kurs zuordnen",
      onchange: (e) => { if (e.target.value) { hinzu(e.target.value); geaendert(); neu_zeichnen(); } },
    }, el("option", { value: "" }, "Video aus dem Kurs zuordnen…"), uebrige.map((n) => el("option", { value: n }, n)))
    : null;
  return el("section", { class: "karte" },
    el("h3", {}, "Videos"),
    liste.length
      ? el("ul", { class: "chips" }, liste.map((n, i) => el("li", { class: app.videos.has(n) ? "" : "fehlt" },
        el("span", {}, n), app.videos.has(n) ? null : el("span", { class: "fehlt-text" }, " (Datei fehlt)"),
        knopf("✕", () => {
          liste.splice(i, 1);
          if (a["video-titel"]?.[n] !== undefined) {
            delete a["video-titel"][n];
            if (!Object.keys(a["video-titel"]).length) delete a["video-titel"];
          }
          geaendert();
          neu_zeichnen();
        }, { klasse: "knopf symbol leise", titel: "Aus der Aufgabe entfernen" }))))
      : el("p", { class: "leer" }, "Diese Aufgabe zeigt kein Video."),
    el("div", { class: "knopfreihe" },
      datei_knopf("Videodatei hinzufügen…", {
        accept: "video/*", mehrere: true, testid: "aufgabe-video-datei",
        bei_wahl: async (d) => {
          const neu = await videos_hinzufuegen(d);
          for (const n of neu) hinzu(n);
          if (neu.length) { geaendert(); neu_zeichnen(); }
        },
      }),
      auswahl));
}

export function aufgabe_panel(li, ai) {
  const k = app.kurs;
  const a = k.levels[li].aufgaben[ai];
  const nr = k.levels.slice(0, li).reduce((s, l) => s + l.aufgaben.length, 0) + ai + 1;
  const gesamt = alle_aufgaben(k).length;
  const level_wahl = el("select", {
    "aria-label": "In Level verschieben", title: "In ein anderes Level verschieben",
    onchange: (e) => {
      const ziel = Number(e.target.value);
      const [x] = k.levels[li].aufgaben.splice(ai, 1);
      k.levels[ziel].aufgaben.push(x);
      level_nummern_setzen(k);
      geaendert();
      waehlen({ art: "aufgabe", level: ziel, aufgabe: k.levels[ziel].aufgaben.length - 1 });
    },
  }, k.levels.map((l, i) => el("option", { value: i, selected: i === li || null }, `Level ${i + 1}${l.titel ? `: ${l.titel}` : ""}`)));

  const titel_h2 = el("h2", {}, `Aufgabe ${nr}`);
  return el("div", { class: "panel" },
    el("div", { class: "panel-kopf" },
      el("div", {}, titel_h2, el("p", { class: "unterzeile" }, `Level ${li + 1}, Aufgabe ${ai + 1} von ${k.levels[li].aufgaben.length}`)),
      el("div", { class: "knopfreihe" },
        knopf("↑", () => aufgabe_verschieben(li, ai, -1), { titel: "Nach oben", aus: nr === 1, klasse: "knopf symbol" }),
        knopf("↓", () => aufgabe_verschieben(li, ai, 1), { titel: "Nach unten", aus: nr === gesamt, klasse: "knopf symbol" }),
        k.levels.length > 1 ? level_wahl : null,
        knopf("Duplizieren", () => {
          const kopie = als_neue_aufgabe(a);
          test_setzen(kopie, test_gewuenscht(a));
          if (typeof kopie.titel === "string") kopie.titel = `${kopie.titel} (Kopie)`.trim();
          k.levels[li].aufgaben.splice(ai + 1, 0, kopie);
          level_nummern_setzen(k);
          geaendert();
          waehlen({ art: "aufgabe", level: li, aufgabe: ai + 1 });
        }),
        knopf("Als Datei speichern", () => aufgaben_speichern([a], a.titel || `Aufgabe ${nr}`), { titel: "Speichert die Aufgabe als Datei, die ein anderer Kurs einfügen kann.", testid: "aufgabe-speichern" }),
        knopf("Löschen", () => {
          k.levels[li].aufgaben.splice(ai, 1);
          level_nummern_setzen(k);
          geaendert();
          const rest = k.levels[li].aufgaben.length;
          waehlen(rest ? { art: "aufgabe", level: li, aufgabe: Math.min(ai, rest - 1) } : { art: "level", level: li });
          const warnung = app.basis ? " Die Zahl der Aufgaben hat sich geändert: Lernende, die den Kurs schon bearbeitet haben, beginnen nach dem Export ohne ihre gespeicherten Eingaben." : "";
          loeschen_merken(`Aufgabe ${nr}${a.titel?.trim() ? ` („${a.titel.trim()}“)` : ""} wurde gelöscht.${warnung}`, () => {
            const ziel = k.levels[li] ?? k.levels.at(-1);
            if (!ziel) return;
            ziel.aufgaben.splice(Math.min(ai, ziel.aufgaben.length), 0, a);
            level_nummern_setzen(k);
            geaendert();
            waehlen({ art: "aufgabe", level: k.levels.indexOf(ziel), aufgabe: ziel.aufgaben.indexOf(a) });
          });
        }, { klasse: "knopf gefahr", testid: "aufgabe-loeschen" }))),
    abschnitt(null,
      textzeile(a, "titel", { beschriftung: "Titel", testid: "aufgabe-titel", platzhalter: "z. B. Alle Kunden aus Berlin" }),
      markdown_feld(a, "text", { beschriftung: "Aufgabentext", zeilen: 8, testid: "aufgabe-text", hilfe: "Was die Lernenden tun sollen. Code schreiben Sie in `Backticks` oder als Block zwischen ``` Zeilen." })),
    hinweis_karte(a),
    video_karte(a),
    el("h3", { class: "zwischentitel" }, "Was die Lernenden eingeben"),
    sql_karte(a),
    text_karte(a),
    erd_karte(a),
    quiz_karte(a),
  );
}
