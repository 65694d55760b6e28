// The author's page: start (load a course folder or begin a new course), the navigation of
// course parts, levels and tasks, the editing panel of the part chosen, the check and the
// export.
import { el, leeren } from "/static/element.js";
import { modal, melden, bestaetigen } from "/static/dialog.js";
import { holen, senden } from "./netz.js";
import { groesse_text } from "./dateien.js";
import { netz_fehler } from "/static/anfrage.js";
import { editoren_schliessen } from "./editor.js";
import { neuer_kurs, kurs_vorbereiten, alle_aufgaben, pruefen, level_nummern_setzen, test_setzen } from "./modell.js";
import { app, ist_windows, hoeren, geaendert, basis_setzen, pruef_umgebung, video_setzen, liste_lesen } from "./zustand.js";
import { gesamt_pruefen, varianten_text } from "./pruefung.js";
import {
  entwurf_sichern, entwuerfe_lesen, entwurf_loeschen, entwurf_zeit, entwurf_zuordnen, ordner_schluessel,
  entwurf_beobachten, entwurf_stoerung, anderer_tab, in_anderem_tab,
} from "./entwurf.js";
import { vergessen } from "./rueckgaengig.js";
import { kurs_panel, texte_panel, aussehen_panel } from "./kurs_panel.js";
import { datenbank_panel } from "./datenbank_panel.js";
import { videos_panel } from "./videos_panel.js";
import { level_panel, level_hinzufuegen, aufgabe_hinzufuegen, aufgaben_abzeichen } from "./level_panel.js";
import { aufgabe_panel } from "./aufgabe_panel.js";
import { export_dialog, befund_liste } from "./export.js";
import { klassen_uebersicht } from "./klassen_uebersicht.js";
import { zip_laden_knopf } from "./weitergeben.js";
import { druck_panel } from "./druck.js";

const wurzel = document.getElementById("app");
const kopfzeile = el("header", { class: "kopfzeile" });
const navi = el("nav", { class: "navi", "aria-label": "Kursteile" });
const inhalt = el("main", { class: "inhalt" });
const flaeche = el("div", { class: "arbeitsflaeche" }, navi, inhalt);
// What the page must say about its drafts, on every screen: one that cannot be kept, another
// tab with the same course.
const entwurf_leiste = el("div", { class: "entwurf-leiste", "aria-live": "polite" });
let gepruft = false;

// ---------------------------------------------------------------- header

function kopf_zeichnen() {
  // The start screen covers the open course; its actions come back with it.
  const offen = !!app.kurs && flaeche.isConnected;
  leeren(kopfzeile,
    // The way back to the start screen (courses, a new course, the class overview) from anywhere.
    offen
      ? el("button", { type: "button", class: "marke marke-knopf", "data-testid": "zur-startseite", title: "Zur Startseite: Kurs öffnen, neuer Kurs, Klassenübersicht", onclick: start_zeigen },
        el("img", { class: "logo", src: "/static/favicon.svg", alt: "" }), "Kursbaukasten", el("span", { class: "startseite-link" }, "Startseite"))
      : el("div", { class: "marke" }, el("img", { class: "logo", src: "/static/favicon.svg", alt: "" }), "Kursbaukasten"),
    offen ? el("div", { class: "kurstitel" },
      el("span", { class: "name", "data-testid": "kopf-kursname" }, app.kurs["kurs-name"] || "Neuer Kurs"),
      el("span", { class: "speicherstand" + (app.geaendert ? " ungespeichert" : ""), "data-testid": "speicherstand" },
        app.geaendert ? "nicht exportierte Änderungen" : app.stand === "exportiert" ? "alles exportiert" : app.stand === "geladen" ? "unverändert seit dem Laden" : "")) : el("div", { class: "kurstitel" }),
    offen ? el("div", { class: "knopfreihe" },
      el("button", { type: "button", class: "knopf", onclick: start_zeigen }, "Kurs öffnen…"),
      el("button", { type: "button", class: "knopf", "data-testid": "drucken", onclick: () => waehlen_intern({ art: "druck" }) }, "Drucken"),
      el("button", { type: "button", class: "knopf", "data-testid": "pruefen", onclick: () => { gepruft = true; waehlen_intern({ art: "pruefung" }); } }, "Prüfen"),
      el("button", { type: "button", class: "knopf haupt", "data-testid": "exportieren", onclick: () => { gepruft = true; navi_zeichnen(); export_dialog(); } }, "Exportieren")) : null);
}

