// What a run of the learner's SQL gives back: the rows of every statement, the error text,
// and the verdict of the automatic check, put into words.
import { el } from "../element.js";
import { aenderung_text, ergebnis_beschreibung, fehler_tipp, unterschied_saetze, urteil_fassen } from "../urteil_texte.js";

// The runner puts this text in every value of the row that stands for the rows it left out.
const SCHNITT = "<span style ='color: red;'>...";
const HAPPEN = 200;
// Above this many rows a result is drawn through a window of rows (see zeilen_fenster).
const FENSTER_AB = 1000;
const VORRAT = 30;

const ist_schnitt = (zeile) => Array.isArray(zeile) && zeile.length > 0 && zeile.every((w) => w === SCHNITT);

function zelle(wert) {
  if (wert === null) return el("td", { class: "null" }, "NULL");
  if (typeof wert === "number") return el("td", { class: "zahl" }, String(wert));
  const text = typeof wert === "string" ? wert : JSON.stringify(wert);
  // Long texts may be cut short on screen; the whole value stays at hand.
  return el("td", { title: text.length > 40 ? text : null }, text);
}

function zeile_bauen(zeile, i, breite) {
  if (ist_schnitt(zeile)) {
    return el("tr", { class: "schnitt", "aria-rowindex": i + 2 },
      el("td", { colspan: breite }, "… hier wurden Zeilen ausgelassen – gezeigt werden die ersten 5000 und die letzten 5 Zeilen …"));
  }
  const tr = el("tr", { class: i % 2 ? "gerade" : null, "aria-rowindex": i + 2 });
  for (const wert of zeile) tr.append(zelle(wert));
  return tr;
}

// Small results are built whole, in slices between frames.
function zeilen_einfuegen(tbody, zeilen, breite) {
  let i = 0;
  let aus = false;
  const schritt = () => {
    if (aus) return;
    const stueck = document.createDocumentFragment();
    for (const ende = Math.min(i + HAPPEN, zeilen.length); i < ende; i += 1) stueck.append(zeile_bauen(zeilen[i], i, breite));
    tbody.append(stueck);
    if (i < zeilen.length) requestAnimationFrame(schritt);
  };
  schritt();
  return () => { aus = true; };
}

// Large results keep only the rows near the visible part of the scroll box in the page: laying
// out tens of thousands of cells would block the page for seconds. Rows are of one height
// (cells do not wrap), measured once on the first rows drawn and kept for every later table;
// spacer rows stand for the others. The first rows are in the table before it reaches the page,
// so the result shows in the frame that inserts it; later frames redraw only when the visible
// part has moved out of the rows drawn.
let zeilen_hoehe = 31;
let hoehe_gemessen = false;

