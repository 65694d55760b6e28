// The shared wording of verdicts, checked without a browser: both pages draw what it says.
import { test } from "node:test";
import assert from "node:assert/strict";
import { aenderung_text, fehler_tipp, regel_zeile, reihenfolge_zaehlt, unterschied_saetze, urteil_fassen, wird_geprueft } from "../../web/urteil_texte.js";

const lauf = (typ, test, { fehler = null, tupel = [[]] } = {}) => ({ typ, test, ergebnis: { tupel, spalten: [], fehlermeldung: fehler } });

test("a run that failed is never praised, whatever the check found", () => {
  for (const [typ, pruefung] of [
    ["SELECT", { spalten: true, zeilen: true, erfolgreich: true }],
    ["INSERT", { erfolgreich: true }],
    ["DELETE", { erfolgreich: true }],
    ["UPDATE", { erfolgreich: true }],
    ["CREATE TABLE", { tabelle: true, attribute: true, pk: true, fk: true }],
  ]) {
    const u = urteil_fassen(lauf(typ, pruefung, { fehler: 'near "SELEC": syntax error' }));
    assert.equal(u.art, "fehler", typ);
    assert.equal(u.titel, "Deine Anweisung ist nicht gelaufen.", typ);
    assert.equal(urteil_fassen(lauf(typ, pruefung)).art, "erfolg", typ);
  }
});

test("a solution that fails on the course database offers the reset, not a verdict", () => {
  const u = urteil_fassen(lauf("SELECT", { spalten: false, zeilen: true, erfolgreich: false, loesung_fehlerhaft: true }, { fehler: "no such table: buecher" }));
  assert.equal(u.art, "fehler");
  assert.equal(u.zuruecksetzen, true);
  assert.match(u.titel, /passt nicht mehr zur Aufgabe/);
});

test("several statements: the verdict says that the last one is judged", () => {
  const zwei = urteil_fassen(lauf("SELECT", { spalten: true, zeilen: false, erfolgreich: false }, { tupel: [[], [[1]]] }));
  assert.ok(zwei.punkte.some((p) => /2 Anweisungen.*nur die letzte/.test(p.text)));
  assert.equal(zwei.unterschied, true);
  const eine = urteil_fassen(lauf("SELECT", { spalten: true, zeilen: false, erfolgreich: false }, { tupel: [[[1]]] }));
  assert.ok(!eine.punkte.some((p) => /Anweisungen/.test(p.text)));
});

test("German help for the errors beginners meet", () => {
  for (const [fehler, erwartet] of [
    [`OperationalError('unrecognized token: "\\'abc"')`, /Anführungszeichen/],
    [`OperationalError('unrecognized token: "[abc"')`, /Anführungszeichen/],
    ["OperationalError('table buecher has no column named titl')", /„buecher“ hat keine Spalte „titl“/],
    ["OperationalError('ambiguous column name: id')", /„id“ gibt es in mehreren/],
    ["OperationalError('1 values for 2 columns')", /Du gibst 1 Wert für 2 Spalten an/],
    ["OperationalError('table a has 2 columns but 3 values were supplied')", /„a“ hat 2 Spalten, du gibst aber 3 Werte/],
    ["OperationalError('no such function: lenght')", /Funktion „lenght“ kennt/],
    ["OperationalError('interrupted')", /Abbruchbedingung/],
    ["OperationalError('Abbruch: Die Anweisungen liefen zusammen länger als 15 Sekunden.')", /Abbruchbedingung/],
    ["OperationalError('Abbruch: Die Anweisung lief länger als 10 Sekunden.')", /Abbruchbedingung/],
    ["OperationalError('Abbruch: Die Ausführung wurde angehalten.')", /Du hast die Abfrage gestoppt/],
    ["OperationalError('Abbruch: Das Ergebnis belegt mehr als 64 MB.')", /LIMIT/],
    ["DataError('string or blob too big')", /LIMIT/],
    ["DatabaseError('out of memory')", /LIMIT/],
    ["OperationalError('no such table: buch')", /Tabelle „buch“/],
  ]) assert.match(fehler_tipp(fehler) ?? "", erwartet, fehler);
  assert.equal(fehler_tipp("disk I/O error"), null);
  assert.equal(fehler_tipp(null), null);
});