function entwurf_leiste_zeichnen() {
  const stoerung = entwurf_stoerung();
  const anderer = app.kurs ? anderer_tab() : null;
  const name = app.kurs?.["kurs-name"] ? `„${app.kurs["kurs-name"]}“` : "Dieser Kurs";
  leeren(entwurf_leiste,
    stoerung ? el("div", { class: "meldung fehler", role: "alert", "data-testid": "entwurf-fehler" }, el("strong", {}, "Entwürfe werden nicht aufbewahrt. "), stoerung) : null,
    anderer ? el("div", { class: "meldung hinweis", role: "alert", "data-testid": "anderer-tab" },
      el("strong", {}, `${name} ist auch in einem anderen Tab geöffnet. `),
      "Jeder Tab bewahrt seinen eigenen Entwurf auf; ein Export schreibt nur, was der exportierende Tab hält, nicht die Änderungen des anderen.") : null);
}

// ---------------------------------------------------------------- navigation

function ort_gleich(a, b) {
  return a.art === b.art && a.level === b.level && a.aufgabe === b.aufgabe;
}

// `titel`: the whole name, shown on hover where the navigation cuts it short.
function navi_eintrag(text, ort, { testid, klasse = "", extra, fehler, titel } = {}) {
  return el("li", {},
    el("button", {
      type: "button", title: titel, class: `navi-eintrag ${klasse}` + (ort_gleich(ort, app.auswahl) ? " aktiv" : "") + (fehler ? " mit-fehler" : ""),
      "data-testid": testid, "aria-current": ort_gleich(ort, app.auswahl) ? "page" : null, onclick: () => waehlen_intern(ort),
    }, text, extra));
}

// Dragging a task in the navigation moves it: dropped on a task it takes that task's place
// (the others move up or down by one), dropped on a level it goes to that level's end.
let gezogen = null;

function ziehbar(knopf, li, ai) {
  knopf.draggable = true;
  knopf.addEventListener("dragstart", (e) => {
    gezogen = { li, ai };
    e.dataTransfer.effectAllowed = "move";
    e.dataTransfer.setData("text/plain", `${li}:${ai}`);
  });
  knopf.addEventListener("dragend", () => { gezogen = null; });
}

function ablageziel(knopf, li, ai) {
  knopf.addEventListener("dragover", (e) => {
    if (!gezogen) return;
    e.preventDefault();
    knopf.classList.add("ablage");
  });
  knopf.addEventListener("dragleave", () => knopf.classList.remove("ablage"));
  knopf.addEventListener("drop", (e) => {
    e.preventDefault();
    knopf.classList.remove("ablage");
    if (gezogen) aufgabe_ablegen(gezogen, li, ai);
    gezogen = null;
  });
}

function aufgabe_ablegen(von, li, ai) {
  const k = app.kurs;
  const [a] = k.levels[von.li].aufgaben.splice(von.ai, 1);
  const ziel = k.levels[li].aufgaben;
  ziel.splice(Math.min(ai ?? ziel.length, ziel.length), 0, a);
  level_nummern_setzen(k);
  geaendert();
  waehlen_intern({ art: "aufgabe", level: li, aufgabe: ziel.indexOf(a) });
}

