// Whether a program we started is the one that serves on a port: the socket listening on it,
// found in the kernel's socket tables, must be among the open files of one of our processes.
// Under Wine the programs hold no socket themselves: the Wine server of their prefix holds the
// sockets of every program of that prefix. So a prefix tells only its own programs from
// everyone else's, and the tests start the programs of one prefix one at a time.
import { readdirSync, readFileSync, readlinkSync, statSync } from "node:fs";
import { homedir } from "node:os";
import { basename, join } from "node:path";

// True when one of the processes `halter` holds a TCP socket listening on `port`. A process
// that ends meanwhile holds none.
export function lauschtAuf(port, halter) {
  const lauschende = new Set();
  for (const tabelle of ["/proc/net/tcp", "/proc/net/tcp6"]) {
    let text;
    try { text = readFileSync(tabelle, "utf8"); } catch { continue; }
    for (const zeile of text.split("\n").slice(1)) {
      const felder = zeile.trim().split(/\s+/);
      if (felder.length > 9 && felder[3] === "0A" && parseInt(felder[1].split(":").at(-1), 16) === port) lauschende.add(`socket:[${felder[9]}]`);
    }
  }
  if (lauschende.size === 0) return false;
  return halter.some((pid) => {
    try {
      return readdirSync(`/proc/${pid}/fd`).some((fd) => {
        try { return lauschende.has(readlinkSync(`/proc/${pid}/fd/${fd}`)); } catch { return false; }
      });
    } catch {
      return false;
    }
  });
}

// Resolves true once one of the processes that `halter()` names listens on `port`; false once
// `prozess` has ended or `weiter()` no longer holds.
export async function bisLauscht(prozess, port, halter, weiter = () => true) {
  while (weiter() && prozess.exitCode === null && prozess.signalCode === null) {
    if (lauschtAuf(port, halter())) return true;
    await new Promise((ok) => setTimeout(ok, 10));
  }
  return false;
}

// The Wine server of `prefix` (none while no program of it runs). Wine gives each prefix one
// server, whose working folder is named after the prefix folder's device and inode.
export function wineServer(prefix = process.env.WINEPREFIX || join(homedir(), ".wine")) {
  let ordner;
  try {
    const { dev, ino } = statSync(prefix);
    ordner = `server-${dev.toString(16)}-${ino.toString(16)}`;
  } catch {
    return [];
  }
  return readdirSync("/proc").filter((p) => {
    if (!/^\d+$/.test(p)) return false;
    try {
      return readFileSync(`/proc/${p}/comm`, "utf8").startsWith("wineserver") && basename(readlinkSync(`/proc/${p}/cwd`)) === ordner;
    } catch {
      return false;
    }
  });
}
