// The task view: one task with its texts, videos and every input it offers, built anew when
// the learner moves to another task. The task records keep the learner's latest input, so
// moving between tasks never needs a reload.
import { el } from "../element.js";
import { als_text, markdown_einsetzen } from "../markdown.js";
import { alles_speichern } from "./speichern.js";
import { kurs, aufgaben, hat, level_titel, aufgaben_titel, speicher_key, merken } from "./kurs_daten.js";
import { schmal, nav_setzen, aktiv_setzen, haken_zeigen, verstanden_umschalten } from "./navigation.js";
import { sql_abschnitt, sql_schliessen } from "./sql_abschnitt.js";
import { mc_abschnitt, freies_quiz_abschnitt } from "./quiz_abschnitt.js";
import { text_abschnitt, notiz_abschnitt } from "./text_abschnitt.js";
import { hinweise_abschnitt } from "./hinweise_abschnitt.js";
import { erd_abschnitt } from "./erd_abschnitt.js";

export function aufgabe_zeigen(nr, { fokus = false } = {}) {
  const a = aufgaben[nr - 1];
  if (!a) return;
  alles_speichern();
  sql_schliessen();
  aktiv_setzen(nr);
  merken(speicher_key, String(nr));
  const d = a.daten;
  const level = kurs.levels[a.level] ?? {};

  const teile = [];
  const text = el("div", { class: "markdown aufgabe-text" });
  markdown_einsetzen(text, d.text);

  const verstanden_knopf = el("button", { type: "button", class: "knopf verstanden-knopf", "data-haken": nr, onclick: () => verstanden_umschalten(a) });
  const kopf = el("header", { class: "aufgabe-kopf" },
    el("p", { class: "aufgabe-ort" }, `Level ${a.level + 1} · ${level_titel(a.level)} — Aufgabe ${nr} von ${aufgaben.length}`),
    el("div", { class: "aufgabe-titelzeile" }, el("h2", { id: "aufgabe-titel", tabindex: "-1" }, aufgaben_titel(a)), verstanden_knopf));
  teile.push(kopf);

  if (als_text(level.beschreibung).trim()) {
    const einf = el("div", { class: "markdown" });
    markdown_einsetzen(einf, level.beschreibung);
    teile.push(el("details", { class: "level-einfuehrung", open: a.index_im_level === 0 ? true : null },
      el("summary", {}, `Worum geht es in Level ${a.level + 1}?`), einf));
  }
  const videos = Array.isArray(d.videos) ? d.videos.map(als_text).filter(Boolean) : [];
  // The author's title of a video, where the course gives one; else its file name.
  const video_titel = (name) => als_text(d["video-titel"]?.[name]).trim() || name;
  const video_teil = videos.length ? el("div", { class: "videos" }, videos.map((name) => el("figure", { class: "video" },
    el("video", { controls: true, preload: "metadata", src: "/" + encodeURIComponent(name), "aria-label": `Video ${video_titel(name)}` },
      "Dein Browser kann dieses Video nicht abspielen."),
    el("figcaption", { class: "leise" }, video_titel(name))))) : null;
  const text_teil = text.childNodes.length ? text : null;
  if (text_teil && video_teil) teile.push(el("div", { class: "text-und-video" }, text_teil, video_teil));
  else if (text_teil || video_teil) teile.push(text_teil ?? video_teil);

  const abschnitte = [];
  const hinweise = hinweise_abschnitt(a);
  if (hinweise) abschnitte.push(hinweise);
  if (d["quiz-art"] === "multiple-choice") abschnitte.push(mc_abschnitt(a));
  if (d["quiz-art"] === "freies-quiz") abschnitte.push(freies_quiz_abschnitt(a));
  if (hat(d, "sql-nutzereingabe")) abschnitte.push(sql_abschnitt(a));
  if (hat(d, "erd-nutzereingabe")) abschnitte.push(erd_abschnitt(a));
  if (hat(d, "text-nutzereingabe")) abschnitte.push(text_abschnitt(a));
  abschnitte.push(notiz_abschnitt(a));
  teile.push(...abschnitte.map((s) => s.knoten));

  const vor = aufgaben[nr - 2];
  const nach = aufgaben[nr];
  teile.push(el("nav", { class: "blaettern", "aria-label": "Vorige und nächste Aufgabe" },
    vor ? el("a", { class: "knopf knopf-zweit", href: `#aufgabe-${vor.nr}` }, "← ", aufgaben_titel(vor)) : el("span"),
    nach ? el("a", { class: "knopf knopf-haupt", href: `#aufgabe-${nach.nr}` }, aufgaben_titel(nach), " →") : el("span", { class: "leise" }, "Das war die letzte Aufgabe.")));
  teile.push(el("p", { class: "seiten-meldung", id: "seiten-meldung", role: "status", "aria-live": "polite" }));

  const main = document.getElementById("aufgabe");
  main.replaceChildren(el("article", { class: "aufgabe-karte", "aria-labelledby": "aufgabe-titel" }, teile));
  haken_zeigen(a);
  for (const s of abschnitte) s.danach?.();
  document.title = `${aufgaben_titel(a)} – ${als_text(kurs.titel) || "Kurs"}`;
  if (schmal.matches) nav_setzen(false);
  if (fokus) {
    main.scrollTo?.({ top: 0 });
    window.scrollTo({ top: 0 });
    document.getElementById("aufgabe-titel").focus({ preventScroll: true });
  }
}
