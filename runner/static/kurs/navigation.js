// The navigation through levels and tasks, the task shown, and the marks and counts it carries:
// "verstanden" (the learner's own mark), "gelöst" (the runner's verdict or a quiz checked
// here), the progress in the header.
import { el } from "../element.js";
import { senden } from "./hilfen.js";
import { wird_geprueft } from "../urteil_texte.js";
import { kurs, aufgaben, geloest, ist_verstanden, level_titel, aufgaben_titel, arten } from "./kurs_daten.js";

const navigation = document.getElementById("navigation");
const nav_umschalter = document.getElementById("nav-umschalter");
export const schmal = matchMedia("(max-width: 900px)");

export function nav_setzen(offen) {
  const war = document.body.classList.contains("nav-offen");
  document.body.classList.toggle("nav-offen", offen);
  nav_umschalter.setAttribute("aria-expanded", String(offen));
  if (offen && !war) (navigation.querySelector(".aktiv a") ?? navigation.querySelector("a"))?.focus();
  if (!offen && war && navigation.contains(document.activeElement)) nav_umschalter.focus();
}

// Each task's entry in the navigation (its item, its mark button, its "gelöst" label) and each
// level's count, kept at hand: looking them up in the page cost a search of every task for
// every task, so a long course took ever longer to open. Only what is in view is laid out and
// painted (the style sheet's content-visibility of a level); the rest as it scrolls into view.
const nav_eintraege = new Map();
const level_staende = [];
let aktiver_eintrag = null;
export let aktuell = null;

// The task shown; its entry in the navigation is marked as the current page.
export function aktiv_setzen(nr) {
  aktuell = nr;
  if (aktiver_eintrag) {
    aktiver_eintrag.li.classList.remove("aktiv");
    aktiver_eintrag.li.querySelector("a").removeAttribute("aria-current");
  }
  aktiver_eintrag = nav_eintraege.get(nr) ?? null;
  if (aktiver_eintrag) {
    aktiver_eintrag.li.classList.add("aktiv");
    aktiver_eintrag.li.querySelector("a").setAttribute("aria-current", "page");
  }
}

function nav_eintrag(a) {
  const marke = el("span", { class: "nav-geloest", "data-geloest": a.nr, hidden: true }, "gelöst");
  const haken = el("button", { type: "button", class: "haken", "data-haken": a.nr, onclick: () => verstanden_umschalten(a) });
  const li = el("li", { "data-nr": a.nr },
    el("a", { href: `#aufgabe-${a.nr}`, class: "nav-link" },
      el("span", { class: "nav-nr" }, String(a.nr)),
      el("span", { class: "nav-titel" }, aufgaben_titel(a)),
      el("span", { class: "nav-arten" }, arten(a.daten).join(" · "), marke)),
    haken);
  nav_eintraege.set(a.nr, { li, haken, marke });
  return li;
}

export function navigation_bauen() {
  const im_level = kurs.levels.map(() => []);
  for (const a of aufgaben) im_level[a.level].push(a);
  const teile = kurs.levels.map((level, li) => {
    level_staende[li] = el("span", { class: "nav-level-stand", "data-stand": li });
    return el("section", { class: "nav-level", "data-level": li },
      el("h2", { class: "nav-level-titel" },
        el("span", { class: "nav-level-nr" }, `Level ${li + 1}`),
        el("span", {}, level_titel(li)),
        level_staende[li]),
      el("ol", { class: "nav-aufgaben" }, im_level[li].map(nav_eintrag)));
  });
  const schliessen = el("button", { type: "button", class: "knopf-symbol nav-schliessen", "aria-label": "Aufgabenliste schließen", onclick: () => nav_setzen(false) },
    el("span", { "aria-hidden": "true" }, "✕"));
  navigation.replaceChildren(el("div", { class: "nav-kopf" }, el("span", {}, "Aufgaben"), schliessen), ...teile);
  document.getElementById("nav-hintergrund").addEventListener("click", () => nav_setzen(false));
  if (aufgaben.length === 0) navigation.append(el("p", { class: "leise" }, "Dieser Kurs enthält noch keine Aufgaben."));
  // The count is drawn once for all, not once per task: that made opening a long course slow.
  for (const a of aufgaben) haken_zeigen(a, { zaehlen: false });
  nav_umschalter.addEventListener("click", () => nav_setzen(!document.body.classList.contains("nav-offen")));
  navigation.addEventListener("keydown", (e) => { if (e.key === "Escape" && schmal.matches) { nav_setzen(false); nav_umschalter.focus(); } });
  // Tapping the task already shown changes no address, so nothing else would close the menu.
  navigation.addEventListener("click", (e) => {
    const link = e.target.closest("a.nav-link");
    if (!link || !schmal.matches || link.getAttribute("href") !== location.hash) return;
    nav_setzen(false);
    document.getElementById("aufgabe-titel")?.focus({ preventScroll: true });
  });
}

