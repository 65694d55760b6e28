// The drafts: after every change the course as the page holds it goes into the browser's
// IndexedDB, so a closed tab, a crash or a stopped program loses nothing, also while the course
// cannot be exported yet. There is one draft per course folder the course came from or went to,
// one per new course, and one per tab where two tabs hold the same course, so that no tab's
// edits take the place of another's. The start screen lists them. Videos and database files
// stay out; for a course loaded from a folder they come from there again when its draft is
// restored. IndexedDB holds scripts of many megabytes, where the page's small storage did not.
//
// Tabs of the page tell each other which course they hold (a BroadcastChannel), so both tabs
// of one course say so. A draft that cannot be kept is said in the page, never passed over.
// Called by main.js (open, edit, start screen) and export.js (a complete export).
import { app } from "./zustand.js";

const DATENBANK = "kursbaukasten";
const LAGER = "entwuerfe";
// The single slot of earlier versions of the page, moved into the store once.
const ALTER_SCHLUESSEL = "kursbaukasten-entwurf";

function zufall() {
  return [...crypto.getRandomValues(new Uint8Array(8))].map((b) => b.toString(16).padStart(2, "0")).join("");
}

const tab = zufall();
// The draft this tab writes: `id` its record, `schluessel` the course it belongs to
// ("ordner:<folder>" or "neu:<random>").
const eigen = { id: null, schluessel: null };
// Why the last write failed; null while drafts are kept.
let stoerung = null;
// Other tabs of the page: tab -> {id, schluessel, titel}.
const andere = new Map();
let beobachter = () => {};

// `f` runs whenever what the page should say about drafts changed: a failure, another tab.
export const entwurf_beobachten = (f) => (beobachter = f);

let datenbank = null;
function oeffnen() {
  datenbank ??= new Promise((ok, fehler) => {
    if (!globalThis.indexedDB) throw new Error("kein IndexedDB");
    const r = indexedDB.open(DATENBANK, 1);
    r.onupgradeneeded = () => r.result.createObjectStore(LAGER, { keyPath: "id" });
    r.onsuccess = () => ok(r.result);
    r.onerror = () => fehler(r.error);
    r.onblocked = () => fehler(new Error("blockiert"));
  }).catch((f) => {
    datenbank = null;
    throw f;
  });
  return datenbank;
}

// One transaction on the store; resolves with the request's result once it is committed.
async function vorgang(modus, tun) {
  const db = await oeffnen();
  return new Promise((ok, fehler) => {
    const t = db.transaction(LAGER, modus);
    const r = tun(t.objectStore(LAGER));
    t.oncomplete = () => ok(r?.result);
    t.onabort = () => fehler(t.error ?? new Error("abgebrochen"));
    t.onerror = () => fehler(t.error);
  });
}

function stoerung_setzen(text) {
  if (text === stoerung) return;
  stoerung = text;
  beobachter();
}

function stoerung_text(f) {
  if (f?.name === "QuotaExceededError")
    return "Der Entwurf wurde nicht aufbewahrt: Der Speicher, den der Browser dieser Seite gibt, ist voll. Exportieren Sie den Kurs, bevor Sie den Tab schließen, sonst gehen die Änderungen verloren.";
  return "Der Browser bewahrt hier keine Entwürfe auf (sein Speicher für Websites ist gesperrt oder nicht verfügbar). Exportieren Sie den Kurs, bevor Sie den Tab schließen, sonst gehen die Änderungen verloren.";
}

function titel_von(kurs) {
  return typeof kurs?.["kurs-name"] === "string" ? kurs["kurs-name"].trim() : "";
}

// Where the author was in the course, to tell drafts of one course apart: "Aufgabe 3 „Filter“".
function ort_text() {
  const { art, level, aufgabe } = app.auswahl ?? {};
  const levels = app.kurs.levels;
  if (art === "level" && levels[level]) return `Level ${level + 1}`;
  const a = art === "aufgabe" ? levels[level]?.aufgaben[aufgabe] : null;
  if (!a) return null;
  const nr = levels.slice(0, level).reduce((n, l) => n + l.aufgaben.length, 0) + aufgabe + 1;
  const titel = typeof a.titel === "string" && a.titel.trim() ? ` „${a.titel.trim()}“` : "";
  return `Aufgabe ${nr}${titel}`;
}

// ---------------------------------------------------------------- tabs

const kanal = "BroadcastChannel" in globalThis ? new BroadcastChannel("kursbaukasten-entwuerfe") : null;

function da_melden(antwort = false) {
  kanal?.postMessage({ art: "da", tab, id: eigen.id, schluessel: eigen.schluessel, titel: app.kurs ? titel_von(app.kurs) : "", antwort });
}

if (kanal) {
  kanal.onmessage = ({ data: m }) => {
    if (!m || m.tab === tab) return;
    if (m.art === "wer") return da_melden(true);
    if (m.art === "weg") andere.delete(m.tab);
    if (m.art === "da") {
      andere.set(m.tab, { id: m.id, schluessel: m.schluessel, titel: m.titel });
      // The tab that just opened this course learns of this one too.
      if (!m.antwort && m.schluessel && m.schluessel === eigen.schluessel) da_melden(true);
    }
    beobachter();
  };
  kanal.postMessage({ art: "wer", tab });
  window.addEventListener("pagehide", () => kanal.postMessage({ art: "weg", tab }));
}

