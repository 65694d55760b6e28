// The rules of the author's page that need no browser: its part of the check before an export,
// the names it sends, how switching a task's inputs on and off changes the task record, and the
// request body that carries a large file. What the builder program judges (names, script,
// solutions, verdicts) is tested in C++ and in the browser tests.
import { test } from "node:test";
import assert from "node:assert/strict";
import {
  neuer_kurs, neue_aufgabe, neues_level, pruefen, kursdatei, level_nummern_setzen, test_setzen,
  sql_setzen, pruefschluessel_setzen, quiz_setzen, text_setzen, kurs_vorbereiten, schema_aus_skript, alle_aufgaben, create_vorlagen,
} from "../../builder/static/js/modell.js";
import { body_mit_datei } from "../../builder/static/js/dateien.js";

function fertiger_kurs() {
  const kurs = neuer_kurs();
  kurs["kurs-name"] = "Kurs";
  const a = kurs.levels[0].aufgaben[0];
  a.titel = "Alle";
  a.text = "Zeige alles.";
  a["sql-loesung"] = "SELECT * FROM t;";
  return kurs;
}

const umgebung = (mehr = {}) => ({ skript_text: "CREATE TABLE t (x);", db_datei: false, videos: new Set(), basis: null, vorhandene_ordner: [], ...mehr });
const fehler = (kurs, u = umgebung()) => pruefen(kurs, u).fehler.map((f) => f.text);
const hinweise = (kurs, u = umgebung()) => pruefen(kurs, u).hinweise.map((f) => f.text);

test("ein vollständiger Kurs besteht die Prüfung ohne Fehler", () => {
  assert.deepEqual(fehler(fertiger_kurs()), []);
  assert.deepEqual(fehler(fertiger_kurs(), umgebung({ skript_text: "", db_datei: true })), [], "eine Datenbankdatei ersetzt das Skript");
});

test("die Prüfung findet, woran der Kursspieler oder eine Aufgabe scheitern würde", () => {
  const kurs = fertiger_kurs();
  const [sel] = kurs.levels[0].aufgaben;
  sel["sql-loesung"] = "  ";
  const mc = neue_aufgabe();
  sql_setzen(mc, false);
  quiz_setzen(mc, "multiple-choice");
  mc["quiz-loesungen"].push("ja");
  const ct = neue_aufgabe();
  ct["sql-typ"] = "CREATE TABLE";
  pruefschluessel_setzen(ct);
  ct["test-create1"] = ct["test-create2"] = ct["test-create3"] = "SELECT 1;";
  const ins = neue_aufgabe();
  ins["sql-typ"] = "INSERT";
  pruefschluessel_setzen(ins);
  const video = neue_aufgabe();
  video["sql-test"] = false;
  test_setzen(video, false);
  video.videos.push("fehlt.mp4");
  kurs.levels[0].aufgaben.push(mc, ct, ins, video);
  kurs["sql-skript"] = "skript.txt";
  kurs["db-name"] = "progress.db";

  const texte = fehler(kurs, umgebung({ skript_text: "" }));
  const erwartet = [
    /SQL-Skripts \(„skript\.txt“\) muss auf „\.sql“ enden/,
    /nicht „progress\.db“ heißen/,
    /weder ein SQL-Skript noch eine Datenbankdatei/,
    /Aufgabe 1 .*SELECT-Aufgabe wird automatisch geprüft, hat aber keine Musterlösung/,
    /Aufgabe 2: Das Multiple-Choice-Quiz hat keine falsche Antwort/,
    /Aufgabe 4: Die INSERT-Aufgabe .* keine Testabfrage/,
    /Aufgabe 5: Das Video „fehlt\.mp4“ gehört nicht zum Kurs/,
  ];
  assert.equal(texte.length, erwartet.length, texte.join("\n"));
  erwartet.forEach((re, i) => assert.match(texte[i], re));

  // An unjudged task needs no solution.
  sel["sql-test"] = false;
  test_setzen(sel, false);
  assert.ok(!fehler(kurs).some((t) => t.startsWith("Aufgabe 1")));
});

