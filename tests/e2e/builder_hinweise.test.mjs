// Staged hints and a text task's model answer as the author edits them in the builder's task
// card: entered, reordered and removed there, previewed as the runner renders them, named by the
// check when one is left empty, and written into the course file by the export; a task whose
// hints are all removed again carries no key.
import { test } from "node:test";
import assert from "node:assert/strict";
import { cpSync, mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, dirname } from "node:path";
import { fileURLToPath } from "node:url";
import { browser_starten, builder_starten, bild_pfad, builder_und_browser } from "./umgebung.mjs";

const wurzel = join(dirname(fileURLToPath(import.meta.url)), "..", "..");
const DEMO = "sql-grundlagen";

test("Hinweise und Musterantwort entstehen in der Aufgabenkarte und stehen in der Kursdatei", { timeout: 120000 }, async (t) => {
  const basis = mkdtempSync(join(tmpdir(), "kursbaukasten-hinweise-"));
  cpSync(join(wurzel, "demo", DEMO), join(basis, DEMO), { recursive: true, filter: (q) => !q.endsWith(".db") });
  const vorher = JSON.parse(readFileSync(join(basis, DEMO, `${DEMO}.json`), "utf8"));
  const { builder, browser } = await builder_und_browser(t, basis);
  const seite = await browser.newPage({ viewport: { width: 1400, height: 900 } });
  const seitenfehler = [];
  seite.on("pageerror", (f) => seitenfehler.push(f.message));
  await seite.goto(`${builder.adresse}/`);
  await seite.getByTestId(`laden-${DEMO}`).click();
  await seite.getByTestId("kopf-kursname").filter({ hasText: vorher["kurs-name"] }).waitFor();

  const hinweise = seite.getByTestId("hinweis");
  const beschriftungen = () => seite.locator('[data-testid="hinweise"] label').evaluateAll((l) => l.map((x) => x.firstChild.textContent));
  await seite.getByTestId("navi-aufgabe-1").click();
  for (const text of ["Denk an **SELECT**.", "Hier steht die Form.", "Fast die Lösung."]) {
    await seite.getByTestId("hinweis-neu").click();
    assert.ok(await hinweise.last().evaluate((f) => f === document.activeElement), "the new hint's field has the focus");
    await hinweise.last().fill(text);
  }
  assert.deepEqual(await beschriftungen(), ["Hinweis 1 von 3", "Hinweis 2 von 3", "Hinweis 3 von 3"]);
  await seite.locator('[data-testid="hinweise"] .vorschau strong', { hasText: "SELECT" }).waitFor();
  await seite.getByTestId("hinweise").scrollIntoViewIfNeeded();
  await seite.screenshot({ path: bild_pfad("builder-hinweise.png") });
  // The last two change places; a fourth stays empty for the check to find, then goes.
  await seite.locator('[data-testid="hinweise"] > li').nth(1).getByTitle("Später zeigen").click();
  await seite.getByTestId("hinweis-neu").click();
  await seite.getByTestId("pruefen").click();
  const befund = seite.getByTestId("pruefung").locator(".befunde.hinweise li", { hasText: "Hinweis 4 ist leer" });
  await befund.waitFor({ timeout: 60000 });
  assert.match(await befund.innerText(), /Aufgabe 1/);
  await befund.getByRole("button").click();
  await seite.getByTestId("hinweis-entfernen").last().click();
  assert.deepEqual(await beschriftungen(), ["Hinweis 1 von 3", "Hinweis 2 von 3", "Hinweis 3 von 3"]);

  // Hints given and taken back leave the task as it was.
  await seite.getByTestId("navi-aufgabe-2").click();
  await seite.getByTestId("hinweis-neu").click();
  await hinweise.last().fill("Gleich wieder weg");
  await seite.getByTestId("hinweis-entfernen").click();
  assert.equal(await hinweise.count(), 0);

  // The text task's model answer, with its preview; it goes aside with the text answer and
  // comes back with it.
  const text_nr = vorher.levels.flatMap((l) => l.aufgaben).findIndex((a) => "text-nutzereingabe" in a) + 1;
  await seite.getByTestId(`navi-aufgabe-${text_nr}`).click();
  await seite.getByTestId("text-musterantwort").fill("Ein Schlüssel macht jede Zeile **eindeutig**.");
  await seite.locator(".vorschau strong", { hasText: "eindeutig" }).waitFor();
  await seite.getByTestId("text-an").uncheck();
  assert.equal(await seite.getByTestId("text-musterantwort").count(), 0);
  await seite.getByTestId("text-an").check();
  assert.equal(await seite.getByTestId("text-musterantwort").inputValue(), "Ein Schlüssel macht jede Zeile **eindeutig**.");

  await seite.getByTestId("exportieren").click();
  await seite.getByTestId("export-starten").click();
  await seite.getByTestId("export-erfolg").waitFor({ timeout: 30000 });
  const nachher = JSON.parse(readFileSync(join(basis, vorher["kurs-name"], `${vorher["kurs-name"]}.json`), "utf8"));
  const aufgaben = nachher.levels.flatMap((l) => l.aufgaben);
  assert.deepEqual(aufgaben[0].hinweise, ["Denk an **SELECT**.", "Fast die Lösung.", "Hier steht die Form."]);
  assert.equal(Object.hasOwn(aufgaben[1], "hinweise"), false);
  assert.equal(aufgaben[text_nr - 1]["text-musterantwort"], "Ein Schlüssel macht jede Zeile **eindeutig**.");
  assert.equal(aufgaben.filter((a) => Object.hasOwn(a, "hinweise") || Object.hasOwn(a, "text-musterantwort")).length, 2, "no other task got either key");
  assert.deepEqual(seitenfehler, []);
});
