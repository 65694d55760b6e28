// Trying the course's SQL before an export. Nothing runs in the page: the builder program runs
// it with the runner's own statement runner and checker, on a scratch database built from the
// page's current script (or the database file that will be shipped), and the page shows the
// answer in the runner's own words (the shared verdict module).
import { el } from "/static/element.js";
import { als_data_url } from "./dateien.js";
import { mit_stand } from "./lauf.js";
import { alle_aufgaben } from "./modell.js";
import { app } from "./zustand.js";
import { urteil_fassen, fehler_tipp, ergebnis_beschreibung } from "/static/urteil_texte.js";

const SCHNITT = "<span style ='color: red;'>...";
const ZEIGEN = 12;

// The database the learners will get: the shipped file, when there is one, else the script.
// The course file's foreign-key and transaction settings go along, so the trial runs as the
// runner would.
export async function datenbank_quelle() {
  const db = app.db;
  const fremdschluessel = app.kurs.fremdschluessel ?? false;
  const transaktionen = app.kurs.transaktionen === true;
  const pruef_skript = app.pruef_text;
  if (!db || db.mitliefern === false) return { skript: app.skript_text, pruef_skript, fremdschluessel, transaktionen };
  return { skript: app.skript_text, pruef_skript, db: db.datei ? await als_data_url(db.datei) : db.data_url, fremdschluessel, transaktionen };
}

// One trial: {success, vorige, ergebnis, typ, test, varianten?} or {success: false, fehler,
// skript_fehler?}, {success: false, abgebrochen: true} once cancelled; `ort` shows how far it is;
// `varianten` asks for the check of the solution's variants as well.
export async function probelauf(aufgaben_nr, sql, vorige, ort, varianten = false) {
  return mit_stand("/probelauf", { ...(await datenbank_quelle()), aufgaben: alle_aufgaben(app.kurs), aufgaben_nr, sql, vorige, ...(varianten ? { varianten } : {}) }, ort);
}

function wert_text(w) {
  if (w === null) return "NULL";
  return typeof w === "string" ? w : JSON.stringify(w);
}

function ergebnis_tabelle(zeilen, spalten, titel) {
  const geschnitten = zeilen.some((z) => z.length && z.every((w) => w === SCHNITT));
  const kopf = el("h4", {}, titel, el("span", { class: "hilfe" }, ergebnis_beschreibung(zeilen, spalten, geschnitten)));
  if (!zeilen.length && !spalten?.length) return kopf;
  const breite = Math.max(spalten?.length ?? 0, zeilen[0]?.length ?? 0);
  const namen = Array.from({ length: breite }, (_, i) => spalten?.[i] ?? `Spalte ${i + 1}`);
  return [kopf, el("div", { class: "probe-tabelle" },
    el("table", {},
      el("thead", {}, el("tr", {}, namen.map((s) => el("th", {}, s)))),
      el("tbody", {}, zeilen.slice(0, ZEIGEN).map((z) => el("tr", {}, z.map((w) => el("td", { class: w === null ? "null" : null }, wert_text(w))))))),
    zeilen.length > ZEIGEN ? el("p", { class: "hilfe" }, `${ZEIGEN} von ${zeilen.length} Zeilen.`) : null)];
}

// The statement result as the runner's page shows it: the error with its help, or the rows of
// every statement, the last one with its column names.
export function ergebnis_zeigen(ergebnis) {
  if (ergebnis.fehlermeldung) {
    const tipp = fehler_tipp(ergebnis.fehlermeldung);
    return el("div", { class: "meldung fehler" }, el("strong", {}, "Fehlermeldung der Datenbank: "), el("code", {}, ergebnis.fehlermeldung), tipp ? el("p", {}, tipp) : null);
  }
  const listen = ergebnis.tupel ?? [];
  if (!listen.length) return el("p", { class: "leer" }, "Es wurde keine Anweisung ausgeführt.");
  return listen.map((zeilen, i) => ergebnis_tabelle(zeilen, i === listen.length - 1 ? ergebnis.spalten : null, listen.length > 1 ? `Anweisung ${i + 1}` : "Ergebnis"));
}

// The verdict box in the runner's words; `data-test` carries the check result itself.
export function urteil_zeigen(antwort, aufgabe) {
  return urteil_kasten(urteil_fassen(antwort, aufgabe), { testid: "probe-urteil", test: JSON.stringify(antwort.test ?? null) });
}

// A verdict of the shared module ({art, titel, punkte}) as a box.
export function urteil_kasten(u, { testid, test } = {}) {
  return el("div", { class: `urteil-kasten urteil-${u.art}`, role: "status", "data-testid": testid, "data-test": test },
    el("p", { class: "urteil-titel" }, u.titel),
    u.punkte.length ? el("ul", { class: "urteil-punkte" }, u.punkte.map((p) => el("li", { class: p.ok === true ? "ok" : p.ok === false ? "nicht-ok" : "hinweis-punkt" },
      p.ok === null ? null : el("span", { class: "zeichen", "aria-hidden": "true" }, p.ok ? "✓" : "✗"), p.text))) : null);
}

// `wer`: which of the course's two scripts failed.
export function skript_fehler_text(f, wer = "Das SQL-Skript") {
  return `${wer} bricht bei Anweisung ${f.nummer} in Zeile ${f.zeile} ab: ${f.fehlermeldung}`;
}
