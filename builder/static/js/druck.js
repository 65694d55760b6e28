// The course's tasks on paper: a sheet with the course's levels and, per task, its title and
// texts (Markdown rendered as the runner renders it), on request with the model solutions, for
// the teacher or a worksheet. The panel of main.js shows it with its controls; the print style
// sheet (app.css, @media print) leaves only the sheet, a level to a page.
import { el } from "/static/element.js";
import { markdown_html } from "/static/markdown.js";
import { hat_sql, hat_text, hat_erd, quiz_art } from "./modell.js";
import { app } from "./zustand.js";

// Whether the sheet shows the model solutions; kept while the page is open.
let mit_loesungen = false;

const gefuellt = (t) => typeof t === "string" && t.trim() !== "";
function md(text, klasse = "") {
  if (!gefuellt(text)) return null;
  const ziel = el("div", { class: `markdown ${klasse}`.trim() });
  ziel.innerHTML = markdown_html(text);
  return ziel;
}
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
  return inhalt ? el("div", { class: "druck-loesung" }, el("h5", {}, titel), inhalt) : null;
}

const code = (t) => (gefuellt(t) ? el("pre", { class: "druck-code" }, t.trim()) : null);

function quiz_teil(a, loesungen) {
  const art = quiz_art(a);
  if (!art) return null;
  const richtig = liste(a["quiz-loesungen"]);
  // Sorted, so the right answers do not stand first on a worksheet.
  const antworten = art === "multiple-choice"
    ? [...richtig, ...liste(a["quiz-falsche-antworten"])].sort((x, y) => x.localeCompare(y, "de"))
    : [];
  return el("div", { class: "druck-quiz" },
    md(a["quiz-frage"]),
    antworten.length ? el("ul", { class: "druck-auswahl" }, antworten.map((t) => {
      const an = loesungen && richtig.includes(t);
      return el("li", { class: an ? "richtig" : null }, el("span", { class: "kaestchen", "aria-hidden": "true" }, an ? "☒" : "☐"), " ", t, an ? el("span", { class: "richtig-text" }, " (richtig)") : null);
    })) : null,
    loesungen && art !== "multiple-choice" && richtig.length
      ? loesung("Richtige Antworten", el("ul", {}, richtig.map((t) => el("li", {}, t)))) : null);
}

function aufgabe_bogen(a, nr, loesungen) {
  const titel = gefuellt(a.titel) ? a.titel.trim() : "(ohne Titel)";
  const hinweise = liste(a.hinweise);
  return el("article", { class: "druck-aufgabe", "data-testid": "druck-aufgabe" },
    el("h3", {}, `Aufgabe ${nr}: ${titel}`),
    antwort_art(a) ? el("p", { class: "druck-art" }, antwort_art(a)) : null,
    md(a.text),
    quiz_teil(a, loesungen),
    loesungen ? [
      hat_sql(a) ? loesung("Musterlösung (SQL)", code(a["sql-loesung"])) : null,
      hat_text(a) ? loesung("Musterantwort", md(a["text-musterantwort"])) : null,
      hat_erd(a) ? loesung("Musterdiagramm (Mermaid)", code(a["erd-loesung"])) : null,
      hinweise.length ? loesung("Hinweise", el("ol", {}, hinweise.map((t) => el("li", {}, md(t))))) : null,
    ] : null);
}

// The sheet itself, for `kurs` as the page holds it.
export function druckbogen(kurs, { loesungen = false } = {}) {
  let nr = 0;
  return el("div", { class: "druckbogen", "data-testid": "druckbogen" },
    el("header", { class: "druck-kopf" },
      el("h1", {}, gefuellt(kurs["kurs-name"]) ? kurs["kurs-name"] : "Neuer Kurs"),
      gefuellt(kurs["kurz-beschreibung"]) ? el("p", {}, kurs["kurz-beschreibung"]) : null,
      loesungen ? el("p", { class: "druck-vermerk" }, "Mit Musterlösungen") : null),
    kurs.levels.map((level, li) => el("section", { class: "druck-level", "data-testid": "druck-level" },
      el("h2", {}, `Level ${li + 1}${gefuellt(level.titel) ? `: ${level.titel.trim()}` : ""}`),
      md(level.beschreibung),
      level.aufgaben.map((a) => aufgabe_bogen(a, ++nr, loesungen)))));
}

export function druck_panel() {
  const ort = el("div", {});
  const zeichnen = () => ort.replaceChildren(druckbogen(app.kurs, { loesungen: mit_loesungen }));
  zeichnen();
  return el("div", { class: "panel druck-panel" },
    el("div", { class: "panel-kopf druck-steuerung" },
      el("div", {}, el("h2", {}, "Aufgaben drucken"),
        el("p", { class: "unterzeile" }, "Die Levels und Aufgaben des Kurses, wie sie jetzt im Kursbaukasten stehen, als Blatt zum Drucken oder Speichern als PDF. Jedes Level beginnt auf einer neuen Seite.")),
      el("div", { class: "knopfreihe" },
        el("label", { class: "schalter" },
          el("input", { type: "checkbox", checked: mit_loesungen, "data-testid": "druck-loesungen", onchange: (e) => { mit_loesungen = e.target.checked; zeichnen(); } }),
          " Mit Musterlösungen"),
        el("button", { type: "button", class: "knopf haupt", "data-testid": "druck-starten", onclick: () => print() }, "Drucken …"))),
    ort);
}
