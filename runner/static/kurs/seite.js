// The course page: navigation through levels and tasks, and the task view with every input a
// task offers. The page is built once from the course data in the template; after that it
// talks to the runner only through the JSON routes, and keeps the learner's latest input in
// the task records so that moving between tasks never needs a reload.
import { el, neue_id } from "../element.js";
import { senden, holen, json_attribut, eingabe_text, kurs_ordner } from "./hilfen.js";
import { als_text, markdown_einsetzen } from "../markdown.js";
import { Speicherer, alles_speichern } from "./speichern.js";
import { SchemaPanel, schema_ordnen, vervollstaendigung } from "./schema.js";
import { ergebnis_zeigen } from "./ergebnis.js";
import { editor_oeffnen, editor_schliessen, editor_text, schema_setzen } from "./sql_editor.js";
import { zeichnen, diagramm_pruefung } from "./diagramm.js";
import "../bericht.js";
import { anweisungen, art, warnungen } from "./anweisungen.js";
import { bestaetigen, dialog_aussehen } from "../dialog.js";
import { urteil_fassen, regel_zeile, wird_geprueft, sql_geprueft } from "../urteil_texte.js";
import { entwuerfe_zurueckholen, kurs_neu_oeffnen } from "./bindung.js";

// The dialogs' buttons in this page's own look.
dialog_aussehen({ haupt: "knopf knopf-haupt", gefahr: "knopf knopf-gefahr", zweit: "knopf knopf-zweit" });

const quelle = document.getElementById("kurs");

// The style sheet arrives as CSS text; a JSON-quoted text is taken for the same.
function stil_text(roh) {
  if (!roh.startsWith('"')) return roh;
  try {
    const wert = JSON.parse(roh);
    return typeof wert === "string" ? wert : roh;
  } catch {
    return roh;
  }
}
const kurs = {
  levels: json_attribut(quelle, "levels") ?? [],
  titel: json_attribut(quelle, "titel"),
  css: stil_text(quelle.dataset.customCss ?? ""),
  panels: {
    "db-erklaerung": { titel: "Die Datenbank", inhalt: json_attribut(quelle, "dbErklaerung") },
    "sql-hilfe": { titel: "SQL-Hilfe", inhalt: json_attribut(quelle, "sqlHilfe") },
    "erd-hilfe": { titel: "Hilfe zu ER-Diagrammen", inhalt: json_attribut(quelle, "erdHilfe") },
    lizenztext: { titel: "Lizenz", inhalt: json_attribut(quelle, "lizenztext") },
  },
};

// The flat task list: task numbers run on across levels, starting at 1.
const aufgaben = [];
kurs.levels.forEach((level, li) => {
  (Array.isArray(level?.aufgaben) ? level.aufgaben : []).forEach((aufgabe, ai) => {
    aufgaben.push({ nr: aufgaben.length + 1, level: li, index_im_level: ai, daten: aufgabe ?? {} });
  });
});

// The folder the page was rendered for (sent with every request by `senden`); drafts and the
// last task are kept per course folder.
const ordner = kurs_ordner ?? "";
const geloest = new Set((json_attribut(quelle, "geloest") ?? []).map(Number));
const alter_stand = quelle.dataset.alterStand ?? "";
const gefolgt = quelle.dataset.gefolgt === "1";
const frueherer_stand = quelle.dataset.fruehererStand ?? "";

const letzte_ergebnisse = new Map();
let tabellen = [];
let aktuell = null;
let ergebnis_stopp = () => {};
let offenes_schema = null;

// Shortcut names as the learner's keyboard labels them.
const mac = /Mac|iPhone|iPad/.test(navigator.platform);
const strg = mac ? "⌘" : "Strg";

