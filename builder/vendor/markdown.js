// The same renderer and sanitiser as the runner's pages, so the preview shows what learners see.
export { marked } from "marked";
export { default as DOMPurify } from "dompurify";
