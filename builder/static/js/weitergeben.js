// Passing a course on and taking one in: "Kurs weitergeben" after an export writes the course
// folder without its learners' files as one zip beside it (the builder program packs it); "Kurs
// aus Zip-Datei laden" on the start screen makes a course folder of such a zip (or of one an
// archiver made) in the start folder, for the start screen to load. The archive is read by the
// module both programs' pages share.
import { el } from "/static/element.js";
import { datei_knopf } from "./datei_knopf.js";
import { melden } from "/static/dialog.js";
import { senden } from "./netz.js";
import { groesse_text } from "./dateien.js";
import { app, ist_windows } from "./zustand.js";
import { zip_importieren } from "/static/zip_lesen.js";

export function weitergeben_bereich() {
  const ergebnis = el("div", { "aria-live": "polite" });
  const knopf = el("button", {
    type: "button", class: "knopf", "data-testid": "kurs-weitergeben",
    onclick: async () => {
      knopf.disabled = true;
      ergebnis.replaceChildren(el("p", { class: "hilfe" }, "Die Zip-Datei wird geschrieben …"));
      try {
        const a = await senden("/kurs-weitergeben", {});
        if (!a.success) {
          ergebnis.replaceChildren(el("p", { class: "meldung fehler", role: "alert" }, a.fehler));
        } else {
          ergebnis.replaceChildren(el("div", { class: "meldung erfolg", role: "status", "data-testid": "weitergeben-erfolg" },
            el("p", {}, `Die Zip-Datei „${a.name}“ (${groesse_text(a.groesse)}, ${a.eintraege.filter((n) => !n.endsWith("/")).length} Dateien) liegt neben dem Kursordner:`),
            el("code", { class: "zielpfad", "data-testid": "weitergeben-pfad" }, a.pfad),
            el("p", {}, a.ausgelassen.length
              ? `Nicht darin, weil es den Lernenden oder dem Kursspieler gehört: ${a.ausgelassen.join(", ")}.`
              : "Im Kursordner lag nichts von Lernenden."),
            el("p", { class: "hilfe" }, "Im Kursspieler und im Kursbaukasten lädt „aus Zip-Datei“ sie wieder als Kursordner.")));
        }
      } catch (f) {
        ergebnis.replaceChildren(el("p", { class: "meldung fehler", role: "alert" }, f.message));
      }
      knopf.disabled = false;
    },
  }, "Kurs weitergeben (Zip-Datei)");
  return el("div", { class: "weitergeben" },
    el("p", {}, "Für Kolleginnen und Kollegen: der Kursordner als eine Zip-Datei, ohne Fortschritt, Berichte und die vom Kursspieler gebaute Datenbank."),
    knopf, ergebnis);
}

// `laden(eintrag)`: opens the course folder the zip became, given as an entry of the folder list.
export function zip_laden_knopf(laden) {
  return datei_knopf("Kurs aus Zip-Datei laden…", {
    accept: ".zip,application/zip", testid: "zip-laden",
    bei_wahl: async ([datei]) => {
      let a;
      try {
        a = await zip_importieren(datei);
      } catch (f) {
        await melden("Die Zip-Datei ließ sich nicht laden", f.message);
        return;
      }
      if (!a.success) {
        await melden("Die Zip-Datei ließ sich nicht laden", a.fehler);
        return;
      }
      const basis = (document.body.dataset.basisOrdner ?? "").replace(/[\\/]+$/, "");
      const eintrag = ist_windows() ? { full_path: `${basis}\\${a.ordner}`, base_path: a.ordner } : { full_path: a.ordner, base_path: a.ordner };
      if (!ist_windows() && !app.ordner_liste.some((e) => e.base_path === a.ordner)) app.ordner_liste.push(eintrag);
      await laden(eintrag);
    },
  });
}
