// The beginner course „SQL von Anfang an“ as its author keeps it: every text, task, model
// answer and check policy. scripts/kurs-bauen enters all of it through the builder's page and
// exports the course folder into demo/. Task kinds: `sql` (with `typ`, and `test: false` for an
// unjudged one), `mc`, `frei` (free quiz), `text` and `erd`.

const tipp = (text, hilfe) =>
  `\n\n<details><summary>Tipp</summary>\n\n${text}${hilfe ? `\n\nMehr dazu steht in der **SQL-Hilfe** unter „${hilfe}“.` : ""}\n\n</details>`;

// Check policies that recur.
const EGAL = { reihenfolge: "egal" };
const STRENG = { reihenfolge: "streng" };
const NAMEN = { reihenfolge: "egal", spaltennamen: "streng" };
const ZWEI = (p = EGAL) => ({ ...p, nachkommastellen: 2 });

export const kurs = {
  name: "SQL von Anfang an",
  beschreibung: "Der ganze Weg vom ersten SELECT bis zu Joins, Unterabfragen, Tabellenentwurf und Sichten – 60 Aufgaben am Beispiel eines Hofladens, für alle, die noch nie SQL geschrieben haben.",
  skript: "hofladen.sql",
  pruef_skript: "hofladen-pruefung.sql",
  fremdschluessel: true,
  lizenz: "Texte, Datenbank und Videos dieses Kurses dürfen frei verwendet, verändert und weitergegeben werden (CC0 1.0).",
  db_erklaerung: `Der Hofladen **Grünkorb** verkauft Obst, Gemüse, Käse, Brot und mehr aus der Region – im Laden und mit Lieferung. Seine Datenbank hat acht Tabellen, dazu ein Überbleibsel (\`alte_aktionen\`), um das du dich später kümmerst:

| Tabelle | Inhalt |
|---|---|
| \`kategorien\` | Warengruppen wie *Obst* oder *Getränke* (\`id\`, \`name\`) |
| \`lieferanten\` | Höfe und Betriebe, die liefern: \`name\`, \`ort\`, \`telefon\` (nicht immer bekannt), \`bio\` (1 = ja, 0 = nein) |
| \`produkte\` | das Sortiment: \`name\`, \`kategorie_id\`, \`lieferant_id\` (leer bei Eigenem), \`preis\` in Euro, \`einheit\`, \`bestand\` |
| \`kunden\` | Kundschaft: \`vorname\`, \`nachname\`, \`ort\`, \`email\` (nicht immer angegeben), \`geburtsjahr\`, \`seit\` (Anmeldedatum) |
| \`mitarbeiter\` | das Team: \`name\`, \`rolle\`, \`chef_id\` (wer die Chefin oder der Chef ist), \`stundenlohn\` |
| \`bestellungen\` | \`kunde_id\`, \`mitarbeiter_id\` (wer sie bearbeitet hat), \`datum\`, \`status\` (*offen*, *geliefert*, *storniert*), \`geliefert_am\` |
| \`positionen\` | was in einer Bestellung steckt: \`bestellung_id\`, \`produkt_id\`, \`menge\` |
| \`bewertungen\` | Sterne (1 bis 5) und \`kommentar\` der Kundschaft zu Produkten |

Spalten, die auf \`_id\` enden, verweisen auf die \`id\` einer anderen Tabelle (Fremdschlüssel). Das Schema rechts neben dem Editor zeigt alle Tabellen mit ihren Spalten.

Jede Abfrage wird zweimal geprüft: auf dieser Datenbank und auf einer zweiten mit denselben Tabellen und anderen Zeilen. Schreib deine Abfragen deshalb allgemein – abgeschriebene Werte fallen dort auf.`,
  sql_hilfe: `### Lesen: SELECT

\`\`\`sql
SELECT spalte1, spalte2   -- welche Spalten
FROM tabelle              -- aus welcher Tabelle
WHERE bedingung           -- welche Zeilen
ORDER BY spalte1 DESC     -- in welcher Reihenfolge
LIMIT 5;                  -- wie viele höchstens
\`\`\`

- \`*\` wählt alle Spalten. \`AS\` gibt einer Spalte einen neuen Namen: \`preis * 2 AS doppelt\`.
- \`DISTINCT\` direkt hinter \`SELECT\` streicht doppelte Zeilen.
- Texte stehen in einfachen Anführungszeichen: \`'Freiburg'\`. Zahlen ohne: \`2.5\` (Punkt statt Komma).

### Filtern: WHERE

- Vergleiche: \`=\`, \`<>\` (ungleich), \`<\`, \`>\`, \`<=\`, \`>=\`.
- Verknüpfen: \`AND\`, \`OR\`, \`NOT\`. \`AND\` bindet stärker als \`OR\` – setze Klammern: \`(a OR b) AND c\`.
- Muster: \`name LIKE '%honig%'\` – \`%\` steht für beliebig viele Zeichen, \`_\` für genau eines.
- Listen: \`ort IN ('Freiburg', 'Staufen')\`. Bereiche: \`preis BETWEEN 2 AND 4\` (beide Grenzen gehören dazu).
- Leere Werte: \`email IS NULL\` bzw. \`IS NOT NULL\`. \`= NULL\` trifft nie zu!

### Sortieren: ORDER BY und LIMIT

- \`ORDER BY preis\` sortiert aufsteigend, \`ORDER BY preis DESC\` absteigend.
- Bei Gleichstand entscheidet die nächste Spalte: \`ORDER BY preis DESC, name\`.
- \`LIMIT 3\` gibt nur die ersten drei Zeilen aus – sinnvoll meist nach \`ORDER BY\`.

### Zusammenfassen: Aggregatfunktionen

- \`COUNT(*)\` zählt Zeilen, \`COUNT(spalte)\` nur Zeilen, in denen die Spalte nicht leer ist.
- \`SUM\`, \`AVG\` (Durchschnitt), \`MIN\`, \`MAX\`. \`ROUND(wert, 2)\` rundet auf zwei Stellen.

### Gruppieren: GROUP BY und HAVING

\`\`\`sql
SELECT kategorie_id, COUNT(*) AS anzahl
FROM produkte
GROUP BY kategorie_id
HAVING COUNT(*) > 3;
\`\`\`

- Jede Spalte im \`SELECT\`, die nicht in einer Aggregatfunktion steht, gehört ins \`GROUP BY\`.
- \`WHERE\` filtert Zeilen **vor** dem Gruppieren, \`HAVING\` filtert Gruppen **danach**.

### Verknüpfen: JOIN

\`\`\`sql
SELECT p.name, k.name AS kategorie
FROM produkte p
JOIN kategorien k ON k.id = p.kategorie_id;
\`\`\`

- \`JOIN\` (inner join) behält nur Zeilen, die auf beiden Seiten einen Partner haben.
- \`LEFT JOIN\` behält alle Zeilen der linken Tabelle; fehlt der Partner, sind seine Spalten \`NULL\`.
- Mehrere Tabellen: einfach weitere \`JOIN … ON …\` anhängen.
- Self Join: dieselbe Tabelle zweimal, mit zwei Kürzeln (\`mitarbeiter m JOIN mitarbeiter c ON c.id = m.chef_id\`).

### Unterabfragen

- Ein Wert: \`WHERE preis > (SELECT AVG(preis) FROM produkte)\`.
- Eine Liste: \`WHERE id IN (SELECT kunde_id FROM bestellungen)\`.
- Gibt es passende Zeilen? \`WHERE EXISTS (SELECT 1 FROM … WHERE … = außen.id)\`, verneint \`NOT EXISTS\`.

### Ändern: INSERT, UPDATE, DELETE

\`\`\`sql
INSERT INTO kunden (vorname, nachname, ort, seit) VALUES ('Eva', 'Roth', 'Staufen', '2025-01-10');
UPDATE produkte SET preis = preis * 1.1 WHERE id = 30;
DELETE FROM kunden WHERE id = 121;
\`\`\`

- **Ohne \`WHERE\` trifft \`UPDATE\` bzw. \`DELETE\` jede Zeile der Tabelle!** Probiere die Bedingung vorher mit \`SELECT\` aus.
- Jede Änderung bleibt gespeichert. Ging etwas schief, hilft **Datenbank zurücksetzen**.
- Fremdschlüssel schützen Verweise: Zeilen, auf die noch andere zeigen, lassen sich nicht löschen.

### Tabellen: CREATE, ALTER, DROP

\`\`\`sql
CREATE TABLE beispiel (
    id INTEGER PRIMARY KEY,
    code TEXT NOT NULL UNIQUE,
    kunde_id INTEGER REFERENCES kunden(id),
    wert REAL CHECK (wert > 0),
    aktiv INTEGER NOT NULL DEFAULT 1
);
ALTER TABLE beispiel ADD COLUMN notiz TEXT;
DROP TABLE beispiel;
\`\`\`

### Sichten: CREATE VIEW

\`\`\`sql
CREATE VIEW teure_produkte AS
SELECT name, preis FROM produkte WHERE preis > 10;
\`\`\`

Eine Sicht speichert eine Abfrage unter einem Namen; danach fragst du sie ab wie eine Tabelle.`,
  erd_hilfe: `ER-Diagramme schreibst du in **Mermaid**-Schreibweise. Jedes Diagramm beginnt mit \`erDiagram\`.

\`\`\`
erDiagram
    KATEGORIE ||..o{ PRODUKT : umfasst
    PRODUKT {
        int id PK
        string name
        int kategorie_id FK
    }
\`\`\`

Die Zeichen an den Enden einer Beziehung sagen, wie viele es auf dieser Seite gibt:

| Zeichen | Bedeutung |
|---|---|
| \`\\|\\|\` | genau eins |
| \`o\\|\` | keins oder eins |
| \`}o\` / \`o{\` | keins oder viele |
| \`}\\|\` / \`\\|{\` | eins oder viele |

\`KATEGORIE ||..o{ PRODUKT : umfasst\` heißt: Eine Kategorie umfasst keins oder viele Produkte, jedes Produkt gehört zu genau einer Kategorie.

- \`PK\` markiert den Primärschlüssel, \`FK\` einen Fremdschlüssel. Ein Attribut kann beides sein: \`int bestellung_id PK, FK\`.
- \`--\` ist eine identifizierende Beziehung (der Schlüssel des Kindes enthält den des Elternteils), \`..\` eine nicht identifizierende. Ein Produkt hat seinen eigenen Schlüssel \`id\`, darum steht im Beispiel oben \`..\`.
- **Diagramm prüfen** vergleicht dein Diagramm mit der Musterlösung: Entitäten, Attribute, Schlüssel und Beziehungen. Groß- und Kleinschreibung der Namen zählt nicht.`,
  css: ":root {\n  --kurs-akzent: #3f7d20;\n}\n",
  videos: {
    "erste-abfrage.webm": "Deine erste Abfrage",
    "where.webm": "Zeilen filtern mit WHERE",
    "gruppieren.webm": "Zählen und gruppieren",
  },
  levels: [],
};

