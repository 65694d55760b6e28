// Download and upload throughput of the Windows programs under Wine against the Linux ones,
// measured in the same run on the same files: a video sent by the runner's video route, and
// one received by the builder's "/videos-speichern" as a data URL. Prints BENCH lines
// (bench/bench_zeile.h). Usage: node bench/windows_durchsatz.mjs LINUX_DIR WINDOWS_DIR
// where each folder holds pelmora/ and vostrel/. All traffic goes to 127.0.0.1.
import { spawn } from "node:child_process";
import { cpSync, mkdirSync, mkdtempSync, rmSync, writeFileSync, statSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";

const [linux, windows] = process.argv.slice(2).map((p) => resolve(p));
const MB = 1 << 20;
const groesse = Number(process.env.DURCHSATZ_MB ?? 200) * MB;
const wurzel = resolve(new URL("..", import.meta.url).pathname);

function starten(befehl, args, cwd) {
  const p = spawn(befehl, args, { cwd, stdio: ["ignore", "pipe", "inherit"], env: { ...process.env, WINEDEBUG: "-all" } });
  let text = "";
  const port = new Promise((ok, fehler) => {
    p.stdout.on("data", (s) => {
      text += s;
      const m = /127\.0\.0\.1:(\d+)/.exec(text);
      if (m) ok(Number(m[1]));
    });
    p.on("exit", () => fehler(new Error(`${args.at(-1) ?? befehl} endete:\n${text}`)));
  });
  return { p, port };
}

async function programm(ordner, name, cwd) {
  const exe = join(ordner, name, name + (ordner === windows ? ".exe" : ""));
  const s = ordner === windows ? starten("/usr/lib/wine/wine64", [exe], cwd) : starten(exe, [], cwd);
  const port = await s.port;
  for (let i = 0; i < 100; i += 1) {
    try { await fetch(`http://127.0.0.1:${port}/`); break; } catch { await new Promise((ok) => setTimeout(ok, 100)); }
  }
  return { adresse: `http://127.0.0.1:${port}`, ende: () => { s.p.removeAllListeners("exit"); s.p.kill("SIGINT"); return new Promise((ok) => s.p.once("exit", ok)); } };
}

async function herunterladen(ordner, basis) {
  const r = await programm(ordner, "pelmora", basis);
  try {
    await (await fetch(`${r.adresse}/kurs?ordner=kurs`)).text();
    const start = performance.now();
    const antwort = await fetch(`${r.adresse}/gross.webm`);
    let n = 0;
    for await (const stueck of antwort.body) n += stueck.length;
    if (n !== groesse) throw new Error(`Download: ${n} statt ${groesse} Bytes`);
    return groesse / MB / ((performance.now() - start) / 1000);
  } finally { await r.ende(); }
}

async function hochladen(ordner, basis, body) {
  const r = await programm(ordner, "vostrel", basis);
  try {
    const post = (pfad, daten) => fetch(r.adresse + pfad, { method: "POST", headers: { "Content-Type": "application/json" }, body: daten });
    const kurs = { "kurs-name": "K", "db-name": "", "sql-skript": "", levels: [], "custom-css": "", "sql-hilfe": null, "erd-hilfe": null };
    await (await post("/kurs-daten-speichern", JSON.stringify({ daten: kurs, dateiname: "K" }))).text();
    const start = performance.now();
    const a = await (await post("/videos-speichern", body)).json();
    const s = (performance.now() - start) / 1000;
    if (!a.success || statSync(join(basis, "K", "vid", "v.mp4")).size !== groesse) throw new Error("Upload unvollständig");
    return groesse / MB / s;
  } finally { await r.ende(); }
}

const basis = mkdtempSync(join(tmpdir(), "durchsatz-"));
try {
  const kurs = join(basis, "kurs");
  cpSync(join(wurzel, "demo/sql-grundlagen"), kurs, { recursive: true, filter: (q) => !q.endsWith(".db") });
  const kursdatei = join(kurs, "sql-grundlagen.json");
  cpSync(kursdatei, join(kurs, "kurs.json")); rmSync(kursdatei);
  const bytes = Buffer.alloc(groesse);
  for (let i = 0; i < groesse; i += 4) bytes.writeUInt32LE((i * 2654435761) >>> 0, i);
  mkdirSync(join(kurs, "vid"), { recursive: true });
  writeFileSync(join(kurs, "vid", "gross.webm"), bytes);
  const body = '{"videos": [{"name": "v.mp4", "base64": "data:application/octet-stream;base64,' + bytes.toString("base64") + '"}]}';

  const zeile = (name, wert, basiswert, ziel) =>
    console.log(["BENCH", name, wert.toPrecision(6), "MiB/s", basiswert.toPrecision(6), (wert / basiswert).toFixed(3), ziel].join("\t"));
  const [dl, dw] = [await herunterladen(linux, basis), await herunterladen(windows, basis)];
  zeile(`windows.download_${groesse / MB}mb_vs_linux`, dw, dl, ">=0.5");
  const [ul, uw] = [await hochladen(linux, basis, body), await hochladen(windows, basis, body)];
  zeile(`windows.upload_${groesse / MB}mb_vs_linux`, uw, ul, ">=0.5");
} finally {
  rmSync(basis, { recursive: true, force: true });
}
