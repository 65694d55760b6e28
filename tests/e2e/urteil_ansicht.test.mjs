// The verdict as a learner of the shipped course sees it: in view after a run with the focus
// left in the editor, what a run of several statements did and where it failed, every
// statement's column names, German help for the usual mistakes, the reset where a change ran
// twice, a quiz that does not give its answers away, progress counted in solved tasks, and the
// task menu on a phone.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { runner_starten, browser_starten, seite_oeffnen, bild_pfad, barrieren_finden, text_abwarten, aufgabe_waehlen } from "./umgebung.mjs";

const KURS = "SQL von Anfang an";
const kursdatei = join(resolve(dirname(fileURLToPath(import.meta.url)), "../../demo"), KURS, `${KURS}.json`);
const levels = JSON.parse(readFileSync(kursdatei, "utf8")).levels;
const aufgaben = levels.flatMap((l) => l.aufgaben);
const nr_von = (titel) => aufgaben.findIndex((a) => a.titel === titel) + 1;
const loesung = (nr) => aufgaben[nr - 1]["sql-loesung"];

let runner;
let browser;
let seite;
const kurs_adresse = () => `${runner.adresse}/kurs?ordner=${encodeURIComponent(KURS)}`;

const aufgabe = (nr) => aufgabe_waehlen(seite, nr);

// Types and runs as a learner does, with the keys, so that the focus stays in the editor.
async function ausfuehren(nr, sql) {
  await aufgabe(nr);
  await seite.waitForSelector(".cm-editor");
  await seite.click(".cm-content");
  await seite.keyboard.press("Control+A");
  await seite.keyboard.press("Delete");
  await seite.keyboard.insertText(sql);
  await seite.keyboard.press("Escape");
  const antwort = seite.waitForResponse((r) => r.url().endsWith("/query"));
  await seite.keyboard.press("Control+Enter");
  await antwort;
  await seite.waitForSelector(".ergebnisse:not([aria-busy]) .urteil");
  return seite.locator(".ergebnisse");
}