test("die Prüfung warnt, wenn der Export den Fortschritt der Lernenden verschiebt oder löscht oder ein neues Skript verdeckt wird", () => {
  const kurs = fertiger_kurs();
  const zweite = neue_aufgabe();
  kurs.levels[0].aufgaben.push(zweite);
  const [erste] = kurs.levels[0].aufgaben;
  const basis = { name: "Kurs", aufgaben_zahl: 2, herkunft: new Map([[erste, 1], [zweite, 2]]) };
  const verlust = /verliert beim nächsten Öffnen alle gespeicherten Eingaben/;
  const verschoben = /hängen an der Aufgabennummer/;

  assert.ok(!hinweise(kurs, umgebung({ basis })).some((t) => verlust.test(t) || verschoben.test(t)));
  kurs.levels[0].aufgaben.reverse();
  assert.ok(hinweise(kurs, umgebung({ basis })).some((t) => verschoben.test(t)));
  kurs.levels.push(neues_level(2));
  kurs.levels[1].aufgaben.push(neue_aufgabe());
  assert.ok(hinweise(kurs, umgebung({ basis })).some((t) => verlust.test(t)));
  assert.ok(!hinweise(kurs).some((t) => verlust.test(t)), "ein neuer Kurs hat noch keine Lernenden");

});

test("nur eine Aufgabe, deren Datensatz noch geprüft werden will, meldet den fehlenden SQL-Editor", () => {
  const kurs = fertiger_kurs();
  // Written in the page: a new task starts as a judged query; switching its SQL editor off
  // takes the check along, so nothing of it reaches the course file.
  const quiz = neue_aufgabe();
  sql_setzen(quiz, false);
  quiz_setzen(quiz, "freies-quiz");
  quiz["quiz-frage"] = "Warum?";
  // Loaded from a course file that asks for a check without an SQL editor.
  const geladen = { titel: "Alt", text: "Erkläre.", "sql-test": true, "text-nutzereingabe": "" };
  test_setzen(geladen, true);
  kurs.levels[0].aufgaben.push(quiz, geladen);
  assert.ok(!("sql-test" in kursdatei(kurs).levels[0].aufgaben[1]));
  assert.deepEqual(hinweise(kurs).filter((t) => t.includes("keinen SQL-Editor")), ["Aufgabe 3 („Alt“): Die Aufgabe soll geprüft werden, bietet aber keinen SQL-Editor."]);
});

test("die Kursdatei trägt die Dateinamen, die Levelnummern und alle fremden Schlüssel an ihrem Platz", () => {
  const geladen = {
    "kurs-name": "Alt", "eigenes": { "a": [1] }, "db-name": "", "sql-skript": "",
    "levels": [{ "titel": "L", "x": 1, "aufgaben": [{ "titel": "A", "level-nr": 7, "fremd": true, "verstanden": "True" }] }, { "aufgaben": [] }],
  };
  const notizen = kurs_vorbereiten(geladen);
  assert.deepEqual(notizen, []);
  const a = geladen.levels[0].aufgaben[0];
  geladen.levels[0].aufgaben = [];
  geladen.levels[1].aufgaben.push(a);
  level_nummern_setzen(geladen);
  const daten = kursdatei(geladen);
  assert.deepEqual(Object.keys(daten), ["kurs-name", "eigenes", "db-name", "sql-skript", "levels", "custom-css", "sql-hilfe", "erd-hilfe"]);
  assert.equal(daten["db-name"], "Alt.db");
  assert.equal(daten["sql-skript"], "Alt.sql");
  // A loaded task without an id gets one at its end, and keeps it through the move.
  assert.match(a["aufgaben-id"], /^[0-9a-z]{8}$/);
  assert.deepEqual(daten.levels[1].aufgaben[0], { "titel": "A", "level-nr": 2, "fremd": true, "verstanden": "True", "aufgaben-id": a["aufgaben-id"] });
  assert.equal(geladen["db-name"], "", "die Seite behält den leeren Namen; gefüllt wird nur, was gesendet wird");
});

test("die Kursdatei trägt Prüfregeln nur bei SELECT-Aufgaben; die Seite behält sie für den Rückweg", () => {
  const kurs = fertiger_kurs();
  const regeln = { reihenfolge: "streng" };
  const aufgaben = kurs.levels[0].aufgaben;
  aufgaben[0].pruefung = { ...regeln };
  for (const art of ["UPDATE", "CREATE TABLE", null]) {
    const a = neue_aufgabe();
    a.pruefung = { ...regeln };
    if (art) a["sql-typ"] = art;
    else sql_setzen(a, false);
    aufgaben.push(a);
  }
  const daten = kursdatei(kurs);
  assert.deepEqual(alle_aufgaben(daten).map((a) => a.pruefung), [regeln, undefined, undefined, undefined]);
  assert.ok(aufgaben.every((a) => a.pruefung), "switching back to SELECT brings the rules back");
});

