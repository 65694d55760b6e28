// Course texts (task texts, questions, help panels) are Markdown written by the author. Both
// pages render them here, the course page for learners and the builder's preview and print
// view for the author, with one set of settings (GitHub flavour, single line breaks kept) and
// one sanitiser, so a course file can never bring script into either page and the author sees
// what learners will see.
import { marked, DOMPurify } from "./vendor/markdown.js";

marked.setOptions({ gfm: true, breaks: true, async: false });

DOMPurify.addHook("afterSanitizeAttributes", (knoten) => {
  // Links in a course lead away from it; they open beside the page, never in its place, where
  // they would end the learner's task or the author's unsaved course.
  if (knoten.tagName === "A" && knoten.getAttribute("href")) {
    knoten.setAttribute("target", "_blank");
    knoten.setAttribute("rel", "noopener noreferrer");
  }
});

// Text that a field of the course may hold: only text and numbers are shown as they are.
export function als_text(wert) {
  if (wert === null || wert === undefined) return "";
  if (typeof wert === "string") return wert;
  if (typeof wert === "number" || typeof wert === "boolean") return String(wert);
  return JSON.stringify(wert, null, 2);
}

export function markdown_html(wert) {
  const html = marked.parse(als_text(wert));
  return DOMPurify.sanitize(html, { USE_PROFILES: { html: true } });
}

// A box that may scroll sideways must be reachable by keyboard, or its hidden part is out of
// reach for anyone without a mouse. A group, not a landmark: a text may hold many of them.
function rollbar_machen(knoten, name) {
  knoten.tabIndex = 0;
  knoten.setAttribute("role", "group");
  knoten.setAttribute("aria-label", name);
}

// Fills `ziel` with the rendered text; returns whether there was anything to show.
export function markdown_einsetzen(ziel, wert) {
  const text = als_text(wert).trim();
  ziel.innerHTML = text ? markdown_html(text) : "";
  for (const tabelle of ziel.querySelectorAll("table")) {
    // Wide tables in a narrow column scroll on their own instead of widening the page.
    const huelle = document.createElement("div");
    huelle.className = "tabelle-rolle";
    tabelle.replaceWith(huelle);
    huelle.append(tabelle);
    rollbar_machen(huelle, "Tabelle");
  }
  for (const block of ziel.querySelectorAll("pre")) rollbar_machen(block, "Codebeispiel");
  return text !== "";
}