function navi_zeichnen() {
  const k = app.kurs;
  if (!k) return navi.replaceChildren();
  // Places with errors get a mark once the author has asked for a check, so a new task is not
  // flagged while it is still being written.
  const fehlerorte = gepruft ? [...pruefen(k, pruef_umgebung()).fehler, ...(app.befunde?.programm_fehler ?? [])].map((f) => f.ort) : [];
  const hat_fehler = (pred) => fehlerorte.some(pred);
  let nr = 0;
  const levels = k.levels.map((level, li) => el("li", { class: "level" },
    el("ul", { "data-level": li },
      navi_eintrag(el("span", { class: "level-titel" }, el("span", { class: "nr" }, `Level ${li + 1}`), typeof level.titel === "string" ? level.titel : ""), { art: "level", level: li },
        { testid: `navi-level-${li + 1}`, klasse: "level-knopf", titel: typeof level.titel === "string" && level.titel.trim() ? `Level ${li + 1}: ${level.titel.trim()}` : null, fehler: hat_fehler((o) => o.art === "level" && o.level === li) }),
      level.aufgaben.map((a, ai) => {
        nr++;
        const titel = (typeof a.titel === "string" && a.titel.trim()) || "(ohne Titel)";
        return navi_eintrag(el("span", { class: "aufgaben-titel" }, el("span", { class: "nr" }, nr), titel), { art: "aufgabe", level: li, aufgabe: ai },
          { testid: `navi-aufgabe-${nr}`, titel: `${nr}. ${titel}`, klasse: "aufgaben-knopf", extra: el("span", { class: "abzeichen-reihe" }, aufgaben_abzeichen(a)), fehler: hat_fehler((o) => o.art === "aufgabe" && o.level === li && o.aufgabe === ai) });
      }),
      el("li", {}, el("button", { type: "button", class: "navi-neu", "data-testid": `neue-aufgabe-${li + 1}`, onclick: () => aufgabe_hinzufuegen(li) }, "+ Aufgabe")))));

  const zahl = alle_aufgaben(k).length;
  const warnung = app.basis && zahl !== app.basis.aufgaben_zahl
    ? el("p", { class: "navi-warnung", role: "note" }, `Die Aufgabenzahl hat sich geändert (${app.basis.aufgaben_zahl} → ${zahl}). Nach dem Export beginnen Lernende, die den Kurs schon bearbeitet haben, ohne ihre gespeicherten Eingaben.`)
    : null;

  navi.replaceChildren(
    el("h2", {}, "Kurs"),
    el("ul", { class: "navi-gruppe" },
      navi_eintrag("Kursdaten", { art: "kurs" }, { testid: "navi-kurs", fehler: hat_fehler((o) => o.art === "kurs") }),
      navi_eintrag("Hilfetexte", { art: "texte" }, { testid: "navi-texte" }),
      navi_eintrag("Aussehen", { art: "aussehen" }, { testid: "navi-aussehen" }),
      navi_eintrag("Datenbank", { art: "datenbank" }, { testid: "navi-datenbank", fehler: hat_fehler((o) => o.art === "datenbank") }),
      navi_eintrag(`Videos (${app.videos.size})`, { art: "videos" }, { testid: "navi-videos", fehler: hat_fehler((o) => o.art === "videos") })),
    el("h2", {}, "Levels und Aufgaben"),
    el("ul", { class: "navi-baum" }, levels),
    el("button", { type: "button", class: "navi-neu level-neu", "data-testid": "neues-level", onclick: level_hinzufuegen }, "+ Level"),
    warnung ?? "");
  navi.querySelectorAll("ul[data-level]").forEach((ul) => {
    const li = Number(ul.dataset.level);
    ablageziel(ul.querySelector(".level-knopf"), li, null);
    ul.querySelectorAll(".aufgaben-knopf").forEach((knopf, ai) => {
      ziehbar(knopf, li, ai);
      ablageziel(knopf, li, ai);
    });
  });
  navi.querySelector(".aktiv")?.scrollIntoView({ block: "nearest" });
}

// ---------------------------------------------------------------- panels

function pruefung_panel() {
  const warten = el("section", { class: "karte" }, el("p", { class: "hilfe" }, "Das SQL-Skript und alle Musterlösungen laufen auf einer Probedatenbank …"));
  const ergebnis = el("div", { "aria-live": "polite" }, warten);
  gesamt_pruefen(warten).then(({ fehler, hinweise, varianten }) => {
    leeren(ergebnis,
      fehler.length === 0
        ? el("section", { class: "karte" }, el("p", { class: "meldung erfolg" }, hinweise.length ? "Keine Fehler: Der Kurs kann exportiert werden. Lesen Sie vorher die Hinweise." : "Alles in Ordnung: Der Kurs kann exportiert werden."))
        : el("section", { class: "karte" }, el("h3", {}, `Fehler (${fehler.length})`), el("p", { class: "hilfe" }, "Solange einer dieser Punkte offen ist, kann der Kurs nicht exportiert werden, oder er liefe im Kursspieler nicht."), befund_liste(fehler, "fehler")),
      hinweise.length ? el("section", { class: "karte" }, el("h3", {}, `Hinweise (${hinweise.length})`), befund_liste(hinweise, "hinweise")) : null,
      varianten.length ? el("section", { class: "karte", "data-testid": "varianten" }, el("h3", {}, "Typische Fehler"),
        el("p", { class: "hilfe" }, "Zu jeder geprüften Aufgabe laufen Abwandlungen der Musterlösung, wie Lernende sie falsch schreiben, auf beiden Datensätzen. Eine nicht erkannte steht oben unter den Hinweisen: Die Daten sollten eine Zeile enthalten, an der sie scheitert."),
        el("ul", { class: "varianten-liste" }, varianten.map((v) => el("li", { class: v.nicht_erkannt ? "nicht-erkannt" : null, "data-aufgabe": v.aufgaben_nr },
          `Aufgabe ${v.aufgaben_nr}: ${varianten_text(v)}`)))) : null);
    navi_zeichnen();
  }, (f) => ergebnis.replaceChildren(el("div", { class: f.abgebrochen ? "meldung hinweis" : "meldung fehler", "data-testid": f.abgebrochen ? "lauf-abgebrochen" : null }, f.message)));
  return el("div", { class: "panel", "data-testid": "pruefung" },
    el("div", { class: "panel-kopf" }, el("div", {}, el("h2", {}, "Prüfung"), el("p", { class: "unterzeile" }, "Was vor dem Export noch zu tun ist: das Kursformat, die Namen, das SQL-Skript und jede Musterlösung in der Reihenfolge des Kurses.")),
      el("div", { class: "knopfreihe" }, el("button", { type: "button", class: "knopf", onclick: () => waehlen_intern({ art: "pruefung" }) }, "Erneut prüfen"))),
    ergebnis);
}

