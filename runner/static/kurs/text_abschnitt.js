// The text sections of the task view: the learner's answer in their own words, with the
// author's model answer behind it, and the learner's notes.
import { el } from "../element.js";
import { eingabe_text } from "./hilfen.js";
import { als_text, markdown_einsetzen } from "../markdown.js";
import { aufgaben } from "./kurs_daten.js";
import { aktuell } from "./navigation.js";
import { abschnitt, textfeld } from "./abschnitt.js";

// The text answers the runner has confirmed, per task: the page's task records also hold what
// was typed and not saved yet (or put back after the course was opened anew).
const gesicherte_antworten = new Map(aufgaben.map((a) => [a.nr, eingabe_text(a.daten["text-nutzereingabe"])]));

// The author's model answer opens only once the learner's own answer is saved and not empty,
// so that it is a comparison and not a way around thinking.
export function text_abschnitt(a) {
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

export function notiz_abschnitt(a) {
  const { knoten } = textfeld({
    a, key: "notizen", route: "/notizen-speichern", label: "Nur für dich – wird automatisch gespeichert", zeilen: 3,
    koerper: (wert) => ({ aufgaben_nr: a.nr, notizen: wert }), platzhalter: "Was möchtest du dir zu dieser Aufgabe merken?",
  });
  const details = el("details", { class: "abschnitt abschnitt-notizen", open: als_text(a.daten.notizen) ? true : null },
    el("summary", {}, el("h3", {}, "Notizen")), knoten);
  return { knoten: details };
}
