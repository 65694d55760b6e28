// Long work of the builder, followed in its page: a script of many thousand lines shows how far
// "Skript ausprobieren", "Prüfen", a task's trial run and the export's check are, each can be
// cancelled, the page says so, and no scratch database is left in the builder's temporary folder.
import { test } from "node:test";
import assert from "node:assert/strict";
import { mkdtempSync, readdirSync, rmSync, statSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { browser_starten, builder_starten, seite_oeffnen, text_abwarten } from "./umgebung.mjs";

// Each INSERT counts a few thousand rows, so the run takes seconds however fast the disk is.
const ZEILEN = 20000;
const SKRIPT = "CREATE TABLE t (n INTEGER);\n" +
  "INSERT INTO t SELECT count(*) FROM (WITH RECURSIVE r(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM r LIMIT 3000) SELECT x FROM r);\n".repeat(ZEILEN - 1);

// The files in the builder's temporary folder, its store of kept builds included.
const dateien = (ordner) => readdirSync(ordner, { recursive: true }).filter((n) => statSync(join(ordner, n)).isFile());

test("lange Läufe im Kursbaukasten zeigen ihren Stand und lassen sich abbrechen", { timeout: 120000 }, async (t) => {
  const basis = mkdtempSync(join(tmpdir(), "kursbaukasten-lauf-"));
  const probe_tmp = mkdtempSync(join(tmpdir(), "kursbaukasten-probe-"));
  const builder = await builder_starten(basis, { env: { ...process.env, TMPDIR: probe_tmp } });
  const browser = await browser_starten();
  t.after(async () => {
    await browser.close();
    await builder.beenden();
    rmSync(basis, { recursive: true, force: true });
    rmSync(probe_tmp, { recursive: true, force: true });
  });
  const seite = await seite_oeffnen(browser);
  await seite.goto(`${builder.adresse}/`);
  await seite.getByTestId("neuer-kurs").click();
  await seite.getByTestId("kurs-name").fill("Zaehlen");
  await seite.getByTestId("navi-datenbank").click();
  await seite.getByTestId("sql-datei").setInputFiles({ name: "zaehlen.sql", mimeType: "application/sql", buffer: Buffer.from(SKRIPT) });

  // Shows the run's count after half a second, cancels it and waits until `ergebnis` says so.
  const abbrechen = async (ergebnis, muster) => {
    await text_abwarten(seite, "[data-testid=lauf-stand]", /^Skript läuft … [1-9][\d.]* von 20\.000 Anweisungen$/);
    assert.ok(dateien(probe_tmp).length > 0, "the run builds in the builder's temporary folder");
    await seite.getByTestId("lauf-abbrechen").click();
    await text_abwarten(seite, ergebnis, muster);
    assert.equal(await seite.getByTestId("lauf-stand").count(), 0);
    assert.deepEqual(dateien(probe_tmp), [], "a cancelled run leaves nothing behind, and keeps no build");
  };

  await seite.getByTestId("skript-probe").click();
  await abbrechen("[data-testid=skript-probe-ergebnis]", /^Das Ausprobieren wurde abgebrochen\.$/);

  await seite.getByTestId("pruefen").click();
  await abbrechen("[data-testid=pruefung] [data-testid=lauf-abgebrochen]", /^Die Prüfung wurde abgebrochen\.$/);

  await seite.getByTestId("navi-aufgabe-1").click();
  await seite.getByTestId("probelauf").click();
  await abbrechen("[data-testid=probe-ergebnis]", /^Der Probelauf wurde abgebrochen\.$/);

  await seite.getByTestId("exportieren").click();
  await abbrechen("dialog.modal", /^Export abgebrochen\s*Die Prüfung wurde abgebrochen\. Es wurde nichts exportiert\.\s*OK$/);
  assert.deepEqual(readdirSync(basis), [], "nothing was exported");
  assert.deepEqual(seite.fehler, []);
});
