// The course page in a real browser (headless Chromium, as the browser tests start it), against
// the Release build of the runner: the time from a click on "Ausführen" to the drawn table of a
// result of 5006 rows (the cut form of 6000), and the time until a course of 200 tasks can be
// used. Each figure is the median of several runs after one to warm up; the baseline of the
// table is the same request made by the page's own fetch and read as JSON, so the ratio is what
// drawing adds; that of the course is an empty page opened in the same way, what any page costs
// the browser on this machine at this moment, taken in turns with the course. Prints BENCH lines
// like the C++ benchmarks (bench/bench_zeile.h).
//
//   node bench/browser_bench.mjs        (PELMORA_BIN names the runner; scripts/bench sets it)
import { cpSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { runner_starten, browser_starten, seite_oeffnen } from "../tests/e2e/umgebung.mjs";

const wurzel = resolve(dirname(fileURLToPath(import.meta.url)), "..");
const RUNDEN = 7;

function bench_zeile(name, wert, einheit, basis = null, ziel = "-") {
  const b = basis && basis > 0 ? `${basis.toPrecision(6)}\t${(wert / basis).toFixed(3)}` : "-\t-";
  console.log(`BENCH\t${name}\t${wert.toPrecision(6)}\t${einheit}\t${b}\t${ziel}`);
}

const median = (werte) => [...werte].sort((a, b) => a - b)[Math.floor(werte.length / 2)];

// `levels` levels of 20 tasks each, made from the demo course's, in the folder `name`.
function viele_anlegen(basis, name, levels) {
  const demo = join(wurzel, "demo", "sql-grundlagen");
  const viele = join(basis, name);
  cpSync(demo, viele, { recursive: true, filter: (q) => !q.endsWith(".db") });
  const datei = join(viele, "sql-grundlagen.json");
  const kurs = JSON.parse(readFileSync(datei, "utf8"));
  const vorlagen = kurs.levels.flatMap((l) => l.aufgaben);
  kurs.levels = Array.from({ length: levels }, (_, li) => ({
    titel: `Level ${li + 1}`,
    beschreibung: kurs.levels[li % kurs.levels.length].beschreibung,
    aufgaben: Array.from({ length: 20 }, (_, ai) => ({ ...vorlagen[(li * 20 + ai) % vorlagen.length], "level-nr": li + 1 })),
  }));
  writeFileSync(datei, JSON.stringify(kurs));
}

// A course whose one task selects 6000 rows, and ones of 200 and 2000 tasks.
function kurse_anlegen(basis) {
  const gross = join(basis, "gross");
  mkdirSync(gross);
  writeFileSync(join(gross, "gross.sql"),
    "CREATE TABLE kunde (id INTEGER PRIMARY KEY, name TEXT, email TEXT, ort TEXT, jahrgang INTEGER, umsatz REAL);\n" +
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 6000)\n" +
    "INSERT INTO kunde SELECT i, 'Kunde ' || i, 'kunde' || i || '@example.org', 'Ort ' || (i % 97),\n" +
    "  1950 + i % 60, i * 1.25 FROM n;\n");
  writeFileSync(join(gross, "gross.json"), JSON.stringify({
    "kurs-name": "Gross", "db-name": "gross.db", "sql-skript": "gross.sql", "custom-css": "", "sql-hilfe": null, "erd-hilfe": null,
    levels: [{ titel: "Eins", aufgaben: [{ titel: "Alle Kunden", text: "Alle Kunden.", "sql-typ": "SELECT", "level-nr": 1,
      "sql-test": true, "sql-loesung": "SELECT * FROM kunde", "sql-nutzereingabe": "SELECT * FROM kunde" }] }],
  }));

  viele_anlegen(basis, "viele", 10);
  viele_anlegen(basis, "sehr-viele", 100);
}

