// Long work of the builder program, followed by the page. A request sent through `mit_stand`
// names its run ("lauf"); from half a second on the page asks how far it is ("/lauf-stand")
// and shows it in `ort`, with a button that cancels it ("/lauf-abbrechen"). A cancelled run
// answers {success: false, abgebrochen: true}. Short work shows nothing of this.
import { el } from "/static/element.js";
import { senden } from "./netz.js";

const ERST_NACH_MS = 500;
const ALLE_MS = 250;
let zaehler = 0;

const zahl = (n) => Number(n).toLocaleString("de-DE");

export function stand_text(s) {
  if (s.schritt === "skript" || s.schritt === "pruef_skript")
    return `${s.schritt === "skript" ? "Skript" : "Prüfskript"} läuft … ${zahl(s.erledigt)} von ${zahl(s.gesamt)} Anweisungen`;
  if (s.schritt === "aufgaben") return `Musterlösungen laufen … Aufgabe ${zahl(Math.min(s.erledigt + 1, s.gesamt))} von ${zahl(s.gesamt)}`;
  return "Läuft …";
}

export async function mit_stand(pfad, daten, ort) {
  const lauf = `${Date.now().toString(36)}-${++zaehler}-${Math.random().toString(36).slice(2, 10)}`;
  const zeile = el("span", { "data-testid": "lauf-stand" }, "Läuft …");
  const knopf = el("button", {
    type: "button", class: "knopf klein", "data-testid": "lauf-abbrechen", hidden: true,
    onclick: () => {
      knopf.disabled = true;
      zeile.textContent = "Wird abgebrochen …";
      senden("/lauf-abbrechen", { lauf }).catch(() => {});
    },
  }, "Abbrechen");
  const kasten = el("div", { class: "lauf", role: "status" }, zeile, knopf);
  let fertig = false;
  let uhr;
  const fragen = async () => {
    try {
      const s = await senden("/lauf-stand", { lauf });
      if (fertig) return;
      if (!kasten.isConnected) ort.append(kasten);
      // Until the program has the request in hand there is nothing it could cancel.
      knopf.hidden = !s.laeuft;
      if (s.laeuft && !knopf.disabled) zeile.textContent = stand_text(s);
    } catch {
      // The request's own answer says what went wrong.
    }
    if (!fertig) uhr = setTimeout(fragen, ALLE_MS);
  };
  uhr = setTimeout(fragen, ERST_NACH_MS);
  try {
    return await senden(pfad, { ...daten, lauf });
  } finally {
    fertig = true;
    clearTimeout(uhr);
    kasten.remove();
  }
}

// What the page shows where a cancelled run's result would be.
export const abgebrochen_meldung = (was) => el("p", { class: "meldung hinweis", "data-testid": "lauf-abgebrochen" }, `${was} wurde abgebrochen.`);