const level = (titel, beschreibung, aufgaben) => kurs.levels.push({ titel, beschreibung, aufgaben });

level("Erste Abfragen", "Du liest Daten aus der Datenbank des Hofladens: ganze Tabellen, einzelne Spalten, berechnete Spalten, sortiert und ohne Doppelte.", [
  {
    titel: "Das ganze Sortiment", art: "sql", typ: "SELECT", videos: ["erste-abfrage.webm"],
    text: "Willkommen im Hofladen **Grünkorb**! Schau dir zuerst das kurze Video an.\n\nDie Tabelle `produkte` enthält alles, was der Laden verkauft. Lass dir **alle Spalten und alle Zeilen** der Tabelle anzeigen.\n\nDu lernst: die Grundform `SELECT … FROM …`." +
      tipp("`*` steht für alle Spalten. Ausführen kannst du mit dem Knopf oder mit **Strg+Enter**.", "Lesen: SELECT"),
    start: "-- Schreibe deine Abfrage hier\nSELECT ", loesung: "SELECT * FROM produkte;", pruefung: EGAL,
  },
  {
    titel: "Nur Name und Preis", art: "sql", typ: "SELECT",
    text: "Für die Preistafel im Laden braucht es nur zwei Spalten: den **Namen** und den **Preis** jedes Produkts, in dieser Reihenfolge.\n\nDu lernst: Spalten auswählen." +
      tipp("Schreibe die Spalten durch Komma getrennt hinter `SELECT`: `SELECT spalte1, spalte2 FROM …`.", "Lesen: SELECT"),
    start: "SELECT \nFROM produkte;", loesung: "SELECT name, preis FROM produkte;", pruefung: EGAL,
  },
  {
    titel: "Rechnen in der Abfrage", art: "sql", typ: "SELECT",
    text: "Am Samstag gibt es 10 % Rabatt auf alles. Zeige zu jedem Produkt den `name` und den Aktionspreis (`preis * 0.9`). Die zweite Spalte soll **`aktionspreis`** heißen.\n\nDu lernst: mit Spalten rechnen und Spalten mit `AS` benennen." +
      tipp("`SELECT name, preis * 0.9 AS aktionspreis FROM …` – hier zählt auch der Spaltenname.", "Lesen: SELECT"),
    loesung: "SELECT name, preis * 0.9 AS aktionspreis FROM produkte;", pruefung: NAMEN,
  },
  {
    titel: "Vom teuersten zum günstigsten", art: "sql", typ: "SELECT",
    text: "Zeige `name` und `preis` aller Produkte, **vom teuersten zum günstigsten** sortiert. Bei gleichem Preis entscheidet der Name (alphabetisch).\n\nDu lernst: Sortieren mit `ORDER BY`, auf- und absteigend. Hier kommt es auf die Reihenfolge an." +
      tipp("`ORDER BY preis DESC, name` – erst absteigend nach Preis, bei Gleichstand aufsteigend nach Name.", "Sortieren: ORDER BY und LIMIT"),
    loesung: "SELECT name, preis FROM produkte ORDER BY preis DESC, name;", pruefung: STRENG,
  },
  {
    titel: "Die fünf teuersten", art: "sql", typ: "SELECT",
    text: "Welche **fünf** Produkte sind am teuersten? Gib `name` und `preis` aus, das teuerste zuerst.\n\nDu lernst: Ergebnisse mit `LIMIT` kürzen." +
      tipp("Erst sortieren, dann begrenzen: `ORDER BY … DESC LIMIT 5`.", "Sortieren: ORDER BY und LIMIT"),
    loesung: "SELECT name, preis FROM produkte ORDER BY preis DESC LIMIT 5;", pruefung: STRENG,
  },
  {
    titel: "Woher kommt die Kundschaft?", art: "sql", typ: "SELECT",
    text: "Aus welchen **Orten** kommen die Kundinnen und Kunden? Jeder Ort soll nur **einmal** vorkommen.\n\nDu lernst: doppelte Zeilen mit `DISTINCT` streichen." +
      tipp("`SELECT DISTINCT ort FROM kunden;` – probiere es auch einmal ohne `DISTINCT` und vergleiche die Zeilenzahl.", "Lesen: SELECT"),
    loesung: "SELECT DISTINCT ort FROM kunden;", pruefung: EGAL,
  },
  {
    titel: "Quiz: Die Grundform", art: "mc",
    text: "Kurze Wiederholung, bevor es mit dem Filtern weitergeht.",
    frage: "Welche Aussagen über `SELECT` stimmen? *Mehrere Antworten können richtig sein.*",
    richtig: ["SELECT * liefert alle Spalten einer Tabelle", "Ohne ORDER BY ist die Reihenfolge der Zeilen nicht festgelegt", "LIMIT 3 liefert höchstens drei Zeilen"],
    falsch: ["DISTINCT sortiert das Ergebnis", "ORDER BY muss vor FROM stehen", "AS ändert den Spaltennamen in der Tabelle selbst"],
  },
]);

