// A learner works through the demo course in a real browser: queries with their verdicts,
// quizzes, an ER diagram, notes and marks, then a reload that must bring all of it back.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { runner_starten, browser_starten, seite_oeffnen, bild_pfad, text_abwarten, aufgabe_waehlen } from "./umgebung.mjs";

let runner;
let browser;
let seite;

const aufgabe = (nr) => aufgabe_waehlen(seite, nr);

// `warnung`: the run asks first (DELETE without WHERE, DROP TABLE) and is confirmed.
async function sql_ausfuehren(text, { warnung = false } = {}) {
  await seite.click(".cm-content");
  await seite.keyboard.press("Control+A");
  await seite.keyboard.press("Delete");
  // insertText: typing would let the editor close brackets and quotes on its own.
  await seite.keyboard.insertText(text);
  const antwort = seite.waitForResponse((r) => r.url().endsWith("/query"));
  await seite.keyboard.press("Control+Enter");
  if (warnung) await seite.click("dialog .knopf-gefahr");
  await antwort;
  await seite.waitForSelector(".ergebnisse:not([aria-busy]) .urteil");
}

const urteil_text = () => seite.textContent(".ergebnisse .urteil");

describe("ein Durchgang durch den Demokurs", () => {
  before(async () => {
    runner = await runner_starten();
    browser = await browser_starten();
    seite = await seite_oeffnen(browser);
  });

  after(async () => {
    await browser?.close();
    await runner?.beenden();
  });

  test("die Kursliste zeigt den Demokurs als Karte", async () => {
    await seite.goto(runner.adresse + "/");
    const karte = seite.locator(".kurskarte");
    assert.equal(await karte.count(), 1);
    assert.match(await karte.textContent(), /SQL-Grundlagen – Die Stadtbibliothek/);
    assert.ok(await karte.locator("img").isVisible(), "Vorschaubild");
    await seite.screenshot({ path: bild_pfad("kursliste.png") });
    await karte.locator("a").click();
    await seite.waitForSelector(".cm-editor");
    assert.match(await seite.textContent("#aufgabe-titel"), /Alle Bücher/);
  });

  test("der Editor schlägt Spalten und Tabellen der Kursdatenbank vor", async () => {
    await seite.click(".cm-content");
    await seite.keyboard.press("Control+A");
    // The editor asks for completions once typing pauses; until they come, a list opened at an
    // earlier word may stay on screen, greyed out.
    await seite.keyboard.type("SELECT seit");
    await text_abwarten(seite, ".cm-tooltip-autocomplete", /seiten/);
    await seite.keyboard.press("Escape");
    await seite.keyboard.type(" FROM buec");
    await text_abwarten(seite, ".cm-tooltip-autocomplete", /buecher/);
    await seite.keyboard.press("Escape");
  });

  test("eine richtige und eine falsche Abfrage bekommen ihr Urteil", async () => {
    await sql_ausfuehren("SELECT * FROM buecher;");
    assert.match(await urteil_text(), /Richtig!/);
    assert.equal(await seite.locator(".ergebnis-tabelle tbody tr").count(), 10);
    assert.deepEqual(await seite.locator(".ergebnis-tabelle th").allTextContents(), ["id", "titel", "jahr", "seiten", "autor_id"]);
    await seite.screenshot({ path: bild_pfad("kursseite.png"), fullPage: true });

    await aufgabe(3);
    await sql_ausfuehren("SELECT titel FROM buecher");
    const urteil = await urteil_text();
    assert.match(urteil, /Noch nicht richtig/);
    assert.match(urteil, /Anzahl der Spalten stimmt nicht/);
    assert.match(urteil, /Anzahl der Zeilen stimmt nicht/);

    await sql_ausfuehren("SELECT titel, jahr FROM buecher WHERE jahr > 1975");
    assert.match(await urteil_text(), /Richtig!/);
  });

  test("ein Fehler der Datenbank wird als Text mit Erklärung gezeigt", async () => {
    await aufgabe(4);
    await sql_ausfuehren("SELECT name FROM autorn");
    assert.match(await seite.textContent(".sql-fehler pre"), /no such table: autorn/);
    assert.match(await seite.textContent(".sql-fehler"), /Eine Tabelle „autorn“ gibt es nicht/);
  });

  test("Änderungen werden geprüft und das Schema folgt ihnen", async () => {
    await aufgabe(6);
    await sql_ausfuehren("INSERT INTO mitglieder (name, email, seit) VALUES ('Sara Klein', 'sara.klein@example.org', '2025-02-01');");
    assert.match(await urteil_text(), /Richtig! Die neuen Daten sind in der Datenbank/);

    await aufgabe(12);
    await sql_ausfuehren("CREATE TABLE rezensionen (id INTEGER PRIMARY KEY, buch_id INTEGER, sterne INTEGER, kommentar TEXT);");
    const punkte = await seite.locator(".urteil-punkte li").allTextContents();
    assert.deepEqual(punkte.map((p) => p.startsWith("✓")), [true, true, true, false], punkte.join(" | "));
    assert.ok(await seite.locator(".schema-tabelle.neu", { hasText: "rezensionen" }).isVisible(), "neue Tabelle im Schema");

    await sql_ausfuehren("DROP TABLE rezensionen; CREATE TABLE rezensionen (id INTEGER PRIMARY KEY, buch_id INTEGER REFERENCES buecher(id), sterne INTEGER, kommentar TEXT);", { warnung: true });
    assert.match(await urteil_text(), /Richtig! Die Tabelle ist genau wie verlangt angelegt/);
    const fk = seite.locator(".schema-tabelle", { hasText: "rezensionen" }).locator(".schema-spalte", { hasText: "buch_id" });
    assert.match(await fk.textContent(), /FK.*→ buecher\.id/);

    await seite.click(".reiter button:has-text('ER-Diagramm')");
    await seite.waitForSelector(".schema-diagramm svg");
    assert.match(await seite.textContent(".schema-diagramm svg"), /rezensionen/);
  });

  test("ein riesiges Ergebnis wird vollständig und mit sichtbarem Schnitt gezeigt", async () => {
    await aufgabe(15);
    await sql_ausfuehren("WITH RECURSIVE z(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM z WHERE n < 6000) SELECT n, n * n AS quadrat FROM z;");
    const tabelle = seite.locator(".ergebnis-tabelle");
    assert.equal(await tabelle.getAttribute("aria-rowcount"), "5007");
    assert.match(await seite.textContent(".ergebnis-kopf"), /mehr als 5000 Zeilen, gekürzt/);
    // Only the rows near the visible part are in the page, however long the result.
    await seite.waitForSelector(".ergebnis-tabelle tbody tr[aria-rowindex='2']");
    assert.ok(await seite.locator(".ergebnis-tabelle tbody tr[aria-rowindex]").count() < 200);
    assert.equal(await seite.locator(".ergebnis-tabelle tr[aria-rowindex='2']").textContent(), "11");

    // Halfway down, the row in the middle of the box is the one its place stands for.
    await seite.locator(".ergebnis-rolle").evaluate((box) => {
      box.scrollIntoView({ block: "center" });
      box.scrollTop = box.scrollHeight / 2;
    });
    const mitte = await seite.waitForFunction(() => {
      const r = document.querySelector(".ergebnis-rolle").getBoundingClientRect();
      const zeile = document.elementFromPoint(r.left + 30, r.top + r.height / 2)?.closest("tr[aria-rowindex]");
      return zeile && [Number(zeile.getAttribute("aria-rowindex")), zeile.textContent];
    });
    const [index, text] = await mitte.jsonValue();
    assert.ok(index > 2000 && index < 3000, String(index));
    assert.equal(text, `${index - 1}${(index - 1) ** 2}`);

    await seite.locator(".ergebnis-rolle").evaluate((box) => { box.scrollTop = box.scrollHeight; });
    await seite.waitForSelector(".ergebnis-tabelle tr[aria-rowindex='5007']");
    assert.equal(await seite.locator(".ergebnis-tabelle tr[aria-rowindex='5007']").textContent(), "600036000000");
    assert.ok(await seite.locator(".ergebnis-tabelle tr[aria-rowindex='5007']").isVisible());
    const schnitt = seite.locator("tr.schnitt");
    assert.equal(await schnitt.getAttribute("aria-rowindex"), "5002");
    assert.ok(await schnitt.isVisible());
    assert.match(await schnitt.textContent(), /Zeilen ausgelassen/);
    assert.equal((await tabelle.innerHTML()).includes("<span style"), false);
    await seite.screenshot({ path: bild_pfad("grosses-ergebnis.png") });
  });

  test("Quiz, Textantwort, ER-Diagramm, Notiz und Verstanden-Marke", async () => {
    await aufgabe(5);
    await seite.check(".quiz-option:has-text('Ohne ORDER BY') input");
    await seite.check(".quiz-option:has-text('filtert Zeilen') input");
    const mc = seite.waitForResponse((r) => r.url().endsWith("/mc-quiz-speichern"));
    await seite.click("button:has-text('Antworten prüfen')");
    await mc;
    await seite.waitForSelector(".quiz-option.ist-falsch");
    assert.match(await seite.textContent(".quiz-option:has-text('filtert Zeilen')"), /✗ falsch/);
    assert.match(await seite.textContent(".quiz-option:has-text('Ohne ORDER BY')"), /✓ richtig/);
    // The right answer not ticked is not given away; the summary counts it.
    assert.equal(await seite.textContent(".quiz-option:has-text('DESC') .quiz-marke"), "");
    assert.match(await seite.textContent(".quiz-auswertung"), /1 von 2 richtigen Antworten gefunden \(1 fehlt noch\) und 1 falsche angekreuzt/);

    await aufgabe(9);
    await seite.fill(".abschnitt-quiz textarea", "Dann sind alle Mitglieder weg.");
    await aufgabe(10);
    await seite.fill(".abschnitt-text textarea", "INSERT fügt neue Zeilen ein, UPDATE ändert vorhandene.");

    await aufgabe(11);
    const erd = seite.locator(".abschnitt-erd textarea");
    await erd.fill("erDiagram\n    BUCH ||--o{ REZENSION : hat\n    BUCH {\n        int id PK\n    }\n");
    // The starting diagram is drawn first; the learner's one replaces it after a pause.
    await seite.waitForFunction(() => /REZENSION/.test(document.querySelector(".erd-bild svg")?.textContent ?? ""));
    await erd.fill("erDiagram\n    BUCH ||--o{ : hat\n");
    await seite.waitForSelector(".erd-hinweis .urteil-fehler");
    assert.match(await seite.textContent(".erd-hinweis"), /kann nicht gezeichnet werden/);
    await erd.fill("erDiagram\n    BUCH ||--o{ REZENSION : hat\n");
    await seite.waitForFunction(() => !document.querySelector(".erd-hinweis .urteil-fehler"));

    await aufgabe(2);
    await seite.click(".abschnitt-notizen summary");
    // The note is saved when typing pauses, when the field loses focus or when the task is left,
    // whichever comes first: wait for that save itself.
    const notiz = seite.waitForResponse((r) => r.url().endsWith("/notizen-speichern") &&
      JSON.parse(r.request().postData() ?? "{}").notizen === "ORDER BY steht immer am Ende.");
    await seite.fill(".abschnitt-notizen textarea", "ORDER BY steht immer am Ende.");
    await seite.click(`.nav-aufgaben li[data-nr="2"] .haken`);
    assert.equal(await seite.getAttribute(`.nav-aufgaben li[data-nr="2"] .haken`, "aria-pressed"), "true");
    assert.match(await seite.textContent("#fortschritt"), / · 1 verstanden$/);
    // Leaving the task sends what is still waiting to be saved.
    await aufgabe(1);
    await notiz;
    await seite.ruhe();
  });

  test("nach dem Neuladen ist alles wieder da", async () => {
    await seite.goto(runner.adresse + "/kurs?ordner=sql-grundlagen#aufgabe-1");
    await seite.waitForSelector(".cm-editor");
    assert.equal(await seite.textContent(".cm-content"), "SELECT * FROM buecher;");

    await aufgabe(2);
    assert.equal(await seite.getAttribute(`.nav-aufgaben li[data-nr="2"] .haken`, "aria-pressed"), "true");
    assert.equal(await seite.inputValue(".abschnitt-notizen textarea"), "ORDER BY steht immer am Ende.");

    await aufgabe(5);
    assert.equal(await seite.isChecked(".quiz-option:has-text('Ohne ORDER BY') input"), true);
    assert.equal(await seite.isChecked(".quiz-option:has-text('filtert Zeilen') input"), true);
    assert.equal(await seite.isChecked(".quiz-option:has-text('DESC') input"), false);
    assert.match(await seite.textContent(".quiz-option:has-text('filtert Zeilen')"), /✗ falsch/);

    await aufgabe(9);
    assert.equal(await seite.inputValue(".abschnitt-quiz textarea"), "Dann sind alle Mitglieder weg.");
    await aufgabe(10);
    assert.equal(await seite.inputValue(".abschnitt-text textarea"), "INSERT fügt neue Zeilen ein, UPDATE ändert vorhandene.");
    await aufgabe(11);
    assert.equal(await seite.inputValue(".abschnitt-erd textarea"), "erDiagram\n    BUCH ||--o{ REZENSION : hat\n");
    await seite.waitForSelector(".erd-bild svg");
    await seite.screenshot({ path: bild_pfad("erd.png"), fullPage: true });

    assert.deepEqual(seite.fehler, []);
  });

  test("im schmalen Fenster klappt die Aufgabenliste auf und zu", async () => {
    await seite.setViewportSize({ width: 420, height: 860 });
    await seite.goto(runner.adresse + "/kurs?ordner=sql-grundlagen#aufgabe-3");
    await seite.waitForSelector(".cm-editor");
    assert.equal(await seite.isVisible("#navigation"), false);
    await seite.click("#nav-umschalter");
    await seite.waitForSelector("#navigation", { state: "visible" });
    await seite.screenshot({ path: bild_pfad("schmal-navigation.png") });
    await seite.click(`.nav-aufgaben li[data-nr="4"] a`);
    await seite.waitForSelector("#navigation", { state: "hidden" });
    assert.match(await seite.textContent("#aufgabe-titel"), /Autorinnen aus Deutschland/);
    await seite.screenshot({ path: bild_pfad("schmal-aufgabe.png"), fullPage: true });
    assert.deepEqual(seite.fehler, []);
  });
});
