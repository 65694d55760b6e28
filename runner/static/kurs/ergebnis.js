// What a run of the learner's SQL gives back: the rows of every statement, the error text,
// and the verdict of the automatic check, put into words.
import { el } from "./hilfen.js";

// The runner puts this text in every value of the row that stands for the rows it left out.
const SCHNITT = "<span style ='color: red;'>...";
const HAPPEN = 200;
// Above this many rows a result is drawn through a window of rows (see zeilenFenster).
const FENSTER_AB = 1000;
const VORRAT = 30;

const istSchnitt = (zeile) => Array.isArray(zeile) && zeile.length > 0 && zeile.every((w) => w === SCHNITT);

function zelle(wert) {
  if (wert === null) return el("td", { class: "null" }, "NULL");
  if (typeof wert === "number") return el("td", { class: "zahl" }, String(wert));
  const text = typeof wert === "string" ? wert : JSON.stringify(wert);
  // Long texts may be cut short on screen; the whole value stays at hand.
  return el("td", { title: text.length > 40 ? text : null }, text);
}

function zeileBauen(zeile, i, breite) {
  if (istSchnitt(zeile)) {
    return el("tr", { class: "schnitt", "aria-rowindex": i + 2 },
      el("td", { colspan: breite }, "… hier wurden Zeilen ausgelassen – gezeigt werden die ersten 5000 und die letzten 5 Zeilen …"));
  }
  const tr = el("tr", { class: i % 2 ? "gerade" : null, "aria-rowindex": i + 2 });
  for (const wert of zeile) tr.append(zelle(wert));
  return tr;
}

// Small results are built whole, in slices between frames.
function zeilenEinfuegen(tbody, zeilen, breite) {
  let i = 0;
  let aus = false;
  const schritt = () => {
    if (aus) return;
    const stueck = document.createDocumentFragment();
    for (const ende = Math.min(i + HAPPEN, zeilen.length); i < ende; i += 1) stueck.append(zeileBauen(zeilen[i], i, breite));
    tbody.append(stueck);
    if (i < zeilen.length) requestAnimationFrame(schritt);
  };
  schritt();
  return () => { aus = true; };
}

// Large results keep only the rows near the visible part of the scroll box in the page: laying
// out tens of thousands of cells would block the page for seconds. Rows are of one height
// (cells do not wrap), measured on the first rows drawn; spacer rows stand for the others.
function zeilenFenster(rolle, tbody, zeilen, breite) {
  let hoehe = 30;
  let von = -1;
  let bis = -1;
  let geplant = false;
  const abstand = () => el("tr", { class: "abstand", "aria-hidden": "true" }, el("td", { colspan: breite }));
  const oben = abstand();
  const unten = abstand();
  const zeichnen = () => {
    geplant = false;
    const sicht = rolle.clientHeight || 420;
    const start = Math.max(0, Math.floor(rolle.scrollTop / hoehe) - VORRAT);
    const ende = Math.min(zeilen.length, start + Math.ceil(sicht / hoehe) + 2 * VORRAT);
    if (start === von && ende === bis) return;
    von = start;
    bis = ende;
    const stueck = [];
    for (let i = start; i < ende; i += 1) stueck.push(zeileBauen(zeilen[i], i, breite));
    oben.firstChild.style.height = `${start * hoehe}px`;
    unten.firstChild.style.height = `${(zeilen.length - ende) * hoehe}px`;
    tbody.replaceChildren(oben, ...stueck, unten);
    const gemessen = stueck[0]?.getBoundingClientRect().height;
    if (gemessen && Math.abs(gemessen - hoehe) > 0.5) {
      hoehe = gemessen;
      von = -1;
      zeichnen();
    }
  };
  const planen = () => {
    if (!geplant) {
      geplant = true;
      requestAnimationFrame(zeichnen);
    }
  };
  rolle.addEventListener("scroll", planen, { passive: true });
  addEventListener("resize", planen);
  // The box has no size until it is in the page.
  requestAnimationFrame(zeichnen);
  return () => removeEventListener("resize", planen);
}

