// The course page: navigation through levels and tasks, and the task view with every input a
// task offers. The page is built once from the course data in the template; after that it
// talks to the runner only through the JSON routes, and keeps the learner's latest input in
// the task records so that moving between tasks never needs a reload.
import { el, neueId, senden, holen, jsonAttribut, alsText, eingabeText, kursOrdner } from "./hilfen.js";
import { markdownEinsetzen } from "./markdown.js";
import { Speicherer, allesSpeichern } from "./speichern.js";
import { SchemaPanel, schemaOrdnen, vervollstaendigung } from "./schema.js";
import { ergebnisZeigen } from "./ergebnis.js";
import { editorOeffnen, editorSchliessen, editorText, schemaSetzen } from "./sql_editor.js";
import { zeichnen, diagrammPruefung } from "./diagramm.js";
import "../bericht.js";
import { anweisungen, art, warnungen } from "./anweisungen.js";
import { bestaetigen } from "./dialog.js";
import { urteil_fassen, regel_zeile } from "../urteil_texte.js";
import { entwuerfeZurueckholen } from "./bindung.js";

const quelle = document.getElementById("kurs");

// The style sheet arrives as CSS text; a JSON-quoted text is taken for the same.
function stilText(roh) {
  if (!roh.startsWith('"')) return roh;
  try {
    const wert = JSON.parse(roh);
    return typeof wert === "string" ? wert : roh;
  } catch {
    return roh;
  }
}
const kurs = {
  levels: jsonAttribut(quelle, "levels") ?? [],
  titel: jsonAttribut(quelle, "titel"),
  css: stilText(quelle.dataset.customCss ?? ""),
  panels: {
    "db-erklaerung": { titel: "Die Datenbank", inhalt: jsonAttribut(quelle, "dbErklaerung") },
    "sql-hilfe": { titel: "SQL-Hilfe", inhalt: jsonAttribut(quelle, "sqlHilfe") },
    "erd-hilfe": { titel: "Hilfe zu ER-Diagrammen", inhalt: jsonAttribut(quelle, "erdHilfe") },
    lizenztext: { titel: "Lizenz", inhalt: jsonAttribut(quelle, "lizenztext") },
  },
};

// The flat task list: task numbers run on across levels, starting at 1.
const aufgaben = [];
kurs.levels.forEach((level, li) => {
  (Array.isArray(level?.aufgaben) ? level.aufgaben : []).forEach((aufgabe, ai) => {
    aufgaben.push({ nr: aufgaben.length + 1, level: li, indexImLevel: ai, daten: aufgabe ?? {} });
  });
});

// The folder the page was rendered for (sent with every request by `senden`); drafts and the
// last task are kept per course folder.
const ordner = kursOrdner ?? "";
const geloest = new Set((jsonAttribut(quelle, "geloest") ?? []).map(Number));
const alterStand = quelle.dataset.alterStand ?? "";

const letzteErgebnisse = new Map();
let tabellen = [];
let aktuell = null;
let ergebnisStopp = () => {};
let offenesSchema = null;

// Shortcut names as the learner's keyboard labels them.
const mac = /Mac|iPhone|iPad/.test(navigator.platform);
const strg = mac ? "⌘" : "Strg";

const hat = (obj, key) => Object.prototype.hasOwnProperty.call(obj, key);
const istVerstanden = (a) => a.daten.verstanden === "True";
const levelTitel = (li) => alsText(kurs.levels[li]?.titel) || `Level ${li + 1}`;
const aufgabenTitel = (a) => alsText(a.daten.titel) || `Aufgabe ${a.nr}`;
const speicherKey = `kurs-letzte-aufgabe:${ordner}`;
const entwurfKey = (nr) => `kurs-sql-entwurf:${ordner}:${nr}`;

// Browser storage may be off or full; drafts and the last task are a convenience, never a must.
function merken(key, wert) {
  try {
    if (wert === null) localStorage.removeItem(key);
    else localStorage.setItem(key, wert);
  } catch {
    // Nothing to do: the page works on without it.
  }
}
function erinnern(key) {
  try {
    return localStorage.getItem(key);
  } catch {
    return null;
  }
}

function arten(d) {
  const liste = [];
  if (hat(d, "sql-nutzereingabe")) liste.push("SQL");
  if (d["quiz-art"] === "multiple-choice" || d["quiz-art"] === "freies-quiz") liste.push("Quiz");
  if (hat(d, "erd-nutzereingabe")) liste.push("ERD");
  if (hat(d, "text-nutzereingabe")) liste.push("Text");
  return liste;
}

// ---- course style -----------------------------------------------------------------------

// The course's own style sheet is applied as a constructed sheet: it styles the page but can
// never become markup, and @import rules in it are ignored, so it fetches nothing.
function kursStilAnwenden() {
  if (!kurs.css.trim()) return;
  try {
    const blatt = new CSSStyleSheet();
    blatt.replaceSync(kurs.css);
    document.adoptedStyleSheets = [...document.adoptedStyleSheets, blatt];
  } catch {
    // A broken course style leaves the page in its own look.
  }
}

