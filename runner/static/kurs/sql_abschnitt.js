// The SQL section of the task view: the editor, running a statement and stopping it, the
// verdict and result, the schema beside it, and resetting the course database.
import { el } from "../element.js";
import { senden, holen, eingabe_text } from "./hilfen.js";
import { als_text } from "../markdown.js";
import { schema_tafel, schema_ordnen, vervollstaendigung } from "./schema.js";
import { ergebnis_zeigen } from "./ergebnis.js";
import { editor_oeffnen, editor_schliessen, editor_text, schema_setzen } from "./sql_editor.js";
import { anweisungen, art, warnungen } from "./anweisungen.js";
import { bestaetigen } from "../dialog.js";
import { urteil_fassen, regel_zeile, sql_geprueft } from "../urteil_texte.js";
import { kurs_neu_oeffnen } from "./bindung.js";
import { strg, ist_verstanden, entwurf_key, merken, erinnern } from "./kurs_daten.js";
import { aktuell, verstanden_umschalten, als_geloest, meldung } from "./navigation.js";
import { abschnitt } from "./abschnitt.js";

const letzte_ergebnisse = new Map();
let tabellen = [];
let ergebnis_stopp = () => {};
let offenes_schema = null;

// Rebuilds the course database after the learner's confirmation; every saved input stays.
async function datenbank_zuruecksetzen() {
  const ja = await bestaetigen({
    titel: "Datenbank zurücksetzen?",
    inhalt: [
      el("p", {}, "Die Kursdatenbank wird wieder so hergestellt, wie sie beim ersten Öffnen des Kurses war."),
      el("p", {}, el("strong", {}, "Erhalten bleibt "), "dein ganzer Fortschritt: deine SQL-Anweisungen, Antworten, Diagramme, Notizen, Markierungen und gelösten Aufgaben."),
      el("p", {}, el("strong", {}, "Verloren gehen "), "alle Änderungen, die deine Anweisungen an Tabellen und Daten gemacht haben."),
    ],
    ja: "Datenbank zurücksetzen",
    gefahr: true,
  });
  if (!ja) return false;
  try {
    const antwort = await senden("/db-zuruecksetzen", {});
    if (!antwort.success) throw new Error(antwort.fehler ?? "Das Zurücksetzen ist nicht gelungen.");
  } catch (fehler) {
    meldung(`Die Datenbank konnte nicht zurückgesetzt werden. ${fehler.message}`);
    return false;
  }
  letzte_ergebnisse.clear();
  // The verdict on the old database no longer holds.
  ergebnis_stopp();
  document.querySelector(".ergebnisse")?.replaceChildren(
    el("p", { class: "leise" }, "Führe deine Anweisung auf der frischen Datenbank noch einmal aus."));
  await schema_laden();
  meldung("");
  document.getElementById("db-meldung")?.replaceChildren("Die Datenbank ist zurückgesetzt. Deine Eingaben sind alle noch da.");
  return true;
}

// After this long a run gets a word of explanation beside its stop button.
const LANGE_LAUF_MS = 3000;