test("German help that needs the learner's SQL, or that names what SQLite only hints at", () => {
  const spalte = "OperationalError('no such column: Breisach')";
  for (const [fehler, sql, erwartet, nicht] of [
    // A value without quotes reads as a column: the fix is quotes, whether in IN or after =.
    [spalte, "SELECT * FROM kunden WHERE ort IN (Breisach, 'Staufen')", /'Breisach'/],
    [spalte, "SELECT * FROM kunden WHERE ort IN ('Staufen', Breisach)", /einfache Anführungszeichen: 'Breisach'/],
    [spalte, "SELECT * FROM kunden WHERE ort = Breisach", /Ist „Breisach“ ein Text/],
    [spalte, "SELECT * FROM kunden WHERE ort LIKE Breisach", /'Breisach'/],
    // A column the learner named where columns go, or in a subquery, is a misspelt column.
    [spalte, "SELECT Breisach FROM kunden", /Prüfe die Schreibweise/, /Anführungszeichen/],
    [spalte, "SELECT * FROM kunden WHERE ort IN (SELECT Breisach FROM orte)", /Prüfe die Schreibweise/, /Anführungszeichen/],
    [spalte, "SELECT * FROM kunden WHERE ort = 'x' -- = Breisach", /Prüfe die Schreibweise/, /Anführungszeichen/],
    [spalte, undefined, /Prüfe die Schreibweise/, /Anführungszeichen/],
    ["OperationalError('no such column: k.ortt')", "SELECT * FROM kunden k WHERE k.ort = k.ortt", /Prüfe die Schreibweise/, /Anführungszeichen/],
    // Quotes a word processor sets are letters to SQLite: a column, or a syntax error.
    ["OperationalError('no such column: „Freiburg“')", "SELECT * FROM kunden WHERE ort = „Freiburg“", /typografische Anführungszeichen/],
    ["OperationalError('no such column: ’Freiburg’')", "SELECT * FROM kunden WHERE ort = ’Freiburg’", /typografische/],
    [`OperationalError('near "Krozingen“": syntax error')`, "SELECT * FROM kunden WHERE ort = „Bad Krozingen“", /geraden einfachen Anführungszeichen/],
    ["OperationalError('misuse of aggregate function count()')", "SELECT * FROM kunden WHERE COUNT(*) > 1", /HAVING.*Unterabfrage/],
    ["OperationalError('misuse of aggregate: AVG()')", "SELECT * FROM produkte WHERE preis > AVG(preis)", /HAVING/],
    ["IntegrityError('CHECK constraint failed: wert >= 0')", "INSERT INTO t VALUES (-1)", /CHECK: „wert >= 0“/],
    ["IntegrityError('CHECK constraint failed: positiv')", "INSERT INTO t VALUES (-1)", /Regel der Tabelle \(CHECK: „positiv“\)/],
  ]) {
    const tipp = fehler_tipp(fehler, sql) ?? "";
    assert.match(tipp, erwartet, `${fehler} ${sql}`);
    if (nicht) assert.doesNotMatch(tipp, nicht, `${fehler} ${sql}`);
  }
});

