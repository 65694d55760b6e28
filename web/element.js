// Building page elements, for both programs' pages. Course and author text only ever goes in as
// text here: markup the pages show (rendered Markdown, a drawn diagram) is set by the module
// that made it safe, never through these helpers.

let zaehler = 0;

// An id unique in the page, for labels and ARIA references.
export function neue_id(praefix = "f") {
  zaehler += 1;
  return `${praefix}-${zaehler}`;
}

// el("div", {class: "x", onclick: f}, kind, ...): a function under an "on" key becomes a
// listener, `text` sets textContent, value/checked/disabled/hidden are set as properties (so a
// textarea or a checkbox shows them), everything else is an attribute. A null, undefined or
// false value leaves the key out; children may be nested arrays.
export function el(tag, eigenschaften, ...kinder) {
  const e = document.createElement(tag);
  for (const [k, v] of Object.entries(eigenschaften ?? {})) {
    if (v == null || v === false) continue;
    if (k === "text") e.textContent = v;
    else if (k === "class") e.className = v;
    else if (k.startsWith("on") && typeof v === "function") e.addEventListener(k.slice(2), v);
    else if (k === "value" || k === "checked" || k === "disabled" || k === "hidden") e[k] = v;
    else e.setAttribute(k, v === true ? "" : String(v));
  }
  anhaengen(e, kinder);
  return e;
}

function anhaengen(e, kinder) {
  for (const kind of kinder) {
    if (kind == null || kind === false) continue;
    if (Array.isArray(kind)) anhaengen(e, kind);
    else e.append(kind instanceof Node ? kind : String(kind));
  }
}

// Appends the children that are there: a null or false stands for a part left out, which the
// DOM's own append would write as the text "null".
export function dazu(e, ...kinder) {
  anhaengen(e, kinder);
  return e;
}

export function leeren(e, ...kinder) {
  e.replaceChildren();
  anhaengen(e, kinder);
  return e;
}