const hat = (obj, key) => Object.prototype.hasOwnProperty.call(obj, key);
const ist_verstanden = (a) => a.daten.verstanden === "True";
const level_titel = (li) => als_text(kurs.levels[li]?.titel) || `Level ${li + 1}`;
const aufgaben_titel = (a) => als_text(a.daten.titel) || `Aufgabe ${a.nr}`;
const speicher_key = `kurs-letzte-aufgabe:${ordner}`;
const entwurf_key = (nr) => `kurs-sql-entwurf:${ordner}:${nr}`;
const hinweis_key = (nr) => `kurs-hinweise:${ordner}:${nr}`;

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
function kurs_stil_anwenden() {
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
let offenes_panel = null;
let panel_ausloeser = null;

function panel_oeffnen(name, ausloeser) {
  const p = kurs.panels[name];
  if (offenes_panel === name) return panel_schliessen();
  offenes_panel = name;
  panel_ausloeser = ausloeser;
  document.getElementById("hilfe-titel").textContent = p.titel;
  markdown_einsetzen(document.getElementById("hilfe-inhalt"), p.inhalt);
  panel.hidden = false;
  document.body.classList.add("panel-offen");
  for (const k of document.querySelectorAll("[data-panel]")) k.setAttribute("aria-expanded", String(k.dataset.panel === name));
  document.getElementById("hilfe-schliessen").focus();
}

function panel_schliessen() {
  if (!offenes_panel) return;
  offenes_panel = null;
  panel.hidden = true;
  document.body.classList.remove("panel-offen");
  for (const k of document.querySelectorAll("[data-panel]")) k.setAttribute("aria-expanded", "false");
  panel_ausloeser?.focus();
}

function panels_einrichten() {
  for (const knopf of document.querySelectorAll("[data-panel]")) {
    const inhalt = kurs.panels[knopf.dataset.panel]?.inhalt;
    if (als_text(inhalt).trim() === "") continue;
    knopf.hidden = false;
    knopf.setAttribute("aria-controls", "hilfe-panel");
    knopf.setAttribute("aria-expanded", "false");
    knopf.addEventListener("click", () => panel_oeffnen(knopf.dataset.panel, knopf));
  }
  document.getElementById("hilfe-schliessen").addEventListener("click", panel_schliessen);
  panel.addEventListener("keydown", (e) => { if (e.key === "Escape") panel_schliessen(); });
}

// ---- navigation -------------------------------------------------------------------------

const navigation = document.getElementById("navigation");
const nav_umschalter = document.getElementById("nav-umschalter");
const schmal = matchMedia("(max-width: 900px)");

function nav_setzen(offen) {
  const war = document.body.classList.contains("nav-offen");
  document.body.classList.toggle("nav-offen", offen);
  nav_umschalter.setAttribute("aria-expanded", String(offen));
  if (offen && !war) (navigation.querySelector(".aktiv a") ?? navigation.querySelector("a"))?.focus();
  if (!offen && war && navigation.contains(document.activeElement)) nav_umschalter.focus();
}

// Each task's entry in the navigation (its item, its mark button, its "gelöst" label) and each
// level's count, kept at hand: looking them up in the page cost a search of every task for
// every task, so a long course took ever longer to open. Only what is in view is laid out and
// painted (the style sheet's content-visibility of a level); the rest as it scrolls into view.
const nav_eintraege = new Map();
const level_staende = [];
let aktiver_eintrag = null;

function nav_eintrag(a) {
  const marke = el("span", { class: "nav-geloest", "data-geloest": a.nr, hidden: true }, "gelöst");
  const haken = el("button", { type: "button", class: "haken", "data-haken": a.nr, onclick: () => verstanden_umschalten(a) });
  const li = el("li", { "data-nr": a.nr },
    el("a", { href: `#aufgabe-${a.nr}`, class: "nav-link" },
      el("span", { class: "nav-nr" }, String(a.nr)),
      el("span", { class: "nav-titel" }, aufgaben_titel(a)),
      el("span", { class: "nav-arten" }, arten(a.daten).join(" · "), marke)),
    haken);
  nav_eintraege.set(a.nr, { li, haken, marke });
  return li;
}

function navigation_bauen() {
  const im_level = kurs.levels.map(() => []);
  for (const a of aufgaben) im_level[a.level].push(a);
  const teile = kurs.levels.map((level, li) => {
    level_staende[li] = el("span", { class: "nav-level-stand", "data-stand": li });
    return el("section", { class: "nav-level", "data-level": li },
      el("h2", { class: "nav-level-titel" },
        el("span", { class: "nav-level-nr" }, `Level ${li + 1}`),
        el("span", {}, level_titel(li)),
        level_staende[li]),
      el("ol", { class: "nav-aufgaben" }, im_level[li].map(nav_eintrag)));
  });
  const schliessen = el("button", { type: "button", class: "knopf-symbol nav-schliessen", "aria-label": "Aufgabenliste schließen", onclick: () => nav_setzen(false) },
    el("span", { "aria-hidden": "true" }, "✕"));
  navigation.replaceChildren(el("div", { class: "nav-kopf" }, el("span", {}, "Aufgaben"), schliessen), ...teile);
  document.getElementById("nav-hintergrund").addEventListener("click", () => nav_setzen(false));
  if (aufgaben.length === 0) navigation.append(el("p", { class: "leise" }, "Dieser Kurs enthält noch keine Aufgaben."));
  // The count is drawn once for all, not once per task: that made opening a long course slow.
  for (const a of aufgaben) haken_zeigen(a, { zaehlen: false });
  nav_umschalter.addEventListener("click", () => nav_setzen(!document.body.classList.contains("nav-offen")));
  navigation.addEventListener("keydown", (e) => { if (e.key === "Escape" && schmal.matches) { nav_setzen(false); nav_umschalter.focus(); } });
  // Tapping the task already shown changes no address, so nothing else would close the menu.
  navigation.addEventListener("click", (e) => {
    const link = e.target.closest("a.nav-link");
    if (!link || !schmal.matches || link.getAttribute("href") !== location.hash) return;
    nav_setzen(false);
    document.getElementById("aufgabe-titel")?.focus({ preventScroll: true });
  });
}

function haken_zeigen(a, { zaehlen = true } = {}) {
  const ja = ist_verstanden(a);
  const eintrag = nav_eintraege.get(a.nr);
  // Beside the navigation's, only the task view holds mark buttons: that of the open task.
  const im_text = aktuell === a.nr ? document.getElementById("aufgabe").querySelectorAll(`[data-haken="${a.nr}"]`) : [];
  for (const knopf of [...(eintrag ? [eintrag.haken] : []), ...im_text]) {
    knopf.setAttribute("aria-pressed", String(ja));
    if (knopf.classList.contains("haken")) {
      knopf.setAttribute("aria-label", `Aufgabe ${a.nr} „${aufgaben_titel(a)}“ verstanden`);
      knopf.title = ja ? "Verstanden – klicken zum Zurücknehmen" : "Als verstanden markieren";
      knopf.textContent = ja ? "✓" : "";
    } else {
      knopf.textContent = ja ? "✓ Verstanden" : "Als verstanden markieren";
    }
  }
  if (eintrag) {
    eintrag.li.classList.toggle("verstanden", ja);
    eintrag.li.classList.toggle("geloest", geloest.has(a.nr));
    eintrag.marke.hidden = !geloest.has(a.nr);
  }
  if (zaehlen) fortschritt_zeigen();
}

// Progress is the solved tasks among those the runner judges (a text answer can never be
// solved); the "verstanden" marks are the learner's own and are counted beside it. One pass over
// the tasks for every count.
function fortschritt_zeigen() {
  let verstanden = 0;
  const alle = { geloest: 0, von: 0 };
  const je_level = kurs.levels.map(() => ({ geloest: 0, von: 0 }));
  for (const a of aufgaben) {
    if (ist_verstanden(a)) verstanden += 1;
    if (!wird_geprueft(a.daten)) continue;
    const ja = geloest.has(a.nr) ? 1 : 0;
    for (const z of [alle, je_level[a.level]]) {
      z.von += 1;
      z.geloest += ja;
    }
  }
  const ziel = document.getElementById("fortschritt");
  ziel.replaceChildren(
    el("span", {}, `${alle.geloest} von ${alle.von} gelöst · ${verstanden} verstanden`),
    el("progress", { max: alle.von || 1, value: alle.geloest, "aria-hidden": "true" }));
  je_level.forEach((z, li) => {
    const stand = level_staende[li];
    if (!stand) return;
    stand.textContent = z.von ? `${z.geloest}/${z.von}` : "";
    stand.title = z.von ? `${z.geloest} von ${z.von} Aufgaben gelöst` : "";
  });
}

async function verstanden_umschalten(a) {
  const vorher = a.daten.verstanden;
  const neu = !ist_verstanden(a);
  a.daten.verstanden = neu ? "True" : "False";
  haken_zeigen(a);
  try {
    await senden("/aufgaben-status-aendern", { aufgaben_nr: a.nr, aufgabe_verstanden: neu });
  } catch (fehler) {
    a.daten.verstanden = vorher;
    haken_zeigen(a);
    meldung(`Die Markierung konnte nicht gespeichert werden. ${fehler.message}`);
  }
}

function als_geloest(a) {
  if (geloest.has(a.nr)) return;
  geloest.add(a.nr);
  haken_zeigen(a);
}

// Quizzes are judged here in the page, so the page tells the runner that one is solved.
async function geloest_melden(a) {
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
  const id = neue_id("abschnitt");
  return el("section", { class: `abschnitt ${klasse}`, "aria-labelledby": id }, el("h3", { id }, titel), ...inhalt);
}

function status_anzeige() {
  return el("span", { class: "speicherstand", role: "status", "aria-live": "polite" });
}

// A text field that saves as the learner types. `key` is the task record key that mirrors it;
// `gesichert(wert)` hears of every value the runner confirmed.
function textfeld({ a, key, route, koerper, label, zeilen = 5, platzhalter, klasse = "", gesichert = null }) {
  const id = neue_id("feld");
  const stand = status_anzeige();
  const speicher = new Speicherer(route, koerper, stand, { feld: { nr: a.nr, key } });
  speicher.nachher = gesichert;
  const feld = el("textarea", { id, rows: zeilen, class: klasse, placeholder: platzhalter, spellcheck: klasse.includes("code") ? "false" : null });
  feld.value = eingabe_text(a.daten[key]);
  feld.addEventListener("input", () => {
    a.daten[key] = feld.value;
    speicher.planen(feld.value);
  });
  feld.addEventListener("blur", () => speicher.jetzt());
  return { feld, knoten: el("div", { class: "feld" }, el("div", { class: "feld-kopf" }, el("label", { for: id }, label), stand), feld) };
}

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

function sql_abschnitt(a) {
  const d = a.daten;
  const editor_ort = el("div", { class: "editor" });
  const ausgabe = el("div", { class: "ergebnisse", "aria-live": "polite" });
  const schema_panel = new SchemaPanel();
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

function mc_abschnitt(a) {
  const d = a.daten;
  const antworten = (Array.isArray(d["quiz-antwort-liste"]) ? d["quiz-antwort-liste"] : []).map(als_text);
  let gewaehlt = [];
  try {
    const gespeichert = d["mc-antworten"] ? JSON.parse(d["mc-antworten"]) : [];
    if (Array.isArray(gespeichert)) gewaehlt = gespeichert.map(als_text);
  } catch {
    gewaehlt = [];
  }
  const frage_id = neue_id("frage");
  const frage = el("div", { class: "markdown quiz-frage", id: frage_id });
  markdown_einsetzen(frage, d["quiz-frage"]);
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
    const richtig = new Set((Array.isArray(loesungen) ? loesungen : []).map(als_text));
    let gefunden = 0;
    let falsch = 0;
    for (const o of optionen) {
      const soll = richtig.has(o.text);
      const ist = o.box.checked;
      if (soll && ist) gefunden += 1;
      if (!soll && ist) falsch += 1;
      // A right answer not ticked is not marked: that would give it away. The summary counts it.
      o.label.className = "quiz-option" + (soll && ist ? " ist-richtig" : ist ? " ist-falsch" : "");
      o.marke.textContent = soll && ist ? "✓ richtig" : ist ? "✗ falsch" : "";
    }
    const alles = gefunden === richtig.size && falsch === 0;
    if (alles) als_geloest(a);
    zusammenfassung.className = "quiz-auswertung urteil " + (alles ? "urteil-erfolg" : "urteil-teilweise");
    const fehlen = richtig.size - gefunden;
    const teile = [`Du hast ${gefunden} von ${richtig.size} richtigen Antworten gefunden${fehlen ? ` (${fehlen} ${fehlen === 1 ? "fehlt" : "fehlen"} noch)` : ""}`];
    if (falsch) teile.push(`${falsch} falsche angekreuzt`);
    zusammenfassung.replaceChildren(el("p", { class: "urteil-titel" }, alles
      ? "Alles richtig!"
      : `Noch nicht ganz: ${teile.join(" und ")}.`));
    return alles;
  }

  const stand = status_anzeige();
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
      if (auswerten(antwort.lsg)) geloest_melden(a);
    } catch (fehler) {
      stand.dataset.zustand = "fehler";
      stand.textContent = `Nicht gespeichert – ${fehler.message}`;
    } finally {
      knopf.disabled = false;
    }
  });

  const knoten = abschnitt("Quiz", "abschnitt-quiz",
    frage,
    el("fieldset", { class: "quiz-optionen", "aria-labelledby": frage_id },
      el("legend", { class: "nur-vorlesen" }, "Antworten – mehrere können richtig sein"),
      optionen.map((o) => o.label)),
    el("div", { class: "editor-leiste" }, knopf, stand),
    zusammenfassung);
  // A saved choice was checked before; the same solutions are in the course data.
  if (gewaehlt.length && Array.isArray(d["quiz-loesungen"])) auswerten(d["quiz-loesungen"]);
  return { knoten };
}

