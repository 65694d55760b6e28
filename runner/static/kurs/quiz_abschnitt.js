// The quiz sections of the task view: multiple choice, checked here in the page, and the free
// quiz, a text answer.
import { el, neue_id } from "../element.js";
import { senden } from "./hilfen.js";
import { als_text, markdown_einsetzen } from "../markdown.js";
import { als_geloest, geloest_melden } from "./navigation.js";
import { abschnitt, status_anzeige, textfeld } from "./abschnitt.js";

export function mc_abschnitt(a) {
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

export function freies_quiz_abschnitt(a) {
  const frage = el("div", { class: "markdown quiz-frage" });
  markdown_einsetzen(frage, a.daten["quiz-frage"]);
  const { knoten } = textfeld({
    a, key: "quiz-nutzereingabe", route: "/quiz-eingabe-speichern", label: "Deine Antwort",
    koerper: (wert) => ({ aufgaben_nr: a.nr, "quiz-eingabe": wert }), platzhalter: "Schreib deine Antwort hier …",
  });
  return { knoten: abschnitt("Quiz", "abschnitt-quiz", frage, knoten) };
}
