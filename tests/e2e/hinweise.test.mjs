// Staged hints and model answers on the course page, on a small course made for it: hints open
// one at a time and stay open after a reload; a text task's model answer stays shut until the
// learner's own answer is saved, and after a reload too; course texts are sanitised there as
// everywhere.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { cpSync, readFileSync, writeFileSync } from "node:fs";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { runner_starten, browser_starten, seite_oeffnen, text_abwarten, barrieren_finden, bild_pfad, aufgabe_waehlen } from "./umgebung.mjs";

const wurzel = resolve(dirname(fileURLToPath(import.meta.url)), "../..");

// The quick tour's database and its first task; an empty hint is left out by the page.
function kurs_mit_hinweisen(basis) {
  const ordner = join(basis, "hinweise");
  cpSync(join(wurzel, "demo", "sql-grundlagen"), ordner, { recursive: true, filter: (q) => !q.endsWith(".db") && !q.includes("/vid") });
  const datei = join(ordner, "sql-grundlagen.json");
  const kurs = JSON.parse(readFileSync(datei, "utf8"));
  const erste = kurs.levels[0].aufgaben[0];
  kurs.levels = [{
    titel: "Hinweise",
    aufgaben: [
      { ...erste, videos: [], titel: "Mit Hinweisen", hinweise: ["Denk an **SELECT**.", "  ", "Die Form: `SELECT … FROM …`<img src=\"data:,\" onerror=\"window.boese=1\">", "Fast: `SELECT * FROM …`"] },
      { ...erste, videos: [], titel: "Ohne Hinweise" },
      { titel: "Mit Musterantwort", text: "Erkläre es.", "text-nutzereingabe": "", "text-musterantwort": "Eine **Musterantwort**<script>window.boese=1</script>" },
      { titel: "Ohne Musterantwort", text: "Erkläre es auch.", "text-nutzereingabe": "" },
    ].map((a) => ({ ...a, "level-nr": 1 })),
  }];
  writeFileSync(datei, JSON.stringify(kurs));
}

let runner;
let browser;
let seite;

const aufgabe = (nr) => aufgabe_waehlen(seite, nr);

const hinweis_koepfe = () => seite.locator(".abschnitt-hinweise .hinweis-kopf").allInnerTexts();

describe("Hinweise und Musterantworten", () => {
  before(async () => {
    runner = await runner_starten({ kurse: kurs_mit_hinweisen });
    browser = await browser_starten();
    // Without the page's security policy (the audit needs that), so the sanitiser alone keeps the
    // course's markup from running.
    seite = await seite_oeffnen(browser, { breite: 1280, hoehe: 800, pruefbar: true });
    await seite.goto(`${runner.adresse}/kurs?ordner=hinweise#aufgabe-1`);
    await seite.waitForSelector(".cm-editor");
  });

  after(async () => {
    await browser?.close();
    await runner?.beenden();
  });

  test("Hinweise kommen einzeln, auf Wunsch, und bleiben nach dem Neuladen offen", async () => {
    const knopf = seite.getByTestId("naechster-hinweis");
    assert.deepEqual(await hinweis_koepfe(), []);
    assert.match(await seite.textContent(".abschnitt-hinweise"), /3 Hinweise, einen nach dem anderen/);
    assert.equal(await knopf.innerText(), "Hinweis anzeigen");

    await knopf.click();
    assert.deepEqual(await hinweis_koepfe(), ["Hinweis 1 von 3"]);
    assert.equal((await seite.innerHTML(".hinweis-stufe .markdown")).trim(), "<p>Denk an <strong>SELECT</strong>.</p>");
    assert.ok(await seite.evaluate(() => document.activeElement?.classList.contains("hinweis-stufe")), "the hint just opened has the focus");
    assert.equal(await knopf.innerText(), "Nächster Hinweis");
    await knopf.click();
    assert.deepEqual(await hinweis_koepfe(), ["Hinweis 1 von 3", "Hinweis 2 von 3"]);
    assert.equal(await seite.locator(".hinweis-stufe [onerror]").count(), 0);
    await seite.screenshot({ path: bild_pfad("hinweise.png") });

    await seite.reload();
    await seite.waitForSelector(".cm-editor");
    assert.deepEqual(await hinweis_koepfe(), ["Hinweis 1 von 3", "Hinweis 2 von 3"]);
    await knopf.click();
    assert.deepEqual(await hinweis_koepfe(), ["Hinweis 1 von 3", "Hinweis 2 von 3", "Hinweis 3 von 3"]);
    assert.match(await seite.locator(".hinweis-stufe").last().innerText(), /Fast: SELECT \* FROM/);
    assert.equal(await knopf.isHidden(), true, "no button once every hint is open");
    assert.ok(await seite.evaluate(() => document.activeElement?.classList.contains("hinweis-stufe")));

    await aufgabe(2);
    assert.equal(await seite.locator(".abschnitt-hinweise").count(), 0, "a task without hints shows no such section");
    assert.equal(await seite.evaluate(() => window.boese), undefined);
  });

  test("die Musterantwort öffnet sich erst nach der eigenen, gespeicherten Antwort, auch nach dem Neuladen", async () => {
    await aufgabe(3);
    const muster = seite.locator("details.musterantwort");
    assert.equal(await muster.isHidden(), true);
    assert.match(await seite.textContent(".musterantwort-vorher"), /Sobald deine Antwort gespeichert ist/);

    const feld = seite.locator(".abschnitt-text textarea");
    await feld.fill("Meine eigene Erklärung");
    // Typed is not saved: the answer stays shut until the runner confirmed it.
    assert.equal(await muster.isHidden(), true);
    await text_abwarten(seite, ".abschnitt-text .speicherstand", /^Gespeichert$/);
    assert.equal(await muster.isVisible(), true);
    assert.equal(await seite.locator(".musterantwort-vorher").isHidden(), true);
    assert.equal(await muster.evaluate((d) => d.open), false, "shown, but folded");
    await muster.locator("summary").click();
    assert.equal((await muster.locator(".markdown").innerHTML()).trim(), "<p>Eine <strong>Musterantwort</strong></p>");
    assert.deepEqual(await barrieren_finden(seite), []);
    await seite.screenshot({ path: bild_pfad("musterantwort.png") });

    await seite.reload();
    await seite.waitForSelector(".abschnitt-text textarea");
    assert.equal(await muster.isVisible(), true, "after a reload, for the answer saved before");

    // An answer emptied again takes the model answer back.
    await feld.fill("");
    await text_abwarten(seite, ".abschnitt-text .speicherstand", /^Gespeichert$/);
    assert.equal(await muster.isHidden(), true);
    await seite.reload();
    await seite.waitForSelector(".abschnitt-text textarea");
    assert.equal(await muster.isHidden(), true);

    await aufgabe(4);
    assert.equal(await seite.locator(".musterantwort, .musterantwort-vorher").count(), 0, "nothing promised where there is no model answer");
    assert.deepEqual(seite.fehler, []);
    assert.equal(await seite.evaluate(() => window.boese), undefined);
  });
});
