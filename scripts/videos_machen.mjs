// Renders the slides of kurse/hofladen/videos.mjs in Chromium, lets espeak-ng speak each
// slide's text and joins picture and speech into one small WebM (VP9 and Opus) per video.
// Called by scripts/videos_machen, which installs ffmpeg and espeak-ng first. Also writes the
// course's preview picture (kurse/hofladen/vorschau.png) from the first slide.
import { spawnSync } from "node:child_process";
import { mkdirSync, mkdtempSync, rmSync, statSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";
import { videos } from "../kurse/hofladen/videos.mjs";

const wurzel = resolve(dirname(fileURLToPath(import.meta.url)), "..");
const ausgabe = resolve(process.argv[2] ?? join(wurzel, "build", "kursvideos"));

function laufen(programm, argumente) {
  const r = spawnSync(programm, argumente, { stdio: ["ignore", "ignore", "pipe"] });
  if (r.status !== 0) throw new Error(`${programm} ${argumente.join(" ")}\n${r.stderr}`);
}

const schutz = (t) => String(t).replace(/[&<>"]/g, (z) => ({ "&": "&amp;", "<": "&lt;", ">": "&gt;", '"': "&quot;" })[z]);

function folie(f, nr, gesamt) {
  const inhalt = f.code ? `<pre>${schutz(f.code)}</pre>`
    : f.tabelle ? `<table>${f.tabelle.map((z, i) => `<tr>${z.map((w) => (i ? `<td>${schutz(w)}</td>` : `<th>${schutz(w)}</th>`)).join("")}</tr>`).join("")}</table>`
      : `<ul>${f.punkte.map((p) => `<li>${schutz(p)}</li>`).join("")}</ul>`;
  return `<!doctype html><html lang="de"><meta charset="utf-8"><style>
    body { margin: 0; width: 1280px; height: 720px; font-family: "DejaVu Sans", sans-serif; background: #f6f8f1; color: #1f2a17; }
    header { background: #3f7d20; color: #fff; padding: 36px 64px; font-size: 46px; font-weight: bold; }
    main { padding: 48px 64px; font-size: 38px; }
    pre { font-family: "DejaVu Sans Mono", monospace; font-size: 44px; background: #1f2a17; color: #e8f5d8; padding: 32px 40px; border-radius: 16px; margin: 0; }
    ul { margin: 0; padding-left: 1.2em; line-height: 1.7; }
    table { border-collapse: collapse; font-size: 36px; }
    th, td { border: 2px solid #9bb58a; padding: 10px 28px; text-align: left; }
    th { background: #dcebd0; }
    footer { position: absolute; bottom: 28px; left: 64px; right: 64px; display: flex; justify-content: space-between; font-size: 24px; color: #5a6b4f; }
  </style><header>${schutz(f.titel)}</header><main>${inhalt}</main>
  <footer><span>Hofladen Grünkorb · SQL von Anfang an</span><span>${nr} / ${gesamt}</span></footer></html>`;
}

async function main() {
  mkdirSync(ausgabe, { recursive: true });
  const arbeit = mkdtempSync(join(tmpdir(), "kursvideos-"));
  const browser = await chromium.launch({ executablePath: process.env.CHROMIUM_BIN ?? "/usr/bin/chromium", args: ["--no-sandbox"] });
  try {
    const seite = await browser.newPage({ viewport: { width: 1280, height: 720 } });
    let erstes = true;
    for (const [name, folien] of Object.entries(videos)) {
      const teile = [];
      for (const [i, f] of folien.entries()) {
        const stamm = join(arbeit, `${name}-${i}`);
        await seite.setContent(folie(f, i + 1, folien.length));
        await seite.screenshot({ path: `${stamm}.png` });
        if (erstes) { await seite.screenshot({ path: join(wurzel, "kurse", "hofladen", "vorschau.png") }); erstes = false; }
        laufen("espeak-ng", ["-v", "de", "-s", "150", "-w", `${stamm}.wav`, f.sprache]);
        // A still picture needs few frames; a second of quiet after each slide lets it settle.
        // The length is given outright: "-shortest" does not end a looped picture padded with quiet.
        const laenge = Number(spawnSync("ffprobe", ["-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", `${stamm}.wav`]).stdout) + 1;
        laufen("ffmpeg", ["-y", "-loglevel", "error", "-loop", "1", "-framerate", "2", "-i", `${stamm}.png`, "-i", `${stamm}.wav`,
          "-af", "apad", "-t", laenge.toFixed(2), "-c:v", "libvpx-vp9", "-crf", "45", "-b:v", "0", "-deadline", "good", "-cpu-used", "5", "-row-mt", "1",
          "-pix_fmt", "yuv420p", "-r", "2",
          "-c:a", "libopus", "-b:a", "24k", "-ac", "1", "-ar", "48000", `${stamm}.webm`]);
        teile.push(`file '${stamm}.webm'`);
      }
      writeFileSync(join(arbeit, `${name}.txt`), teile.join("\n") + "\n");
      laufen("ffmpeg", ["-y", "-loglevel", "error", "-f", "concat", "-safe", "0", "-i", join(arbeit, `${name}.txt`), "-c", "copy", join(ausgabe, name)]);
      console.log(`${name}: ${(statSync(join(ausgabe, name)).size / 1024).toFixed(0)} KiB`);
    }
  } finally {
    await browser.close();
    rmSync(arbeit, { recursive: true, force: true });
  }
}

main().catch((f) => { console.error(f.message ?? f); process.exit(1); });