level("Zeilen filtern", "Mit `WHERE` wählst du aus, welche Zeilen du sehen willst: Vergleiche, mehrere Bedingungen, Muster, Listen, Bereiche und leere Werte.", [
  {
    titel: "Günstige Produkte", art: "sql", typ: "SELECT", videos: ["where.webm"],
    text: "Welche Produkte kosten **weniger als 2 Euro**? Gib `name` und `preis` aus.\n\nDu lernst: Zeilen mit `WHERE` und einem Vergleich filtern." +
      tipp("`WHERE preis < 2` – Zahlen schreibst du ohne Anführungszeichen.", "Filtern: WHERE"),
    loesung: "SELECT name, preis FROM produkte WHERE preis < 2;", pruefung: EGAL,
  },
  {
    titel: "Günstiges Gemüse", art: "sql", typ: "SELECT",
    text: "Gemüse hat die `kategorie_id` 2. Zeige `name` und `preis` aller Gemüse, die **unter 2 Euro** kosten.\n\nDu lernst: zwei Bedingungen mit `AND` verknüpfen – beide müssen zutreffen." +
      tipp("`WHERE kategorie_id = 2 AND preis < 2`", "Filtern: WHERE"),
    loesung: "SELECT name, preis FROM produkte WHERE kategorie_id = 2 AND preis < 2;", pruefung: EGAL,
  },
  {
    titel: "Obst oder Gemüse unter 3 Euro", art: "sql", typ: "SELECT",
    text: "Gesucht sind alle Produkte, die **Obst** (`kategorie_id` 1) **oder Gemüse** (`kategorie_id` 2) sind und dabei **unter 3 Euro** kosten. Gib `name`, `kategorie_id` und `preis` aus.\n\nDu lernst: `OR`, und warum Klammern wichtig sind." +
      tipp("`AND` wird vor `OR` ausgewertet. Ohne Klammern bekämst du alles Obst, egal wie teuer. Schreibe `(kategorie_id = 1 OR kategorie_id = 2) AND preis < 3`.", "Filtern: WHERE"),
    loesung: "SELECT name, kategorie_id, preis FROM produkte WHERE (kategorie_id = 1 OR kategorie_id = 2) AND preis < 3;", pruefung: EGAL,
  },
  {
    titel: "Alles außer Getränken", art: "sql", typ: "SELECT",
    text: "Getränke (`kategorie_id` 6) werden heute nicht geliefert. Zeige `name` und `bestand` aller Produkte, die **keine Getränke** sind und **vorrätig** sind (Bestand größer als 0).\n\nDu lernst: eine Bedingung mit `NOT` umkehren." +
      tipp("`WHERE NOT kategorie_id = 6 AND bestand > 0` – oder gleichbedeutend `kategorie_id <> 6`.", "Filtern: WHERE"),
    loesung: "SELECT name, bestand FROM produkte WHERE NOT kategorie_id = 6 AND bestand > 0;", pruefung: EGAL,
  },
  {
    titel: "Alles mit Käse", art: "sql", typ: "SELECT",
    text: "Welche Produkte haben **„käse“** irgendwo im Namen? Gib nur den `name` aus.\n\nDu lernst: Muster mit `LIKE` und dem Platzhalter `%`." +
      tipp("`%` steht für beliebig viele Zeichen, auch keins: `WHERE name LIKE '%käse%'`.", "Filtern: WHERE"),
    loesung: "SELECT name FROM produkte WHERE name LIKE '%käse%';", pruefung: EGAL,
  },
  {
    titel: "Drei Orte auf einmal", art: "sql", typ: "SELECT",
    text: "Der Lieferwagen fährt heute nach **Breisach, Staufen und Denzlingen**. Gib `vorname`, `nachname` und `ort` aller Kundinnen und Kunden aus diesen drei Orten aus.\n\nDu lernst: `IN` statt vieler `OR`." +
      tipp("`WHERE ort IN ('Breisach', 'Staufen', 'Denzlingen')`", "Filtern: WHERE"),
    loesung: "SELECT vorname, nachname, ort FROM kunden WHERE ort IN ('Breisach', 'Staufen', 'Denzlingen');", pruefung: EGAL,
  },
  {
    titel: "Mittlere Preislage", art: "sql", typ: "SELECT",
    text: "Zeige `name` und `preis` aller Produkte, die **zwischen 2 und 4 Euro** kosten (2 und 4 Euro zählen mit).\n\nDu lernst: Bereiche mit `BETWEEN`." +
      tipp("`WHERE preis BETWEEN 2 AND 4` – das ist dasselbe wie `preis >= 2 AND preis <= 4`.", "Filtern: WHERE"),
    loesung: "SELECT name, preis FROM produkte WHERE preis BETWEEN 2 AND 4;", pruefung: EGAL,
  },
  {
    titel: "Ohne E-Mail-Adresse", art: "sql", typ: "SELECT",
    text: "Für den Newsletter fehlen noch Adressen. Welche Kundinnen und Kunden haben **keine E-Mail-Adresse** angegeben? Gib `id`, `vorname` und `nachname` aus.\n\nDu lernst: leere Werte (`NULL`) finden." +
      tipp("Ein leerer Wert ist mit nichts gleich, auch nicht mit `NULL`: `email = NULL` findet nie etwas. Richtig ist `WHERE email IS NULL`.", "Filtern: WHERE"),
    loesung: "SELECT id, vorname, nachname FROM kunden WHERE email IS NULL;", pruefung: EGAL,
  },
  {
    titel: "Quiz: Bedingungen", art: "mc",
    text: "Welche Bedingung findet was?",
    frage: "Welche `WHERE`-Bedingungen finden **alle Kunden ohne Geburtsjahr**?",
    richtig: ["WHERE geburtsjahr IS NULL", "WHERE NOT geburtsjahr IS NOT NULL"],
    falsch: ["WHERE geburtsjahr = NULL", "WHERE geburtsjahr = 0", "WHERE geburtsjahr = ''"],
  },
]);

level("Zählen und gruppieren", "Statt einzelner Zeilen fragst du nach Zahlen: Wie viele? Wie viel zusammen? Im Schnitt? Und das für jede Gruppe einzeln.", [
  {
    titel: "Wie viele Kunden?", art: "sql", typ: "SELECT", videos: ["gruppieren.webm"],
    text: "Wie viele Kundinnen und Kunden hat der Hofladen? Die Abfrage soll **eine Zahl** liefern.\n\nDu lernst: Zeilen zählen mit `COUNT(*)`." +
      tipp("`SELECT COUNT(*) FROM kunden;`", "Zusammenfassen: Aggregatfunktionen"),
    loesung: "SELECT COUNT(*) FROM kunden;", pruefung: EGAL,
  },
  {
    titel: "Wie viele mit E-Mail?", art: "sql", typ: "SELECT",
    text: "Wie viele Kundinnen und Kunden haben eine **E-Mail-Adresse** angegeben?\n\nDu lernst: `COUNT(spalte)` zählt nur Zeilen, in denen die Spalte nicht leer ist." +
      tipp("Vergleiche `COUNT(*)` mit `COUNT(email)`.", "Zusammenfassen: Aggregatfunktionen"),
    loesung: "SELECT COUNT(email) FROM kunden;", pruefung: EGAL,
  },
  {
    titel: "Der Durchschnittspreis", art: "sql", typ: "SELECT",
    text: "Was kostet ein Produkt im **Durchschnitt**? Geprüft wird auf zwei Nachkommastellen genau.\n\nDu lernst: den Mittelwert mit `AVG`." +
      tipp("`SELECT AVG(preis) FROM produkte;` – mit `ROUND(AVG(preis), 2)` wird es auch lesbar.", "Zusammenfassen: Aggregatfunktionen"),
    loesung: "SELECT ROUND(AVG(preis), 2) FROM produkte;", pruefung: ZWEI(),
  },
  {
    titel: "Billigstes und teuerstes", art: "sql", typ: "SELECT",
    text: "Gib in **einer Zeile** den niedrigsten und den höchsten Preis aus: zuerst das Minimum, dann das Maximum.\n\nDu lernst: `MIN` und `MAX`, mehrere Aggregate in einer Abfrage." +
      tipp("`SELECT MIN(preis), MAX(preis) FROM …`", "Zusammenfassen: Aggregatfunktionen"),
    loesung: "SELECT MIN(preis), MAX(preis) FROM produkte;", pruefung: EGAL,
  },
  {
    titel: "Produkte je Kategorie", art: "sql", typ: "SELECT",
    text: "Wie viele Produkte gibt es **in jeder Kategorie**? Gib die `kategorie_id` und die Anzahl aus.\n\nDu lernst: Gruppen bilden mit `GROUP BY`." +
      tipp("`SELECT kategorie_id, COUNT(*) FROM produkte GROUP BY kategorie_id;`", "Gruppieren: GROUP BY und HAVING"),
    loesung: "SELECT kategorie_id, COUNT(*) FROM produkte GROUP BY kategorie_id;", pruefung: EGAL,
  },
  {
    titel: "Die Renner", art: "sql", typ: "SELECT",
    text: "Welche Produkte wurden **insgesamt mehr als 70-mal** bestellt (Summe der `menge`)? Gib `produkt_id` und die Summe aus.\n\nDu lernst: Gruppen mit `HAVING` filtern." +
      tipp("`WHERE` kennt die Summe noch nicht – sie entsteht erst beim Gruppieren. Schreibe `GROUP BY produkt_id HAVING SUM(menge) > 70`.", "Gruppieren: GROUP BY und HAVING"),
    loesung: "SELECT produkt_id, SUM(menge) FROM positionen GROUP BY produkt_id HAVING SUM(menge) > 70;", pruefung: EGAL,
  },
  {
    titel: "Bewertungen im Schnitt", art: "sql", typ: "SELECT",
    text: "Gib für jedes bewertete Produkt die `produkt_id` und die **durchschnittliche Sternezahl** aus, die besten zuerst. Bei gleichem Schnitt kommt die kleinere `produkt_id` zuerst. Geprüft wird auf zwei Nachkommastellen und mit Reihenfolge.\n\nDu lernst: Gruppieren, Mittelwert und Sortieren zusammen." +
      tipp("`… GROUP BY produkt_id ORDER BY AVG(sterne) DESC, produkt_id`", "Gruppieren: GROUP BY und HAVING"),
    loesung: "SELECT produkt_id, ROUND(AVG(sterne), 2) FROM bewertungen GROUP BY produkt_id ORDER BY AVG(sterne) DESC, produkt_id;", pruefung: ZWEI(STRENG),
  },
  {
    titel: "WHERE oder HAVING?", art: "frei",
    text: "Denk kurz nach, bevor du weitermachst.",
    frage: "Worin unterscheiden sich `WHERE` und `HAVING`? Erkläre es in ein, zwei Sätzen an einem Beispiel aus dem Hofladen.",
  },
]);

