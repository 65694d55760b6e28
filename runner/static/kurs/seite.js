// The course page: built once from the course data in the template (the navigation, the help
// panels, the task the address or the browser names); after that it talks to the runner only
// through the JSON routes. The course's own style, and the offers about earlier progress.
import "../bericht.js";
import { el } from "../element.js";
import { senden } from "./hilfen.js";
import { alles_speichern } from "./speichern.js";
import { bestaetigen, dialog_aussehen } from "../dialog.js";
import { entwuerfe_zurueckholen } from "./bindung.js";
import {
  kurs, aufgaben, ordner, alter_stand, gefolgt, frueherer_stand, speicher_key, merken, erinnern,
} from "./kurs_daten.js";
import { panels_einrichten } from "./hilfe_panel.js";
import { navigation_bauen, fortschritt_zeigen } from "./navigation.js";
import { schema_laden } from "./sql_abschnitt.js";
import { aufgabe_zeigen } from "./aufgabe_ansicht.js";

// The dialogs' buttons in this page's own look.
dialog_aussehen({ haupt: "knopf knopf-haupt", gefahr: "knopf knopf-gefahr", zweit: "knopf knopf-zweit" });

// The course's own style sheet is applied as a constructed sheet: it styles the page but can
// never become markup, and @import rules in it are ignored, so it fetches nothing.
function kurs_stil_anwenden() {
  if (!kurs.css.trim()) return;
  try {
    const blatt = new CSSStyleSheet();
    blatt.replaceSync(kurs.css);
    document.adoptedStyleSheets = [...document.adoptedStyleSheets, blatt];
  } catch {
    // A broken course style leaves the page in its own look.
  }
}

function nr_aus_adresse() {
  const m = /^#aufgabe-(\d+)$/.exec(location.hash);
  const nr = m ? Number(m[1]) : NaN;
  return nr >= 1 && nr <= aufgaben.length ? nr : null;
}

// A progress store that no longer fitted the course was moved aside, not deleted; in a course
// whose tasks carry ids the input followed its tasks. A store moved aside that fits the course
// again is offered back, until the learner closes the offer for that file.
function alter_stand_zeigen() {
  const abgelehnt_key = `kurs-frueherer-stand-abgelehnt:${ordner}`;
  const anbieten = frueherer_stand && erinnern(abgelehnt_key) !== frueherer_stand;
  if (!alter_stand && !gefolgt && !anbieten) return;
  const ort = document.getElementById("kurs-hinweis");
  const teile = [];
  if (gefolgt) {
    teile.push(el("p", {}, el("strong", {}, "Der Kurs wurde geändert. "), "Die Eingaben der Lernenden wandern mit ihren Aufgaben.",
      alter_stand ? [" Die Eingaben entfernter Aufgaben liegen in der Datei ", el("code", {}, alter_stand), " im Kursordner."] : []));
  } else if (alter_stand) {
    teile.push(el("p", {}, el("strong", {}, "Der Kurs wurde geändert. "),
      "Deshalb hat dein Fortschritt neu begonnen. Deine früheren Antworten sind nicht verloren: Sie liegen in der Datei ",
      el("code", {}, alter_stand), " im Kursordner."));
  }
  if (anbieten) {
    teile.push(el("p", {}, "Die früheren Eingaben in der Datei ", el("code", {}, frueherer_stand), " passen wieder zu diesem Kurs. ",
      el("button", { type: "button", class: "knopf", "data-testid": "fruehere-eingaben", onclick: () => frueheren_stand_holen() }, "Frühere Eingaben wiederherstellen")));
  }
  teile.push(el("button", { type: "button", class: "knopf-symbol", "aria-label": "Hinweis schließen", onclick: () => {
    ort.hidden = true;
    if (anbieten) merken(abgelehnt_key, frueherer_stand);
  } }, el("span", { "aria-hidden": "true" }, "✕")));
  ort.replaceChildren(...teile);
  ort.hidden = false;
}

// The current input is kept as well: the runner moves its store aside before.
async function frueheren_stand_holen() {
  const ja = await bestaetigen({
    titel: "Frühere Eingaben wiederherstellen?",
    inhalt: [el("p", {}, "Der Kurs arbeitet dann wieder mit den Eingaben aus ", el("code", {}, frueherer_stand),
      ". Deine jetzigen Eingaben werden dabei als eigene Datei im Kursordner aufbewahrt.")],
    ja: "Wiederherstellen",
  });
  if (!ja) return;
  try {
    await alles_speichern();
    const antwort = await senden("/eingaben-wiederherstellen", { stand: frueherer_stand });
    if (antwort?.success) location.reload();
  } catch {
    // A failure leaves both stores as they were; the offer stays.
  }
}

function start() {
  entwuerfe_zurueckholen(aufgaben);
  kurs_stil_anwenden();
  alter_stand_zeigen();
  panels_einrichten();
  navigation_bauen();
  fortschritt_zeigen();
  addEventListener("hashchange", () => { const nr = nr_aus_adresse(); if (nr) aufgabe_zeigen(nr, { fokus: true }); });
  const gemerkt = Number(erinnern(speicher_key));
  const erste = nr_aus_adresse() ?? (gemerkt >= 1 && gemerkt <= aufgaben.length ? gemerkt : 1);
  if (aufgaben.length) {
    if (!nr_aus_adresse()) history.replaceState(null, "", `#aufgabe-${erste}`);
    aufgabe_zeigen(erste);
  } else {
    document.getElementById("aufgabe").replaceChildren(el("p", { class: "hinweis" }, "Dieser Kurs enthält noch keine Aufgaben."));
  }
  schema_laden();
}

start();
