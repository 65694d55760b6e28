// Course texts are Markdown written by authors; what reaches the page is always sanitised.
export { marked } from "marked";
export { default as DOMPurify } from "dompurify";
