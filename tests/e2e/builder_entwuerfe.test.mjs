// The author's work survives in the builder's page: a draft per course and per tab, two tabs of
// one course warned of each other, "Neuer Kurs" and opening a course that ask while drafts wait,
// a script of several megabytes restored whole, a browser that keeps no drafts saying so, and a
// cancelled export that leaves learners no course file naming a missing file.
import { test } from "node:test";
import assert from "node:assert/strict";
import { existsSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { seite_oeffnen, bild_pfad, builder_und_browser, text_abwarten } from "./umgebung.mjs";

const bild = (seite, name) => seite.screenshot({ path: bild_pfad(`entwuerfe-${name}.png`) });

// A small course folder as the builder writes one: one SELECT task on a two-row table.
function kurs_anlegen(basis, name) {
  const ordner = join(basis, name);
  mkdirSync(join(ordner, "vid"), { recursive: true });
  const kurs = {
    "kurs-name": name, "kurz-beschreibung": "", "vorschaubild": "", "db-erklaerung": "", "lizenztext": "",
    "sql-hilfe": "", "erd-hilfe": "", "custom-css": "", "db-name": `${name}.db`, "sql-skript": `${name}.sql`,
    "levels": [{ "titel": "Erstes", "beschreibung": "", "aufgaben": [{
      "titel": "Alle Zeilen", "text": "Zeige alle Zeilen.", "videos": [], "level-nr": 1, "sql-nutzereingabe": "",
      "sql-typ": "SELECT", "sql-test": true, "sql-loesung": "SELECT * FROM t ORDER BY a",
    }] }],
  };
  writeFileSync(join(ordner, `${name}.json`), JSON.stringify(kurs, null, 4));
  writeFileSync(join(ordner, `${name}.sql`), "CREATE TABLE t (a INTEGER, b TEXT);\nINSERT INTO t VALUES (1, 'x');\nINSERT INTO t VALUES (2, 'y');\n");
}

// The drafts the browser holds for the page, as the store keeps them.
const gespeichert = (seite) => seite.evaluate(() => new Promise((ok, fehler) => {
  const r = indexedDB.open("kursbaukasten");
  // Read only: a database this made before the page did would lack the page's store.
  r.onupgradeneeded = () => r.transaction.abort();
  r.onerror = () => ok([]);
  r.onsuccess = () => {
    const alle = r.result.transaction("entwuerfe").objectStore("entwuerfe").getAll();
    alle.onsuccess = () => {
      r.result.close();
      ok(alle.result.map((e) => ({ schluessel: e.schluessel, titel: e.titel, kurs: JSON.parse(e.kurs), skript_text: e.skript_text })));
    };
    alle.onerror = () => fehler(alle.error);
  };
}));

async function gespeichert_abwarten(seite, bedingung, was) {
  for (let i = 0; i < 300; i += 1) {
    if (bedingung(await gespeichert(seite))) return;
    await new Promise((weiter) => setTimeout(weiter, 50));
  }
  assert.fail(`kein Entwurf, der ${was}: ${JSON.stringify((await gespeichert(seite)).map((e) => [e.schluessel, e.titel]))}`);
}

const erste_aufgabe = (e) => e.kurs.levels[0].aufgaben[0].titel;

// Another tab of the same browser profile, reporting script errors into the first tab's list.
async function tab_dazu(seite) {
  const neu = await seite.context().newPage();
  neu.on("pageerror", (e) => seite.fehler.push(String(e)));
  neu.on("console", (m) => { if (m.type() === "error") seite.fehler.push(m.text()); });
  return neu;
}

async function aufgabe_umbenennen(seite, titel) {
  await seite.getByTestId("navi-aufgabe-1").click();
  await seite.getByTestId("aufgabe-titel").fill(titel);
}

// The files a course file names that are not in its folder (a database file is built from the
// script when missing, so it counts only where there is no script).
function fehlende_dateien(ordner, name) {
  const kurs = JSON.parse(readFileSync(join(ordner, `${name}.json`), "utf8"));
  const genannt = [kurs["sql-skript"], ...kurs.levels.flatMap((l) => l.aufgaben.flatMap((a) => (a.videos ?? []).map((v) => join("vid", v))))];
  return genannt.filter((d) => !existsSync(join(ordner, d)));
}

// About 6 MB: the browser's small storage for pages held no draft with it.
const GROSSES_SKRIPT = "CREATE TABLE z (n INTEGER, text TEXT);\n" +
  Array.from({ length: 100000 }, (_, i) => `INSERT INTO z VALUES (${i}, 'Zeile ${String(i).padStart(6, "0")} des großen Skripts');\n`).join("");

test("der Entwurf übersteht", { timeout: 300000 }, async (t) => {
  const basis = mkdtempSync(join(tmpdir(), "entwuerfe-"));
  kurs_anlegen(basis, "Tabkurs");
  kurs_anlegen(basis, "Videokurs");
  const { builder, browser } = await builder_und_browser(t, basis);
  // Each case in a browser profile of its own, so the drafts of one are not offered in the next.
  const seiten = [];
  const neue_seite = async () => {
    const seite = await seite_oeffnen(browser);
    seiten.push(seite);
    return seite;
  };
  const start = async () => {
    const seite = await neue_seite();
    await seite.goto(`${builder.adresse}/`);
    return seite;
  };

  const faelle = [
    ["einen zweiten Tab desselben Kurses: beide warnen, jeder behält seinen Entwurf", async () => {
      const a = await start();
      await a.getByTestId("laden-Tabkurs").click();
      await aufgabe_umbenennen(a, "Aus Tab A");
      await gespeichert_abwarten(a, (l) => l.some((e) => erste_aufgabe(e) === "Aus Tab A"), "Tab A hält");

      const b = await tab_dazu(a);
      await b.goto(`${builder.adresse}/`);
      await b.getByTestId("entwurf-angebot").filter({ hasText: "gerade in einem anderen Tab geöffnet" }).waitFor();
      await b.getByTestId("laden-Tabkurs").click();
      // The folder's own draft is offered; the course opens as the folder holds it.
      await b.getByTestId("ohne-entwurf").click();
      await b.getByTestId("kopf-kursname").filter({ hasText: "Tabkurs" }).waitFor();
      for (const seite of [a, b]) await text_abwarten(seite, "[data-testid=anderer-tab]", /„Tabkurs“ ist auch in einem anderen Tab geöffnet/);
      await aufgabe_umbenennen(b, "Aus Tab B");
      await gespeichert_abwarten(b, (l) => ["Aus Tab A", "Aus Tab B"].every((titel) => l.some((e) => e.schluessel === "ordner:Tabkurs" && erste_aufgabe(e) === titel)), "jeder Tab hält");
      assert.equal(await a.getByTestId("aufgabe-titel").inputValue(), "Aus Tab A");
      await bild(a, "01-tab-a");
      await bild(b, "02-tab-b");

      // Both drafts are offered once both tabs are gone, told apart by where each tab was.
      await b.close({ runBeforeUnload: false });
      await a.close({ runBeforeUnload: false });
      const c = await tab_dazu(a);
      await c.goto(`${builder.adresse}/`);
      const angebote = c.getByTestId("entwurf-angebot");
      await angebote.nth(1).waitFor();
      assert.equal(await angebote.count(), 2);
      for (const tab of ["A", "B"]) {
        assert.match(await angebote.filter({ hasText: `Aus Tab ${tab}` }).innerText(),
          new RegExp(`^Kurs „Tabkurs“\\s*Kursordner „Tabkurs“\\s*Stand von \\d\\d:\\d\\d:\\d\\d, zuletzt bei Aufgabe 1 „Aus Tab ${tab}“`));
      }
      await bild(c, "03-zwei-entwuerfe");
      await angebote.filter({ hasText: "Aus Tab B" }).getByTestId("entwurf-wiederherstellen").click();
      await c.getByTestId("navi-aufgabe-1").filter({ hasText: "Aus Tab B" }).waitFor();
      await c.getByTestId("zur-startseite").click();
      await c.getByTestId("entwurf-angebot").filter({ hasText: "Aus Tab A" }).getByTestId("entwurf-wiederherstellen").click();
      await c.getByTestId("navi-aufgabe-1").filter({ hasText: "Aus Tab A" }).waitFor();
    }],

    ["„Neuer Kurs“ und „Kurs öffnen“, während ein Entwurf angeboten wird: sie fragen, der Entwurf bleibt", async () => {
      const seite = await start();
      await seite.getByTestId("neuer-kurs").click();
      await seite.getByTestId("kurs-name").fill("Entwurfskurs");
      await gespeichert_abwarten(seite, (l) => l.some((e) => e.titel === "Entwurfskurs"), "Entwurfskurs heißt");
      for (const [knopf, frage] of [["neuer-kurs", "Neuen Kurs beginnen?"], ["laden-Videokurs", "Kurs öffnen?"]]) {
        await seite.goto(`${builder.adresse}/`);
        const angebot = seite.getByTestId("entwurf-angebot").filter({ hasText: "Entwurfskurs" });
        await angebot.waitFor();
        await seite.getByTestId(knopf).click();
        const dialog = seite.locator("dialog.modal", { hasText: frage });
        await dialog.waitFor();
        assert.match(await dialog.innerText(), /der Entwurf des Kurses „Entwurfskurs“ \(Stand von \d\d:\d\d\), nicht wiederhergestellt\. Er bleibt aufbewahrt/);
        if (knopf === "neuer-kurs") await bild(seite, "04-neuer-kurs-fragt");
        await dialog.getByRole("button", { name: "Abbrechen" }).click();
        await dialog.waitFor({ state: "detached" });
        assert.equal(await angebot.count(), 1, "nach Abbrechen noch angeboten");
        await seite.getByTestId(knopf).click();
        await seite.getByTestId("bestaetigen").click();
        await seite.getByTestId("kopf-kursname").waitFor();
        assert.ok((await gespeichert(seite)).some((e) => e.titel === "Entwurfskurs"), "auch nach dem Öffnen aufbewahrt");
        await seite.getByTestId("zur-startseite").click();
        await angebot.waitFor();
      }
    }],

    ["ein Skript über 5 MB: nach dem Neuladen ganz wiederhergestellt, spätere Änderungen mit ihm", async () => {
      const seite = await start();
      await seite.getByTestId("neuer-kurs").click();
      await seite.getByTestId("kurs-name").fill("Grosskurs");
      await seite.getByTestId("navi-datenbank").click();
      await seite.getByTestId("sql-datei").setInputFiles({ name: "gross.sql", mimeType: "application/sql", buffer: Buffer.from(GROSSES_SKRIPT) });
      assert.ok(Buffer.byteLength(GROSSES_SKRIPT) > 5 * 1024 * 1024);
      await gespeichert_abwarten(seite, (l) => l.some((e) => e.skript_text === GROSSES_SKRIPT), "das ganze Skript hält");
      await seite.reload();
      await seite.getByTestId("entwurf-angebot").filter({ hasText: "Grosskurs" }).getByTestId("entwurf-wiederherstellen").click();
      await seite.getByTestId("kopf-kursname").filter({ hasText: "Grosskurs" }).waitFor();
      // What the page holds goes into the next draft: the script came back whole.
      await seite.getByTestId("kurs-name").fill("Grosskurs 2");
      await gespeichert_abwarten(seite, (l) => l.length === 1 && l[0].titel === "Grosskurs 2" && l[0].skript_text === GROSSES_SKRIPT, "Grosskurs 2 heißt und das ganze Skript hält");
      await seite.getByTestId("navi-datenbank").click();
      await seite.locator("[data-testid=sql-skript-editor] .cm-content", { hasText: "INSERT INTO z VALUES (0, 'Zeile 000000" }).waitFor();
      assert.equal(await seite.getByTestId("entwurf-fehler").count(), 0);
    }],

    ["ein Browser, der keine Entwürfe aufbewahrt: die Seite sagt es", async () => {
      const seite = await neue_seite();
      await seite.addInitScript(() => Object.defineProperty(window, "indexedDB", { value: undefined }));
      await seite.goto(`${builder.adresse}/`);
      await text_abwarten(seite, "[data-testid=entwurf-fehler]", /^Entwürfe werden nicht aufbewahrt\. Der Browser bewahrt hier keine Entwürfe auf/);
      await seite.getByTestId("neuer-kurs").click();
      await seite.getByTestId("kurs-name").fill("Ohne Speicher");
      await text_abwarten(seite, "[data-testid=entwurf-fehler]", /Exportieren Sie den Kurs, bevor Sie den Tab schließen/);
      await bild(seite, "05-kein-speicher");
      // Then leaving the course is a loss, and the page asks.
      await seite.getByTestId("zur-startseite").click();
      await seite.getByTestId("neuer-kurs").click();
      await seite.locator("dialog.modal", { hasText: "Änderungen verwerfen?" }).waitFor();
    }],
  ];

  // A cancelled export, into a new folder and over a complete earlier one. The video's upload is
  // held in the page until the author cancels it.
  for (const [ziel, frueher] of [["Videokurs neu", false], ["Videokurs", true]]) {
    faelle.push([`ein abgebrochener Export ${frueher ? "über einen vollständigen früheren" : "in einen neuen Ordner"}: keine Kursdatei, die Fehlendes nennt, Schritt „abgebrochen“`, async () => {
      const seite = await start();
      const ordner = join(basis, ziel);
      const vorher = frueher ? readFileSync(join(ordner, `${ziel}.json`)) : null;
      await seite.getByTestId("laden-Videokurs").click();
      await seite.getByTestId("kurs-name").fill(ziel);
      await seite.getByTestId("navi-aufgabe-1").click();
      await seite.getByTestId("aufgabe-video-datei").setInputFiles({ name: "neu.webm", mimeType: "video/webm", buffer: Buffer.alloc(2 << 20, 7) });
      await seite.route("**/videos-speichern", () => {});
      await seite.getByTestId("exportieren").click();
      await seite.getByTestId("export-starten").click();
      const dialog = seite.getByTestId("export-dialog");
      const video = dialog.locator(".schritt", { hasText: "Video „neu.webm“" });
      await video.locator(".schritt-status.laeuft").waitFor();
      await dialog.getByRole("button", { name: "Export abbrechen" }).click();
      await video.locator(".schritt-status.abgebrochen", { hasText: "abgebrochen" }).waitFor();
      const meldung = await dialog.getByTestId("export-abgebrochen").innerText();
      assert.match(meldung, /^Der Export wurde abgebrochen\. Geschrieben wurde: SQL-Skript\./);
      assert.match(meldung, frueher ? /Die Kursdatei blieb, wie sie war/ : /Eine Kursdatei wurde nicht geschrieben/);
      assert.equal(await dialog.locator(".schritt-status.fehlgeschlagen").count(), 0);
      assert.match(await dialog.locator(".schritt", { hasText: "Kursdatei" }).innerText(), /wartet/);
      await bild(seite, `0${frueher ? 7 : 6}-export-abgebrochen`);
      await seite.unroute("**/videos-speichern");

      if (frueher) {
        assert.deepEqual(readFileSync(join(ordner, `${ziel}.json`)), vorher, "die frühere Kursdatei ist unverändert");
        assert.deepEqual(fehlende_dateien(ordner, ziel), []);
      } else {
        assert.deepEqual(readdirSync(ordner).filter((d) => d.endsWith(".json")), [], "keine Kursdatei");
      }
      // Tried again, the export completes, the course file last.
      await dialog.getByRole("button", { name: "Erneut versuchen" }).click();
      await dialog.getByTestId("export-erfolg").waitFor();
      assert.deepEqual(fehlende_dateien(ordner, ziel), []);
      assert.match(await dialog.locator(".schritte").innerText(), /Video „neu\.webm“[\s\S]*Kursdatei\s*fertig$/);
    }]);
  }

  for (const [name, fall] of faelle) {
    await t.test(name, fall);
    assert.deepEqual(seiten.flatMap((s) => s.fehler), [], name);
    seiten.length = 0;
  }
});