// ---- help panels ------------------------------------------------------------------------

const panel = document.getElementById("hilfe-panel");
let offenesPanel = null;
let panelAusloeser = null;

function panelOeffnen(name, ausloeser) {
  const p = kurs.panels[name];
  if (offenesPanel === name) return panelSchliessen();
  offenesPanel = name;
  panelAusloeser = ausloeser;
  document.getElementById("hilfe-titel").textContent = p.titel;
  markdownEinsetzen(document.getElementById("hilfe-inhalt"), p.inhalt);
  panel.hidden = false;
  document.body.classList.add("panel-offen");
  for (const k of document.querySelectorAll("[data-panel]")) k.setAttribute("aria-expanded", String(k.dataset.panel === name));
  document.getElementById("hilfe-schliessen").focus();
}

function panelSchliessen() {
  if (!offenesPanel) return;
  offenesPanel = null;
  panel.hidden = true;
  document.body.classList.remove("panel-offen");
  for (const k of document.querySelectorAll("[data-panel]")) k.setAttribute("aria-expanded", "false");
  panelAusloeser?.focus();
}

function panelsEinrichten() {
  for (const knopf of document.querySelectorAll("[data-panel]")) {
    const inhalt = kurs.panels[knopf.dataset.panel]?.inhalt;
    if (alsText(inhalt).trim() === "") continue;
    knopf.hidden = false;
    knopf.setAttribute("aria-controls", "hilfe-panel");
    knopf.setAttribute("aria-expanded", "false");
    knopf.addEventListener("click", () => panelOeffnen(knopf.dataset.panel, knopf));
  }
  document.getElementById("hilfe-schliessen").addEventListener("click", panelSchliessen);
  panel.addEventListener("keydown", (e) => { if (e.key === "Escape") panelSchliessen(); });
}

// ---- navigation -------------------------------------------------------------------------

const navigation = document.getElementById("navigation");
const navUmschalter = document.getElementById("nav-umschalter");
const schmal = matchMedia("(max-width: 900px)");

function navSetzen(offen) {
  const war = document.body.classList.contains("nav-offen");
  document.body.classList.toggle("nav-offen", offen);
  navUmschalter.setAttribute("aria-expanded", String(offen));
  if (offen && !war) (navigation.querySelector(".aktiv a") ?? navigation.querySelector("a"))?.focus();
  if (!offen && war && navigation.contains(document.activeElement)) navUmschalter.focus();
}

function navigationBauen() {
  const teile = kurs.levels.map((level, li) => {
    const imLevel = aufgaben.filter((a) => a.level === li);
    return el("section", { class: "nav-level", "data-level": li },
      el("h2", { class: "nav-level-titel" },
        el("span", { class: "nav-level-nr" }, `Level ${li + 1}`),
        el("span", {}, levelTitel(li)),
        el("span", { class: "nav-level-stand", "data-stand": li })),
      el("ol", { class: "nav-aufgaben" }, imLevel.map((a) => el("li", { "data-nr": a.nr },
        el("a", { href: `#aufgabe-${a.nr}`, class: "nav-link" },
          el("span", { class: "nav-nr" }, String(a.nr)),
          el("span", { class: "nav-titel" }, aufgabenTitel(a)),
          el("span", { class: "nav-arten" }, arten(a.daten).join(" · "),
            el("span", { class: "nav-geloest", "data-geloest": a.nr, hidden: true }, "gelöst"))),
        el("button", {
          type: "button", class: "haken", "data-haken": a.nr,
          onclick: () => verstandenUmschalten(a),
        })))));
  });
  const schliessen = el("button", { type: "button", class: "knopf-symbol nav-schliessen", "aria-label": "Aufgabenliste schließen", onclick: () => navSetzen(false) },
    el("span", { "aria-hidden": "true" }, "✕"));
  navigation.replaceChildren(el("div", { class: "nav-kopf" }, el("span", {}, "Aufgaben"), schliessen), ...teile);
  document.getElementById("nav-hintergrund").addEventListener("click", () => navSetzen(false));
  if (aufgaben.length === 0) navigation.append(el("p", { class: "leise" }, "Dieser Kurs enthält noch keine Aufgaben."));
  // The count is drawn once for all, not once per task: that made opening a long course slow.
  for (const a of aufgaben) hakenZeigen(a, { zaehlen: false });
  navUmschalter.addEventListener("click", () => navSetzen(!document.body.classList.contains("nav-offen")));
  navigation.addEventListener("keydown", (e) => { if (e.key === "Escape" && schmal.matches) { navSetzen(false); navUmschalter.focus(); } });
}

