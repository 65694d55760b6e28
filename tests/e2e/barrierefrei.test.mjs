// The accessibility audit over the course list and the course page in the states a learner
// meets: a verdict, a checked quiz, a diagram with an error, the help panel, a dialog, a phone.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { runner_starten, browser_starten, seite_oeffnen, barrieren_finden, nebeneinander } from "./umgebung.mjs";

// `adresse`: the runner's, given to each state.
async function kursseite(seite, adresse, nr) {
  await seite.goto(`${adresse}/kurs?ordner=sql-grundlagen#aufgabe-${nr}`);
  await seite.waitForSelector("#aufgabe-titel");
}

async function ausfuehren(seite, text) {
  await seite.click(".cm-content");
  await seite.keyboard.press("Control+A");
  await seite.keyboard.insertText(text);
  await seite.keyboard.press("Control+Enter");
  await seite.waitForSelector(".ergebnisse:not([aria-busy]) .urteil");
}

const zustaende = [
  ["die Kursliste", async (s, a) => { await s.goto(a + "/"); }],
  ["eine Aufgabe mit Video", async (s, a) => { await kursseite(s, a, 1); }],
  ["ein Urteil mit Ergebnistabelle und Schema", async (s, a) => {
    await kursseite(s, a, 3);
    await ausfuehren(s, "SELECT titel FROM buecher");
  }],
  ["ein Datenbankfehler", async (s, a) => {
    await kursseite(s, a, 4);
    await ausfuehren(s, "SELECT name FROM autorn");
  }],
  ["ein geprüftes Quiz", async (s, a) => {
    await kursseite(s, a, 5);
    await s.check(".quiz-option:has-text('filtert Zeilen') input");
    await s.click("button:has-text('Antworten prüfen')");
    await s.waitForSelector(".quiz-option.ist-falsch");
  }],
  ["ein ER-Diagramm mit Fehler", async (s, a) => {
    await kursseite(s, a, 11);
    // The last good drawing stays on screen beside the error.
    await s.fill(".abschnitt-erd textarea", "erDiagram\n    BUCH ||--o{ REZENSION : hat\n");
    await s.waitForFunction(() => /REZENSION/.test(document.querySelector(".erd-bild svg")?.textContent ?? ""));
    await s.fill(".abschnitt-erd textarea", "erDiagram\n    BUCH ||--o{ : hat\n");
    await s.waitForSelector(".erd-hinweis .urteil-fehler");
  }],
  ["ein gezeichnetes ER-Diagramm", async (s, a) => {
    await kursseite(s, a, 11);
    await s.fill(".abschnitt-erd textarea", "erDiagram\n    BUCH ||--o{ REZENSION : hat\n    BUCH {\n        int id PK\n    }\n");
    await s.waitForFunction(() => /REZENSION/.test(document.querySelector(".erd-bild svg")?.textContent ?? ""));
  }],
  ["Typnamen im Editor", async (s, a) => {
    await kursseite(s, a, 12);
    await s.click(".cm-content");
    await s.keyboard.insertText("CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT, preis REAL);");
    await s.click(".aufgabe-titelzeile h2");
  }],
  ["das ER-Diagramm der Datenbank", async (s, a) => {
    await kursseite(s, a, 12);
    await s.click(".reiter button:has-text('ER-Diagramm')");
    await s.waitForSelector(".schema-diagramm svg");
  }],
  ["die offene Hilfe", async (s, a) => {
    await kursseite(s, a, 2);
    await s.click("[data-panel='sql-hilfe']");
    await s.waitForSelector("#hilfe-panel:not([hidden])");
  }],
  ["die Rückfrage vor dem Zurücksetzen", async (s, a) => {
    await kursseite(s, a, 2);
    await s.click(".db-zuruecksetzen button");
    await s.waitForSelector("dialog[open]");
  }],
];

// Each width has a runner and a browser of its own, so the two run side by side; within one
// width the states follow each other on the one course.
describe("die Seiten sind ohne Barrieren", { concurrency: nebeneinander }, () => {
  for (const [breite, hoehe] of [[1280, 720], [390, 844]]) {
    describe(`${breite} px`, () => {
      let runner;
      let browser;
      before(async () => {
        runner = await runner_starten();
        browser = await browser_starten();
      });

      after(async () => {
        await browser?.close();
        await runner?.beenden();
      });

      for (const [name, herstellen] of zustaende) {
        test(`${name} (${breite} px)`, async () => {
          const seite = await seite_oeffnen(browser, { breite, hoehe, pruefbar: true });
          try {
            await herstellen(seite, runner.adresse);
            // Mermaid and the result rows draw after the answer; the audit looks at the settled page.
            await seite.waitForFunction(() => !document.querySelector(".ergebnisse[aria-busy]"));
            assert.deepEqual(await barrieren_finden(seite), []);
            assert.deepEqual(seite.fehler, []);
          } finally {
            await seite.context().close();
          }
        });
      }
    });
  }
});