// Whether another tab holds the course of this one, and its title then.
export function anderer_tab() {
  if (!eigen.schluessel) return null;
  for (const a of andere.values()) if (a.schluessel === eigen.schluessel) return a;
  return null;
}

// Whether another tab writes the draft `id`.
export const in_anderem_tab = (id) => [...andere.values()].some((a) => a.id === id);

export const entwurf_stoerung = () => stoerung;

// ---------------------------------------------------------------- this tab's draft

// The course key of a course from the folder `ordner` (its reference in the folder list), or of
// a new course when `ordner` is null.
export const ordner_schluessel = (ordner) => (ordner === null ? `neu:${zufall()}` : `ordner:${ordner}`);

// From now on this tab writes the draft of the course `schluessel`. `id`: the record of a draft
// being restored, which this tab then takes over unless another tab writes it.
export function entwurf_zuordnen(schluessel, id = null) {
  eigen.schluessel = schluessel;
  eigen.id = id && !in_anderem_tab(id) ? id : `${schluessel}#${tab}`;
  da_melden();
  beobachter();
}

export async function entwurf_sichern() {
  if (!app.kurs || !eigen.id) return false;
  const eintrag = {
    id: eigen.id,
    schluessel: eigen.schluessel,
    zeit: Date.now(),
    titel: titel_von(app.kurs),
    ort: ort_text(),
    // As text: the course as JSON would write it, whatever the page keeps beside its values.
    kurs: JSON.stringify(app.kurs),
    skript_text: app.skript_text,
    pruef_text: app.pruef_text,
    // The folder the course came from, to fetch its videos and database file again.
    ordner: app.basis ? { name: app.basis.name, full_path: app.herkunft_pfad ?? null, aufgaben_zahl: app.basis.aufgaben_zahl } : null,
    videos: [...app.videos.keys()],
    db: app.db ? { name: app.db.name, mitliefern: app.db.mitliefern !== false } : null,
  };
  try {
    await vorgang("readwrite", (s) => s.put(eintrag));
    stoerung_setzen(null);
    return true;
  } catch (f) {
    stoerung_setzen(stoerung_text(f));
    return false;
  }
}

// After a complete export into the folder `ordner`: this tab's draft is done, and later edits
// belong to that folder's course.
export async function entwurf_exportiert(ordner) {
  const alt = eigen.id;
  entwurf_zuordnen(`ordner:${ordner}`);
  if (alt) await entwurf_loeschen(alt);
}

// ---------------------------------------------------------------- the stored drafts

function lesbar(e) {
  try {
    const kurs = JSON.parse(e.kurs);
    return kurs && typeof kurs === "object" && Array.isArray(kurs.levels) ? { ...e, kurs } : null;
  } catch {
    return null;
  }
}

// The slot of earlier versions becomes a draft of the store; it leaves the small storage only
// once the store holds it.
async function alten_entwurf_holen() {
  let alt;
  try {
    alt = JSON.parse(localStorage.getItem(ALTER_SCHLUESSEL) ?? "null");
  } catch {
    return;
  }
  if (!alt || typeof alt.kurs !== "object" || !alt.kurs || !Array.isArray(alt.kurs.levels)) return;
  const schluessel = alt.ordner ? `ordner:${alt.ordner.full_path ?? alt.ordner.name}` : `neu:${zufall()}`;
  const zeit = Number(alt.zeit) || Date.now();
  await vorgang("readwrite", (s) => s.put({
    id: `${schluessel}#alt-${zeit}`, schluessel, zeit, titel: titel_von(alt.kurs), kurs: JSON.stringify(alt.kurs),
    skript_text: alt.skript_text ?? "", pruef_text: alt.pruef_text ?? "", ordner: alt.ordner ?? null, videos: alt.videos ?? [], db: alt.db ?? null,
  }));
  localStorage.removeItem(ALTER_SCHLUESSEL);
}

// Every draft but this tab's own, the latest first. Fails when the store cannot be read.
export async function entwuerfe_lesen() {
  try {
    await alten_entwurf_holen();
    const alle = await vorgang("readonly", (s) => s.getAll());
    if (stoerung && !app.kurs) stoerung_setzen(null);
    return alle.filter((e) => e.id !== eigen.id).map(lesbar).filter(Boolean).sort((a, b) => b.zeit - a.zeit);
  } catch (f) {
    stoerung_setzen(stoerung_text(f));
    throw f;
  }
}

export async function entwurf_loeschen(id) {
  try {
    await vorgang("readwrite", (s) => s.delete(id));
  } catch {
    // a draft that cannot be reached cannot be offered either
  }
}

// "von 14:32" today, "vom 17.12.2026, 14:32" on another day; with `sekunden` "von 14:32:07",
// to tell apart two drafts of one course.
export function entwurf_zeit(ms, sekunden = false) {
  const d = new Date(ms);
  const uhr = d.toLocaleTimeString("de-DE", { hour: "2-digit", minute: "2-digit", second: sekunden ? "2-digit" : undefined });
  return d.toDateString() === new Date().toDateString() ? `von ${uhr}` : `vom ${d.toLocaleDateString("de-DE")}, ${uhr}`;
}
