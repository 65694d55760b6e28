// The native folder dialog of the Windows programs under Wine, on an X server without a screen,
// driven with xdotool as a user would: it opens in front, a second call while it is open
// answers at once, a typed folder comes back as a full path, Escape cancels. The runner's
// import with it: a course is copied in, and its refusal rules ignore the case of letters.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync, spawn } from "node:child_process";
import { existsSync, mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { aufraeumen, starten, temp_ordner } from "./wine.mjs";

const werkzeuge = ["Xvfb", "xdotool"].every((w) => {
  try { execFileSync("sh", ["-c", `command -v ${w}`]); return true; } catch { return false; }
});
const grund = werkzeuge ? false : "Xvfb und xdotool fehlen (scripts/setup windows)";

let xserver;
let anzeige;
const ordner = [];

// Wine shows Linux paths on drive Z:.
const windows_pfad = (p) => "Z:" + p.replaceAll("/", "\\");
const xdo = (...args) => execFileSync("xdotool", args, { env: { ...process.env, DISPLAY: anzeige } }).toString().trim();

async function dialog_fenster() {
  for (let i = 0; i < 300; i += 1) {
    try {
      const w = xdo("search", "--onlyvisible", "--name", "Select Folder").split("\n")[0];
      if (w) return w;
    } catch { /* none yet: xdotool exits 1 */ }
    await new Promise((ok) => setTimeout(ok, 100));
  }
  throw new Error("kein Ordner-Dialog");
}

async function waehlen(fenster, pfad) {
  xdo("windowfocus", "--sync", fenster);
  if (pfad === null) {
    xdo("key", "Escape");
  } else {
    xdo("type", "--delay", "10", pfad);
    xdo("key", "Return");
  }
}

const json = async (antwort) => (await antwort).json();

describe("Ordner-Dialog unter Wine", { skip: grund }, () => {
  before(async () => {
    xserver = spawn("Xvfb", ["-displayfd", "3", "-screen", "0", "1280x800x24", "-nolisten", "tcp"],
      { stdio: ["ignore", "ignore", "ignore", "pipe"] });
    anzeige = await new Promise((ok, fehler) => {
      let text = "";
      xserver.stdio[3].on("data", (s) => { text += s; if (text.includes("\n")) ok(":" + text.trim()); });
      xserver.on("exit", () => fehler(new Error("Xvfb startet nicht")));
    });
  });
  after(() => { xserver?.kill(); ordner.forEach(aufraeumen); });

  test("Builder: Dialog vorn, zweiter Aufruf sofort, gewählter Ordner als voller Pfad, Abbruch", async () => {
    const basis = temp_ordner(); ordner.push(basis);
    // ASCII only: xdotool types what the keyboard map of the X server has.
    const ziel = join(basis, "Ziel");
    mkdirSync(ziel);
    const b = await starten("vostrel", basis, { DISPLAY: anzeige });
    try {
      const erste = fetch(b.adresse + "/ordner-auswahl");
      const fenster = await dialog_fenster();
      assert.deepEqual(await json(fetch(b.adresse + "/ordner-auswahl")), { success: false });
      // The owner window is 1 x 1 and on top, so its dialog comes up in front of the browser.
      const oben = xdo("search", "--onlyvisible", "--name", "^$").split("\n");
      assert.ok(oben.some((w) => xdo("getwindowgeometry", w).includes("Geometry: 1x1")));
      await waehlen(fenster, windows_pfad(ziel));
      assert.deepEqual(await json(erste), { success: true });
      assert.ok(b.text().includes(`Ordner '${windows_pfad(ziel)}' gewählt\n`), b.text());

      const zweite = fetch(b.adresse + "/ordner-auswahl");
      await waehlen(await dialog_fenster(), null);
      assert.deepEqual(await json(zweite), { success: false });
    } finally {
      assert.equal((await b.beenden()).code, 0);
    }
  });

  test("Runner: Import kopiert den Kurs; Groß- und Kleinschreibung zählt bei den Ablehnungen nicht", async () => {
    const wurzel = temp_ordner(); ordner.push(wurzel);
    const basis = join(wurzel, "Kurse");
    const quelle = join(wurzel, "anderswo", "Kurs1");
    mkdirSync(join(basis, "Drin"), { recursive: true });
    mkdirSync(quelle, { recursive: true });
    writeFileSync(join(quelle, "k.json"), JSON.stringify({ "kurs-name": "Kurs eins" }));
    const r = await starten("pelmora", basis, { DISPLAY: anzeige });
    const importieren = async (pfad) => {
      const antwort = fetch(r.adresse + "/ordner-importieren");
      await waehlen(await dialog_fenster(), pfad);
      return json(antwort);
    };
    try {
      assert.deepEqual(await importieren(windows_pfad(quelle)), { success: true });
      assert.ok(existsSync(join(basis, "Kurs1", "k.json")));
      // The base folder itself and a folder inside it, named in other letters' case.
      assert.deepEqual(await importieren(windows_pfad(basis).toUpperCase()), { success: false });
      assert.match(r.text(), /wird nicht importiert: er ist der Ordner der Anwendung oder enthält ihn\.\n/);
      assert.deepEqual(await importieren(windows_pfad(join(basis, "drin")).toUpperCase()), { success: false });
      assert.match(r.text(), /wird nicht importiert: er liegt schon im Ordner der Anwendung\.\n/);
      assert.ok(existsSync(join(basis, "Drin")));
    } finally {
      assert.equal((await r.beenden()).code, 0);
    }
  });
});