function freies_quiz_abschnitt(a) {
  const frage = el("div", { class: "markdown quiz-frage" });
  markdown_einsetzen(frage, a.daten["quiz-frage"]);
  const { knoten } = textfeld({
    a, key: "quiz-nutzereingabe", route: "/quiz-eingabe-speichern", label: "Deine Antwort",
    koerper: (wert) => ({ aufgaben_nr: a.nr, "quiz-eingabe": wert }), platzhalter: "Schreib deine Antwort hier …",
  });
  return { knoten: abschnitt("Quiz", "abschnitt-quiz", frage, knoten) };
}

// The text answers the runner has confirmed, per task: the page's task records also hold what
// was typed and not saved yet (or put back after the course was opened anew).
const gesicherte_antworten = new Map(aufgaben.map((a) => [a.nr, eingabe_text(a.daten["text-nutzereingabe"])]));

// The author's model answer opens only once the learner's own answer is saved and not empty,
// so that it is a comparison and not a way around thinking.
function text_abschnitt(a) {
  const muster = als_text(a.daten["text-musterantwort"]);
  const aufklapp = el("details", { class: "musterantwort" }, el("summary", {}, "Musterantwort ansehen"));
  const vorher = el("p", { class: "leise musterantwort-vorher" }, "Sobald deine Antwort gespeichert ist, kannst du sie hier mit einer Musterantwort vergleichen.");
  const freigeben = () => {
    const ja = gesicherte_antworten.get(a.nr).trim() !== "";
    aufklapp.hidden = !ja;
    vorher.hidden = ja;
  };
  const { knoten } = textfeld({
    a, key: "text-nutzereingabe", route: "/text-speichern", label: "Antwort in deinen eigenen Worten", zeilen: 7,
    koerper: (wert) => ({ aufgaben_nr: a.nr, text: wert }), platzhalter: "Schreib deine Antwort hier …",
    gesichert: (wert) => {
      gesicherte_antworten.set(a.nr, wert);
      if (aktuell === a.nr) freigeben();
    },
  });
  if (!muster.trim()) return { knoten: abschnitt("Deine Antwort", "abschnitt-text", knoten) };
  const inhalt = el("div", { class: "markdown" });
  markdown_einsetzen(inhalt, muster);
  aufklapp.append(inhalt);
  freigeben();
  return { knoten: abschnitt("Deine Antwort", "abschnitt-text", knoten, vorher, aufklapp) };
}