// Click to drawn table: the click is made in the page, so that the clock starts with it; the
// table counts as drawn once its first rows are in and a frame has been painted after that.
async function tabelle_messen(seite) {
  return seite.evaluate(() => new Promise((fertig, fehler) => {
    const ausgabe = document.querySelector(".ergebnisse");
    const vorher = ausgabe.firstChild;
    const t0 = performance.now();
    const beob = new MutationObserver(() => {
      if (ausgabe.hasAttribute("aria-busy") || ausgabe.firstChild === vorher) return;
      if (!ausgabe.querySelector(".ergebnis-tabelle tbody tr:not(.abstand)")) return;
      beob.disconnect();
      requestAnimationFrame(() => setTimeout(() => fertig(performance.now() - t0)));
    });
    beob.observe(ausgabe, { childList: true, subtree: true, attributes: true });
    setTimeout(() => fehler(new Error("no table within 20 s")), 20000);
    document.querySelector(".knopf-haupt").click();
  }));
}

async function abruf_messen(seite) {
  return seite.evaluate(async () => {
    const ordner = document.getElementById("kurs").dataset.ordner;
    const t0 = performance.now();
    const antwort = await fetch("/query", {
      method: "POST", headers: { "Content-Type": "application/json" },
      body: JSON.stringify({ sql: "SELECT * FROM kunde", aufgaben_nr: 1, ordner }),
    });
    const daten = await antwort.json();
    if (daten.ergebnis.tupel[0].length !== 5006) throw new Error("unexpected row count");
    return performance.now() - t0;
  });
}

// Until the page can be used: the navigation lists every task and the first task's editor is
// there, and a frame has been painted after that. Measured from the start of the navigation.
async function kurs_oeffnen_messen(seite, adresse, anzahl) {
  await seite.goto(adresse, { waitUntil: "commit" });
  return seite.evaluate((n) => new Promise((fertig) => {
    const bereit = () => document.querySelectorAll(".nav-aufgaben li[data-nr]").length === n && document.querySelector(".cm-editor");
    const warten = () => {
      if (bereit()) requestAnimationFrame(() => setTimeout(() => fertig(performance.now())));
      else requestAnimationFrame(warten);
    };
    warten();
  }), anzahl);
}

// An empty document of the runner's origin until its first frame.
async function leere_seite_messen(seite, adresse) {
  await seite.goto(adresse, { waitUntil: "commit" });
  return seite.evaluate(() => new Promise((fertig) => requestAnimationFrame(() => setTimeout(() => fertig(performance.now())))));
}

const runner = await runner_starten({ kurse: kurse_anlegen });
const browser = await browser_starten();
try {
  const seite = await seite_oeffnen(browser);
  await seite.goto(`${runner.adresse}/kurs?ordner=gross`);
  await seite.waitForSelector(".cm-editor");
  const tabelle = [];
  const abruf = [];
  for (let i = 0; i <= RUNDEN; i += 1) {
    const t = await tabelle_messen(seite);
    const a = await abruf_messen(seite);
    if (i > 0) {
      tabelle.push(t);
      abruf.push(a);
    }
  }
  bench_zeile("browser.result_5006_rows_ms", median(tabelle), "ms", median(abruf));

  const offen = [];
  const leer = [];
  const zehnfach = [];
  const adresse = `${runner.adresse}/kurs?ordner=viele`;
  const leere_adresse = `${runner.adresse}/leere-seite`;
  await seite.route(leere_adresse, (r) => r.fulfill({ contentType: "text/html; charset=utf-8", body: "<!DOCTYPE html><title>leer</title>" }));
  for (let i = 0; i <= RUNDEN; i += 1) {
    const t = await kurs_oeffnen_messen(seite, adresse, 200);
    const l = await leere_seite_messen(seite, leere_adresse);
    const z = await kurs_oeffnen_messen(seite, `${runner.adresse}/kurs?ordner=sehr-viele`, 2000);
    if (i > 0) {
      offen.push(t);
      leer.push(l);
      zehnfach.push(z);
    }
  }
  bench_zeile("browser.course_200_tasks_ready_ms", median(offen), "ms", median(leer), "<=5");
  // Ten times the tasks: the page's own work per task is what makes this ratio grow.
  bench_zeile("browser.course_2000_vs_200_tasks_ms", median(zehnfach), "ms", median(offen), "<=2.5");
  if (seite.fehler.length) throw new Error(seite.fehler.join("\n"));
} finally {
  await browser.close();
  await runner.beenden();
}
