// A course page left open while the author exports the course again: the next run says one
// thing, open the course again, and offers no reset of the database beside it; opened again,
// the page works on the course as it now is.
import { test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync, rmSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { runner_starten, browser_starten, seite_oeffnen, aufgabe_waehlen, bild_pfad } from "./umgebung.mjs";

async function ausfuehren(seite, sql) {
  await seite.click(".abschnitt-sql .cm-content");
  await seite.keyboard.press("ControlOrMeta+a");
  await seite.keyboard.insertText(sql);
  const antwort = seite.waitForResponse((r) => r.url().endsWith("/query"));
  await seite.getByRole("button", { name: "Ausführen" }).click();
  await antwort;
  return seite.locator(".urteil").first();
}

// What an export does to the folder: the course file written anew, and the database the runner
// built removed (or, with a shipped database, left).
const faelle = [
  { fall: "Kursdatei neu, Datenbank entfernt", db_weg: true },
  { fall: "nur die Kursdatei neu", db_weg: false },
];

for (const { fall, db_weg } of faelle) {
  test(`eine offene Kursseite nach einem neuen Export: ${fall}`, { timeout: 120000 }, async (t) => {
    const runner = await runner_starten();
    const browser = await browser_starten();
    t.after(async () => { await browser.close(); await runner.beenden(); });
    const seite = await seite_oeffnen(browser);
    await seite.goto(`${runner.adresse}/kurs?ordner=sql-grundlagen`);
    await aufgabe_waehlen(seite, 1);
    assert.match(await (await ausfuehren(seite, "SELECT * FROM buecher")).innerText(), /^Richtig!/);

    const ordner = join(runner.basis, "sql-grundlagen");
    const kursdatei = join(ordner, "sql-grundlagen.json");
    const kurs = JSON.parse(readFileSync(kursdatei, "utf8"));
    kurs.levels[0].aufgaben[0].titel = "Alle Bücher, neu";
    writeFileSync(kursdatei, JSON.stringify(kurs));
    if (db_weg) rmSync(join(ordner, kurs["db-name"]));

    const urteil = await ausfuehren(seite, "SELECT * FROM buecher");
    const ausgabe = seite.locator(".abschnitt-sql .werkbank-haupt");
    assert.equal(await urteil.locator(".urteil-titel").innerText(), "Der Kurs wurde inzwischen geändert.");
    // One way on: no reset in the verdict, no word of one anywhere in the result.
    assert.equal(await urteil.getByRole("button").count(), 1);
    assert.doesNotMatch(await ausgabe.innerText(), /zurücksetzen|zurück\b/i);
    if (db_weg) assert.match(await ausgabe.innerText(), /Öffne den Kurs neu/);
    await seite.screenshot({ path: bild_pfad(`neu-exportiert-${db_weg ? "ohne-db" : "kursdatei"}.png`), fullPage: true });

    await Promise.all([seite.waitForNavigation(), urteil.getByTestId("kurs-neu-oeffnen").click()]);
    await aufgabe_waehlen(seite, 1);
    assert.equal(await seite.locator("h1, h2").filter({ hasText: "Alle Bücher, neu" }).count() > 0, true);
    assert.match(await (await ausfuehren(seite, "SELECT * FROM buecher")).innerText(), /^Richtig!/);
    assert.deepEqual(seite.fehler, []);
  });
}
