// What keeps a learner on track on the course page: verdicts that never praise a failure, a
// way back to a fresh database, warnings before sweeping changes, the stop button, drafts and
// solved marks that survive a reload, and a page that fits the usual windows.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { runner_starten, browser_starten, seite_oeffnen, bild_pfad, aufgabe_waehlen } from "./umgebung.mjs";

let runner;
let browser;
let seite;
const kurs_adresse = () => `${runner.adresse}/kurs?ordner=sql-grundlagen`;

const aufgabe = (nr) => aufgabe_waehlen(seite, nr);

async function eingeben(text) {
  await seite.click(".cm-content");
  await seite.keyboard.press("Control+A");
  await seite.keyboard.press("Delete");
  await seite.keyboard.insertText(text);
}

async function ausfuehren(text) {
  await eingeben(text);
  const antwort = seite.waitForResponse((r) => r.url().endsWith("/query"));
  await seite.keyboard.press("Control+Enter");
  await antwort;
  await seite.waitForSelector(".ergebnisse:not([aria-busy]) .urteil");
  return seite.textContent(".ergebnisse");
}

describe("Hilfen beim Lernen", () => {
  before(async () => {
    runner = await runner_starten();
    browser = await browser_starten();
    seite = await seite_oeffnen(browser, { breite: 1280, hoehe: 720 });
    await seite.goto(kurs_adresse() + "#aufgabe-1");
    await seite.waitForSelector(".cm-editor");
  });

  after(async () => {
    await browser?.close();
    await runner?.beenden();
  });

  test("vor DROP TABLE fragt die Seite; abgelehnt läuft nichts", async () => {
    let gesendet = 0;
    const zaehlen = (r) => { if (r.url().endsWith("/query")) gesendet += 1; };
    seite.on("request", zaehlen);
    await eingeben("DROP TABLE ausleihen; DROP TABLE buecher");
    await seite.keyboard.press("Control+Enter");
    await seite.waitForSelector("dialog[open]");
    assert.match(await seite.textContent("dialog"), /DROP TABLE löscht die ganze Tabelle/);
    await seite.click("dialog button:has-text('Abbrechen')");
    await seite.waitForSelector("dialog", { state: "detached" });
    assert.equal(gesendet, 0);
    seite.off("request", zaehlen);

    const antwort = seite.waitForResponse((r) => r.url().endsWith("/query"));
    await seite.keyboard.press("Control+Enter");
    await seite.click("dialog button:has-text('Trotzdem ausführen')");
    await antwort;
    // The page takes the answer after the test has seen it, and ignores a run asked for before
    // that, as the next test's would be.
    await seite.waitForSelector(".ergebnisse:not([aria-busy]) .urteil");
  });

  test("eine Lösung, die auf der Datenbank nicht mehr läuft, bietet das Zurücksetzen an", async () => {
    const text = await ausfuehren("SELECT * FROM buecher");
    assert.doesNotMatch(text, /Richtig/);
    assert.match(text, /Die Kursdatenbank passt nicht mehr zur Aufgabe/);
    await seite.screenshot({ path: bild_pfad("db-passt-nicht.png") });

    await seite.click(".urteil button:has-text('Datenbank zurücksetzen')");
    await seite.waitForSelector("dialog[open]");
    const frage = await seite.textContent("dialog");
    assert.match(frage, /Erhalten bleibt.*Fortschritt/s);
    assert.match(frage, /Verloren gehen.*Änderungen/s);
    await seite.screenshot({ path: bild_pfad("db-zuruecksetzen.png") });
    const zurueck = seite.waitForResponse((r) => r.url().endsWith("/db-zuruecksetzen"));
    await seite.click("dialog .knopf-gefahr");
    assert.equal((await (await zurueck).json()).success, true);
    await seite.waitForSelector(".db-meldung:has-text('zurückgesetzt')");
    assert.ok(await seite.locator(".schema-tabellenname", { hasText: /^buecher$/ }).isVisible(), "Tabelle wieder im Schema");

    assert.match(await ausfuehren("SELECT * FROM buecher"), /Richtig!/);
    assert.ok(await seite.locator('.nav-aufgaben li[data-nr="1"] .nav-geloest').isVisible(), "als gelöst markiert");
  });

  test("die Vervollständigung bietet Spalten und Anfängerwörter, ohne leere Symbolkästen", async () => {
    await aufgabe(2);
    await eingeben("SELECT titel FROM buecher ORD");
    await seite.keyboard.press("Control+Space");
    await seite.waitForSelector(".cm-tooltip-autocomplete");
    assert.match(await seite.textContent(".cm-tooltip-autocomplete"), /ORDER BY/);
    assert.equal(await seite.locator(".cm-tooltip-autocomplete .cm-completionIcon").count(), 0);
    await seite.keyboard.press("Escape");
    await eingeben("SELECT * FROM buecher PRA");
    await seite.keyboard.press("Control+Space");
    // The list opens (with PRIMARY KEY) once the completions are in; it is read then, not after a
    // fixed while that a slow machine may not get there in.
    const liste = seite.locator(".cm-tooltip-autocomplete");
    await liste.waitFor();
    assert.doesNotMatch(await liste.textContent(), /PRAGMA/);
    await seite.keyboard.press("Escape");
    await eingeben("");
  });

  test("ein Lauf mit Fehler wird nie gelobt und bekommt deutsche Hilfe", async () => {
    await aufgabe(6);
    for (const [sql, hilfe] of [
      ["INSERT INTO mitglieder (name, mail) VALUES ('A', 'a@example.org')", /hat keine Spalte „mail“/],
      ["INSERT INTO mitglieder (name, email) VALUES ('A')", /Du gibst 1 Wert für 2 Spalten an/],
      ["SELECT 'offen", /Anführungszeichen/],
    ]) {
      const text = await ausfuehren(sql);
      assert.match(text, /Deine Anweisung ist nicht gelaufen/, sql);
      assert.doesNotMatch(text, /Richtig/, sql);
      assert.match(await seite.textContent(".sql-fehler"), hilfe, sql);
    }
  });

  test("Änderungen nennen die Zahl der Zeilen; mehrere Anweisungen sagen, welche zählt", async () => {
    await aufgabe(15);
    await ausfuehren("UPDATE buecher SET seiten = seiten WHERE id <= 3; SELECT 1");
    assert.match(await seite.locator(".ergebnis-kopf").first().textContent(), /3 Zeilen geändert/);

    await aufgabe(3);
    const text = await ausfuehren("SELECT 1;\nSELECT titel, jahr FROM buecher WHERE jahr > 1975");
    assert.match(text, /Richtig!/);
    assert.match(text, /2 Anweisungen ausgeführt; geprüft wird nur die letzte/);
  });

  test("der Unterschied zum erwarteten Ergebnis kommt auf Wunsch, ohne die Lösung zu zeigen", async () => {
    await ausfuehren("SELECT titel, jahr FROM buecher");
    assert.equal(await seite.locator(".unterschied li").count(), 0);
    const antwort = seite.waitForResponse((r) => r.url().endsWith("/unterschied"));
    await seite.click("button:has-text('Unterschied zum erwarteten Ergebnis zeigen')");
    const daten = await (await antwort).json();
    assert.equal(daten.success, true);
    await seite.waitForSelector(".unterschied li");
    const saetze = await seite.locator(".unterschied li").allTextContents();
    assert.ok(saetze.some((s) => /zu viel/.test(s)), saetze.join(" | "));
    assert.doesNotMatch(await seite.textContent(".unterschied"), /SELECT|1975/);
  });

  test("eine lange Abfrage lässt sich stoppen, nach ein paar Sekunden mit Hinweis", async () => {
    await aufgabe(15);
    await eingeben("WITH RECURSIVE z(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM z) SELECT count(*) FROM z");
    const antwort = seite.waitForResponse((r) => r.url().endsWith("/query"), { timeout: 20000 });
    await seite.keyboard.press("Control+Enter");
    await seite.waitForSelector("button:has-text('Abfrage stoppen')");
    await seite.waitForSelector(".lauf-hinweis:not([hidden])", { timeout: 10000 });
    assert.match(await seite.textContent(".lauf-hinweis"), /läuft schon länger/);
    await seite.screenshot({ path: bild_pfad("abfrage-laeuft.png") });
    const stopp = seite.waitForResponse((r) => r.url().endsWith("/abfrage-stoppen"));
    await seite.click("button:has-text('Abfrage stoppen')");
    assert.equal((await (await stopp).json()).success, true);
    await antwort;
    await seite.waitForSelector(".ergebnisse:not([aria-busy]) .urteil");
    assert.match(await seite.textContent(".sql-fehler"), /Du hast die Abfrage gestoppt/);
    assert.equal(await seite.isVisible("button:has-text('Abfrage stoppen')"), false);
  });

  test("das Quiz zeigt nichts bei leerer Abgabe, löscht alte Marken und meldet ein gelöstes Quiz", async () => {
    await aufgabe(5);
    await seite.click("button:has-text('Antworten prüfen')");
    assert.match(await seite.textContent(".quiz-auswertung"), /Kreuze zuerst mindestens eine Antwort an/);
    assert.equal(await seite.locator(".quiz-option.fehlt").count(), 0);

    await seite.check(".quiz-option:has-text('filtert Zeilen') input");
    await seite.click("button:has-text('Antworten prüfen')");
    await seite.waitForSelector(".quiz-option.ist-falsch");
    await seite.uncheck(".quiz-option:has-text('filtert Zeilen') input");
    assert.deepEqual((await seite.locator(".quiz-marke").allTextContents()).filter(Boolean), []);

    await seite.check(".quiz-option:has-text('Ohne ORDER BY') input");
    await seite.check(".quiz-option:has-text('DESC') input");
    const gemeldet = seite.waitForResponse((r) => r.url().endsWith("/geloest-setzen"));
    await seite.click("button:has-text('Antworten prüfen')");
    assert.equal((await (await gemeldet).json()).success, true);
    assert.ok(await seite.locator('.nav-aufgaben li[data-nr="5"] .nav-geloest').isVisible());
  });

  test("ein ER-Fehler wird auf Deutsch erklärt und die Zeile markiert", async () => {
    await aufgabe(11);
    const feld = seite.locator(".abschnitt-erd textarea");
    await feld.fill("erDiagram\n    BUCH ||--o{ REZENSION : hat\n    BUCH ||--o{ : hat\n");
    await seite.waitForSelector(".erd-hinweis .urteil-fehler");
    assert.match(await seite.textContent(".erd-hinweis"), /Mermaid versteht Zeile 3 nicht/);
    assert.equal(await seite.textContent(".erd-auszug mark"), "  3      BUCH ||--o{ : hat\n");
    await seite.click("button:has-text('Zeile 3 im Text markieren')");
    const markiert = await feld.evaluate((f) => f.value.slice(f.selectionStart, f.selectionEnd));
    assert.equal(markiert, "    BUCH ||--o{ : hat");
    // The code font must not join the relationship signs into one glyph.
    assert.equal(await feld.evaluate((f) => getComputedStyle(f).fontVariantLigatures), "none");
    await seite.screenshot({ path: bild_pfad("erd-fehler.png") });
    await feld.fill("erDiagram\n    BUCH ||--o{ REZENSION : hat\n");
    await seite.waitForFunction(() => !document.querySelector(".erd-hinweis .urteil-fehler"));
  });

  test("nicht ausgeführtes SQL, die letzte Aufgabe und gelöste Aufgaben überstehen das Neuladen", async () => {
    await aufgabe(2);
    await eingeben("SELECT titel, jahr FROM buech");
    await aufgabe(4);
    await seite.goto(kurs_adresse());
    await seite.waitForSelector(".cm-editor");
    assert.match(await seite.textContent("#aufgabe-titel"), /Autorinnen aus Deutschland/);
    await aufgabe(2);
    assert.equal(await seite.textContent(".cm-content"), "SELECT titel, jahr FROM buech");
    assert.match(await seite.textContent(".entwurf-hinweis"), /Entwurf ist wiederhergestellt/);
    await seite.click("button:has-text('Zuletzt ausgeführte Fassung zurückholen')");
    assert.notEqual(await seite.textContent(".cm-content"), "SELECT titel, jahr FROM buech");

    for (const nr of [1, 3, 5]) assert.ok(await seite.locator(`.nav-aufgaben li[data-nr="${nr}"] .nav-geloest`).isVisible(), `Aufgabe ${nr}`);
    assert.match(await seite.textContent("#fortschritt"), /^3 von 12 gelöst/);
    await seite.goto(runner.adresse + "/");
    assert.match(await seite.textContent(".kurskarte-stand"), /3 von 12\s+Aufgaben gelöst/);
    await seite.screenshot({ path: bild_pfad("kursliste-geloest.png") });
  });

  test("bei 1280×720 bleiben Schema und Editor zugleich im Blick, auch in Aufgabe 1 mit Video", async () => {
    await seite.goto(kurs_adresse() + "#aufgabe-1");
    await seite.waitForSelector(".cm-editor");
    const editor = await seite.locator(".editor").boundingBox();
    assert.ok(editor.y + 60 < 720, `Editor beginnt bei ${editor.y}`);
    await seite.locator(".cm-content").click();
    await seite.screenshot({ path: bild_pfad("aufgabe-1-1280.png") });
    await aufgabe(3);
    await ausfuehren("SELECT * FROM buecher");
    await seite.locator(".cm-content").click();
    const schema = await seite.locator(".schema-panel").boundingBox();
    const feld = await seite.locator(".editor").boundingBox();
    assert.ok(schema.x >= feld.x + feld.width, "Schema neben dem Editor");
    assert.ok(schema.y < 720 && feld.y < 720, "beide im ersten Bild");
    await seite.screenshot({ path: bild_pfad("schema-neben-editor-1280.png") });
  });

  test("die Textaufgabe nennt „Deine Antwort“ nur einmal, Codeblöcke sind per Tastatur erreichbar", async () => {
    await aufgabe(10);
    const text = await seite.textContent(".aufgabe-karte");
    assert.equal(text.split("Deine Antwort").length - 1, 1);
    await seite.click("[data-panel='sql-hilfe']");
    const bloecke = seite.locator("#hilfe-inhalt pre");
    assert.ok(await bloecke.count() > 0);
    assert.equal(await bloecke.first().getAttribute("tabindex"), "0");
    await seite.click("#hilfe-schliessen");
  });

  test("auf dem Telefon bleibt „Lizenz“ sichtbar und breite Tabellen zeigen, dass sie rollen", async () => {
    const telefon = await seite_oeffnen(browser, { breite: 390, hoehe: 844 });
    try {
      await telefon.goto(kurs_adresse() + "#aufgabe-15");
      await telefon.waitForSelector(".cm-editor");
      const lizenz = await telefon.locator("[data-panel='lizenztext']").boundingBox();
      assert.ok(lizenz.x >= 0 && lizenz.x + lizenz.width <= 390, `Lizenz bei ${lizenz.x}+${lizenz.width}`);
      await telefon.click(".cm-content");
      await telefon.keyboard.press("Control+A");
      await telefon.keyboard.insertText("SELECT * FROM buecher");
      await telefon.keyboard.press("Control+Enter");
      await telefon.waitForSelector(".roll-hinweis:not([hidden])");
      assert.ok(await telefon.locator(".ergebnis-rahmen.rechts-mehr").count() === 1);
      await telefon.locator(".ergebnis-block").scrollIntoViewIfNeeded();
      await telefon.screenshot({ path: bild_pfad("telefon-tabelle.png") });
      assert.deepEqual(telefon.fehler, []);
    } finally {
      await telefon.context().close();
    }
  });

  test("ein beiseitegelegter Fortschritt wird genannt", async () => {
    const datei = join(runner.basis, "sql-grundlagen", "sql-grundlagen.json");
    const kurs = JSON.parse(readFileSync(datei, "utf8"));
    kurs.levels.at(-1).aufgaben.push({ titel: "Neu", text: "Eine Aufgabe mehr." });
    writeFileSync(datei, JSON.stringify(kurs, null, 4));
    await seite.goto(runner.adresse + "/");
    await seite.goto(kurs_adresse() + "#aufgabe-1");
    await seite.waitForSelector("#kurs-hinweis:not([hidden])");
    assert.match(await seite.textContent("#kurs-hinweis"), /früheren Antworten.*progress-\d{4}-\d{2}-\d{2}-\d{6}\.db/s);
    await seite.screenshot({ path: bild_pfad("alter-stand.png") });
    assert.deepEqual(seite.fehler, []);
  });
});