function panel_bauen(ort) {
  const k = app.kurs;
  if (ort.art === "level" && k.levels[ort.level]) return level_panel(ort.level);
  if (ort.art === "aufgabe" && k.levels[ort.level]?.aufgaben[ort.aufgabe]) return aufgabe_panel(ort.level, ort.aufgabe);
  if (ort.art === "texte") return texte_panel();
  if (ort.art === "aussehen") return aussehen_panel();
  if (ort.art === "datenbank") return datenbank_panel(ort.zeile, ort.pruef_zeile);
  if (ort.art === "videos") return videos_panel();
  if (ort.art === "pruefung") return pruefung_panel();
  if (ort.art === "druck") return druck_panel();
  app.auswahl = { art: "kurs" };
  return kurs_panel();
}

function inhalt_zeichnen({ oben = true } = {}) {
  const rollen = inhalt.scrollTop;
  editoren_schliessen();
  const notizen = app.notizen.length
    ? el("div", { class: "meldung hinweis notizen", role: "status" },
      el("strong", {}, "Beim Laden aufgefallen:"), el("ul", {}, app.notizen.map((n) => el("li", {}, n))),
      el("button", { type: "button", class: "knopf klein leise", onclick: () => { app.notizen = []; inhalt_zeichnen({ oben: false }); } }, "Ausblenden"))
    : null;
  leeren(inhalt, notizen, panel_bauen(app.auswahl));
  inhalt.scrollTop = oben ? 0 : rollen;
}

let kopf_warten = 0;

function waehlen_intern(ort) {
  app.auswahl = ort;
  inhalt_zeichnen();
  // Drawn now, so the redraw an edit just asked for does not replace the navigation a moment
  // later, under a pointer that has begun to drag one of its entries.
  clearTimeout(kopf_warten);
  kopf_zeichnen();
  navi_zeichnen();
}

function alles_zeichnen() {
  if (app.kurs && !flaeche.isConnected) leeren(wurzel, kopfzeile, entwurf_leiste, flaeche);
  kopf_zeichnen();
  if (!app.kurs) return;
  navi_zeichnen();
  inhalt_zeichnen();
}

let entwurf_warten = 0;
hoeren("geaendert", () => {
  app.geaendert = true;
  clearTimeout(entwurf_warten);
  entwurf_warten = setTimeout(entwurf_sichern, 250);
  // Typing calls this on every key; the header and navigation follow a moment later.
  clearTimeout(kopf_warten);
  kopf_warten = setTimeout(() => { kopf_zeichnen(); navi_zeichnen(); }, 80);
});
hoeren("waehlen", waehlen_intern);
hoeren("neu_zeichnen", () => { kopf_zeichnen(); navi_zeichnen(); inhalt_zeichnen({ oben: false }); });

// ---------------------------------------------------------------- start and load

// The open course's changes stay as its draft when another course is opened; only a draft the
// browser does not keep makes that a loss to confirm.
async function verwerfen_ok() {
  if (!app.kurs || !app.geaendert) return true;
  clearTimeout(entwurf_warten);
  if (await entwurf_sichern()) return true;
  return bestaetigen({ titel: "Änderungen verwerfen?", inhalt: "Der geöffnete Kurs hat Änderungen, die noch nicht exportiert sind. Sie gehen verloren.", ja: "Verwerfen" });
}

// Whether each task asks for a check is the runner's rule on the value the course file holds;
// the builder program answers it, so the page never decides it by a copy of its own.
async function pruefwerte_holen(aufgaben) {
  const a = await senden("/test-verlangt", { aufgaben });
  aufgaben.forEach((x, i) => test_setzen(x, a.test[i]));
}