describe("das Urteil, wie Lernende es sehen", () => {
  before(async () => {
    runner = await runner_starten({ kurse: [KURS] });
    browser = await browser_starten();
    seite = await seite_oeffnen(browser, { breite: 1280, hoehe: 800 });
    await seite.goto(kurs_adresse() + "#aufgabe-1");
    await seite.waitForSelector(".cm-editor");
  });

  after(async () => {
    await browser?.close();
    await runner?.beenden();
  });

  test("nach dem Lauf steht das Urteil im Bild, und der Fokus bleibt im Editor", async () => {
    for (const [nr, sql] of [
      [1, "SELECT * FROM kunden"],
      [nr_von("Drei Orte auf einmal"), "SELECT vorname FROM kunden WHERE ort = Staufen"],
      [1, loesung(1)],
    ]) {
      await ausfuehren(nr, sql);
      // The page scrolls smoothly: wait until the box has arrived below the page header.
      await seite.waitForFunction(() => {
        const r = document.querySelector(".ergebnisse .urteil").getBoundingClientRect();
        return r.top >= 60 && r.bottom <= innerHeight;
      }, null, { timeout: 5000 }).catch(() => assert.fail(`Urteil nicht im Bild: ${nr} ${sql}`));
      assert.ok(await seite.evaluate(() => !!document.activeElement?.closest(".cm-editor")), `Fokus im Editor: ${sql}`);
    }
    await seite.screenshot({ path: bild_pfad("urteil-im-bild.png") });
  });

  test("der Fortschritt zählt gelöste Aufgaben, „verstanden“ daneben", async () => {
    const geprueft = (a) => ("sql-nutzereingabe" in a && ![undefined, null, false, 0].includes(a["sql-test"]))
      || a["quiz-art"] === "multiple-choice" || String(a["erd-loesung"] ?? "").trim() !== "";
    const pruefbar = aufgaben.filter(geprueft).length;
    assert.ok(pruefbar < aufgaben.length, "the course has tasks that nothing judges");
    await ausfuehren(2, loesung(2));
    await seite.click('.nav-aufgaben li[data-nr="3"] .haken');
    // Task 1 was solved by the test before.
    await text_abwarten(seite, "#fortschritt", new RegExp(`^2 von ${pruefbar} gelöst · 1 verstanden$`));
    assert.deepEqual(await seite.locator("#fortschritt progress").evaluate((p) => [p.value, p.max]), [2, pruefbar]);
    assert.equal(await seite.textContent('[data-stand="0"]'), `2/${levels[0].aufgaben.filter(geprueft).length}`);
    await seite.click('.nav-aufgaben li[data-nr="3"] .haken');
    await text_abwarten(seite, "#fortschritt", / · 0 verstanden$/);
  });

  test("mehrere Anweisungen: jede mit ihren Spaltennamen", async () => {
    const ergebnisse = await ausfuehren(nr_von("Freies Üben"),
      "SELECT id AS nr, name FROM kategorien LIMIT 2;\nSELECT vorname, ort FROM kunden LIMIT 1;\nSELECT COUNT(*) AS anzahl FROM produkte");
    const koepfe = await ergebnisse.locator(".ergebnis-tabelle thead").allTextContents();
    assert.deepEqual(koepfe, ["nrname", "vornameort", "anzahl"]);
    assert.doesNotMatch(await ergebnisse.textContent(), /Spalte 1/);
  });

  test("deutscher Rat zu den üblichen Fehlern", async () => {
    const orte = nr_von("Drei Orte auf einmal");
    for (const [nr, sql, rat, nicht] of [
      [orte, "SELECT vorname, nachname, ort FROM kunden WHERE ort IN (Breisach, 'Staufen', 'Denzlingen')",
        /Ist „Breisach“ ein Text und keine Spalte\? Dann gehört er in einfache Anführungszeichen: 'Breisach'/],
      [orte, "SELECT vorname, nachname, ort FROM kunden WHERE ort IN ('Breisach', „Staufen“, 'Denzlingen')", /typografische Anführungszeichen/],
      [orte, "SELECT vorname, nachnam, ort FROM kunden", /Eine Spalte „nachnam“ gibt es hier nicht\. Prüfe die Schreibweise/, /Anführungszeichen/],
      [nr_von("Die Renner"), "SELECT produkt_id, SUM(menge) FROM positionen WHERE SUM(menge) > 70 GROUP BY produkt_id", /in HAVING/],
      [nr_von("Freies Üben"), "UPDATE produkte SET preis = -1 WHERE id = 1", /Regel der Tabelle \(CHECK: „preis > 0“\)/],
      [nr_von("Produkte je Kategorie"), "SELECT kategorie_id, COUNT(*) FROM produkte", /Zeilen stimmt nicht – sollen Zeilen zu Gruppen zusammengefasst werden \(GROUP BY\)/],
      [nr_von("Woher kommt die Kundschaft?"), "SELECT ort FROM kunden", /Zeilen stimmt nicht – kommen Zeilen mehrfach vor.*\(DISTINCT\)/],
      [orte, "SELECT vorname, nachname, ort FROM kunden WHERE ort = 'Breisach'", /Zeilen stimmt nicht – prüfe deine Bedingung \(WHERE\)/],
    ]) {
      const text = await (await ausfuehren(nr, sql)).textContent();
      assert.match(text, rat, sql);
      if (nicht) assert.doesNotMatch(text, nicht, sql);
    }
    await aufgabe(1);
    assert.equal(await seite.getByTestId("regel-zeile").innerText(), "Reihenfolge der Zeilen zählt nicht");
  });

  test("scheitert eine spätere Anweisung, sagt das Urteil, was schon gelaufen ist", async () => {
    const nr = nr_von("Stornierte Bestellungen entfernen");
    const ergebnisse = await ausfuehren(nr, "DELETE FROM positionen WHERE bestellung_id IN (SELECT id FROM bestellungen WHERE status = 'storniert');\n"
      + "DELETE FROM kunden WHERE id = 1;\nSELECT COUNT(*) FROM bestellungen;");
    const punkte = await ergebnisse.locator(".urteil-punkte li").allInnerTexts();
    assert.equal(await ergebnisse.locator(".urteil-titel").innerText(), "Anweisung 2 ist nicht gelaufen.");
    assert.match(punkte[0], /^✓\s*Anweisung 1 \(DELETE\) ist gelaufen: \d+ Zeilen gelöscht\.$/);
    assert.match(punkte[1], /^✗\s*Anweisung 2 \(DELETE\) ist fehlgeschlagen/);
    assert.equal(punkte[2], "Anweisung 3 wurde danach nicht mehr ausgeführt.");
    assert.match(punkte[3], /bleibt in der Datenbank/);
    assert.match(await ergebnisse.locator(".sql-fehler").textContent(), /FOREIGN KEY constraint failed/);
    await seite.screenshot({ path: bild_pfad("urteil-mehrere-anweisungen.png") });
  });

  test("ein zweimal ausgeführtes UPDATE führt zum Zurücksetzen", async () => {
    const nr = nr_von("Honig wird teurer");
    assert.match(await (await ausfuehren(nr, loesung(nr))).textContent(), /Richtig!/);
    const zweimal = await ausfuehren(nr, loesung(nr));
    assert.match(await zweimal.textContent(), /Noch nicht richtig.*früherer Versuch die Daten schon verändert/s);
    await zweimal.locator(".urteil button:has-text('Datenbank zurücksetzen')").click();
    await seite.click("dialog button:has-text('Datenbank zurücksetzen')");
    await text_abwarten(seite, ".ergebnisse", /frischen Datenbank noch einmal aus/);
    assert.match(await (await ausfuehren(nr, loesung(nr))).textContent(), /Richtig!/);
  });

  test("ein falscher Quizversuch verrät die fehlenden richtigen Antworten nicht", async () => {
    const nr = nr_von("Quiz: Die Grundform");
    const quiz = aufgaben[nr - 1];
    await aufgabe(nr);
    await seite.check(`.quiz-option:has-text(${JSON.stringify(quiz["quiz-loesungen"][0])}) input`);
    await seite.check(`.quiz-option:has-text(${JSON.stringify(quiz["quiz-falsche-antworten"][0])}) input`);
    await seite.click("button:has-text('Antworten prüfen')");
    await seite.waitForSelector(".quiz-option.ist-falsch");
    const fehlen = quiz["quiz-loesungen"].length - 1;
    assert.match(await seite.textContent(".quiz-auswertung"),
      new RegExp(`1 von ${fehlen + 1} richtigen Antworten gefunden \\(${fehlen} fehl(t|en) noch\\) und 1 falsche angekreuzt`));
    for (const richtig of quiz["quiz-loesungen"].slice(1)) {
      const option = seite.locator(".quiz-option", { hasText: richtig });
      assert.equal(await option.getAttribute("class"), "quiz-option", richtig);
      assert.equal(await option.locator(".quiz-marke").textContent(), "", richtig);
    }
  });

  test("die Einführung eines Levels ist gut lesbar", async () => {
    const pruef = await seite_oeffnen(browser, { breite: 1280, hoehe: 800, pruefbar: true });
    try {
      await pruef.goto(kurs_adresse() + "#aufgabe-1");
      await pruef.waitForSelector(".level-einfuehrung[open]");
      await pruef.waitForSelector(".cm-editor");
      assert.deepEqual((await barrieren_finden(pruef)).filter((v) => v.startsWith("color-contrast")), []);
    } finally {
      await pruef.context().close();
    }
  });

  test("auf dem Telefon schließt ein Tipp auf die aktuelle Aufgabe das Menü", async () => {
    const telefon = await seite_oeffnen(browser, { breite: 390, hoehe: 844 });
    try {
      await telefon.goto(kurs_adresse() + "#aufgabe-2");
      await telefon.waitForSelector(".cm-editor");
      for (const nr of [2, 3]) {
        await telefon.click("#nav-umschalter");
        await telefon.waitForSelector("body.nav-offen");
        await telefon.click(`.nav-aufgaben li[data-nr="${nr}"] a`);
        await telefon.waitForSelector("body:not(.nav-offen)");
        await telefon.waitForSelector(`.nav-aufgaben li.aktiv[data-nr="${nr}"]`, { state: "attached" });
        assert.equal(await telefon.evaluate(() => document.activeElement?.id), "aufgabe-titel", `Aufgabe ${nr}`);
      }
      assert.deepEqual(telefon.fehler, []);
    } finally {
      await telefon.context().close();
    }
  });

  test("die Seite meldet keine Fehler", () => {
    assert.deepEqual(seite.fehler, []);
  });
});
