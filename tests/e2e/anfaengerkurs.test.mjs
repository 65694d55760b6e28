// The beginner course as shipped in demo/: a learner who types every model answer into the
// course page sees every judged task marked solved; one who types the typical wrong answers
// of each level sees none of them judged solved; the answers of the case table marked for the
// browser get the verdicts a teacher expects in the page; and the builder's page, loading the shipped
// folder, finds neither errors nor warnings, and no wrong answer that its data lets through
// but those for which the course's source gives a reason.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { cpSync, mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { kurs as kursquelle } from "../../kurse/hofladen/kurs.mjs";
import { varianten_sortieren } from "../../scripts/varianten_gruende.mjs";
import { runner_starten, builder_starten, browser_starten, seite_oeffnen, bild_pfad, nebeneinander } from "./umgebung.mjs";

const KURS = "SQL von Anfang an";
const wurzel = join(dirname(fileURLToPath(import.meta.url)), "..", "..");
const ordner = join(wurzel, "demo", KURS);
const kursdatei = JSON.parse(readFileSync(join(ordner, `${KURS}.json`), "utf8"));
const aufgaben = kursdatei.levels.flatMap((l) => l.aufgaben).map((a, i) => ({ ...a, nr: i + 1 }));
// Learners' answers per task kind with the verdict a teacher expects (the C++ test of the
// shipped course runs every SQL and diagram case of it through the runner's check).
const antworten = JSON.parse(readFileSync(join(wurzel, "tests", "faelle", "lernenden_antworten.json"), "utf8"));

// What the course page can judge: SQL with a check, multiple choice, a diagram with a model.
const beurteilt = (a) => (a["sql-typ"] && a["sql-test"] === true) || a["quiz-art"] === "multiple-choice" || typeof a["erd-loesung"] === "string";