function hakenZeigen(a, { zaehlen = true } = {}) {
  const ja = istVerstanden(a);
  for (const knopf of document.querySelectorAll(`[data-haken="${a.nr}"]`)) {
    knopf.setAttribute("aria-pressed", String(ja));
    if (knopf.classList.contains("haken")) {
      knopf.setAttribute("aria-label", `Aufgabe ${a.nr} „${aufgabenTitel(a)}“ verstanden`);
      knopf.title = ja ? "Verstanden – klicken zum Zurücknehmen" : "Als verstanden markieren";
      knopf.textContent = ja ? "✓" : "";
    } else {
      knopf.textContent = ja ? "✓ Verstanden" : "Als verstanden markieren";
    }
  }
  const li = document.querySelector(`.nav-aufgaben li[data-nr="${a.nr}"]`);
  li?.classList.toggle("verstanden", ja);
  li?.classList.toggle("geloest", geloest.has(a.nr));
  for (const marke of document.querySelectorAll(`[data-geloest="${a.nr}"]`)) marke.hidden = !geloest.has(a.nr);
  if (zaehlen) fortschrittZeigen();
}

function fortschrittZeigen() {
  const fertig = aufgaben.filter(istVerstanden).length;
  const ziel = document.getElementById("fortschritt");
  const anzahlGeloest = aufgaben.filter((a) => geloest.has(a.nr)).length;
  ziel.replaceChildren(
    el("span", {}, `${anzahlGeloest} gelöst · ${fertig} von ${aufgaben.length} verstanden`),
    el("progress", { max: aufgaben.length || 1, value: fertig, "aria-hidden": "true" }));
  kurs.levels.forEach((_, li) => {
    const imLevel = aufgaben.filter((a) => a.level === li);
    const stand = document.querySelector(`[data-stand="${li}"]`);
    if (stand) stand.textContent = `${imLevel.filter(istVerstanden).length}/${imLevel.length}`;
  });
}

async function verstandenUmschalten(a) {
  const vorher = a.daten.verstanden;
  const neu = !istVerstanden(a);
  a.daten.verstanden = neu ? "True" : "False";
  hakenZeigen(a);
  try {
    await senden("/aufgaben-status-aendern", { aufgaben_nr: a.nr, aufgabe_verstanden: neu });
  } catch (fehler) {
    a.daten.verstanden = vorher;
    hakenZeigen(a);
    meldung(`Die Markierung konnte nicht gespeichert werden. ${fehler.message}`);
  }
}

function alsGeloest(a) {
  if (geloest.has(a.nr)) return;
  geloest.add(a.nr);
  hakenZeigen(a);
}

// Quizzes are judged here in the page, so the page tells the runner that one is solved.
async function geloestMelden(a) {
  try {
    await senden("/geloest-setzen", { aufgaben_nr: a.nr, geloest: true });
  } catch (fehler) {
    meldung(`Dass die Aufgabe gelöst ist, konnte nicht gespeichert werden. ${fehler.message}`);
  }
}

function meldung(text) {
  const ziel = document.getElementById("seiten-meldung");
  if (ziel) ziel.textContent = text;
}

// ---- task view --------------------------------------------------------------------------

function abschnitt(titel, klasse, ...inhalt) {
  const id = neueId("abschnitt");
  return el("section", { class: `abschnitt ${klasse}`, "aria-labelledby": id }, el("h3", { id }, titel), ...inhalt);
}

function statusAnzeige() {
  return el("span", { class: "speicherstand", role: "status", "aria-live": "polite" });
}

// A text field that saves as the learner types. `key` is the task record key that mirrors it.
function textfeld({ a, key, route, koerper, label, zeilen = 5, platzhalter, klasse = "" }) {
  const id = neueId("feld");
  const stand = statusAnzeige();
  const speicher = new Speicherer(route, koerper, stand, { feld: { nr: a.nr, key } });
  const feld = el("textarea", { id, rows: zeilen, class: klasse, placeholder: platzhalter, spellcheck: klasse.includes("code") ? "false" : null });
  feld.value = eingabeText(a.daten[key]);
  feld.addEventListener("input", () => {
    a.daten[key] = feld.value;
    speicher.planen(feld.value);
  });
  feld.addEventListener("blur", () => speicher.jetzt());
  return { feld, knoten: el("div", { class: "feld" }, el("div", { class: "feld-kopf" }, el("label", { for: id }, label), stand), feld) };
}

// Rebuilds the course database after the learner's confirmation; every saved input stays.
async function datenbankZuruecksetzen() {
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
  letzteErgebnisse.clear();
  // The verdict on the old database no longer holds.
  ergebnisStopp();
  document.querySelector(".ergebnisse")?.replaceChildren(
    el("p", { class: "leise" }, "Führe deine Anweisung auf der frischen Datenbank noch einmal aus."));
  await schemaLaden();
  meldung("");
  document.getElementById("db-meldung")?.replaceChildren("Die Datenbank ist zurückgesetzt. Deine Eingaben sind alle noch da.");
  return true;
}

// After this long a run gets a word of explanation beside its stop button.
const LANGE_LAUF_MS = 3000;