level("Tabellen verknüpfen", "Die Daten des Hofladens liegen auf mehrere Tabellen verteilt. Mit `JOIN` holst du sie wieder zusammen.", [
  {
    titel: "Produkte mit Kategorie", art: "sql", typ: "SELECT",
    text: "In `produkte` steht nur die `kategorie_id`. Gib zu jedem Produkt seinen `name` und den **Namen der Kategorie** aus.\n\nDu lernst: zwei Tabellen mit `JOIN … ON` verbinden." +
      tipp("`FROM produkte p JOIN kategorien k ON k.id = p.kategorie_id` – die Kürzel `p` und `k` sparen Tipparbeit.", "Verknüpfen: JOIN"),
    loesung: "SELECT p.name, k.name FROM produkte p JOIN kategorien k ON k.id = p.kategorie_id;", pruefung: EGAL,
  },
  {
    titel: "Ware aus Freiburg", art: "sql", typ: "SELECT",
    text: "Welche Produkte kommen von Lieferanten aus **Freiburg**? Gib den Produktnamen und den Namen des Lieferanten aus.\n\nDu lernst: `JOIN` und `WHERE` zusammen." +
      tipp("Verbinde `produkte` und `lieferanten` über `lieferant_id` und filtere auf `l.ort = 'Freiburg'`.", "Verknüpfen: JOIN"),
    loesung: "SELECT p.name, l.name FROM produkte p JOIN lieferanten l ON l.id = p.lieferant_id WHERE l.ort = 'Freiburg';", pruefung: EGAL,
  },
  {
    titel: "Alle Produkte, mit oder ohne Lieferant", art: "sql", typ: "SELECT",
    text: "Manche Produkte macht der Hofladen selbst – sie haben keinen Lieferanten. Gib **alle** Produkte mit ihrem `name` und dem Namen ihres Lieferanten aus; wo es keinen gibt, bleibt die zweite Spalte leer.\n\nDu lernst: `LEFT JOIN` behält auch Zeilen ohne Partner." +
      tipp("Mit `JOIN` fehlen die Produkte ohne Lieferant. Schreibe `FROM produkte p LEFT JOIN lieferanten l ON …`.", "Verknüpfen: JOIN"),
    loesung: "SELECT p.name, l.name FROM produkte p LEFT JOIN lieferanten l ON l.id = p.lieferant_id;", pruefung: EGAL,
  },
  {
    titel: "Leere Regale", art: "sql", typ: "SELECT",
    text: "Gibt es Kategorien, zu denen es **noch kein einziges Produkt** gibt? Gib ihren `name` aus.\n\nDu lernst: mit `LEFT JOIN` und `IS NULL` fehlende Partner finden." +
      tipp("Nach einem `LEFT JOIN` sind die Spalten der rechten Tabelle `NULL`, wo kein Partner da ist: `… WHERE p.id IS NULL`.", "Verknüpfen: JOIN"),
    loesung: "SELECT k.name FROM kategorien k LEFT JOIN produkte p ON p.kategorie_id = k.id WHERE p.id IS NULL;", pruefung: EGAL,
  },
  {
    titel: "Honig für Waldkirch", art: "sql", typ: "SELECT",
    text: "Welche Kundinnen und Kunden aus **Waldkirch** haben schon einmal **Honig** bestellt (ein Produkt mit „honig“ im Namen)? Gib `vorname` und `nachname` aus, jede Person nur einmal.\n\nDu lernst: vier Tabellen in einer Abfrage verbinden." +
      tipp("Der Weg führt von `kunden` über `bestellungen` und `positionen` zu `produkte`. Doppelte streichst du mit `DISTINCT`.", "Verknüpfen: JOIN"),
    loesung: "SELECT DISTINCT k.vorname, k.nachname FROM kunden k JOIN bestellungen b ON b.kunde_id = k.id JOIN positionen po ON po.bestellung_id = b.id JOIN produkte p ON p.id = po.produkt_id WHERE k.ort = 'Waldkirch' AND p.name LIKE '%honig%';", pruefung: EGAL,
  },
  {
    titel: "Umsatz je Kategorie", art: "sql", typ: "SELECT",
    text: "Wie viel Umsatz hat jede Kategorie gebracht? Der Umsatz einer Position ist `menge * preis`. Gib den Kategorienamen und den Umsatz aus, den größten zuerst (auf zwei Nachkommastellen geprüft).\n\nDu lernst: `JOIN`, `GROUP BY` und `ORDER BY` zusammen." +
      tipp("`positionen` → `produkte` → `kategorien`, dann `GROUP BY k.name` und `ORDER BY SUM(po.menge * p.preis) DESC`.", "Verknüpfen: JOIN"),
    loesung: "SELECT k.name, ROUND(SUM(po.menge * p.preis), 2) FROM positionen po JOIN produkte p ON p.id = po.produkt_id JOIN kategorien k ON k.id = p.kategorie_id GROUP BY k.name ORDER BY SUM(po.menge * p.preis) DESC;", pruefung: ZWEI(STRENG),
  },
  {
    titel: "Wer ist wessen Chef?", art: "sql", typ: "SELECT",
    text: "In `mitarbeiter` verweist `chef_id` auf eine andere Zeile derselben Tabelle. Gib für alle, die eine Chefin oder einen Chef haben, den eigenen `name` und den Namen der Chefin oder des Chefs aus.\n\nDu lernst: den Self Join – eine Tabelle mit sich selbst verbinden." +
      tipp("Nimm die Tabelle zweimal mit zwei Kürzeln: `FROM mitarbeiter m JOIN mitarbeiter c ON c.id = m.chef_id`.", "Verknüpfen: JOIN"),
    loesung: "SELECT m.name, c.name FROM mitarbeiter m JOIN mitarbeiter c ON c.id = m.chef_id;", pruefung: EGAL,
  },
  {
    titel: "Quiz: JOIN oder LEFT JOIN?", art: "mc",
    text: "Stell dir die beiden Abfragen auf `produkte` und `lieferanten` vor.",
    frage: "Welche Aussagen stimmen für `produkte p LEFT JOIN lieferanten l ON l.id = p.lieferant_id`?",
    richtig: ["Jedes Produkt kommt mindestens einmal vor", "Bei Produkten ohne Lieferanten sind die Spalten von l leer (NULL)"],
    falsch: ["Lieferanten ohne Produkte kommen auch vor", "Es liefert immer genauso viele Zeilen wie ein JOIN"],
  },
]);

