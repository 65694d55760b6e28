// The beginner course „SQL von Anfang an“ as its author keeps it: every text, task, hint, model
// answer and check policy. scripts/kurs_bauen enters all of it through the builder's page and
// exports the course folder into demo/. Task kinds: `sql` (with `typ`, and `test: false` for an
// unjudged one), `mc`, `frei` (free quiz), `text` (with `muster`, its model answer) and `erd`.

// Staged hints, opened one at a time: the first names the idea or the clause, the next the
// shape, the last comes close to the solution without being it. `hilfe` names the section of
// the SQL help that the first one points to.
const stufen = (hilfe, erste, ...weitere) =>
  [hilfe ? `${erste}\n\nMehr dazu steht in der **SQL-Hilfe** unter „${hilfe}“.` : erste, ...weitere];

// Typical wrong answers that the builder's check finds accepted on both datasets, but that no
// row of any data could tell from the solution: each task lists them in `durchgelassen`, the
// variant as the check shows it (between backticks) with the reason. scripts/kurs_bauen stops on
// any other survivor, and on a reason whose variant no longer survives.
const LEFT_JOIN_PFLICHT = (spalte) => `\`${spalte}\` ist NOT NULL und ein Fremdschlüssel: Jede Zeile findet ihren Partner, auf allen Daten liefern JOIN und LEFT JOIN dasselbe.`;
const LEFT_JOIN_WHERE = (bedingung) => `Die Bedingung auf \`${bedingung}\` im WHERE verwirft jede Zeile ohne Partner wieder: Auf allen Daten liefern JOIN und LEFT JOIN dasselbe.`;

// Check policies that recur.
const EGAL = { reihenfolge: "egal" };
const STRENG = { reihenfolge: "streng" };
const NAMEN = { reihenfolge: "egal", spaltennamen: "streng" };
const ZWEI = (p = EGAL) => ({ ...p, nachkommastellen: 2 });

