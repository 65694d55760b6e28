// Task edit → what happens to the learner's work: a teacher changes a course in the builder
// that a learner already works in, exports it again, and the learner's answers stay with their
// tasks in the runner, wherever the tasks went.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { mkdtempSync, mkdirSync, writeFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { builder_starten, browser_starten, runner_im_ordner_starten, seite_oeffnen } from "./umgebung.mjs";

const KURS = "Wanderkurs";
const titel = ["A", "B", "C", "D", "E"];

function kurs_anlegen(basis) {
  const ordner = join(basis, "quelle");
  mkdirSync(join(ordner, "vid"), { recursive: true });
  const aufgabe = (t) => ({ titel: t, text: `Schreibe ${t}.`, videos: [], "text-nutzereingabe": "" });
  writeFileSync(join(ordner, "quelle.json"), JSON.stringify({
    "kurs-name": KURS, "kurz-beschreibung": "Wandern", "db-name": "w.db", "sql-skript": "w.sql",
    levels: [
      { titel: "Eins", beschreibung: "", aufgaben: titel.slice(0, 3).map(aufgabe) },
      { titel: "Zwei", beschreibung: "", aufgaben: titel.slice(3).map(aufgabe) },
    ],
  }, null, 2));
  writeFileSync(join(ordner, "w.sql"), "CREATE TABLE t (x INTEGER);\nINSERT INTO t VALUES (1);\n");
}

describe("Aufgaben ändern, Eingaben der Lernenden behalten", () => {
  let basis, builder, runner, browser, autor, lerner;

  before(async () => {
    basis = mkdtempSync(join(tmpdir(), "aufgaben-ids-"));
    kurs_anlegen(basis);
    builder = await builder_starten(basis);
    runner = await runner_im_ordner_starten(basis);
    browser = await browser_starten();
    autor = await seite_oeffnen(browser);
    lerner = await seite_oeffnen(browser);
  });

  after(async () => {
    await browser?.close();
    await builder?.beenden();
    await runner?.beenden();
    if (basis) rmSync(basis, { recursive: true, force: true });
  });

  async function laden(ordner) {
    await autor.goto(`${builder.adresse}/`);
    await autor.getByTestId(`laden-${ordner}`).click();
    await autor.getByTestId("kopf-kursname").filter({ hasText: KURS }).waitFor();
  }

  async function exportieren() {
    await autor.getByTestId("exportieren").click();
    await autor.getByTestId("export-starten").click();
    await autor.getByTestId("export-erfolg").waitFor({ timeout: 30000 });
    const text = await autor.getByTestId("export-dialog").innerText();
    await autor.getByTestId("export-dialog").getByRole("button", { name: "Schließen" }).click();
    return text;
  }

  // The course page's tasks, as title → the learner's text.
  async function im_kursspieler() {
    await lerner.goto(`${runner.adresse}/kurs?ordner=${KURS}`);
    const levels = JSON.parse(await lerner.locator("#kurs").getAttribute("data-levels"));
    return levels.map((l) => l.aufgaben.map((a) => [a.titel, a["text-nutzereingabe"]]));
  }

  test("der Kurs wird exportiert und die Lernende antwortet in jeder Aufgabe", async () => {
    await laden("quelle");
    await exportieren();
    await im_kursspieler();
    for (let nr = 1; nr <= titel.length; nr++) {
      const antwort = await lerner.request.post(`${runner.adresse}/text-speichern`, {
        data: { aufgaben_nr: nr, text: `Antwort ${titel[nr - 1]}`, ordner: KURS },
      });
      assert.equal(antwort.status(), 200);
    }
    await laden(KURS);
  });

  const faelle = [
    {
      name: "in ein anderes Level verschoben",
      bearbeiten: async () => {
        await autor.getByTestId("navi-aufgabe-3").click();
        await autor.getByLabel("In Level verschieben").selectOption("1");
      },
      erwartet: [["A", "B"], ["D", "E", "C"]],
    },
    {
      name: "zwei Aufgaben vertauscht",
      bearbeiten: async () => {
        await autor.getByTestId("navi-aufgabe-1").click();
        await autor.getByTitle("Nach unten", { exact: true }).click();
      },
      erwartet: [["B", "A"], ["D", "E", "C"]],
    },
  ];
  for (const f of faelle) {
    test(f.name, async () => {
      await f.bearbeiten();
      const dialog = await exportieren();
      assert.match(dialog, /Die Eingaben der Lernenden wandern mit ihren Aufgaben\./);
      const stand = await im_kursspieler();
      assert.deepEqual(stand, f.erwartet.map((l) => l.map((t) => [t, `Antwort ${t}`])));
      await lerner.locator("#kurs-hinweis", { hasText: "Die Eingaben der Lernenden wandern mit ihren Aufgaben." }).waitFor();
    });
  }
});
