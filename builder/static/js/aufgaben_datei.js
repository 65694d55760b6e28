// Tasks as a file of their own, to carry them from one course into another: the task records
// as the course file holds them, without what learners entered.
import { LERNSTAND, neue_id } from "./modell.js";

const ART = "kursbaukasten-aufgaben";

export function ohne_lernstand(a) {
  const kopie = structuredClone(a);
  for (const s of LERNSTAND) delete kopie[s];
  return kopie;
}

// A task made from another one (a copy, a task from a file) is a task of its own: the
// learners' progress must not take it for the original, so it gets an id of its own.
export function als_neue_aufgabe(a) {
  const kopie = ohne_lernstand(a);
  kopie["aufgaben-id"] = neue_id();
  return kopie;
}

// Offers the file for download. The name does not end in ".json" alone, so that it is never
// taken for a course file when it lands in a course folder.
export function aufgaben_speichern(aufgaben, name) {
  const text = JSON.stringify({ art: ART, version: 1, aufgaben: aufgaben.map(ohne_lernstand) }, null, 2);
  const url = URL.createObjectURL(new Blob([text], { type: "application/json" }));
  const a = document.createElement("a");
  a.href = url;
  a.download = `${(name || "aufgaben").replace(/[<>:"/\\|?*\u0000-\u001f]/g, "_").trim() || "aufgaben"}.aufgaben.json.txt`;
  document.body.append(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(url), 1000);
}

// The task records of such a file; throws an Error with the author's words when it is none.
export async function aufgaben_einlesen(datei) {
  let daten;
  try {
    daten = JSON.parse(await datei.text());
  } catch {
    throw new Error(`„${datei.name}“ ist keine Aufgabendatei des Kursbaukastens (kein JSON).`);
  }
  if (!daten || daten.art !== ART || !Array.isArray(daten.aufgaben) || !daten.aufgaben.every((a) => a && typeof a === "object" && !Array.isArray(a))) {
    throw new Error(`„${datei.name}“ ist keine Aufgabendatei des Kursbaukastens.`);
  }
  return daten.aufgaben.map(als_neue_aufgabe);
}
