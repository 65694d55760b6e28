// Modal dialogs of the page. The browser's own confirm() blocks the page and cannot be worded
// or styled, so questions and messages use these instead.
import { h } from "./dom.js";

export function modal(titel, inhalt, knoepfe, { breit = false, testid } = {}) {
  const dialog = h("dialog", { class: "modal" + (breit ? " breit" : ""), "data-testid": testid },
    h("h2", {}, titel),
    h("div", { class: "modal-inhalt" }, inhalt),
    h("div", { class: "modal-knoepfe" }, knoepfe));
  document.body.append(dialog);
  dialog.addEventListener("close", () => dialog.remove());
  dialog.showModal();
  return dialog;
}

export function bestaetigen(titel, text, ja = "OK", nein = "Abbrechen") {
  return new Promise((erfuellt) => {
    let antwort = false;
    const d = modal(titel, h("p", {}, text), [
      h("button", { type: "button", class: "knopf", onclick: () => d.close() }, nein),
      h("button", { type: "button", class: "knopf haupt", "data-testid": "bestaetigen", onclick: () => { antwort = true; d.close(); } }, ja),
    ]);
    d.addEventListener("close", () => erfuellt(antwort));
  });
}

export function melden(titel, text) {
  return new Promise((erfuellt) => {
    const d = modal(titel, typeof text === "string" ? h("p", {}, text) : text, [
      h("button", { type: "button", class: "knopf haupt", onclick: () => d.close() }, "OK"),
    ]);
    d.addEventListener("close", () => erfuellt());
  });
}
