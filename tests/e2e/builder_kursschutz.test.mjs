// What keeps an author's course whole, in the builder's page: the check stops a course with a
// broken script or solution before anything is written, the trial run gives the runner's own
// verdicts on the shared case table, a draft outlives a closed tab, deleted tasks come back,
// tasks travel as files between courses, and names no system takes are refused in the page.
import { test } from "node:test";
import assert from "node:assert/strict";
import { mkdtempSync, readFileSync, readdirSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, dirname } from "node:path";
import { fileURLToPath } from "node:url";
import { browser_starten, builder_starten, seite_oeffnen, bild_pfad, builder_und_browser } from "./umgebung.mjs";

const wurzel = join(dirname(fileURLToPath(import.meta.url)), "..", "..");
const FAELLE = JSON.parse(readFileSync(join(wurzel, "tests", "faelle", "urteile.json"), "utf8"));

// CodeMirror takes typed text, not fill(); insertText keeps its auto-closing brackets out.
async function sql_tippen(seite, testid, text) {
  await seite.locator(`[data-testid="${testid}"] .cm-content`).click();
  await seite.keyboard.press("ControlOrMeta+a");
  if (text) await seite.keyboard.insertText(text);
  else await seite.keyboard.press("Delete");
}

const bild = (seite, name) => seite.screenshot({ path: bild_pfad(`kursschutz-${name}.png`) });

