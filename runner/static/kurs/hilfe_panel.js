// The help panels beside the task (the database, SQL help, ER help, licence): one open at a
// time, from the buttons in the header.
import { als_text, markdown_einsetzen } from "../markdown.js";
import { kurs } from "./kurs_daten.js";

const panel = document.getElementById("hilfe-panel");
let offenes_panel = null;
let panel_ausloeser = null;

function panel_oeffnen(name, ausloeser) {
  const p = kurs.panels[name];
  if (offenes_panel === name) return panel_schliessen();
  offenes_panel = name;
  panel_ausloeser = ausloeser;
  document.getElementById("hilfe-titel").textContent = p.titel;
  markdown_einsetzen(document.getElementById("hilfe-inhalt"), p.inhalt);
  panel.hidden = false;
  document.body.classList.add("panel-offen");
  for (const k of document.querySelectorAll("[data-panel]")) k.setAttribute("aria-expanded", String(k.dataset.panel === name));
  document.getElementById("hilfe-schliessen").focus();
}

function panel_schliessen() {
  if (!offenes_panel) return;
  offenes_panel = null;
  panel.hidden = true;
  document.body.classList.remove("panel-offen");
  for (const k of document.querySelectorAll("[data-panel]")) k.setAttribute("aria-expanded", "false");
  panel_ausloeser?.focus();
}

export function panels_einrichten() {
  for (const knopf of document.querySelectorAll("[data-panel]")) {
    const inhalt = kurs.panels[knopf.dataset.panel]?.inhalt;
    if (als_text(inhalt).trim() === "") continue;
    knopf.hidden = false;
    knopf.setAttribute("aria-controls", "hilfe-panel");
    knopf.setAttribute("aria-expanded", "false");
    knopf.addEventListener("click", () => panel_oeffnen(knopf.dataset.panel, knopf));
  }
  document.getElementById("hilfe-schliessen").addEventListener("click", panel_schliessen);
  panel.addEventListener("keydown", (e) => { if (e.key === "Escape") panel_schliessen(); });
}
