// The author's page end to end: an author builds a course with a task of every kind in the
// builder's page and exports it; the runner opens the exported folder and a task is solved
// there; the author loads the course again, changes a task, exports, and the runner shows the
// change while the learner's saved input stays.
import { test } from "node:test";
import assert from "node:assert/strict";
import { cpSync, existsSync, mkdtempSync, mkdirSync, readFileSync, realpathSync, writeFileSync, readdirSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, dirname } from "node:path";
import { fileURLToPath } from "node:url";
import { browser_starten, builder_starten, runner_im_ordner_starten, builder_und_browser } from "./umgebung.mjs";

const wurzel = join(dirname(fileURLToPath(import.meta.url)), "..", "..");
const bilder = join(wurzel, "tests", "e2e", "screenshots");
const KURS = "Büchereikurs";

async function bild(seite, name) {
  mkdirSync(bilder, { recursive: true });
  await seite.screenshot({ path: join(bilder, `builder-${name}.png`) });
}

// CodeMirror takes typed text, not fill(); insertText keeps its auto-closing brackets out.
async function sql_tippen(seite, testid, text) {
  await seite.locator(`[data-testid="${testid}"] .cm-content`).click();
  await seite.keyboard.press("ControlOrMeta+a");
  await seite.keyboard.insertText(text);
}

async function neue_aufgabe(seite, level, titel) {
  await seite.getByTestId(`neue-aufgabe-${level}`).click();
  await seite.getByTestId("aufgabe-titel").fill(titel);
}

// A picture wider than the runner's cards, made by the browser itself.
async function grosses_bild(seite) {
  const url = await seite.evaluate(() => {
    const c = document.createElement("canvas");
    c.width = 1600;
    c.height = 800;
    const g = c.getContext("2d");
    g.fillStyle = "#2455a4";
    g.fillRect(0, 0, 1600, 800);
    g.fillStyle = "#ffd166";
    g.fillRect(200, 200, 600, 400);
    return c.toDataURL("image/png");
  });
  return Buffer.from(url.split(",")[1], "base64");
}

const SKRIPT = [
  "CREATE TABLE buch (id INTEGER PRIMARY KEY, titel TEXT NOT NULL, jahr INTEGER);",
  "INSERT INTO buch VALUES (1, 'Emil und die Detektive', 1929);",
  "INSERT INTO buch VALUES (2, 'Momo', 1973);",
  "CREATE TABLE ausleihe (id INTEGER PRIMARY KEY, buch_id INTEGER REFERENCES buch(id));",
  "",
].join("\n");