test("a run that failed after other statements says what ran, what it changed and what failed", () => {
  const fehler = "IntegrityError('FOREIGN KEY constraint failed')";
  const gescheitert = (typ, gelaufen, arten, test = { erfolgreich: false }) =>
    urteil_fassen({ typ, test, gelaufen, arten, ergebnis: { tupel: [[]], spalten: [], fehlermeldung: fehler } });
  for (const [name, u, titel, punkte] of [
    ["a DELETE ran, the second failed, one more never ran",
      gescheitert("DELETE", [{ spalten: [], geaendert: 60 }], ["DELETE", "DELETE", "SELECT"]),
      "Anweisung 2 ist nicht gelaufen.",
      [[true, "Anweisung 1 (DELETE) ist gelaufen: 60 Zeilen gelöscht."],
        [false, "Anweisung 2 (DELETE) ist fehlgeschlagen – die Fehlermeldung unten gehört zu ihr."],
        [null, "Anweisung 3 wurde danach nicht mehr ausgeführt."],
        [null, /bleibt in der Datenbank/], [null, /alle deine Anweisungen/]]],
    ["only reading statements ran: nothing stays changed",
      gescheitert("SELECT", [{ spalten: ["a"], geaendert: null }, { spalten: ["b"], geaendert: null }], ["SELECT", "SELECT", "SELECT", "SELECT", "SELECT"]),
      "Anweisung 3 ist nicht gelaufen.",
      [[true, "Anweisung 1 (SELECT) ist gelaufen."], [true, "Anweisung 2 (SELECT) ist gelaufen."],
        [false, /Anweisung 3 \(SELECT\) ist fehlgeschlagen/], [null, "Die Anweisungen 4 bis 5 wurden danach nicht mehr ausgeführt."],
        [null, /alle deine Anweisungen/]]],
    ["a CREATE TABLE ran: it changed the database without a row count",
      gescheitert("CREATE TABLE", [{ spalten: [], geaendert: null }], ["CREATE", "INSERT"], { tabelle: true, attribute: true, pk: true, fk: true }),
      "Anweisung 2 ist nicht gelaufen.",
      [[true, "Anweisung 1 (CREATE) ist gelaufen."], [false, /Anweisung 2 \(INSERT\)/], [null, /bleibt in der Datenbank/], [null, /alle deine/]]],
    ["the first of two failed",
      gescheitert("UPDATE", [], ["UPDATE", "UPDATE"]),
      "Anweisung 1 ist nicht gelaufen.",
      [[false, /Anweisung 1 \(UPDATE\) ist fehlgeschlagen/], [null, "Anweisung 2 wurde danach nicht mehr ausgeführt."], [null, /alle deine/]]],
    ["without a test the same lines, under the usual title",
      gescheitert("SELECT", [{ spalten: [], geaendert: 2 }], ["INSERT", "SELECT"], null),
      "Die Anweisung ist fehlgeschlagen.",
      [[true, "Anweisung 1 (INSERT) ist gelaufen: 2 Zeilen eingefügt."], [false, /Anweisung 2/], [null, /bleibt in der Datenbank/]]],
    ["one statement alone: as before",
      gescheitert("DELETE", [], ["DELETE"]),
      "Deine Anweisung ist nicht gelaufen.",
      [[null, /Lies die Fehlermeldung unten/]]],
  ]) {
    assert.equal(u.art, u.titel === "Die Anweisung ist fehlgeschlagen." ? "neutral" : "fehler", name);
    assert.equal(u.titel, titel, name);
    assert.equal(u.punkte.length, punkte.length, `${name}: ${JSON.stringify(u.punkte)}`);
    punkte.forEach(([ok, text], i) => {
      assert.equal(u.punkte[i].ok, ok, `${name} ${i}`);
      if (text instanceof RegExp) assert.match(u.punkte[i].text, text, `${name} ${i}`);
      else assert.equal(u.punkte[i].text, text, `${name} ${i}`);
    });
  }
});

