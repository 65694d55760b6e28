// The course's tasks on paper: a sheet with the course's levels and, per task, its title and
// texts (Markdown rendered as the runner renders it), on request with the model solutions, for
// the teacher or a worksheet. The panel of main.js shows it with its controls; the print style
// sheet (app.css, @media print) leaves only the sheet, a level to a page.
import { h } from "./dom.js";
import { markdown_html } from "./markdown.js";
import { hat_sql, hat_text, hat_erd, quiz_art } from "./modell.js";
import { app } from "./zustand.js";

// Whether the sheet shows the model solutions; kept while the page is open.
let mit_loesungen = false;

const gefuellt = (t) => typeof t === "string" && t.trim() !== "";
const md = (text, klasse = "") => (gefuellt(text) ? h("div", { class: `markdown ${klasse}`.trim(), html: markdown_html(text) }) : null);
const liste = (w) => (Array.isArray(w) ? w.filter(gefuellt) : []);

// What the learner answers with, in the words of the task card.
function antwort_art(a) {
  const teile = [];
  if (hat_sql(a)) teile.push(typeof a["sql-typ"] === "string" && a["sql-typ"] ? `SQL (${a["sql-typ"]})` : "SQL");
  if (hat_text(a)) teile.push("Textantwort");
  if (hat_erd(a)) teile.push("ER-Diagramm");
  const quiz = quiz_art(a);
  if (quiz === "multiple-choice") teile.push("Multiple Choice");
  else if (quiz) teile.push("Quiz mit freier Antwort");
  return teile.join(" · ");
}

function loesung(titel, inhalt) {
  return inhalt ? h("div", { class: "druck-loesung" }, h("h5", {}, titel), inhalt) : null;
}

const code = (t) => (gefuellt(t) ? h("pre", { class: "druck-code" }, t.trim()) : null);

function quiz_teil(a, loesungen) {
  const art = quiz_art(a);
  if (!art) return null;
  const richtig = liste(a["quiz-loesungen"]);
  // Sorted, so the right answers do not stand first on a worksheet.
  const antworten = art === "multiple-choice"
    ? [...richtig, ...liste(a["quiz-falsche-antworten"])].sort((x, y) => x.localeCompare(y, "de"))
    : [];
  return h("div", { class: "druck-quiz" },
    md(a["quiz-frage"]),
    antworten.length ? h("ul", { class: "druck-auswahl" }, antworten.map((t) => {
      const an = loesungen && richtig.includes(t);
      return h("li", { class: an ? "richtig" : null }, h("span", { class: "kaestchen", "aria-hidden": "true" }, an ? "☒" : "☐"), " ", t, an ? h("span", { class: "richtig-text" }, " (richtig)") : null);
    })) : null,
    loesungen && art !== "multiple-choice" && richtig.length
      ? loesung("Richtige Antworten", h("ul", {}, richtig.map((t) => h("li", {}, t)))) : null);
}

function aufgabe_bogen(a, nr, loesungen) {
  const titel = gefuellt(a.titel) ? a.titel.trim() : "(ohne Titel)";
  const hinweise = liste(a.hinweise);
  return h("article", { class: "druck-aufgabe", "data-testid": "druck-aufgabe" },
    h("h3", {}, `Aufgabe ${nr}: ${titel}`),
    antwort_art(a) ? h("p", { class: "druck-art" }, antwort_art(a)) : null,
    md(a.text),
    quiz_teil(a, loesungen),
    loesungen ? [
      hat_sql(a) ? loesung("Musterlösung (SQL)", code(a["sql-loesung"])) : null,
      hat_text(a) ? loesung("Musterantwort", md(a["text-musterantwort"])) : null,
      hat_erd(a) ? loesung("Musterdiagramm (Mermaid)", code(a["erd-loesung"])) : null,
      hinweise.length ? loesung("Hinweise", h("ol", {}, hinweise.map((t) => h("li", {}, md(t))))) : null,
    ] : null);
}

// The sheet itself, for `kurs` as the page holds it.
export function druckbogen(kurs, { loesungen = false } = {}) {
  let nr = 0;
  return h("div", { class: "druckbogen", "data-testid": "druckbogen" },
    h("header", { class: "druck-kopf" },
      h("h1", {}, gefuellt(kurs["kurs-name"]) ? kurs["kurs-name"] : "Neuer Kurs"),
      gefuellt(kurs["kurz-beschreibung"]) ? h("p", {}, kurs["kurz-beschreibung"]) : null,
      loesungen ? h("p", { class: "druck-vermerk" }, "Mit Musterlösungen") : null),
    kurs.levels.map((level, li) => h("section", { class: "druck-level", "data-testid": "druck-level" },
      h("h2", {}, `Level ${li + 1}${gefuellt(level.titel) ? `: ${level.titel.trim()}` : ""}`),
      md(level.beschreibung),
      level.aufgaben.map((a) => aufgabe_bogen(a, ++nr, loesungen)))));
}

export function druck_panel() {
  const ort = h("div", {});
  const zeichnen = () => ort.replaceChildren(druckbogen(app.kurs, { loesungen: mit_loesungen }));
  zeichnen();
  return h("div", { class: "panel druck-panel" },
    h("div", { class: "panel-kopf druck-steuerung" },
      h("div", {}, h("h2", {}, "Aufgaben drucken"),
        h("p", { class: "unterzeile" }, "Die Levels und Aufgaben des Kurses, wie sie jetzt im Kursbaukasten stehen, als Blatt zum Drucken oder Speichern als PDF. Jedes Level beginnt auf einer neuen Seite.")),
      h("div", { class: "knopfreihe" },
        h("label", { class: "schalter" },
          h("input", { type: "checkbox", checked: mit_loesungen, "data-testid": "druck-loesungen", onchange: (e) => { mit_loesungen = e.target.checked; zeichnen(); } }),
          " Mit Musterlösungen"),
        h("button", { type: "button", class: "knopf haupt", "data-testid": "druck-starten", onclick: () => print() }, "Drucken …"))),
    ort);
}
