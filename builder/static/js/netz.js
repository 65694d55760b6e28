// Talking to the builder program, in its own words; the request itself is the pages' shared
// one (web/anfrage.js).
import { anfrage } from "/static/anfrage.js";

const texte = {
  status(status, antwort) {
    // The body often repeats the status ("500 Interner Fehler"); say it once.
    const text = antwort.trim().replace(new RegExp(`^${status}\\s*`), "").slice(0, 300);
    return `Der Kursbaukasten meldet einen Fehler (Status ${status})${text ? `: ${text}` : "."}`;
  },
  keine_verbindung: "Keine Verbindung zum Kursbaukasten. Läuft das Programm noch im Terminal?",
  unverstaendlich: "Die Antwort des Kursbaukastens war unverständlich.",
};

// `fortschritt`: {hoch, runter, abbruch} as web/anfrage.js takes them.
export const senden = (pfad, daten, fortschritt) => anfrage("POST", pfad, daten, { ...fortschritt, texte });
export const holen = (pfad, fortschritt) => anfrage("GET", pfad, undefined, { ...fortschritt, texte });