// Staged hints: the author's list, shown one at a time on request, the last the closest to the
// solution. How many the learner has opened is kept in the browser per course folder and task,
// like a draft: it is a convenience, not progress.
function hinweise_abschnitt(a) {
  const texte = (Array.isArray(a.daten.hinweise) ? a.daten.hinweise : []).map(als_text).filter((t) => t.trim() !== "");
  if (!texte.length) return null;
  const liste = el("ol", { class: "hinweis-liste" });
  const vorab = el("p", { class: "leise" }, texte.length === 1
    ? "Kommst du nicht weiter? Hier gibt es einen Hinweis."
    : `Kommst du nicht weiter? Hier gibt es ${texte.length} Hinweise, einen nach dem anderen.`);
  const knopf = el("button", { type: "button", class: "knopf knopf-zweit", "data-testid": "naechster-hinweis" });
  let offen = 0;
  const aufdecken = (bis, { fokus = false } = {}) => {
    for (; offen < bis; offen += 1) {
      const text = el("div", { class: "markdown" });
      markdown_einsetzen(text, texte[offen]);
      liste.append(el("li", { class: "hinweis-stufe", tabindex: "-1" },
        el("p", { class: "hinweis-kopf" }, `Hinweis ${offen + 1} von ${texte.length}`), text));
    }
    vorab.hidden = offen > 0;
    knopf.hidden = offen === texte.length;
    knopf.textContent = offen === 0 ? "Hinweis anzeigen" : "Nächster Hinweis";
    // The button goes with the last hint; the hint just opened takes the focus either way.
    if (fokus) liste.lastElementChild?.focus();
  };
  const gemerkt = Number.parseInt(erinnern(hinweis_key(a.nr)) ?? "", 10);
  aufdecken(Number.isInteger(gemerkt) ? Math.min(Math.max(gemerkt, 0), texte.length) : 0);
  knopf.addEventListener("click", () => {
    aufdecken(offen + 1, { fokus: true });
    merken(hinweis_key(a.nr), String(offen));
  });
  return { knoten: abschnitt("Hinweise", "abschnitt-hinweise", vorab, liste, knopf) };
}