function sqlAbschnitt(a) {
  const d = a.daten;
  const editorOrt = el("div", { class: "editor" });
  const ausgabe = el("div", { class: "ergebnisse", "aria-live": "polite" });
  const schemaPanel = new SchemaPanel();
  schemaPanel.zeigen(tabellen);
  offenesSchema = schemaPanel;
  const knopf = el("button", { type: "button", class: "knopf knopf-haupt", onclick: () => ausfuehren() },
    el("span", { "aria-hidden": "true" }, "▶"), " Ausführen");
  const stoppKnopf = el("button", { type: "button", class: "knopf knopf-gefahr", hidden: true, onclick: () => stoppen() },
    el("span", { "aria-hidden": "true" }, "■"), " Abfrage stoppen");
  const laufHinweis = el("span", { class: "lauf-hinweis", role: "status", hidden: true });
  const entwurfHinweis = el("p", { class: "entwurf-hinweis", hidden: true });
  const dbMeldung = el("p", { class: "leise db-meldung", id: "db-meldung", role: "status" });
  const pruefHinweis = d["sql-test"] !== undefined && d["sql-test"] !== null && d["sql-test"] !== false && d["sql-test"] !== 0
    ? "Deine Lösung wird beim Ausführen automatisch geprüft."
    : "Diese Aufgabe wird nicht automatisch geprüft.";
  const gespeichert = eingabeText(d["sql-nutzereingabe"]);
  const entwurf = erinnern(entwurfKey(a.nr));
  // How this task is judged beyond the usual rules, in one line; nothing for the usual rules.
  const regeln = d["sql-typ"] === "SELECT" ? regel_zeile(d) : null;
  const regelZeile = regeln ? el("p", { class: "regel-zeile", "data-testid": "regel-zeile" }, regeln) : null;

  async function stoppen() {
    stoppKnopf.disabled = true;
    laufHinweis.textContent = "Die Abfrage wird gestoppt …";
    try {
      await senden("/abfrage-stoppen", {});
    } catch (fehler) {
      laufHinweis.textContent = `Die Abfrage konnte nicht gestoppt werden. ${fehler.message}`;
      stoppKnopf.disabled = false;
    }
  }

  async function ausfuehren() {
    if (knopf.disabled) return;
    const text = editorText();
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
    const laufArten = anweisungen(text).map((x) => art(x.woerter));
    knopf.disabled = true;
    knopf.classList.add("laeuft");
    stoppKnopf.hidden = false;
    stoppKnopf.disabled = false;
    leiste.classList.add("laeuft");
    const uhr = setTimeout(() => {
      laufHinweis.hidden = false;
      laufHinweis.textContent = "Die Abfrage läuft schon länger. Vielleicht fehlt eine Bedingung (etwa bei WITH RECURSIVE) – du kannst sie stoppen.";
    }, LANGE_LAUF_MS);
    ausgabe.setAttribute("aria-busy", "true");
    dbMeldung.textContent = "";
    const vorher = new Set(tabellen.map((t) => t.name));
    try {
      const antwort = await senden("/query", { sql: text, aufgaben_nr: a.nr });
      if (!antwort.success) throw new Error(antwort.fehler ?? "Die Anfrage wurde nicht angenommen.");
      d["sql-nutzereingabe"] = text;
      merken(entwurfKey(a.nr), null);
      entwurfHinweis.hidden = true;
      antwort.arten = laufArten;
      antwort.sql = text;
      letzteErgebnisse.set(a.nr, antwort);
      if (urteil_fassen(antwort, d).art === "erfolg") alsGeloest(a);
      tabellen = schemaOrdnen(antwort.schema);
      schemaSetzen(vervollstaendigung(tabellen));
      if (aktuell === a.nr) {
        zeigen(antwort);
        schemaPanel.zeigen(tabellen, { geaendert: new Set(tabellen.map((t) => t.name).filter((n) => !vorher.has(n))) });
      }
    } catch (fehler) {
      if (aktuell === a.nr) {
        ergebnisStopp();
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
      stoppKnopf.hidden = true;
      laufHinweis.hidden = true;
      ausgabe.removeAttribute("aria-busy");
    }
  }

  function zeigen(antwort) {
    ergebnisStopp();
    ergebnisStopp = ergebnisZeigen(ausgabe, antwort, d, {
      arten: antwort.arten,
      beiErfolg: () => (istVerstanden(a) ? null : el("button", {
        type: "button", class: "knopf knopf-zweit", "data-haken": a.nr, "aria-pressed": "false",
        onclick: (e) => { verstandenUmschalten(a); e.currentTarget.remove(); },
      }, "Als verstanden markieren")),
      zuruecksetzen: datenbankZuruecksetzen,
      unterschied: () => senden("/unterschied", { aufgaben_nr: a.nr, sql: antwort.sql ?? "" }),
    });
  }

  // Typed but not run: kept in the browser until the next run saves it on the runner.
  function geaendert(text) {
    merken(entwurfKey(a.nr), text === alsText(d["sql-nutzereingabe"]) ? null : text);
  }

  // While a run lasts, its hint takes the place of the key hints, right beside the stop button.
  const leiste = el("div", { class: "editor-leiste" }, knopf, stoppKnopf, laufHinweis,
    el("span", { class: "leise tastenhinweis", id: "sql-tastenhinweis" }, el("kbd", {}, strg), "+", el("kbd", {}, "Enter"), " führt aus · ", el("kbd", {}, "Strg"), "+", el("kbd", {}, "Leertaste"), " schlägt Tabellen und Spalten vor"),
    el("span", { class: "leise pruefhinweis" }, pruefHinweis));
  const knoten = abschnitt("Deine SQL-Anweisung", "abschnitt-sql",
    el("div", { class: "werkbank" },
      el("div", { class: "werkbank-haupt" },
        entwurfHinweis,
        regelZeile,
        editorOrt,
        leiste,
        ausgabe),
      el("div", { class: "werkbank-seite" },
        schemaPanel.wurzel,
        el("div", { class: "db-zuruecksetzen" },
          el("button", { type: "button", class: "knopf knopf-leise", onclick: datenbankZuruecksetzen }, "Datenbank zurücksetzen …"),
          dbMeldung))));

  return {
    knoten,
    danach() {
      const mitEntwurf = entwurf !== null && entwurf !== gespeichert;
      const ansicht = editorOeffnen(editorOrt, a.nr, mitEntwurf ? entwurf : gespeichert, ausfuehren, geaendert);
      if (mitEntwurf && ansicht.state.doc.toString() === entwurf) {
        entwurfHinweis.hidden = false;
        entwurfHinweis.replaceChildren("Dein noch nicht ausgeführter Entwurf ist wiederhergestellt. ",
          el("button", {
            type: "button", class: "knopf-text",
            onclick: () => {
              ansicht.dispatch({ changes: { from: 0, to: ansicht.state.doc.length, insert: eingabeText(d["sql-nutzereingabe"]) } });
              entwurfHinweis.hidden = true;
            },
          }, "Zuletzt ausgeführte Fassung zurückholen"));
      }
      const alt = letzteErgebnisse.get(a.nr);
      if (alt) zeigen(alt);
    },
  };
}

function mcAbschnitt(a) {
  const d = a.daten;
  const antworten = (Array.isArray(d["quiz-antwort-liste"]) ? d["quiz-antwort-liste"] : []).map(alsText);
  let gewaehlt = [];
  try {
    const gespeichert = d["mc-antworten"] ? JSON.parse(d["mc-antworten"]) : [];
    if (Array.isArray(gespeichert)) gewaehlt = gespeichert.map(alsText);
  } catch {
    gewaehlt = [];
  }
  const frageId = neueId("frage");
  const frage = el("div", { class: "markdown quiz-frage", id: frageId });
  markdownEinsetzen(frage, d["quiz-frage"]);
  const zusammenfassung = el("div", { class: "quiz-auswertung", role: "status", "aria-live": "polite" });
  const optionen = antworten.map((text) => {
    const box = el("input", { type: "checkbox", value: text });
    box.checked = gewaehlt.includes(text);
    // A changed tick makes the earlier marks wrong: they all go until the next check.
    box.addEventListener("change", () => {
      zusammenfassung.replaceChildren();
      for (const o of optionen) { o.label.className = "quiz-option"; o.marke.textContent = ""; }
    });
    const marke = el("span", { class: "quiz-marke" });
    const label = el("label", { class: "quiz-option" }, box, el("span", { class: "quiz-text" }, text), marke);
    return { text, box, label, marke };
  });

  function auswerten(loesungen) {
    const richtig = new Set((Array.isArray(loesungen) ? loesungen : []).map(alsText));
    let gefunden = 0;
    let falsch = 0;
    for (const o of optionen) {
      const soll = richtig.has(o.text);
      const ist = o.box.checked;
      if (soll && ist) gefunden += 1;
      if (!soll && ist) falsch += 1;
      o.label.className = "quiz-option" + (soll && ist ? " ist-richtig" : ist ? " ist-falsch" : soll ? " fehlt" : "");
      o.marke.textContent = soll && ist ? "✓ richtig" : ist ? "✗ falsch" : soll ? "fehlt noch" : "";
    }
    const alles = gefunden === richtig.size && falsch === 0;
    if (alles) alsGeloest(a);
    zusammenfassung.className = "quiz-auswertung urteil " + (alles ? "urteil-erfolg" : "urteil-teilweise");
    const teile = [`Du hast ${gefunden} von ${richtig.size} richtigen Antworten gefunden`];
    if (falsch) teile.push(`${falsch} falsche angekreuzt`);
    zusammenfassung.replaceChildren(el("p", { class: "urteil-titel" }, alles
      ? "Alles richtig!"
      : `Noch nicht ganz: ${teile.join(" und ")}.`));
    return alles;
  }

  const stand = statusAnzeige();
  const knopf = el("button", { type: "button", class: "knopf knopf-haupt" }, "Antworten prüfen");
  knopf.addEventListener("click", async () => {
    const auswahl = optionen.filter((o) => o.box.checked).map((o) => o.text);
    // Checking nothing would show every right answer as missing: the answers stay hidden.
    if (auswahl.length === 0) {
      zusammenfassung.className = "quiz-auswertung urteil urteil-neutral";
      zusammenfassung.replaceChildren(el("p", { class: "urteil-titel" }, "Kreuze zuerst mindestens eine Antwort an."));
      return;
    }
    knopf.disabled = true;
    stand.textContent = "Wird gespeichert …";
    try {
      const antwort = await senden("/mc-quiz-speichern", { aufgaben_nr: a.nr, "geklickte-antworten": JSON.stringify(auswahl) });
      d["mc-antworten"] = JSON.stringify(auswahl);
      stand.dataset.zustand = "ok";
      stand.textContent = "Gespeichert";
      if (auswerten(antwort.lsg)) geloestMelden(a);
    } catch (fehler) {
      stand.dataset.zustand = "fehler";
      stand.textContent = `Nicht gespeichert – ${fehler.message}`;
    } finally {
      knopf.disabled = false;
    }
  });

  const knoten = abschnitt("Quiz", "abschnitt-quiz",
    frage,
    el("fieldset", { class: "quiz-optionen", "aria-labelledby": frageId },
      el("legend", { class: "nur-vorlesen" }, "Antworten – mehrere können richtig sein"),
      optionen.map((o) => o.label)),
    el("div", { class: "editor-leiste" }, knopf, stand),
    zusammenfassung);
  // A saved choice was checked before; the same solutions are in the course data.
  if (gewaehlt.length && Array.isArray(d["quiz-loesungen"])) auswerten(d["quiz-loesungen"]);
  return { knoten };
}

function freiesQuizAbschnitt(a) {
  const frage = el("div", { class: "markdown quiz-frage" });
  markdownEinsetzen(frage, a.daten["quiz-frage"]);
  const { knoten } = textfeld({
    a, key: "quiz-nutzereingabe", route: "/quiz-eingabe-speichern", label: "Deine Antwort",
    koerper: (wert) => ({ aufgaben_nr: a.nr, "quiz-eingabe": wert }), platzhalter: "Schreib deine Antwort hier …",
  });
  return { knoten: abschnitt("Quiz", "abschnitt-quiz", frage, knoten) };
}

function textAbschnitt(a) {
  const { knoten } = textfeld({
    a, key: "text-nutzereingabe", route: "/text-speichern", label: "Antwort in deinen eigenen Worten", zeilen: 7,
    koerper: (wert) => ({ aufgaben_nr: a.nr, text: wert }), platzhalter: "Schreib deine Antwort hier …",
  });
  return { knoten: abschnitt("Deine Antwort", "abschnitt-text", knoten) };
}

function erdAbschnitt(a) {
  const { feld, knoten: feldKnoten } = textfeld({
    a, key: "erd-nutzereingabe", route: "/erd-speichern", label: "Mermaid-Text des Diagramms", zeilen: 14,
    koerper: (wert) => ({ aufgaben_nr: a.nr, "mermaid-code": wert }), klasse: "code",
    platzhalter: "erDiagram\n    KUNDE ||--o{ BESTELLUNG : gibt_auf",
  });
  const vorschau = el("div", { class: "erd-bild", role: "img", "aria-label": "Vorschau des ER-Diagramms" });
  const hinweis = el("div", { class: "erd-hinweis", "aria-live": "polite" });
  let uhr = null;
  let stand = 0;

  async function neuZeichnen() {
    const text = feld.value;
    const meins = ++stand;
    if (!text.trim()) {
      vorschau.replaceChildren(el("p", { class: "leise" }, "Noch leer – beginne mit der Zeile erDiagram."));
      hinweis.replaceChildren();
      return;
    }
    const ergebnis = await zeichnen(text);
    if (meins !== stand) return;
    if (ergebnis.svg) {
      vorschau.innerHTML = ergebnis.svg;
      vorschau.classList.remove("veraltet");
      hinweis.replaceChildren();
    } else {
      // The last good drawing stays, dimmed, so the learner keeps the overview while fixing.
      vorschau.classList.add("veraltet");
      if (!vorschau.querySelector("svg")) vorschau.replaceChildren(el("p", { class: "leise" }, "Noch keine Vorschau."));
      hinweis.replaceChildren(diagrammFehler(text, ergebnis.fehler, feld));
    }
  }
  feld.addEventListener("input", () => { clearTimeout(uhr); uhr = setTimeout(neuZeichnen, 350); });

  return {
    knoten: abschnitt("Dein ER-Diagramm", "abschnitt-erd",
      el("div", { class: "erd-werkbank" }, feldKnoten,
        el("div", { class: "erd-vorschau" }, el("div", { class: "feld-kopf" }, el("span", { class: "feld-titel" }, "Vorschau")), vorschau, hinweis,
          alsText(a.daten["erd-loesung"]).trim() ? diagrammPruefung(a.nr, () => feld.value) : null))),
    danach: neuZeichnen,
  };
}

// Mermaid's own message is English and points into its own copy of the text; the learner
// gets the line it names, marked in their text, and a way to jump there.
function diagrammFehler(text, meldungText, feld) {
  const zeilen = text.split("\n");
  const m = /on line (\d+)/i.exec(meldungText);
  const nr = m ? Number(m[1]) : null;
  const teile = [el("p", { class: "urteil-titel" }, "Dieses Diagramm kann nicht gezeichnet werden.")];
  if (nr && nr <= zeilen.length) {
    const erwartet = /Expecting (.+?), got '([^']+)'/.exec(meldungText);
    teile.push(el("p", {}, `Mermaid versteht Zeile ${nr} nicht`, erwartet ? ` (an dieser Stelle passt „${zeichenName(erwartet[2])}“ nicht).` : "."));
    const von = Math.max(0, nr - 2);
    // The line after the marked one, unless it is the empty end of the text.
    const bis = nr < zeilen.length && zeilen[nr].trim() !== "" ? nr + 1 : nr;
    teile.push(el("pre", { class: "erd-auszug", "aria-label": `Zeilen ${von + 1} bis ${bis} deines Diagramms` },
      zeilen.slice(von, bis).map((zeile, i) => {
        const z = von + i + 1;
        const inhalt = `${String(z).padStart(3)}  ${zeile}\n`;
        return z === nr ? el("mark", {}, inhalt) : inhalt;
      })));
    teile.push(el("button", {
      type: "button", class: "knopf knopf-zweit",
      onclick: () => {
        const anfang = zeilen.slice(0, nr - 1).reduce((summe, z) => summe + z.length + 1, 0);
        feld.focus();
        feld.setSelectionRange(anfang, anfang + zeilen[nr - 1].length);
      },
    }, `Zeile ${nr} im Text markieren`));
  }
  teile.push(el("p", {}, "Beginnt der Text mit erDiagram? Stimmen Klammern und Beziehungszeichen wie ||--o{ ? Hat jede Beziehung zwei Namen und nach dem Doppelpunkt eine Beschriftung?"));
  teile.push(el("details", {}, el("summary", {}, "Meldung von Mermaid (englisch)"), el("pre", {}, meldungText)));
  return el("div", { class: "urteil urteil-fehler", role: "alert" }, teile);
}

