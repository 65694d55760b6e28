// The Windows programs under Wine, started as a user starts them: start message and busy lines
// as raw console bytes, Ctrl+C (also while a course build runs), a course whose folder and files
// have umlauts in their names, and course files that the builder writes with CR LF line ends.
import { after, describe, test } from "node:test";
import assert from "node:assert/strict";
import { cpSync, existsSync, mkdirSync, readFileSync, renameSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { aufraeumen, starten, temp_ordner, wurzel } from "./wine.mjs";

const ordner = [];
after(() => ordner.forEach(aufraeumen));
const basis = () => { const o = temp_ordner(); ordner.push(o); return o; };

async function post(adresse, pfad, body) {
  const r = await fetch(adresse + pfad, { method: "POST", headers: { "Content-Type": "application/json" }, body: JSON.stringify(body) });
  assert.equal(r.status, 200, pfad);
  return r.json();
}

describe("Start und Ende", () => {
  test("Runner: Startmeldung in UTF-8 mit LF, zweiter Start meldet den belegten Port, Ctrl+C endet mit 0", async () => {
    const erster = await starten("pelmora", basis());
    const zweiter = await starten("pelmora", basis());
    try {
      const text = zweiter.text();
      assert.ok(text.includes(`Port ${erster.portNr} belegt\n`), text);
      const zeilen = text.split("\n");
      const start = zeilen.findIndex((z) => z.startsWith("Öffne"));
      assert.deepEqual(zeilen.slice(0, start), Array.from({ length: start }, (_, i) => `Port ${1024 + i} belegt`));
      // Binary console: one "\n" per line, never "\r\n" or "\r\r\n"; the umlaut as UTF-8.
      assert.ok(!zweiter.bytes().includes(0x0d));
      assert.ok(zweiter.bytes().includes(Buffer.from("Öffne", "utf8")));
      assert.equal((await fetch(erster.adresse + "/")).status, 200);
      assert.match(erster.text(), /^OS: {2}windows$/m);
    } finally {
      assert.deepEqual(await zweiter.beenden("SIGINT"), { code: 0, signal: null });
      assert.deepEqual(await erster.beenden("SIGINT"), { code: 0, signal: null });
    }
  });

  test("Ctrl+C endet den Runner mit 0 auch während eines Kursaufbaus, der nie fertig wird", async () => {
    const o = basis();
    const kurs = join(o, "endlos");
    mkdirSync(kurs);
    writeFileSync(join(kurs, "endlos.json"), JSON.stringify({
      "db-name": "endlos.db", "sql-skript": "endlos.sql", "custom-css": "", "sql-hilfe": null, "erd-hilfe": null,
      levels: [{ aufgaben: [{ "sql-typ": "SELECT", "level-nr": 1, "sql-nutzereingabe": "" }] }],
    }));
    writeFileSync(join(kurs, "endlos.sql"), "CREATE TABLE t (x);\n" +
      "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n) INSERT INTO t SELECT x FROM n WHERE x < 0;\n");
    const r = await starten("pelmora", o);
    const seite = fetch(r.adresse + "/kurs?ordner=endlos").catch(() => null);
    while (!r.text().includes("DB wird erstellt...\n")) await new Promise((ok) => setTimeout(ok, 20));
    const start = Date.now();
    assert.deepEqual(await r.beenden("SIGINT"), { code: 0, signal: null });
    assert.ok(Date.now() - start < 3000, `${Date.now() - start} ms`);
    await seite;
    assert.equal(existsSync(join(kurs, "endlos.db")), false);
  });

  test("Builder: Startmeldung und Ctrl+C", async () => {
    const b = await starten("vostrel", basis());
    assert.equal((await fetch(b.adresse + "/")).status, 200);
    assert.deepEqual(await b.beenden("SIGINT"), { code: 0, signal: null });
  });
});

describe("Kurse", () => {
  test("Kursordner und Dateien mit Umlauten öffnen, abfragen und speichern", async () => {
    const o = basis();
    const kurs = join(o, "Übung-SQL");
    cpSync(join(wurzel, "demo/sql-grundlagen"), kurs, { recursive: true, filter: (q) => !q.endsWith(".db") });
    const daten = JSON.parse(readFileSync(join(kurs, "sql-grundlagen.json"), "utf8"));
    renameSync(join(kurs, daten["sql-skript"]), join(kurs, "Bücherei-ä.sql"));
    daten["sql-skript"] = "Bücherei-ä.sql";
    daten["db-name"] = "Bücherei-ä.db";
    writeFileSync(join(kurs, "Übung-ß.json"), JSON.stringify(daten));
    aufraeumen(join(kurs, "sql-grundlagen.json"));

    const r = await starten("pelmora", o);
    try {
      const liste = await (await fetch(r.adresse + "/")).text();
      assert.ok(liste.includes("Übung-SQL"), liste.slice(0, 500));
      const seite = await fetch(r.adresse + "/kurs?ordner=" + encodeURIComponent("Übung-SQL"));
      assert.equal(seite.status, 200, r.text() + r.fehler());
      assert.ok(existsSync(join(kurs, "Bücherei-ä.db")));
      assert.ok(existsSync(join(kurs, "progress.db")));
      const a = await post(r.adresse, "/query", { sql: "SELECT count(*) FROM buecher", aufgaben_nr: 1, ordner: "Übung-SQL" });
      assert.equal(a.success, true);
      assert.equal(a.ergebnis.fehlermeldung, null);
      assert.ok(a.ergebnis.tupel[0][0][0] > 0);
    } finally {
      assert.equal((await r.beenden()).code, 0);
    }
  });

  test("Builder schreibt die Kursdatei mit CR LF, der Runner öffnet sie", async () => {
    const o = basis();
    const b = await starten("vostrel", o);
    const daten = {
      "kurs-name": "Kurs Ä", "db-name": "", "sql-skript": "",
      levels: [{ aufgaben: [{ "sql-typ": "SELECT", "level-nr": 1, "sql-nutzereingabe": "" }] }],
      "custom-css": "", "sql-hilfe": null, "erd-hilfe": null,
    };
    try {
      assert.equal((await post(b.adresse, "/kurs-daten-speichern", { daten, dateiname: "Kurs Ä" })).success, true);
      assert.equal((await post(b.adresse, "/sql-skript-speichern", { text: "CREATE TABLE t (a);\nINSERT INTO t VALUES (1);", name: "" })).success, true);
    } finally {
      assert.equal((await b.beenden()).code, 0);
    }
    const text = readFileSync(join(o, "Kurs Ä", "Kurs Ä.json"), "utf8");
    assert.ok(text.includes("\r\n"));
    assert.equal(text.replaceAll("\r\n", "").includes("\n"), false);
    assert.ok(text.includes('"kurs-name": "Kurs Ä"'));
    assert.equal(readFileSync(join(o, "Kurs Ä", "Kurs Ä.sql"), "utf8"), "CREATE TABLE t (a);\r\nINSERT INTO t VALUES (1);");

    const r = await starten("pelmora", o);
    try {
      assert.equal((await fetch(r.adresse + "/kurs?ordner=" + encodeURIComponent("Kurs Ä"))).status, 200);
      const a = await post(r.adresse, "/query", { sql: "SELECT a FROM t", aufgaben_nr: 1, ordner: "Kurs Ä" });
      assert.deepEqual(a.ergebnis.tupel, [[[1]]]);
    } finally {
      await r.beenden();
    }
  });
});
