// Starts the Windows programs of build-win/ under Wine, as a user on Windows would start them
// from a console: in a base folder, standard output read as raw bytes, the port taken from the
// start message. Everything talks to 127.0.0.1 only.
import { spawn } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";

export const wurzel = resolve(dirname(fileURLToPath(import.meta.url)), "../..");
export const wine = process.env.WINE64 ?? "/usr/lib/wine/wine64";
export const exe = (name) => join(wurzel, "build-win", name, `${name}.exe`);

export const startmeldung = {
  pelmora: /^Öffne im Browser einen neuen Tab und gib '127\.0\.0\.1:(\d+)' ein\.$/m,
  vostrel: /^Geben Sie im Browser die Adresse 127\.0\.0\.1:(\d+) ein, um die Anwendung zu starten\.$/m,
};

export function temp_ordner(vorsilbe = "kurse-wine-") {
  return mkdtempSync(join(tmpdir(), vorsilbe));
}

function einmal_starten(name, cwd, umgebung) {
  const prozess = spawn(wine, [exe(name)], { cwd, stdio: ["ignore", "pipe", "pipe"], env: { ...process.env, WINEDEBUG: "-all", ...umgebung } });
  const teile = [];
  let fehler = "";
  const ende = new Promise((ok) => prozess.on("exit", (code, signal) => ok({ code, signal })));
  const port = new Promise((ok) => {
    prozess.stdout.on("data", (stueck) => {
      teile.push(stueck);
      const m = startmeldung[name].exec(Buffer.concat(teile).toString("utf8"));
      if (m) ok(Number(m[1]));
    });
    ende.then(() => ok(0));
  });
  prozess.stderr.on("data", (s) => { fehler += s; });
  return {
    prozess, port, ende,
    bytes: () => Buffer.concat(teile),
    text: () => Buffer.concat(teile).toString("utf8"),
    fehler: () => fehler,
  };
}

// Programs probe from port 1024 on and bind the chosen port before they print the start
// message, so a start counts once the message is out. One started at the same moment by
// someone else on this machine can take the chosen port first; ours then ends without the
// message, and is started again.
export async function starten(name, cwd, umgebung = {}) {
  for (let versuch = 0; versuch < 10; versuch += 1) {
    const p = einmal_starten(name, cwd, umgebung);
    const uhr = setTimeout(() => p.prozess.kill("SIGKILL"), 60000);
    const port = await p.port;
    clearTimeout(uhr);
    if (port !== 0) {
      return {
        ...p,
        portNr: port,
        adresse: `http://127.0.0.1:${port}`,
        async beenden(signal = "SIGINT") {
          if (p.prozess.exitCode === null && p.prozess.signalCode === null) p.prozess.kill(signal);
          return p.ende;
        },
      };
    }
    p.prozess.kill("SIGKILL");
    await p.ende;
    await new Promise((ok) => setTimeout(ok, 100 + 200 * versuch));
  }
  throw new Error(`${name}.exe startet nicht`);
}

export function aufraeumen(ordner) {
  rmSync(ordner, { recursive: true, force: true });
}