function zeichenName(token) {
  return { COLON: ":", EOF: "Ende des Textes", NEWLINE: "Zeilenende", BLOCK_START: "{", BLOCK_STOP: "}", ALPHANUM: "Name" }[token] ?? token;
}

function notizAbschnitt(a) {
  const { knoten } = textfeld({
    a, key: "notizen", route: "/notizen-speichern", label: "Nur für dich – wird automatisch gespeichert", zeilen: 3,
    koerper: (wert) => ({ aufgaben_nr: a.nr, notizen: wert }), platzhalter: "Was möchtest du dir zu dieser Aufgabe merken?",
  });
  const details = el("details", { class: "abschnitt abschnitt-notizen", open: alsText(a.daten.notizen) ? true : null },
    el("summary", {}, el("h3", {}, "Notizen")), knoten);
  return { knoten: details };
}

function aufgabeZeigen(nr, { fokus = false } = {}) {
  const a = aufgaben[nr - 1];
  if (!a) return;
  allesSpeichern();
  ergebnisStopp();
  editorSchliessen();
  offenesSchema = null;
  aktuell = nr;
  merken(speicherKey, String(nr));
  const d = a.daten;
  const level = kurs.levels[a.level] ?? {};

  for (const li of navigation.querySelectorAll(".nav-aufgaben li")) {
    const ja = Number(li.dataset.nr) === nr;
    li.classList.toggle("aktiv", ja);
    li.querySelector("a").toggleAttribute("aria-current", ja);
    if (ja) li.querySelector("a").setAttribute("aria-current", "page");
  }

  const teile = [];
  const text = el("div", { class: "markdown aufgabe-text" });
  markdownEinsetzen(text, d.text);

  const verstandenKnopf = el("button", { type: "button", class: "knopf verstanden-knopf", "data-haken": nr, onclick: () => verstandenUmschalten(a) });
  const kopf = el("header", { class: "aufgabe-kopf" },
    el("p", { class: "aufgabe-ort" }, `Level ${a.level + 1} · ${levelTitel(a.level)} — Aufgabe ${nr} von ${aufgaben.length}`),
    el("div", { class: "aufgabe-titelzeile" }, el("h2", { id: "aufgabe-titel", tabindex: "-1" }, aufgabenTitel(a)), verstandenKnopf));
  teile.push(kopf);

  if (alsText(level.beschreibung).trim()) {
    const einf = el("div", { class: "markdown" });
    markdownEinsetzen(einf, level.beschreibung);
    teile.push(el("details", { class: "level-einfuehrung", open: a.indexImLevel === 0 ? true : null },
      el("summary", {}, `Worum geht es in Level ${a.level + 1}?`), einf));
  }
  const videos = Array.isArray(d.videos) ? d.videos.map(alsText).filter(Boolean) : [];
  // The author's title of a video, where the course gives one; else its file name.
  const videoTitel = (name) => alsText(d["video-titel"]?.[name]).trim() || name;
  const videoTeil = videos.length ? el("div", { class: "videos" }, videos.map((name) => el("figure", { class: "video" },
    el("video", { controls: true, preload: "metadata", src: "/" + encodeURIComponent(name), "aria-label": `Video ${videoTitel(name)}` },
      "Dein Browser kann dieses Video nicht abspielen."),
    el("figcaption", { class: "leise" }, videoTitel(name))))) : null;
  const textTeil = text.childNodes.length ? text : null;
  if (textTeil && videoTeil) teile.push(el("div", { class: "text-und-video" }, textTeil, videoTeil));
  else if (textTeil || videoTeil) teile.push(textTeil ?? videoTeil);

  const abschnitte = [];
  if (d["quiz-art"] === "multiple-choice") abschnitte.push(mcAbschnitt(a));
  if (d["quiz-art"] === "freies-quiz") abschnitte.push(freiesQuizAbschnitt(a));
  if (hat(d, "sql-nutzereingabe")) abschnitte.push(sqlAbschnitt(a));
  if (hat(d, "erd-nutzereingabe")) abschnitte.push(erdAbschnitt(a));
  if (hat(d, "text-nutzereingabe")) abschnitte.push(textAbschnitt(a));
  abschnitte.push(notizAbschnitt(a));
  teile.push(...abschnitte.map((s) => s.knoten));

  const vor = aufgaben[nr - 2];
  const nach = aufgaben[nr];
  teile.push(el("nav", { class: "blaettern", "aria-label": "Vorige und nächste Aufgabe" },
    vor ? el("a", { class: "knopf knopf-zweit", href: `#aufgabe-${vor.nr}` }, "← ", aufgabenTitel(vor)) : el("span"),
    nach ? el("a", { class: "knopf knopf-haupt", href: `#aufgabe-${nach.nr}` }, aufgabenTitel(nach), " →") : el("span", { class: "leise" }, "Das war die letzte Aufgabe.")));
  teile.push(el("p", { class: "seiten-meldung", id: "seiten-meldung", role: "status", "aria-live": "polite" }));

  const main = document.getElementById("aufgabe");
  main.replaceChildren(el("article", { class: "aufgabe-karte", "aria-labelledby": "aufgabe-titel" }, teile));
  hakenZeigen(a);
  for (const s of abschnitte) s.danach?.();
  document.title = `${aufgabenTitel(a)} – ${alsText(kurs.titel) || "Kurs"}`;
  if (schmal.matches) navSetzen(false);
  if (fokus) {
    main.scrollTo?.({ top: 0 });
    window.scrollTo({ top: 0 });
    document.getElementById("aufgabe-titel").focus({ preventScroll: true });
  }
}