function zeilen_fenster(rolle, tbody, zeilen, breite) {
  let von = 0;
  let bis = 0;
  let geplant = false;
  const abstand = () => el("tr", { class: "abstand", "aria-hidden": "true" }, el("td", { colspan: breite }));
  const oben = abstand();
  const unten = abstand();
  const zeile = (i) => zeile_bauen(zeilen[i], i, breite);
  const zeichnen = (start, ende) => {
    von = start;
    bis = ende;
    const stueck = [];
    for (let i = start; i < ende; i += 1) stueck.push(zeile(i));
    oben.firstChild.style.height = `${start * zeilen_hoehe}px`;
    unten.firstChild.style.height = `${(zeilen.length - ende) * zeilen_hoehe}px`;
    tbody.replaceChildren(oben, ...stueck, unten);
  };
  // Rows below those drawn are added to them, so the first frame carries only what is seen.
  const verlaengern = (ende) => {
    const stueck = document.createDocumentFragment();
    for (let i = bis; i < ende; i += 1) stueck.append(zeile(i));
    unten.before(stueck);
    bis = ende;
    unten.firstChild.style.height = `${(zeilen.length - ende) * zeilen_hoehe}px`;
  };
  const pruefen = () => {
    geplant = false;
    if (!rolle.isConnected) return;
    if (!hoehe_gemessen && bis > von) {
      const gemessen = tbody.children[1].getBoundingClientRect().height;
      if (gemessen > 0) {
        hoehe_gemessen = true;
        if (Math.abs(gemessen - zeilen_hoehe) > 0.5) {
          zeilen_hoehe = gemessen;
          von = bis = 0;
        }
      }
    }
    const sicht = rolle.clientHeight || 420;
    const erste = Math.floor(rolle.scrollTop / zeilen_hoehe);
    const letzte = Math.min(zeilen.length, erste + Math.ceil(sicht / zeilen_hoehe) + 1);
    if (erste < von || letzte > bis) {
      zeichnen(Math.max(0, erste - VORRAT), Math.min(zeilen.length, letzte + VORRAT));
    } else if (bis < Math.min(zeilen.length, letzte + VORRAT / 2)) {
      verlaengern(Math.min(zeilen.length, letzte + VORRAT));
    }
  };
  const planen = () => {
    if (!geplant) {
      geplant = true;
      requestAnimationFrame(pruefen);
    }
  };
  zeichnen(0, Math.min(zeilen.length, Math.ceil(420 / zeilen_hoehe) + 1));
  rolle.addEventListener("scroll", planen, { passive: true });
  addEventListener("resize", planen);
  // The first look waits for the frame after the one that shows the table: laying out a row's
  // text is what a frame spends its time on, and the rows kept in store below the visible
  // ones would make the first one lay out three times as many.
  requestAnimationFrame(planen);
  return () => removeEventListener("resize", planen);
}

// Column widths are fixed up front from the header and the first rows. With an automatic
// table layout every slice of rows added would lay out the whole table again, and thousands
// of rows would then block the page for seconds.
function spalten_breiten(zeilen, spalten, breite) {
  const laengen = Array.from({ length: breite }, (_, i) => String(spalten?.[i] ?? `Spalte ${i + 1}`).length + 2);
  for (const zeile of zeilen.slice(0, 200)) {
    if (ist_schnitt(zeile)) continue;
    zeile.forEach((wert, i) => {
      const text = wert === null ? "NULL" : typeof wert === "string" ? wert : JSON.stringify(wert);
      if (i < breite) laengen[i] = Math.max(laengen[i], text.length);
    });
  }
  const gruppe = el("colgroup");
  let summe = 0;
  for (const l of laengen) {
    const ch = Math.min(Math.max(l, 4), 40) + 3;
    summe += ch;
    gruppe.append(el("col", { style: `width: ${ch}ch` }));
  }
  gruppe.dataset.breite = String(summe);
  return gruppe;
}

function ergebnis_tabelle(zeilen, spalten, nummer, anzahl_befehle, aenderung) {
  const breite = Math.max(spalten?.length ?? 0, ...zeilen.slice(0, 1).map((z) => z.length), 1);
  const geschnitten = zeilen.some(ist_schnitt);
  const ueberschrift = anzahl_befehle > 1 ? `Anweisung ${nummer}` : "Ergebnis";
  const beschreibung = (!spalten?.length && aenderung) || ergebnis_beschreibung(zeilen, spalten, geschnitten);

  const kopf = el("div", { class: "ergebnis-kopf" }, el("h4", {}, ueberschrift), el("span", { class: "leise" }, beschreibung));
  if (zeilen.length === 0 && !spalten?.length) return { knoten: el("div", { class: "ergebnis-block leer" }, kopf), stopp: () => {} };

  const kopfzeile = el("tr");
  for (let i = 0; i < breite; i += 1) {
    kopfzeile.append(el("th", { scope: "col" }, spalten ? spalten[i] ?? "" : `Spalte ${i + 1}`));
  }
  const tbody = el("tbody");
  const breiten = spalten_breiten(zeilen, spalten, breite);
  const gross = zeilen.length > FENSTER_AB;
  const tabelle = el("table", {
    class: "ergebnis-tabelle" + (gross ? " fenster" : ""), style: `width: max(100%, ${breiten.dataset.breite}ch)`,
    "aria-rowcount": zeilen.length + 1,
  }, breiten, el("thead", {}, kopfzeile), tbody);
  kopfzeile.setAttribute("aria-rowindex", "1");
  const huelle = el("div", { class: "ergebnis-rolle", tabindex: "0", role: "region", "aria-label": `${ueberschrift}: ${beschreibung}` }, tabelle);
  const stopp = gross ? zeilen_fenster(huelle, tbody, zeilen, breite) : zeilen_einfuegen(tbody, zeilen, breite);
  const rahmen = el("div", { class: "ergebnis-rahmen" }, huelle);
  seitlich_rollbar(rahmen, huelle, kopf);
  return { knoten: el("div", { class: "ergebnis-block" }, kopf, rahmen), stopp };
}