// `entwurf`: the stored draft this course comes from, whose record the tab then goes on writing.
async function kurs_oeffnen(kurs, { skript_text = "", pruef_text = "", db = null, videos = [], basis_name = null, herkunft_pfad = null, notizen = [], geaendert_seit = false, entwurf = null }) {
  const notiz_liste = [...kurs_vorbereiten(kurs), ...notizen];
  await pruefwerte_holen(alle_aufgaben(kurs));
  app.kurs = kurs;
  app.notizen = notiz_liste;
  app.skript_text = skript_text;
  app.pruef_text = pruef_text;
  // A file that came with a script is shipped again only when the course file says it was meant.
  if (db && db.aus_ordner) db.mitliefern = kurs["db-mitliefern"] === true || !skript_text.trim();
  app.db = db;
  app.videos = new Map();
  app.video_titel = new Map();
  for (const v of videos) video_setzen(v.name, { data_url: v.base64, aus_ordner: true });
  app.basis = null;
  if (basis_name !== null) basis_setzen(basis_name);
  app.herkunft_pfad = herkunft_pfad;
  app.dateien_ort = basis_name && !ist_windows() ? basis_name : null;
  app.ziel_gewaehlt = false;
  app.geaendert = geaendert_seit;
  app.stand = basis_name === null ? "" : "geladen";
  app.auswahl = { art: "kurs" };
  app.befunde = null;
  gepruft = false;
  if (entwurf) entwurf_zuordnen(entwurf.schluessel, entwurf.id);
  else entwurf_zuordnen(ordner_schluessel(basis_name === null ? null : herkunft_pfad ?? (basis_name || kurs["kurs-name"] || "")));
  vergessen();
  alles_zeichnen();
}

function lade_fenster() {
  const text = el("p", {}, "Die Kursdaten werden gelesen…");
  const menge = el("p", { class: "hilfe" });
  const balken = el("progress", {});
  const d = modal("Kurs wird geladen", [text, balken, menge], [], { testid: "lade-dialog" });
  d.addEventListener("cancel", (e) => e.preventDefault());
  return {
    text: (t) => { text.textContent = t; menge.textContent = ""; balken.removeAttribute("value"); },
    fortschritt: (geladen, gesamt) => {
      if (gesamt) { balken.max = gesamt; balken.value = geladen; }
      menge.textContent = gesamt ? `${groesse_text(geladen)} von ${groesse_text(gesamt)}` : `${groesse_text(geladen)} gelesen`;
    },
    zu: () => d.close(),
  };
}

// `eintrag` is an entry of the folder list; null loads the folder picked in the chooser.
// With `entwurf`, the draft of a course loaded from that folder takes the place of its course
// file and script.
async function kurs_laden(eintrag, entwurf = null) {
  if (!entwurf && !(await verwerfen_ok())) return;
  const fenster = lade_fenster();
  const wo = eintrag ? `„${eintrag.base_path}“` : "dem gewählten Ordner";
  try {
    let antwort;
    try {
      antwort = await senden("/ordnerdaten-laden", eintrag ? { ordner_name: eintrag.full_path } : {}, { runter: fenster.fortschritt });
    } catch (f) {
      if (f instanceof netz_fehler && f.status === 500) {
        throw new netz_fehler(`Die Kursdatei in ${wo} ließ sich nicht verwenden. Meist fehlt darin „sql-skript“ oder „db-name“, oder sie enthält kein JSON-Objekt.`);
      }
      throw f;
    }
    if (!antwort.success) {
      throw new netz_fehler(`In ${wo} liegt keine lesbare Kursdatei. Ein Kursordner enthält genau eine Datei mit der Endung „.json“.`);
    }
    const kurs = antwort["kurs-daten"];
    if (!kurs || typeof kurs !== "object" || Array.isArray(kurs)) throw new netz_fehler(`Die Kursdatei in ${wo} enthält kein JSON-Objekt.`);
    fenster.text("Die Videos werden gelesen…");
    let videos;
    try {
      videos = await holen("/videos-laden", { runter: fenster.fortschritt });
    } catch (f) {
      if (f instanceof netz_fehler && f.status === 500) throw new netz_fehler(`Die Videos in ${wo} ließen sich nicht lesen. Der Ordner vid darf nur Dateien enthalten, keine Unterordner.`);
      throw f;
    }
    // Names in the course file that lead out of its folder were refused; the server says why.
    const notizen = Array.isArray(antwort.abgelehnt) ? antwort.abgelehnt.map(String) : [];
    if (typeof kurs["pruef-skript"] === "string" && kurs["pruef-skript"] && !antwort["pruef-skript"] && notizen.length === 0)
      notizen.push(`Das Prüfskript „${kurs["pruef-skript"]}“ wurde im Kursordner nicht gefunden.`);
    if (!antwort["sql-skript"] && kurs["sql-skript"] && notizen.length === 0) notizen.push(`Das SQL-Skript „${kurs["sql-skript"]}“ wurde im Kursordner nicht gefunden.`);
    const db = antwort["db-name"] ? { name: antwort["db-name"], data_url: antwort["db-base64"], groesse: 0, aus_ordner: true } : null;
    if (db) db.groesse = Math.floor(((db.data_url.length - db.data_url.indexOf(",") - 1) * 3) / 4);
    fenster.zu();
    const auf = {
      skript_text: antwort["sql-skript-text"] ?? "",
      pruef_text: antwort["pruef-skript-text"] ?? "",
      db,
      videos: videos["video-daten"] ?? [],
      basis_name: eintrag ? eintrag.base_path : "",
      herkunft_pfad: eintrag ? eintrag.full_path : null,
      notizen,
    };
    if (entwurf) {
      // The folder's files, with the course and the script as the draft left them.
      const basis_kurs = kurs;
      await kurs_oeffnen(basis_kurs, auf);
      const aufgaben_zahl = app.basis.aufgaben_zahl;
      await kurs_oeffnen(entwurf.kurs, { ...auf, skript_text: entwurf.skript_text ?? "", pruef_text: entwurf.pruef_text ?? "", notizen: [], geaendert_seit: true, entwurf });
      app.basis.aufgaben_zahl = aufgaben_zahl;
      return;
    }
    await kurs_oeffnen(kurs, auf);
  } catch (f) {
    fenster.zu();
    await melden("Der Kurs ließ sich nicht laden", f.message);
  }
}

