// "Fortschritt als Bericht speichern", on the course list (one button per course) and on the
// course page (one button in the header). The runner writes the report into the course folder;
// the page draws the learner's ER diagrams for it with Mermaid first, then offers the file as
// a download. Nothing leaves the computer.
import { el } from "./element.js";
import { senden } from "./kurs/hilfen.js";
import { alles_speichern } from "./kurs/speichern.js";
import { zeichnen, als_bild_adresse } from "./kurs/diagramm.js";

const name_key = "bericht-lernender";

async function zeichnungen(bericht) {
  const bilder = {};
  for (const level of bericht.levels) {
    for (const a of level.aufgaben) {
      if (typeof a.erd !== "string" || !a.erd.trim()) continue;
      const { svg } = await zeichnen(a.erd, { schrift: "Arial, Helvetica, 'Liberation Sans', sans-serif" });
      if (svg) bilder[String(a.nr)] = als_bild_adresse(svg);
    }
  }
  return bilder;
}

function herunterladen(html, name) {
  const adresse = URL.createObjectURL(new Blob([html], { type: "text/html;charset=utf-8" }));
  const link = el("a", { href: adresse, download: name, hidden: true });
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(adresse), 60_000);
}

function datei_name(titel, lernender) {
  const teile = ["Fortschritt", lernender, titel].filter((t) => t && t.trim());
  return teile.join(" – ").replace(/[\\/:*?"<>|\u0000-\u001f]+/g, "_").slice(0, 120) + ".html";
}

async function speichern(ordner, lernender, notizen, meldung) {
  meldung.textContent = "Der Bericht wird erstellt …";
  await alles_speichern();
  const entwurf = await senden("/bericht-speichern", { ordner, nur_daten: true });
  if (!entwurf.success) throw new Error(entwurf.fehler);
  if (entwurf.bericht.levels.some((l) => l.aufgaben.some((a) => typeof a.erd === "string" && a.erd.trim())))
    meldung.textContent = "Die ER-Diagramme werden gezeichnet …";
  const antwort = await senden("/bericht-speichern", {
    ordner, lernender, notizen, zeichnungen: await zeichnungen(entwurf.bericht),
  });
  if (!antwort.success) throw new Error(antwort.fehler);
  herunterladen(antwort.html, datei_name(entwurf.bericht.kurs ?? "", lernender));
  meldung.textContent = `Gespeichert im Kursordner als ${antwort.datei} und zum Herunterladen angeboten.`;
}

// The dialog for one course folder: the learner's name (kept in this browser) and whether
// the notes go along.
function dialog_oeffnen(ordner) {
  const name = el("input", { type: "text", name: "lernender", autocomplete: "name", "data-testid": "bericht-name" });
  name.value = localStorage.getItem(name_key) ?? "";
  const notizen = el("input", { type: "checkbox", name: "notizen", "data-testid": "bericht-notizen" });
  const meldung = el("p", { class: "bericht-meldung", role: "status", "aria-live": "polite", "data-testid": "bericht-meldung" });
  const los = el("button", { type: "submit", class: "knopf knopf-haupt", "data-testid": "bericht-los" }, "Bericht speichern");
  const dialog = el("dialog", { class: "bericht-dialog", "aria-labelledby": "bericht-titel" },
    el("form", { method: "dialog" },
      el("h2", { id: "bericht-titel" }, "Fortschritt als Bericht speichern"),
      el("p", {}, "Der Bericht ist eine HTML-Datei mit deinen Aufgaben, Antworten und Diagrammen. Du kannst sie abgeben oder im Browser als PDF drucken."),
      el("label", { class: "bericht-feld" }, "Dein Name (steht im Bericht)", name),
      el("label", { class: "bericht-haken" }, notizen, " Notizen mitnehmen"),
      meldung,
      el("div", { class: "editor-leiste" }, los,
        el("button", { type: "button", class: "knopf knopf-leise", onclick: () => dialog.close() }, "Schließen"))));
  dialog.querySelector("form").addEventListener("submit", async (e) => {
    e.preventDefault();
    los.disabled = true;
    localStorage.setItem(name_key, name.value.trim());
    try {
      await speichern(ordner, name.value.trim(), notizen.checked, meldung);
    } catch (fehler) {
      meldung.textContent = `Der Bericht konnte nicht gespeichert werden. ${fehler.message}`;
    } finally {
      los.disabled = false;
    }
  });
  dialog.addEventListener("close", () => dialog.remove());
  document.body.append(dialog);
  dialog.showModal();
}

function knopf(ordner, klasse) {
  return el("button", { type: "button", class: `knopf ${klasse}`, "data-testid": "bericht", onclick: () => dialog_oeffnen(ordner) },
    "Fortschritt als Bericht speichern");
}

const kursseite = document.getElementById("kurs");
if (kursseite) {
  document.querySelector(".panel-knoepfe")?.append(knopf(kursseite.dataset.ordner, "knopf-leise"));
} else {
  for (const ort of document.querySelectorAll("[data-bericht-ordner]")) ort.append(knopf(ort.dataset.berichtOrdner, "knopf-leise"));
}
