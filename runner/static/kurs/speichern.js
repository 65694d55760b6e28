// Saves what the learner types without a save button: each field waits until typing pauses,
// then sends its latest value. Pending values are sent at once when the learner moves to
// another task or leaves the page, so nothing typed is lost.
import { senden } from "./hilfen.js";

const offen = new Set();
// Savers whose latest value the runner has not confirmed yet: pending, on its way, or refused.
const ungesichert = new Set();

export class speicherer {
  // route: the save route; koerper(wert): the request body; anzeige: element for the state;
  // feld: {nr, key}, the task record key the value mirrors, so that a value still unsent can
  // be put back after the page is opened anew.
  constructor(route, koerper, anzeige, { wartezeit = 700, feld = null } = {}) {
    this.route = route;
    this.feld = feld;
    this.koerper = koerper;
    this.anzeige = anzeige;
    this.wartezeit = wartezeit;
    this.uhr = null;
    this.wert = undefined;
    this.laeuft = Promise.resolve();
    this.nachher = null;
  }

  planen(wert) {
    this.wert = wert;
    offen.add(this);
    ungesichert.add(this);
    this.zeigen("tippen", "Noch nicht gespeichert");
    clearTimeout(this.uhr);
    this.uhr = setTimeout(() => this.jetzt(), this.wartezeit);
  }

  // Sends the pending value; saves run one after another so an older value never wins.
  jetzt({ keepalive = false } = {}) {
    clearTimeout(this.uhr);
    if (!offen.has(this)) return this.laeuft;
    offen.delete(this);
    const wert = this.wert;
    this.zeigen("laeuft", "Wird gespeichert …");
    this.laeuft = this.laeuft.then(async () => {
      try {
        await senden(this.route, this.koerper(wert), { keepalive });
        if (!offen.has(this)) {
          ungesichert.delete(this);
          this.zeigen("ok", "Gespeichert");
        }
        if (this.nachher) this.nachher(wert);
      } catch (fehler) {
        this.zeigen("fehler", `Nicht gespeichert – ${fehler.message}`);
        // Keeps the value pending so that the next change or flush tries again.
        if (!offen.has(this)) {
          this.wert = wert;
          offen.add(this);
        }
      }
    });
    return this.laeuft;
  }

  zeigen(zustand, text) {
    if (!this.anzeige) return;
    this.anzeige.dataset.zustand = zustand;
    this.anzeige.textContent = text;
  }
}

// The values typed but not saved yet: [{nr, key, wert, route, koerper}].
export function ungespeichert() {
  return [...ungesichert].filter((s) => s.feld).map((s) => ({ ...s.feld, wert: s.wert, route: s.route, koerper: s.koerper(s.wert) }));
}

export function alles_speichern(optionen) {
  return Promise.all([...offen].map((s) => s.jetzt(optionen)));
}

addEventListener("pagehide", () => alles_speichern({ keepalive: true }));
document.addEventListener("visibilitychange", () => {
  if (document.visibilityState === "hidden") alles_speichern({ keepalive: true });
});
