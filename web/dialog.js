// Modal dialogs of both pages. The browser's own confirm() blocks the page and cannot say in a
// readable way what is kept and what is lost, so questions and messages use these instead: a
// heading, the content, a row of buttons; the dialog leaves the page once closed, and the
// focus goes back to where it was.
import { el, neue_id } from "./element.js";

// The buttons' look is each page's own: a page that styles them otherwise names its classes
// once, before its first dialog.
const aussehen = { haupt: "knopf haupt", gefahr: "knopf gefahr", zweit: "knopf" };
export function dialog_aussehen(klassen) {
  Object.assign(aussehen, klassen);
}

export function modal(titel, inhalt, knoepfe, { breit = false, testid } = {}) {
  const titel_id = neue_id("dialog-titel");
  const dialog = el("dialog", { class: "modal" + (breit ? " breit" : ""), "aria-labelledby": titel_id, "data-testid": testid },
    el("h2", { id: titel_id }, titel),
    el("div", { class: "modal-inhalt" }, inhalt),
    el("div", { class: "modal-knoepfe" }, knoepfe));
  const vorher = document.activeElement;
  dialog.addEventListener("close", () => {
    dialog.remove();
    vorher?.focus?.();
  });
  document.body.append(dialog);
  dialog.showModal();
  return dialog;
}

// A question with two answers; resolves true for `ja`. Escape answers `nein`. A text as
// `inhalt` becomes one paragraph.
export function bestaetigen({ titel, inhalt, ja = "OK", nein = "Abbrechen", gefahr = false }) {
  return new Promise((erfuellt) => {
    let antwort = false;
    const nein_knopf = el("button", { type: "button", class: aussehen.zweit, value: "nein", onclick: () => d.close() }, nein);
    const ja_knopf = el("button", {
      type: "button", class: gefahr ? aussehen.gefahr : aussehen.haupt, value: "ja", "data-testid": "bestaetigen",
      onclick: () => { antwort = true; d.close(); },
    }, ja);
    const d = modal(titel, typeof inhalt === "string" ? el("p", {}, inhalt) : inhalt, [nein_knopf, ja_knopf]);
    d.addEventListener("close", () => erfuellt(antwort));
    // The harmless answer has the focus, so Enter never confirms by accident.
    nein_knopf.focus();
  });
}

export function melden(titel, text) {
  return new Promise((erfuellt) => {
    const d = modal(titel, typeof text === "string" ? el("p", {}, text) : text, [
      el("button", { type: "button", class: aussehen.haupt, onclick: () => d.close() }, "OK"),
    ]);
    d.addEventListener("close", () => erfuellt());
  });
}
