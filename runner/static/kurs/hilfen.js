// Helpers of the course page's modules: its requests, bound to the course it shows, and
// reading what the template handed over.
import { anfrage } from "../anfrage.js";
import { als_text } from "../markdown.js";

// The folder reference this page was rendered for. The runner has one open course for all
// tabs; sending it with every request lets the runner refuse work meant for another course.
export const kurs_ordner = document.getElementById("kurs")?.dataset.ordner;

const texte = {
  status: (status) => `Der Server meldet Fehler ${status}.`,
  keine_verbindung: "Das Programm antwortet nicht. Läuft es noch?",
  unverstaendlich: "Die Antwort des Programms war unverständlich.",
};

// POSTs a JSON body and returns the parsed answer; `keepalive` lets a save outlive the page.
// The runner refuses a request meant for another course, opened meanwhile, with status 409:
// that refusal is announced once as the event "kurs-gewechselt" and fails with the runner's
// own words for it.
export async function senden(route, koerper, { keepalive = false } = {}) {
  const gebunden = kurs_ordner !== undefined && koerper && typeof koerper === "object" && !Array.isArray(koerper)
    ? { ...koerper, ordner: kurs_ordner }
    : koerper;
  try {
    return await anfrage("POST", route, gebunden, { keepalive, texte });
  } catch (f) {
    if (f.status === 409) {
      dispatchEvent(new CustomEvent("kurs-gewechselt"));
      const text = fehler_aus(f.antwort);
      if (text) f.message = text;
    }
    throw f;
  }
}

function fehler_aus(antwort) {
  try {
    return JSON.parse(antwort)?.fehler;
  } catch {
    return undefined;
  }
}

export const holen = (route) => anfrage("GET", route, undefined, { texte });

// Reads one data attribute that holds JSON text; a broken value counts as missing so that one
// bad course field never takes the whole page down.
export function json_attribut(element, name) {
  const text = element.dataset[name];
  if (text === undefined || text === "") return null;
  try {
    return JSON.parse(text);
  } catch {
    return null;
  }
}

// A learner's saved input as the field shows it. The progress store writes "None" for a task
// that had no input of that kind; once tasks move, that text lands at a task that has one.
export function eingabe_text(wert) {
  return wert === "None" ? "" : als_text(wert);
}
