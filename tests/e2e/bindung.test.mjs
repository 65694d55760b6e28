// What keeps a learner's work in its own course and the pages to themselves: two tabs on two
// courses, the Back button across courses, a course whose style sheet, texts and diagrams name
// another address, and a page of another site that tries to frame the course list.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { createServer } from "node:http";
import { cpSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { runner_starten, browser_starten, seite_oeffnen, bild_pfad, text_abwarten, abwarten } from "./umgebung.mjs";

const DEMO = "sql-grundlagen";
const ZWEIT = "zweitkurs";
const FREMD = "fremde-adressen";

let runner;
let browser;
// Another loopback port plays the other site: it records every request it gets.
let fremd;
const fremde_anfragen = [];

function kurs_abwandeln(name, aendern) {
  // Without the learner's progress and the built database: a course folder as its author made it.
  cpSync(join(runner.basis, DEMO), join(runner.basis, name), { recursive: true, filter: (q) => !q.endsWith(".db") });
  const alt = join(runner.basis, name, `${DEMO}.json`);
  const kurs = JSON.parse(readFileSync(alt, "utf8"));
  aendern(kurs);
  writeFileSync(alt, JSON.stringify(kurs, null, 2));
}

async function aufgabe(seite, nr) {
  await seite.click(`.nav-aufgaben li[data-nr="${nr}"] a`);
  await seite.waitForSelector(`.nav-aufgaben li.aktiv[data-nr="${nr}"]`);
}

async function kurs_oeffnen(seite, ordner, nr) {
  await seite.goto(`${runner.adresse}/kurs?ordner=${encodeURIComponent(ordner)}#aufgabe-${nr}`);
  await seite.waitForSelector(`.nav-aufgaben li.aktiv[data-nr="${nr}"]`);
}

const textfeld = ".abschnitt-text textarea";

// Types into the text answer and waits for the save to be answered.
async function tippen_und_speichern(seite, text) {
  const antwort = seite.waitForResponse((r) => r.url().endsWith("/text-speichern"));
  await seite.fill(textfeld, text);
  return (await antwort).status();
}

describe("jede Eingabe bleibt in ihrem Kurs", () => {
  before(async () => {
    runner = await runner_starten();
    kurs_abwandeln(ZWEIT, (k) => { k["kurs-name"] = "Der zweite Kurs"; });
    browser = await browser_starten();
    fremd = createServer((req, res) => {
      fremde_anfragen.push(req.url);
      res.writeHead(200, { "Content-Type": "text/html; charset=utf-8" });
      res.end(`<!DOCTYPE html><title>anderswo</title><iframe id="rahmen" src="${runner.adresse}/"></iframe>`);
    });
    await new Promise((ok) => fremd.listen(0, "127.0.0.1", ok));
  });

  after(async () => {
    await browser?.close();
    await runner?.beenden();
    await new Promise((ok) => (fremd ? fremd.close(ok) : ok()));
  });

  test("zwei Tabs: der ältere Tab speichert nicht in den neueren Kurs und öffnet seinen wieder", async () => {
    const eins = await seite_oeffnen(browser);
    const zwei = await eins.context().newPage();
    await kurs_oeffnen(eins, DEMO, 1);
    await kurs_oeffnen(zwei, ZWEIT, 10);
    const vorher_zwei = await zwei.inputValue(textfeld);

    // The SQL run in the first tab is refused, and so is the text typed there.
    await eins.click(".cm-content");
    await eins.keyboard.press("Control+A");
    await eins.keyboard.insertText("SELECT 42 AS antwort");
    const abfrage = eins.waitForResponse((r) => r.url().endsWith("/query"));
    await eins.keyboard.press("Control+Enter");
    assert.equal((await abfrage).status(), 409);
    await eins.waitForSelector(".kurs-gewechselt");
    assert.match(await eins.textContent(".ergebnisse"), /anderer Kurs geöffnet/);
    await aufgabe(eins, 10);
    assert.equal(await tippen_und_speichern(eins, "Aus dem ersten Tab"), 409);
    // The response is seen here before the page has handled it: wait for the page's word.
    await text_abwarten(eins, ".abschnitt-text .speicherstand", /Nicht gespeichert/);
    assert.equal(await eins.locator(".kurs-gewechselt").count(), 1);
    assert.match(await eins.textContent(".kurs-gewechselt"), /Inzwischen wurde ein anderer Kurs geöffnet/);
    await eins.screenshot({ path: bild_pfad("kurs-gewechselt.png") });

    // One click opens the first course again, with the unsent text, which is then saved there.
    const gespeichert = eins.waitForResponse((r) => r.url().endsWith("/text-speichern") && r.status() === 200);
    await eins.click(".kurs-gewechselt button");
    await gespeichert;
    await eins.waitForSelector(`.nav-aufgaben li.aktiv[data-nr="10"]`);
    assert.equal(await eins.inputValue(textfeld), "Aus dem ersten Tab");
    assert.equal(await eins.locator(".kurs-gewechselt").count(), 0);
    await aufgabe(eins, 1);
    assert.equal(await eins.textContent(".cm-content"), "SELECT 42 AS antwort");

    // The second course never got the first tab's text; the first course has it.
    await zwei.reload();
    await zwei.waitForSelector(textfeld);
    assert.equal(await zwei.inputValue(textfeld), vorher_zwei);
    await kurs_oeffnen(eins, DEMO, 10);
    assert.equal(await eins.inputValue(textfeld), "Aus dem ersten Tab");
    assert.deepEqual(eins.fehler.filter((f) => !/409/.test(f)), []);
    await eins.context().close();
  });

  test("Zurück über zwei Kurse holt den ersten Kurs neu, statt ihn aus dem Verlauf zu zeigen", async () => {
    const seite = await seite_oeffnen(browser, { mitCache: true });
    // Every opening of a course with a progress store prints this line once.
    const oeffnungen = () => runner.konsole().split("Lade den gespeicherten Fortschritt...").length - 1;
    await kurs_oeffnen(seite, DEMO, 10);
    await seite.goto(runner.adresse + "/");
    await seite.click(`.kurskarte a[href*="${ZWEIT}"]`);
    await seite.waitForSelector(".nav-aufgaben li.aktiv");
    const vorher = oeffnungen();
    await seite.goBack();
    await seite.goBack();
    await seite.waitForSelector(textfeld);
    // The runner's output comes through its own pipe, which may be read after the page is seen.
    await abwarten(() => oeffnungen() > vorher, () => "the runner did not open the first course again");
    assert.equal(oeffnungen(), vorher + 1, "the runner opened the first course again");
    assert.equal(await tippen_und_speichern(seite, "Nach zweimal Zurück"), 200);

    await kurs_oeffnen(seite, ZWEIT, 10);
    assert.equal(await seite.inputValue(textfeld), "");
    await kurs_oeffnen(seite, DEMO, 10);
    assert.equal(await seite.inputValue(textfeld), "Nach zweimal Zurück");
    assert.deepEqual(seite.fehler, []);
    await seite.context().close();
  });

  test("Stil, Texte und Diagramme eines Kurses erreichen keine andere Adresse", async () => {
    const ziel = (name) => `http://127.0.0.1:${fremd.address().port}/${name}`;
    kurs_abwandeln(FREMD, (k) => {
      k["custom-css"] = `body:has(#kurs[data-levels*='buecher']) { background-image: url(${ziel("css-bild")}); }\n` +
        `@font-face { font-family: Fremd; src: url(${ziel("css-schrift")}); }\n.aufgabe-text { font-family: Fremd; }\n`;
      const aufgaben = k.levels.flatMap((l) => l.aufgaben);
      aufgaben[10].text += `\n\n![Bild](${ziel("markdown-bild.png")})`;
      aufgaben[10]["erd-nutzereingabe"] =
        `%%{init: {"themeCSS": ".er { background-image: url(${ziel("mermaid-bild")}); }"}}%%\nerDiagram\n    BUCH {\n        int id PK\n    }\n`;
    });
    const seite = await seite_oeffnen(browser);
    await kurs_oeffnen(seite, FREMD, 11);
    await seite.waitForSelector(".erd-bild svg");
    await seite.waitForSelector(".aufgabe-text img");
    // Each load was tried by the page and refused by the policy, and none reached the other port.
    const abgelehnt = (name) => seite.fehler.some((f) => f.includes(ziel(name)) && /Content Security Policy/.test(f));
    for (const name of ["css-bild", "css-schrift", "markdown-bild.png", "mermaid-bild"]) {
      // The browser reports a refusal when it gets to the load.
      await abwarten(() => abgelehnt(name), () => `${name} not refused: ${seite.fehler.join("\n")}`);
    }
    assert.deepEqual(fremde_anfragen, []);
    await seite.context().close();
  });

  test("eine andere Seite kann die Kursliste nicht einrahmen", async () => {
    const seite = await seite_oeffnen(browser);
    const vorher = fremde_anfragen.length;
    await seite.goto(`http://127.0.0.1:${fremd.address().port}/rahmen`);
    assert.equal(fremde_anfragen.length, vorher + 1);
    const rahmen = await (await seite.waitForSelector("#rahmen")).contentFrame();
    const abgelehnt = () => seite.fehler.some((f) => /frame-ancestors/.test(f));
    await abwarten(abgelehnt, () => seite.fehler.join("\n"));
    assert.equal(await rahmen.locator(".kurskarte").count(), 0);
    await seite.context().close();
  });
});
