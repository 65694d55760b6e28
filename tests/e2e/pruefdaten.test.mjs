// An author builds a course with a second dataset, check rules, a model ER diagram and
// exports it; a learner solves part of it in the runner (a hard-coded answer is caught there),
// saves the progress report, and the teacher opens it in the builder's class overview.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { existsSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { runner_starten, builder_starten, browser_starten, seite_oeffnen, bild_pfad } from "./umgebung.mjs";

const KURS = "Prüfkurs";
const SKRIPT = "CREATE TABLE buch (id INTEGER PRIMARY KEY, titel TEXT, autor TEXT, preis REAL);\n"
  + "INSERT INTO buch VALUES (1, 'Emil und die Detektive', 'Kästner', 8.5), (2, 'Momo', 'Ende', 12.25), (3, 'Das doppelte Lottchen', 'Kästner', 9.0);\n";
const PRUEF = "CREATE TABLE buch (id INTEGER PRIMARY KEY, titel TEXT, autor TEXT, preis REAL);\n"
  + "INSERT INTO buch VALUES (1, 'Pünktchen und Anton', 'Kästner', 7.0), (2, 'Krabat', 'Preußler', 10.0), (3, 'Fabian', 'Kästner', 11.0);\n";
const MODELL = "erDiagram\n  AUTOR ||--o{ BUCH : schreibt\n  AUTOR { int id PK\n string name }\n  BUCH { int id PK\n int autor_id FK\n string titel }\n";
const NUR_DIESE = "Deine Abfrage liefert nur für diese Daten das richtige Ergebnis – sie muss für alle Daten stimmen, z. B. ohne feste Werte.";

let runner;
let builder;
let browser;
let bericht_datei;

async function sql_tippen(seite, testid, text) {
  await seite.locator(`[data-testid="${testid}"] .cm-content`).click();
  await seite.keyboard.press("ControlOrMeta+a");
  await seite.keyboard.insertText(text);
}

