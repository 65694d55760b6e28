// What a teacher takes out of the builder: the tasks as a print sheet (with and without model
// solutions), and the class overview as a CSV file for a spreadsheet and on paper.
import { test } from "node:test";
import assert from "node:assert/strict";
import { mkdirSync, mkdtempSync, readFileSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { seite_oeffnen, bild_pfad, builder_und_browser } from "./umgebung.mjs";

const KURS = "Blatt";
// A title that needs quoting in a CSV file, with an umlaut that needs the byte-order mark.
const TITEL = 'Summe; "netto" für Größen';

function kurs_anlegen(basis) {
  const ordner = join(basis, KURS);
  mkdirSync(ordner);
  writeFileSync(join(ordner, "blatt.sql"), "CREATE TABLE k (id INTEGER PRIMARY KEY, preis REAL);\nINSERT INTO k VALUES (1, 2.5);\n");
  writeFileSync(join(ordner, `${KURS}.json`), JSON.stringify({
    "kurs-name": KURS, "kurz-beschreibung": "Zum Mitnehmen.", "db-name": "blatt.db", "sql-skript": "blatt.sql",
    levels: [
      { titel: "Rechnen", beschreibung: "Mit **Zahlen**.", aufgaben: [
        { titel: TITEL, text: "Addiere die *Preise*.\n\n| Spalte | Bedeutung |\n|---|---|\n| preis | Euro |", "sql-nutzereingabe": "", "sql-typ": "SELECT", "sql-test": true,
          "sql-loesung": "SELECT SUM(preis) FROM k", hinweise: ["Denk an `SUM`."], "level-nr": 1 },
        { titel: "Wahl", text: "Wähle.", "quiz-art": "multiple-choice", "quiz-frage": "Welche Funktion *zählt*?", "quiz-loesungen": ["COUNT"], "quiz-falsche-antworten": ["SUM", "AVG"], "level-nr": 1 },
      ] },
      { titel: "Erklären", beschreibung: "", aufgaben: [
        { titel: "Warum", text: "Erkläre NULL.", "text-nutzereingabe": "", "text-musterantwort": "Ein **fehlender** Wert.", "level-nr": 2 },
      ] },
    ],
  }));
}

test("die Aufgaben als Druckblatt, mit und ohne Musterlösungen", { timeout: 120000 }, async (t) => {
  const basis = mkdtempSync(join(tmpdir(), "drucken-"));
  kurs_anlegen(basis);
  const { builder, browser } = await builder_und_browser(t, basis);
  const seite = await seite_oeffnen(browser);
  await seite.goto(`${builder.adresse}/`);
  await seite.getByTestId(`laden-${KURS}`).click();
  await seite.getByTestId("drucken").click();
  const bogen = seite.getByTestId("druckbogen");
  await bogen.waitFor();

  // Markdown rendered as the pages render it: the table and the emphasis are elements.
  assert.deepEqual(await bogen.locator("[data-testid=druck-level] > h2").allInnerTexts(), ["Level 1: Rechnen", "Level 2: Erklären"]);
  assert.deepEqual(await bogen.locator("[data-testid=druck-aufgabe] h3").allInnerTexts(), [`Aufgabe 1: ${TITEL}`, "Aufgabe 2: Wahl", "Aufgabe 3: Warum"]);
  assert.equal(await bogen.locator("table th").first().innerText(), "Spalte");
  assert.equal(await bogen.locator("em").first().innerText(), "Preise");
  const loesungen = [/SELECT SUM\(preis\) FROM k/, /Ein fehlender Wert\./, /Denk an SUM\./, /COUNT \(richtig\)/];
  for (const [mit, erwartet] of [[false, false], [true, true]]) {
    if (mit) await seite.getByTestId("druck-loesungen").check();
    const text = await bogen.innerText();
    for (const re of loesungen) assert.equal(re.test(text), erwartet, `${re} mit Lösungen: ${mit}`);
    // The choices of the quiz on either sheet, sorted, so the right one is not always first.
    assert.deepEqual((await bogen.locator(".druck-auswahl li").allInnerTexts()).map((s) => s.replace(" (richtig)", "")), ["☐ AVG", mit ? "☒ COUNT" : "☐ COUNT", "☐ SUM"]);
  }
  await seite.screenshot({ path: bild_pfad("drucken-bildschirm.png") });

  // On paper: the sheet alone, each level on a page of its own.
  await seite.emulateMedia({ media: "print" });
  assert.equal(await bogen.isVisible(), true);
  for (const testid of ["drucken", "exportieren", "druck-starten", "druck-loesungen", "navi-kurs"])
    assert.equal(await seite.getByTestId(testid).isVisible(), false, testid);
  assert.equal(await seite.locator("button:visible").count(), 0);
  const umbrueche = await bogen.locator("[data-testid=druck-level]").evaluateAll((l) => l.map((e) => getComputedStyle(e).breakBefore));
  assert.deepEqual(umbrueche, ["auto", "page"]);
  await seite.screenshot({ path: bild_pfad("drucken-papier.png"), fullPage: true });
  assert.deepEqual(seite.fehler, []);
});

// A report as the runner writes it, reduced to what the overview reads.
function bericht(lernender, geloest) {
  const daten = {
    kurs: KURS, lernender,
    levels: [{ titel: "Rechnen", aufgaben: [
      { nr: 1, titel: TITEL, aufgaben_id: "a1", geloest: geloest[0], sql: "SELECT 1" },
      { nr: 2, titel: "Wahl", aufgaben_id: "a2", geloest: geloest[1] },
    ] }, { titel: "Erklären", aufgaben: [
      { nr: 3, titel: "Warum", aufgaben_id: "a3", geloest: false, beantwortet: geloest[2] },
    ] }],
  };
  const attribut = JSON.stringify(daten).replaceAll("&", "&amp;").replaceAll('"', "&quot;").replaceAll("<", "&lt;");
  return `<!DOCTYPE html><html><body><div id="fortschritt-daten" data-bericht="${attribut}"></div></body></html>`;
}

// A reader of the format on its own: byte-order mark, fields between ";", lines ending in CR LF,
// quoted fields with doubled quotes and any of those characters inside.
function csv_lesen(text) {
  assert.equal(text.charCodeAt(0), 0xfeff, "byte-order mark");
  const zeilen = [];
  let zeile = [];
  let feld = "";
  let i = 1;
  while (i < text.length) {
    if (text[i] === '"' && feld === "") {
      for (i += 1; ; i += 1) {
        assert.ok(i < text.length, "quote left open");
        if (text[i] === '"' && text[i + 1] === '"') { feld += '"'; i += 1; } else if (text[i] === '"') break;
        else feld += text[i];
      }
      i += 1;
      assert.ok([";", "\r"].includes(text[i]), `after a quoted field: ${JSON.stringify(text[i])}`);
      continue;
    }
    if (text[i] === ";") { zeile.push(feld); feld = ""; i += 1; continue; }
    if (text[i] === "\r") {
      assert.equal(text[i + 1], "\n", "CR LF");
      zeile.push(feld);
      zeilen.push(zeile);
      zeile = [];
      feld = "";
      i += 2;
      continue;
    }
    assert.ok(!['"', "\n"].includes(text[i]), `unquoted ${JSON.stringify(text[i])}`);
    feld += text[i];
    i += 1;
  }
  assert.deepEqual([zeile, feld], [[], ""], "the last line ends in CR LF");
  return zeilen;
}

test("die Klassenübersicht als CSV-Datei und auf Papier", { timeout: 120000 }, async (t) => {
  const basis = mkdtempSync(join(tmpdir(), "klasse-csv-"));
  const berichte = [["Anna", [true, false, true]], ['Jörg; der "Zweite"', [false, true, false]], ['=HYPERLINK("x";"y")', [false, false, false]]].map(([name, geloest], i) => {
    const datei = join(basis, `bericht-${i}.html`);
    writeFileSync(datei, bericht(name, geloest));
    return datei;
  });
  const { builder, browser } = await builder_und_browser(t, basis);
  const seite = await seite_oeffnen(browser);
  await seite.goto(`${builder.adresse}/`);
  await seite.getByTestId("klassen-uebersicht").click();
  await seite.getByTestId("klassen-berichte").setInputFiles(berichte);
  await seite.waitForFunction(() => document.querySelectorAll("[data-testid=klassen-tabelle] thead th").length === 4);
  assert.match(await seite.getByTestId("klassen-titelquelle").innerText(), /^Aufgabentitel und Reihenfolge aus „Anna“/);

  const [download] = await Promise.all([seite.waitForEvent("download"), seite.getByTestId("klassen-csv").click()]);
  assert.equal(download.suggestedFilename(), `Klassenübersicht ${KURS}.csv`);
  const zeilen = csv_lesen(readFileSync(await download.path(), "utf8"));
  assert.deepEqual(zeilen, [
    ["Lernende", `1. ${TITEL}`, "2. Wahl", "3. Warum", "Gelöst"],
    ["Anna", "gelöst", "", "beantwortet", "1"],
    ['Jörg; der "Zweite"', "", "gelöst", "", "1"],
    ['\'=HYPERLINK("x";"y")', "", "", "", "0"],
  ]);

  await seite.emulateMedia({ media: "print" });
  assert.equal(await seite.getByTestId("klassen-tabelle").isVisible(), true);
  for (const testid of ["klassen-csv", "klassen-drucken", "klassen-berichte"])
    assert.equal(await seite.getByTestId(testid).isVisible(), false, testid);
  // The cells are buttons on screen and the marks on paper.
  assert.deepEqual(await seite.locator("[data-testid=klassen-tabelle] tbody tr").first().locator("td").allInnerTexts(), ["✓\nSQL", "✗\nSQL", "✗\nSQL"]);
  assert.equal(await seite.getByTestId("klassen-titelquelle").isVisible(), true);
  await seite.screenshot({ path: bild_pfad("klassen-papier.png"), fullPage: true });
  assert.deepEqual(seite.fehler, []);
});
