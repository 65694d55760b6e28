// A learner checks an ER diagram against the model, then saves a progress report from the
// course list; the teacher opens that report, and the course folder itself, in the builder's
// class overview and reads the learner's SQL there.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { runner_starten, builder_starten, browser_starten, seite_oeffnen, bild_pfad, aufgabe_waehlen } from "./umgebung.mjs";

let runner;
let builder;
let browser;
let seite;
let bericht_datei;

const ER_NR = 11;
const SQL = "SELECT titel, jahr FROM buecher";

const aufgabe = (nr) => aufgabe_waehlen(seite, nr);

async function pruefen() {
  const antwort = seite.waitForResponse((r) => r.url().endsWith("/diagramm-pruefen"));
  await seite.getByTestId("diagramm-pruefen").click();
  await antwort;
  // The verdict of the check before stays until the page has taken this answer; its button is
  // off until then.
  await seite.waitForSelector("[data-testid=diagramm-pruefen]:enabled");
  await seite.waitForSelector(".erd-pruefung .urteil");
  return seite.textContent(".erd-pruefung");
}

describe("ER-Diagramm prüfen und Fortschrittsbericht", () => {
  before(async () => {
    runner = await runner_starten();
    browser = await browser_starten();
    seite = await seite_oeffnen(browser);
  });

  after(async () => {
    await browser?.close();
    await builder?.beenden();
    await runner?.beenden();
  });

  test("das Diagramm wird mit der Musterlösung verglichen", async () => {
    await seite.goto(runner.adresse + "/kurs?ordner=sql-grundlagen");
    await seite.waitForSelector(".cm-editor");
    await seite.click(".cm-content");
    await seite.keyboard.press("Control+A");
    await seite.keyboard.insertText(SQL);
    const query = seite.waitForResponse((r) => r.url().endsWith("/query"));
    await seite.keyboard.press("Control+Enter");
    await query;

    await aufgabe(ER_NR);
    const erd = seite.locator(".abschnitt-erd textarea");
    await erd.fill("erDiagram\n  BUCH ||--|{ rezension : hat\n  BUCH { int id PK\n string titel }\n"
      + "  REZENSION { int id\n int buch_id FK\n int sterne }\n");
    const text = await pruefen();
    assert.match(text, /3 Unterschiede/);
    assert.match(text, /„id“ sollte als Primärschlüssel \(PK\) markiert sein/);
    assert.match(text, /Das Attribut „kommentar“ fehlt/);
    assert.match(text, /Auf der Seite von „rezension“ steht „eins oder mehrere“, in der Musterlösung „keins oder mehrere“/);
    await seite.locator(".abschnitt-erd").screenshot({ path: bild_pfad("diagramm-pruefen.png") });

    await erd.fill("erDiagram\n  REZENSION }o--|| Buch : gehoert_zu\n  buch { integer ID pk\n text Titel }\n"
      + "  REZENSION { int id PK\n int buch_id FK\n int sterne\n text kommentar }\n");
    assert.match(await pruefen(), /stimmt mit der Musterlösung überein/);

    await erd.fill("graph TD\n  A --> B\n");
    assert.match(await pruefen(), /noch kein lesbares ER-Diagramm.*Zeile 1/);
    await erd.fill("erDiagram\n  REZENSION }o--|| BUCH : hat\n  BUCH { int id PK\n string titel }\n"
      + "  REZENSION { int id PK\n int buch_id FK\n int sterne\n string kommentar }\n");
    await seite.click(".abschnitt-notizen summary");
    const notiz = seite.waitForResponse((r) => r.url().endsWith("/notizen-speichern"));
    await seite.getByLabel("Nur für dich – wird automatisch gespeichert").fill("Kardinalitäten nochmal üben");
    await seite.keyboard.press("Tab");
    await notiz;
    // A task with only a text answer, answered: nothing judges it, so it counts as answered.
    await aufgabe(10);
    await seite.fill(".abschnitt-text textarea", "UPDATE ändert vorhandene Zeilen.");
    await aufgabe(ER_NR);
    await seite.ruhe();
  });

  test("der Bericht aus der Kursliste ist eine eigenständige Datei im Kursordner", async () => {
    await seite.goto(runner.adresse + "/");
    await seite.locator(".kurskarte").getByTestId("bericht").click();
    await seite.getByTestId("bericht-name").fill("Anna <b>Test</b>");
    await seite.getByTestId("bericht-notizen").check();
    const laden = seite.waitForEvent("download");
    await seite.getByTestId("bericht-los").click();
    const download = await laden;
    assert.match(download.suggestedFilename(), /^Fortschritt – Anna .*SQL-Grundlagen.*\.html$/);
    bericht_datei = await download.path();
    await seite.waitForFunction(() => /Gespeichert im Kursordner/.test(document.querySelector("[data-testid=bericht-meldung]")?.textContent));

    const html = readFileSync(bericht_datei, "utf8");
    assert.equal(readFileSync(join(runner.basis, "sql-grundlagen", "fortschritt-bericht.html"), "utf8"), html);
    assert.match(html, /SQL-Grundlagen – Die Stadtbibliothek/);
    assert.match(html, /Anna &lt;b&gt;Test&lt;\/b&gt;/, "name escaped");
    assert.ok(!html.includes("<b>Test</b>"));
    assert.match(html, /SELECT titel, jahr FROM buecher/);
    assert.match(html, /Alle Bücher<\/h3>\s*<span class="stand stand-nein">nicht gelöst/, "a wrong query leaves its task unsolved");
    assert.match(html, /Rezensionen<\/h3>\s*<span class="stand stand-ja">✓ gelöst/, "the matching diagram solved its task");
    assert.match(html, /INSERT oder UPDATE\?<\/h3>\s*<span class="stand stand-ja">✓ beantwortet/, "a text answer counts as answered");
    assert.match(html, /DELETE ohne WHERE<\/h3>\s*<span class="stand stand-offen">noch nicht beantwortet/, "a free quiz left empty");
    assert.match(html, /<p class="summe">1 von 12 Aufgaben gelöst · 1 von 3 offenen Fragen beantwortet<\/p>/);
    assert.match(html, /Kardinalitäten nochmal üben/, "notes when asked for");
    assert.match(html, /<img src="data:image\/svg\+xml;base64,/, "drawing of the ER diagram");
    assert.doesNotMatch(html, /<script|<link|src="(?!data:)|href=|@import|url\(/i, "nothing loaded from elsewhere");

    const leser = await seite_oeffnen(browser);
    await leser.setContent(html);
    assert.equal(await leser.locator(".aufgabe").count(), 15);
    assert.ok(await leser.locator(".zeichnung img").evaluate((img) => img.complete && img.naturalWidth > 0), "the drawing shows");
    await leser.screenshot({ path: bild_pfad("bericht.png"), fullPage: true });
    assert.deepEqual(leser.fehler, []);
    await leser.close();
  });

  test("die Klassenübersicht des Baukastens zeigt Bericht und Kursordner", async () => {
    builder = await builder_starten(runner.basis);
    const lehrer = await seite_oeffnen(browser);
    await lehrer.goto(builder.adresse + "/");
    await lehrer.getByTestId("klassen-uebersicht").click();
    await lehrer.getByTestId("klassen-berichte").setInputFiles(bericht_datei);
    // The report is read in the page and the folder by the builder: one after the other, so
    // that the columns come in a known order.
    await lehrer.waitForFunction(() => document.querySelectorAll("[data-testid=klassen-tabelle] thead th").length === 2);
    await lehrer.getByTestId("klasse-ordner-sql-grundlagen").click();
    const tabelle = lehrer.getByTestId("klassen-tabelle");
    await lehrer.waitForFunction(() => document.querySelectorAll("[data-testid=klassen-tabelle] thead th").length === 3);
    const koepfe = await tabelle.locator("thead th").allTextContents();
    assert.match(koepfe[1], /^Anna <b>Test<\/b>1\/12 gelöst$/);
    assert.match(koepfe[2], /^sql-grundlagen/);
    assert.equal(await tabelle.locator("tbody tr").count(), 15);

    for (const [wer, nr, stand, marke] of [
      ["Anna <b>Test</b>", 1, "nicht gelöst", "✗"], ["Anna <b>Test</b>", 10, "beantwortet", "✓"], ["Anna <b>Test</b>", 9, "noch nicht beantwortet", "–"],
      ["sql-grundlagen", ER_NR, "gelöst", "✓"], ["sql-grundlagen", 10, "beantwortet", "✓"],
    ]) {
      const zelle = tabelle.getByRole("button", { name: `${wer}, Aufgabe ${nr}: ${stand}`, exact: true });
      assert.equal(await zelle.count(), 1, `${wer} ${nr}`);
      assert.equal((await zelle.textContent()).slice(0, 1), marke, `${wer} ${nr}`);
    }
    await tabelle.getByRole("button", { name: /^Anna <b>Test<\/b>, Aufgabe 1:/ }).click();
    const details = lehrer.getByTestId("klassen-einzelheiten");
    assert.match(await details.textContent(), /SELECT titel, jahr FROM buecher/);
    await tabelle.getByRole("button", { name: new RegExp(`^sql-grundlagen, Aufgabe ${ER_NR}:`) }).click();
    assert.match(await details.textContent(), /REZENSION \}o--\|\| BUCH : hat/);
    assert.doesNotMatch(await details.textContent(), /Kardinalitäten nochmal üben/, "notes stay with the learner");
    await lehrer.screenshot({ path: bild_pfad("klassenuebersicht.png"), fullPage: true });
    assert.deepEqual(lehrer.fehler, []);
  });

  test("die Seiten melden keine Fehler", () => {
    assert.deepEqual(seite.fehler, []);
  });
});