function erd_abschnitt(a) {
  const { feld, knoten: feld_knoten } = textfeld({
    a, key: "erd-nutzereingabe", route: "/erd-speichern", label: "Mermaid-Text des Diagramms", zeilen: 14,
    koerper: (wert) => ({ aufgaben_nr: a.nr, "mermaid-code": wert }), klasse: "code",
    platzhalter: "erDiagram\n    KUNDE ||--o{ BESTELLUNG : gibt_auf",
  });
  const vorschau = el("div", { class: "erd-bild", role: "img", "aria-label": "Vorschau des ER-Diagramms" });
  const hinweis = el("div", { class: "erd-hinweis", "aria-live": "polite" });
  let uhr = null;
  let stand = 0;

  async function neu_zeichnen() {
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
      hinweis.replaceChildren(diagramm_fehler(text, ergebnis.fehler, feld));
    }
  }
  feld.addEventListener("input", () => { clearTimeout(uhr); uhr = setTimeout(neu_zeichnen, 350); });

  return {
    knoten: abschnitt("Dein ER-Diagramm", "abschnitt-erd",
      el("div", { class: "erd-werkbank" }, feld_knoten,
        el("div", { class: "erd-vorschau" }, el("div", { class: "feld-kopf" }, el("span", { class: "feld-titel" }, "Vorschau")), vorschau, hinweis,
          als_text(a.daten["erd-loesung"]).trim() ? diagramm_pruefung(a.nr, () => feld.value) : null))),
    danach: neu_zeichnen,
  };
}

