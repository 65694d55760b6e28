#!/usr/bin/env node
// Builds the beginner course the way an author would: starts the course builder in a scratch
// folder, enters everything from kurse/hofladen/ through the page's own controls (course data,
// help texts, scripts, videos, levels, tasks, hints, quizzes, model answers, check policies),
// runs the page's check, exports, and lays the exported folder into demo/ in place of the old one.
//
//   node scripts/kurs_bauen.mjs [--videos DIR] [--sichtbar]
//
// Videos come from DIR (what scripts/videos_machen wrote) or else from the course folder in
// demo/ as it is. The check must report neither errors nor warnings, or nothing is replaced;
// a typical wrong answer that the course's data lets through stops it too, unless its task
// names that variant with a reason in `durchgelassen` (see kurse/hofladen/kurs.mjs).
import { spawn } from "node:child_process";
import { createHash } from "node:crypto";
import { cpSync, existsSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";
import { kurs } from "../kurse/hofladen/kurs.mjs";
import { varianten_sortieren } from "./varianten_gruende.mjs";

const wurzel = resolve(dirname(fileURLToPath(import.meta.url)), "..");
const quelle = join(wurzel, "kurse", "hofladen");
const ziel = join(wurzel, "demo", kurs.name);
const argumente = process.argv.slice(2);
const video_ordner = argumente.includes("--videos") ? resolve(argumente[argumente.indexOf("--videos") + 1]) : join(ziel, "vid");
const programm = process.env.VOSTREL_BIN ?? join(wurzel, "build", "vostrel", "vostrel");

function schritt(text) {
  process.stdout.write(`${text}\n`);
}

function builder_starten(basis) {
  return new Promise((ok, fehler) => {
    const prozess = spawn(programm, [], { cwd: basis, stdio: ["ignore", "pipe", "pipe"] });
    let ausgabe = "";
    const uhr = setTimeout(() => fehler(new Error(`kein Start:\n${ausgabe}`)), 15000);
    prozess.stdout.on("data", (s) => {
      ausgabe += s;
      const m = /die Adresse 127\.0\.0\.1:(\d+) ein/.exec(ausgabe);
      if (m) { clearTimeout(uhr); ok({ prozess, adresse: `http://127.0.0.1:${m[1]}` }); }
    });
    prozess.stderr.on("data", (s) => { ausgabe += s; });
    prozess.on("exit", (code) => { clearTimeout(uhr); fehler(new Error(`beendet mit ${code}:\n${ausgabe}`)); });
  });
}

// CodeMirror takes typed text, not fill(); insertText keeps its auto-closing brackets out.
async function sql_setzen(seite, testid, text) {
  await seite.locator(`[data-testid="${testid}"] .cm-content`).click();
  await seite.keyboard.press("ControlOrMeta+a");
  if (text) await seite.keyboard.insertText(text);
  else await seite.keyboard.press("Delete");
}

async function antworten_setzen(seite, testid, antworten) {
  for (const text of antworten) {
    await seite.getByTestId(`${testid}-neu`).click();
    await seite.keyboard.type(text);
  }
}

// The check policy: one control per member; a member the task leaves out keeps the usual rule.
async function pruefung_setzen(seite, pruefung) {
  for (const [schluessel, wert] of Object.entries(pruefung)) {
    if (schluessel === "nachkommastellen") await seite.getByTestId("pruefung-nachkommastellen").fill(String(wert));
    else await seite.getByTestId(`pruefung-${schluessel}`).selectOption(wert);
  }
}

// Staged hints, one field each, in the order learners open them.
async function hinweise_setzen(seite, hinweise) {
  for (const text of hinweise) {
    await seite.getByTestId("hinweis-neu").click();
    await seite.getByTestId("hinweis").last().fill(text);
  }
}

async function aufgabe_eintragen(seite, a) {
  await seite.getByTestId("aufgabe-titel").fill(a.titel);
  await seite.getByTestId("aufgabe-text").fill(a.text);
  if (a.hinweise) await hinweise_setzen(seite, a.hinweise);
  for (const video of a.videos ?? []) await seite.getByLabel("Video aus dem Kurs zuordnen").selectOption(video);
  if (a.art !== "sql") await seite.getByTestId("sql-an").uncheck();
  if (a.art === "sql") {
    await seite.getByTestId(`sql-typ-${a.typ}`).click();
    if (a.test === false) await seite.getByTestId("sql-test").uncheck();
    else if (a.typ === "SELECT") await sql_setzen(seite, "sql-loesung", a.loesung);
    else {
      if (a.test_abfrage) await sql_setzen(seite, "test-abfrage", a.test_abfrage);
      for (const [i, t] of (a.tests ?? []).entries()) await sql_setzen(seite, `test-create${i + 1}`, t);
      if (a.annehmen) await sql_setzen(seite, "test-annehmen", a.annehmen);
      if (a.abweisen) await sql_setzen(seite, "test-abweisen", a.abweisen);
      await sql_setzen(seite, "sql-loesung", a.loesung);
    }
    if (a.start) await sql_setzen(seite, "sql-nutzereingabe", a.start);
    if (a.pruefung) await pruefung_setzen(seite, a.pruefung);
  } else if (a.art === "mc") {
    await seite.getByTestId("quiz-multiple-choice").click();
    await seite.getByTestId("quiz-frage").fill(a.frage);
    await antworten_setzen(seite, "quiz-loesungen", a.richtig);
    await antworten_setzen(seite, "quiz-falsche-antworten", a.falsch);
  } else if (a.art === "frei") {
    await seite.getByTestId("quiz-freies-quiz").click();
    await seite.getByTestId("quiz-frage").fill(a.frage);
  } else if (a.art === "text") {
    await seite.getByTestId("text-an").check();
    await seite.getByTestId("text-nutzereingabe").fill(a.start ?? "");
    if (a.muster) await seite.getByTestId("text-musterantwort").fill(a.muster);
  } else if (a.art === "erd") {
    await seite.getByTestId("erd-an").check();
    await seite.getByTestId("erd-nutzereingabe").fill(a.start);
    await seite.getByTestId("erd-loesung").fill(a.loesung);
  }
}

async function kurs_eintragen(seite, adresse) {
  await seite.goto(`${adresse}/`);
  await seite.getByTestId("neuer-kurs").click();

  schritt("Kursdaten");
  await seite.getByTestId("kurs-name").fill(kurs.name);
  await seite.getByTestId("kurz-beschreibung").fill(kurs.beschreibung);
  const bild = join(quelle, "vorschau.png");
  if (existsSync(bild)) {
    await seite.getByTestId("vorschaubild-datei").setInputFiles(bild);
    await seite.locator("img.vorschaubild").waitFor();
  }
  await seite.getByTestId("db-erklaerung").fill(kurs.db_erklaerung);
  await seite.getByTestId("lizenztext").fill(kurs.lizenz);

  await seite.getByTestId("navi-texte").click();
  await seite.getByTestId("sql-hilfe").fill(kurs.sql_hilfe);
  await seite.getByTestId("erd-hilfe").fill(kurs.erd_hilfe);
  await seite.getByTestId("navi-aussehen").click();
  await seite.getByTestId("custom-css").fill(kurs.css);

  schritt("Datenbank");
  await seite.getByTestId("navi-datenbank").click();
  await seite.getByTestId("sql-datei").setInputFiles(join(quelle, kurs.skript));
  await seite.getByTestId("pruef-datei").setInputFiles(join(quelle, kurs.pruef_skript));
  await seite.getByTestId("db-name").fill(kurs.skript.replace(/\.sql$/, ".db"));
  if (kurs.fremdschluessel) await seite.getByTestId("fremdschluessel").check();
  if (kurs.transaktionen) await seite.getByTestId("transaktionen").check();
  await seite.getByTestId("skript-probe").click();
  await seite.getByTestId("skript-probe-ergebnis").locator(".meldung.erfolg").waitFor();

  schritt("Videos");
  await seite.getByTestId("navi-videos").click();
  const videos = Object.keys(kurs.videos).map((n) => join(video_ordner, n));
  for (const v of videos) if (!existsSync(v)) throw new Error(`${v} fehlt: erst scripts/videos_machen`);
  await seite.getByTestId("videos-datei").setInputFiles(videos);
  for (const [name, titel] of Object.entries(kurs.videos)) await seite.getByLabel(`Titel von ${name}`).fill(titel);

  let nr = 0;
  for (const [li, level] of kurs.levels.entries()) {
    schritt(`Level ${li + 1}: ${level.titel}`);
    if (li > 0) await seite.getByTestId("neues-level").click();
    else await seite.getByTestId("navi-level-1").click();
    await seite.getByTestId("level-titel").fill(level.titel);
    await seite.getByTestId("level-beschreibung").fill(level.beschreibung);
    for (const [ai, a] of level.aufgaben.entries()) {
      nr += 1;
      if (li === 0 && ai === 0) await seite.getByTestId("navi-aufgabe-1").click();
      else await seite.getByTestId(`neue-aufgabe-${li + 1}`).click();
      await aufgabe_eintragen(seite, a);
    }
  }
  return nr;
}

// The page's check: the course format in the page, then the builder's run of the scripts and
// of every solution and test query in course order.
async function pruefen(seite) {
  schritt("Prüfen");
  await seite.getByTestId("pruefen").click();
  const bericht = seite.getByTestId("pruefung");
  await bericht.locator(".meldung.erfolg, .befunde").first().waitFor({ timeout: 120000 });
  const fehler = await bericht.locator(".befunde.fehler li").allInnerTexts();
  const warnungen = await bericht.locator(".befunde.hinweise li:not(.variante)").allInnerTexts();
  const varianten = await bericht.locator(".befunde.hinweise li.variante").allInnerTexts();
  return { fehler, warnungen, varianten };
}

async function exportieren(seite) {
  schritt("Exportieren");
  await seite.getByTestId("exportieren").click();
  await seite.getByTestId("export-starten").click();
  await seite.getByTestId("export-erfolg").waitFor({ timeout: 120000 });
}

// The builder gives each new task a random id, and learners' progress follows those ids: the
// course is entered anew at every run, so its ids must not change with it. Each task keeps the
// id it has in kurs.mjs (`id`), else one made from its title, written into the exported file
// in place of the random one, its text otherwise left as the builder wrote it.
function ids_festlegen(datei) {
  const ids = kurs.levels.flatMap((l) => l.aufgaben).map((a) => a.id ?? createHash("sha256").update(a.titel).digest("hex").slice(0, 8));
  if (new Set(ids).size !== ids.length) throw new Error("Zwei Aufgaben hätten dieselbe Kennung; gib einer eine eigene `id`.");
  let i = 0;
  const text = readFileSync(datei, "utf8").replace(/"aufgaben-id": "[^"]*"/g, () => `"aufgaben-id": "${ids[i++]}"`);
  if (i !== ids.length) throw new Error(`${i} Aufgabenkennungen im Export, ${ids.length} Aufgaben`);
  writeFileSync(datei, text);
}

async function main() {
  const basis = mkdtempSync(join(tmpdir(), "kurs-bauen-"));
  const builder = await builder_starten(basis);
  const browser = await chromium.launch({ executablePath: process.env.CHROMIUM_BIN ?? "/usr/bin/chromium", headless: !argumente.includes("--sichtbar"), args: ["--no-sandbox"] });
  const fehler_seite = [];
  try {
    const kontext = await browser.newContext({ viewport: { width: 1440, height: 1000 }, locale: "de-DE" });
    await kontext.route(/^(?!http:\/\/127\.0\.0\.1[:/]).*/, (r) => r.abort());
    const seite = await kontext.newPage();
    seite.on("pageerror", (f) => fehler_seite.push(String(f)));
    seite.setDefaultTimeout(20000);
    const zahl = await kurs_eintragen(seite, builder.adresse);
    const befund = await pruefen(seite);
    if (befund.fehler.length || befund.warnungen.length) {
      throw new Error(`Die Prüfung meldet:\n${[...befund.fehler, ...befund.warnungen].join("\n")}`);
    }
    const varianten = varianten_sortieren(befund.varianten, kurs.levels.flatMap((l) => l.aufgaben));
    if (varianten.begruendet.length) schritt(`Typische Fehler, die keine Daten erkennen können (${varianten.begruendet.length}):\n${varianten.begruendet.join("\n")}`);
    if (varianten.offen.length || varianten.veraltet.length) {
      throw new Error(`Typische Fehler, die die Daten durchlassen, ohne Begründung in kurs.mjs (${varianten.offen.length}):\n${[...varianten.offen, ...varianten.veraltet].join("\n")}`);
    }
    await exportieren(seite);
    if (fehler_seite.length) throw new Error(`Fehler in der Seite:\n${fehler_seite.join("\n")}`);
    const exportiert = join(basis, kurs.name);
    const dateien = readdirSync(exportiert);
    if (!dateien.includes(`${kurs.name}.json`)) throw new Error(`Der Export fehlt: ${dateien.join(", ")}`);
    const geschrieben = JSON.parse(readFileSync(join(exportiert, `${kurs.name}.json`), "utf8"));
    const aufgaben = geschrieben.levels.flatMap((l) => l.aufgaben).length;
    if (aufgaben !== zahl) throw new Error(`${aufgaben} Aufgaben exportiert, ${zahl} eingegeben`);
    ids_festlegen(join(exportiert, `${kurs.name}.json`));
    rmSync(ziel, { recursive: true, force: true });
    cpSync(exportiert, ziel, { recursive: true, filter: (q) => !q.endsWith(".db") });
    schritt(`Fertig: ${zahl} Aufgaben in ${geschrieben.levels.length} Levels, exportiert nach demo/${kurs.name}`);
  } finally {
    await browser.close();
    builder.prozess.removeAllListeners("exit");
    builder.prozess.kill("SIGTERM");
    rmSync(basis, { recursive: true, force: true });
  }
}

main().catch((f) => { console.error(f.message ?? f); process.exit(1); });