test("a wrong row count names GROUP BY or DISTINCT where the solution needs them", () => {
  const falsch = { spalten: true, zeilen: false, erfolgreich: false };
  const grund = (loesung, sql) => urteil_fassen({ typ: "SELECT", test: falsch, sql, ergebnis: { tupel: [[]], spalten: [], fehlermeldung: null } },
    { "sql-loesung": loesung }).punkte[1].text;
  for (const [loesung, sql, erwartet] of [
    ["SELECT ort, COUNT(*) FROM kunden GROUP BY ort", "SELECT ort, COUNT(*) FROM kunden", /GROUP BY/],
    ["SELECT ort, COUNT(*) FROM kunden\ngroup  by ort", "SELECT ort, COUNT(*) FROM kunden WHERE ort = 'group by'", /GROUP BY/],
    ["SELECT DISTINCT ort FROM kunden", "SELECT ort FROM kunden", /DISTINCT/],
    ["SELECT DISTINCT ort FROM kunden", "SELECT ort FROM kunden GROUP BY ort, id", /WHERE/],
    ["SELECT ort FROM kunden GROUP BY ort", "SELECT ort FROM kunden GROUP BY ort, id", /WHERE/],
    ["SELECT * FROM kunden WHERE ort = 'Staufen'", "SELECT * FROM kunden", /WHERE/],
    ["SELECT ort FROM kunden GROUP BY ort", undefined, /WHERE/],
  ]) assert.match(grund(loesung, sql), erwartet, `${loesung} / ${sql}`);
});

test("a change judged wrong offers the reset, since an earlier run may have changed the data", () => {
  for (const typ of ["INSERT", "UPDATE", "DELETE"]) {
    const u = urteil_fassen(lauf(typ, { erfolgreich: false }));
    assert.equal(u.zuruecksetzen, true, typ);
    assert.match(u.punkte[0].text, /früherer Versuch.*zurück/, typ);
    assert.equal(urteil_fassen(lauf(typ, { erfolgreich: true })).zuruecksetzen, undefined, typ);
  }
});

test("which tasks can be solved at all", () => {
  for (const [aufgabe, erwartet] of [
    [{ "sql-nutzereingabe": "", "sql-test": true }, true],
    [{ "sql-nutzereingabe": "", "sql-test": "" }, true],
    [{ "sql-nutzereingabe": "", "sql-test": 0 }, false],
    [{ "sql-nutzereingabe": "", "sql-test": null }, false],
    [{ "sql-nutzereingabe": "" }, false],
    [{ "quiz-art": "multiple-choice" }, true],
    [{ "quiz-art": "freies-quiz" }, false],
    [{ "text-nutzereingabe": "" }, false],
    [{ "erd-nutzereingabe": "", "erd-loesung": "erDiagram\n A ||--o{ B : x" }, true],
    [{ "erd-nutzereingabe": "", "erd-loesung": "  " }, false],
    [{ "text-nutzereingabe": "", "sql-test": true }, false],
  ]) assert.equal(wird_geprueft(aufgabe), erwartet, JSON.stringify(aufgabe));
});

test("row counts and differences in words", () => {
  assert.equal(aenderung_text(3, "DELETE"), "3 Zeilen gelöscht");
  assert.equal(aenderung_text(1, "insert"), "1 Zeile eingefügt");
  assert.equal(aenderung_text(0, "UPDATE"), "0 Zeilen geändert");
  assert.equal(aenderung_text(null, "SELECT"), null);
  assert.deepEqual(unterschied_saetze({ fehlende_zeilen: 1, ueberzaehlige_zeilen: 2, reihenfolge_falsch: false, spalten_vertauscht: false, spalten_erwartet: 2, spalten_erhalten: 2 }),
    ["1 Zeile fehlt in deinem Ergebnis.", "2 Zeilen sind zu viel."]);
  assert.deepEqual(unterschied_saetze({ fehlende_zeilen: 0, ueberzaehlige_zeilen: 0, reihenfolge_falsch: true, spalten_vertauscht: true, spalten_erwartet: 3, spalten_erhalten: 3 }).length, 2);
});

