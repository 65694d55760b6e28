// Loaded only when an author previews a starting ER diagram.
export { default } from "mermaid";