describe("zweiter Datensatz, Prüfregeln, ER-Modell und Bericht", () => {
  before(async () => {
    runner = await runner_starten();
    builder = await builder_starten(runner.basis);
    browser = await browser_starten();
  });

  after(async () => {
    await browser?.close();
    await builder?.beenden();
    await runner?.beenden();
  });

  test("der Kurs entsteht im Baukasten", async () => {
    const autor = await seite_oeffnen(browser);
    await autor.goto(builder.adresse + "/");
    await autor.getByTestId("neuer-kurs").click();
    await autor.getByTestId("kurs-name").fill(KURS);
    await autor.getByTestId("navi-datenbank").click();
    await sql_tippen(autor, "sql-skript-editor", SKRIPT);
    // Trying the scripts runs the second one too and names its failing statement.
    const probe = autor.getByTestId("skript-probe-ergebnis").locator(".meldung");
    await autor.getByTestId("pruef-datei").setInputFiles({ name: "kaputt.sql", mimeType: "application/sql", buffer: Buffer.from("CREATE TABLE buch (x);\nINSERT INTO buch VALUES (1 2);\n") });
    await autor.locator("[data-testid=pruef-skript-editor] .cm-content", { hasText: "(1 2)" }).waitFor();
    await autor.getByTestId("skript-probe").click();
    await probe.filter({ hasText: "Das Prüfskript bricht bei Anweisung 2 in Zeile 2 ab" }).waitFor();
    // The second script from a file: it keeps the file's name.
    await autor.getByTestId("pruef-datei").setInputFiles({ name: "andere-daten.sql", mimeType: "application/sql", buffer: Buffer.from(PRUEF) });
    await autor.locator("[data-testid=pruef-skript-editor] .cm-content", { hasText: "Pünktchen und Anton" }).waitFor();
    await autor.getByTestId("skript-probe").click();
    await probe.filter({ hasText: "Auch das Prüfskript läuft fehlerfrei." }).waitFor();

    // 1: the books of one author, in order and with the column's name.
    await autor.getByTestId("navi-aufgabe-1").click();
    await autor.getByTestId("aufgabe-titel").fill("Bücher von Kästner");
    await autor.getByTestId("aufgabe-text").fill("Alle Titel von Kästner, alphabetisch, als Spalte `titel`.");
    await sql_tippen(autor, "sql-loesung", "SELECT titel FROM buch WHERE autor = 'Kästner' ORDER BY titel;");
    await autor.getByTestId("pruefung-reihenfolge").selectOption("streng");
    await autor.getByTestId("pruefung-spaltennamen").selectOption("streng");
    // The trial run judges as the runner will: the hard-coded answer fails on the second dataset.
    await sql_tippen(autor, "probe-sql", "SELECT 'Das doppelte Lottchen' AS titel UNION ALL SELECT 'Emil und die Detektive';");
    await autor.getByTestId("probelauf").click();
    const urteil = autor.getByTestId("probe-ergebnis").getByTestId("probe-urteil");
    await urteil.filter({ hasText: NUR_DIESE }).waitFor();
    assert.equal(JSON.parse(await urteil.getAttribute("data-test")).allgemein, false);
    await sql_tippen(autor, "probe-sql", "SELECT titel AS Titel FROM buch WHERE autor = 'Kästner' ORDER BY titel DESC;");
    await autor.getByTestId("probelauf").click();
    await urteil.filter({ hasText: "hier zählt ihre Reihenfolge" }).waitFor();
    await autor.getByTestId("probe-ergebnis").scrollIntoViewIfNeeded();
    await autor.screenshot({ path: bild_pfad("pruefregeln-baukasten.png") });

    // 2: an average, compared to two decimal places.
    await autor.getByTestId("neue-aufgabe-1").click();
    await autor.getByTestId("aufgabe-titel").fill("Durchschnittspreis");
    await autor.getByTestId("aufgabe-text").fill("Der mittlere Preis aller Bücher.");
    await sql_tippen(autor, "sql-loesung", "SELECT avg(preis) FROM buch;");
    await autor.getByTestId("pruefung-nachkommastellen").fill("2");

    // 3: an ER diagram with a model.
    await autor.getByTestId("neue-aufgabe-1").click();
    await autor.getByTestId("aufgabe-titel").fill("Autoren und Bücher");
    await autor.getByTestId("aufgabe-text").fill("Zeichne Autor und Buch.");
    await autor.getByTestId("sql-an").uncheck();
    await autor.getByTestId("erd-an").check();
    await autor.getByTestId("erd-loesung").fill(MODELL);

    await autor.getByTestId("exportieren").click();
    await autor.getByTestId("export-starten").click();
    await autor.getByTestId("export-erfolg").waitFor({ timeout: 30000 });
    await autor.getByTestId("export-dialog").getByRole("button", { name: "Schließen" }).click();

    const ordner = join(runner.basis, KURS);
    const kurs = JSON.parse(readFileSync(join(ordner, `${KURS}.json`), "utf8"));
    assert.equal(kurs["pruef-skript"], "andere-daten.sql");
    assert.equal(readFileSync(join(ordner, kurs["pruef-skript"]), "utf8"), PRUEF);
    const [a1, a2, a3] = kurs.levels[0].aufgaben;
    assert.deepEqual(a1.pruefung, { reihenfolge: "streng", spaltennamen: "streng" });
    assert.deepEqual(a2.pruefung, { nachkommastellen: 2 });
    assert.equal(a3["erd-loesung"], MODELL);
    assert.deepEqual(autor.fehler, []);
    await autor.close();
  });

  test("im Kursspieler fällt die feste Antwort auf, der Rest wird teils gelöst", async () => {
    const seite = await seite_oeffnen(browser);
    await seite.goto(runner.adresse + "/kurs?ordner=" + encodeURIComponent(KURS));
    await seite.waitForSelector(".cm-editor");
    assert.equal(await seite.getByTestId("regel-zeile").innerText(), "Reihenfolge der Zeilen zählt · Spaltennamen zählen");
    const ausfuehren = async (sql) => {
      await seite.click(".cm-content");
      await seite.keyboard.press("Control+A");
      await seite.keyboard.insertText(sql);
      const query = seite.waitForResponse((r) => r.url().endsWith("/query"));
      await seite.keyboard.press("Control+Enter");
      const antwort = await (await query).json();
      // The page takes the answer after the test has seen it, and ignores a run asked for
      // before that: the next run waits for this one's verdict.
      await seite.waitForSelector(".ergebnisse:not([aria-busy]) .urteil");
      return antwort;
    };
    let antwort = await ausfuehren("SELECT 'Das doppelte Lottchen' AS titel UNION ALL SELECT 'Emil und die Detektive'");
    assert.equal(antwort.test.allgemein, false);
    await seite.locator(".urteil", { hasText: NUR_DIESE }).waitFor();
    await seite.locator(".abschnitt-sql").screenshot({ path: bild_pfad("nur-diese-daten.png") });
    antwort = await ausfuehren("SELECT titel FROM buch WHERE autor = 'Kästner' ORDER BY titel");
    assert.deepEqual(antwort.test, { spalten: true, zeilen: true, erfolgreich: true, allgemein: true });

    await seite.click('.nav-aufgaben li[data-nr="2"] a');
    await seite.waitForSelector('.nav-aufgaben li.aktiv[data-nr="2"]');
    assert.equal(await seite.getByTestId("regel-zeile").innerText(), "Auf 2 Nachkommastellen gerundet");
    // The mean to two places, written out: right here, not on the other rows.
    antwort = await ausfuehren("SELECT 9.92");
    assert.deepEqual([antwort.test.erfolgreich, antwort.test.allgemein], [false, false]);
    antwort = await ausfuehren("SELECT round(avg(preis), 2) FROM buch");
    assert.deepEqual([antwort.test.erfolgreich, antwort.test.allgemein], [true, true]);

    await seite.click('.nav-aufgaben li[data-nr="3"] a');
    await seite.waitForSelector('.nav-aufgaben li.aktiv[data-nr="3"]');
    assert.equal(await seite.getByTestId("regel-zeile").count(), 0);
    await seite.locator(".abschnitt-erd textarea").fill("erDiagram\n  AUTOR ||--o{ BUCH : schreibt\n  AUTOR { int id PK\n string name }\n  BUCH { int id PK\n string titel }\n");
    const pruefung = seite.waitForResponse((r) => r.url().endsWith("/diagramm-pruefen"));
    await seite.getByTestId("diagramm-pruefen").click();
    await pruefung;
    await seite.locator(".erd-pruefung .urteil", { hasText: "ein Unterschied" }).waitFor();
    await seite.ruhe();

    await seite.goto(runner.adresse + "/");
    await seite.locator(".kurskarte", { hasText: KURS }).getByTestId("bericht").click();
    await seite.getByTestId("bericht-name").fill("Lena");
    const laden = seite.waitForEvent("download");
    await seite.getByTestId("bericht-los").click();
    bericht_datei = await (await laden).path();
    const html = readFileSync(bericht_datei, "utf8");
    assert.match(html, /Bücher von Kästner<\/h3>\s*<span class="stand stand-ja">✓ gelöst/);
    assert.match(html, /Durchschnittspreis<\/h3>\s*<span class="stand stand-ja">✓ gelöst/);
    assert.match(html, /Autoren und Bücher<\/h3>\s*<span class="stand stand-nein">nicht gelöst/);
    // The second dataset lies out of the learner's view, beside the runner's own copies.
    assert.ok(existsSync(join(runner.basis, KURS, ".urstand", "andere-daten.sql.db")));
    assert.deepEqual(seite.fehler, []);
    await seite.close();
  });

  test("die Klassenübersicht zeigt den Bericht", async () => {
    const lehrer = await seite_oeffnen(browser);
    await lehrer.goto(builder.adresse + "/");
    await lehrer.getByTestId("klassen-uebersicht").click();
    await lehrer.getByTestId("klassen-berichte").setInputFiles(bericht_datei);
    const tabelle = lehrer.getByTestId("klassen-tabelle");
    await lehrer.waitForFunction(() => document.querySelectorAll("[data-testid=klassen-tabelle] thead th").length === 2);
    assert.match((await tabelle.locator("thead th").allTextContents())[1], /^Lena2\/3 gelöst$/);
    await tabelle.getByRole("button", { name: /^Lena, Aufgabe 1:/ }).click();
    assert.match(await lehrer.getByTestId("klassen-einzelheiten").textContent(), /SELECT titel FROM buch WHERE autor = 'Kästner' ORDER BY titel/);
    await lehrer.screenshot({ path: bild_pfad("pruefkurs-klasse.png"), fullPage: true });
    assert.deepEqual(lehrer.fehler, []);
    await lehrer.close();
  });
});
