// What the page holds besides the course object: the script text, the database file, the
// course's videos, and what was loaded (to tell the author what an export does to learners'
// saved progress). One record, shared by the panels; the page layout registers how it reacts.
import { alle_aufgaben } from "./modell.js";
import { data_url_groesse } from "./dateien.js";

export const app = {
  os: document.body.dataset.os || "",
  ordner_liste: liste_lesen(document.body.dataset.kursOrdner),
  kurs: null,
  skript_text: "",
  // The second dataset's script ("pruef-skript"); "" when the course has none.
  pruef_text: "",
  // {name, data_url | datei, groesse, aus_ordner, mitliefern}
  db: null,
  // name -> {data_url | datei, groesse, aus_ordner}
  videos: new Map(),
  // name -> title the author gave it (kept in the tasks that show it, see panels.js)
  video_titel: new Map(),
  // The course as it was loaded or last exported: {name, aufgaben_zahl, herkunft: Map task -> number}
  basis: null,
  // The course folder (by name, inside the current save target) that already holds the files
  // marked aus_ordner; they need not travel again when the export goes there.
  dateien_ort: null,
  // On Windows: whether a parent folder was chosen since the last load.
  ziel_gewaehlt: false,
  auswahl: { art: "kurs" },
  geaendert: false,
  // "" for a new course, "geladen" or "exportiert": what the header says while nothing changed.
  stand: "",
  notizen: [],
  // The findings of the last full check, for the marks in the navigation.
  befunde: null,
};

export const ist_windows = () => app.os === "windows";

export function liste_lesen(text) {
  try {
    const liste = JSON.parse(text || "[]");
    return Array.isArray(liste) ? liste.filter((e) => e && typeof e.full_path === "string") : [];
  } catch {
    return [];
  }
}

const hoerer = { geaendert: () => {}, waehlen: () => {}, neu_zeichnen: () => {} };
export const hoeren = (art, f) => (hoerer[art] = f);

// Called after every edit: marks the course as unsaved and refreshes the navigation.
export const geaendert = () => hoerer.geaendert();
export const waehlen = (ort) => hoerer.waehlen(ort);
export const neu_zeichnen = () => hoerer.neu_zeichnen();

export function basis_setzen(name) {
  const herkunft = new Map();
  alle_aufgaben(app.kurs).forEach((a, i) => herkunft.set(a, i + 1));
  app.basis = { name, aufgaben_zahl: herkunft.size, herkunft };
}

export function pruef_umgebung() {
  return {
    skript_text: app.skript_text,
    pruef_text: app.pruef_text,
    db_datei: db_mitliefern(),
    videos: new Set(app.videos.keys()),
    basis: app.basis,
  };
}

// Whether the database file goes with the course. A file loaded from a folder that also holds
// a script is, unless the course file says it was shipped, most likely the runner's own
// build from the script, changed by whoever worked in that folder: it stays behind.
export const db_mitliefern = () => !!app.db && app.db.mitliefern !== false;

// The course folder the page's course came from or was last exported to, by name; a folder
// of that name is this course's own.
export const herkunft = () => (app.basis ? app.basis.name || app.kurs["kurs-name"] : null);

export function video_setzen(name, eintrag) {
  app.videos.set(name, { ...eintrag, groesse: eintrag.datei ? eintrag.datei.size : data_url_groesse(eintrag.data_url) });
}