// Typical wrong answers, one table per level, by task title: SQL text, the ticked answers of
// a quiz, or a diagram. Each must fail on its own, whatever the wrong answers before it left
// in the database.
const FALSCH = [
  { // Erste Abfragen
    "Das ganze Sortiment": "SELECT name, preis FROM produkte;",
    "Nur Name und Preis": "SELECT preis, name FROM produkte;",
    "Rechnen in der Abfrage": "SELECT name, preis * 0.9 FROM produkte;",
    "Vom teuersten zum günstigsten": "SELECT name, preis FROM produkte ORDER BY preis;",
    // the five of the course database written out: the second dataset has others
    "Die fünf teuersten": "SELECT name, preis FROM produkte WHERE id IN (14, 24, 29, 40, 31) ORDER BY preis DESC;",
    "Woher kommt die Kundschaft?": "SELECT ort FROM kunden;",
    "Quiz: Die Grundform": ["SELECT * liefert alle Spalten einer Tabelle", "DISTINCT sortiert das Ergebnis"],
  },
  { // Zeilen filtern
    "Günstige Produkte": "SELECT name, preis FROM produkte;",
    "Günstiges Gemüse": "SELECT name, preis FROM produkte WHERE kategorie_id = 2 OR preis < 2;",
    "Obst oder Gemüse unter 3 Euro": "SELECT name, kategorie_id, preis FROM produkte WHERE kategorie_id = 1 OR kategorie_id = 2 AND preis < 3;",
    "Alles außer Getränken": "SELECT name, bestand FROM produkte WHERE NOT kategorie_id = 6;",
    "Alles mit Käse": "SELECT name FROM produkte WHERE id IN (14, 17, 38);",
    "Drei Orte auf einmal": "SELECT vorname, nachname, ort FROM kunden WHERE ort IN ('Breisach', 'Staufen');",
    "Mittlere Preislage": "SELECT name, preis FROM produkte WHERE preis BETWEEN 2 AND 3;",
    "Ohne E-Mail-Adresse": "SELECT id, vorname, nachname FROM kunden WHERE email = NULL;",
    "Quiz: Bedingungen": ["WHERE geburtsjahr IS NULL", "WHERE geburtsjahr = NULL"],
  },
  { // Zählen und gruppieren
    "Wie viele Kunden?": "SELECT 121;",
    "Wie viele mit E-Mail?": "SELECT COUNT(*) FROM kunden;",
    "Der Durchschnittspreis": "SELECT ROUND(AVG(preis)) FROM produkte;",
    "Billigstes und teuerstes": "SELECT MAX(preis), MIN(preis) FROM produkte;",
    "Produkte je Kategorie": "SELECT kategorie_id, COUNT(*) FROM produkte;",
    "Die Renner": "SELECT produkt_id, SUM(menge) FROM positionen WHERE menge > 70 GROUP BY produkt_id;",
    "Bewertungen im Schnitt": "SELECT produkt_id, ROUND(AVG(sterne), 2) FROM bewertungen GROUP BY produkt_id ORDER BY AVG(sterne), produkt_id;",
  },
  { // Tabellen verknüpfen
    "Produkte mit Kategorie": "SELECT p.name, k.name FROM produkte p JOIN kategorien k ON k.id = p.id;",
    "Ware aus Freiburg": "SELECT p.name, l.name FROM produkte p JOIN lieferanten l ON l.id = p.lieferant_id;",
    "Alle Produkte, mit oder ohne Lieferant": "SELECT p.name, l.name FROM produkte p JOIN lieferanten l ON l.id = p.lieferant_id;",
    "Leere Regale": "SELECT 'Blumen';",
    "Honig für Waldkirch": "SELECT k.vorname, k.nachname FROM kunden k JOIN bestellungen b ON b.kunde_id = k.id JOIN positionen po ON po.bestellung_id = b.id JOIN produkte p ON p.id = po.produkt_id WHERE k.ort = 'Waldkirch' AND p.name LIKE '%honig%';",
    "Umsatz je Kategorie": "SELECT k.name, ROUND(SUM(po.menge * p.preis), 2) FROM positionen po JOIN produkte p ON p.id = po.produkt_id JOIN kategorien k ON k.id = p.kategorie_id GROUP BY k.name;",
    "Wer ist wessen Chef?": "SELECT m.name, c.name FROM mitarbeiter m JOIN mitarbeiter c ON m.id = c.chef_id;",
    "Quiz: JOIN oder LEFT JOIN?": ["Jedes Produkt kommt mindestens einmal vor", "Lieferanten ohne Produkte kommen auch vor"],
  },
  { // Unterabfragen
    "Teurer als der Durchschnitt": "SELECT name, preis FROM produkte WHERE preis > 4.19;",
    "Wer hat schon bestellt?": "SELECT k.id, k.vorname, k.nachname FROM kunden k JOIN bestellungen b ON b.kunde_id = k.id;",
    "Ladenhüter": "SELECT id, name FROM produkte WHERE id > 36;",
    "Lieferanten mit leerem Lager": "SELECT l.name FROM lieferanten l JOIN produkte p ON p.lieferant_id = l.id WHERE p.bestand = 0;",
    "Bewertungen zählen": "SELECT p.name, COUNT(*) AS bewertungen FROM produkte p JOIN bewertungen b ON b.produkt_id = p.id GROUP BY p.id;",
  },
  { // Daten ändern
    "Eine neue Kundin": "INSERT INTO kunden (vorname, nachname, ort, email, seit) VALUES ('Frieda', 'Korn', 'Staufen', 'frieda.korn@example.org', '2025-01-15');",
    "Blumen im Sortiment": "INSERT INTO produkte (name, kategorie_id, lieferant_id, preis, einheit, bestand) VALUES ('Sonnenblumen', 2, 8, 3.50, 'Bund', 20);",
    "Honig wird teurer": "UPDATE produkte SET preis = preis * 1.1;",
    "Bestellung 21 ist angekommen": "UPDATE bestellungen SET status = 'geliefert' WHERE id = 21;",
    "Doppelt angemeldet": "DELETE FROM kunden WHERE vorname = 'Marie' AND nachname = 'Roth';",
    "Stornierte Bestellungen entfernen": "DELETE FROM bestellungen WHERE status = 'storniert';",
    // the change looked at and taken back: nothing is left of it
    "Erst ansehen, dann festschreiben": "BEGIN;\nUPDATE mitarbeiter SET rolle = 'Verkauf', chef_id = 2 WHERE id = 7;\nROLLBACK;",
  },
  { // Tabellen anlegen und ändern
    "Eine Tabelle für Gutscheine": "CREATE TABLE gutscheine (id INTEGER PRIMARY KEY, code TEXT, kunde_id INTEGER, wert REAL, eingeloest INTEGER);",
    "Zwei neue Kategorien": "INSERT INTO kategorien (name) VALUES ('Pilze');",
    "Eine neue Spalte": "ALTER TABLE kunden ADD COLUMN newsletter INTEGER;",
    "Aufräumen": "DELETE FROM alte_aktionen;",
    "Quiz: Regeln einer Tabelle": ["NOT NULL verbietet leere Werte in der Spalte", "DEFAULT 0 verbietet andere Werte als 0"],
  },
  { // Datenbanken entwerfen
    "Das Herz des Ladens": { erd: "erDiagram\n    KUNDE ||--o{ BESTELLUNG : gibt_auf\n    BESTELLUNG ||--|{ PRODUKT : enthaelt\n" },
    "Lieferfahrten planen": { erd: "erDiagram\n    FAHRZEUG }o--o{ FAHRT : macht\n    MITARBEITER ||--o{ FAHRT : faehrt\n" },
    "Quiz: Kardinalitäten": ["Jedes Produkt gehört zu genau einer Kategorie", "Jede Kategorie hat mindestens ein Produkt"],
  },
  { // Sichten und Abschluss
    "Eine Sicht für den Umsatz": "CREATE VIEW produkt_umsatz AS SELECT p.name, SUM(po.menge) AS umsatz FROM positionen po JOIN produkte p ON p.id = po.produkt_id GROUP BY p.id;",
    "Der Umsatz im Jahreslauf": "SELECT strftime('%m', b.datum) AS monat, ROUND(SUM(po.menge * p.preis), 2) FROM bestellungen b JOIN positionen po ON po.bestellung_id = b.id JOIN produkte p ON p.id = po.produkt_id GROUP BY monat ORDER BY 2 DESC;",
    "Die besten Kunden": "SELECT k.vorname, k.nachname, ROUND(SUM(po.menge * p.preis), 2) FROM kunden k JOIN bestellungen b ON b.kunde_id = k.id JOIN positionen po ON po.bestellung_id = b.id JOIN produkte p ON p.id = po.produkt_id GROUP BY k.id ORDER BY SUM(po.menge * p.preis) LIMIT 3;",
    "Wer hat nichts bearbeitet?": "SELECT name, rolle FROM mitarbeiter WHERE id NOT IN (SELECT mitarbeiter_id FROM bestellungen);",
    "Lieferanten nach Bewertung": "SELECT l.name, ROUND(AVG(b.sterne), 2) FROM lieferanten l JOIN produkte p ON p.lieferant_id = l.id JOIN bewertungen b ON b.produkt_id = p.id WHERE b.sterne >= 3 GROUP BY l.id;",
  },
];

