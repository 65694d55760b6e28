// A modal question with two answers, in the page's own look (the browser's confirm() cannot
// say what is kept and what is lost in a readable way). Resolves true for the first answer.
import { el, neue_id } from "./hilfen.js";

export function bestaetigen({ titel, inhalt, ja, nein = "Abbrechen", gefahr = false }) {
  return new Promise((fertig) => {
    const titel_id = neue_id("dialog-titel");
    const ja_knopf = el("button", { type: "button", class: `knopf ${gefahr ? "knopf-gefahr" : "knopf-haupt"}`, value: "ja" }, ja);
    const nein_knopf = el("button", { type: "button", class: "knopf knopf-zweit", value: "nein" }, nein);
    const dialog = el("dialog", { class: "dialog", "aria-labelledby": titel_id },
      el("h2", { id: titel_id }, titel),
      el("div", { class: "dialog-inhalt" }, inhalt),
      el("div", { class: "dialog-knoepfe" }, nein_knopf, ja_knopf));
    const vorher = document.activeElement;
    const schliessen = (antwort) => {
      dialog.close();
      dialog.remove();
      vorher?.focus?.();
      fertig(antwort);
    };
    ja_knopf.addEventListener("click", () => schliessen(true));
    nein_knopf.addEventListener("click", () => schliessen(false));
    dialog.addEventListener("cancel", (e) => { e.preventDefault(); schliessen(false); });
    document.body.append(dialog);
    dialog.showModal();
    // The harmless answer has the focus, so Enter never confirms by accident.
    nein_knopf.focus();
  });
}
