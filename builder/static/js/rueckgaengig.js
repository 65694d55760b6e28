// Undo for deleting a task or a level. A deletion happens at once; a notice confirms it and
// offers to take it back, and so does Ctrl+Z (outside text fields, which keep their own undo).
import { el } from "/static/element.js";

const stapel = [];
let leiste = null;

function in_text(ziel) {
  return ziel instanceof Element && !!ziel.closest("input, textarea, select, [contenteditable], .cm-editor");
}

function zeigen() {
  leiste?.remove();
  leiste = null;
  const oben = stapel.at(-1);
  if (!oben) return;
  leiste = el("div", { class: "loesch-hinweis", role: "status", "data-testid": "loesch-hinweis" },
    el("span", {}, oben.text),
    el("button", { type: "button", class: "knopf klein", "data-testid": "rueckgaengig", onclick: rueckgaengig }, "Rückgängig (Strg+Z)"),
    el("button", { type: "button", class: "knopf symbol leise", title: "Hinweis schließen", onclick: () => { leiste?.remove(); leiste = null; } }, "✕"));
  document.body.append(leiste);
}

// `text`: what was deleted, in a sentence; `zurueck`: puts it back where it was.
export function loeschen_merken(text, zurueck) {
  stapel.push({ text, zurueck });
  zeigen();
}

export function rueckgaengig() {
  const e = stapel.pop();
  if (!e) return false;
  e.zurueck();
  zeigen();
  return true;
}

// Another course in the page: its deletions are not this one's to undo.
export function vergessen() {
  stapel.length = 0;
  zeigen();
}

document.addEventListener("keydown", (e) => {
  if ((e.ctrlKey || e.metaKey) && !e.shiftKey && !e.altKey && e.key.toLowerCase() === "z" && stapel.length && !in_text(e.target)) {
    e.preventDefault();
    rueckgaengig();
  }
});