// Column widths are fixed up front from the header and the first rows. With an automatic
// table layout every slice of rows added would lay out the whole table again, and thousands
// of rows would then block the page for seconds.
function spaltenBreiten(zeilen, spalten, breite) {
  const laengen = Array.from({ length: breite }, (_, i) => String(spalten?.[i] ?? `Spalte ${i + 1}`).length + 2);
  for (const zeile of zeilen.slice(0, 200)) {
    if (istSchnitt(zeile)) continue;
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

function ergebnisTabelle(zeilen, spalten, nummer, anzahlBefehle) {
  const breite = Math.max(spalten?.length ?? 0, ...zeilen.slice(0, 1).map((z) => z.length), 1);
  const geschnitten = zeilen.some(istSchnitt);
  const ueberschrift = anzahlBefehle > 1 ? `Anweisung ${nummer}` : "Ergebnis";
  let beschreibung;
  if (zeilen.length === 0) beschreibung = spalten?.length ? "keine Zeilen gefunden" : "ausgeführt, liefert keine Zeilen";
  else if (geschnitten) beschreibung = "mehr als 5000 Zeilen, gekürzt";
  else beschreibung = `${zeilen.length} Zeile${zeilen.length === 1 ? "" : "n"}`;

  const kopf = el("div", { class: "ergebnis-kopf" }, el("h4", {}, ueberschrift), el("span", { class: "leise" }, beschreibung));
  if (zeilen.length === 0 && !spalten?.length) return { knoten: el("div", { class: "ergebnis-block leer" }, kopf), stopp: () => {} };

  const kopfzeile = el("tr");
  for (let i = 0; i < breite; i += 1) {
    kopfzeile.append(el("th", { scope: "col" }, spalten ? spalten[i] ?? "" : `Spalte ${i + 1}`));
  }
  const tbody = el("tbody");
  const breiten = spaltenBreiten(zeilen, spalten, breite);
  const gross = zeilen.length > FENSTER_AB;
  const tabelle = el("table", {
    class: "ergebnis-tabelle" + (gross ? " fenster" : ""), style: `width: max(100%, ${breiten.dataset.breite}ch)`,
    "aria-rowcount": zeilen.length + 1,
  }, breiten, el("thead", {}, kopfzeile), tbody);
  kopfzeile.setAttribute("aria-rowindex", "1");
  const huelle = el("div", { class: "ergebnis-rolle", tabindex: "0", role: "region", "aria-label": `${ueberschrift}: ${beschreibung}` }, tabelle);
  const stopp = gross ? zeilenFenster(huelle, tbody, zeilen, breite) : zeilenEinfuegen(tbody, zeilen, breite);
  return { knoten: el("div", { class: "ergebnis-block" }, kopf, huelle), stopp };
}

// German explanations for the error texts learners meet most often.
function fehlerTipp(text) {
  const t = text.toLowerCase();
  let m;
  if ((m = /no such table: ([^'"\\)]+)/.exec(text))) return `Eine Tabelle „${m[1]}“ gibt es nicht. Schau im Schema nach, wie die Tabellen heißen.`;
  if ((m = /no such column: ([^'"\\)]+)/.exec(text))) return `Eine Spalte „${m[1]}“ gibt es hier nicht. Prüfe die Schreibweise und die Tabelle im Schema.`;
  if (t.includes("incomplete input")) return "Die Anweisung ist unvollständig. Fehlt eine schließende Klammer? Zeilen mit nur einem Zeichen (etwa eine einzelne „)“) werden übersprungen – schreibe die Klammer ans Ende der vorigen Zeile oder als „);“.";
  if ((m = /near "([^"]*)": syntax error/.exec(text))) return `Syntaxfehler in der Nähe von „${m[1]}“. Prüfe Schreibweise, Kommas, Klammern und Anführungszeichen.`;
  if (t.includes("unique constraint failed")) return "Dieser Wert ist schon vorhanden, die Spalte erlaubt aber keine doppelten Werte (UNIQUE).";
  if (t.includes("not null constraint failed")) return "Eine Pflichtspalte (NOT NULL) hat keinen Wert bekommen.";
  if (t.includes("already exists")) return "Eine Tabelle mit diesem Namen gibt es schon. Mit DROP TABLE kannst du sie vorher löschen.";
  if (t.includes("no transaction is active")) return "Es läuft keine Transaktion: Jede Anweisung wird hier sofort für sich gespeichert.";
  if (t.includes("interrupt")) return "Die Abfrage hat zu lange gedauert und wurde abgebrochen.";
  return null;
}

const JA = "✓";
const NEIN = "✗";

function punkt(ok, textJa, textNein) {
  return el("li", { class: ok ? "ok" : "nicht-ok" }, el("span", { class: "zeichen", "aria-hidden": "true" }, ok ? JA : NEIN), ok ? textJa : textNein);
}

// The verdict box: {art: "erfolg" | "teilweise" | "fehler" | "neutral", titel, punkte}.
export function urteil(antwort, aufgabe) {
  const typ = antwort.typ;
  const test = antwort.test;
  const fehler = antwort.ergebnis?.fehlermeldung;
  if (test === null || test === undefined) {
    return { art: "neutral", titel: fehler ? "Die Anweisung ist fehlgeschlagen." : "Ausgeführt. Diese Aufgabe wird nicht automatisch geprüft.", punkte: [] };
  }
  if (typ === "SELECT") {
    if (test === false) return { art: "fehler", titel: "Es wurde keine Anweisung ausgeführt – schreib zuerst eine Abfrage.", punkte: [] };
    if (test.erfolgreich) return { art: "erfolg", titel: "Richtig! Deine Abfrage liefert genau das erwartete Ergebnis.", punkte: [] };
    const punkte = [
      punkt(test.spalten, "Die Anzahl der Spalten stimmt.", "Die Anzahl der Spalten stimmt nicht – wähle genau die gefragten Spalten aus."),
      punkt(test.zeilen, "Die Anzahl der Zeilen stimmt.", "Die Anzahl der Zeilen stimmt nicht – prüfe deine Bedingung (WHERE)."),
    ];
    const geordnet = /order by/.test(String(aufgabe["sql-loesung"] ?? "").toLowerCase());
    if (test.spalten && test.zeilen) {
      punkte.push(el("li", { class: "hinweis-punkt" }, geordnet
        ? "Spalten und Zeilen passen, aber Inhalt oder Reihenfolge weichen ab. Hier kommt es auch auf die Sortierung (ORDER BY) an."
        : "Spalten und Zeilen passen, aber die Werte weichen ab. Stimmen die Spalten und ihre Reihenfolge?"));
    }
    return { art: "teilweise", titel: "Noch nicht richtig.", punkte };
  }
  if (typ === "INSERT" || typ === "UPDATE" || typ === "DELETE") {
    if (test.erfolgreich) {
      const text = { INSERT: "Richtig! Die neuen Daten sind in der Datenbank.", UPDATE: "Richtig! Die Daten wurden wie verlangt geändert.", DELETE: "Richtig! Die Daten wurden wie verlangt gelöscht." }[typ];
      return { art: "erfolg", titel: text, punkte: [] };
    }
    const text = {
      INSERT: "Noch nicht richtig: Die erwarteten Daten sind nicht (vollständig) in der Tabelle.",
      UPDATE: "Noch nicht richtig: Die Werte sind noch nicht so, wie die Aufgabe es verlangt.",
      DELETE: "Noch nicht richtig: Es sind noch Zeilen da, die gelöscht werden sollten – oder es wurde zu viel gelöscht.",
    }[typ];
    return { art: "teilweise", titel: text, punkte: [] };
  }
  if (typ === "CREATE TABLE") {
    const punkte = [
      punkt(test.tabelle, "Die Tabelle ist vorhanden.", "Die Tabelle fehlt oder heißt anders."),
      punkt(test.attribute, "Die Spalten (Attribute) stimmen.", "Die Spalten (Attribute) stimmen noch nicht."),
      punkt(test.pk, "Der Primärschlüssel stimmt.", "Der Primärschlüssel fehlt oder ist falsch."),
      punkt(test.fk, "Die Fremdschlüssel stimmen.", "Die Fremdschlüssel fehlen oder sind falsch."),
    ];
    const alles = test.tabelle && test.attribute && test.pk && test.fk;
    return { art: alles ? "erfolg" : "teilweise", titel: alles ? "Richtig! Die Tabelle ist genau wie verlangt angelegt." : "Noch nicht ganz richtig.", punkte };
  }
  return { art: "neutral", titel: "Ausgeführt.", punkte: [] };
}

// Renders one answer of "/query" into `ziel`; returns a stopper for the row building.
export function ergebnisZeigen(ziel, antwort, aufgabe, { beiErfolg } = {}) {
  const ergebnis = antwort.ergebnis ?? { tupel: [], spalten: [], fehlermeldung: null };
  const u = urteil(antwort, aufgabe);
  const kasten = el("div", { class: `urteil urteil-${u.art}`, role: "status" },
    el("p", { class: "urteil-titel" }, u.titel),
    u.punkte.length ? el("ul", { class: "urteil-punkte" }, u.punkte) : null);
  if (u.art === "erfolg" && beiErfolg) {
    const k = beiErfolg();
    if (k) kasten.append(k);
  }
  const teile = [kasten];
  const stopper = [];
  if (ergebnis.fehlermeldung) {
    const tipp = fehlerTipp(ergebnis.fehlermeldung);
    teile.push(el("div", { class: "sql-fehler" },
      el("h4", {}, "Fehlermeldung der Datenbank"),
      el("pre", {}, ergebnis.fehlermeldung),
      tipp ? el("p", {}, tipp) : null));
  } else {
    const listen = ergebnis.tupel ?? [];
    if (listen.length === 0) teile.push(el("p", { class: "leise" }, "Es wurde keine Anweisung ausgeführt."));
    listen.forEach((zeilen, i) => {
      const letzte = i === listen.length - 1;
      const { knoten, stopp } = ergebnisTabelle(zeilen, letzte ? ergebnis.spalten : null, i + 1, listen.length);
      teile.push(knoten);
      stopper.push(stopp);
    });
  }
  ziel.replaceChildren(...teile);
  return () => stopper.forEach((s) => s());
}
