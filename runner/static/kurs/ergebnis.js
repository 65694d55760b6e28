// What a run of the learner's SQL gives back: the rows of every statement, the error text,
// and the verdict of the automatic check, put into words.
import { el } from "./hilfen.js";

// The runner puts this text in every value of the row that stands for the rows it left out.
const SCHNITT = "<span style ='color: red;'>...";
const HAPPEN = 400;

const istSchnitt = (zeile) => Array.isArray(zeile) && zeile.length > 0 && zeile.every((w) => w === SCHNITT);

function zelle(wert) {
  if (wert === null) return el("td", { class: "null" }, "NULL");
  if (typeof wert === "number") return el("td", { class: "zahl" }, String(wert));
  return el("td", {}, typeof wert === "string" ? wert : JSON.stringify(wert));
}

// Builds the rows in slices between frames, so thousands of rows never freeze the page.
// Returns a function that stops the work (when a newer result replaces this one).
function zeilenEinfuegen(tbody, zeilen, breite) {
  let i = 0;
  let aus = false;
  const schritt = () => {
    if (aus) return;
    const stueck = document.createDocumentFragment();
    for (const ende = Math.min(i + HAPPEN, zeilen.length); i < ende; i += 1) {
      const zeile = zeilen[i];
      if (istSchnitt(zeile)) {
        stueck.append(el("tr", { class: "schnitt" },
          el("td", { colspan: breite }, "… hier wurden Zeilen ausgelassen – gezeigt werden die ersten 5000 und die letzten 5 Zeilen …")));
      } else {
        const tr = el("tr");
        for (const wert of zeile) tr.append(zelle(wert));
        stueck.append(tr);
      }
    }
    tbody.append(stueck);
    if (i < zeilen.length) requestAnimationFrame(schritt);
  };
  schritt();
  return () => { aus = true; };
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
  const tabelle = el("table", { class: "ergebnis-tabelle" }, el("thead", {}, kopfzeile), tbody);
  const huelle = el("div", { class: "ergebnis-rolle", tabindex: "0", role: "region", "aria-label": `${ueberschrift}: ${beschreibung}` }, tabelle);
  const stopp = zeilenEinfuegen(tbody, zeilen, breite);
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