// Mermaid's own message is English and points into its own copy of the text; the learner
// gets the line it names, marked in their text, and a way to jump there.
function diagramm_fehler(text, meldung_text, feld) {
  const zeilen = text.split("\n");
  const m = /on line (\d+)/i.exec(meldung_text);
  const nr = m ? Number(m[1]) : null;
  const teile = [el("p", { class: "urteil-titel" }, "Dieses Diagramm kann nicht gezeichnet werden.")];
  if (nr && nr <= zeilen.length) {
    const erwartet = /Expecting (.+?), got '([^']+)'/.exec(meldung_text);
    teile.push(el("p", {}, `Mermaid versteht Zeile ${nr} nicht`, erwartet ? ` (an dieser Stelle passt „${zeichen_name(erwartet[2])}“ nicht).` : "."));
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
  teile.push(el("details", {}, el("summary", {}, "Meldung von Mermaid (englisch)"), el("pre", {}, meldung_text)));
  return el("div", { class: "urteil urteil-fehler", role: "alert" }, teile);
}

function zeichen_name(token) {
  return { COLON: ":", EOF: "Ende des Textes", NEWLINE: "Zeilenende", BLOCK_START: "{", BLOCK_STOP: "}", ALPHANUM: "Name" }[token] ?? token;
}

function notiz_abschnitt(a) {
  const { knoten } = textfeld({
    a, key: "notizen", route: "/notizen-speichern", label: "Nur für dich – wird automatisch gespeichert", zeilen: 3,
    koerper: (wert) => ({ aufgaben_nr: a.nr, notizen: wert }), platzhalter: "Was möchtest du dir zu dieser Aufgabe merken?",
  });
  const details = el("details", { class: "abschnitt abschnitt-notizen", open: als_text(a.daten.notizen) ? true : null },
    el("summary", {}, el("h3", {}, "Notizen")), knoten);
  return { knoten: details };
}