export const kurs = {
  name: "SQL von Anfang an",
  beschreibung: "Der ganze Weg vom ersten SELECT bis zu Joins, Unterabfragen, Tabellenentwurf und Sichten – 61 Aufgaben am Beispiel eines Hofladens, für alle, die noch nie SQL geschrieben haben.",
  skript: "hofladen.sql",
  pruef_skript: "hofladen-pruefung.sql",
  fremdschluessel: true,
  // BEGIN, COMMIT and ROLLBACK span the pieces of one run, for the task that teaches them.
  transaktionen: true,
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

### Zusammen oder gar nicht: BEGIN, COMMIT, ROLLBACK

\`\`\`sql
BEGIN;
UPDATE mitarbeiter SET rolle = 'Verkauf' WHERE id = 3;
UPDATE mitarbeiter SET stundenlohn = 16.50 WHERE id = 3;
COMMIT;     -- schreibt beide fest; ROLLBACK; nähme beide zurück
\`\`\`

- Nach \`BEGIN\` gehören alle folgenden Anweisungen zu einer **Transaktion**, bis \`COMMIT\` oder \`ROLLBACK\` sie beendet.
- \`ROLLBACK\` macht alles seit \`BEGIN\` rückgängig, als wäre nichts geschehen – so kannst du eine Änderung gefahrlos ansehen.
- Eine Transaktion, die am Ende deiner Anweisungen noch offen ist, wird zurückgenommen. Schreib also \`COMMIT\`, wenn es gelten soll.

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
    text: "Willkommen im Hofladen **Grünkorb**! Schau dir zuerst das kurze Video an.\n\nDie Tabelle `produkte` enthält alles, was der Laden verkauft. Lass dir **alle Spalten und alle Zeilen** der Tabelle anzeigen.\n\nDu lernst: die Grundform `SELECT … FROM …`.",
    hinweise: stufen("Lesen: SELECT",
      "Eine Abfrage nennt hinter `SELECT`, welche Spalten du sehen willst, und hinter `FROM`, aus welcher Tabelle. Ausführen kannst du mit dem Knopf oder mit **Strg+Enter**.",
      "Für „alle Spalten“ gibt es ein eigenes Zeichen, damit du sie nicht einzeln aufzählen musst: `*`.",
      "Die Form ist `SELECT * FROM tabelle;` – setze den Namen der Tabelle ein, um die es hier geht."),
    start: "-- Schreibe deine Abfrage hier\nSELECT ", loesung: "SELECT * FROM produkte;", pruefung: EGAL,
  },
  {
    titel: "Nur Name und Preis", art: "sql", typ: "SELECT",
    text: "Für die Preistafel im Laden braucht es nur zwei Spalten: den **Namen** und den **Preis** jedes Produkts, in dieser Reihenfolge.\n\nDu lernst: Spalten auswählen.",
    hinweise: stufen("Lesen: SELECT",
      "Statt `*` nennst du hinter `SELECT` genau die Spalten, die du sehen willst.",
      "Mehrere Spalten trennst du durch Komma. In der Reihenfolge, in der du sie schreibst, erscheinen sie im Ergebnis.",
      "`SELECT spalte1, spalte2 FROM …` – welche zwei Spalten von `produkte` braucht die Preistafel?"),
    start: "SELECT \nFROM produkte;", loesung: "SELECT name, preis FROM produkte;", pruefung: EGAL,
  },
  {
    titel: "Rechnen in der Abfrage", art: "sql", typ: "SELECT",
    text: "Am Samstag gibt es 10 % Rabatt auf alles. Zeige zu jedem Produkt den `name` und den Aktionspreis (`preis * 0.9`). Die zweite Spalte soll **`aktionspreis`** heißen.\n\nRunde nicht: Verglichen wird der genaue Wert. Winzige Rundungsreste, die Kommazahlen beim Rechnen mitbringen, zählen dabei nicht – `preis * 0.9`, `preis * 9 / 10` und `preis - preis * 0.1` gelten gleich.\n\nDu lernst: mit Spalten rechnen und Spalten mit `AS` benennen.",
    hinweise: stufen("Lesen: SELECT",
      "In der Spaltenliste darfst du rechnen: Ein Ausdruck wie `preis * 0.9` ergibt für jede Zeile einen neuen Wert. Kommazahlen schreibst du mit Punkt.",
      "Einen eigenen Namen bekommt eine Spalte mit `AS` direkt hinter ihrem Ausdruck. Hier zählt der Spaltenname mit.",
      "Die Form: `SELECT name, ausdruck AS neuer_name FROM …` – den Ausdruck und den Namen nennt die Aufgabe."),
    loesung: "SELECT name, preis * 0.9 AS aktionspreis FROM produkte;", pruefung: NAMEN,
  },
  {
    titel: "Vom teuersten zum günstigsten", art: "sql", typ: "SELECT",
    text: "Zeige `name` und `preis` aller Produkte, **vom teuersten zum günstigsten** sortiert. Bei gleichem Preis entscheidet der Name (alphabetisch).\n\nDu lernst: Sortieren mit `ORDER BY`, auf- und absteigend. Hier kommt es auf die Reihenfolge an.",
    hinweise: stufen("Sortieren: ORDER BY und LIMIT",
      "Sortiert wird mit `ORDER BY`, ganz am Ende der Abfrage.",
      "`DESC` sortiert absteigend, ohne Angabe geht es aufsteigend. Nach einem Komma folgt die Spalte, die bei Gleichstand entscheidet.",
      "`ORDER BY spalte1 DESC, spalte2` – zuerst der Preis, vom größten an, dann der Name von A bis Z."),
    loesung: "SELECT name, preis FROM produkte ORDER BY preis DESC, name;", pruefung: STRENG,
  },
  {
    titel: "Die fünf teuersten", art: "sql", typ: "SELECT",
    text: "Welche **fünf** Produkte sind am teuersten? Gib `name` und `preis` aus, das teuerste zuerst.\n\nDu lernst: Ergebnisse mit `LIMIT` kürzen.",
    hinweise: stufen("Sortieren: ORDER BY und LIMIT",
      "Erst brauchst du die richtige Reihenfolge, dann schneidest du ab: `LIMIT` begrenzt die Zahl der Zeilen.",
      "`LIMIT` steht ganz am Schluss, hinter `ORDER BY`. Ohne Sortierung bekämst du irgendwelche fünf Produkte.",
      "Sortiere nach dem Preis absteigend und hänge `LIMIT` mit der Zahl an, die die Aufgabe nennt."),
    loesung: "SELECT name, preis FROM produkte ORDER BY preis DESC LIMIT 5;", pruefung: STRENG,
  },
  {
    titel: "Woher kommt die Kundschaft?", art: "sql", typ: "SELECT",
    text: "Aus welchen **Orten** kommen die Kundinnen und Kunden? Jeder Ort soll nur **einmal** vorkommen.\n\nDu lernst: doppelte Zeilen mit `DISTINCT` streichen.",
    hinweise: stufen("Lesen: SELECT",
      "Viele Kundinnen und Kunden wohnen im selben Ort, also kommt jeder Ort mehrmals vor. Ein Wort hinter `SELECT` streicht doppelte Zeilen.",
      "Das Wort heißt `DISTINCT` und steht direkt hinter `SELECT`, vor den Spalten.",
      "Gefragt ist nur die Spalte `ort`. Probiere die Abfrage einmal mit und einmal ohne `DISTINCT` und vergleiche die Zahl der Zeilen."),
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
    text: "Welche Produkte kosten **weniger als 2 Euro**? Gib `name` und `preis` aus. Was genau 2 Euro kostet, gehört nicht dazu.\n\nDu lernst: Zeilen mit `WHERE` und einem Vergleich filtern.",
    hinweise: stufen("Filtern: WHERE",
      "Welche Zeilen du siehst, bestimmt `WHERE` mit einer Bedingung. Es steht hinter `FROM`.",
      "Für „weniger als“ gibt es `<`. Zahlen schreibst du ohne Anführungszeichen.",
      "`SELECT name, preis FROM produkte WHERE …` – vergleiche den Preis mit der Grenze aus der Aufgabe."),
    loesung: "SELECT name, preis FROM produkte WHERE preis < 2;", pruefung: EGAL,
  },
  {
    titel: "Günstiges Gemüse", art: "sql", typ: "SELECT",
    text: "Gemüse hat die `kategorie_id` 2. Zeige `name` und `preis` aller Gemüse, die **unter 2 Euro** kosten (genau 2 Euro zählt nicht mit).\n\nDu lernst: zwei Bedingungen mit `AND` verknüpfen – beide müssen zutreffen.",
    hinweise: stufen("Filtern: WHERE",
      "Zwei Bedingungen, die beide zutreffen müssen, verbindest du mit `AND`.",
      "Die eine Bedingung prüft die Kategorie mit `=`, die andere den Preis mit `<`.",
      "`WHERE bedingung1 AND bedingung2` – das Gemüse hat die `kategorie_id` 2."),
    loesung: "SELECT name, preis FROM produkte WHERE kategorie_id = 2 AND preis < 2;", pruefung: EGAL,
  },
  {
    titel: "Obst oder Gemüse unter 3 Euro", art: "sql", typ: "SELECT",
    text: "Gesucht sind alle Produkte, die **Obst** (`kategorie_id` 1) **oder Gemüse** (`kategorie_id` 2) sind und dabei **unter 3 Euro** kosten (genau 3 Euro zählt nicht mit). Gib `name`, `kategorie_id` und `preis` aus.\n\nDu lernst: `OR`, und warum Klammern wichtig sind.",
    hinweise: stufen("Filtern: WHERE",
      "„Obst oder Gemüse“ ist ein `OR`, „und dabei unter 3 Euro“ ein `AND`.",
      "`AND` wird vor `OR` ausgewertet. Ohne Klammern gälte die Preisgrenze nur für eine der beiden Kategorien – du bekämst alles Obst, egal wie teuer.",
      "Die Form: `WHERE (… OR …) AND …` – in die Klammer gehören die beiden Kategorien, dahinter die Preisgrenze."),
    loesung: "SELECT name, kategorie_id, preis FROM produkte WHERE (kategorie_id = 1 OR kategorie_id = 2) AND preis < 3;", pruefung: EGAL,
  },
  {
    titel: "Alles außer Getränken", art: "sql", typ: "SELECT",
    text: "Getränke (`kategorie_id` 6) werden heute nicht geliefert. Zeige `name` und `bestand` aller Produkte, die **keine Getränke** sind und **vorrätig** sind (Bestand größer als 0).\n\nDu lernst: eine Bedingung mit `NOT` umkehren.",
    hinweise: stufen("Filtern: WHERE",
      "`NOT` vor einer Bedingung kehrt sie um. Für „ungleich“ gibt es auch `<>`.",
      "Du brauchst zwei Bedingungen, verbunden mit `AND`: kein Getränk, und ein Bestand größer als 0.",
      "Die Form: `WHERE NOT (Bedingung für Getränke) AND (Bedingung für den Bestand)` – die `kategorie_id` der Getränke steht in der Aufgabe."),
    loesung: "SELECT name, bestand FROM produkte WHERE NOT kategorie_id = 6 AND bestand > 0;", pruefung: EGAL,
  },
  {
    titel: "Alles mit Käse", art: "sql", typ: "SELECT",
    text: "Welche Produkte haben **„käse“** irgendwo im Namen? Gib nur den `name` aus.\n\nDu lernst: Muster mit `LIKE` und dem Platzhalter `%`.",
    hinweise: stufen("Filtern: WHERE",
      "Für „kommt irgendwo im Namen vor“ vergleichst du nicht mit `=`, sondern mit einem Muster: `LIKE`.",
      "Im Muster steht `%` für beliebig viele Zeichen, auch für keins. Das Muster ist ein Text, steht also in einfachen Anführungszeichen.",
      "Mit `%` vorne und hinten darf vor und nach dem Wort alles stehen: `name LIKE '%…%'`."),
    loesung: "SELECT name FROM produkte WHERE name LIKE '%käse%';", pruefung: EGAL,
  },
  {
    titel: "Drei Orte auf einmal", art: "sql", typ: "SELECT",
    text: "Der Lieferwagen fährt heute nach **Breisach, Staufen und Denzlingen**. Gib `vorname`, `nachname` und `ort` aller Kundinnen und Kunden aus diesen drei Orten aus.\n\nDu lernst: `IN` statt vieler `OR`.",
    hinweise: stufen("Filtern: WHERE",
      "Statt dreimal `ort = …` mit `OR` kannst du eine Liste angeben: `IN`.",
      "Die Werte stehen in runden Klammern, durch Komma getrennt – als Texte in einfachen Anführungszeichen.",
      "`WHERE ort IN ('…', '…', '…')` – die drei Orte nennt die Aufgabe."),
    loesung: "SELECT vorname, nachname, ort FROM kunden WHERE ort IN ('Breisach', 'Staufen', 'Denzlingen');", pruefung: EGAL,
  },
  {
    titel: "Mittlere Preislage", art: "sql", typ: "SELECT",
    text: "Zeige `name` und `preis` aller Produkte, die **zwischen 2 und 4 Euro** kosten. Die Grenzen zählen mit: Ein Produkt für genau 2 Euro oder genau 4 Euro gehört dazu.\n\nDu lernst: Bereiche mit `BETWEEN`.",
    hinweise: stufen("Filtern: WHERE",
      "Für einen Bereich gibt es `BETWEEN … AND …`.",
      "`BETWEEN` schließt beide Grenzen ein, genau wie die Aufgabe es verlangt. Gleichbedeutend sind zwei Vergleiche mit `>=` und `<=`.",
      "`WHERE preis BETWEEN untere_grenze AND obere_grenze`"),
    loesung: "SELECT name, preis FROM produkte WHERE preis BETWEEN 2 AND 4;", pruefung: EGAL,
  },
  {
    titel: "Ohne E-Mail-Adresse", art: "sql", typ: "SELECT",
    text: "Für den Newsletter fehlen noch Adressen. Welche Kundinnen und Kunden haben **keine E-Mail-Adresse** angegeben? Gib `id`, `vorname` und `nachname` aus.\n\nDu lernst: leere Werte (`NULL`) finden.",
    hinweise: stufen("Filtern: WHERE",
      "Eine fehlende Angabe ist in SQL `NULL` – kein leerer Text und keine 0.",
      "`NULL` ist mit nichts gleich, nicht einmal mit `NULL`: `email = NULL` findet nie etwas. Für leere Werte gibt es einen eigenen Vergleich.",
      "Der Vergleich heißt `IS NULL`: `WHERE spalte IS NULL`."),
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
    text: "Wie viele Kundinnen und Kunden hat der Hofladen? Die Abfrage soll **eine Zahl** liefern.\n\nDu lernst: Zeilen zählen mit `COUNT(*)`.",
    hinweise: stufen("Zusammenfassen: Aggregatfunktionen",
      "Für „wie viele?“ gibt es Aggregatfunktionen: Sie fassen alle Zeilen zu einem Wert zusammen.",
      "`COUNT(*)` zählt Zeilen. Es steht hinter `SELECT`, an der Stelle der Spalten.",
      "`SELECT COUNT(*) FROM …` – welche Tabelle zählst du?"),
    loesung: "SELECT COUNT(*) FROM kunden;", pruefung: EGAL,
  },
  {
    titel: "Wie viele mit E-Mail?", art: "sql", typ: "SELECT",
    text: "Wie viele Kundinnen und Kunden haben eine **E-Mail-Adresse** angegeben?\n\nDu lernst: `COUNT(spalte)` zählt nur Zeilen, in denen die Spalte nicht leer ist.",
    hinweise: stufen("Zusammenfassen: Aggregatfunktionen",
      "Nicht jede Zeile zählt hier, nur die, in denen eine E-Mail-Adresse steht.",
      "`COUNT(*)` zählt alle Zeilen, `COUNT(spalte)` nur die, in denen die Spalte nicht `NULL` ist.",
      "Nimm `SELECT COUNT(*) FROM kunden;` und setze statt `*` die Spalte der E-Mail-Adressen ein. Ein `WHERE` brauchst du dann nicht."),
    loesung: "SELECT COUNT(email) FROM kunden;", pruefung: EGAL,
  },
  {
    titel: "Der Durchschnittspreis", art: "sql", typ: "SELECT",
    text: "Was kostet ein Produkt im **Durchschnitt**? Geprüft wird auf zwei Nachkommastellen genau.\n\nDu lernst: den Mittelwert mit `AVG`.",
    hinweise: stufen("Zusammenfassen: Aggregatfunktionen",
      "Den Durchschnitt rechnet die Aggregatfunktion `AVG` aus.",
      "`AVG(spalte)` steht hinter `SELECT`; über welche Zeilen gemittelt wird, bestimmt `FROM`.",
      "Mit `ROUND(wert, 2)` rundest du auf zwei Stellen – um `AVG(…)` herum gelegt, wird das Ergebnis lesbar."),
    loesung: "SELECT ROUND(AVG(preis), 2) FROM produkte;", pruefung: ZWEI(),
  },
  {
    titel: "Billigstes und teuerstes", art: "sql", typ: "SELECT",
    text: "Gib in **einer Zeile** den niedrigsten und den höchsten Preis aus: zuerst das Minimum, dann das Maximum.\n\nDu lernst: `MIN` und `MAX`, mehrere Aggregate in einer Abfrage.",
    hinweise: stufen("Zusammenfassen: Aggregatfunktionen",
      "`MIN` und `MAX` liefern den kleinsten und den größten Wert einer Spalte.",
      "Mehrere Aggregate stehen durch Komma getrennt hinter `SELECT` – dann steht alles in einer Zeile.",
      "`SELECT MIN(…), MAX(…) FROM …` – in dieser Reihenfolge, beide Male über den Preis."),
    loesung: "SELECT MIN(preis), MAX(preis) FROM produkte;", pruefung: EGAL,
  },
  {
    titel: "Produkte je Kategorie", art: "sql", typ: "SELECT",
    text: "Wie viele Produkte gibt es **in jeder Kategorie**? Gib die `kategorie_id` und die Anzahl aus. Kategorien ohne Produkte kommen in `produkte` nicht vor und gehören nicht ins Ergebnis (eine Zeile mit 0 ist nicht verlangt).\n\nDu lernst: Gruppen bilden mit `GROUP BY`.",
    hinweise: stufen("Gruppieren: GROUP BY und HAVING",
      "„In jeder Kategorie“ heißt: eine Zahl je Kategorie. Dafür bildest du Gruppen mit `GROUP BY`.",
      "`GROUP BY spalte` steht hinter `FROM`; `COUNT(*)` zählt dann die Zeilen jeder Gruppe statt aller Zeilen.",
      "Die Spalte, nach der du gruppierst, gehört auch ins `SELECT`, damit man sieht, welche Zahl zu welcher Kategorie gehört: `SELECT kategorie_id, … FROM produkte GROUP BY …`."),
    loesung: "SELECT kategorie_id, COUNT(*) FROM produkte GROUP BY kategorie_id;", pruefung: EGAL,
  },
  {
    titel: "Die Renner", art: "sql", typ: "SELECT",
    text: "Welche Produkte wurden **insgesamt mehr als 70-mal** bestellt (Summe der `menge`)? Gib `produkt_id` und die Summe aus.\n\nDu lernst: Gruppen mit `HAVING` filtern.",
    hinweise: stufen("Gruppieren: GROUP BY und HAVING",
      "Die Summe je Produkt entsteht erst beim Gruppieren – `WHERE` kennt sie noch nicht. Gruppen filterst du mit `HAVING`.",
      "Die Reihenfolge ist `SELECT … FROM … GROUP BY … HAVING …`. In `HAVING` darf eine Aggregatfunktion stehen.",
      "Gruppiere `positionen` nach `produkt_id` und behalte nur die Gruppen, deren `SUM(menge)` größer als 70 ist."),
    loesung: "SELECT produkt_id, SUM(menge) FROM positionen GROUP BY produkt_id HAVING SUM(menge) > 70;", pruefung: EGAL,
  },
  {
    titel: "Bewertungen im Schnitt", art: "sql", typ: "SELECT",
    text: "Gib für jedes bewertete Produkt die `produkt_id` und die **durchschnittliche Sternezahl** aus, die besten zuerst. Bei gleichem Schnitt kommt die kleinere `produkt_id` zuerst. Geprüft wird auf zwei Nachkommastellen und mit Reihenfolge.\n\nDu lernst: Gruppieren, Mittelwert und Sortieren zusammen.",
    hinweise: stufen("Gruppieren: GROUP BY und HAVING",
      "Je Produkt ein Schnitt: Gruppen mit `GROUP BY`, den Mittelwert mit `AVG`.",
      "Sortieren darfst du auch nach einer Aggregatfunktion. „Die besten zuerst“ heißt absteigend; nach einem Komma folgt, was bei Gleichstand entscheidet.",
      "Die Form: `SELECT produkt_id, ROUND(AVG(…), 2) FROM bewertungen GROUP BY … ORDER BY AVG(…) DESC, …`"),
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
    text: "In `produkte` steht nur die `kategorie_id`. Gib zu jedem Produkt seinen `name` und den **Namen der Kategorie** aus.\n\nDu lernst: zwei Tabellen mit `JOIN … ON` verbinden.",
    hinweise: stufen("Verknüpfen: JOIN",
      "Den Namen der Kategorie holst du aus der Tabelle `kategorien`. Zwei Tabellen verbindest du mit `JOIN`.",
      "Hinter `ON` steht, welche Zeilen zusammengehören: die `kategorie_id` des Produkts und die `id` der Kategorie.",
      "Mit Kürzeln wird es kurz: `FROM produkte p JOIN kategorien k ON … = …`. Beide Tabellen haben eine Spalte `name`; schreibe deshalb `p.name` und `k.name`."),
    loesung: "SELECT p.name, k.name FROM produkte p JOIN kategorien k ON k.id = p.kategorie_id;", pruefung: EGAL,
    durchgelassen: { "LEFT JOIN kategorien": LEFT_JOIN_PFLICHT("produkte.kategorie_id") },
  },
  {
    titel: "Ware aus Freiburg", art: "sql", typ: "SELECT",
    text: "Welche Produkte kommen von Lieferanten aus **Freiburg**? Gib den Produktnamen und den Namen des Lieferanten aus.\n\nDu lernst: `JOIN` und `WHERE` zusammen.",
    hinweise: stufen("Verknüpfen: JOIN",
      "Du brauchst zwei Tabellen, `produkte` und `lieferanten`: erst verbinden, dann filtern.",
      "Verbunden wird über die `lieferant_id` des Produkts und die `id` des Lieferanten; die Bedingung auf den Ort steht im `WHERE` dahinter.",
      "`FROM produkte p JOIN lieferanten l ON … WHERE l.ort = …` – im `SELECT` stehen `p.name` und `l.name`."),
    loesung: "SELECT p.name, l.name FROM produkte p JOIN lieferanten l ON l.id = p.lieferant_id WHERE l.ort = 'Freiburg';", pruefung: EGAL,
    durchgelassen: { "LEFT JOIN lieferanten": LEFT_JOIN_WHERE("l.ort") },
  },
  {
    titel: "Alle Produkte, mit oder ohne Lieferant", art: "sql", typ: "SELECT",
    text: "Manche Produkte macht der Hofladen selbst – sie haben keinen Lieferanten. Gib **alle** Produkte mit ihrem `name` und dem Namen ihres Lieferanten aus; wo es keinen gibt, bleibt die zweite Spalte leer.\n\nDu lernst: `LEFT JOIN` behält auch Zeilen ohne Partner.",
    hinweise: stufen("Verknüpfen: JOIN",
      "Ein einfaches `JOIN` behält nur Produkte, die einen Lieferanten haben. Gesucht sind aber alle.",
      "`LEFT JOIN` behält jede Zeile der linken Tabelle, also der vor `LEFT JOIN`; fehlt der Partner, sind seine Spalten `NULL`.",
      "`FROM produkte p LEFT JOIN lieferanten l ON …` – die Bedingung hinter `ON` ist dieselbe wie beim `JOIN`."),
    loesung: "SELECT p.name, l.name FROM produkte p LEFT JOIN lieferanten l ON l.id = p.lieferant_id;", pruefung: EGAL,
  },
  {
    titel: "Leere Regale", art: "sql", typ: "SELECT",
    text: "Gibt es Kategorien, zu denen es **noch kein einziges Produkt** gibt? Gib ihren `name` aus.\n\nDu lernst: mit `LEFT JOIN` und `IS NULL` fehlende Partner finden.",
    hinweise: stufen("Verknüpfen: JOIN",
      "Gesucht sind Kategorien **ohne** Partner in `produkte`. Ein `LEFT JOIN`, das bei den Kategorien beginnt, behält auch sie.",
      "Hat eine Kategorie kein Produkt, sind nach dem `LEFT JOIN` alle Spalten von `produkte` in ihrer Zeile `NULL`.",
      "Behalte mit `WHERE` nur die Zeilen, in denen eine Spalte von `produkte` `NULL` ist, die sonst nie leer ist – etwa `p.id`."),
    loesung: "SELECT k.name FROM kategorien k LEFT JOIN produkte p ON p.kategorie_id = k.id WHERE p.id IS NULL;", pruefung: EGAL,
  },
  {
    titel: "Honig für Waldkirch", art: "sql", typ: "SELECT",
    text: "Welche Kundinnen und Kunden aus **Waldkirch** haben schon einmal **Honig** bestellt (ein Produkt mit „honig“ im Namen)? Gib `vorname` und `nachname` aus, jede Person nur einmal.\n\nDu lernst: vier Tabellen in einer Abfrage verbinden.",
    hinweise: stufen("Verknüpfen: JOIN",
      "Kunde und Produkt hängen nicht direkt zusammen: Der Weg führt über die Bestellungen und ihre Positionen.",
      "Vier Tabellen, drei `JOIN`s: `kunden` → `bestellungen` → `positionen` → `produkte`, jeweils über die Spalte, die auf die `id` der nächsten zeigt. Dahinter zwei Bedingungen im `WHERE`.",
      "Wer mehrmals Honig bestellt hat, erscheint mehrmals – `DISTINCT` streicht die Doppelten. Für den Honig passt `LIKE '%honig%'`."),
    loesung: "SELECT DISTINCT k.vorname, k.nachname FROM kunden k JOIN bestellungen b ON b.kunde_id = k.id JOIN positionen po ON po.bestellung_id = b.id JOIN produkte p ON p.id = po.produkt_id WHERE k.ort = 'Waldkirch' AND p.name LIKE '%honig%';", pruefung: EGAL,
    durchgelassen: Object.fromEntries(["bestellungen", "positionen", "produkte"].map((t) => [`LEFT JOIN ${t}`, LEFT_JOIN_WHERE("p.name")])),
  },
  {
    titel: "Umsatz je Kategorie", art: "sql", typ: "SELECT",
    text: "Wie viel Umsatz hat jede Kategorie gebracht? Der Umsatz einer Position ist `menge * preis`. Gib den Kategorienamen und den Umsatz aus, den größten zuerst (auf zwei Nachkommastellen geprüft). Jede Position zählt mit, auch die einer stornierten Bestellung.\n\nDu lernst: `JOIN`, `GROUP BY` und `ORDER BY` zusammen.",
    hinweise: stufen("Verknüpfen: JOIN",
      "Menge und Preis stehen in `positionen` und `produkte`, der Name der Kategorie in `kategorien`: Verbinde die drei.",
      "Dann gruppierst du je Kategorie und summierst den Umsatz der Positionen: `SUM(po.menge * p.preis)`.",
      "Den größten zuerst: `ORDER BY SUM(…) DESC`. `ROUND(…, 2)` macht die Zahl lesbar."),
    loesung: "SELECT k.name, ROUND(SUM(po.menge * p.preis), 2) FROM positionen po JOIN produkte p ON p.id = po.produkt_id JOIN kategorien k ON k.id = p.kategorie_id GROUP BY k.name ORDER BY SUM(po.menge * p.preis) DESC;", pruefung: ZWEI(STRENG),
    durchgelassen: { "LEFT JOIN produkte": LEFT_JOIN_PFLICHT("positionen.produkt_id"), "LEFT JOIN kategorien": LEFT_JOIN_PFLICHT("produkte.kategorie_id") },
  },
  {
    titel: "Wer ist wessen Chef?", art: "sql", typ: "SELECT",
    text: "In `mitarbeiter` verweist `chef_id` auf eine andere Zeile derselben Tabelle. Gib für alle, die eine Chefin oder einen Chef haben, den eigenen `name` und den Namen der Chefin oder des Chefs aus.\n\nDu lernst: den Self Join – eine Tabelle mit sich selbst verbinden.",
    hinweise: stufen("Verknüpfen: JOIN",
      "Die Chefin steht in derselben Tabelle wie ihr Team: Du verbindest `mitarbeiter` mit sich selbst.",
      "Dafür nimmst du die Tabelle zweimal, mit zwei Kürzeln: eines für die Person, eines für ihre Chefin oder ihren Chef.",
      "Die `chef_id` der Person zeigt auf die `id` ihres Chefs: `FROM mitarbeiter m JOIN mitarbeiter c ON …`. Ein `JOIN` lässt alle weg, die keinen Chef haben – wie verlangt."),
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
    text: "Welche Produkte sind **teurer als der Durchschnitt** aller Produkte? Gib `name` und `preis` aus. Schreib den Durchschnitt nicht ab – die Abfrage soll ihn selbst ausrechnen.\n\nDu lernst: eine Unterabfrage, die einen einzelnen Wert liefert.",
    hinweise: stufen("Unterabfragen",
      "Den Durchschnitt kann eine Abfrage ausrechnen – und diese Abfrage darf in deiner Bedingung stehen.",
      "Eine Unterabfrage steht in runden Klammern und liefert hier genau einen Wert: `(SELECT AVG(…) FROM …)`.",
      "`WHERE preis > (…)` – in die Klammer gehört die Abfrage, die den Durchschnittspreis aller Produkte liefert."),
    loesung: "SELECT name, preis FROM produkte WHERE preis > (SELECT AVG(preis) FROM produkte);", pruefung: EGAL,
    durchgelassen: {
      "preis >= (SELECT AVG(preis) FROM produkte)": "Ein Preis, der genau auf den Durchschnitt fällt, hängt an einer Kommazahl-Rechnung über alle Preise; jede Änderung eines Preises, auch die der Aufgabe „Honig wird teurer“, verschiebt ihn wieder. Eine solche Zeile lässt sich nicht dauerhaft in die Daten legen.",
    },
  },
  {
    titel: "Wer hat schon bestellt?", art: "sql", typ: "SELECT",
    text: "Gib `id`, `vorname` und `nachname` aller Kundinnen und Kunden aus, die **mindestens eine Bestellung** aufgegeben haben – jede Person einmal.\n\nDu lernst: `IN` mit einer Unterabfrage.",
    hinweise: stufen("Unterabfragen",
      "Wer bestellt hat, steht in `bestellungen` als `kunde_id`. Gesucht sind die Kunden, deren `id` dort vorkommt.",
      "`IN` nimmt statt einer festen Liste auch eine Unterabfrage, die eine Spalte liefert.",
      "`WHERE id IN (SELECT … FROM bestellungen)` – so kommt jede Person nur einmal vor, auch wenn sie oft bestellt hat."),
    loesung: "SELECT id, vorname, nachname FROM kunden WHERE id IN (SELECT kunde_id FROM bestellungen);", pruefung: EGAL,
  },
  {
    titel: "Ladenhüter", art: "sql", typ: "SELECT",
    text: "Welche Produkte wurden **noch nie bestellt**? Gib `id` und `name` aus.\n\nDu lernst: `NOT EXISTS` – es gibt keine passende Zeile.",
    hinweise: stufen("Unterabfragen",
      "„Noch nie bestellt“ heißt: In `positionen` gibt es keine Zeile mit diesem Produkt. Dafür gibt es `NOT EXISTS`.",
      "`NOT EXISTS (Unterabfrage)` ist wahr, wenn die Unterabfrage keine Zeile liefert. Sie schaut für jedes Produkt einzeln nach.",
      "Gib der äußeren Tabelle ein Kürzel (`FROM produkte p`) und vergleiche in der Unterabfrage `po.produkt_id` mit `p.id`."),
    loesung: "SELECT id, name FROM produkte p WHERE NOT EXISTS (SELECT 1 FROM positionen po WHERE po.produkt_id = p.id);", pruefung: EGAL,
  },
  {
    titel: "Lieferanten mit leerem Lager", art: "sql", typ: "SELECT",
    text: "Bei welchen Lieferanten ist **mindestens ein Produkt ausverkauft** (`bestand` ist 0)? Gib den `name` des Lieferanten aus, jeden einmal.\n\nDu lernst: `EXISTS` mit einer Bedingung auf die äußere Zeile.",
    hinweise: stufen("Unterabfragen",
      "Gesucht sind Lieferanten, zu denen es mindestens ein passendes Produkt gibt: `EXISTS`.",
      "Die Unterabfrage sucht in `produkte` nach einem Produkt dieses Lieferanten mit `bestand` 0. Dafür braucht sie den Lieferanten der äußeren Abfrage.",
      "`FROM lieferanten l WHERE EXISTS (SELECT 1 FROM produkte p WHERE … AND …)` – die eine Bedingung verbindet mit `l.id`, die andere prüft den Bestand. So kommt jeder Lieferant nur einmal vor."),
    loesung: "SELECT l.name FROM lieferanten l WHERE EXISTS (SELECT 1 FROM produkte p WHERE p.lieferant_id = l.id AND p.bestand = 0);", pruefung: EGAL,
  },
  {
    titel: "Bewertungen zählen", art: "sql", typ: "SELECT",
    text: "Gib zu **jedem** Produkt den `name` und die Zahl seiner Bewertungen aus – auch 0, wenn es keine gibt. Die zweite Spalte soll **`bewertungen`** heißen.\n\nDu lernst: eine Unterabfrage als Spalte.",
    hinweise: stufen("Unterabfragen",
      "Eine Unterabfrage darf auch als Spalte im `SELECT` stehen: Sie wird für jede Zeile einmal ausgerechnet.",
      "Die Unterabfrage zählt mit `COUNT(*)` die Bewertungen des Produkts der äußeren Zeile. So kommt auch 0 heraus – anders als bei einem `JOIN`.",
      "`SELECT name, (SELECT COUNT(*) FROM bewertungen b WHERE …) AS … FROM produkte p` – die Bedingung verbindet `b.produkt_id` mit dem äußeren Produkt."),
    loesung: "SELECT name, (SELECT COUNT(*) FROM bewertungen b WHERE b.produkt_id = p.id) AS bewertungen FROM produkte p;", pruefung: NAMEN,
  },
]);

level("Daten ändern", "Jetzt schreibst du selbst in die Datenbank: neue Zeilen, geänderte Werte, gelöschte Zeilen – und lernst die Fallen kennen. Jede Änderung bleibt gespeichert; **Datenbank zurücksetzen** holt den Anfangszustand zurück.", [
  {
    titel: "Eine neue Kundin", art: "sql", typ: "INSERT",
    text: "**Frieda Korn** aus **Staufen**, geboren **1999**, meldet sich heute (`2025-01-15`) an. Ihre E-Mail-Adresse ist `frieda.korn@example.org`.\n\nFüge sie in `kunden` ein. Die `id` vergibt die Datenbank selbst, wenn du sie weglässt. Führe die Anweisung nur **einmal** aus.\n\nDu lernst: `INSERT INTO … (Spalten) VALUES (Werte)`.",
    hinweise: stufen("Ändern: INSERT, UPDATE, DELETE",
      "Neue Zeilen kommen mit `INSERT INTO tabelle (spalten) VALUES (werte)` in eine Tabelle.",
      "Die Werte stehen in derselben Reihenfolge wie die Spalten davor. Texte und Datumswerte in einfachen Anführungszeichen, das Jahr als Zahl ohne.",
      "Die Spaltenliste steht schon im Editor. Trage die Werte der Reihe nach ein: `'Frieda', 'Korn', …`. Die `id` lässt du weg."),
    start: "INSERT INTO kunden (vorname, nachname, ort, email, geburtsjahr, seit)\nVALUES ( );\n",
    loesung: "INSERT INTO kunden (vorname, nachname, ort, email, geburtsjahr, seit) VALUES ('Frieda', 'Korn', 'Staufen', 'frieda.korn@example.org', 1999, '2025-01-15');",
    test_abfrage: "SELECT id FROM kunden WHERE vorname = 'Frieda' AND nachname = 'Korn' AND ort = 'Staufen' AND email = 'frieda.korn@example.org' AND geburtsjahr = 1999 AND seit = '2025-01-15';\nSELECT 'genau einmal' WHERE (SELECT COUNT(*) FROM kunden WHERE vorname = 'Frieda' AND nachname = 'Korn') = 1;",
  },
  {
    titel: "Blumen im Sortiment", art: "sql", typ: "INSERT",
    text: "Die Gärtnerei Weber (`lieferant_id` 2) liefert ab jetzt **Sonnenblumen**: Kategorie *Blumen* (`kategorie_id` 8), **3.50** Euro je **Bund**, **20** Stück im Bestand.\n\nFüge das Produkt in `produkte` ein.\n\nDu lernst: einfügen, wo Fremdschlüssel auf andere Tabellen zeigen.",
    hinweise: stufen("Ändern: INSERT, UPDATE, DELETE",
      "Wie bei der neuen Kundin: `INSERT INTO produkte (…) VALUES (…)`. Die `id` vergibt die Datenbank.",
      "Die Spalten sind `name, kategorie_id, lieferant_id, preis, einheit, bestand`. Die beiden `_id`-Spalten bekommen die Nummern aus der Aufgabe.",
      "Dezimalzahlen schreibst du mit Punkt (`3.50`), Texte wie `'Bund'` in einfachen Anführungszeichen."),
    loesung: "INSERT INTO produkte (name, kategorie_id, lieferant_id, preis, einheit, bestand) VALUES ('Sonnenblumen', 8, 2, 3.50, 'Bund', 20);",
    test_abfrage: "SELECT id FROM produkte WHERE name = 'Sonnenblumen' AND kategorie_id = 8 AND lieferant_id = 2 AND preis = 3.5 AND einheit = 'Bund' AND bestand = 20;\nSELECT 'genau einmal' WHERE (SELECT COUNT(*) FROM produkte WHERE name = 'Sonnenblumen') = 1;",
  },
  {
    titel: "Honig wird teurer", art: "sql", typ: "UPDATE",
    text: "Der Honig wird **um 10 % teurer**: Erhöhe den Preis aller Produkte mit „honig“ im Namen auf das 1,1-Fache. Alle anderen Preise bleiben, wie sie sind. Führe die Anweisung nur **einmal** aus.\n\nDu lernst: `UPDATE … SET … WHERE` – und dass die Bedingung entscheidet, welche Zeilen sich ändern.",
    hinweise: stufen("Ändern: INSERT, UPDATE, DELETE",
      "Werte änderst du mit `UPDATE tabelle SET spalte = neuer_wert WHERE bedingung`.",
      "Der neue Wert darf aus dem alten gerechnet werden: `preis = preis * …`. Welche Produkte gemeint sind, sagt eine Bedingung mit `LIKE`, wie in „Alles mit Käse“.",
      "Probiere die Bedingung zuerst aus: `SELECT * FROM produkte WHERE name LIKE '%honig%';`. Stimmen die Zeilen, gehört genau diese Bedingung hinter dein `UPDATE`."),
    loesung: "UPDATE produkte SET preis = preis * 1.1 WHERE name LIKE '%honig%';",
    // The prices expected afterwards, by id and name, of both datasets: each row meets only the
    // dataset it belongs to. The second one keeps other products under the honeys' ids of the
    // first, one more from the same beekeeper, and a honey whose name starts with it.
    test_abfrage: "WITH erwartet(id, name, preis) AS (VALUES\n  (1, 'Äpfel Elstar', 2.99), (30, 'Blütenhonig', 7.15), (31, 'Waldhonig', 8.69), (32, 'Dinkelmehl', 2.10),\n  (1, 'Äpfel Boskop', 3.15), (30, 'Dinkelnudeln', 2.85), (31, 'Bienenwachskerze', 5.60), (44, 'Blütenhonig', 6.82), (45, 'Waldhonig', 9.24), (46, 'Honigsenf', 3.63))\nSELECT abs(p.preis - e.preis) < 0.001 FROM produkte p JOIN erwartet e ON e.id = p.id AND e.name = p.name\nUNION ALL SELECT COUNT(*) >= 4 FROM produkte p JOIN erwartet e ON e.id = p.id AND e.name = p.name;",
  },
  {
    titel: "Bestellung 21 ist angekommen", art: "sql", typ: "UPDATE",
    text: "Die Bestellung mit der `id` **21** wurde am **2024-12-23** geliefert. Setze ihren `status` auf `'geliefert'` und `geliefert_am` auf das Datum – in **einer** Anweisung.\n\nDu lernst: mehrere Spalten auf einmal ändern.",
    hinweise: stufen("Ändern: INSERT, UPDATE, DELETE",
      "Auch hier `UPDATE … SET … WHERE …` – nur ändern sich zwei Spalten.",
      "Mehrere Zuweisungen trennst du im `SET` durch Komma: `SET spalte1 = …, spalte2 = …`.",
      "Das `WHERE` wählt genau die Bestellung mit der `id` 21 – ohne `WHERE` wären alle 300 Bestellungen geliefert."),
    loesung: "UPDATE bestellungen SET status = 'geliefert', geliefert_am = '2024-12-23' WHERE id = 21;",
    test_abfrage: "SELECT status = 'geliefert' AND geliefert_am = '2024-12-23' FROM bestellungen WHERE id = 21\nUNION ALL SELECT COUNT(*) = 1 FROM bestellungen WHERE geliefert_am = '2024-12-23'\nUNION ALL SELECT COUNT(*) > 0 FROM bestellungen WHERE status = 'offen';",
  },
  {
    titel: "Doppelt angemeldet", art: "sql", typ: "DELETE",
    text: "Eine Kundin hat sich aus Versehen zweimal angemeldet: Der Eintrag mit der `id` **121** ist eine Kopie von Kunde 12. Lösche **nur die Kopie**.\n\nDu lernst: `DELETE FROM … WHERE` – und warum man über den Schlüssel löscht.",
    hinweise: stufen("Ändern: INSERT, UPDATE, DELETE",
      "Zeilen löschst du mit `DELETE FROM tabelle WHERE bedingung`.",
      "Schau dir zuerst beide Einträge an: `SELECT * FROM kunden WHERE id IN (12, 121);`. Die Namen sind gleich – wer über den Namen löscht, löscht beide.",
      "Eindeutig ist nur der Schlüssel: Die Bedingung vergleicht die `id` mit der Nummer der Kopie."),
    loesung: "DELETE FROM kunden WHERE id = 121;",
    test_abfrage: "SELECT id FROM kunden WHERE id = 121;\nSELECT 'zu viel gelöscht' WHERE (SELECT COUNT(*) FROM kunden WHERE id < 121) <> (SELECT MAX(id) FROM kunden WHERE id < 121);",
  },
  {
    titel: "Stornierte Bestellungen entfernen", art: "sql", typ: "DELETE",
    text: "Die **stornierten** Bestellungen sollen aus der Datenbank verschwinden, samt ihren Positionen.\n\nVersuche zuerst nur `DELETE FROM bestellungen WHERE status = 'storniert';` – die Datenbank lehnt ab, weil in `positionen` noch Zeilen auf diese Bestellungen verweisen. Lösche deshalb erst die Positionen, dann die Bestellungen (zwei Anweisungen, jede mit `;`).\n\nDu lernst: Fremdschlüssel schützen vor halben Löschungen.",
    hinweise: stufen("Ändern: INSERT, UPDATE, DELETE",
      "Die Fremdschlüssel lassen keine Bestellung löschen, auf die noch Positionen zeigen. Also zuerst die Positionen, dann die Bestellungen.",
      "Die Positionen kennen den Status nicht, den kennt nur `bestellungen`. Eine Unterabfrage liefert die `id`s der stornierten Bestellungen: `WHERE bestellung_id IN (SELECT id FROM bestellungen WHERE …)`.",
      "Danach löscht ein zweites `DELETE` die Bestellungen selbst, mit der Bedingung auf den `status`. Beide Anweisungen enden mit `;`."),
    loesung: "DELETE FROM positionen WHERE bestellung_id IN (SELECT id FROM bestellungen WHERE status = 'storniert');\nDELETE FROM bestellungen WHERE status = 'storniert';",
    test_abfrage: "SELECT id FROM bestellungen WHERE status = 'storniert';\nSELECT bestellung_id FROM positionen WHERE bestellung_id NOT IN (SELECT id FROM bestellungen);\nSELECT id FROM bestellungen b WHERE NOT EXISTS (SELECT 1 FROM positionen po WHERE po.bestellung_id = b.id);\nSELECT 'zu viel gelöscht' WHERE NOT EXISTS (SELECT 1 FROM bestellungen WHERE status = 'offen') OR NOT EXISTS (SELECT 1 FROM bestellungen WHERE status = 'geliefert');",
  },
  {
    titel: "Erst ansehen, dann festschreiben", art: "sql", typ: "UPDATE",
    text: "Paul Fischer (`id` 7) wechselt vom Lager in den Verkauf: Seine `rolle` wird `'Verkauf'`, und seine Chefin ist ab jetzt Helga Brandt (`chef_id` 2). Die beiden Änderungen gehören zusammen – es darf nie nur eine davon gelten.\n\nDafür gibt es **Transaktionen**: Nach `BEGIN;` gehören alle folgenden Anweisungen zusammen. `COMMIT;` schreibt sie fest, `ROLLBACK;` nimmt sie alle zurück.\n\n1. Probiere zuerst, was `ROLLBACK` tut. Führe diese vier Zeilen auf einmal aus:\n   `BEGIN;` `DELETE FROM bewertungen WHERE sterne = 1;` `SELECT COUNT(*) FROM bewertungen;` `ROLLBACK;`\n   Zähle danach noch einmal mit `SELECT COUNT(*) FROM bewertungen;` – die gelöschten Bewertungen sind wieder da.\n2. Schreib jetzt die Änderung für Paul Fischer zwischen `BEGIN;` und `COMMIT;`.\n\nGeprüft wird, wie die Daten danach aussehen: Paul Fischer ist im Verkauf bei Helga Brandt, alles andere ist wie vorher. Eine Transaktion, die am Ende noch offen ist, wird zurückgenommen.\n\nDu lernst: `BEGIN`, `COMMIT` und `ROLLBACK`.",
    hinweise: stufen("Zusammen oder gar nicht: BEGIN, COMMIT, ROLLBACK",
      "`BEGIN;` öffnet eine Transaktion. Alles, was danach kommt, gilt erst mit `COMMIT;` – oder gar nicht, mit `ROLLBACK;`.",
      "Zwei Spalten derselben Zeile ändern sich: zwei `UPDATE`s mit demselben `WHERE`, oder eines mit beiden Spalten im `SET`. Die Zeile wählst du über ihren Schlüssel.",
      "Die Form: `BEGIN;`, dann `UPDATE mitarbeiter SET … WHERE id = …;` (ein- oder zweimal), dann `COMMIT;`. Mit `ROLLBACK;` statt `COMMIT;` wäre danach alles wie vorher."),
    loesung: "BEGIN;\nUPDATE mitarbeiter SET rolle = 'Verkauf' WHERE id = 7;\nUPDATE mitarbeiter SET chef_id = 2 WHERE id = 7;\nCOMMIT;",
    // Paul Fischer's row, the rows that a wider WHERE would change too, and the ratings that
    // the ROLLBACK of the first step must bring back.
    test_abfrage: "SELECT rolle = 'Verkauf' AND chef_id = 2 FROM mitarbeiter WHERE id = 7\nUNION ALL SELECT COUNT(*) = 1 FROM mitarbeiter WHERE rolle = 'Lager'\nUNION ALL SELECT COUNT(*) = 2 FROM mitarbeiter WHERE rolle = 'Lieferung'\nUNION ALL SELECT COUNT(*) > 0 FROM bewertungen WHERE sterne = 1;",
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
    text: "Der Hofladen will Gutscheine ausgeben. Lege die Tabelle **`gutscheine`** an:\n\n| Spalte | Typ | Regel |\n|---|---|---|\n| `id` | INTEGER | Primärschlüssel |\n| `code` | TEXT | Pflicht (`NOT NULL`) und eindeutig (`UNIQUE`) |\n| `kunde_id` | INTEGER | Fremdschlüssel auf `kunden(id)` |\n| `wert` | REAL | muss größer als 0 sein (`CHECK`) |\n| `eingeloest` | INTEGER | Pflicht, Vorgabe 0 (`DEFAULT 0`) |\n\nDu lernst: `CREATE TABLE` mit Schlüsseln und Regeln.",
    hinweise: stufen("Tabellen: CREATE, ALTER, DROP",
      "Eine Tabelle legst du mit `CREATE TABLE name ( … );` an: in der Klammer eine Zeile je Spalte, durch Komma getrennt.",
      "Jede Spalte: Name, Typ, dann ihre Regeln – etwa `code TEXT NOT NULL UNIQUE`. Ein Fremdschlüssel heißt `REFERENCES tabelle(spalte)`, eine Prüfregel `CHECK (bedingung)`, eine Vorgabe `DEFAULT wert`.",
      "`kunde_id` verweist auf `kunden(id)`, `wert` prüft `CHECK` auf größer als 0, `eingeloest` ist `NOT NULL` mit der Vorgabe 0. Vertippt? `DROP TABLE gutscheine;` und neu."),
    start: "CREATE TABLE gutscheine (\n    id INTEGER PRIMARY KEY,\n    \n);\n",
    loesung: "CREATE TABLE gutscheine (\n    id INTEGER PRIMARY KEY,\n    code TEXT NOT NULL UNIQUE,\n    kunde_id INTEGER REFERENCES kunden(id),\n    wert REAL CHECK (wert > 0),\n    eingeloest INTEGER NOT NULL DEFAULT 0\n);",
    tests: [
      "SELECT name FROM sqlite_master WHERE type = 'table' AND name = 'gutscheine';",
      "SELECT 1 WHERE (SELECT COUNT(*) FROM pragma_table_info('gutscheine') WHERE name IN ('id', 'code', 'kunde_id', 'wert', 'eingeloest')) = 5\n  AND (SELECT COUNT(*) FROM pragma_table_info('gutscheine')) = 5\n  AND (SELECT COUNT(*) FROM pragma_table_info('gutscheine') WHERE name IN ('id', 'kunde_id', 'eingeloest') AND upper(type) IN ('INTEGER', 'INT')) = 3\n  AND (SELECT upper(type) IN ('TEXT', 'VARCHAR') OR upper(type) GLOB 'VARCHAR([0-9]*)' FROM pragma_table_info('gutscheine') WHERE name = 'code')\n  AND (SELECT upper(type) IN ('REAL', 'FLOAT', 'DOUBLE') FROM pragma_table_info('gutscheine') WHERE name = 'wert');",
      "SELECT name FROM pragma_table_info('gutscheine') WHERE pk = 1 AND name = 'id';",
      "SELECT 1 FROM pragma_foreign_key_list('gutscheine') WHERE \"table\" = 'kunden' AND \"from\" = 'kunde_id';",
    ],
    // The rules by what they do, however they are written: CHECK (0 < wert), DEFAULT '0'.
    annehmen: "INSERT INTO gutscheine (id, code, kunde_id, wert) VALUES (901, 'PRUEF-1', 1, 5);\nSELECT 1 FROM gutscheine WHERE id = 901 AND eingeloest = 0;\nINSERT INTO gutscheine (id, code, wert, eingeloest) VALUES (902, 'PRUEF-2', 0.5, 1);",
    abweisen: "INSERT INTO gutscheine (id, code, wert) VALUES (903, 'PRUEF-3', 0);\nINSERT INTO gutscheine (id, code, wert) VALUES (904, 'PRUEF-4', -2);\nINSERT INTO gutscheine (id, wert) VALUES (905, 3);\nINSERT INTO gutscheine (id, code, wert) VALUES (906, 'PRUEF-1', 3);\nINSERT INTO gutscheine (id, code, wert, eingeloest) VALUES (907, 'PRUEF-7', 3, NULL);\nINSERT INTO gutscheine (id, code, kunde_id, wert) VALUES (908, 'PRUEF-8', 999999, 3);",
  },
  {
    titel: "Zwei neue Kategorien", art: "sql", typ: "INSERT",
    text: "Der Hofladen nimmt **Pilze** und **Kräuter** ins Sortiment. Lege beide Kategorien in `kategorien` an – mit **einem** `INSERT`. Die `id` vergibt die Datenbank.\n\nProbiere danach ruhig, die Kategorie `'Obst'` noch einmal einzufügen: Die Spalte `name` ist `UNIQUE`, die Datenbank lehnt ab. Eine leere Kategorie (`NULL`) lässt `NOT NULL` nicht zu.\n\nDu lernst: mehrere Zeilen in einem `INSERT` und Regeln, die die Daten schützen.",
    hinweise: stufen("Ändern: INSERT, UPDATE, DELETE",
      "Ein `INSERT` kann mehrere Zeilen auf einmal einfügen.",
      "Jede Zeile steht in eigenen runden Klammern; die Klammern folgen durch Komma getrennt hinter `VALUES`.",
      "Nur die Spalte `name` braucht einen Wert: `INSERT INTO kategorien (name) VALUES (…), (…);`"),
    loesung: "INSERT INTO kategorien (name) VALUES ('Pilze'), ('Kräuter');",
    test_abfrage: "SELECT id FROM kategorien WHERE name = 'Pilze';\nSELECT id FROM kategorien WHERE name = 'Kräuter';",
  },
  {
    titel: "Eine neue Spalte", art: "sql", typ: "CREATE TABLE",
    text: "Kundinnen und Kunden sollen sich für den Newsletter eintragen können. Ergänze die bestehende Tabelle `kunden` um die Spalte **`newsletter`** (INTEGER, Pflicht, Vorgabe 0). Die vorhandenen Zeilen bleiben erhalten.\n\nDu lernst: eine Tabelle mit `ALTER TABLE … ADD COLUMN` erweitern.",
    hinweise: stufen("Tabellen: CREATE, ALTER, DROP",
      "Eine bestehende Tabelle erweiterst du mit `ALTER TABLE … ADD COLUMN …`; ihre Zeilen bleiben erhalten.",
      "Hinter `ADD COLUMN` steht die Spalte wie in einem `CREATE TABLE`: Name, Typ, Regeln.",
      "Eine Pflichtspalte (`NOT NULL`) braucht beim Ergänzen eine Vorgabe (`DEFAULT`) – sonst wüsste die Datenbank nicht, was in den vorhandenen Zeilen stehen soll."),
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
    text: "In der Datenbank liegt noch die Tabelle `alte_aktionen` mit Rabattaktionen, die längst vorbei sind. Niemand braucht sie mehr: Entferne die **ganze Tabelle** samt ihren Zeilen. Nur diese Tabelle!\n\nDu lernst: `DROP TABLE` – und den Unterschied zu `DELETE FROM`, das nur die Zeilen löscht und die leere Tabelle stehen lässt.",
    hinweise: stufen("Tabellen: CREATE, ALTER, DROP",
      "`DELETE FROM` löscht nur die Zeilen, die leere Tabelle bliebe stehen. Die ganze Tabelle entfernt `DROP TABLE`.",
      "`DROP TABLE` braucht nur den Namen der Tabelle. Rückgängig machen lässt es sich nicht – außer mit **Datenbank zurücksetzen**.",
      "Prüfe den Namen genau, bevor du ausführst: Es geht nur um `alte_aktionen`."),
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
    muster: "`DELETE FROM alte_aktionen;` löscht **alle Zeilen** der Tabelle; die Tabelle selbst bleibt mit ihren Spalten und Regeln stehen, nur leer. Mit einem `WHERE` löscht `DELETE` nur die Zeilen, die die Bedingung trifft.\n\n`DROP TABLE alte_aktionen;` entfernt die **ganze Tabelle**: Zeilen, Spalten und Regeln. Danach gibt es sie nicht mehr, und jede Abfrage auf sie scheitert.\n\n`DELETE` nimmst du, wenn die Tabelle weiter gebraucht wird und nur Daten weg sollen, etwa alte Bestellungen. `DROP TABLE` nimmst du, wenn niemand die Tabelle mehr braucht, wie hier die alten Aktionen. Rückgängig machen lässt sich beides nicht.",
  },
]);

level("Datenbanken entwerfen", "Bevor Tabellen entstehen, entsteht ein Plan: das ER-Diagramm. Du zeichnest Entitäten, Attribute, Schlüssel und Beziehungen und lässt sie prüfen.", [
  {
    titel: "Das Herz des Ladens", art: "erd",
    text: "Zeichne das ER-Diagramm für die Tabellen **`KUNDE`**, **`BESTELLUNG`**, **`POSITION`** und **`PRODUKT`** des Hofladens:\n\n- Ein Kunde gibt keine oder viele Bestellungen auf; jede Bestellung gehört zu genau einem Kunden.\n- Eine Bestellung hat eine oder viele Positionen; jede Position gehört zu genau einer Bestellung.\n- Ein Produkt kommt in keiner oder vielen Positionen vor; jede Position nennt genau ein Produkt.\n\nAttribute: `KUNDE` mit `id` (PK), `vorname`, `nachname`; `BESTELLUNG` mit `id` (PK), `kunde_id` (FK), `datum`; `POSITION` mit `bestellung_id` und `produkt_id` (beide PK und FK) und `menge`; `PRODUKT` mit `id` (PK), `name`, `preis`.\n\nDie Vorschau zeigt sofort dein Diagramm, **Diagramm prüfen** vergleicht es mit der Musterlösung.",
    hinweise: stufen(null,
      "Beginne mit den vier Entitäten und ihren Attributen, dann zeichne die drei Beziehungen. Die Zeichen dafür stehen in der **ER-Hilfe**.",
      "Der Schlüssel von `POSITION` besteht aus den Schlüsseln von Bestellung und Produkt: `int bestellung_id PK, FK`, ebenso `produkt_id`.",
      "Weil der Schlüssel von `POSITION` die Schlüssel der Eltern enthält, sind ihre beiden Linien identifizierend (`--`). Eine Bestellung hat ihren eigenen Schlüssel `id`, ihre Linie zum Kunden ist nicht identifizierend (`..`). „Eine oder viele“ heißt `|{`, „keine oder viele“ `o{`."),
    start: "erDiagram\n    KUNDE ||..o{ BESTELLUNG : gibt_auf\n    KUNDE {\n        int id PK\n        string vorname\n        string nachname\n    }\n",
    loesung: "erDiagram\n    KUNDE ||..o{ BESTELLUNG : gibt_auf\n    BESTELLUNG ||--|{ POSITION : enthaelt\n    PRODUKT ||--o{ POSITION : steht_in\n    KUNDE {\n        int id PK\n        string vorname\n        string nachname\n    }\n    BESTELLUNG {\n        int id PK\n        int kunde_id FK\n        date datum\n    }\n    POSITION {\n        int bestellung_id PK, FK\n        int produkt_id PK, FK\n        int menge\n    }\n    PRODUKT {\n        int id PK\n        string name\n        float preis\n    }\n",
  },
  {
    titel: "Lieferfahrten planen", art: "erd",
    text: "Der Hofladen plant seine Lieferungen neu. Entwirf ein Modell mit **`FAHRZEUG`**, **`FAHRT`** und **`MITARBEITER`**:\n\n- Ein Fahrzeug (`kennzeichen` als PK, `modell`) macht keine oder viele Fahrten; jede Fahrt nutzt genau ein Fahrzeug.\n- Eine Fahrt (`id` PK, `datum`, `kennzeichen` FK, `fahrer_id` FK) hat genau einen Fahrer; ein Mitarbeiter (`id` PK, `name`) fährt keine oder viele Fahrten.\n\nDu lernst: ein Modell aus einer Beschreibung entwickeln.",
    hinweise: stufen(null,
      "Drei Entitäten, zwei Beziehungen, beide mit `FAHRT` in der Mitte. Die Zeichen dafür stehen in der **ER-Hilfe**.",
      "Beide Beziehungen sind „genau eins zu keins oder viele“: `||` beim Fahrzeug bzw. beim Mitarbeiter, `o{` bei der Fahrt.",
      "Eine Fahrt hat ihren eigenen Schlüssel `id`, die Linien sind also nicht identifizierend (`..`). Die Fremdschlüssel `kennzeichen` und `fahrer_id` markierst du in `FAHRT` mit `FK`."),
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
    muster: "Eine Spalte `produkt_id` in `bestellungen` hätte Platz für **ein** Produkt je Bestellung. Für mehrere müsste man die ganze Bestellung (Kunde, Datum, Status) in mehreren Zeilen wiederholen, oder Spalten wie `produkt1`, `produkt2` … anlegen, von denen es nie genug gibt.\n\n`positionen` löst die Viele-zu-viele-Beziehung in zwei Eins-zu-viele-Beziehungen auf: Jede Zeile verbindet genau eine Bestellung mit genau einem Produkt und hat Platz für das, was zu diesem Paar gehört – die `menge`. So steht jede Bestellung nur einmal in `bestellungen` und kann beliebig viele Produkte enthalten.",
  },
]);

level("Sichten und Abschluss", "Zum Schluss speicherst du eine Abfrage als Sicht und bringst alles zusammen, was du gelernt hast.", [
  {
    titel: "Eine Sicht für den Umsatz", art: "sql", typ: "CREATE TABLE",
    text: "Lege die Sicht **`produkt_umsatz`** an: für jedes Produkt, das verkauft wurde, die Spalten **`name`** und **`umsatz`** (Summe von `menge * preis` über alle seine Positionen, gleich welchen Status die Bestellung hat – auch stornierte zählen mit).\n\nEine Sicht verhält sich wie eine Tabelle, rechnet ihren Inhalt aber bei jeder Abfrage neu aus. Die Prüfung sieht nach, ob es sie gibt, ob ihre Spalten stimmen und ob sie das Richtige liefert.\n\nDu lernst: `CREATE VIEW … AS SELECT …`.",
    hinweise: stufen("Sichten: CREATE VIEW",
      "Eine Sicht ist eine gespeicherte Abfrage: `CREATE VIEW name AS`, dahinter ein ganz gewöhnliches `SELECT`.",
      "Schreib das `SELECT` zuerst allein und probiere es aus: `positionen` mit `produkte` verbinden, je Produkt gruppieren, `SUM(po.menge * p.preis)` rechnen.",
      "Die Spalten müssen `name` und `umsatz` heißen – die Summe bekommt ihren Namen mit `AS`. Gruppiere nach `p.id`, nicht nach dem Namen. Vertippt? `DROP VIEW produkt_umsatz;` und neu."),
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
    text: "Wie viel Umsatz (`menge * preis`) hat der Laden **in jedem Monat** gemacht? Gib den Monat als zweistellige Zahl (`'01'` bis `'12'`) und den Umsatz aus, nach Monat sortiert. Alle Bestellungen zählen, gleich welchen Status sie haben – auch stornierte. Den Monat eines Datums liefert `strftime('%m', datum)`.\n\nDu lernst: Funktionen auf Datumswerte und alles Bisherige zusammen.",
    hinweise: stufen("Gruppieren: GROUP BY und HAVING",
      "Den Monat liefert `strftime('%m', datum)`; nach diesem Ausdruck gruppierst du.",
      "Das Datum steht in `bestellungen`, Menge und Preis in `positionen` und `produkte`: drei Tabellen, zwei `JOIN`s.",
      "Gib dem Monat einen Namen (`AS monat`), dann kannst du `GROUP BY monat` und `ORDER BY monat` schreiben. Der Umsatz ist `SUM(po.menge * p.preis)`."),
    loesung: "SELECT strftime('%m', b.datum) AS monat, ROUND(SUM(po.menge * p.preis), 2) FROM bestellungen b JOIN positionen po ON po.bestellung_id = b.id JOIN produkte p ON p.id = po.produkt_id GROUP BY monat ORDER BY monat;", pruefung: ZWEI(STRENG),
    durchgelassen: {
      "LEFT JOIN positionen": "Eine Bestellung ohne Positionen brächte ihrem Monat nur ein NULL in die Summe, das SUM übergeht; jede Bestellung hat Positionen (die Aufgabe „Stornierte Bestellungen entfernen“ prüft das sogar), und jeder Monat hat Bestellungen.",
      "LEFT JOIN produkte": LEFT_JOIN_PFLICHT("positionen.produkt_id"),
      "ORDER BY monat": "SQLite bildet die Gruppen sortiert nach ihrem Schlüssel, hier dem Monat: Ohne ORDER BY kommen die Zeilen auf allen Daten schon in dieser Reihenfolge. Die Aufgabe verlangt ORDER BY trotzdem, denn SQL sagt die Reihenfolge sonst nicht zu.",
    },
  },
  {
    titel: "Die besten Kunden", art: "sql", typ: "SELECT",
    text: "Wer hat am meisten eingekauft? Gib `vorname`, `nachname` und den Gesamtumsatz der **drei** Kundinnen und Kunden mit dem größten Umsatz aus, den größten zuerst. Alle Bestellungen zählen, auch stornierte; zwei verschiedene Personen können gleich heißen.\n\nDu lernst: Verknüpfen, Gruppieren, Sortieren und Begrenzen in einer Abfrage.",
    hinweise: stufen("Sortieren: ORDER BY und LIMIT",
      "Kunden, Bestellungen, Positionen, Produkte: Verbinde die vier Tabellen und summiere je Kunde den Umsatz.",
      "Gruppiere nach `k.id`, nicht nach dem Namen – Namen können doppelt vorkommen!",
      "Sortiere nach der Summe absteigend und nimm mit `LIMIT` nur so viele Zeilen, wie die Aufgabe verlangt."),
    loesung: "SELECT k.vorname, k.nachname, ROUND(SUM(po.menge * p.preis), 2) FROM kunden k JOIN bestellungen b ON b.kunde_id = k.id JOIN positionen po ON po.bestellung_id = b.id JOIN produkte p ON p.id = po.produkt_id GROUP BY k.id ORDER BY SUM(po.menge * p.preis) DESC LIMIT 3;", pruefung: ZWEI(STRENG),
    durchgelassen: {
      "LEFT JOIN bestellungen": "Kunden ohne Bestellung bekämen die Summe NULL, die beim absteigenden Sortieren zuletzt kommt, jenseits von LIMIT 3: dasselbe, solange drei Kunden bestellt haben.",
      "LEFT JOIN positionen": "Eine Bestellung ohne Positionen trüge nur NULL zur Summe bei, das SUM übergeht; jede Bestellung hat Positionen.",
      "LEFT JOIN produkte": LEFT_JOIN_PFLICHT("positionen.produkt_id"),
    },
  },
  {
    titel: "Wer hat nichts bearbeitet?", art: "sql", typ: "SELECT",
    text: "Welche Mitarbeiterinnen und Mitarbeiter haben **noch keine einzige Bestellung** bearbeitet? Gib ihren `name` und ihre `rolle` aus.\n\nDu lernst: die passende Technik selbst wählen – `NOT EXISTS`, `NOT IN` oder `LEFT JOIN … IS NULL`.",
    hinweise: stufen("Unterabfragen",
      "Gesucht sind Mitarbeiter, zu denen es in `bestellungen` keine Zeile gibt. Drei Wege kennst du: `NOT EXISTS`, `NOT IN` oder `LEFT JOIN … IS NULL`.",
      "Vorsicht mit `NOT IN`: `mitarbeiter_id` ist manchmal leer, und `NOT IN` mit einem `NULL` in der Liste findet nichts. `NOT EXISTS` ist hier sicherer.",
      "`WHERE NOT EXISTS (SELECT 1 FROM bestellungen b WHERE …)` – die Bedingung verbindet `b.mitarbeiter_id` mit der äußeren Zeile."),
    loesung: "SELECT name, rolle FROM mitarbeiter m WHERE NOT EXISTS (SELECT 1 FROM bestellungen b WHERE b.mitarbeiter_id = m.id);", pruefung: EGAL,
  },
  {
    titel: "Lieferanten nach Bewertung", art: "sql", typ: "SELECT",
    text: "Wie zufrieden ist die Kundschaft mit den Produkten der einzelnen Lieferanten? Gib für jeden Lieferanten mit bewerteten Produkten den `name` und die **durchschnittliche Sternezahl** aller Bewertungen seiner Produkte aus (auf zwei Nachkommastellen geprüft), nur wenn dieser Schnitt **mindestens 3** ist.\n\nDu lernst: `JOIN`, `GROUP BY`, `AVG` und `HAVING` zusammen.",
    hinweise: stufen("Gruppieren: GROUP BY und HAVING",
      "Lieferant und Bewertung hängen über die Produkte zusammen: `lieferanten` → `produkte` → `bewertungen`.",
      "Gruppiere je Lieferant, nach `l.id`, und rechne `AVG(b.sterne)`.",
      "„Mindestens 3“ ist eine Bedingung an die Gruppe, nicht an eine Zeile: also `HAVING` mit `>=`."),
    loesung: "SELECT l.name, ROUND(AVG(b.sterne), 2) FROM lieferanten l JOIN produkte p ON p.lieferant_id = l.id JOIN bewertungen b ON b.produkt_id = p.id GROUP BY l.id HAVING AVG(b.sterne) >= 3;", pruefung: ZWEI(),
    durchgelassen: Object.fromEntries(["produkte", "bewertungen"].map((t) => [`LEFT JOIN ${t}`, "Ein Lieferant ohne bewertete Produkte hat den Schnitt NULL und fällt durch `HAVING AVG(b.sterne) >= 3` heraus: Auf allen Daten liefern JOIN und LEFT JOIN dasselbe."])),
  },
  {
    titel: "Freies Üben", art: "sql", typ: "SELECT", test: false,
    text: "Geschafft! Hier kannst du alles ausprobieren, was du gelernt hast – diese Aufgabe wird **nicht** geprüft. Ein paar Ideen:\n\n- Welche Produkte haben die meisten Fünf-Sterne-Bewertungen?\n- Wie viele Bestellungen hat jede Mitarbeiterin bearbeitet?\n- Welcher Ort bestellt am meisten Gemüse?",
    start: "SELECT name, preis FROM produkte ORDER BY preis DESC;\n",
  },
]);