async function aufgabe_waehlen(seite, nr) {
  await seite.click(`.nav-aufgaben li[data-nr="${nr}"] a`);
  await seite.waitForSelector(`.nav-aufgaben li.aktiv[data-nr="${nr}"]`);
}

// Runs SQL as a learner does; a statement the page warns about (DELETE without WHERE, DROP)
// is confirmed. Gives the verdict's text.
async function sql_ausfuehren(seite, text) {
  await seite.click(".abschnitt-sql .cm-content");
  await seite.keyboard.press("Control+A");
  await seite.keyboard.press("Delete");
  await seite.keyboard.insertText(text);
  const antwort = seite.waitForResponse((r) => r.url().endsWith("/query"));
  await seite.keyboard.press("Control+Enter");
  const frage = seite.locator("dialog[open] .knopf-gefahr");
  const erstes = await Promise.race([antwort.then(() => "antwort"), frage.waitFor().then(() => "frage")]);
  if (erstes === "frage") await frage.click();
  await antwort;
  await seite.waitForSelector(".ergebnisse:not([aria-busy]) .urteil");
  return seite.textContent(".ergebnisse .urteil");
}

async function ankreuzen(seite, texte) {
  for (const box of await seite.locator(".quiz-option input").all()) await box.uncheck();
  for (const text of texte) {
    await seite.locator(".quiz-option").filter({ has: seite.locator(".quiz-text", { hasText: new RegExp(`^${text.replace(/[.*+?^${}()|[\]\\]/g, "\\$&")}$`) }) }).locator("input").check();
  }
  const antwort = seite.waitForResponse((r) => r.url().endsWith("/mc-quiz-speichern"));
  await seite.click("button:has-text('Antworten prüfen')");
  await antwort;
  await seite.waitForSelector(".quiz-auswertung .urteil-titel");
}

async function diagramm_pruefen(seite, text) {
  await seite.locator(".abschnitt-erd textarea").fill(text);
  const antwort = seite.waitForResponse((r) => r.url().endsWith("/diagramm-pruefen"));
  await seite.getByTestId("diagramm-pruefen").click();
  await antwort;
  await seite.waitForSelector(".erd-pruefung .urteil");
}