test("der Kursbaukasten schützt den Kurs des Autors", { timeout: 240000 }, async (t) => {
  const basis = mkdtempSync(join(tmpdir(), "kursschutz-"));
  const { builder, browser } = await builder_und_browser(t, basis);
  let seite = await seite_oeffnen(browser);
  const kontext = seite.context();

  await t.test("Prüfen hält einen Kurs mit kaputtem Skript und kaputter Lösung auf", async () => {
    await seite.goto(`${builder.adresse}/`);
    await seite.getByTestId("neuer-kurs").click();
    await seite.getByTestId("kurs-name").fill("Kaputt");
    await seite.getByTestId("navi-datenbank").click();
    await sql_tippen(seite, "sql-skript-editor", "CREATE TABLE t (a, b);\nINSERT INTO t VALUES (1, 'a');\nINSERT INTO t VALUES (2 'b');\n");
    await seite.getByTestId("navi-aufgabe-1").click();
    await seite.getByTestId("aufgabe-titel").fill("Alles");
    await seite.getByTestId("aufgabe-text").fill("Zeige alles.");
    await sql_tippen(seite, "sql-loesung", "SELECT * FROM gibtsnicht;");

    await seite.getByTestId("exportieren").click();
    const dialog = seite.getByTestId("export-dialog");
    await dialog.waitFor();
    const fehler = dialog.locator(".befunde.fehler li");
    assert.equal(await fehler.count(), 1, await dialog.innerText());
    assert.match(await fehler.innerText(), /Das SQL-Skript bricht bei Anweisung 3 in Zeile 3 ab: near "'b'": syntax error/);
    assert.equal(await seite.getByTestId("export-starten").count(), 0, "kein Export, solange ein Fehler offen ist");
    await bild(seite, "01-skriptfehler");
    // The finding leads to the line.
    await fehler.getByRole("button").click();
    await seite.locator("[data-testid=sql-skript-editor] .cm-activeLine", { hasText: "INSERT INTO t VALUES (2 'b');" }).waitFor();

    await sql_tippen(seite, "sql-skript-editor", "CREATE TABLE t (a, b);\nINSERT INTO t VALUES (1, 'a');\nINSERT INTO t VALUES (2, 'b');\n");
    await seite.getByTestId("exportieren").click();
    await dialog.waitFor();
    assert.match(await fehler.innerText(), /Aufgabe 1: Die Musterlösung bricht ab: OperationalError\('no such table: gibtsnicht'\)/);
    assert.equal(await fehler.count(), 1);
    await bild(seite, "02-loesungsfehler");
    await dialog.getByRole("button", { name: "Schließen" }).click();
    assert.deepEqual(readdirSync(basis), [], "nichts geschrieben");
  });

  await t.test("Namen, die ein System nicht nimmt, meldet die Seite vor dem Senden", async () => {
    await seite.getByTestId("navi-kurs").click();
    const meldung = seite.getByTestId("kursname-meldung");
    for (const [name, text] of [["x".repeat(400), /ist zu lang \(400 Bytes/], ["Kurs?", /darf kein „\?“ enthalten/], ["NUL", /für ein Gerät reserviert/], ["Kurs.", /nicht auf einen Punkt/]]) {
      await seite.getByTestId("kurs-name").fill(name);
      await meldung.filter({ hasText: text }).waitFor();
    }
    await seite.getByTestId("kurs-name").fill("Kaputt");
    await meldung.filter({ hasText: "Exportiert wird in den Ordner „Kaputt“" }).waitFor();
  });

  await t.test("ein Entwurf übersteht das Schließen des Tabs", async () => {
    await seite.getByTestId("navi-aufgabe-1").click();
    await seite.getByTestId("aufgabe-titel").fill("Alles aus t");
    // Kept a moment after the change, not only when the tab goes.
    const im_entwurf = () => seite.evaluate(() => new Promise((ok) => {
      const r = indexedDB.open("kursbaukasten");
      // Read only: a database this made before the page did would lack the page's store.
      r.onupgradeneeded = () => r.transaction.abort();
      r.onerror = () => ok(false);
      r.onsuccess = () => {
        const alle = r.result.transaction("entwuerfe").objectStore("entwuerfe").getAll();
        alle.onsuccess = () => { r.result.close(); ok(alle.result.some((e) => e.kurs.includes("Alles aus t"))); };
      };
    }));
    for (let i = 0; !(await im_entwurf()); i += 1) {
      assert.ok(i < 300, "kein Entwurf mit „Alles aus t“");
      await new Promise((weiter) => setTimeout(weiter, 50));
    }
    await seite.close({ runBeforeUnload: false });
    seite = await kontext.newPage();
    seite.on("pageerror", (e) => assert.fail(String(e)));
    await seite.goto(`${builder.adresse}/`);
    const angebot = seite.getByTestId("entwuerfe");
    await angebot.getByTestId("entwurf-angebot").waitFor();
    assert.match(await angebot.locator("h2").innerText(), /^Entwurf von \d\d:\d\d wiederherstellen\?$/);
    await bild(seite, "03-entwurf");
    await seite.getByTestId("entwurf-wiederherstellen").click();
    await seite.getByTestId("kopf-kursname").filter({ hasText: "Kaputt" }).waitFor();
    await seite.getByTestId("navi-aufgabe-1").filter({ hasText: "Alles aus t" }).waitFor();
    await seite.getByTestId("navi-datenbank").click();
    assert.match(await seite.locator("[data-testid=sql-skript-editor] .cm-content").innerText(), /INSERT INTO t VALUES \(2, 'b'\);/);
  });

  await t.test("gelöschte Aufgaben und Level kommen zurück, Aufgaben reisen als Datei", async () => {
    await seite.getByTestId("neues-level").click();
    await seite.getByTestId("neue-aufgabe-2").click();
    await seite.getByTestId("aufgabe-titel").fill("Zweite");
    await seite.getByTestId("navi-level-2").click();
    await seite.getByTestId("level-loeschen").click();
    await seite.getByTestId("loesch-hinweis").filter({ hasText: "Level 2 wurde gelöscht, mit seiner Aufgabe." }).waitFor();
    assert.equal(await seite.getByTestId("navi-level-2").count(), 0);
    await seite.keyboard.press("Control+z");
    await seite.getByTestId("navi-aufgabe-2").filter({ hasText: "Zweite" }).waitFor();

    const laden = seite.waitForEvent("download");
    await seite.getByTestId("level-aufgaben-speichern").click();
    const datei = join(basis, "..", `aufgaben-${process.pid}.txt`);
    await (await laden).saveAs(datei);
    t.after(() => rmSync(datei, { force: true }));
    const inhalt = JSON.parse(readFileSync(datei, "utf8"));
    assert.deepEqual(inhalt.aufgaben.map((a) => a.titel), ["Zweite"]);

    await seite.getByTestId("navi-level-1").click();
    await seite.getByTestId("aufgaben-datei").setInputFiles(datei);
    await seite.getByTestId("navi-aufgabe-2").filter({ hasText: "Zweite" }).waitFor();
    await seite.getByTestId("navi-aufgabe-3").filter({ hasText: "Zweite" }).waitFor();
    await bild(seite, "04-aufgaben-eingefuegt");
  });

  await t.test("der Probelauf urteilt über die Falltabelle wie der Kursspieler", async () => {
    // The course of the case table, handed to the page as a draft of its own.
    const kurs = {
      "kurs-name": "Falltabelle", "kurz-beschreibung": "", "vorschaubild": "", "db-erklaerung": "", "lizenztext": "",
      "sql-hilfe": "", "erd-hilfe": "", "custom-css": "", "db-name": "", "sql-skript": "",
      "levels": [{ "titel": "Fälle", "beschreibung": "", "aufgaben": FAELLE.aufgaben.map((f) => ({ "titel": f.titel, "text": "", "videos": [], "level-nr": 1, "sql-nutzereingabe": "", ...f.aufgabe })) }],
    };
    // Handed over in the single slot of earlier versions of the page, which the page takes into
    // its store of drafts beside the draft of the course before.
    await seite.goto(`${builder.adresse}/`);
    await seite.evaluate((e) => localStorage.setItem("kursbaukasten-entwurf", JSON.stringify(e)), { zeit: Date.now(), kurs, skript_text: FAELLE.skript, ordner: null, videos: [], db: null });
    await seite.reload();
    await seite.getByTestId("entwurf-angebot").filter({ hasText: "Kaputt" }).waitFor();
    await seite.getByTestId("entwurf-angebot").filter({ hasText: "Falltabelle" }).getByTestId("entwurf-wiederherstellen").click();
    await seite.getByTestId("kopf-kursname").filter({ hasText: "Falltabelle" }).waitFor();

    let faelle = 0;
    for (const [i, aufgabe] of FAELLE.aufgaben.entries()) {
      await seite.getByTestId(`navi-aufgabe-${i + 1}`).click();
      const urteil = seite.getByTestId("probe-ergebnis").getByTestId("probe-urteil");
      for (const fall of aufgabe.faelle) {
        await seite.getByTestId("probe-ergebnis").evaluate((e) => e.replaceChildren());
        await sql_tippen(seite, "probe-sql", fall.sql);
        await seite.getByTestId("probelauf").click();
        await urteil.waitFor();
        assert.deepEqual(JSON.parse(await urteil.getAttribute("data-test")), fall.test, `${aufgabe.titel}: ${JSON.stringify(fall.sql)}`);
        faelle += 1;
      }
      if (i === 0) {
        await seite.getByTestId("probe-ergebnis").scrollIntoViewIfNeeded();
        await bild(seite, "05-probelauf");
      }
    }
    assert.equal(faelle, FAELLE.aufgaben.reduce((n, a) => n + a.faelle.length, 0));

    // "wie nach den vorigen Aufgaben": the second task's solution, once written, runs first.
    await seite.getByTestId("navi-aufgabe-2").click();
    await sql_tippen(seite, "sql-loesung", "INSERT INTO kunde VALUES (4, 'Dora', 'Bonn');");
    await seite.getByTestId("navi-aufgabe-3").click();
    await seite.getByTestId("probe-vorige").check();
    await sql_tippen(seite, "probe-sql", "SELECT 1");
    await seite.getByTestId("probelauf").click();
    await seite.getByTestId("probe-ergebnis").filter({ hasText: "Vorher liefen die Musterlösungen von Aufgabe 1, 2." }).waitFor();
  });

  assert.deepEqual(seite.fehler ?? [], []);
});