test("Eingaben ab- und wieder einschalten bringt zurück, was geschrieben war", () => {
  const a = neue_aufgabe();
  a["sql-nutzereingabe"] = "SELECT";
  a["sql-loesung"] = "SELECT 1;";
  sql_setzen(a, false);
  assert.deepEqual(Object.keys(a), ["aufgaben-id", "titel", "text", "videos", "level-nr"]);
  sql_setzen(a, true);
  assert.equal(a["sql-nutzereingabe"], "SELECT");
  assert.equal(a["sql-loesung"], "SELECT 1;");

  a["sql-typ"] = "UPDATE";
  pruefschluessel_setzen(a);
  assert.ok(a["sql-loesung"] === "SELECT 1;" && a["test-abfrage"] === "", "the solution stays: it builds the state later tasks see");
  a["sql-typ"] = "SELECT";
  pruefschluessel_setzen(a);
  assert.ok(!("test-abfrage" in a) && a["sql-loesung"] === "SELECT 1;");

  quiz_setzen(a, "multiple-choice");
  a["quiz-loesungen"].push("ja");
  quiz_setzen(a, "freies-quiz");
  assert.ok(!("quiz-loesungen" in a) && a["quiz-art"] === "freies-quiz");
  quiz_setzen(a, "multiple-choice");
  assert.deepEqual(a["quiz-loesungen"], ["ja"]);
  quiz_setzen(a, "");
  assert.ok(!Object.keys(a).some((k) => k.startsWith("quiz-")));

  text_setzen(a, true);
  assert.equal(a["text-nutzereingabe"], "", "a task that takes text carries the key, empty for an empty start");
});

test("die Vervollständigung kennt Tabellen und Spalten des Skripts", () => {
  const schema = schema_aus_skript(`
    CREATE TABLE kunde (id INTEGER PRIMARY KEY, name TEXT NOT NULL, ort VARCHAR(30));
    create table if not exists "bestellung" (nr INT, kunde_id INT, FOREIGN KEY (kunde_id) REFERENCES kunde(id));`);
  assert.deepEqual(schema, { kunde: ["id", "name", "ort"], bestellung: ["nr", "kunde_id"] });
});

test("eine große Datei reist in Stücken, die zusammen genau ihre Bytes ergeben", async () => {
  // Just over two pieces, so both the joins and a last short piece are covered.
  const bytes = new Uint8Array(2 * 3 * 1024 * 1024 + 1001);
  for (let i = 0; i < bytes.length; i++) bytes[i] = (i * 2654435761) >>> 24;
  const koerper = await body_mit_datei('{"videos":[{"name":"a \\"b\\".mp4","base64":"', new Blob([bytes]), '"}]}');
  const [video] = JSON.parse(await koerper.text()).videos;
  assert.equal(video.name, 'a "b".mp4');
  const prefix = "data:application/octet-stream;base64,";
  assert.ok(video.base64.startsWith(prefix));
  assert.deepEqual(Buffer.from(video.base64.slice(prefix.length), "base64"), Buffer.from(bytes));
  assert.equal(video.base64.slice(prefix.length), Buffer.from(bytes).toString("base64"), "one base64 text, padded only at its end");
});

test("the CREATE TABLE examples name the table, columns, key and foreign keys of the model solution", () => {
  const v = create_vorlagen("-- Gutscheine\nCREATE TABLE gutscheine (\n  id INTEGER PRIMARY KEY,\n  code TEXT NOT NULL UNIQUE,\n  kunde_id INTEGER REFERENCES kunden(id),\n  wert REAL CHECK (wert > 0)\n);");
  assert.equal(v["test-create1"], "SELECT name FROM sqlite_master WHERE type = 'table' AND name = 'gutscheine';");
  assert.match(v["test-create2"], /name IN \('id', 'code', 'kunde_id', 'wert'\)\) = 4/);
  assert.match(v["test-create3"], /pk > 0 AND name IN \('id'\)\) = 1/);
  assert.equal(v["test-create4"], "SELECT 1 FROM pragma_foreign_key_list('gutscheine') WHERE \"table\" = 'kunden' AND \"from\" = 'kunde_id';");
  // Table rules, and a table without foreign keys: a comment, which counts as an empty test.
  const w = create_vorlagen("CREATE TABLE ag (a INTEGER, b TEXT, PRIMARY KEY (a, b))");
  assert.match(w["test-create3"], /name IN \('a', 'b'\)\) = 2/);
  assert.match(w["test-create4"], /^-- /);
  // Without a solution the placeholders stay.
  assert.match(create_vorlagen("")["test-create1"], /name = 'tabelle'/);
});