export function haken_zeigen(a, { zaehlen = true } = {}) {
  const ja = ist_verstanden(a);
  const eintrag = nav_eintraege.get(a.nr);
  // Beside the navigation's, only the task view holds mark buttons: that of the open task.
  const im_text = aktuell === a.nr ? document.getElementById("aufgabe").querySelectorAll(`[data-haken="${a.nr}"]`) : [];
  for (const knopf of [...(eintrag ? [eintrag.haken] : []), ...im_text]) {
    knopf.setAttribute("aria-pressed", String(ja));
    if (knopf.classList.contains("haken")) {
      knopf.setAttribute("aria-label", `Aufgabe ${a.nr} „${aufgaben_titel(a)}“ verstanden`);
      knopf.title = ja ? "Verstanden – klicken zum Zurücknehmen" : "Als verstanden markieren";
      knopf.textContent = ja ? "✓" : "";
    } else {
      knopf.textContent = ja ? "✓ Verstanden" : "Als verstanden markieren";
    }
  }
  if (eintrag) {
    eintrag.li.classList.toggle("verstanden", ja);
    eintrag.li.classList.toggle("geloest", geloest.has(a.nr));
    eintrag.marke.hidden = !geloest.has(a.nr);
  }
  if (zaehlen) fortschritt_zeigen();
}

// Progress is the solved tasks among those the runner judges (a text answer can never be
// solved); the "verstanden" marks are the learner's own and are counted beside it. One pass over
// the tasks for every count.
export function fortschritt_zeigen() {
  let verstanden = 0;
  const alle = { geloest: 0, von: 0 };
  const je_level = kurs.levels.map(() => ({ geloest: 0, von: 0 }));
  for (const a of aufgaben) {
    if (ist_verstanden(a)) verstanden += 1;
    if (!wird_geprueft(a.daten)) continue;
    const ja = geloest.has(a.nr) ? 1 : 0;
    for (const z of [alle, je_level[a.level]]) {
      z.von += 1;
      z.geloest += ja;
    }
  }
  const ziel = document.getElementById("fortschritt");
  ziel.replaceChildren(
    el("span", {}, `${alle.geloest} von ${alle.von} gelöst · ${verstanden} verstanden`),
    el("progress", { max: alle.von || 1, value: alle.geloest, "aria-hidden": "true" }));
  je_level.forEach((z, li) => {
    const stand = level_staende[li];
    if (!stand) return;
    stand.textContent = z.von ? `${z.geloest}/${z.von}` : "";
    stand.title = z.von ? `${z.geloest} von ${z.von} Aufgaben gelöst` : "";
  });
}

export async function verstanden_umschalten(a) {
  const vorher = a.daten.verstanden;
  const neu = !ist_verstanden(a);
  a.daten.verstanden = neu ? "True" : "False";
  haken_zeigen(a);
  try {
    await senden("/aufgaben-status-aendern", { aufgaben_nr: a.nr, aufgabe_verstanden: neu });
  } catch (fehler) {
    a.daten.verstanden = vorher;
    haken_zeigen(a);
    meldung(`Die Markierung konnte nicht gespeichert werden. ${fehler.message}`);
  }
}

export function als_geloest(a) {
  if (geloest.has(a.nr)) return;
  geloest.add(a.nr);
  haken_zeigen(a);
}

// Quizzes are judged here in the page, so the page tells the runner that one is solved.
export async function geloest_melden(a) {
  try {
    await senden("/geloest-setzen", { aufgaben_nr: a.nr, geloest: true });
  } catch (fehler) {
    meldung(`Dass die Aufgabe gelöst ist, konnte nicht gespeichert werden. ${fehler.message}`);
  }
}

export function meldung(text) {
  const ziel = document.getElementById("seiten-meldung");
  if (ziel) ziel.textContent = text;
}