export function sql_abschnitt(a) {
  const d = a.daten;
  const editor_ort = el("div", { class: "editor" });
  const ausgabe = el("div", { class: "ergebnisse", "aria-live": "polite" });
  const schema_panel = new schema_tafel();
  schema_panel.zeigen(tabellen);
  offenes_schema = schema_panel;
  const knopf = el("button", { type: "button", class: "knopf knopf-haupt", onclick: () => ausfuehren() },
    el("span", { "aria-hidden": "true" }, "▶"), " Ausführen");
  const stopp_knopf = el("button", { type: "button", class: "knopf knopf-gefahr", hidden: true, onclick: () => stoppen() },
    el("span", { "aria-hidden": "true" }, "■"), " Abfrage stoppen");
  const lauf_hinweis = el("span", { class: "lauf-hinweis", role: "status", hidden: true });
  const entwurf_hinweis = el("p", { class: "entwurf-hinweis", hidden: true });
  const db_meldung = el("p", { class: "leise db-meldung", id: "db-meldung", role: "status" });
  const pruef_hinweis = sql_geprueft(d)
    ? "Deine Lösung wird beim Ausführen automatisch geprüft."
    : "Diese Aufgabe wird nicht automatisch geprüft.";
  const gespeichert = eingabe_text(d["sql-nutzereingabe"]);
  const entwurf = erinnern(entwurf_key(a.nr));
  // How this task is judged beyond the usual rules, in one line; nothing for the usual rules.
  const regeln = d["sql-typ"] === "SELECT" ? regel_zeile(d) : null;
  const regel_knoten = regeln ? el("p", { class: "regel-zeile", "data-testid": "regel-zeile" }, regeln) : null;

  async function stoppen() {
    stopp_knopf.disabled = true;
    lauf_hinweis.textContent = "Die Abfrage wird gestoppt …";
    try {
      await senden("/abfrage-stoppen", {});
    } catch (fehler) {
      lauf_hinweis.textContent = `Die Abfrage konnte nicht gestoppt werden. ${fehler.message}`;
      stopp_knopf.disabled = false;
    }
  }

  async function ausfuehren() {
    if (knopf.disabled) return;
    const text = editor_text();
    const gefahren = warnungen(text);
    if (gefahren.length) {
      const weiter = await bestaetigen({
        titel: "Wirklich ausführen?",
        inhalt: [...gefahren.map((satz) => el("p", {}, satz)),
          el("p", {}, "Das lässt sich nur rückgängig machen, indem du die ganze Datenbank zurücksetzt.")],
        ja: "Trotzdem ausführen",
        gefahr: true,
      });
      if (!weiter) return;
    }
    const lauf_arten = anweisungen(text).map((x) => art(x.woerter));
    knopf.disabled = true;
    knopf.classList.add("laeuft");
    stopp_knopf.hidden = false;
    stopp_knopf.disabled = false;
    leiste.classList.add("laeuft");
    const uhr = setTimeout(() => {
      lauf_hinweis.hidden = false;
      lauf_hinweis.textContent = "Die Abfrage läuft schon länger. Vielleicht fehlt eine Bedingung (etwa bei WITH RECURSIVE) – du kannst sie stoppen.";
    }, LANGE_LAUF_MS);
    ausgabe.setAttribute("aria-busy", "true");
    db_meldung.textContent = "";
    const vorher = new Set(tabellen.map((t) => t.name));
    try {
      const antwort = await senden("/query", { sql: text, aufgaben_nr: a.nr });
      if (!antwort.success) throw new Error(antwort.fehler ?? "Die Anfrage wurde nicht angenommen.");
      d["sql-nutzereingabe"] = text;
      merken(entwurf_key(a.nr), null);
      entwurf_hinweis.hidden = true;
      antwort.arten = lauf_arten;
      antwort.sql = text;
      letzte_ergebnisse.set(a.nr, antwort);
      if (urteil_fassen(antwort, d).art === "erfolg") als_geloest(a);
      tabellen = schema_ordnen(antwort.schema);
      schema_setzen(vervollstaendigung(tabellen));
      if (aktuell === a.nr) {
        zeigen(antwort, true);
        schema_panel.zeigen(tabellen, { geaendert: new Set(tabellen.map((t) => t.name).filter((n) => !vorher.has(n))) });
      }
    } catch (fehler) {
      if (aktuell === a.nr) {
        ergebnis_stopp();
        ausgabe.replaceChildren(el("div", { class: "urteil urteil-fehler", role: "alert" },
          el("p", { class: "urteil-titel" }, "Die Anweisung konnte nicht ausgeführt werden."),
          el("p", {}, fehler.status === 500
            ? "Der Server konnte das Ergebnis nicht liefern (Fehler 500). Enthält das Ergebnis vielleicht Binärdaten (BLOB)?"
            : fehler.message)));
      }
    } finally {
      clearTimeout(uhr);
      leiste.classList.remove("laeuft");
      knopf.disabled = false;
      knopf.classList.remove("laeuft");
      stopp_knopf.hidden = true;
      lauf_hinweis.hidden = true;
      ausgabe.removeAttribute("aria-busy");
    }
  }

  function zeigen(antwort, einblenden = false) {
    ergebnis_stopp();
    ergebnis_stopp = ergebnis_zeigen(ausgabe, antwort, d, {
      arten: antwort.arten,
      einblenden,
      bei_erfolg: () => (ist_verstanden(a) ? null : el("button", {
        type: "button", class: "knopf knopf-zweit", "data-haken": a.nr, "aria-pressed": "false",
        onclick: (e) => { verstanden_umschalten(a); e.currentTarget.remove(); },
      }, "Als verstanden markieren")),
      zuruecksetzen: datenbank_zuruecksetzen,
      neu_oeffnen: kurs_neu_oeffnen,
      unterschied: () => senden("/unterschied", { aufgaben_nr: a.nr, sql: antwort.sql ?? "" }),
    });
  }

  // Typed but not run: kept in the browser until the next run saves it on the runner.
  function geaendert(text) {
    merken(entwurf_key(a.nr), text === als_text(d["sql-nutzereingabe"]) ? null : text);
  }

  // While a run lasts, its hint takes the place of the key hints, right beside the stop button.
  const leiste = el("div", { class: "editor-leiste" }, knopf, stopp_knopf, lauf_hinweis,
    el("span", { class: "leise tastenhinweis", id: "sql-tastenhinweis" }, el("kbd", {}, strg), "+", el("kbd", {}, "Enter"), " führt aus · ", el("kbd", {}, "Strg"), "+", el("kbd", {}, "Leertaste"), " schlägt Tabellen und Spalten vor"),
    el("span", { class: "leise pruefhinweis" }, pruef_hinweis));
  const knoten = abschnitt("Deine SQL-Anweisung", "abschnitt-sql",
    el("div", { class: "werkbank" },
      el("div", { class: "werkbank-haupt" },
        entwurf_hinweis,
        regel_knoten,
        editor_ort,
        leiste,
        ausgabe),
      el("div", { class: "werkbank-seite" },
        schema_panel.wurzel,
        el("div", { class: "db-zuruecksetzen" },
          el("button", { type: "button", class: "knopf knopf-leise", onclick: datenbank_zuruecksetzen }, "Datenbank zurücksetzen …"),
          db_meldung))));

  return {
    knoten,
    danach() {
      const mit_entwurf = entwurf !== null && entwurf !== gespeichert;
      const ansicht = editor_oeffnen(editor_ort, a.nr, mit_entwurf ? entwurf : gespeichert, ausfuehren, geaendert);
      if (mit_entwurf && ansicht.state.doc.toString() === entwurf) {
        entwurf_hinweis.hidden = false;
        entwurf_hinweis.replaceChildren("Dein noch nicht ausgeführter Entwurf ist wiederhergestellt. ",
          el("button", {
            type: "button", class: "knopf-text",
            onclick: () => {
              ansicht.dispatch({ changes: { from: 0, to: ansicht.state.doc.length, insert: eingabe_text(d["sql-nutzereingabe"]) } });
              entwurf_hinweis.hidden = true;
            },
          }, "Zuletzt ausgeführte Fassung zurückholen"));
      }
      const alt = letzte_ergebnisse.get(a.nr);
      if (alt) zeigen(alt);
    },
  };
}

// The task view moves on: the shown result stops following its run, the editor closes.
export function sql_schliessen() {
  ergebnis_stopp();
  editor_schliessen();
  offenes_schema = null;
}

export async function schema_laden() {
  try {
    const antwort = await holen("/schema-abfrage");
    tabellen = schema_ordnen(antwort.schema);
    schema_setzen(vervollstaendigung(tabellen));
    offenes_schema?.zeigen(tabellen);
  } catch {
    // Without the listing the editor still works; the first run brings the schema.
  }
}
