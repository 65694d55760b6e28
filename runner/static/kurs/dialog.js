// A modal question with two answers, in the page's own look (the browser's confirm() cannot
// say what is kept and what is lost in a readable way). Resolves true for the first answer.
import { el, neueId } from "./hilfen.js";

export function bestaetigen({ titel, inhalt, ja, nein = "Abbrechen", gefahr = false }) {
  return new Promise((fertig) => {
    const titelId = neueId("dialog-titel");
    const jaKnopf = el("button", { type: "button", class: `knopf ${gefahr ? "knopf-gefahr" : "knopf-haupt"}`, value: "ja" }, ja);
    const neinKnopf = el("button", { type: "button", class: "knopf knopf-zweit", value: "nein" }, nein);
    const dialog = el("dialog", { class: "dialog", "aria-labelledby": titelId },
      el("h2", { id: titelId }, titel),
      el("div", { class: "dialog-inhalt" }, inhalt),
      el("div", { class: "dialog-knoepfe" }, neinKnopf, jaKnopf));
    const vorher = document.activeElement;
    const schliessen = (antwort) => {
      dialog.close();
      dialog.remove();
      vorher?.focus?.();
      fertig(antwort);
    };
    jaKnopf.addEventListener("click", () => schliessen(true));
    neinKnopf.addEventListener("click", () => schliessen(false));
    dialog.addEventListener("cancel", (e) => { e.preventDefault(); schliessen(false); });
    document.body.append(dialog);
    dialog.showModal();
    // The harmless answer has the focus, so Enter never confirms by accident.
    neinKnopf.focus();
  });
}
