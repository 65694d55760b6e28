// A hidden file input behind a button, because the browser's own file field cannot be styled
// or worded.
import { el } from "/static/element.js";

export function datei_knopf(text, { accept, mehrere = false, klasse = "knopf", bei_wahl, testid }) {
  const eingabe = el("input", { type: "file", accept, multiple: mehrere || null, hidden: true, "data-testid": testid });
  eingabe.addEventListener("change", () => {
    const dateien = [...eingabe.files];
    eingabe.value = "";
    if (dateien.length) bei_wahl(dateien);
  });
  const knopf = el("button", { type: "button", class: klasse, onclick: () => eingabe.click() }, text);
  return el("span", { class: "datei-knopf" }, knopf, eingabe);
}
