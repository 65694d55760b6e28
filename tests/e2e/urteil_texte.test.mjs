// The shared wording of verdicts, checked without a browser: both pages draw what it says.
import { test } from "node:test";
import assert from "node:assert/strict";
import { aenderung_text, fehler_tipp, regel_zeile, reihenfolge_zaehlt, unterschied_saetze, urteil_fassen } from "../../web/urteil_texte.js";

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
    [{ reihenfolge: "streng" }, "Reihenfolge zählt"],
    [{ reihenfolge: "egal" }, "Reihenfolge zählt nicht"],
    [{ spaltennamen: "streng" }, "Spaltennamen zählen"],
    [{ nachkommastellen: 2 }, "Auf 2 Nachkommastellen gerundet"],
    [{ nachkommastellen: 1 }, "Auf 1 Nachkommastelle gerundet"],
    [{ nachkommastellen: 0 }, "Auf ganze Zahlen gerundet"],
    [{ reihenfolge: "streng", spaltennamen: "streng", nachkommastellen: 2 }, "Reihenfolge zählt · Spaltennamen zählen · Auf 2 Nachkommastellen gerundet"],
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
