// Mermaid drawings: the learner's own ER diagrams and the diagram of the course database.
// The library is large, so it is loaded the first time a diagram is shown.
import { neueId } from "./hilfen.js";

let bibliothek = null;
let reihe = Promise.resolve();

function laden() {
  if (!bibliothek) {
    bibliothek = import("../vendor/mermaid.js").then(({ default: mermaid }) => {
      mermaid.initialize({
        startOnLoad: false,
        securityLevel: "strict",
        theme: "neutral",
        fontFamily: "'Inter Variable', system-ui, sans-serif",
        er: { useMaxWidth: true },
      });
      return mermaid;
    });
  }
  return bibliothek;
}

// Mermaid keeps global state while it renders, so drawings are made one at a time.
// Resolves to {svg} or {fehler: text}.
export function zeichnen(text) {
  const auftrag = reihe.then(async () => {
    const mermaid = await laden();
    try {
      await mermaid.parse(text);
    } catch (fehler) {
      return { fehler: fehlerText(fehler) };
    }
    const id = neueId("diagramm");
    try {
      const { svg } = await mermaid.render(id, text);
      return { svg };
    } catch (fehler) {
      return { fehler: fehlerText(fehler) };
    } finally {
      // A failed render can leave its scratch element behind at the end of the page.
      document.getElementById("d" + id)?.remove();
      document.getElementById(id)?.remove();
    }
  });
  reihe = auftrag.catch(() => {});
  return auftrag;
}

function fehlerText(fehler) {
  const text = String(fehler?.message ?? fehler ?? "Unbekannter Fehler");
  return text.length > 600 ? text.slice(0, 600) + " …" : text;
}

// Mermaid's ER syntax accepts only plain identifiers; SQLite names may hold anything.
function bezeichner(name, vergeben) {
  let s = String(name).normalize("NFKD").replace(/[\u0300-\u036f]/g, "").replace(/[^A-Za-z0-9_]/g, "_");
  if (!/^[A-Za-z_]/.test(s)) s = "_" + s;
  let kandidat = s;
  for (let i = 2; vergeben.has(kandidat) && vergeben.get(kandidat) !== name; i += 1) kandidat = `${s}_${i}`;
  vergeben.set(kandidat, name);
  return kandidat;
}

// The ER diagram of the database as the schema listing describes it: one entity per table,
// its columns with PK/FK marks, one relationship per foreign key.
export function schemaDiagramm(tabellen) {
  const sichtbar = tabellen.filter((t) => !t.name.startsWith("sqlite_"));
  if (sichtbar.length === 0) return null;
  const namen = new Map();
  const id = new Map(sichtbar.map((t) => [t.name, bezeichner(t.name, namen)]));
  const zeilen = ["erDiagram"];
  const beziehungen = [];
  for (const t of sichtbar) {
    const spaltenNamen = new Map();
    zeilen.push(`    ${id.get(t.name)} {`);
    for (const s of t.spalten) {
      const typ = bezeichner(s.typ || "ohne_Typ", new Map());
      const marken = [s.pk ? "PK" : null, s.fks.length ? "FK" : null].filter(Boolean).join(", ");
      zeilen.push(`        ${typ} ${bezeichner(s.name, spaltenNamen)}${marken ? " " + marken : ""}`);
      for (const fk of s.fks) {
        if (!id.has(fk.tabelle)) continue;
        const links = s.notnull ? "||" : "|o";
        beziehungen.push(`    ${id.get(fk.tabelle)} ${links}--o{ ${id.get(t.name)} : "${s.name.replace(/"/g, "'")}"`);
      }
    }
    zeilen.push("    }");
  }
  return [...zeilen, ...beziehungen].join("\n");
}
