// Task and help texts are Markdown. The preview renders them with the runner's own settings
// (GitHub flavour, single line breaks kept) and sanitises the same way, so the author sees
// what learners will see.
import { marked, DOMPurify } from "/static/vendor/markdown.js";

DOMPurify.addHook("afterSanitizeAttributes", (knoten) => {
  // A link clicked in a preview must not replace the page and its unsaved course.
  if (knoten.tagName === "A" && knoten.getAttribute("href")) {
    knoten.setAttribute("target", "_blank");
    knoten.setAttribute("rel", "noopener noreferrer");
  }
});

export function markdown_html(text) {
  const html = marked.parse(typeof text === "string" ? text : "", { gfm: true, breaks: true, async: false });
  return DOMPurify.sanitize(html, { USE_PROFILES: { html: true } });
}
