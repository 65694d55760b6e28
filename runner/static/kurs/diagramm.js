// Mermaid drawings: the learner's own ER diagrams and the diagram of the course database.
// The library is large, so it is loaded the first time a diagram is shown.
import { el, neue_id } from "../element.js";
import { senden } from "./hilfen.js";
import { diagramm_urteil } from "../urteil_texte.js";

let bibliothek = null;
let reihe = Promise.resolve();

const einstellungen = {
  startOnLoad: false,
  securityLevel: "strict",
  theme: "neutral",
  fontFamily: "'Inter Variable', system-ui, sans-serif",
  er: { useMaxWidth: true },
};

function laden() {
  if (!bibliothek) {
    bibliothek = import("../vendor/mermaid.js").then(({ default: mermaid }) => {
      mermaid.initialize(einstellungen);
      return mermaid;
    });
  }
  return bibliothek;
}

// Mermaid keeps global state while it renders, so drawings are made one at a time.
// Resolves to {svg} or {fehler: text}. `schrift` replaces the page's font for this drawing:
// Mermaid sizes its boxes for the font it measures with, so a drawing meant for elsewhere
// (a report) is measured in a font found there.
export function zeichnen(text, { schrift } = {}) {
  const auftrag = reihe.then(async () => {
    const mermaid = await laden();
    if (schrift) mermaid.initialize({ ...einstellungen, fontFamily: schrift });
    try {
      return await zeichnen_mit(mermaid, text);
    } finally {
      if (schrift) mermaid.initialize(einstellungen);
    }
  });
  reihe = auftrag.catch(() => {});
  return auftrag;
}

async function zeichnen_mit(mermaid, text) {
  try {
    await mermaid.parse(text);
  } catch (fehler) {
    return { fehler: fehler_text(fehler) };
  }
  const id = neue_id("diagramm");
  try {
    const { svg } = await mermaid.render(id, text);
    return { svg };
  } catch (fehler) {
    return { fehler: fehler_text(fehler) };
  } finally {
    // A failed render can leave its scratch element behind at the end of the page.
    document.getElementById("d" + id)?.remove();
    document.getElementById(id)?.remove();
  }
}

function fehler_text(fehler) {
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
export function schema_diagramm(tabellen) {
  const sichtbar = tabellen.filter((t) => !t.name.startsWith("sqlite_"));
  if (sichtbar.length === 0) return null;
  const namen = new Map();
  const id = new Map(sichtbar.map((t) => [t.name, bezeichner(t.name, namen)]));
  const zeilen = ["erDiagram"];
  const beziehungen = [];
  for (const t of sichtbar) {
    const spalten_namen = new Map();
    zeilen.push(`    ${id.get(t.name)} {`);
    for (const s of t.spalten) {
      const typ = bezeichner(s.typ || "ohne_Typ", new Map());
      const marken = [s.pk ? "PK" : null, s.fks.length ? "FK" : null].filter(Boolean).join(", ");
      zeilen.push(`        ${typ} ${bezeichner(s.name, spalten_namen)}${marken ? " " + marken : ""}`);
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

// "Diagramm prüfen" for a task with a model diagram: the runner compares the text in the editor
// with the model and lists what differs. `text()` gives the editor's current text.
export function diagramm_pruefung(nr, text) {
  const ausgabe = el("div", { class: "erd-pruefung", "aria-live": "polite" });
  const knopf = el("button", { type: "button", class: "knopf knopf-zweit", "data-testid": "diagramm-pruefen" }, "Diagramm prüfen");
  const zeigen = (u) => ausgabe.replaceChildren(el("div", { class: `urteil urteil-${u.art}`, role: u.art === "fehler" ? "alert" : null },
    el("p", { class: "urteil-titel" }, u.titel),
    u.art === "fehler" ? el("p", {}, u.punkte[0].text)
      : u.punkte.length ? el("ul", { class: "erd-unterschiede" }, u.punkte.map((p) => el("li", {}, p.text))) : null));
  knopf.addEventListener("click", async () => {
    knopf.disabled = true;
    knopf.classList.add("laeuft");
    try {
      zeigen(diagramm_urteil(await senden("/diagramm-pruefen", { aufgaben_nr: nr, erd: text() })));
    } catch (fehler) {
      zeigen(diagramm_urteil({ success: false, fehler: fehler.message }));
    } finally {
      knopf.disabled = false;
      knopf.classList.remove("laeuft");
    }
  });
  return el("div", { class: "erd-pruefen" }, el("div", { class: "editor-leiste" }, knopf), ausgabe);
}

// An SVG drawing as a data URL, the form in which it goes into a report: an image there can
// neither run script nor fetch anything.
export function als_bild_adresse(svg) {
  const bytes = new TextEncoder().encode(svg);
  let binaer = "";
  for (let i = 0; i < bytes.length; i += 0x8000) binaer += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  return "data:image/svg+xml;base64," + btoa(binaer);
}
