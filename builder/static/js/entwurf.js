// The draft: after every change the course as the page holds it goes into the browser's
// storage, so a closed tab, a crash or a stopped program loses nothing, also while the course
// cannot be exported yet. The next start offers it back. Videos and database files stay out
// (the storage holds a few megabytes); for a course loaded from a folder they come from there
// again when the draft is restored.
import { app } from "./zustand.js";

const SCHLUESSEL = "kursbaukasten-entwurf";

export function entwurf_sichern() {
  if (!app.kurs) return;
  try {
    localStorage.setItem(SCHLUESSEL, JSON.stringify({
      zeit: Date.now(),
      kurs: app.kurs,
      skript_text: app.skript_text,
      pruef_text: app.pruef_text,
      // The folder the course came from, to fetch its videos and database file again.
      ordner: app.basis ? { name: app.basis.name, full_path: app.herkunft_pfad ?? null, aufgaben_zahl: app.basis.aufgaben_zahl } : null,
      videos: [...app.videos.keys()],
      db: app.db ? { name: app.db.name, mitliefern: app.db.mitliefern !== false } : null,
    }));
  } catch {
    // Storage full or switched off: the page works on, without a draft.
  }
}

export function entwurf_lesen() {
  try {
    const e = JSON.parse(localStorage.getItem(SCHLUESSEL) ?? "null");
    return e && typeof e.kurs === "object" && e.kurs && Array.isArray(e.kurs.levels) ? e : null;
  } catch {
    return null;
  }
}

export function entwurf_loeschen() {
  try {
    localStorage.removeItem(SCHLUESSEL);
  } catch {
    // nothing to remove
  }
}

// "14:32" today, "17.12.2026, 14:32" on another day.
export function entwurf_zeit(ms) {
  const d = new Date(ms);
  const uhr = d.toLocaleTimeString("de-DE", { hour: "2-digit", minute: "2-digit" });
  return d.toDateString() === new Date().toDateString() ? `von ${uhr}` : `vom ${d.toLocaleDateString("de-DE")}, ${uhr}`;
}
