// Loaded on demand: the diagram library is by far the largest part of the page.
export { default } from "mermaid";