level("Unterabfragen", "Eine Abfrage in der Abfrage: für Vergleiche mit Durchschnitten, Listen aus anderen Tabellen und die Frage, ob es etwas gibt.", [
  {
    titel: "Teurer als der Durchschnitt", art: "sql", typ: "SELECT",
    text: "Welche Produkte sind **teurer als der Durchschnitt** aller Produkte? Gib `name` und `preis` aus. Schreib den Durchschnitt nicht ab – die Abfrage soll ihn selbst ausrechnen.\n\nDu lernst: eine Unterabfrage, die einen einzelnen Wert liefert." +
      tipp("`WHERE preis > (SELECT AVG(preis) FROM produkte)`", "Unterabfragen"),
    loesung: "SELECT name, preis FROM produkte WHERE preis > (SELECT AVG(preis) FROM produkte);", pruefung: EGAL,
  },
  {
    titel: "Wer hat schon bestellt?", art: "sql", typ: "SELECT",
    text: "Gib `id`, `vorname` und `nachname` aller Kundinnen und Kunden aus, die **mindestens eine Bestellung** aufgegeben haben – jede Person einmal.\n\nDu lernst: `IN` mit einer Unterabfrage." +
      tipp("`WHERE id IN (SELECT kunde_id FROM bestellungen)`", "Unterabfragen"),
    loesung: "SELECT id, vorname, nachname FROM kunden WHERE id IN (SELECT kunde_id FROM bestellungen);", pruefung: EGAL,
  },
  {
    titel: "Ladenhüter", art: "sql", typ: "SELECT",
    text: "Welche Produkte wurden **noch nie bestellt**? Gib `id` und `name` aus.\n\nDu lernst: `NOT EXISTS` – es gibt keine passende Zeile." +
      tipp("`WHERE NOT EXISTS (SELECT 1 FROM positionen po WHERE po.produkt_id = p.id)` – die Unterabfrage schaut für jedes Produkt `p` nach.", "Unterabfragen"),
    loesung: "SELECT id, name FROM produkte p WHERE NOT EXISTS (SELECT 1 FROM positionen po WHERE po.produkt_id = p.id);", pruefung: EGAL,
  },
  {
    titel: "Lieferanten mit leerem Lager", art: "sql", typ: "SELECT",
    text: "Bei welchen Lieferanten ist **mindestens ein Produkt ausverkauft** (`bestand` ist 0)? Gib den `name` des Lieferanten aus, jeden einmal.\n\nDu lernst: `EXISTS` mit einer Bedingung auf die äußere Zeile." +
      tipp("`FROM lieferanten l WHERE EXISTS (SELECT 1 FROM produkte p WHERE p.lieferant_id = l.id AND p.bestand = 0)`", "Unterabfragen"),
    loesung: "SELECT l.name FROM lieferanten l WHERE EXISTS (SELECT 1 FROM produkte p WHERE p.lieferant_id = l.id AND p.bestand = 0);", pruefung: EGAL,
  },
  {
    titel: "Bewertungen zählen", art: "sql", typ: "SELECT",
    text: "Gib zu **jedem** Produkt den `name` und die Zahl seiner Bewertungen aus – auch 0, wenn es keine gibt. Die zweite Spalte soll **`bewertungen`** heißen.\n\nDu lernst: eine Unterabfrage als Spalte." +
      tipp("`SELECT name, (SELECT COUNT(*) FROM bewertungen b WHERE b.produkt_id = p.id) AS bewertungen FROM produkte p;`", "Unterabfragen"),
    loesung: "SELECT name, (SELECT COUNT(*) FROM bewertungen b WHERE b.produkt_id = p.id) AS bewertungen FROM produkte p;", pruefung: NAMEN,
  },
]);

level("Daten ändern", "Jetzt schreibst du selbst in die Datenbank: neue Zeilen, geänderte Werte, gelöschte Zeilen – und lernst die Fallen kennen. Jede Änderung bleibt gespeichert; **Datenbank zurücksetzen** holt den Anfangszustand zurück.", [
  {
    titel: "Eine neue Kundin", art: "sql", typ: "INSERT",
    text: "**Frieda Korn** aus **Staufen**, geboren **1999**, meldet sich heute (`2025-01-15`) an. Ihre E-Mail-Adresse ist `frieda.korn@example.org`.\n\nFüge sie in `kunden` ein. Die `id` vergibt die Datenbank selbst, wenn du sie weglässt. Führe die Anweisung nur **einmal** aus.\n\nDu lernst: `INSERT INTO … (Spalten) VALUES (Werte)`." +
      tipp("Nenne die Spalten ausdrücklich, dann ist die Reihenfolge klar: `INSERT INTO kunden (vorname, nachname, ort, email, geburtsjahr, seit) VALUES ('Frieda', …);`", "Ändern: INSERT, UPDATE, DELETE"),
    start: "INSERT INTO kunden (vorname, nachname, ort, email, geburtsjahr, seit)\nVALUES ( );\n",
    loesung: "INSERT INTO kunden (vorname, nachname, ort, email, geburtsjahr, seit) VALUES ('Frieda', 'Korn', 'Staufen', 'frieda.korn@example.org', 1999, '2025-01-15');",
    test_abfrage: "SELECT id FROM kunden WHERE vorname = 'Frieda' AND nachname = 'Korn' AND ort = 'Staufen' AND email = 'frieda.korn@example.org' AND geburtsjahr = 1999 AND seit = '2025-01-15';\nSELECT 'genau einmal' WHERE (SELECT COUNT(*) FROM kunden WHERE vorname = 'Frieda' AND nachname = 'Korn') = 1;",
  },
  {
    titel: "Blumen im Sortiment", art: "sql", typ: "INSERT",
    text: "Die Gärtnerei Weber (`lieferant_id` 2) liefert ab jetzt **Sonnenblumen**: Kategorie *Blumen* (`kategorie_id` 8), **3.50** Euro je **Bund**, **20** Stück im Bestand.\n\nFüge das Produkt in `produkte` ein.\n\nDu lernst: einfügen, wo Fremdschlüssel auf andere Tabellen zeigen." +
      tipp("Die Spalten sind `name, kategorie_id, lieferant_id, preis, einheit, bestand`. Dezimalzahlen schreibst du mit Punkt.", "Ändern: INSERT, UPDATE, DELETE"),
    loesung: "INSERT INTO produkte (name, kategorie_id, lieferant_id, preis, einheit, bestand) VALUES ('Sonnenblumen', 8, 2, 3.50, 'Bund', 20);",
    test_abfrage: "SELECT id FROM produkte WHERE name = 'Sonnenblumen' AND kategorie_id = 8 AND lieferant_id = 2 AND preis = 3.5 AND einheit = 'Bund' AND bestand = 20;\nSELECT 'genau einmal' WHERE (SELECT COUNT(*) FROM produkte WHERE name = 'Sonnenblumen') = 1;",
  },
  {
    titel: "Honig wird teurer", art: "sql", typ: "UPDATE",
    text: "Der Honig wird **um 10 % teurer**: Erhöhe den Preis aller Produkte mit „honig“ im Namen auf das 1,1-Fache. Alle anderen Preise bleiben, wie sie sind. Führe die Anweisung nur **einmal** aus.\n\nDu lernst: `UPDATE … SET … WHERE` – und dass die Bedingung entscheidet, welche Zeilen sich ändern." +
      tipp("Probiere die Bedingung zuerst mit `SELECT * FROM produkte WHERE name LIKE '%honig%';` aus. Dann: `UPDATE produkte SET preis = preis * 1.1 WHERE name LIKE '%honig%';`", "Ändern: INSERT, UPDATE, DELETE"),
    loesung: "UPDATE produkte SET preis = preis * 1.1 WHERE name LIKE '%honig%';",
    test_abfrage: "SELECT abs(preis - 7.15) < 0.001 FROM produkte WHERE name = 'Blütenhonig'\nUNION ALL SELECT abs(preis - 8.69) < 0.001 FROM produkte WHERE name = 'Waldhonig'\nUNION ALL SELECT abs(preis - 2.99) < 0.001 FROM produkte WHERE name = 'Äpfel Elstar'\nUNION ALL SELECT abs(preis - 24.90) < 0.001 FROM produkte WHERE name = 'Bergkäse';",
  },
  {
    titel: "Bestellung 21 ist angekommen", art: "sql", typ: "UPDATE",
    text: "Die Bestellung mit der `id` **21** wurde am **2024-12-23** geliefert. Setze ihren `status` auf `'geliefert'` und `geliefert_am` auf das Datum – in **einer** Anweisung.\n\nDu lernst: mehrere Spalten auf einmal ändern." +
      tipp("`UPDATE bestellungen SET status = 'geliefert', geliefert_am = '2024-12-23' WHERE id = 21;` – ohne `WHERE` wären alle 300 Bestellungen geliefert.", "Ändern: INSERT, UPDATE, DELETE"),
    loesung: "UPDATE bestellungen SET status = 'geliefert', geliefert_am = '2024-12-23' WHERE id = 21;",
    test_abfrage: "SELECT status = 'geliefert' AND geliefert_am = '2024-12-23' FROM bestellungen WHERE id = 21\nUNION ALL SELECT COUNT(*) = 1 FROM bestellungen WHERE geliefert_am = '2024-12-23'\nUNION ALL SELECT COUNT(*) > 0 FROM bestellungen WHERE status = 'offen';",
  },
  {
    titel: "Doppelt angemeldet", art: "sql", typ: "DELETE",
    text: "Eine Kundin hat sich aus Versehen zweimal angemeldet: Der Eintrag mit der `id` **121** ist eine Kopie von Kunde 12. Lösche **nur die Kopie**.\n\nDu lernst: `DELETE FROM … WHERE` – und warum man über den Schlüssel löscht." +
      tipp("Schau dir zuerst beide an: `SELECT * FROM kunden WHERE id IN (12, 121);`. Wer über den Namen löscht, löscht beide. Lösche über die `id`.", "Ändern: INSERT, UPDATE, DELETE"),
    loesung: "DELETE FROM kunden WHERE id = 121;",
    test_abfrage: "SELECT id FROM kunden WHERE id = 121;\nSELECT 'zu viel gelöscht' WHERE (SELECT COUNT(*) FROM kunden WHERE id < 121) <> (SELECT MAX(id) FROM kunden WHERE id < 121);",
  },
  {
    titel: "Stornierte Bestellungen entfernen", art: "sql", typ: "DELETE",
    text: "Die **stornierten** Bestellungen sollen aus der Datenbank verschwinden, samt ihren Positionen.\n\nVersuche zuerst nur `DELETE FROM bestellungen WHERE status = 'storniert';` – die Datenbank lehnt ab, weil in `positionen` noch Zeilen auf diese Bestellungen verweisen. Lösche deshalb erst die Positionen, dann die Bestellungen (zwei Anweisungen, jede mit `;`).\n\nDu lernst: Fremdschlüssel schützen vor halben Löschungen." +
      tipp("Die Positionen der stornierten Bestellungen findest du mit `WHERE bestellung_id IN (SELECT id FROM bestellungen WHERE status = 'storniert')`.", "Ändern: INSERT, UPDATE, DELETE"),
    loesung: "DELETE FROM positionen WHERE bestellung_id IN (SELECT id FROM bestellungen WHERE status = 'storniert');\nDELETE FROM bestellungen WHERE status = 'storniert';",
    test_abfrage: "SELECT id FROM bestellungen WHERE status = 'storniert';\nSELECT bestellung_id FROM positionen WHERE bestellung_id NOT IN (SELECT id FROM bestellungen);\nSELECT id FROM bestellungen b WHERE NOT EXISTS (SELECT 1 FROM positionen po WHERE po.bestellung_id = b.id);\nSELECT 'zu viel gelöscht' WHERE NOT EXISTS (SELECT 1 FROM bestellungen WHERE status = 'offen') OR NOT EXISTS (SELECT 1 FROM bestellungen WHERE status = 'geliefert');",
  },
  {
    titel: "Ohne WHERE", art: "frei",
    text: "Eine Frage zu den Fallen dieses Levels.",
    frage: "Was passiert, wenn du `UPDATE produkte SET preis = 1;` **ohne** `WHERE` ausführst? Und wie kannst du dich davor schützen?",
  },
]);

