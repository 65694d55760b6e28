// When the runner has opened another course meanwhile (in another tab, say), this page's input
// belongs to a course that is no longer the open one, and the runner refuses it. The page then
// says so and offers to open its own course again with one click. What the learner typed and
// could not save travels through the tab's sessionStorage and is put back into the reopened page.
import { el } from "../element.js";
import { kurs_ordner, senden } from "./hilfen.js";
import { alles_speichern, ungespeichert } from "./speichern.js";
import { editor_texte } from "./sql_editor.js";

const ablage = `kurs-entwurf:${kurs_ordner}`;

function merken() {
  const eintraege = ungespeichert();
  // SQL is saved only when it runs; the editor texts come back as they were, unsaved.
  for (const [nr, wert] of editor_texte()) eintraege.push({ nr, key: "sql-nutzereingabe", wert });
  sessionStorage.setItem(ablage, JSON.stringify(eintraege));
}

let angeboten = false;

function anbieten() {
  if (angeboten) return;
  angeboten = true;
  const titel = document.getElementById("kurs-titel")?.textContent.trim();
  const knopf = el("button", {
    type: "button", class: "knopf knopf-haupt",
    onclick: () => { merken(); location.reload(); },
  }, "Diesen Kurs wieder öffnen");
  document.body.prepend(el("div", { class: "kurs-gewechselt", role: "alert" },
    el("p", {},
      el("strong", {}, "Inzwischen wurde ein anderer Kurs geöffnet"), " – etwa in einem anderen Tab. ",
      `Was du auf dieser Seite${titel ? ` („${titel}“)` : ""} eingibst, wird erst wieder gespeichert, wenn du ihren Kurs neu öffnest. `,
      "Deine noch nicht gespeicherten Eingaben bleiben dabei erhalten."),
    knopf));
  knopf.focus();
}

addEventListener("kurs-gewechselt", anbieten);

// The open course was written again since this page was opened (the runner says so in its
// answer). Its tasks may have moved, so nothing is carried over by task number: what is pending
// is saved into the store as it was, which the opening then matches to the new tasks.
export async function kurs_neu_oeffnen() {
  try {
    await alles_speichern();
  } finally {
    location.reload();
  }
}

// Puts back what a reopen carried over, into the task records before the page is built, and
// saves it in the course that is now open again. The copy stays until its saves went through:
// what one of them could not save is kept for the next opening, which puts it back again.
export function entwuerfe_zurueckholen(aufgaben) {
  const text = sessionStorage.getItem(ablage);
  if (text === null) return Promise.resolve();
  let eintraege;
  try {
    eintraege = JSON.parse(text);
  } catch {
    sessionStorage.removeItem(ablage);
    return Promise.resolve();
  }
  const offen = [];
  const sendungen = [];
  for (const eintrag of Array.isArray(eintraege) ? eintraege : []) {
    const { nr, key, wert, route, koerper } = eintrag ?? {};
    const a = aufgaben[nr - 1];
    if (!a || typeof key !== "string") continue;
    if (!Object.prototype.hasOwnProperty.call(a.daten, key) && key === "sql-nutzereingabe") continue;
    a.daten[key] = wert;
    if (route) sendungen.push(senden(route, koerper).catch(() => { offen.push(eintrag); }));
  }
  return Promise.all(sendungen).then(() => {
    // A newer copy (this page gave way to another course meanwhile) is not this one's to change.
    if (sessionStorage.getItem(ablage) !== text) return;
    if (offen.length) sessionStorage.setItem(ablage, JSON.stringify(offen));
    else sessionStorage.removeItem(ablage);
  });
}