function nrAusAdresse() {
  const m = /^#aufgabe-(\d+)$/.exec(location.hash);
  const nr = m ? Number(m[1]) : NaN;
  return nr >= 1 && nr <= aufgaben.length ? nr : null;
}

async function schemaLaden() {
  try {
    const antwort = await holen("/schema-abfrage");
    tabellen = schemaOrdnen(antwort.schema);
    schemaSetzen(vervollstaendigung(tabellen));
    offenesSchema?.zeigen(tabellen);
  } catch {
    // Without the listing the editor still works; the first run brings the schema.
  }
}

// A progress store that no longer fitted the course was moved aside, not deleted.
function alterStandZeigen() {
  if (!alterStand) return;
  const ort = document.getElementById("kurs-hinweis");
  ort.replaceChildren(
    el("p", {}, el("strong", {}, "Der Kurs wurde geändert. "),
      "Deshalb hat dein Fortschritt neu begonnen. Deine früheren Antworten sind nicht verloren: Sie liegen in der Datei ",
      el("code", {}, alterStand), " im Kursordner."),
    el("button", { type: "button", class: "knopf-symbol", "aria-label": "Hinweis schließen", onclick: () => { ort.hidden = true; } },
      el("span", { "aria-hidden": "true" }, "✕")));
  ort.hidden = false;
}

function start() {
  entwuerfeZurueckholen(aufgaben);
  kursStilAnwenden();
  alterStandZeigen();
  panelsEinrichten();
  navigationBauen();
  fortschrittZeigen();
  addEventListener("hashchange", () => { const nr = nrAusAdresse(); if (nr) aufgabeZeigen(nr, { fokus: true }); });
  const gemerkt = Number(erinnern(speicherKey));
  const erste = nrAusAdresse() ?? (gemerkt >= 1 && gemerkt <= aufgaben.length ? gemerkt : 1);
  if (aufgaben.length) {
    if (!nrAusAdresse()) history.replaceState(null, "", `#aufgabe-${erste}`);
    aufgabeZeigen(erste);
  } else {
    document.getElementById("aufgabe").replaceChildren(el("p", { class: "hinweis" }, "Dieser Kurs enthält noch keine Aufgaben."));
  }
  schemaLaden();
}

start();