// A table wider than its box says so, since a phone shows no scroll bar until it is touched;
// the shade at the right edge goes once the learner has scrolled to the end.
function seitlich_rollbar(rahmen, huelle, kopf) {
  const hinweis = el("span", { class: "roll-hinweis", hidden: true }, "→ seitlich scrollen für weitere Spalten");
  kopf.append(hinweis);
  const pruefen = () => {
    const breiter = huelle.scrollWidth > huelle.clientWidth + 1;
    hinweis.hidden = !breiter;
    rahmen.classList.toggle("rechts-mehr", breiter && huelle.scrollLeft + huelle.clientWidth < huelle.scrollWidth - 1);
  };
  huelle.addEventListener("scroll", pruefen, { passive: true });
  new ResizeObserver(pruefen).observe(huelle);
}

const KURS_NEU = {
  art: "fehler",
  titel: "Der Kurs wurde inzwischen geändert.",
  punkte: [{ ok: null, text: "Öffne den Kurs neu, um mit seiner jetzigen Fassung weiterzuarbeiten. Deine gespeicherten Eingaben bleiben dabei erhalten." }],
};

const JA = "✓";
const NEIN = "✗";

function punkt_zeigen({ ok, text }) {
  if (ok === null) return el("li", { class: "hinweis-punkt" }, text);
  return el("li", { class: ok ? "ok" : "nicht-ok" }, el("span", { class: "zeichen", "aria-hidden": "true" }, ok ? JA : NEIN), text);
}