// The numbers of the tasks the navigation marks solved.
async function geloeste(seite) {
  return (await seite.locator(".nav-aufgaben li.geloest").evaluateAll((l) => l.map((e) => Number(e.dataset.nr)))).sort((a, b) => a - b);
}

// One case of the table as the page shows it: whether the verdict accepts the answer. A text
// answer counts as accepted when, once saved, the page offers the model answer beside it.
async function urteil_im_browser(seite, art, fall) {
  if (art === "Quiz") {
    await ankreuzen(seite, fall.eingabe);
    return (await seite.textContent(".quiz-auswertung .urteil-titel")) === "Alles richtig!";
  }
  if (art === "ER") {
    await diagramm_pruefen(seite, fall.eingabe);
    return /stimmt mit der Musterlösung überein/.test(await seite.textContent(".erd-pruefung .urteil"));
  }
  if (art === "Text") {
    const gespeichert = seite.waitForResponse((r) => r.url().endsWith("/text-speichern"));
    await seite.fill(".abschnitt-text textarea", fall.eingabe);
    await seite.locator(".abschnitt-text textarea").blur();
    await gespeichert;
    return seite.locator(".abschnitt-text details.musterantwort").isVisible();
  }
  let urteil = "";
  for (const sql of fall.laeufe ?? [fall.eingabe]) urteil = await sql_ausfuehren(seite, sql);
  return /Richtig!/.test(urteil);
}

async function kurs_oeffnen(seite, runner) {
  await seite.goto(`${runner.adresse}/`);
  await seite.locator(".kurskarte a", { hasText: KURS }).click();
  await seite.waitForSelector(".nav-aufgaben");
}

