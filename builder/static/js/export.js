// The export: the check first, then the save routes in their order: the course folder, the
// script, the database file, the videos (one request per video, so that each shows its own
// progress and a failure names the file it happened on), and the course file last. A learner
// sees a course only through its course file, so until every file it names is in place the
// folder shows the last complete export, or no course at all.
import { dazu, el } from "/static/element.js";
import { modal, melden } from "/static/dialog.js";
import { senden, holen } from "./netz.js";
import { body_mit_datei, groesse_text } from "./dateien.js";
import { netz_fehler } from "/static/anfrage.js";
import { kursdatei, skript_name, db_name, pruef_name } from "./modell.js";
import { app, ist_windows, basis_setzen, waehlen, neu_zeichnen, db_mitliefern } from "./zustand.js";
import { gesamt_pruefen } from "./pruefung.js";
import { entwurf_exportiert } from "./entwurf.js";
import { weitergeben_bereich } from "./weitergeben.js";

function abbruch_fehler() {
  const f = new netz_fehler("Abgebrochen.");
  f.abgebrochen = true;
  return f;
}

export function ort_text(ort) {
  if (ort.art === "aufgabe") return "Zur Aufgabe";
  if (ort.art === "level") return "Zum Level";
  if (ort.art === "datenbank") return "Zur Datenbank";
  if (ort.art === "videos") return "Zu den Videos";
  return "Zu den Kursdaten";
}

export function befund_liste(eintraege, klasse, schliessen) {
  return el("ul", { class: `befunde ${klasse}` }, eintraege.map((e) => el("li", { class: e.variante ? "variante" : null },
    el("span", {}, e.text),
    el("button", { type: "button", class: "knopf klein leise", onclick: () => { schliessen?.(); waehlen(e.ort); } }, ort_text(e.ort)))));
}

function schritt_zeile(titel) {
  const status = el("span", { class: "schritt-status wartet" }, "wartet");
  const balken = el("progress", { max: 1, value: 0, hidden: true });
  const detail = el("span", { class: "schritt-detail" });
  const zeile = el("li", { class: "schritt" }, el("span", { class: "schritt-titel" }, titel), detail, status, balken);
  return {
    zeile,
    titel,
    laeuft() { status.className = "schritt-status laeuft"; status.textContent = "läuft…"; },
    // Figures are those of the file itself, as the video list shows them, not of its
    // encoded form on the way.
    fortschritt(geladen, gesamt, was = "") {
      if (!gesamt) return;
      balken.hidden = false;
      balken.max = gesamt;
      balken.value = geladen;
      detail.textContent = `${was}${groesse_text(geladen)} von ${groesse_text(gesamt)}`;
    },
    fertig(text = "fertig") { status.className = "schritt-status fertig"; status.textContent = text; balken.hidden = true; },
    fehler() { status.className = "schritt-status fehlgeschlagen"; status.textContent = "fehlgeschlagen"; },
    abgebrochen() { status.className = "schritt-status abgebrochen"; status.textContent = "abgebrochen"; balken.hidden = true; },
  };
}

// Step results that leave the folder as it was.
const NICHTS_GESCHRIEBEN = new Set(["bereit", "kein Skript", "keine Datei", "keine Videos", "liegt schon im Ordner"]);

// What a cancelled export left: the files written so far, and no new course file, so learners
// see what they saw before.
function abbruch_meldung(geschrieben, frueher, name) {
  return el("div", { class: "meldung hinweis", role: "alert", "data-testid": "export-abgebrochen" },
    el("strong", {}, "Der Export wurde abgebrochen. "),
    geschrieben.length ? `Geschrieben wurde: ${geschrieben.join(", ")}. ` : "Es wurde nichts geschrieben. ",
    !geschrieben.length ? ""
      : frueher === true ? `Die Kursdatei blieb, wie sie war: Lernende sehen den Kurs „${name}“ weiter so, wie er zuletzt exportiert wurde. `
        : frueher === false ? `Eine Kursdatei wurde nicht geschrieben, daher zeigt der Kursspieler den Ordner „${name}“ nicht als Kurs. `
          : `Die Kursdatei wurde nicht geschrieben: Ein dort früher exportierter Kurs bleibt, wie er war; sonst zeigt der Kursspieler den Ordner „${name}“ nicht als Kurs. `,
    "Ein neuer Export schreibt alles noch einmal.");
}

