// The course as the course page holds it: read once from the template's data attributes (the
// levels, the flat task list, the solved tasks, the help panels' texts), the names tasks and
// levels are shown with, and what the browser keeps per course folder (drafts, the last task).
import { json_attribut, kurs_ordner } from "./hilfen.js";
import { als_text } from "../markdown.js";

const quelle = document.getElementById("kurs");

// The style sheet arrives as CSS text; a JSON-quoted text is taken for the same.
function stil_text(roh) {
  if (!roh.startsWith('"')) return roh;
  try {
    const wert = JSON.parse(roh);
    return typeof wert === "string" ? wert : roh;
  } catch {
    return roh;
  }
}

export const kurs = {
  levels: json_attribut(quelle, "levels") ?? [],
  titel: json_attribut(quelle, "titel"),
  css: stil_text(quelle.dataset.customCss ?? ""),
  panels: {
    "db-erklaerung": { titel: "Die Datenbank", inhalt: json_attribut(quelle, "dbErklaerung") },
    "sql-hilfe": { titel: "SQL-Hilfe", inhalt: json_attribut(quelle, "sqlHilfe") },
    "erd-hilfe": { titel: "Hilfe zu ER-Diagrammen", inhalt: json_attribut(quelle, "erdHilfe") },
    lizenztext: { titel: "Lizenz", inhalt: json_attribut(quelle, "lizenztext") },
  },
};

// The flat task list: task numbers run on across levels, starting at 1.
export const aufgaben = [];
kurs.levels.forEach((level, li) => {
  (Array.isArray(level?.aufgaben) ? level.aufgaben : []).forEach((aufgabe, ai) => {
    aufgaben.push({ nr: aufgaben.length + 1, level: li, index_im_level: ai, daten: aufgabe ?? {} });
  });
});

// The folder the page was rendered for (sent with every request by `senden`); drafts and the
// last task are kept per course folder.
export const ordner = kurs_ordner ?? "";
export const geloest = new Set((json_attribut(quelle, "geloest") ?? []).map(Number));
export const alter_stand = quelle.dataset.alterStand ?? "";
export const gefolgt = quelle.dataset.gefolgt === "1";
export const frueherer_stand = quelle.dataset.fruehererStand ?? "";

// Shortcut names as the learner's keyboard labels them.
const mac = /Mac|iPhone|iPad/.test(navigator.platform);

export const strg = mac ? "⌘" : "Strg";
export const hat = (obj, key) => Object.prototype.hasOwnProperty.call(obj, key);
export const ist_verstanden = (a) => a.daten.verstanden === "True";
export const level_titel = (li) => als_text(kurs.levels[li]?.titel) || `Level ${li + 1}`;
export const aufgaben_titel = (a) => als_text(a.daten.titel) || `Aufgabe ${a.nr}`;
export const speicher_key = `kurs-letzte-aufgabe:${ordner}`;
export const entwurf_key = (nr) => `kurs-sql-entwurf:${ordner}:${nr}`;
export const hinweis_key = (nr) => `kurs-hinweise:${ordner}:${nr}`;

// Browser storage may be off or full; drafts and the last task are a convenience, never a must.
export function merken(key, wert) {
  try {
    if (wert === null) localStorage.removeItem(key);
    else localStorage.setItem(key, wert);
  } catch {
    // Nothing to do: the page works on without it.
  }
}

export function erinnern(key) {
  try {
    return localStorage.getItem(key);
  } catch {
    return null;
  }
}

export function arten(d) {
  const liste = [];
  if (hat(d, "sql-nutzereingabe")) liste.push("SQL");
  if (d["quiz-art"] === "multiple-choice" || d["quiz-art"] === "freies-quiz") liste.push("Quiz");
  if (hat(d, "erd-nutzereingabe")) liste.push("ERD");
  if (hat(d, "text-nutzereingabe")) liste.push("Text");
  return liste;
}
