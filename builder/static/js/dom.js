// A few DOM helpers, so the panels read like the forms they build.

let zaehler = 0;
export const neue_id = () => `f${++zaehler}`;

// h("div", {class: "x", onclick: f}, kind, ...): attributes, handlers, and the properties
// value/checked/disabled set as properties, so a textarea or checkbox shows them.
export function h(tag, eigenschaften, ...kinder) {
  const el = document.createElement(tag);
  for (const [k, v] of Object.entries(eigenschaften ?? {})) {
    if (v == null || v === false) continue;
    if (k === "class") el.className = v;
    else if (k.startsWith("on") && typeof v === "function") el.addEventListener(k.slice(2), v);
    else if (k === "value" || k === "checked" || k === "disabled" || k === "hidden") el[k] = v;
    else if (k === "html") el.innerHTML = v;
    else el.setAttribute(k, v === true ? "" : v);
  }
  anhaengen(el, kinder);
  return el;
}

function anhaengen(el, kinder) {
  for (const kind of kinder) {
    if (kind == null || kind === false) continue;
    if (Array.isArray(kind)) anhaengen(el, kind);
    else el.append(kind instanceof Node ? kind : String(kind));
  }
}

// Appends the children that are there: a null or false stands for a part left out, which the
// DOM's own append would write as the text "null".
export function dazu(el, ...kinder) {
  anhaengen(el, kinder);
  return el;
}

export function leeren(el, ...kinder) {
  el.replaceChildren();
  anhaengen(el, kinder);
  return el;
}

// A hidden file input behind a button, because the browser's own file field cannot be styled
// or worded.
export function datei_knopf(text, { accept, mehrere = false, klasse = "knopf", bei_wahl, testid }) {
  const eingabe = h("input", { type: "file", accept, multiple: mehrere || null, hidden: true, "data-testid": testid });
  eingabe.addEventListener("change", () => {
    const dateien = [...eingabe.files];
    eingabe.value = "";
    if (dateien.length) bei_wahl(dateien);
  });
  const knopf = h("button", { type: "button", class: klasse, onclick: () => eingabe.click() }, text);
  return h("span", { class: "datei-knopf" }, knopf, eingabe);
}