export async function export_dialog() {
  const stand = el("div", {});
  const warte = modal("Der Kurs wird geprüft", [el("p", {}, "Das SQL-Skript und alle Musterlösungen laufen auf einer Probedatenbank …"), el("progress", {}), stand], [], { testid: "export-pruefung" });
  warte.addEventListener("cancel", (e) => e.preventDefault());
  let befunde;
  try {
    befunde = await gesamt_pruefen(stand);
  } catch (f) {
    warte.close();
    await melden(f.abgebrochen ? "Export abgebrochen" : "Die Prüfung ist fehlgeschlagen", f.abgebrochen ? `${f.message} Es wurde nichts exportiert.` : f.message);
    return;
  }
  warte.close();
  const { fehler, hinweise } = befunde;
  const name = app.kurs["kurs-name"];
  let dialog;
  const schliessen = () => dialog.close();

  if (fehler.length) {
    dialog = modal("Der Kurs kann so noch nicht exportiert werden", [
      el("p", {}, fehler.length === 1 ? "Bitte beheben Sie zuerst diesen Punkt:" : `Bitte beheben Sie zuerst diese ${fehler.length} Punkte:`),
      befund_liste(fehler, "fehler", schliessen),
      hinweise.length ? [el("h3", {}, "Außerdem zu beachten"), befund_liste(hinweise, "hinweise", schliessen)] : null,
    ], [el("button", { type: "button", class: "knopf haupt", onclick: schliessen }, "Schließen")], { breit: true, testid: "export-dialog" });
    return;
  }

  const ziel = el("div", { class: "ziel" });
  const start = el("button", { type: "button", class: "knopf haupt", "data-testid": "export-starten" }, "Jetzt exportieren");
  const abbrechen = el("button", { type: "button", class: "knopf", onclick: schliessen }, "Abbrechen");
  let ziel_meldung = "";
  const ziel_zeichnen = () => {
    ziel.replaceChildren();
    if (!ist_windows()) {
      const basis = document.body.dataset.basisOrdner;
      ziel.append(el("p", {}, "Der Kurs wird in den Ordner ", el("strong", {}, `„${name}“`), " im Startordner des Kursbaukastens geschrieben (dem Ordner, in dem das Programm gestartet wurde)",
        basis ? [":", el("br"), el("code", { class: "zielpfad", "data-testid": "export-zielpfad" }, `${basis.replace(/\/+$/, "")}/${name}`)] : "."));
      return;
    }
    const braucht_wahl = app.basis && !app.ziel_gewaehlt;
    dazu(ziel,
      el("p", {}, "Der Kursordner ", el("strong", {}, `„${name}“`), app.ziel_gewaehlt ? " wird im gewählten Ordner angelegt." : braucht_wahl ? " braucht einen Zielordner." : " wird im Startordner des Kursbaukastens angelegt, wenn Sie keinen anderen Ordner wählen."),
      braucht_wahl ? el("p", { class: "hinweis" }, "Wählen Sie den Ordner, in dem der Kursordner liegen soll. Ohne neue Wahl entstünde er im geladenen Kursordner selbst.") : null,
      el("button", {
        type: "button", class: "knopf",
        onclick: async (e) => {
          e.target.disabled = true;
          try {
            const a = await holen("/ordner-auswahl");
            if (a.success) { app.ziel_gewaehlt = true; app.dateien_ort = null; }
            else ziel_meldung = "Es wurde kein Ordner gewählt. Ein abgebrochener Dialog setzt den Zielordner auf den Startordner zurück.";
          } catch (f) {
            ziel_meldung = f.message;
          }
          ziel_zeichnen();
        },
      }, "Zielordner wählen…"),
      ziel_meldung ? el("p", { class: "feldmeldung warnung" }, ziel_meldung) : null);
    start.disabled = braucht_wahl;
  };
  ziel_zeichnen();

  const schritte_liste = el("ol", { class: "schritte", hidden: true });
  const meldung = el("div", { class: "export-meldung", "aria-live": "polite" });
  dialog = modal("Kurs exportieren", [
    ziel,
    hinweise.length ? [el("h3", {}, "Bitte beachten"), befund_liste(hinweise, "hinweise", schliessen)] : null,
    schritte_liste, meldung,
  ], [abbrechen, start], { breit: true, testid: "export-dialog" });
  // Escape must not hide a running export: its progress and any failure would go unseen.
  let laeuft = false;
  dialog.addEventListener("cancel", (e) => { if (laeuft) e.preventDefault(); });

  const lauf = { abgebrochen: false, abbruch: {} };
  abbrechen.addEventListener("click", (e) => {
    if (!laeuft) return;
    e.stopImmediatePropagation();
    lauf.abgebrochen = true;
    lauf.abbruch.abbrechen?.();
  }, { capture: true });
  start.addEventListener("click", async () => {
    start.disabled = true;
    laeuft = true;
    lauf.abgebrochen = false;
    abbrechen.textContent = "Export abbrechen";
    meldung.replaceChildren();
    schritte_liste.hidden = false;
    const ok = await ausfuehren(schritte_liste, meldung, lauf);
    laeuft = false;
    abbrechen.textContent = "Schließen";
    if (ok) {
      start.remove();
      neu_zeichnen();
    } else {
      start.disabled = false;
      start.textContent = "Erneut versuchen";
    }
  });
}