test("ein Kurs entsteht im Kursbaukasten, läuft im Kursspieler und lässt sich weiter bearbeiten", { timeout: 240000 }, async (t) => {
  const basis = mkdtempSync(join(tmpdir(), "kursbaukasten-"));
  const video = Buffer.alloc(300 * 1024);
  for (let i = 0; i < video.length; i++) video[i] = (i * 7919) % 251;

  const builder = await builder_starten(basis);
  let runner = null;
  const browser = await browser_starten();
  t.after(async () => {
    await browser.close();
    await builder.beenden();
    await runner?.beenden();
    rmSync(basis, { recursive: true, force: true });
  });
  const kontext = await browser.newContext({ viewport: { width: 1400, height: 900 }, locale: "de-DE" });
  const seitenfehler = [];
  // Both pages must work offline: a request to anything but the two local servers fails the test.
  await kontext.route(/^(?!http:\/\/127\.0\.0\.1[:/]).*/, (r) => { seitenfehler.push(`fremde Adresse: ${r.request().url()}`); r.abort(); });
  const autor = await kontext.newPage();
  autor.on("pageerror", (f) => seitenfehler.push(f.message));
  autor.on("console", (m) => { if (m.type() === "error") seitenfehler.push(m.text()); });

  await t.test("Kurs mit einer Aufgabe jeder Art bauen, Prüfung und Export", async () => {
    await autor.goto(`${builder.adresse}/`);
    await bild(autor, "01-start");
    await autor.getByTestId("neuer-kurs").click();

    // Course data, with a name the check must refuse first.
    await autor.getByTestId("kurs-name").fill("Kurse/Bücherei");
    await autor.getByTestId("kurz-beschreibung").fill("Abfragen an einer kleinen Bücherei.");
    await autor.getByTestId("vorschaubild-datei").setInputFiles({ name: "titel.png", mimeType: "image/png", buffer: await grosses_bild(autor) });
    const vorschau = autor.locator("img.vorschaubild");
    await vorschau.waitFor();
    assert.ok((await vorschau.getAttribute("src")).startsWith("data:image/png;base64,"));
    // The picture is decoded after it is in the page; its size is known from then on.
    assert.equal(await vorschau.evaluate(async (b) => { await b.decode(); return b.naturalWidth; }), 640, "das Vorschaubild wird auf 640 Pixel Breite verkleinert");
    await autor.getByTestId("db-erklaerung").fill("Die Tabelle `buch` enthält alle Bücher.");
    await bild(autor, "02-kursdaten");

    await autor.getByTestId("navi-texte").click();
    await autor.getByTestId("sql-hilfe").fill("## SELECT\n`SELECT spalte FROM tabelle;`");
    await autor.getByTestId("erd-hilfe").fill("Beziehungen schreibt man `A ||--o{ B : hat`.");

    await autor.getByTestId("navi-datenbank").click();
    await sql_tippen(autor, "sql-skript-editor", SKRIPT);
    await autor.getByTestId("skript-probe").click();
    assert.match(await autor.getByTestId("skript-probe-ergebnis").locator(".meldung").innerText(), /läuft fehlerfrei\. Tabellen: ausleihe \(0 Zeilen\), buch \(2 Zeilen\)/);

    // 1: judged SELECT with a video
    await autor.getByTestId("navi-aufgabe-1").click();
    await autor.getByTestId("aufgabe-titel").fill("Alle Bücher");
    await autor.getByTestId("aufgabe-text").fill("Zeige **alle** Bücher.");
    await sql_tippen(autor, "sql-loesung", "SELECT * FROM buch;");
    await sql_tippen(autor, "sql-nutzereingabe", "-- Deine Abfrage\n");
    // A trial run judges with the runner's checker and says it in the runner's words: the
    // solution's rows, in any order.
    const probe = autor.getByTestId("probe-ergebnis");
    await sql_tippen(autor, "probe-sql", "SELECT titel, jahr, id FROM buch;");
    await autor.getByTestId("probelauf").click();
    await probe.getByTestId("probe-urteil").waitFor();
    assert.match(await probe.getByTestId("probe-urteil").innerText(), /^Noch nicht richtig\.[\s\S]*Spalten und Zeilen passen, aber die Werte weichen ab/);
    await sql_tippen(autor, "probe-sql", "SELECT * FROM buch ORDER BY jahr DESC;");
    await autor.getByTestId("probelauf").click();
    await probe.getByTestId("probe-urteil").filter({ hasText: "Richtig! Deine Abfrage liefert genau das erwartete Ergebnis." }).waitFor();
    assert.match(await probe.innerText(), /Emil und die Detektive/);
    assert.doesNotMatch(await probe.innerText(), /null/);
    await probe.scrollIntoViewIfNeeded();
    await bild(autor, "03a-probelauf");
    await autor.getByTestId("aufgabe-video-datei").setInputFiles({ name: "einfuehrung.webm", mimeType: "video/webm", buffer: video });
    await autor.locator(".chips li", { hasText: "einfuehrung.webm" }).waitFor();
    await bild(autor, "03-select-aufgabe");
    // A video gets a title of its own, the runner's caption for it.
    await autor.getByTestId("navi-videos").click();
    await autor.getByTestId("video-titel").fill("Willkommen in der Bücherei");
    await autor.getByTestId("navi-aufgabe-1").click();

    // 2: judged INSERT
    await neue_aufgabe(autor, 1, "Ein neues Buch");
    await autor.getByTestId("aufgabe-text").fill("Füge das Buch *Krabat* ein.");
    await autor.getByTestId("sql-typ-INSERT").click();
    await sql_tippen(autor, "test-abfrage", "SELECT * FROM buch WHERE titel = 'Krabat';");

    // 3: judged CREATE TABLE, first with one test query missing
    await neue_aufgabe(autor, 1, "Tabelle Leser");
    await autor.getByTestId("aufgabe-text").fill("Lege die Tabelle `leser` an.");
    await autor.getByTestId("sql-typ-CREATE TABLE").click();
    await sql_tippen(autor, "test-create1", "SELECT name FROM sqlite_master WHERE type = 'table' AND name = 'leser';");
    await sql_tippen(autor, "test-create2", "SELECT 1 WHERE (SELECT COUNT(*) FROM pragma_table_info('leser') WHERE name IN ('id', 'name')) = 2;");
    await sql_tippen(autor, "test-create3", "SELECT 1 FROM pragma_table_info('leser') WHERE pk = 1 AND name = 'id';");

    // 4 to 7 in a second level: text answer, ER diagram, multiple choice, free quiz
    await autor.getByTestId("neues-level").click();
    await autor.getByTestId("level-titel").fill("Nachdenken");
    await neue_aufgabe(autor, 2, "Was ist ein Schlüssel?");
    await autor.getByTestId("aufgabe-text").fill("Erkläre in zwei Sätzen.");
    await autor.getByTestId("sql-an").uncheck();
    await autor.getByTestId("text-an").check();
    await autor.getByTestId("text-nutzereingabe").fill("Ein Schlüssel ist ");

    await neue_aufgabe(autor, 2, "Diagramm");
    await autor.getByTestId("aufgabe-text").fill("Zeichne Buch und Ausleihe.");
    await autor.getByTestId("sql-an").uncheck();
    await autor.getByTestId("erd-an").check();
    await autor.getByTestId("erd-nutzereingabe").fill("erDiagram\n    BUCH ||--o{ AUSLEIHE : hat\n");
    await autor.locator(".diagramm svg").waitFor({ timeout: 20000 });
    await autor.locator(".diagramm").scrollIntoViewIfNeeded();
    await bild(autor, "04-erd-aufgabe");

    await neue_aufgabe(autor, 2, "Auswahlfrage");
    await autor.getByTestId("aufgabe-text").fill("Eine Frage zum Schluss.");
    await autor.getByTestId("sql-an").uncheck();
    await autor.getByTestId("quiz-multiple-choice").click();
    await autor.getByTestId("quiz-frage").fill("Was liefert `SELECT COUNT(*) FROM buch`?");
    await autor.getByTestId("quiz-loesungen-neu").click();
    await autor.keyboard.type("Eine Zeile");

    await neue_aufgabe(autor, 2, "Freie Frage");
    await autor.getByTestId("aufgabe-text").fill("Und noch eine.");
    await autor.getByTestId("sql-an").uncheck();
    await autor.getByTestId("quiz-freies-quiz").click();
    await autor.getByTestId("quiz-frage").fill("Wozu dient `WHERE`?");

    // The check refuses the export and names each fault in the author's words.
    await autor.getByTestId("exportieren").click();
    const dialog = autor.getByTestId("export-dialog");
    await dialog.waitFor();
    const fehlertext = await dialog.locator(".befunde.fehler").innerText();
    assert.match(fehlertext, /Kursname darf kein „\/“ enthalten/);
    assert.match(fehlertext, /Aufgabe 6 .*keine falsche Antwort/);
    assert.equal(await dialog.locator(".befunde.fehler li").count(), 2, fehlertext);
    // An empty test passes, as in the trial run and the runner: a note, not an error.
    assert.match(await dialog.locator(".befunde.hinweise").innerText(), /Aufgabe 3: Die Testabfrage für Fremdschlüssel ist leer und gilt darum immer als bestanden/);
    await bild(autor, "05-pruefung-fehler");
    await dialog.getByRole("button", { name: "Schließen" }).click();
    assert.equal(readdirSync(basis).length, 0, "ein abgelehnter Export schreibt nichts");

    // Fix all three, going to each place from the check panel.
    await autor.getByTestId("pruefen").click();
    await autor.getByTestId("pruefung").locator("li", { hasText: "Fremdschlüssel" }).getByRole("button").click();
    await sql_tippen(autor, "test-create4", "SELECT 1 WHERE NOT EXISTS (SELECT 1 FROM pragma_foreign_key_list('leser'));");
    await autor.getByTestId("navi-aufgabe-6").click();
    await autor.getByTestId("quiz-falsche-antworten-neu").click();
    await autor.keyboard.type("Alle Bücher");
    await bild(autor, "06-multiple-choice");
    await autor.getByTestId("navi-kurs").click();
    await autor.getByTestId("kurs-name").fill(KURS);

    // A file where the course folder belongs: the check names it before anything is sent.
    writeFileSync(join(basis, KURS), "im Weg");
    await autor.getByTestId("exportieren").click();
    await autor.getByTestId("export-dialog").locator(".befunde.fehler li", { hasText: `An der Stelle des Kursordners „${KURS}“ liegt schon eine Datei` }).waitFor();
    await autor.getByTestId("export-dialog").getByRole("button", { name: "Schließen" }).click();
    rmSync(join(basis, KURS));

    // One that turns up after the check makes the server fail; the page says which step
    // failed and lets the author try again once the cause is gone.
    await autor.getByTestId("exportieren").click();
    await autor.getByTestId("export-starten").waitFor();
    // The dialog names the whole path it writes to.
    assert.equal(await autor.getByTestId("export-zielpfad").innerText(), `${realpathSync(basis)}/${KURS}`);
    writeFileSync(join(basis, KURS), "im Weg");
    await autor.getByTestId("export-starten").click();
    const meldung = autor.getByTestId("export-dialog").locator(".meldung.fehler");
    await meldung.waitFor();
    assert.match(await meldung.innerText(), /Der Export ist nicht vollständig\. Der Kursbaukasten meldet einen Fehler \(Status 500\)[\s\S]*Es wurde nichts geschrieben/);
    assert.match(await autor.getByTestId("export-dialog").locator(".schritt", { hasText: "Kursordner" }).innerText(), /fehlgeschlagen/);
    await bild(autor, "07-export-fehler");
    rmSync(join(basis, KURS));
    const erwartet = (f) => /status of 500/.test(f);
    assert.equal(seitenfehler.filter(erwartet).length, 1, "der Browser meldet die eine fehlgeschlagene Anfrage");
    seitenfehler.splice(0, Infinity, ...seitenfehler.filter((f) => !erwartet(f)));
    await autor.getByTestId("export-starten").click();
    await autor.getByTestId("export-erfolg").waitFor({ timeout: 30000 });
    await bild(autor, "08-export-fertig");
    await autor.getByTestId("export-dialog").getByRole("button", { name: "Schließen" }).click();

    const ordner = join(basis, KURS);
    assert.deepEqual(readdirSync(ordner).sort(), [`${KURS}.json`, `${KURS}.sql`, "vid"]);
    assert.deepEqual(readFileSync(join(ordner, "vid", "einfuehrung.webm")), video);
    assert.equal(readFileSync(join(ordner, `${KURS}.sql`), "utf8"), SKRIPT);
    const kurs = JSON.parse(readFileSync(join(ordner, `${KURS}.json`), "utf8"));
    assert.equal(kurs["kurs-name"], KURS);
    assert.equal(kurs["sql-skript"], `${KURS}.sql`);
    assert.equal(kurs["db-name"], `${KURS}.db`);
    assert.equal(kurs["sql-hilfe"], "## SELECT\n`SELECT spalte FROM tabelle;`");
    const [a1, a2, a3] = kurs.levels[0].aufgaben;
    const [a4, a5, a6, a7] = kurs.levels[1].aufgaben;
    assert.deepEqual([a1, a2, a3, a4, a5, a6, a7].map((a) => a["level-nr"]), [1, 1, 1, 2, 2, 2, 2]);
    assert.deepEqual(
      { typ: a1["sql-typ"], test: a1["sql-test"], loesung: a1["sql-loesung"], start: a1["sql-nutzereingabe"], videos: a1.videos, titel: a1["video-titel"] },
      { typ: "SELECT", test: true, loesung: "SELECT * FROM buch;", start: "-- Deine Abfrage\n", videos: ["einfuehrung.webm"], titel: { "einfuehrung.webm": "Willkommen in der Bücherei" } });
    assert.equal(a2["test-abfrage"], "SELECT * FROM buch WHERE titel = 'Krabat';");
    assert.ok(!("sql-loesung" in a2), "eine INSERT-Aufgabe trägt keine Musterlösung");
    assert.ok(["test-create1", "test-create2", "test-create3", "test-create4"].every((k) => a3[k]));
    assert.equal(a4["text-nutzereingabe"], "Ein Schlüssel ist ");
    assert.ok(!("sql-nutzereingabe" in a4) && !("sql-typ" in a4), "ohne SQL-Editor keine SQL-Schlüssel");
    assert.equal(a5["erd-nutzereingabe"], "erDiagram\n    BUCH ||--o{ AUSLEIHE : hat\n");
    assert.deepEqual([a6["quiz-art"], a6["quiz-loesungen"], a6["quiz-falsche-antworten"]], ["multiple-choice", ["Eine Zeile"], ["Alle Bücher"]]);
    assert.equal(a7["quiz-art"], "freies-quiz");
    assert.ok(!("quiz-loesungen" in a7));
  });

  await t.test("der Kursspieler zeigt den Kurs, und eine Aufgabe wird gelöst", async () => {
    runner = await runner_im_ordner_starten(basis);
    const lerner = await kontext.newPage();
    await lerner.goto(`${runner.adresse}/`);
    await bild(lerner, "09-kursspieler-liste");
    await lerner.getByRole("link", { name: new RegExp(KURS) }).click();
    await lerner.waitForURL(/\/kurs\?/);
    await lerner.waitForLoadState("networkidle");
    await bild(lerner, "10-kursspieler-kurs");
    await lerner.locator("figure.video figcaption", { hasText: "Willkommen in der Bücherei" }).waitFor();

    const antwort = await (await lerner.request.post(`${runner.adresse}/query`, { data: { sql: "SELECT * FROM buch;", aufgaben_nr: 1 } })).json();
    assert.equal(antwort.success, true);
    assert.equal(antwort.typ, "SELECT");
    assert.equal(antwort.level_nr, 1);
    assert.equal(antwort.test.erfolgreich, true, JSON.stringify(antwort.test));
    const falsch = await (await lerner.request.post(`${runner.adresse}/query`, { data: { sql: "INSERT INTO buch VALUES (3, 'Das Sams', 1973);", aufgaben_nr: 2 } })).json();
    assert.equal(falsch.test.erfolgreich, false, "die Testabfrage sucht Krabat, nicht Das Sams");
    await lerner.request.post(`${runner.adresse}/query`, { data: { sql: "SELECT * FROM buch;", aufgaben_nr: 1 } });

    const film = await lerner.request.get(`${runner.adresse}/einfuehrung.webm`);
    assert.equal(film.status(), 200);
    assert.deepEqual(Buffer.from(await film.body()), video);
    await lerner.close();
  });

  await t.test("der Kurs wird wieder geladen, geändert und neu exportiert", async () => {
    // Keys the page does not know stay where they are, at every level of the course file.
    const datei = join(basis, KURS, `${KURS}.json`);
    const roh = JSON.parse(readFileSync(datei, "utf8"));
    const mit_fremden = {};
    for (const [k, v] of Object.entries(roh)) {
      mit_fremden[k] = v;
      if (k === "kurz-beschreibung") mit_fremden["eigene-notiz"] = { "stand": "Entwurf", "liste": [1, 2] };
    }
    mit_fremden.levels[1]["farbe"] = "grün";
    mit_fremden.levels[0].aufgaben[1]["schwierigkeit"] = 3;
    writeFileSync(datei, JSON.stringify(mit_fremden, null, 4));

    await autor.getByRole("button", { name: "Kurs öffnen…" }).click();
    await autor.getByTestId(`laden-${KURS}`).waitFor();
    await bild(autor, "11a-kurs-oeffnen");
    await autor.getByTestId(`laden-${KURS}`).click();
    await autor.getByTestId("kopf-kursname").filter({ hasText: KURS }).waitFor();
    await autor.getByTestId("navi-datenbank").click();
    // The runner built the course database from the script, and a learner changed it there:
    // the load brings it along, but the learners will get a fresh one from the script.
    await autor.locator(".db-datei .dateiname", { hasText: `${KURS}.db` }).waitFor();
    assert.match(await autor.getByTestId("db-quelle").innerText(), /frische Datenbank, die der Kursspieler aus dem SQL-Skript baut/);
    await bild(autor, "11b-datenbank-nach-dem-laden");
    assert.match(await autor.locator("[data-testid=sql-skript-editor] .cm-content").innerText(), /Emil und die Detektive/);
    await autor.getByTestId("navi-videos").click();
    await autor.locator(".dateiliste", { hasText: "einfuehrung.webm" }).waitFor();

    // Adding a task warns that learners lose their saved input; removing it again clears that.
    await autor.getByTestId("neue-aufgabe-2").click();
    await autor.locator(".navi-warnung").waitFor();
    await bild(autor, "11-warnung-aufgabenzahl");
    // Deleting asks nothing; the notice confirms it and takes it back, and so does Ctrl+Z.
    await autor.getByTestId("aufgabe-loeschen").click();
    await autor.locator(".navi-warnung").waitFor({ state: "detached" });
    await autor.getByTestId("loesch-hinweis").waitFor();
    await bild(autor, "11c-loeschen-rueckgaengig");
    // Its button can be read: dark text on the light button, not the notice's white.
    const [schrift, grund] = await autor.getByTestId("rueckgaengig").evaluate((k) => [getComputedStyle(k).color, getComputedStyle(k).backgroundColor]);
    assert.notEqual(schrift, grund);
    assert.notEqual(schrift, "rgb(255, 255, 255)");
    await autor.keyboard.press("Control+z");
    await autor.locator(".navi-warnung").waitFor();
    await autor.getByTestId("navi-aufgabe-8").waitFor();
    await autor.getByTestId("aufgabe-loeschen").click();
    await autor.getByTestId("rueckgaengig").click();
    await autor.getByTestId("navi-aufgabe-8").waitFor();
    await autor.getByTestId("aufgabe-loeschen").click();
    await autor.locator(".navi-warnung").waitFor({ state: "detached" });

    // Dragging a task in the navigation reorders; the check then says saved input will shift.
    await autor.getByTestId("navi-aufgabe-2").dragTo(autor.getByTestId("navi-aufgabe-1"));
    assert.equal(await autor.getByTestId("aufgabe-titel").inputValue(), "Ein neues Buch");
    await autor.getByTestId("navi-aufgabe-2").filter({ hasText: "Alle Bücher" }).waitFor();
    await autor.getByTestId("pruefen").click();
    await autor.getByTestId("pruefung").locator("li", { hasText: "hängen an der Aufgabennummer" }).waitFor();
    await autor.getByTestId("navi-aufgabe-1").dragTo(autor.getByTestId("navi-aufgabe-2"));
    await autor.getByTestId("navi-aufgabe-1").filter({ hasText: "Alle Bücher" }).waitFor();

    await autor.getByTestId("navi-aufgabe-1").click();
    assert.equal(await autor.getByTestId("aufgabe-titel").inputValue(), "Alle Bücher");
    await autor.getByTestId("aufgabe-text").fill("Zeige alle Bücher der Bücherei, die ältesten zuerst.");
    await sql_tippen(autor, "sql-loesung", "SELECT * FROM buch ORDER BY jahr;");
    await bild(autor, "12-geaendert");

    await autor.getByTestId("exportieren").click();
    const dialog = autor.getByTestId("export-dialog");
    await dialog.waitFor();
    assert.equal(await dialog.locator(".befunde.hinweise", { hasText: "verliert" }).count(), 0, "gleiche Aufgabenzahl: kein Verlust des Fortschritts");
    await autor.getByTestId("export-starten").click();
    await autor.getByTestId("export-erfolg").waitFor({ timeout: 30000 });
    assert.match(await dialog.locator(".schritte").innerText(), /Datenbankdatei\s*alte Datei entfernt[\s\S]*einfuehrung\.webm[\s\S]*liegt schon im Ordner/);
    assert.ok(!existsSync(join(basis, KURS, `${KURS}.db`)), "die Datenbank, die beim Ausprobieren verändert wurde, ist entfernt");
    await bild(autor, "13-zweiter-export");

    const neu = JSON.parse(readFileSync(datei, "utf8"));
    assert.deepEqual(Object.keys(neu), Object.keys(mit_fremden));
    assert.deepEqual(neu["eigene-notiz"], { "stand": "Entwurf", "liste": [1, 2] });
    assert.equal(neu.levels[1]["farbe"], "grün");
    assert.equal(neu.levels[0].aufgaben[1]["schwierigkeit"], 3);
    assert.equal(neu.levels[0].aufgaben[0].text, "Zeige alle Bücher der Bücherei, die ältesten zuerst.");
    assert.deepEqual(readFileSync(join(basis, KURS, "vid", "einfuehrung.webm")), video);
  });

  await t.test("der Kursspieler zeigt die Änderung und behält die gespeicherte Eingabe", async () => {
    const lerner = await kontext.newPage();
    await lerner.goto(`${runner.adresse}/kurs?ordner=${encodeURIComponent(KURS)}`);
    await lerner.waitForLoadState("networkidle");
    const levels = JSON.parse(await lerner.locator("#kurs").getAttribute("data-levels"));
    const erste = levels[0].aufgaben[0];
    assert.equal(erste.text, "Zeige alle Bücher der Bücherei, die ältesten zuerst.");
    assert.equal(erste["sql-nutzereingabe"], "SELECT * FROM buch;", "die Eingabe der Lernenden bleibt bei gleicher Aufgabenzahl");
    await lerner.getByText("Zeige alle Bücher der Bücherei").first().waitFor();
    await bild(lerner, "14-kursspieler-geaendert");
    const antwort = await (await lerner.request.post(`${runner.adresse}/query`, { data: { sql: "SELECT * FROM buch ORDER BY jahr;", aufgaben_nr: 1 } })).json();
    assert.equal(antwort.test.erfolgreich, true);
    assert.equal(antwort.ergebnis.tupel[0].length, 2, "eine frische Datenbank aus dem Skript: die Zeile, die beim Ausprobieren dazukam, ist weg");
    await lerner.close();
  });

  assert.deepEqual(seitenfehler, [], "die Seite des Kursbaukastens wirft keine Fehler");
});