level("Tabellen anlegen und ändern", "Du baust selbst Tabellen: mit Primär- und Fremdschlüssel, Pflichtfeldern und Prüfregeln. Danach änderst du eine bestehende Tabelle und räumst wieder auf.", [
  {
    titel: "Eine Tabelle für Gutscheine", art: "sql", typ: "CREATE TABLE",
    text: "Der Hofladen will Gutscheine ausgeben. Lege die Tabelle **`gutscheine`** an:\n\n| Spalte | Typ | Regel |\n|---|---|---|\n| `id` | INTEGER | Primärschlüssel |\n| `code` | TEXT | Pflicht (`NOT NULL`) und eindeutig (`UNIQUE`) |\n| `kunde_id` | INTEGER | Fremdschlüssel auf `kunden(id)` |\n| `wert` | REAL | muss größer als 0 sein (`CHECK`) |\n| `eingeloest` | INTEGER | Pflicht, Vorgabe 0 (`DEFAULT 0`) |\n\nDu lernst: `CREATE TABLE` mit Schlüsseln und Regeln." +
      tipp("Jede Spalte: Name, Typ, Regeln. `kunde_id INTEGER REFERENCES kunden(id)`, `wert REAL CHECK (wert > 0)`. Vertippt? `DROP TABLE gutscheine;` und neu.", "Tabellen: CREATE, ALTER, DROP"),
    start: "CREATE TABLE gutscheine (\n    id INTEGER PRIMARY KEY,\n    \n);\n",
    loesung: "CREATE TABLE gutscheine (\n    id INTEGER PRIMARY KEY,\n    code TEXT NOT NULL UNIQUE,\n    kunde_id INTEGER REFERENCES kunden(id),\n    wert REAL CHECK (wert > 0),\n    eingeloest INTEGER NOT NULL DEFAULT 0\n);",
    tests: [
      "SELECT name FROM sqlite_master WHERE type = 'table' AND name = 'gutscheine';",
      "SELECT 1 WHERE (SELECT COUNT(*) FROM pragma_table_info('gutscheine') WHERE name IN ('id', 'code', 'kunde_id', 'wert', 'eingeloest')) = 5\n  AND (SELECT COUNT(*) FROM pragma_table_info('gutscheine')) = 5\n  AND (SELECT COUNT(*) FROM pragma_table_info('gutscheine') WHERE name IN ('id', 'kunde_id', 'eingeloest') AND upper(type) IN ('INTEGER', 'INT')) = 3\n  AND (SELECT upper(type) IN ('TEXT', 'VARCHAR') FROM pragma_table_info('gutscheine') WHERE name = 'code')\n  AND (SELECT upper(type) IN ('REAL', 'FLOAT', 'DOUBLE') FROM pragma_table_info('gutscheine') WHERE name = 'wert');",
      "SELECT name FROM pragma_table_info('gutscheine') WHERE pk = 1 AND name = 'id';",
      "SELECT 1 FROM pragma_foreign_key_list('gutscheine') WHERE \"table\" = 'kunden' AND \"from\" = 'kunde_id';",
    ],
    // The rules by what they do, however they are written: CHECK (0 < wert), DEFAULT '0'.
    annehmen: "INSERT INTO gutscheine (id, code, kunde_id, wert) VALUES (901, 'PRUEF-1', 1, 5);\nSELECT 1 FROM gutscheine WHERE id = 901 AND eingeloest = 0;\nINSERT INTO gutscheine (id, code, wert, eingeloest) VALUES (902, 'PRUEF-2', 0.5, 1);",
    abweisen: "INSERT INTO gutscheine (id, code, wert) VALUES (903, 'PRUEF-3', 0);\nINSERT INTO gutscheine (id, code, wert) VALUES (904, 'PRUEF-4', -2);\nINSERT INTO gutscheine (id, wert) VALUES (905, 3);\nINSERT INTO gutscheine (id, code, wert) VALUES (906, 'PRUEF-1', 3);\nINSERT INTO gutscheine (id, code, wert, eingeloest) VALUES (907, 'PRUEF-7', 3, NULL);\nINSERT INTO gutscheine (id, code, kunde_id, wert) VALUES (908, 'PRUEF-8', 999999, 3);",
  },
  {
    titel: "Zwei neue Kategorien", art: "sql", typ: "INSERT",
    text: "Der Hofladen nimmt **Pilze** und **Kräuter** ins Sortiment. Lege beide Kategorien in `kategorien` an – mit **einem** `INSERT`. Die `id` vergibt die Datenbank.\n\nProbiere danach ruhig, die Kategorie `'Obst'` noch einmal einzufügen: Die Spalte `name` ist `UNIQUE`, die Datenbank lehnt ab. Eine leere Kategorie (`NULL`) lässt `NOT NULL` nicht zu.\n\nDu lernst: mehrere Zeilen in einem `INSERT` und Regeln, die die Daten schützen." +
      tipp("Mehrere Zeilen stehen durch Komma getrennt hinter `VALUES`: `INSERT INTO kategorien (name) VALUES ('Pilze'), ('Kräuter');`", "Ändern: INSERT, UPDATE, DELETE"),
    loesung: "INSERT INTO kategorien (name) VALUES ('Pilze'), ('Kräuter');",
    test_abfrage: "SELECT id FROM kategorien WHERE name = 'Pilze';\nSELECT id FROM kategorien WHERE name = 'Kräuter';",
  },
  {
    titel: "Eine neue Spalte", art: "sql", typ: "CREATE TABLE",
    text: "Kundinnen und Kunden sollen sich für den Newsletter eintragen können. Ergänze die bestehende Tabelle `kunden` um die Spalte **`newsletter`** (INTEGER, Pflicht, Vorgabe 0). Die vorhandenen Zeilen bleiben erhalten.\n\nDu lernst: eine Tabelle mit `ALTER TABLE … ADD COLUMN` erweitern." +
      tipp("`ALTER TABLE kunden ADD COLUMN newsletter INTEGER NOT NULL DEFAULT 0;` – eine Pflichtspalte braucht beim Ergänzen eine Vorgabe.", "Tabellen: CREATE, ALTER, DROP"),
    loesung: "ALTER TABLE kunden ADD COLUMN newsletter INTEGER NOT NULL DEFAULT 0;",
    tests: [
      "SELECT name FROM sqlite_master WHERE type = 'table' AND name = 'kunden';",
      "SELECT 1 FROM pragma_table_info('kunden') WHERE name = 'newsletter' AND upper(type) IN ('INTEGER', 'INT');\nSELECT 1 WHERE (SELECT COUNT(*) FROM kunden) >= 120;",
      "SELECT name FROM pragma_table_info('kunden') WHERE pk = 1 AND name = 'id';",
      "SELECT 1 WHERE (SELECT COUNT(*) FROM pragma_table_info('kunden')) = 8;",
    ],
    // Every row has the default 0, written as 0 or '0', and the column takes no NULL.
    annehmen: "SELECT 1 WHERE NOT EXISTS (SELECT 1 FROM kunden WHERE newsletter IS NOT 0);",
    abweisen: "UPDATE kunden SET newsletter = NULL WHERE id = 1;",
  },
  {
    titel: "Aufräumen", art: "sql", typ: "DELETE",
    text: "In der Datenbank liegt noch die Tabelle `alte_aktionen` mit Rabattaktionen, die längst vorbei sind. Niemand braucht sie mehr: Entferne die **ganze Tabelle** samt ihren Zeilen. Nur diese Tabelle!\n\nDu lernst: `DROP TABLE` – und den Unterschied zu `DELETE FROM`, das nur die Zeilen löscht und die leere Tabelle stehen lässt." +
      tipp("`DROP TABLE alte_aktionen;` Rückgängig machen lässt sich das nicht – außer mit **Datenbank zurücksetzen**.", "Tabellen: CREATE, ALTER, DROP"),
    loesung: "DROP TABLE alte_aktionen;",
    test_abfrage: "SELECT name FROM sqlite_master WHERE name = 'alte_aktionen';\nSELECT 'Tabelle fehlt' WHERE (SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name IN ('kategorien', 'lieferanten', 'produkte', 'kunden', 'mitarbeiter', 'bestellungen', 'positionen', 'bewertungen')) <> 8;",
  },
  {
    titel: "Quiz: Regeln einer Tabelle", art: "mc",
    text: "Welche Regel verhindert was?",
    frage: "Welche Aussagen über die Regeln beim `CREATE TABLE` stimmen?",
    richtig: ["NOT NULL verbietet leere Werte in der Spalte", "UNIQUE verbietet, dass ein Wert in der Spalte zweimal vorkommt", "REFERENCES kunden(id) erlaubt nur Werte, die es in kunden.id gibt"],
    falsch: ["DEFAULT 0 verbietet andere Werte als 0", "CHECK (wert > 0) rundet negative Werte auf 0"],
  },
  {
    titel: "DELETE oder DROP?", art: "text",
    text: "Erkläre in eigenen Worten den Unterschied zwischen `DELETE FROM alte_aktionen;` und `DROP TABLE alte_aktionen;`. Wann würdest du was verwenden?",
    start: "",
  },
]);