async function ordner_waehlen_und_laden(knopf) {
  if (!(await entwuerfe_bleiben_ok("Kurs öffnen"))) return;
  knopf.disabled = true;
  knopf.textContent = "Ordnerauswahl ist offen…";
  try {
    const a = await holen("/ordner-auswahl");
    if (a.success) await kurs_laden(null);
    else await melden("Kein Ordner gewählt", "Es wurde kein Ordner gewählt, oder ein anderer Auswahldialog ist noch offen. Das Dialogfenster erscheint manchmal hinter dem Browser.");
  } catch (f) {
    await melden("Ordnerauswahl", f.message);
  } finally {
    knopf.disabled = false;
    knopf.textContent = "Kursordner wählen…";
  }
}

// The folder list of the page as rendered now, so a course exported in this run shows too.
async function ordnerliste_auffrischen() {
  try {
    const antwort = await fetch("/", { headers: { Accept: "text/html" } });
    if (!antwort.ok) return;
    const html = new DOMParser().parseFromString(await antwort.text(), "text/html");
    app.ordner_liste = liste_lesen(html.body?.dataset.kursOrdner);
  } catch {
    // the list of the first page stays
  }
}

function ordner_symbol() {
  const svg = document.createElementNS("http://www.w3.org/2000/svg", "svg");
  svg.setAttribute("viewBox", "0 0 24 24");
  svg.setAttribute("class", "ordner-symbol");
  svg.setAttribute("aria-hidden", "true");
  const pfad = document.createElementNS("http://www.w3.org/2000/svg", "path");
  pfad.setAttribute("d", "M3 6.5A1.5 1.5 0 0 1 4.5 5h4.6l2 2h8.4A1.5 1.5 0 0 1 21 8.5v9a1.5 1.5 0 0 1-1.5 1.5h-15A1.5 1.5 0 0 1 3 17.5z");
  svg.append(pfad);
  return svg;
}

