// The whole check before an export: the page's own rules on the course format (modell.js),
// then the builder program's ("/pruefen"): names every system takes, the script on a scratch
// database, every solution and test query in course order, and the target folder as it is.
import { netz_fehler } from "/static/anfrage.js";
import { mit_stand } from "./lauf.js";
import { pruefen, alle_aufgaben, aufgaben_ort, skript_name, db_name } from "./modell.js";
import { app, pruef_umgebung, herkunft, db_mitliefern } from "./zustand.js";
import { datenbank_quelle } from "./probe.js";

// The program's places name tasks by number; the page's by level and position.
function ort_der_seite(ort) {
  if (ort?.art === "aufgabe") return aufgaben_ort(app.kurs, ort.aufgaben_nr - 1);
  return ort ?? { art: "kurs" };
}

// The count of a task's variants as the check panel and the trial show it.
export function varianten_text({ zahl, nicht_erkannt }) {
  const wie = nicht_erkannt === 0 ? (zahl === 1 ? "erkannt" : "alle erkannt") : zahl === 1 ? "nicht erkannt" : `${nicht_erkannt} nicht erkannt`;
  return `${zahl} ${zahl === 1 ? "Variante" : "Varianten"}, ${wie}`;
}

// {fehler, hinweise, skript_fehler, varianten}; the program's findings first, since they say
// whether the course runs at all. Kept in `app.befunde` for the marks in the navigation. A
// warning about a variant keeps its mark; `varianten` holds the count per task. `ort` shows how
// far the program is; a cancelled check fails with a netz_fehler whose `abgebrochen` is set.
export async function gesamt_pruefen(ort) {
  const kurs = app.kurs;
  const eigene = pruefen(kurs, pruef_umgebung());
  const a = await mit_stand("/pruefen", {
    kurs_name: kurs["kurs-name"], skript_name: skript_name(kurs), db_name: db_name(kurs), videos: [...app.videos.keys()],
    ...(await datenbank_quelle()), aufgaben: alle_aufgaben(kurs), geladen_aus: herkunft(), db_mitliefern: db_mitliefern(),
  }, ort);
  if (a.abgebrochen) {
    const f = new netz_fehler("Die Prüfung wurde abgebrochen.");
    f.abgebrochen = true;
    throw f;
  }
  const umsetzen = (liste) => liste.map((b) => ({ text: b.text, ort: ort_der_seite(b.ort), ...(b.variante ? { variante: true } : {}) }));
  const programm = umsetzen(a.fehler);
  app.befunde = {
    fehler: [...programm, ...eigene.fehler],
    hinweise: [...umsetzen(a.hinweise), ...eigene.hinweise],
    skript_fehler: a.skript_fehler,
    programm_fehler: programm,
    varianten: a.varianten ?? [],
  };
  return app.befunde;
}