level("Datenbanken entwerfen", "Bevor Tabellen entstehen, entsteht ein Plan: das ER-Diagramm. Du zeichnest Entitäten, Attribute, Schlüssel und Beziehungen und lässt sie prüfen.", [
  {
    titel: "Das Herz des Ladens", art: "erd",
    text: "Zeichne das ER-Diagramm für die Tabellen **`KUNDE`**, **`BESTELLUNG`**, **`POSITION`** und **`PRODUKT`** des Hofladens:\n\n- Ein Kunde gibt keine oder viele Bestellungen auf; jede Bestellung gehört zu genau einem Kunden.\n- Eine Bestellung hat eine oder viele Positionen; jede Position gehört zu genau einer Bestellung.\n- Ein Produkt kommt in keiner oder vielen Positionen vor; jede Position nennt genau ein Produkt.\n\nAttribute: `KUNDE` mit `id` (PK), `vorname`, `nachname`; `BESTELLUNG` mit `id` (PK), `kunde_id` (FK), `datum`; `POSITION` mit `bestellung_id` und `produkt_id` (beide PK und FK) und `menge`; `PRODUKT` mit `id` (PK), `name`, `preis`.\n\nDie Vorschau zeigt sofort dein Diagramm, **Diagramm prüfen** vergleicht es mit der Musterlösung." +
      tipp("Der Schlüssel von `POSITION` besteht aus den Schlüsseln von Bestellung und Produkt – schreibe `int bestellung_id PK, FK`. Darum sind die Linien zu `POSITION` identifizierend (`--`); eine Bestellung hat ihren eigenen Schlüssel `id`, ihre Linie zum Kunden ist nicht identifizierend (`..`). Die Zeichen der Beziehungen stehen in der **ER-Hilfe**."),
    start: "erDiagram\n    KUNDE ||..o{ BESTELLUNG : gibt_auf\n    KUNDE {\n        int id PK\n        string vorname\n        string nachname\n    }\n",
    loesung: "erDiagram\n    KUNDE ||..o{ BESTELLUNG : gibt_auf\n    BESTELLUNG ||--|{ POSITION : enthaelt\n    PRODUKT ||--o{ POSITION : steht_in\n    KUNDE {\n        int id PK\n        string vorname\n        string nachname\n    }\n    BESTELLUNG {\n        int id PK\n        int kunde_id FK\n        date datum\n    }\n    POSITION {\n        int bestellung_id PK, FK\n        int produkt_id PK, FK\n        int menge\n    }\n    PRODUKT {\n        int id PK\n        string name\n        float preis\n    }\n",
  },
  {
    titel: "Lieferfahrten planen", art: "erd",
    text: "Der Hofladen plant seine Lieferungen neu. Entwirf ein Modell mit **`FAHRZEUG`**, **`FAHRT`** und **`MITARBEITER`**:\n\n- Ein Fahrzeug (`kennzeichen` als PK, `modell`) macht keine oder viele Fahrten; jede Fahrt nutzt genau ein Fahrzeug.\n- Eine Fahrt (`id` PK, `datum`, `kennzeichen` FK, `fahrer_id` FK) hat genau einen Fahrer; ein Mitarbeiter (`id` PK, `name`) fährt keine oder viele Fahrten.\n\nDu lernst: ein Modell aus einer Beschreibung entwickeln." +
      tipp("Beide Beziehungen sind „eins zu keins oder viele“. Eine Fahrt hat ihren eigenen Schlüssel `id`, die Linien sind also nicht identifizierend: `FAHRZEUG ||..o{ FAHRT : macht`."),
    start: "erDiagram\n",
    loesung: "erDiagram\n    FAHRZEUG ||..o{ FAHRT : macht\n    MITARBEITER ||..o{ FAHRT : faehrt\n    FAHRZEUG {\n        string kennzeichen PK\n        string modell\n    }\n    FAHRT {\n        int id PK\n        date datum\n        string kennzeichen FK\n        int fahrer_id FK\n    }\n    MITARBEITER {\n        int id PK\n        string name\n    }\n",
  },
  {
    titel: "Quiz: Kardinalitäten", art: "mc",
    text: "Lies die Beziehung `KATEGORIE ||..o{ PRODUKT : umfasst`.",
    frage: "Was sagt `KATEGORIE ||..o{ PRODUKT` aus?",
    richtig: ["Jedes Produkt gehört zu genau einer Kategorie", "Eine Kategorie kann ohne Produkte sein"],
    falsch: ["Ein Produkt kann zu mehreren Kategorien gehören", "Jede Kategorie hat mindestens ein Produkt"],
  },
  {
    titel: "Warum eine Tabelle dazwischen?", art: "text",
    text: "Eine Bestellung enthält viele Produkte, ein Produkt steckt in vielen Bestellungen. Warum gibt es dafür die eigene Tabelle `positionen`, statt in `bestellungen` eine Spalte `produkt_id` zu haben? Erkläre es in zwei, drei Sätzen.",
    start: "",
  },
]);