async function ausfuehren(liste, meldung, lauf) {
  const kurs = app.kurs;
  const name = kurs["kurs-name"];
  const gleicher_ort = app.dateien_ort === name;
  const videos = [...app.videos.entries()];
  const schritte = [];
  // What usually lies behind a failure of the server in each step; the details are printed in
  // the builder's terminal.
  const ursache_ordner = `Meist fehlt der Zielordner oder ist schreibgeschützt, oder an der Stelle des Kursordners „${name}“ oder seines Ordners vid liegt eine Datei.`;
  const ursache_datei = "Meist wurde der Kursordner inzwischen verschoben oder gelöscht, oder der Datenträger ist voll.";
  const schritt = (titel, tun, ursache = ursache_datei) => {
    const z = schritt_zeile(titel);
    schritte.push({ z, tun, ursache });
    return z;
  };

  const daten = kursdatei(kurs, db_mitliefern(), !!app.pruef_text.trim());
  // The names are checked here, before anything is written, as the course file's save checks them.
  schritt("Kursordner", async () => {
    const a = await senden("/kurs-daten-speichern", { daten, dateiname: name, nur_ordner: true });
    if (!a.success) throw new netz_fehler(`Der Kursbaukasten hat den Kursordner nicht angelegt. Prüfen Sie den Kursnamen „${name}“.`);
    return "bereit";
  }, ursache_ordner);
  schritt("SQL-Skript", async () => {
    const a = await senden("/sql-skript-speichern", { text: app.skript_text, name: skript_name(kurs) });
    if (!a.success) throw new netz_fehler(`Das SQL-Skript „${skript_name(kurs)}“ wurde nicht geschrieben. Prüfen Sie seinen Dateinamen.`);
    return app.skript_text ? "fertig" : "kein Skript";
  });
  if (app.pruef_text.trim()) {
    schritt("Prüfskript", async () => {
      const a = await senden("/pruef-skript-speichern", { text: app.pruef_text, name: pruef_name(kurs) });
      if (!a.success) throw new netz_fehler(`Das Prüfskript „${pruef_name(kurs)}“ wurde nicht geschrieben. Prüfen Sie seinen Dateinamen.`);
      return "fertig";
    });
  }
  schritt("Datenbankdatei", async (z) => {
    const db = db_mitliefern() ? app.db : null;
    if (!db) {
      // Without a shipped file the runner builds the database from the script, but only when
      // none lies in the folder: an older one, built and changed there, goes.
      if (!app.skript_text.trim()) return "keine Datei";
      const a = await senden("/db-datei-entfernen", { name: db_name(kurs) });
      if (!a.success) throw new netz_fehler(`Die alte Datenbankdatei „${db_name(kurs)}“ wurde nicht entfernt. Prüfen Sie ihren Dateinamen.`);
      return a.entfernt ? "alte Datei entfernt" : "keine Datei";
    }
    const schon_da = db.aus_ordner && gleicher_ort;
    const fortschritt = (g, t) => z.fortschritt(Math.round((g / t) * db.groesse), db.groesse);
    const koerper = schon_da ? { base64: "", name: db_name(kurs) }
      : db.datei ? await body_mit_datei('{"base64":"', db.datei, `","name":${JSON.stringify(db_name(kurs))}}`, (g, t) => z.fortschritt(g, t, "vorbereitet: "))
        : { base64: db.data_url, name: db_name(kurs) };
    const a = await senden("/db-datei-speichern", koerper, schon_da ? {} : { hoch: fortschritt, abbruch: lauf.abbruch });
    if (!a.success) throw new netz_fehler(`Die Datenbankdatei „${db_name(kurs)}“ wurde nicht geschrieben. Prüfen Sie ihren Dateinamen.`);
    return schon_da ? "liegt schon im Ordner" : "fertig";
  });
  if (videos.length === 0) {
    schritt("Videos", async () => {
      await senden("/videos-speichern", { videos: [] });
      return "keine Videos";
    });
  }
  for (const [vname, v] of videos) {
    schritt(`Video „${vname}“`, async (z) => {
      if (v.aus_ordner && gleicher_ort) return "liegt schon im Ordner";
      const koerper = v.datei
        ? await body_mit_datei(`{"videos":[{"name":${JSON.stringify(vname)},"base64":"`, v.datei, '"}]}', (g, t) => z.fortschritt(g, t, "vorbereitet: "))
        : { videos: [{ name: vname, base64: v.data_url }] };
      if (lauf.abgebrochen) throw abbruch_fehler();
      const a = await senden("/videos-speichern", koerper, { hoch: (g, t) => z.fortschritt(Math.round((g / t) * v.groesse), v.groesse), abbruch: lauf.abbruch });
      if (!a.success) throw new netz_fehler(`Das Video „${vname}“ wurde nicht geschrieben. Prüfen Sie seinen Dateinamen.`);
    });
  }
  schritt("Kursdatei", async () => {
    const a = await senden("/kurs-daten-speichern", { daten, dateiname: name });
    if (!a.success) throw new netz_fehler(`Der Kursbaukasten hat die Kursdatei nicht geschrieben. Prüfen Sie den Kursnamen „${name}“.`);
  }, ursache_ordner);
  liste.replaceChildren(...schritte.map((s) => s.z.zeile));

  // Whether the folder held a complete export before this one (its course file stays until the
  // last step); null where the page cannot tell, in a folder chosen on Windows.
  const frueher = ist_windows() ? null : app.ordner_liste.some((e) => e.base_path === name);
  const geschrieben = [];
  for (const [i, { z, tun, ursache }] of schritte.entries()) {
    z.laeuft();
    try {
      if (lauf.abgebrochen) throw abbruch_fehler();
      const ergebnis = (await tun(z)) ?? "fertig";
      z.fertig(ergebnis);
      if (!NICHTS_GESCHRIEBEN.has(ergebnis)) geschrieben.push(ergebnis === "fertig" ? z.titel : `${z.titel} (${ergebnis})`);
    } catch (f) {
      if (f.abgebrochen) {
        z.abgebrochen();
        meldung.replaceChildren(abbruch_meldung(geschrieben, frueher, name));
        return false;
      }
      z.fehler();
      const vom_server = f instanceof netz_fehler && f.status >= 500;
      meldung.replaceChildren(el("div", { class: "meldung fehler", role: "alert" },
        el("strong", {}, "Der Export ist nicht vollständig. "), f.message,
        vom_server ? el("p", {}, `${ursache} Genaueres steht im Terminal, in dem der Kursbaukasten läuft.`) : null,
        el("p", {}, i === 0
          ? "Es wurde nichts geschrieben. Beheben Sie die Ursache und versuchen Sie es erneut."
          : "Was vor diesem Schritt fertig wurde, liegt schon im Kursordner. Beheben Sie die Ursache und versuchen Sie es erneut; dabei wird alles noch einmal geschrieben.")));
      return false;
    }
  }

  // The folder now holds exactly this course: later exports there need not send the files
  // again, and the progress warning compares with this version.
  app.dateien_ort = name;
  if (app.db) app.db.aus_ordner = true;
  for (const v of app.videos.values()) v.aus_ordner = true;
  basis_setzen(name);
  app.geaendert = false;
  entwurf_exportiert(name);
  app.stand = "exportiert";
  if (!ist_windows() && !app.ordner_liste.some((e) => e.base_path === name)) {
    app.ordner_liste.push({ full_path: name, base_path: name });
  }
  meldung.replaceChildren(el("div", { class: "meldung erfolg", role: "status", "data-testid": "export-erfolg" },
    el("strong", {}, "Der Kurs ist exportiert. "),
    `Der Ordner „${name}“ enthält jetzt die Kursdatei „${name}.json“, das SQL-Skript und den Ordner vid. `,
    db_mitliefern() ? `Die Lernenden bekommen die mitgelieferte Datenbankdatei „${db_name(kurs)}“. ` : app.skript_text.trim() ? "Die Lernenden bekommen eine frische Datenbank aus dem SQL-Skript. " : "",
    "Der Kursspieler zeigt den Kurs, wenn dieser Ordner in seinem Startordner liegt."), weitergeben_bereich());
  return true;
}