async function start_zeigen() {
  editoren_schliessen();
  if (app.kurs) await ordnerliste_auffrischen();
  const kurse = ist_windows()
    ? [el("p", {}, "Wählen Sie im Dialog den Kursordner selbst, also den Ordner mit der Kursdatei (.json)."),
      el("button", { type: "button", class: "knopf haupt", onclick: (e) => ordner_waehlen_und_laden(e.target), "data-testid": "ordner-waehlen" }, "Kursordner wählen…")]
    : app.ordner_liste.length
      ? el("ul", { class: "kursordner" }, app.ordner_liste.map((e) => el("li", {},
        el("button", { type: "button", class: "ordner-knopf", "data-testid": `laden-${e.base_path}`, onclick: () => ordner_oeffnen(e) },
          ordner_symbol(), el("span", {}, e.base_path)))))
      : el("p", { class: "leer" }, "Im Startordner liegt noch kein Kursordner. Ein Kursordner ist ein Unterordner mit genau einer Kursdatei (.json); der Kursbaukasten legt ihn beim Export an.");

  leeren(wurzel, kopfzeile, entwurf_leiste, el("main", { class: "start" },
    el("div", { class: "start-kopf" },
      el("h1", {}, "Kursbaukasten"),
      el("p", {}, "Stellen Sie SQL-Kurse für den Kursspieler zusammen: Texte, Datenbank, Aufgaben mit Prüfung, Quiz und Videos.")),
    entwuerfe_karte(),
    el("div", { class: "start-karten" },
      el("section", { class: "karte" },
        el("h2", {}, "Neuen Kurs beginnen"),
        el("p", {}, "Ein leerer Kurs mit einem Level und einer ersten Aufgabe."),
        el("button", {
          type: "button", class: "knopf haupt", "data-testid": "neuer-kurs",
          onclick: async () => { if (await entwuerfe_bleiben_ok("Neuen Kurs beginnen") && await verwerfen_ok()) await kurs_oeffnen(neuer_kurs(), {}); },
        }, "Neuer Kurs")),
      el("section", { class: "karte" },
        el("h2", {}, "Vorhandenen Kurs bearbeiten"),
        kurse,
        el("p", { class: "zip-laden" }, zip_laden_knopf(kurs_laden))),
      el("section", { class: "karte" },
        el("h2", {}, "Klassenübersicht"),
        el("p", {}, "Fortschrittsberichte oder Kursordner der Lernenden nebeneinander: wer welche Aufgabe gelöst hat und mit welchem SQL."),
        el("button", { type: "button", class: "knopf", "data-testid": "klassen-uebersicht", onclick: () => klassen_uebersicht(wurzel, { zurueck: start_zeigen }) }, "Klassenübersicht öffnen"))),
    app.kurs ? el("p", { class: "zurueck" }, el("button", { type: "button", class: "knopf leise", onclick: alles_zeichnen }, `Zurück zu „${app.kurs["kurs-name"] || "Neuer Kurs"}“`)) : null));
  kopf_zeichnen();
}

// The drafts offered on the start screen as drawn last; what "Neuer Kurs" and opening a folder
// ask about.
let angebotene = [];

// The drafts of earlier sessions and other tabs, each with what it holds and its two actions.
function entwuerfe_karte() {
  const karte = el("section", { class: "karte entwurf", "data-testid": "entwuerfe", hidden: true });
  angebotene = [];
  const zeichnen = async () => {
    let liste;
    try {
      liste = await entwuerfe_lesen();
    } catch {
      liste = [];
    }
    angebotene = liste;
    karte.hidden = liste.length === 0;
    leeren(karte,
      el("h2", {}, liste.length === 1 ? `Entwurf ${entwurf_zeit(liste[0].zeit)} wiederherstellen?` : `${liste.length} Entwürfe wiederherstellen?`),
      el("p", {}, liste.length === 1 ? "Diese Änderungen sind noch nicht exportiert. Der Browser hat sie aufbewahrt." : "Diese Änderungen sind noch nicht exportiert. Der Browser hat sie aufbewahrt, für jeden Kurs einzeln."),
      el("ul", { class: "entwurf-liste" }, liste.map((e) => entwurf_eintrag(e, zeichnen, liste.filter((x) => x.schluessel === e.schluessel).length > 1))));
  };
  zeichnen();
  entwurf_beobachten(() => {
    entwurf_leiste_zeichnen();
    if (karte.isConnected) zeichnen();
  });
  return karte;
}

function entwurf_name(e) {
  return e.titel ? `„${e.titel}“` : "ohne Namen";
}

