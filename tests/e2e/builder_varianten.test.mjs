// The builder's check of a course's datasets against typical mistakes, in the page: a course
// whose data never has a price of exactly 2 lets `preis < 2` pass for `preis <= 2`, and the
// check panel names that variant where the task is and counts the variants per task; the
// task's trial run checks them on request.
import { test } from "node:test";
import assert from "node:assert/strict";
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { browser_starten, builder_starten, seite_oeffnen, bild_pfad, builder_und_browser } from "./umgebung.mjs";

const KURS = "Grenzen";
const tabelle = "CREATE TABLE p (id INTEGER PRIMARY KEY, name TEXT, preis REAL);\n";

function kurs_anlegen(basis) {
  const ordner = join(basis, KURS);
  mkdirSync(ordner);
  writeFileSync(join(ordner, "grenzen.sql"), `${tabelle}INSERT INTO p VALUES (1, 'A', 1.5), (2, 'B', 2.5), (3, 'C', 3.5);\n`);
  writeFileSync(join(ordner, "grenzen-pruef.sql"), `${tabelle}INSERT INTO p VALUES (1, 'D', 1.0), (2, 'E', 3.0), (3, 'F', 1.25);\n`);
  writeFileSync(join(ordner, `${KURS}.json`), JSON.stringify({
    "kurs-name": KURS, "kurz-beschreibung": "Preise bis 2 Euro.", "db-name": "grenzen.db", "sql-skript": "grenzen.sql", "pruef-skript": "grenzen-pruef.sql",
    levels: [{ titel: "Filtern", beschreibung: "Zeilen filtern.", aufgaben: [{
      titel: "Bis 2 Euro", text: "Zeige die Produkte, die höchstens 2 Euro kosten.", "sql-nutzereingabe": "", "sql-typ": "SELECT", "level-nr": 1,
      "sql-test": true, "sql-loesung": "SELECT name FROM p WHERE preis <= 2", pruefung: { reihenfolge: "egal" },
    }] }],
  }));
}

test("Prüfen nennt eine Variante, die die Daten nicht erkennen", { timeout: 120000 }, async (t) => {
  const basis = mkdtempSync(join(tmpdir(), "varianten-"));
  kurs_anlegen(basis);
  const { builder, browser } = await builder_und_browser(t, basis);
  const seite = await seite_oeffnen(browser);
  await seite.goto(`${builder.adresse}/`);
  await seite.getByTestId(`laden-${KURS}`).click();
  await seite.getByTestId("pruefen").click();
  const bericht = seite.getByTestId("pruefung");
  await bericht.locator(".meldung.erfolg, .befunde").first().waitFor({ timeout: 60000 });

  const variante = bericht.locator(".befunde.hinweise li.variante");
  assert.equal(await variante.count(), 1, await bericht.innerText());
  assert.match(await variante.innerText(), /Aufgabe 1: Keine Zeile hat preis = 2: `preis < 2` wird ebenso akzeptiert\./);
  assert.equal(await seite.getByTestId("varianten").locator("li").innerText(), "Aufgabe 1: 2 Varianten, 1 nicht erkannt");
  await seite.screenshot({ path: bild_pfad("varianten-01-pruefung.png") });

  // The finding leads to the task, whose trial run checks the variants when asked.
  await variante.getByRole("button").click();
  await seite.getByTestId("probe-varianten-an").check();
  await seite.getByTestId("probelauf").click();
  const probe = seite.getByTestId("probe-varianten");
  await probe.waitFor();
  assert.match(await probe.innerText(), /Abwandlungen der Musterlösung: 2 Varianten, 1 nicht erkannt\.\n+Keine Zeile hat preis = 2: `preis < 2` wird ebenso akzeptiert\./);
  assert.deepEqual(seite.fehler, []);
});