function aufgabe_zeigen(nr, { fokus = false } = {}) {
  const a = aufgaben[nr - 1];
  if (!a) return;
  alles_speichern();
  ergebnis_stopp();
  editor_schliessen();
  offenes_schema = null;
  aktuell = nr;
  merken(speicher_key, String(nr));
  const d = a.daten;
  const level = kurs.levels[a.level] ?? {};

  if (aktiver_eintrag) {
    aktiver_eintrag.li.classList.remove("aktiv");
    aktiver_eintrag.li.querySelector("a").removeAttribute("aria-current");
  }
  aktiver_eintrag = nav_eintraege.get(nr) ?? null;
  if (aktiver_eintrag) {
    aktiver_eintrag.li.classList.add("aktiv");
    aktiver_eintrag.li.querySelector("a").setAttribute("aria-current", "page");
  }

  const teile = [];
  const text = el("div", { class: "markdown aufgabe-text" });
  markdown_einsetzen(text, d.text);

  const verstanden_knopf = el("button", { type: "button", class: "knopf verstanden-knopf", "data-haken": nr, onclick: () => verstanden_umschalten(a) });
  const kopf = el("header", { class: "aufgabe-kopf" },
    el("p", { class: "aufgabe-ort" }, `Level ${a.level + 1} · ${level_titel(a.level)} — Aufgabe ${nr} von ${aufgaben.length}`),
    el("div", { class: "aufgabe-titelzeile" }, el("h2", { id: "aufgabe-titel", tabindex: "-1" }, aufgaben_titel(a)), verstanden_knopf));
  teile.push(kopf);

  if (als_text(level.beschreibung).trim()) {
    const einf = el("div", { class: "markdown" });
    markdown_einsetzen(einf, level.beschreibung);
    teile.push(el("details", { class: "level-einfuehrung", open: a.index_im_level === 0 ? true : null },
      el("summary", {}, `Worum geht es in Level ${a.level + 1}?`), einf));
  }
  const videos = Array.isArray(d.videos) ? d.videos.map(als_text).filter(Boolean) : [];
  // The author's title of a video, where the course gives one; else its file name.
  const video_titel = (name) => als_text(d["video-titel"]?.[name]).trim() || name;
  const video_teil = videos.length ? el("div", { class: "videos" }, videos.map((name) => el("figure", { class: "video" },
    el("video", { controls: true, preload: "metadata", src: "/" + encodeURIComponent(name), "aria-label": `Video ${video_titel(name)}` },
      "Dein Browser kann dieses Video nicht abspielen."),
    el("figcaption", { class: "leise" }, video_titel(name))))) : null;
  const text_teil = text.childNodes.length ? text : null;
  if (text_teil && video_teil) teile.push(el("div", { class: "text-und-video" }, text_teil, video_teil));
  else if (text_teil || video_teil) teile.push(text_teil ?? video_teil);

  const abschnitte = [];
  const hinweise = hinweise_abschnitt(a);
  if (hinweise) abschnitte.push(hinweise);
  if (d["quiz-art"] === "multiple-choice") abschnitte.push(mc_abschnitt(a));
  if (d["quiz-art"] === "freies-quiz") abschnitte.push(freies_quiz_abschnitt(a));
  if (hat(d, "sql-nutzereingabe")) abschnitte.push(sql_abschnitt(a));
  if (hat(d, "erd-nutzereingabe")) abschnitte.push(erd_abschnitt(a));
  if (hat(d, "text-nutzereingabe")) abschnitte.push(text_abschnitt(a));
  abschnitte.push(notiz_abschnitt(a));
  teile.push(...abschnitte.map((s) => s.knoten));

  const vor = aufgaben[nr - 2];
  const nach = aufgaben[nr];
  teile.push(el("nav", { class: "blaettern", "aria-label": "Vorige und nächste Aufgabe" },
    vor ? el("a", { class: "knopf knopf-zweit", href: `#aufgabe-${vor.nr}` }, "← ", aufgaben_titel(vor)) : el("span"),
    nach ? el("a", { class: "knopf knopf-haupt", href: `#aufgabe-${nach.nr}` }, aufgaben_titel(nach), " →") : el("span", { class: "leise" }, "Das war die letzte Aufgabe.")));
  teile.push(el("p", { class: "seiten-meldung", id: "seiten-meldung", role: "status", "aria-live": "polite" }));

  const main = document.getElementById("aufgabe");
  main.replaceChildren(el("article", { class: "aufgabe-karte", "aria-labelledby": "aufgabe-titel" }, teile));
  haken_zeigen(a);
  for (const s of abschnitte) s.danach?.();
  document.title = `${aufgaben_titel(a)} – ${als_text(kurs.titel) || "Kurs"}`;
  if (schmal.matches) nav_setzen(false);
  if (fokus) {
    main.scrollTo?.({ top: 0 });
    window.scrollTo({ top: 0 });
    document.getElementById("aufgabe-titel").focus({ preventScroll: true });
  }
}