// `geschwister`: another draft of the same course is listed, and the time tells them apart.
function entwurf_eintrag(e, neu_zeichnen, geschwister) {
  const fehlt = [];
  if (!e.ordner && e.videos?.length) fehlt.push(e.videos.length === 1 ? "das Video" : `die ${e.videos.length} Videos`);
  if (!e.ordner && e.db) fehlt.push(`die Datenbankdatei „${e.db.name}“`);
  const ordner = e.ordner ? (e.ordner.name || e.ordner.full_path || e.titel) : null;
  return el("li", { class: "entwurf-eintrag", "data-testid": "entwurf-angebot" },
    el("div", { class: "entwurf-text" },
      el("strong", { class: "entwurf-titel" }, `Kurs ${entwurf_name(e)}`),
      el("span", { class: "entwurf-ort" }, ordner ? `Kursordner „${ordner}“` : "neuer Kurs"),
      el("span", { class: "entwurf-zeit" }, `Stand ${entwurf_zeit(e.zeit, geschwister)}`, e.ort ? `, zuletzt bei ${e.ort}` : ""),
      in_anderem_tab(e.id) ? el("span", { class: "entwurf-tab" }, "gerade in einem anderen Tab geöffnet") : null,
      e.ordner ? el("span", { class: "hilfe" }, `Videos und Datenbankdatei kommen wieder aus dem Kursordner „${ordner}“.`) : null,
      fehlt.length ? el("span", { class: "hilfe" }, `Nicht im Entwurf: ${fehlt.join(" und ")}. Fügen Sie sie nach dem Wiederherstellen erneut hinzu.`) : null),
    el("div", { class: "knopfreihe" },
      el("button", { type: "button", class: "knopf haupt", "data-testid": "entwurf-wiederherstellen", onclick: () => entwurf_wiederherstellen(e) }, "Wiederherstellen"),
      el("button", {
        type: "button", class: "knopf leise", "data-testid": "entwurf-verwerfen",
        onclick: async () => {
          if (!(await bestaetigen({ titel: "Entwurf verwerfen?", inhalt: `Die Änderungen am Kurs ${entwurf_name(e)} (Stand ${entwurf_zeit(e.zeit)}) sind nicht exportiert und gehen verloren.`, ja: "Verwerfen" }))) return;
          await entwurf_loeschen(e.id);
          await neu_zeichnen();
        },
      }, "Verwerfen")));
}

async function entwurf_wiederherstellen(e) {
  if (!(await verwerfen_ok())) return;
  const eintrag = e.ordner && !ist_windows() ? app.ordner_liste.find((o) => o.base_path === e.ordner.name) : null;
  if (eintrag) await kurs_laden(eintrag, e);
  else await kurs_oeffnen(e.kurs, { skript_text: e.skript_text ?? "", pruef_text: e.pruef_text ?? "", geaendert_seit: true, entwurf: e });
  entwurf_sichern();
}

// Before something else is opened while the start screen offers drafts: they stay, and the
// author knows it before going on.
async function entwuerfe_bleiben_ok(ja) {
  if (!angebotene.length) return true;
  const welche = angebotene.length === 1 ? `der Entwurf des Kurses ${entwurf_name(angebotene[0])} (Stand ${entwurf_zeit(angebotene[0].zeit)})` : `${angebotene.length} Entwürfe`;
  return bestaetigen({ titel: `${ja}?`, inhalt: `Auf der Startseite ${angebotene.length === 1 ? "wartet" : "warten"} ${welche}, nicht wiederhergestellt. ${angebotene.length === 1 ? "Er bleibt" : "Sie bleiben"} aufbewahrt und ${angebotene.length === 1 ? "steht" : "stehen"} weiter hier.`, ja });
}

// A folder whose course has a draft asks which of the two to open; the draft stays either way.
async function ordner_oeffnen(eintrag) {
  const eigener = angebotene.find((e) => e.schluessel === `ordner:${eintrag.full_path}`);
  if (!eigener) {
    if (await entwuerfe_bleiben_ok("Kurs öffnen")) await kurs_laden(eintrag);
    return;
  }
  const wahl = await new Promise((erfuellt) => {
    let antwort = null;
    const d = modal(`Entwurf von „${eintrag.base_path}“ wiederherstellen?`,
      el("p", {}, `Für diesen Kurs liegt ein Entwurf ${entwurf_zeit(eigener.zeit)} mit Änderungen, die noch nicht exportiert sind. Ohne ihn öffnen Sie den Kurs, wie er im Ordner liegt; der Entwurf bleibt dann aufbewahrt.`), [
        el("button", { type: "button", class: "knopf", onclick: () => d.close() }, "Abbrechen"),
        el("button", { type: "button", class: "knopf", "data-testid": "ohne-entwurf", onclick: () => { antwort = "ordner"; d.close(); } }, "Ohne Entwurf öffnen"),
        el("button", { type: "button", class: "knopf haupt", "data-testid": "mit-entwurf", onclick: () => { antwort = "entwurf"; d.close(); } }, "Entwurf wiederherstellen"),
      ]);
    d.addEventListener("close", () => erfuellt(antwort));
  });
  if (wahl === "entwurf") await entwurf_wiederherstellen(eigener);
  else if (wahl === "ordner") await kurs_laden(eintrag);
}

// The tab may also go without asking (closed by the system, a crash of the browser's tab).
window.addEventListener("pagehide", () => { if (app.kurs && app.geaendert) entwurf_sichern(); });
entwurf_beobachten(entwurf_leiste_zeichnen);

window.addEventListener("beforeunload", (e) => {
  if (app.kurs && app.geaendert) {
    entwurf_sichern();
    e.preventDefault();
  }
});

start_zeigen();
