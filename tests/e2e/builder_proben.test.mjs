// Trying a course's parts in the builder one by one: the second dataset's script on its own
// (its tables, or the statement that fails with its line), and a diagram the author types,
// judged against the task's model as the runner judges a learner's.
import { test } from "node:test";
import assert from "node:assert/strict";
import { mkdirSync, mkdtempSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { seite_oeffnen, bild_pfad, builder_und_browser } from "./umgebung.mjs";

const KURS = "Proben";
const tabelle = "CREATE TABLE k (id INTEGER PRIMARY KEY, name TEXT);\n";
const MUSTER = "erDiagram\n  KUNDE ||--o{ BESTELLUNG : gibt_auf\n  KUNDE { int id PK }\n";

function kurs_anlegen(basis) {
  const ordner = join(basis, KURS);
  mkdirSync(ordner);
  writeFileSync(join(ordner, "proben.sql"), `${tabelle}INSERT INTO k VALUES (1, 'A'), (2, 'B');\n`);
  writeFileSync(join(ordner, "proben-pruef.sql"), `${tabelle}INSERT INTO k VALUES (1, 'C');\n`);
  writeFileSync(join(ordner, `${KURS}.json`), JSON.stringify({
    "kurs-name": KURS, "db-name": "proben.db", "sql-skript": "proben.sql", "pruef-skript": "proben-pruef.sql",
    levels: [{ titel: "Modelle", beschreibung: "", aufgaben: [
      { titel: "Kunden", text: "Zeige alle.", "sql-nutzereingabe": "", "sql-typ": "SELECT", "sql-test": true, "sql-loesung": "SELECT * FROM k", "level-nr": 1 },
      { titel: "Bestellungen", text: "Zeichne.", "erd-nutzereingabe": "erDiagram\n", "erd-loesung": MUSTER, "level-nr": 1 },
    ] }],
  }));
}

// CodeMirror takes typed text, not fill().
async function sql_tippen(seite, testid, text) {
  await seite.locator(`[data-testid="${testid}"] .cm-content`).click();
  await seite.keyboard.press("ControlOrMeta+a");
  await seite.keyboard.insertText(text);
}

async function geladen(t) {
  const basis = mkdtempSync(join(tmpdir(), "proben-"));
  kurs_anlegen(basis);
  const { builder, browser } = await builder_und_browser(t, basis);
  const seite = await seite_oeffnen(browser);
  await seite.goto(`${builder.adresse}/`);
  await seite.getByTestId(`laden-${KURS}`).click();
  await seite.getByTestId("navi-kurs").waitFor();
  return seite;
}

test("das Prüfskript läuft auf Knopfdruck für sich allein", { timeout: 120000 }, async (t) => {
  const seite = await geladen(t);
  await seite.getByTestId("navi-datenbank").click();
  const ergebnis = seite.getByTestId("pruef-skript-probe-ergebnis");
  const faelle = [
    { skript: null, meldung: /^Das Prüfskript läuft fehlerfrei\. Tabellen: k \(1 Zeilen\)\.$/ },
    // The course's own script fails here too, and would stop "Skript ausprobieren" first.
    { skript: `${tabelle}INSERT INTO k VALUES (1, 'C');\n\nINSERT INTO fehlt VALUES (1);\n`, meldung: /^Das Prüfskript bricht bei Anweisung 3 in Zeile 4 ab: no such table: fehlt\nZu Zeile 4 des Prüfskripts$/, kurs_kaputt: true },
  ];
  for (const { skript, meldung, kurs_kaputt } of faelle) {
    if (skript) await sql_tippen(seite, "pruef-skript-editor", skript);
    if (kurs_kaputt) await sql_tippen(seite, "sql-skript-editor", "CREATE TABLE k (;\n");
    await seite.getByTestId("pruef-skript-probe").click();
    await ergebnis.locator(".meldung").waitFor();
    assert.match((await ergebnis.innerText()).trim(), meldung);
    await seite.screenshot({ path: bild_pfad(`proben-pruefskript-${skript ? "fehler" : "gut"}.png`) });
  }
  // The line it names is where the editor goes.
  await ergebnis.getByRole("button", { name: "Zu Zeile 4 des Prüfskripts" }).click();
  assert.equal(await seite.locator('[data-testid="pruef-skript-editor"] .cm-activeLine').innerText(), "INSERT INTO fehlt VALUES (1);");
  // The course's script button still tries its own script first.
  await seite.getByTestId("skript-probe").click();
  await seite.getByTestId("skript-probe-ergebnis").locator(".meldung").waitFor();
  assert.match(await seite.getByTestId("skript-probe-ergebnis").innerText(), /^Das SQL-Skript bricht bei Anweisung 1 in Zeile 1 ab/);
  assert.deepEqual(seite.fehler, []);
});

test("die ER-Karte vergleicht ein getipptes Diagramm mit dem Musterdiagramm", { timeout: 120000 }, async (t) => {
  const seite = await geladen(t);
  await seite.getByTestId("navi-aufgabe-2").click();
  const ergebnis = seite.getByTestId("erd-probe-eigenes-ergebnis");
  const faelle = [
    { erd: MUSTER.replace("KUNDE ||--o{ BESTELLUNG", "Bestellung }o--|| Kunde").replace("KUNDE {", "kunde {"), art: "erfolg", text: /^Dein Diagramm stimmt mit der Musterlösung überein\.$/ },
    { erd: "erDiagram\n  KUNDE ||--|{ BESTELLUNG : gibt_auf\n", art: "teilweise",
      text: /^Noch nicht ganz: 2 Unterschiede zur Musterlösung\.\n+✗\n?„KUNDE“: Das Attribut „id“ fehlt\.\n+✗\n?Beziehung „BESTELLUNG“ – „KUNDE“: Auf der Seite von „BESTELLUNG“ steht „eins oder mehrere“, in der Musterlösung „keins oder mehrere“\.$/ },
    { erd: "kein Diagramm", art: "teilweise", text: /^Noch nicht ganz: ein Unterschied zur Musterlösung\.\n+✗\n?.*Zeile 1/ },
    // A model that cannot be read is the author's fault, said as such.
    { erd: "erDiagram\n", muster: "erDiagram\n  A ||--o{\n", art: "fehler", text: /^Das Diagramm kann nicht geprüft werden\.\n+Das Musterdiagramm ist fehlerhaft: / },
  ];
  for (const { erd, muster, art, text } of faelle) {
    if (muster) await seite.getByTestId("erd-loesung").fill(muster);
    await seite.getByTestId("erd-probe-text").fill(erd);
    await ergebnis.evaluate((e) => e.replaceChildren());
    await seite.getByTestId("erd-probe-eigenes").click();
    const kasten = ergebnis.locator(`.urteil-kasten.urteil-${art}`);
    await kasten.waitFor();
    assert.match((await kasten.innerText()).trim(), text, erd);
    if (art === "teilweise") await ergebnis.screenshot({ path: bild_pfad("proben-erd.png") });
  }
  assert.deepEqual(seite.fehler, []);
});