level("Sichten und Abschluss", "Zum Schluss speicherst du eine Abfrage als Sicht und bringst alles zusammen, was du gelernt hast.", [
  {
    titel: "Eine Sicht für den Umsatz", art: "sql", typ: "CREATE TABLE",
    text: "Lege die Sicht **`produkt_umsatz`** an: für jedes Produkt, das verkauft wurde, die Spalten **`name`** und **`umsatz`** (Summe von `menge * preis` über alle Positionen).\n\nEine Sicht verhält sich wie eine Tabelle, rechnet ihren Inhalt aber bei jeder Abfrage neu aus. Die Prüfung sieht nach, ob es sie gibt, ob ihre Spalten stimmen und ob sie das Richtige liefert.\n\nDu lernst: `CREATE VIEW … AS SELECT …`." +
      tipp("`CREATE VIEW produkt_umsatz AS SELECT p.name, SUM(po.menge * p.preis) AS umsatz FROM positionen po JOIN produkte p ON … GROUP BY p.id;` Vertippt? `DROP VIEW produkt_umsatz;`", "Sichten: CREATE VIEW"),
    loesung: "CREATE VIEW produkt_umsatz AS\nSELECT p.name, SUM(po.menge * p.preis) AS umsatz\nFROM positionen po JOIN produkte p ON p.id = po.produkt_id\nGROUP BY p.id;",
    tests: [
      "SELECT name FROM sqlite_master WHERE type = 'view' AND name = 'produkt_umsatz';",
      "SELECT 1 WHERE (SELECT group_concat(name, ',') FROM pragma_table_info('produkt_umsatz')) = 'name,umsatz';",
      "SELECT 1 WHERE NOT EXISTS (\n  SELECT name, round(umsatz, 2) FROM produkt_umsatz\n  EXCEPT SELECT p.name, round(SUM(po.menge * p.preis), 2) FROM positionen po JOIN produkte p ON p.id = po.produkt_id GROUP BY p.id)\nAND (SELECT COUNT(*) FROM produkt_umsatz) = (SELECT COUNT(DISTINCT produkt_id) FROM positionen);",
      "SELECT 1 FROM produkt_umsatz LIMIT 1;",
    ],
  },
  {
    titel: "Der Umsatz im Jahreslauf", art: "sql", typ: "SELECT",
    text: "Wie viel Umsatz (`menge * preis`) hat der Laden **in jedem Monat** gemacht? Gib den Monat als zweistellige Zahl (`'01'` bis `'12'`) und den Umsatz aus, nach Monat sortiert. Den Monat eines Datums liefert `strftime('%m', datum)`.\n\nDu lernst: Funktionen auf Datumswerte und alles Bisherige zusammen." +
      tipp("`SELECT strftime('%m', b.datum) AS monat, SUM(…) FROM bestellungen b JOIN positionen po … JOIN produkte p … GROUP BY monat ORDER BY monat;`", "Gruppieren: GROUP BY und HAVING"),
    loesung: "SELECT strftime('%m', b.datum) AS monat, ROUND(SUM(po.menge * p.preis), 2) FROM bestellungen b JOIN positionen po ON po.bestellung_id = b.id JOIN produkte p ON p.id = po.produkt_id GROUP BY monat ORDER BY monat;", pruefung: ZWEI(STRENG),
  },
  {
    titel: "Die besten Kunden", art: "sql", typ: "SELECT",
    text: "Wer hat am meisten eingekauft? Gib `vorname`, `nachname` und den Gesamtumsatz der **drei** Kundinnen und Kunden mit dem größten Umsatz aus, den größten zuerst.\n\nDu lernst: Verknüpfen, Gruppieren, Sortieren und Begrenzen in einer Abfrage." +
      tipp("Gruppiere nach `k.id` (Namen können doppelt vorkommen!), sortiere nach der Summe absteigend und nimm `LIMIT 3`.", "Sortieren: ORDER BY und LIMIT"),
    loesung: "SELECT k.vorname, k.nachname, ROUND(SUM(po.menge * p.preis), 2) FROM kunden k JOIN bestellungen b ON b.kunde_id = k.id JOIN positionen po ON po.bestellung_id = b.id JOIN produkte p ON p.id = po.produkt_id GROUP BY k.id ORDER BY SUM(po.menge * p.preis) DESC LIMIT 3;", pruefung: ZWEI(STRENG),
  },
  {
    titel: "Wer hat nichts bearbeitet?", art: "sql", typ: "SELECT",
    text: "Welche Mitarbeiterinnen und Mitarbeiter haben **noch keine einzige Bestellung** bearbeitet? Gib ihren `name` und ihre `rolle` aus.\n\nDu lernst: die passende Technik selbst wählen – `NOT EXISTS`, `NOT IN` oder `LEFT JOIN … IS NULL`." +
      tipp("Vorsicht mit `NOT IN`: `mitarbeiter_id` ist manchmal leer, und `NOT IN` mit einem `NULL` in der Liste findet nichts. `NOT EXISTS` ist hier sicherer.", "Unterabfragen"),
    loesung: "SELECT name, rolle FROM mitarbeiter m WHERE NOT EXISTS (SELECT 1 FROM bestellungen b WHERE b.mitarbeiter_id = m.id);", pruefung: EGAL,
  },
  {
    titel: "Lieferanten nach Bewertung", art: "sql", typ: "SELECT",
    text: "Wie zufrieden ist die Kundschaft mit den Produkten der einzelnen Lieferanten? Gib für jeden Lieferanten mit bewerteten Produkten den `name` und die **durchschnittliche Sternezahl** aller Bewertungen seiner Produkte aus (auf zwei Nachkommastellen geprüft), nur wenn dieser Schnitt **mindestens 3** ist.\n\nDu lernst: `JOIN`, `GROUP BY`, `AVG` und `HAVING` zusammen." +
      tipp("`lieferanten` → `produkte` → `bewertungen`, gruppiert nach `l.id`, dann `HAVING AVG(b.sterne) >= 3`.", "Gruppieren: GROUP BY und HAVING"),
    loesung: "SELECT l.name, ROUND(AVG(b.sterne), 2) FROM lieferanten l JOIN produkte p ON p.lieferant_id = l.id JOIN bewertungen b ON b.produkt_id = p.id GROUP BY l.id HAVING AVG(b.sterne) >= 3;", pruefung: ZWEI(),
  },
  {
    titel: "Freies Üben", art: "sql", typ: "SELECT", test: false,
    text: "Geschafft! Hier kannst du alles ausprobieren, was du gelernt hast – diese Aufgabe wird **nicht** geprüft. Ein paar Ideen:\n\n- Welche Produkte haben die meisten Fünf-Sterne-Bewertungen?\n- Wie viele Bestellungen hat jede Mitarbeiterin bearbeitet?\n- Welcher Ort bestellt am meisten Gemüse?",
    start: "SELECT name, preis FROM produkte ORDER BY preis DESC;\n",
  },
]);
