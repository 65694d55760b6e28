// Sharing a course with a colleague: the teacher's builder writes the course folder as one zip
// without anything of the learner who worked in it ("Kurs weitergeben"), and the colleague's
// runner and builder import it; zips packed by an archiver (deflated, files at the top, the
// system's extra entries) import too, and names that leave the folder are refused.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { deflateRawSync } from "node:zlib";
import { existsSync, mkdtempSync, mkdirSync, readFileSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { bild_pfad, builder_starten, browser_starten, runner_im_ordner_starten, seite_oeffnen, text_abwarten } from "./umgebung.mjs";

const KURS = "Wanderkurs";

function kursdatei(name, zahl = 3) {
  const aufgabe = (i) => ({ titel: `Aufgabe ${i}`, text: `Schreibe ${i}.`, videos: i === 1 ? ["weg.webm"] : [], "text-nutzereingabe": "" });
  return JSON.stringify({
    "kurs-name": name, "kurz-beschreibung": "Zum Weitergeben", "db-name": "w.db", "sql-skript": "w.sql",
    levels: [{ titel: "Eins", beschreibung: "", aufgaben: Array.from({ length: zahl }, (_, i) => aufgabe(i + 1)) }],
  }, null, 2);
}
const SKRIPT = "CREATE TABLE t (x INTEGER);\nINSERT INTO t VALUES (1);\n";

// The names of a zip's entries, from its central directory.
function zip_namen(puffer) {
  const ende = puffer.lastIndexOf(Buffer.from([0x50, 0x4b, 0x05, 0x06]));
  const zahl = puffer.readUInt16LE(ende + 10);
  let pos = puffer.readUInt32LE(ende + 16);
  const namen = [];
  for (let i = 0; i < zahl; i++) {
    const n = puffer.readUInt16LE(pos + 28);
    namen.push(puffer.subarray(pos + 46, pos + 46 + n).toString("utf8"));
    pos += 46 + n + puffer.readUInt16LE(pos + 30) + puffer.readUInt16LE(pos + 32);
  }
  return namen;
}

// A zip as archivers write one: each entry deflated unless `gespeichert`, names as given.
function zip_machen(eintraege, { gespeichert = false } = {}) {
  const crc_tafel = Array.from({ length: 256 }, (_, i) => {
    let c = i;
    for (let j = 0; j < 8; j++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    return c >>> 0;
  });
  const crc = (b) => { let c = 0xffffffff; for (const x of b) c = crc_tafel[(c ^ x) & 0xff] ^ (c >>> 8); return (c ^ 0xffffffff) >>> 0; };
  const teile = [], verzeichnis = [];
  let versatz = 0;
  for (const [name, text] of eintraege) {
    const roh = Buffer.from(text);
    const daten = gespeichert || name.endsWith("/") ? roh : deflateRawSync(roh);
    const methode = daten === roh ? 0 : 8;
    const n = Buffer.from(name);
    const kopf = Buffer.alloc(30);
    kopf.writeUInt32LE(0x04034b50, 0); kopf.writeUInt16LE(20, 4); kopf.writeUInt16LE(methode, 8);
    kopf.writeUInt32LE(crc(roh), 14); kopf.writeUInt32LE(daten.length, 18); kopf.writeUInt32LE(roh.length, 22); kopf.writeUInt16LE(n.length, 26);
    const z = Buffer.alloc(46);
    z.writeUInt32LE(0x02014b50, 0); z.writeUInt16LE(20, 4); z.writeUInt16LE(20, 6); z.writeUInt16LE(methode, 10);
    z.writeUInt32LE(crc(roh), 16); z.writeUInt32LE(daten.length, 20); z.writeUInt32LE(roh.length, 24); z.writeUInt16LE(n.length, 28); z.writeUInt32LE(versatz, 42);
    teile.push(kopf, n, daten);
    verzeichnis.push(z, n);
    versatz += 30 + n.length + daten.length;
  }
  const vz = Buffer.concat(verzeichnis);
  const ende = Buffer.alloc(22);
  ende.writeUInt32LE(0x06054b50, 0); ende.writeUInt16LE(eintraege.length, 8); ende.writeUInt16LE(eintraege.length, 10);
  ende.writeUInt32LE(vz.length, 12); ende.writeUInt32LE(versatz, 16);
  return Buffer.concat([...teile, vz, ende]);
}

describe("Kurs weitergeben und importieren", () => {
  let lehrerin, kollegin, ablage, builder, runner, fremder_runner, fremder_builder, browser, autor, lerner, kollege;

  before(async () => {
    lehrerin = mkdtempSync(join(tmpdir(), "weitergeben-"));
    kollegin = mkdtempSync(join(tmpdir(), "weitergeben-kollegin-"));
    ablage = mkdtempSync(join(tmpdir(), "weitergeben-zips-"));
    mkdirSync(join(lehrerin, "quelle", "vid"), { recursive: true });
    writeFileSync(join(lehrerin, "quelle", "quelle.json"), kursdatei(KURS));
    writeFileSync(join(lehrerin, "quelle", "w.sql"), SKRIPT);
    writeFileSync(join(lehrerin, "quelle", "vid", "weg.webm"), "kein echtes Video");
    builder = await builder_starten(lehrerin);
    runner = await runner_im_ordner_starten(lehrerin);
    fremder_runner = await runner_im_ordner_starten(kollegin);
    fremder_builder = await builder_starten(kollegin);
    browser = await browser_starten();
    autor = await seite_oeffnen(browser);
    lerner = await seite_oeffnen(browser);
    kollege = await seite_oeffnen(browser);
  });

  after(async () => {
    await browser?.close();
    for (const p of [builder, runner, fremder_runner, fremder_builder]) await p?.beenden();
    for (const o of [lehrerin, kollegin, ablage]) if (o) rmSync(o, { recursive: true, force: true });
  });

  async function exportieren() {
    await autor.getByTestId("exportieren").click();
    await autor.getByTestId("export-starten").click();
    await autor.getByTestId("export-erfolg").waitFor({ timeout: 30000 });
  }

  async function zip_im_kursspieler(pfad) {
    await kollege.goto(`${fremder_runner.adresse}/`);
    await kollege.setInputFiles("#zip-datei", pfad);
  }

  test("die Zip-Datei enthält nichts vom Lernenden, die Kollegin öffnet den Kurs", async () => {
    await autor.goto(`${builder.adresse}/`);
    await autor.getByTestId("laden-quelle").click();
    await autor.getByTestId("kopf-kursname").filter({ hasText: KURS }).waitFor();
    await exportieren();
    await autor.getByTestId("export-dialog").getByRole("button", { name: "Schließen" }).click();

    // The learner works in the teacher's folder: the runner builds the database, keeps its
    // record, the progress store and a report.
    await lerner.goto(`${runner.adresse}/kurs?ordner=${KURS}`);
    const antwort = await lerner.request.post(`${runner.adresse}/text-speichern`, { data: { aufgaben_nr: 1, text: "Meine Antwort", ordner: KURS } });
    assert.equal(antwort.status(), 200);
    writeFileSync(join(lehrerin, KURS, "fortschritt-bericht.html"), "<p>Bericht</p>");

    // A new export takes the built database away; the learner's next opening builds it again.
    await exportieren();
    await lerner.goto(`${runner.adresse}/kurs?ordner=${KURS}`);
    assert.ok(existsSync(join(lehrerin, KURS, "w.db")) && existsSync(join(lehrerin, KURS, "progress.db")) && existsSync(join(lehrerin, KURS, ".urstand")));
    await autor.getByTestId("kurs-weitergeben").click();
    await autor.getByTestId("weitergeben-erfolg").waitFor();
    const pfad = (await autor.getByTestId("weitergeben-pfad").innerText()).trim();
    assert.equal(pfad, join(lehrerin, `${KURS}.zip`));
    await autor.getByTestId("weitergeben-erfolg").scrollIntoViewIfNeeded();
    await autor.getByTestId("export-dialog").screenshot({ path: bild_pfad("weitergeben-export.png") });
    const text = await autor.getByTestId("weitergeben-erfolg").innerText();
    for (const weg of ["progress.db", "fortschritt-bericht.html", ".urstand", "w.db"]) assert.match(text, new RegExp(weg.replace(".", "\\.")));
    assert.deepEqual(zip_namen(readFileSync(pfad)).sort(),
      [`${KURS}/`, `${KURS}/${KURS}.json`, `${KURS}/vid/`, `${KURS}/vid/weg.webm`, `${KURS}/w.sql`]);

    await zip_im_kursspieler(pfad);
    await kollege.locator(".kurskarte-titel", { hasText: KURS }).waitFor();
    await kollege.screenshot({ path: bild_pfad("weitergeben-kursliste.png"), fullPage: true });
    await kollege.locator(".kurskarte a", { hasText: KURS }).click();
    await kollege.waitForSelector(`.nav-aufgaben li[data-nr="3"]`);
    await kollege.screenshot({ path: bild_pfad("weitergeben-kursseite.png") });
    const levels = JSON.parse(await kollege.locator("#kurs").getAttribute("data-levels"));
    assert.deepEqual(levels[0].aufgaben.map((a) => a["text-nutzereingabe"]), ["", "", ""]);
    assert.equal(readFileSync(join(kollegin, KURS, "vid", "weg.webm"), "utf8"), "kein echtes Video");

    // A second import of the same course leaves the colleague's folder and progress alone.
    await zip_im_kursspieler(pfad);
    await text_abwarten(kollege, "#import-meldung", /Nicht importiert: Es gibt schon einen Kursordner „Wanderkurs“/);
    assert.deepEqual(kollege.fehler, []);
  });

  const faelle = [
    { name: "Handkurs.zip", was: "gepackt, ohne Ordner", eintraege: [["Handkurs.json", kursdatei("Handkurs")], ["w.sql", SKRIPT]], ordner: "Handkurs" },
    { name: "boese.zip", was: "mit ../ im Namen", eintraege: [["boese/boese.json", kursdatei("Böse")], ["boese/../../boese.txt", "x"]], fehler: /führt aus seinem Ordner hinaus/ },
    { name: "schraeg.zip", was: "mit umgekehrtem Schrägstrich", eintraege: [["schraeg\\schraeg.json", kursdatei("Schräg")]], fehler: /umgekehrten Schrägstrich/ },
    { name: "absolut.zip", was: "mit absolutem Pfad", eintraege: [["/kurse/absolut.json", kursdatei("Absolut")]], fehler: /absoluter Pfad/ },
    { name: "laufwerk.zip", was: "mit Laufwerksbuchstaben", eintraege: [["C:/kurs/k.json", kursdatei("C")]], fehler: /absoluter Pfad/ },
    { name: "kein-kurs.zip", was: "ohne Kursdatei", eintraege: [["nur/w.sql", SKRIPT]], fehler: /genau eine Kursdatei/ },
  ];
  for (const f of faelle) {
    test(`Zip-Datei ${f.was}`, async () => {
      const pfad = join(ablage, f.name);
      writeFileSync(pfad, zip_machen(f.eintraege));
      await zip_im_kursspieler(pfad);
      if (f.ordner) {
        await kollege.locator(".kurskarte-titel", { hasText: f.ordner }).waitFor();
        assert.equal(readFileSync(join(kollegin, f.ordner, "w.sql"), "utf8"), SKRIPT);
      } else {
        await text_abwarten(kollege, "#import-meldung", f.fehler);
      }
      assert.ok(!existsSync(join(tmpdir(), "boese.txt")) && !existsSync(join(kollegin, "boese.txt")));
      assert.deepEqual(readdirSync(kollegin).filter((n) => n.startsWith(".")), []);
    });
  }

  test("der Kursbaukasten lädt eine Zip-Datei, wie das System einen Ordner packt", async () => {
    const pfad = join(ablage, "Buchkurs.zip");
    writeFileSync(pfad, zip_machen([["Buchkurs/", ""], ["Buchkurs/Buchkurs.json", kursdatei("Buchkurs", 2)], ["Buchkurs/w.sql", SKRIPT],
      ["__MACOSX/Buchkurs/._w.sql", "Beiwerk"], ["Buchkurs/.DS_Store", "Beiwerk"]]));
    const seite = await seite_oeffnen(browser);
    await seite.goto(`${fremder_builder.adresse}/`);
    await seite.screenshot({ path: bild_pfad("weitergeben-baukasten-start.png") });
    await seite.setInputFiles('[data-testid="zip-laden"]', pfad);
    await seite.getByTestId("kopf-kursname").filter({ hasText: "Buchkurs" }).waitFor();
    assert.deepEqual(readdirSync(join(kollegin, "Buchkurs")).sort(), ["Buchkurs.json", "w.sql"]);
    await seite.getByTestId("navi-aufgabe-2").waitFor();
    assert.deepEqual(seite.fehler, []);
  });
});