test("an answer caught by the second dataset is told so, for every kind it judges", () => {
  const text = "Deine Abfrage liefert nur für diese Daten das richtige Ergebnis – sie muss für alle Daten stimmen, z. B. ohne feste Werte.";
  // A change is told by its effect: the learner may have written no fixed value at all.
  const aenderung = "Auf anderen Daten bewirkt deine Änderung nicht das Verlangte – sie muss für alle Daten stimmen.";
  for (const [typ, pruefung, titel] of [
    ["SELECT", { spalten: true, zeilen: true, erfolgreich: false, allgemein: false }, text],
    ["INSERT", { erfolgreich: false, allgemein: false }, aenderung],
    ["UPDATE", { erfolgreich: false, allgemein: false }, aenderung],
    ["DELETE", { erfolgreich: false, allgemein: false }, aenderung],
  ]) {
    const u = urteil_fassen(lauf(typ, pruefung));
    assert.equal(u.titel, titel, typ);
    assert.notEqual(u.art, "erfolg", typ);
  }
  assert.equal(urteil_fassen(lauf("SELECT", { spalten: true, zeilen: true, erfolgreich: true, allgemein: true })).art, "erfolg");
  assert.notEqual(urteil_fassen(lauf("SELECT", { spalten: true, zeilen: true, erfolgreich: false, allgemein: true })).titel, text);
});

test("a task's check rules: the line above the editor and the rule a verdict names", () => {
  for (const [pruefung, zeile] of [
    [undefined, null],
    [{}, null],
    [{ reihenfolge: "auto", spaltennamen: "egal" }, null],
    [{ reihenfolge: "streng" }, "Reihenfolge der Zeilen zählt"],
    [{ reihenfolge: "egal" }, "Reihenfolge der Zeilen zählt nicht"],
    [{ spaltennamen: "streng" }, "Spaltennamen zählen"],
    [{ nachkommastellen: 2 }, "Auf 2 Nachkommastellen gerundet"],
    [{ nachkommastellen: 1 }, "Auf 1 Nachkommastelle gerundet"],
    [{ nachkommastellen: 0 }, "Auf ganze Zahlen gerundet"],
    [{ reihenfolge: "streng", spaltennamen: "streng", nachkommastellen: 2 }, "Reihenfolge der Zeilen zählt · Spaltennamen zählen · Auf 2 Nachkommastellen gerundet"],
  ]) assert.equal(regel_zeile({ pruefung }), zeile, JSON.stringify(pruefung));
  assert.equal(reihenfolge_zaehlt({ "sql-loesung": "SELECT a FROM t ORDER BY a" }), true);
  assert.equal(reihenfolge_zaehlt({ "sql-loesung": "SELECT a FROM t ORDER BY a", pruefung: { reihenfolge: "egal" } }), false);
  assert.equal(reihenfolge_zaehlt({ "sql-loesung": "SELECT a FROM t", pruefung: { reihenfolge: "streng" } }), true);
  for (const [regel, worte] of [["spaltennamen", /Spaltennamen/], ["reihenfolge", /Reihenfolge/]]) {
    const u = urteil_fassen(lauf("SELECT", { spalten: true, zeilen: true, erfolgreich: false, regel }));
    assert.equal(u.art, "teilweise");
    assert.match(u.punkte[0].text, worte, regel);
  }
});

test("a CREATE TABLE task that tries rows has its own line, and only it", () => {
  const alle = { tabelle: true, attribute: true, pk: true, fk: true };
  const cases = [
    [alle, "erfolg", 4, null],
    [{ ...alle, zeilen: true }, "erfolg", 5, /nimmt die richtigen Zeilen an/],
    [{ ...alle, zeilen: false, zeilen_fehler: "„INSERT INTO t VALUES (0)“ soll die Tabelle abweisen, sie nimmt es aber an." }, "teilweise", 5,
      /verhält sich noch nicht wie verlangt: „INSERT INTO t VALUES \(0\)“/],
  ];
  for (const [pruefung, art, punkte, zeile] of cases) {
    const u = urteil_fassen(lauf("CREATE TABLE", pruefung));
    assert.equal(u.art, art, JSON.stringify(pruefung));
    assert.equal(u.punkte.length, punkte);
    if (zeile) assert.match(u.punkte.at(-1).text, zeile);
  }
});