function nr_aus_adresse() {
  const m = /^#aufgabe-(\d+)$/.exec(location.hash);
  const nr = m ? Number(m[1]) : NaN;
  return nr >= 1 && nr <= aufgaben.length ? nr : null;
}

async function schema_laden() {
  try {
    const antwort = await holen("/schema-abfrage");
    tabellen = schema_ordnen(antwort.schema);
    schema_setzen(vervollstaendigung(tabellen));
    offenes_schema?.zeigen(tabellen);
  } catch {
    // Without the listing the editor still works; the first run brings the schema.
  }
}

// A progress store that no longer fitted the course was moved aside, not deleted; in a course
// whose tasks carry ids the input followed its tasks. A store moved aside that fits the course
// again is offered back, until the learner closes the offer for that file.
function alter_stand_zeigen() {
  const abgelehnt_key = `kurs-frueherer-stand-abgelehnt:${ordner}`;
  const anbieten = frueherer_stand && erinnern(abgelehnt_key) !== frueherer_stand;
  if (!alter_stand && !gefolgt && !anbieten) return;
  const ort = document.getElementById("kurs-hinweis");
  const teile = [];
  if (gefolgt) {
    teile.push(el("p", {}, el("strong", {}, "Der Kurs wurde geändert. "), "Die Eingaben der Lernenden wandern mit ihren Aufgaben.",
      alter_stand ? [" Die Eingaben entfernter Aufgaben liegen in der Datei ", el("code", {}, alter_stand), " im Kursordner."] : []));
  } else if (alter_stand) {
    teile.push(el("p", {}, el("strong", {}, "Der Kurs wurde geändert. "),
      "Deshalb hat dein Fortschritt neu begonnen. Deine früheren Antworten sind nicht verloren: Sie liegen in der Datei ",
      el("code", {}, alter_stand), " im Kursordner."));
  }
  if (anbieten) {
    teile.push(el("p", {}, "Die früheren Eingaben in der Datei ", el("code", {}, frueherer_stand), " passen wieder zu diesem Kurs. ",
      el("button", { type: "button", class: "knopf", "data-testid": "fruehere-eingaben", onclick: () => frueheren_stand_holen() }, "Frühere Eingaben wiederherstellen")));
  }
  teile.push(el("button", { type: "button", class: "knopf-symbol", "aria-label": "Hinweis schließen", onclick: () => {
    ort.hidden = true;
    if (anbieten) merken(abgelehnt_key, frueherer_stand);
  } }, el("span", { "aria-hidden": "true" }, "✕")));
  ort.replaceChildren(...teile);
  ort.hidden = false;
}

// The current input is kept as well: the runner moves its store aside before.
async function frueheren_stand_holen() {
  const ja = await bestaetigen({
    titel: "Frühere Eingaben wiederherstellen?",
    inhalt: [el("p", {}, "Der Kurs arbeitet dann wieder mit den Eingaben aus ", el("code", {}, frueherer_stand),
      ". Deine jetzigen Eingaben werden dabei als eigene Datei im Kursordner aufbewahrt.")],
    ja: "Wiederherstellen",
  });
  if (!ja) return;
  try {
    await alles_speichern();
    const antwort = await senden("/eingaben-wiederherstellen", { stand: frueherer_stand });
    if (antwort?.success) location.reload();
  } catch {
    // A failure leaves both stores as they were; the offer stays.
  }
}

function start() {
  entwuerfe_zurueckholen(aufgaben);
  kurs_stil_anwenden();
  alter_stand_zeigen();
  panels_einrichten();
  navigation_bauen();
  fortschritt_zeigen();
  addEventListener("hashchange", () => { const nr = nr_aus_adresse(); if (nr) aufgabe_zeigen(nr, { fokus: true }); });
  const gemerkt = Number(erinnern(speicher_key));
  const erste = nr_aus_adresse() ?? (gemerkt >= 1 && gemerkt <= aufgaben.length ? gemerkt : 1);
  if (aufgaben.length) {
    if (!nr_aus_adresse()) history.replaceState(null, "", `#aufgabe-${erste}`);
    aufgabe_zeigen(erste);
  } else {
    document.getElementById("aufgabe").replaceChildren(el("p", { class: "hinweis" }, "Dieser Kurs enthält noch keine Aufgaben."));
  }
  schema_laden();
}

start();