// Renders one answer of "/query" into `ziel`; returns a stopper for the row building.
// `arten`: the first keyword of each statement that ran (for "3 Zeilen gelöscht");
// `zuruecksetzen()` and `unterschied()` (a promise of the "/unterschied" answer) offer the
// ways on that a verdict may call for, `neu_oeffnen()` the one for a course written again since
// the page was opened; `einblenden`: the verdict is new, so it is scrolled into view.
export function ergebnis_zeigen(ziel, antwort, aufgabe, { bei_erfolg, arten = [], zuruecksetzen, unterschied, neu_oeffnen, einblenden = false } = {}) {
  const ergebnis = antwort.ergebnis ?? { tupel: [], spalten: [], fehlermeldung: null };
  // The page's course is out of date: judged against tasks the course may no longer have, and
  // a reset would build the database for them, so opening it again is the one way on.
  const u = antwort.neu_oeffnen ? KURS_NEU : urteil_fassen(antwort, aufgabe);
  const kasten = el("div", { class: `urteil urteil-${u.art}`, role: "status" },
    el("p", { class: "urteil-titel" }, u.titel),
    u.punkte.length ? el("ul", { class: "urteil-punkte" }, u.punkte.map(punkt_zeigen)) : null);
  if (u.art === "erfolg" && bei_erfolg) {
    const k = bei_erfolg();
    if (k) kasten.append(k);
  }
  if (antwort.neu_oeffnen && neu_oeffnen) {
    kasten.append(el("button", { type: "button", class: "knopf knopf-haupt", "data-testid": "kurs-neu-oeffnen", onclick: neu_oeffnen }, "Kurs neu öffnen"));
  }
  if (u.zuruecksetzen && zuruecksetzen) {
    kasten.append(el("button", { type: "button", class: "knopf knopf-zweit", onclick: zuruecksetzen }, "Datenbank zurücksetzen …"));
  }
  if (u.unterschied && unterschied) kasten.append(unterschied_angebot(unterschied));
  const teile = [kasten];
  // A course that teaches transactions: what an unfinished one did does not count.
  if (antwort.transaktion_zurueckgenommen) {
    teile.push(el("p", { class: "hinweis-transaktion", "data-testid": "transaktion-zurueckgenommen" },
      "Deine Transaktion war am Ende noch offen und wurde zurückgenommen (ROLLBACK): ihre Änderungen gelten nicht. Schließe sie mit COMMIT ab, wenn sie bleiben sollen."));
  }
  const stopper = [];
  let fehler_kasten = null;
  if (ergebnis.fehlermeldung) {
    const tipp = fehler_tipp(ergebnis.fehlermeldung, antwort.sql);
    teile.push(fehler_kasten = el("div", { class: "sql-fehler" },
      el("h4", {}, "Fehlermeldung der Datenbank"),
      el("pre", {}, ergebnis.fehlermeldung),
      tipp ? el("p", {}, tipp) : null));
  } else {
    const listen = ergebnis.tupel ?? [];
    const geaendert = Array.isArray(antwort.geaenderte_zeilen) ? antwort.geaenderte_zeilen : [];
    // Every statement's own column names where the answer carries them; else only the last.
    const namen = Array.isArray(antwort.gelaufen) && antwort.gelaufen.length === listen.length
      ? antwort.gelaufen.map((g) => (Array.isArray(g?.spalten) ? g.spalten : null)) : [];
    if (listen.length === 0) teile.push(el("p", { class: "leise" }, "Es wurde keine Anweisung ausgeführt."));
    listen.forEach((zeilen, i) => {
      const letzte = i === listen.length - 1;
      const aenderung = aenderung_text(geaendert[i], arten[i]);
      const { knoten, stopp } = ergebnis_tabelle(zeilen, letzte ? ergebnis.spalten : namen[i] ?? null, i + 1, listen.length, aenderung);
      teile.push(knoten);
      stopper.push(stopp);
    });
  }
  ziel.replaceChildren(...teile);
  // In the next frame: the page around the result (the run's bar) settles after the answer.
  if (einblenden) requestAnimationFrame(() => { if (kasten.isConnected) sichtbar_machen(kasten, fehler_kasten); });
  return () => stopper.forEach((s) => s());
}

// Brings a new verdict into view (with the database's error below it, when both fit), without
// moving the focus: the learner goes on typing in the editor. A verdict already in view stays
// where it is.
function sichtbar_machen(kasten, fehler_kasten) {
  const hoehe = document.documentElement.clientHeight - parseFloat(getComputedStyle(kasten).scrollMarginTop || "0");
  const oben = kasten.getBoundingClientRect().top;
  const ziel = fehler_kasten && fehler_kasten.getBoundingClientRect().bottom - oben <= hoehe ? fehler_kasten : kasten;
  const ruhig = matchMedia("(prefers-reduced-motion: reduce)").matches;
  ziel.scrollIntoView({ block: "nearest", behavior: ruhig ? "auto" : "smooth" });
}

// The difference to the expected result is asked for only when the learner wants it: it runs
// the solution once more.
function unterschied_angebot(holen) {
  const ort = el("div", { class: "unterschied", "aria-live": "polite" });
  const knopf = el("button", {
    type: "button", class: "knopf knopf-zweit",
    onclick: async () => {
      knopf.disabled = true;
      ort.replaceChildren(el("p", { class: "leise" }, "Wird verglichen …"));
      try {
        const antwort = await holen();
        if (!antwort.success) throw new Error(antwort.fehler ?? "Der Vergleich ist nicht gelungen.");
        knopf.remove();
        ort.replaceChildren(el("h4", {}, "Unterschied zum erwarteten Ergebnis"),
          el("ul", {}, unterschied_saetze(antwort.unterschied).map((satz) => el("li", {}, satz))));
      } catch (fehler) {
        knopf.disabled = false;
        ort.replaceChildren(el("p", { class: "fehlertext" }, fehler.message));
      }
    },
  }, "Unterschied zum erwarteten Ergebnis zeigen");
  return el("div", { class: "unterschied-angebot" }, knopf, ort);
}
