// The frame of a section of the task view, and a text field in it that saves as the learner
// types.
import { el, neue_id } from "../element.js";
import { eingabe_text } from "./hilfen.js";
import { speicherer } from "./speichern.js";

export function abschnitt(titel, klasse, ...inhalt) {
  const id = neue_id("abschnitt");
  return el("section", { class: `abschnitt ${klasse}`, "aria-labelledby": id }, el("h3", { id }, titel), ...inhalt);
}

export function status_anzeige() {
  return el("span", { class: "speicherstand", role: "status", "aria-live": "polite" });
}

// A text field that saves as the learner types. `key` is the task record key that mirrors it;
// `gesichert(wert)` hears of every value the runner confirmed.
export function textfeld({ a, key, route, koerper, label, zeilen = 5, platzhalter, klasse = "", gesichert = null }) {
  const id = neue_id("feld");
  const stand = status_anzeige();
  const speicher = new speicherer(route, koerper, stand, { feld: { nr: a.nr, key } });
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