test("ein von Hand geschriebener Kurs übersteht Laden und Export Schlüssel für Schlüssel", { timeout: 120000 }, async (t) => {
  const basis = mkdtempSync(join(tmpdir(), "kursbaukasten-demo-"));
  const [demo] = readdirSync(join(wurzel, "demo"));
  cpSync(join(wurzel, "demo", demo), join(basis, demo), { recursive: true, filter: (q) => !q.endsWith(".db") });
  const json_name = readdirSync(join(basis, demo)).find((n) => n.endsWith(".json"));
  const vorher = JSON.parse(readFileSync(join(basis, demo, json_name), "utf8"));
  const { builder, browser } = await builder_und_browser(t, basis);
  const seite = await browser.newPage({ viewport: { width: 1400, height: 900 } });
  await seite.goto(`${builder.adresse}/`);
  await seite.getByTestId(`laden-${demo}`).click();
  await seite.getByTestId("kopf-kursname").filter({ hasText: vorher["kurs-name"] }).waitFor();
  await seite.getByTestId("exportieren").click();
  await seite.getByTestId("export-starten").click();
  await seite.getByTestId("export-erfolg").waitFor({ timeout: 30000 });

  // The export goes into a folder named after the course; only level numbers and task ids may
  // be new, and a task that had none gets them at its end.
  const ziel = join(basis, vorher["kurs-name"]);
  const nachher = JSON.parse(readFileSync(join(ziel, `${vorher["kurs-name"]}.json`), "utf8"));
  const ids = nachher.levels.flatMap((l) => l.aufgaben.map((a) => a["aufgaben-id"]));
  assert.ok(ids.every((id) => /^[0-9a-z]{8}$/.test(id)), ids.join(" "));
  assert.equal(new Set(ids).size, ids.length);
  vorher.levels.forEach((level, li) => level.aufgaben.forEach((a, ai) => {
    a["level-nr"] = li + 1;
    a["aufgaben-id"] ??= nachher.levels[li].aufgaben[ai]["aufgaben-id"];
  }));
  assert.deepEqual(nachher, vorher);
  assert.equal(JSON.stringify(nachher), JSON.stringify(vorher), "die Schlüssel stehen in ihrer Reihenfolge");
  assert.equal(readFileSync(join(ziel, vorher["sql-skript"]), "utf8"), readFileSync(join(basis, demo, vorher["sql-skript"]), "utf8").replace(/\r\n?/g, "\n"));
  for (const v of readdirSync(join(basis, demo, "vid"))) {
    assert.deepEqual(readFileSync(join(ziel, "vid", v)), readFileSync(join(basis, demo, "vid", v)), v);
  }
});
