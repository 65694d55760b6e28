// The course database's structure as the schema listing gives it: per table a list of
// 14-value rows (six of the column, eight of a foreign key it takes part in; a column that is
// in several foreign keys comes once per key).
import { el } from "../element.js";
import { schema_diagramm, zeichnen } from "./diagramm.js";

export function schema_ordnen(liste) {
  if (!Array.isArray(liste)) return [];
  return liste.map((eintrag) => {
    const spalten = new Map();
    for (const z of eintrag.schema ?? []) {
      const [cid, name, typ, notnull, dflt, pk, fk_id, , ref_tabelle, , ref_spalte] = z;
      if (!spalten.has(cid)) {
        spalten.set(cid, { name: String(name), typ: typ ?? "", notnull: notnull === 1, standard: dflt, pk: pk ?? 0, fks: [] });
      }
      if (fk_id !== null && fk_id !== undefined) spalten.get(cid).fks.push({ tabelle: ref_tabelle, spalte: ref_spalte });
    }
    return { name: String(eintrag.name), spalten: [...spalten.values()] };
  });
}

// Table and column names for the editor's completion.
export function vervollstaendigung(tabellen) {
  const ergebnis = {};
  for (const t of tabellen) ergebnis[t.name] = t.spalten.map((s) => s.name);
  return ergebnis;
}

function spalten_zeile(s) {
  const marken = [];
  if (s.pk) marken.push(el("abbr", { class: "marke-pk", title: "Primärschlüssel" }, "PK"));
  if (s.fks.length) marken.push(el("abbr", { class: "marke-fk", title: "Fremdschlüssel" }, "FK"));
  const ziele = s.fks.map((fk) => `${fk.tabelle}${fk.spalte ? "." + fk.spalte : ""}`);
  return el("li", { class: "schema-spalte" },
    el("span", { class: "schema-spaltenname" }, s.name),
    el("span", { class: "schema-typ" }, s.typ || "–"),
    el("span", { class: "schema-marken" }, marken),
    s.notnull ? el("span", { class: "schema-nn", title: "Pflichtfeld (NOT NULL)" }, "NOT NULL") : null,
    ziele.length ? el("span", { class: "schema-ziel" }, "→ " + ziele.join(", ")) : null);
}

// The schema panel beside the SQL editor: tables as lists, or the whole database as an
// ER diagram. `zeigen(tabellen)` refreshes it after every run.
export class schema_tafel {
  constructor() {
    this.tabellen = [];
    this.ansicht = "tabellen";
    this.diagramm_text = null;
    this.knopf_tabellen = el("button", { type: "button", role: "tab", "aria-selected": "true", onclick: () => this.umschalten("tabellen") }, "Tabellen");
    this.knopf_diagramm = el("button", { type: "button", role: "tab", "aria-selected": "false", onclick: () => this.umschalten("diagramm") }, "ER-Diagramm");
    this.liste = el("div", { class: "schema-liste", role: "tabpanel" });
    this.diagramm = el("div", { class: "schema-diagramm", role: "tabpanel", hidden: true });
    this.wurzel = el("section", { class: "schema-panel", "aria-label": "Datenbankschema" },
      el("div", { class: "schema-kopf" },
        el("h3", {}, "Schema"),
        el("div", { class: "reiter", role: "tablist", "aria-label": "Ansicht des Schemas" }, this.knopf_tabellen, this.knopf_diagramm)),
      this.liste, this.diagramm);
  }

  umschalten(ansicht) {
    this.ansicht = ansicht;
    this.knopf_tabellen.setAttribute("aria-selected", String(ansicht === "tabellen"));
    this.knopf_diagramm.setAttribute("aria-selected", String(ansicht === "diagramm"));
    this.liste.hidden = ansicht !== "tabellen";
    this.diagramm.hidden = ansicht !== "diagramm";
    if (ansicht === "diagramm") this.diagramm_zeichnen();
  }

  // A run that changed no table leaves the panel as it is: drawing it anew cost the frame that
  // shows the run's result as much as the result itself.
  zeigen(tabellen, { geaendert = new Set() } = {}) {
    const stand = JSON.stringify([tabellen, [...geaendert]]);
    if (stand === this.stand) return;
    this.stand = stand;
    this.tabellen = tabellen;
    const sichtbar = tabellen.filter((t) => !t.name.startsWith("sqlite_"));
    this.liste.replaceChildren(...(sichtbar.length
      ? sichtbar.map((t) => el("details", { class: "schema-tabelle" + (geaendert.has(t.name) ? " neu" : ""), open: true },
          el("summary", {}, el("span", { class: "schema-tabellenname" }, t.name),
            el("span", { class: "schema-anzahl" }, `${t.spalten.length} Spalte${t.spalten.length === 1 ? "" : "n"}`)),
          el("ul", {}, t.spalten.map(spalten_zeile))))
      : [el("p", { class: "leise" }, "Die Datenbank enthält noch keine Tabellen.")]));
    this.diagramm_text = null;
    if (this.ansicht === "diagramm") this.diagramm_zeichnen();
  }

  async diagramm_zeichnen() {
    const text = schema_diagramm(this.tabellen);
    if (text === this.diagramm_text) return;
    this.diagramm_text = text;
    if (!text) {
      this.diagramm.replaceChildren(el("p", { class: "leise" }, "Keine Tabellen – kein Diagramm."));
      return;
    }
    this.diagramm.replaceChildren(el("p", { class: "leise" }, "Diagramm wird gezeichnet …"));
    const ergebnis = await zeichnen(text);
    if (text !== this.diagramm_text) return;
    if (ergebnis.svg) {
      this.diagramm.innerHTML = ergebnis.svg;
      this.diagramm.querySelector("svg")?.setAttribute("aria-label", "ER-Diagramm der Kursdatenbank");
    } else {
      this.diagramm.replaceChildren(el("p", { class: "fehlertext" }, "Das Diagramm der Datenbank kann nicht gezeichnet werden."));
    }
  }
}
