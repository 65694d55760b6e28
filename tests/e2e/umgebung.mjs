// Starts the built runner on a fresh copy of the demo courses and a headless Chromium for it.
import { spawn } from "node:child_process";
import { cpSync, mkdtempSync, mkdirSync, rmSync, existsSync } from "node:fs";
import { availableParallelism, tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { createRequire } from "node:module";
import assert from "node:assert/strict";
import { chromium } from "playwright-core";

const wurzel = resolve(dirname(fileURLToPath(import.meta.url)), "../..");
export const bild_ordner = join(wurzel, "tests/e2e/screenshots");
const programm = process.env.PELMORA_BIN ?? join(wurzel, "build/pelmora/pelmora");
const builder_programm = process.env.VOSTREL_BIN ?? join(wurzel, "build/vostrel/vostrel");
// A browser test keeps Chromium and a program busy, about two CPUs' worth. The Makefile runs
// JOBS / 2 test files at a time; tests within a file run side by side only where the CPUs given
// to the run leave room for that too (on two CPUs, side by side, page loads waited past their
// time-outs).
export const nebeneinander = Number(process.env.JOBS || availableParallelism()) >= 8;
// Set to Wine's loader to run the Windows build (make test-windows).
const starter = process.env.PELMORA_STARTER;
const browser_pfad = process.env.CHROMIUM_BIN ?? "/usr/bin/chromium";

// One start of `pfad` in `basis`: resolves with the port of its start message, with 0 when it
// lost its port to another program (see programm_starten). `env`: its environment.
function einmal_starten(pfad, basis, startmeldung, env = process.env) {
  const prozess = starter
    ? spawn(starter, [pfad], { cwd: basis, env, stdio: ["ignore", "pipe", "pipe"] })
    : spawn(pfad, [], { cwd: basis, env, stdio: ["ignore", "pipe", "pipe"] });
  const lauf = { prozess, ausgabe: "" };
  lauf.port = new Promise((ok, fehler) => {
    let gemeldet = 0;
    let uhr = setTimeout(() => { prozess.kill("SIGKILL"); fehler(new Error("kein Start:\n" + lauf.ausgabe)); }, 60000);
    const fertig = (wert) => { clearTimeout(uhr); uhr = null; ok(wert); };
    prozess.stdout.on("data", (stueck) => {
      lauf.ausgabe += stueck;
      const m = startmeldung.exec(lauf.ausgabe);
      if (m && !gemeldet) { gemeldet = Number(m[1]); fertig(gemeldet); }
    });
    prozess.stderr.on("data", (stueck) => { lauf.ausgabe += stueck; });
    // "close" comes after the last output, which tells why the program ended.
    prozess.on("close", (code) => {
      if (!uhr) return;
      if (!gemeldet && code === 1 && /kann nicht an 127\.0\.0\.1:\d+ lauschen/.test(lauf.ausgabe)) return fertig(0);
      clearTimeout(uhr);
      fehler(new Error(`beendet mit ${code}:\n${lauf.ausgabe}`));
    });
  });
  return lauf;
}

// Starts `pfad` in `basis` and resolves once it has printed its start message: from then on it
// holds the port the message names. `beenden` stops it and, with `aufraeumen`, removes the
// folder. Programs probe for the first free port from 1024 on, so two started at the same
// moment (by test files side by side, or by someone else on this machine) can choose the same
// port: the later one cannot bind it and ends with status 1, without the message. Such a
// start is made again.
async function programm_starten(pfad, basis, startmeldung, { aufraeumen = true, env } = {}) {
  if (!existsSync(pfad)) throw new Error(`${pfad} fehlt: erst bauen (make build)`);
  for (let versuch = 0; ; versuch += 1) {
    const lauf = einmal_starten(pfad, basis, startmeldung, env);
    const port = await lauf.port;
    if (port) return laufendes_programm(lauf, basis, port, aufraeumen);
    if (versuch === 9) throw new Error(`${pfad} fand keinen freien Port:\n${lauf.ausgabe}`);
  }
}

function laufendes_programm(lauf, basis, port, aufraeumen) {
  const { prozess } = lauf;
  return {
    basis,
    adresse: `http://127.0.0.1:${port}`,
    konsole: () => lauf.ausgabe,
    async beenden() {
      prozess.removeAllListeners("exit");
      prozess.kill("SIGTERM");
      await new Promise((ok) => (prozess.exitCode !== null || prozess.signalCode !== null ? ok() : prozess.once("exit", ok)));
      if (aufraeumen) rmSync(basis, { recursive: true, force: true });
    },
  };
}

const runner_meldung = /gib '127\.0\.0\.1:(\d+)' ein/;

// `kurse`: the folders of demo/ to lay into the base folder (the quick tour alone unless a
// test asks for more), or a function `kurse(basis)` that fills the base folder itself.
export async function runner_starten({ kurse = ["sql-grundlagen"] } = {}) {
  const basis = mkdtempSync(join(tmpdir(), "kurse-e2e-"));
  if (typeof kurse === "function") kurse(basis);
  else for (const kurs of kurse) cpSync(join(wurzel, "demo", kurs), join(basis, kurs), { recursive: true, filter: (q) => !q.endsWith(".db") });
  return programm_starten(programm, basis, runner_meldung);
}

// The runner and the builder in a folder that someone else owns (a runner's base folder, the
// folder a builder exports to): it is left in place when the program stops.
export async function runner_im_ordner_starten(basis) {
  return programm_starten(programm, basis, runner_meldung, { aufraeumen: false });
}

// `env`: the builder's environment (its temporary folder, for instance).
export async function builder_starten(basis, { env } = {}) {
  return programm_starten(builder_programm, basis, /die Adresse 127\.0\.0\.1:(\d+) ein/, { aufraeumen: false, env });
}

// The builder in `basis` and a browser, both ended with the test `t`, and `basis` removed then.
export async function builder_und_browser(t, basis) {
  const builder = await builder_starten(basis);
  const browser = await browser_starten();
  t.after(async () => {
    await browser.close();
    await builder.beenden();
    rmSync(basis, { recursive: true, force: true });
  });
  return { builder, browser };
}

// Opens task `nr` of the course page through its navigation and waits until it is the open one.
export async function aufgabe_waehlen(seite, nr) {
  await seite.click(`.nav-aufgaben li[data-nr="${nr}"] a`);
  await seite.waitForSelector(`.nav-aufgaben li.aktiv[data-nr="${nr}"]`);
}

export async function browser_starten() {
  return chromium.launch({ executablePath: browser_pfad, headless: true, args: ["--no-sandbox"] });
}

// Pages report every script error; a test fails on any of them.
// `pruefbar`: the accessibility audit injects its script, which the pages' own security policy
// would refuse. `mitCache` leaves out the refusal of other addresses: routing requests turns the
// browser's cache off, and a test of what Back shows needs it.
export async function seite_oeffnen(browser, { breite = 1440, hoehe = 900, pruefbar = false, mitCache = false } = {}) {
  const kontext = await browser.newContext({ viewport: { width: breite, height: hoehe }, locale: "de-DE", bypassCSP: pruefbar });
  const seite = await kontext.newPage();
  seite.fehler = [];
  // Saves run in the background; `seite.ruhe()` waits until none is under way.
  let offen = 0;
  seite.on("request", (r) => { if (r.method() === "POST") offen += 1; });
  const fertig = (r) => { if (r.method() === "POST") offen -= 1; };
  seite.on("requestfinished", fertig);
  seite.on("requestfailed", fertig);
  seite.ruhe = async () => { while (offen > 0) await new Promise((ok) => setTimeout(ok, 50)); };
  seite.on("pageerror", (e) => seite.fehler.push(String(e)));
  seite.on("console", (m) => { if (m.type() === "error") seite.fehler.push(m.text()); });
  // The pages must work offline: anything not from the runner is refused.
  if (!mitCache) await kontext.route(/^(?!http:\/\/127\.0\.0\.1[:/]).*/, (r) => { seite.fehler.push("fremde Adresse: " + r.request().url()); r.abort(); });
  return seite;
}

// Waits until the text of the first element that `auswahl` selects matches `muster`. What the
// page writes after an answer, in a timer or in a frame is not there yet when the event that set
// it off is seen: a read at that moment may still find the state before. Fails with the text
// last seen.
export async function text_abwarten(seite, auswahl, muster) {
  try {
    await seite.waitForFunction(([a, quelle, flags]) => new RegExp(quelle, flags).test(document.querySelector(a)?.textContent ?? ""),
      [auswahl, muster.source, muster.flags]);
  } catch (fehler) {
    const zuletzt = await seite.evaluate((a) => document.querySelector(a)?.textContent ?? null, auswahl).catch(() => undefined);
    assert.fail(`${auswahl} zeigt nicht ${muster}, zuletzt ${JSON.stringify(zuletzt)}: ${fehler.message.split("\n")[0]}`);
  }
}

// Waits until `bedingung()` holds, for what reaches this process on a way of its own rather than
// as the page's state: the browser's reports of refused loads, a program's console output.
// Fails after `zeit` ms with the text of `meldung()`.
export async function abwarten(bedingung, meldung, { zeit = 30000 } = {}) {
  for (const ende = Date.now() + zeit; !bedingung();) {
    if (Date.now() >= ende) assert.fail(meldung());
    await new Promise((weiter) => setTimeout(weiter, 20));
  }
}

export function bild_pfad(name) {
  mkdirSync(bild_ordner, { recursive: true });
  return join(bild_ordner, name);
}

const axe_quelle = createRequire(import.meta.url).resolve("axe-core/axe.min.js");

// The accessibility audit of the page as it is now (WCAG 2.1 A and AA and axe's best
// practices); gives one line per violation with the elements it found.
export async function barrieren_finden(seite) {
  await seite.addScriptTag({ path: axe_quelle });
  const ergebnis = await seite.evaluate(() => globalThis.axe.run(document, {
    runOnly: { type: "tag", values: ["wcag2a", "wcag2aa", "wcag21a", "wcag21aa", "best-practice"] },
  }));
  return ergebnis.violations.map((v) => `${v.id}: ${v.help} — ${v.nodes.slice(0, 4).map((n) => n.target.join(" ")).join(" | ")}`);
}
