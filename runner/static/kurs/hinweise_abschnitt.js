// The staged hints section of the task view.
import { el } from "../element.js";
import { als_text, markdown_einsetzen } from "../markdown.js";
import { hinweis_key, merken, erinnern } from "./kurs_daten.js";
import { abschnitt } from "./abschnitt.js";

// Staged hints: the author's list, shown one at a time on request, the last the closest to the
// solution. How many the learner has opened is kept in the browser per course folder and task,
// like a draft: it is a convenience, not progress.
export function hinweise_abschnitt(a) {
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
