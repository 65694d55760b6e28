// Task and help texts are Markdown; the runner renders them with marked and sanitises the HTML
// with DOMPurify, so the preview here does exactly the same and shows what learners will see.
import { marked, DOMPurify } from "/static/vendor/markdown.js";

export function markdown_html(text) {
  return DOMPurify.sanitize(marked.parse(typeof text === "string" ? text : "", { async: false }));
}
