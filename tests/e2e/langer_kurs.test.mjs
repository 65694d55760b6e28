// A course of 200 tasks in the learner's page: a task far down is reached through the
// navigation, its notes and its mark are saved, the counts follow, and a reload brings them back.
import { test } from "node:test";
import assert from "node:assert/strict";
import { cpSync, readFileSync, writeFileSync } from "node:fs";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { runner_starten, browser_starten, seite_oeffnen, text_abwarten } from "./umgebung.mjs";

const wurzel = resolve(dirname(fileURLToPath(import.meta.url)), "../..");

// Ten levels of twenty tasks, each a copy of one of the demo course's.
function langer_kurs(basis) {
  const ordner = join(basis, "lang");
  cpSync(join(wurzel, "demo", "sql-grundlagen"), ordner, { recursive: true, filter: (q) => !q.endsWith(".db") });
  const datei = join(ordner, "sql-grundlagen.json");
  const kurs = JSON.parse(readFileSync(datei, "utf8"));
  const vorlagen = kurs.levels.flatMap((l) => l.aufgaben);
  kurs.levels = Array.from({ length: 10 }, (_, li) => ({
    titel: `Level ${li + 1}`,
    aufgaben: Array.from({ length: 20 }, (_, ai) => ({ ...vorlagen[(li * 20 + ai) % vorlagen.length], titel: `Aufgabe ${li * 20 + ai + 1} des langen Kurses`, "level-nr": li + 1 })),
  }));
  writeFileSync(datei, JSON.stringify(kurs));
}

test("ein Kurs mit 200 Aufgaben lässt sich durchgehen, und was gespeichert ist, bleibt", { timeout: 60000 }, async (t) => {
  const runner = await runner_starten({ kurse: langer_kurs });
  const browser = await browser_starten();
  t.after(async () => {
    await browser.close();
    await runner.beenden();
  });
  const seite = await seite_oeffnen(browser);
  await seite.goto(`${runner.adresse}/kurs?ordner=lang`);
  await seite.waitForSelector(".nav-aufgaben li.aktiv[data-nr='1']");
  assert.equal(await seite.locator(".nav-aufgaben li[data-nr]").count(), 200);

  await seite.click(".nav-aufgaben li[data-nr='150'] a");
  await seite.waitForSelector(".nav-aufgaben li.aktiv[data-nr='150']");
  assert.equal(await seite.locator(".nav-aufgaben li.aktiv").count(), 1, "only the open task is marked as open");
  assert.equal(await seite.textContent("#aufgabe-titel"), "Aufgabe 150 des langen Kurses");
  assert.match(await seite.textContent(".aufgabe-ort"), /Aufgabe 150 von 200/);

  const notizen = seite.locator(".abschnitt-notizen");
  if (!(await notizen.evaluate((d) => d.open))) await notizen.locator("summary").click();
  await notizen.locator("textarea").fill("Merken: Aufgabe 150");
  await notizen.locator("textarea").blur();
  await seite.click(".verstanden-knopf");
  await seite.ruhe();
  assert.equal(await seite.getAttribute(".nav-aufgaben li[data-nr='150'] .haken", "aria-pressed"), "true");
  assert.equal(await seite.locator(".nav-aufgaben li.verstanden").count(), 1);
  await text_abwarten(seite, "#fortschritt", /· 1 verstanden$/);
  const stand = await seite.textContent("[data-stand='7']");

  await seite.reload();
  await seite.waitForSelector(".nav-aufgaben li.aktiv[data-nr='150']");
  assert.equal(await seite.locator(".abschnitt-notizen textarea").inputValue(), "Merken: Aufgabe 150");
  assert.equal(await seite.getAttribute(".nav-aufgaben li[data-nr='150'] .haken", "aria-pressed"), "true");
  assert.equal(await seite.getAttribute(".verstanden-knopf", "aria-pressed"), "true");
  assert.equal(await seite.locator(".nav-aufgaben li.verstanden").count(), 1);
  assert.equal(await seite.textContent("[data-stand='7']"), stand);
  assert.match(await seite.textContent("#fortschritt"), /· 1 verstanden$/);

  // The keyboard reaches the next task from the page's own link, and the mark in the list moves.
  await seite.focus(".blaettern .knopf-haupt");
  await seite.keyboard.press("Enter");
  await seite.waitForSelector(".nav-aufgaben li.aktiv[data-nr='151']");
  assert.equal(await seite.locator(".nav-aufgaben li.aktiv").count(), 1);
  assert.equal(await seite.locator(".nav-aufgaben a[aria-current]").count(), 1);
  assert.deepEqual(seite.fehler, []);
});