// Each test has a program and a base folder of its own, so the three run side by side.
describe("der Anfängerkurs", { concurrency: nebeneinander }, () => {
  let browser;
  before(async () => { browser = await browser_starten(); });
  after(async () => { await browser?.close(); });

  test("die Musterantworten lösen jede beurteilte Aufgabe", { timeout: 300000 }, async (t) => {
    const runner = await runner_starten({ kurse: ["sql-grundlagen", KURS] });
    t.after(() => runner.beenden());
    const seite = await seite_oeffnen(browser);
    await seite.goto(`${runner.adresse}/`);
    const karten = await seite.locator(".kurskarte").allInnerTexts();
    assert.equal(karten.length, 2, karten.join("\n"));
    assert.ok(karten.some((k) => k.includes("SQL-Grundlagen – Die Stadtbibliothek")) && karten.some((k) => k.includes(KURS)), karten.join("\n"));
    await seite.screenshot({ path: bild_pfad("anfaengerkurs-liste.png") });
    await kurs_oeffnen(seite, runner);

    for (const a of aufgaben) {
      await aufgabe_waehlen(seite, a.nr);
      if (a["sql-typ"]) {
        const sql = a["sql-loesung"] ?? a["sql-nutzereingabe"];
        const urteil = await sql_ausfuehren(seite, sql);
        if (a["sql-test"] === true) assert.match(urteil, /Richtig!/, `Aufgabe ${a.nr} „${a.titel}“: ${urteil}`);
      } else if (a["quiz-art"] === "multiple-choice") {
        await ankreuzen(seite, a["quiz-loesungen"]);
      } else if (a["erd-loesung"]) {
        await diagramm_pruefen(seite, a["erd-loesung"]);
      } else if (a["quiz-art"] === "freies-quiz") {
        await seite.fill(".abschnitt-quiz textarea", "Meine Antwort in eigenen Worten.");
      } else {
        await seite.fill(".abschnitt-text textarea", "Meine Antwort in eigenen Worten.");
      }
    }
    // The marks as the runner keeps them: the page shows a matching diagram as solved only
    // from the next load on.
    await seite.ruhe();
    await seite.reload();
    await seite.waitForSelector(".nav-aufgaben");
    await seite.screenshot({ path: bild_pfad("anfaengerkurs-geloest.png"), fullPage: true });
    assert.deepEqual(await geloeste(seite), aufgaben.filter(beurteilt).map((a) => a.nr));
    assert.deepEqual(seite.fehler, []);
  });

  test("typische Fehler gelten nirgends als gelöst", { timeout: 300000 }, async (t) => {
    const runner = await runner_starten({ kurse: [KURS] });
    t.after(() => runner.beenden());
    const seite = await seite_oeffnen(browser);
    await kurs_oeffnen(seite, runner);

    const titel = new Map(aufgaben.map((a) => [a.titel, a]));
    let versucht = 0;
    for (const [li, tabelle] of FALSCH.entries()) {
      for (const [name, falsch] of Object.entries(tabelle)) {
        const a = titel.get(name);
        assert.ok(a, `keine Aufgabe „${name}“`);
        assert.equal(a["level-nr"], li + 1, `„${name}“ steht in Level ${a["level-nr"]}`);
        await aufgabe_waehlen(seite, a.nr);
        if (typeof falsch === "string") {
          const urteil = await sql_ausfuehren(seite, falsch);
          assert.doesNotMatch(urteil, /Richtig!/, `Aufgabe ${a.nr} „${name}“ mit ${falsch}`);
        } else if (Array.isArray(falsch)) {
          await ankreuzen(seite, falsch);
        } else {
          await diagramm_pruefen(seite, falsch.erd);
        }
        versucht += 1;
      }
    }
    // Every judged task has its wrong answer in the tables.
    assert.equal(versucht, aufgaben.filter(beurteilt).length);
    await seite.ruhe();
    await seite.reload();
    await seite.waitForSelector(".nav-aufgaben");
    assert.deepEqual(await geloeste(seite), []);
    assert.deepEqual(seite.fehler.filter((f) => !/status of 4\d\d/.test(f)), []);
  });

  test("Antworten von Lernenden bekommen auf der Kursseite das Urteil, das eine Lehrkraft erwartet", { timeout: 300000 }, async (t) => {
    const runner = await runner_starten({ kurse: [KURS] });
    t.after(() => runner.beenden());
    const seite = await seite_oeffnen(browser);
    await kurs_oeffnen(seite, runner);
    const titel = new Map(aufgaben.map((a) => [a.titel, a]));
    const arten = new Set();
    for (const { art, faelle } of antworten.arten) {
      for (const fall of faelle.filter((f) => f.im_browser)) {
        const a = titel.get(fall.aufgabe);
        assert.ok(a, `keine Aufgabe „${fall.aufgabe}“`);
        // Each case starts on the course database as built, as in the C++ test.
        const zurueck = await fetch(`${runner.adresse}/db-zuruecksetzen`, { method: "POST", headers: { "Content-Type": "application/json" }, body: "{}" });
        assert.deepEqual(await zurueck.json(), { success: true });
        await aufgabe_waehlen(seite, a.nr);
        assert.equal(await urteil_im_browser(seite, art, fall), fall.angenommen, `${art}, „${fall.aufgabe}“: ${fall.warum}`);
        arten.add(art);
      }
    }
    assert.deepEqual([...arten].sort(), antworten.arten.map((a) => a.art).sort());
    assert.deepEqual(seite.fehler.filter((f) => !/status of 4\d\d/.test(f)), []);
  });

  test("die Prüfung des Kursbaukastens findet am ausgelieferten Kurs nichts als begründete Varianten, die seine Daten durchlassen", { timeout: 180000 }, async (t) => {
    const basis = mkdtempSync(join(tmpdir(), "anfaengerkurs-"));
    cpSync(ordner, join(basis, KURS), { recursive: true });
    const builder = await builder_starten(basis);
    t.after(async () => { await builder.beenden(); rmSync(basis, { recursive: true, force: true }); });
    const seite = await seite_oeffnen(browser);
    await seite.goto(`${builder.adresse}/`);
    await seite.getByTestId(`laden-${KURS}`).click();
    await seite.getByTestId("pruefen").click();
    const bericht = seite.getByTestId("pruefung");
    await bericht.locator(".meldung.erfolg, .befunde").first().waitFor({ timeout: 120000 });
    // The variants its data lets through are the course data's to mend; anything else is a fault.
    const hinweise = bericht.locator(".befunde.hinweise li");
    assert.equal(await hinweise.count(), await bericht.locator(".befunde.hinweise li.variante").count(), await bericht.innerText());
    // Each variant that gets through has its reason in the course's source, the rule that
    // scripts/kurs_bauen.mjs holds the export to.
    const varianten = varianten_sortieren(await bericht.locator(".befunde.hinweise li.variante").allInnerTexts(), kursquelle.levels.flatMap((l) => l.aufgaben));
    assert.deepEqual([...varianten.offen, ...varianten.veraltet], []);
    assert.equal(await bericht.locator(".befunde.fehler li").count(), 0, await bericht.innerText());
    assert.match(await bericht.locator(".meldung.erfolg").innerText(), /^(Alles in Ordnung|Keine Fehler): Der Kurs kann exportiert werden\./);
    assert.deepEqual(seite.fehler, []);
  });
});
