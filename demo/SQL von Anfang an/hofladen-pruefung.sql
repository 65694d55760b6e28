-- Der Hofladen „Grünkorb“ ein Jahr später: dieselben Tabellen mit anderen Zeilen. Auf diesen
-- Daten wird jede Abfrage ein zweites Mal geprüft, damit nur eine allgemeine Lösung besteht,
-- keine, die die Werte der Kursdatenbank abschreibt.
PRAGMA foreign_keys = ON;

CREATE TABLE kategorien (
    id INTEGER PRIMARY KEY,
    name TEXT NOT NULL UNIQUE
);

CREATE TABLE lieferanten (
    id INTEGER PRIMARY KEY,
    name TEXT NOT NULL,
    ort TEXT NOT NULL,
    telefon TEXT,
    bio INTEGER NOT NULL DEFAULT 0 CHECK (bio IN (0, 1))
);

CREATE TABLE produkte (
    id INTEGER PRIMARY KEY,
    name TEXT NOT NULL,
    kategorie_id INTEGER NOT NULL REFERENCES kategorien(id),
    lieferant_id INTEGER REFERENCES lieferanten(id),
    preis REAL NOT NULL CHECK (preis > 0),
    einheit TEXT NOT NULL,
    bestand INTEGER NOT NULL DEFAULT 0
);

CREATE TABLE kunden (
    id INTEGER PRIMARY KEY,
    vorname TEXT NOT NULL,
    nachname TEXT NOT NULL,
    ort TEXT NOT NULL,
    email TEXT,
    geburtsjahr INTEGER,
    seit DATE NOT NULL
);

CREATE TABLE mitarbeiter (
    id INTEGER PRIMARY KEY,
    name TEXT NOT NULL,
    rolle TEXT NOT NULL,
    chef_id INTEGER REFERENCES mitarbeiter(id),
    stundenlohn REAL NOT NULL
);

CREATE TABLE bestellungen (
    id INTEGER PRIMARY KEY,
    kunde_id INTEGER NOT NULL REFERENCES kunden(id),
    mitarbeiter_id INTEGER REFERENCES mitarbeiter(id),
    datum DATE NOT NULL,
    status TEXT NOT NULL CHECK (status IN ('offen', 'geliefert', 'storniert')),
    geliefert_am DATE
);

CREATE TABLE positionen (
    bestellung_id INTEGER NOT NULL REFERENCES bestellungen(id),
    produkt_id INTEGER NOT NULL REFERENCES produkte(id),
    menge INTEGER NOT NULL CHECK (menge > 0),
    PRIMARY KEY (bestellung_id, produkt_id)
);

CREATE TABLE bewertungen (
    id INTEGER PRIMARY KEY,
    kunde_id INTEGER NOT NULL REFERENCES kunden(id),
    produkt_id INTEGER NOT NULL REFERENCES produkte(id),
    sterne INTEGER NOT NULL CHECK (sterne BETWEEN 1 AND 5),
    kommentar TEXT
);

CREATE TABLE alte_aktionen (
    id INTEGER PRIMARY KEY,
    titel TEXT NOT NULL,
    rabatt INTEGER,
    bis DATE
);

INSERT INTO kategorien (id, name) VALUES
    (1, 'Obst'), (2, 'Gemüse'), (3, 'Milchprodukte'), (4, 'Backwaren'),
    (5, 'Fleisch und Wurst'), (6, 'Getränke'), (7, 'Vorrat'), (8, 'Blumen'), (9, 'Eier'),
    (10, 'Gewürze');

-- Andere Betriebe als in der Kursdatenbank, an anderen Nummern: In Freiburg sitzen hier die
-- Lieferanten 3, 5 und 12, die Nummer 11 ist frei. Die Imkerei liefert auch etwas ohne Honig.
INSERT INTO lieferanten (id, name, ort, telefon, bio) VALUES
    (1, 'Obstgut Rheinblick', 'Breisach', '07667 2020', 1),
    (2, 'Gemüsehof Mattes', 'Gundelfingen', '0761 581240', 1),
    (3, 'Hofmolkerei Schauinsland', 'Freiburg', NULL, 0),
    (4, 'Backstube Zähringen', 'Waldkirch', '07681 3344', 0),
    (5, 'Landmetzgerei Ritter', 'Freiburg', '0761 449012', 0),
    (6, 'Weingut Kaiserstuhl', 'Ihringen', NULL, 1),
    (7, 'Imkerei Wabe', 'Glottertal', '07684 1717', 1),
    (8, 'Ölmühle Dreisam', 'Kirchzarten', NULL, 1),
    (9, 'Hof am Kandel', 'Waldkirch', '07681 9911', 1),
    (10, 'Käserei Feldberg', 'Todtnau', '07671 6060', 0),
    (12, 'Gärtnerei Blütenreich', 'Freiburg', '0761 707070', 1);

-- Hier wurden die Produkte 1 bis 4 noch nie bestellt; die Blumen haben Produkte, die Eier
-- noch keine. Die Honige haben andere Nummern und Preise als in der Kursdatenbank, unter
-- deren Nummern 30 bis 32 steht hier anderes, und „Honigsenf“ hat den Honig am Anfang.
-- Karotten, Birnen und Sonnenblumenöl kosten glatte 2, 3 und 4 Euro.
INSERT INTO produkte (id, name, kategorie_id, lieferant_id, preis, einheit, bestand) VALUES
    (1, 'Äpfel Boskop', 1, 1, 3.15, 'kg', 123),
    (2, 'Birnen Williams', 1, 1, 3.00, 'kg', 66),
    (3, 'Kirschen', 1, 9, 6.42, 'kg', 9),
    (4, 'Zwetschgen', 1, 9, 3.56, 'kg', 57),
    (5, 'Erdbeeren', 1, 2, 4.86, '500 g', 45),
    (6, 'Kartoffeln festkochend', 2, 2, 1.76, 'kg', 0),
    (7, 'Karotten', 2, 2, 2.00, 'kg', 171),
    (8, 'Kürbis Hokkaido', 2, 9, 3.12, 'Stück', 64),
    (9, 'Feldsalat', 2, 2, 2.05, '200 g', 52),
    (10, 'Zwiebeln', 2, 9, 1.39, 'kg', 20),
    (11, 'Tomaten', 2, 2, 4.31, 'kg', 33),
    (12, 'Vollmilch', 3, 3, 1.39, 'Liter', 116),
    (13, 'Naturjoghurt', 3, 3, 1.07, '500 g', 109),
    (14, 'Bergkäse', 3, NULL, 31.90, 'kg', 57),
    (15, 'Butter', 3, 3, 2.59, '250 g', 100),
    (16, 'Quark', 3, 3, 1.82, '500 g', 88),
    (17, 'Frischkäse Kräuter', 3, 10, 2.69, '200 g', 71),
    (18, 'Bauernbrot', 4, 4, 3.91, 'Stück', 72),
    (19, 'Dinkelbrötchen', 4, 4, 0.70, 'Stück', 147),
    (20, 'Hefezopf', 4, 4, 6.04, 'Stück', 68),
    (21, 'Laugenbrezel', 4, 4, 0.79, 'Stück', 0),
    (22, 'Schwarzwälder Schinken', 5, 5, 4.27, '100 g', 101),
    (23, 'Bratwurst', 5, 5, 1.94, 'Stück', 119),
    (24, 'Rinderhack', 5, 5, 13.90, 'kg', 84),
    (25, 'Leberwurst', 5, 5, 2.81, '200 g', 97),
    (26, 'Apfelsaft naturtrüb', 6, 6, 2.69, 'Liter', 178),
    (27, 'Traubensaft', 6, 6, 2.78, 'Liter', 129),
    (28, 'Mineralwasser', 6, NULL, 0.95, 'Liter', 134),
    (29, 'Spätburgunder', 6, 6, 10.58, 'Flasche', 123),
    (30, 'Dinkelnudeln', 7, 8, 2.85, '500 g', 44),
    (31, 'Bienenwachskerze', 7, 7, 5.60, 'Stück', 0),
    (32, 'Dinkelvollkornmehl', 7, 8, 2.37, 'kg', 161),
    (33, 'Haferflocken', 7, NULL, 1.81, '500 g', 174),
    (34, 'Sonnenblumenöl', 7, 8, 4.00, 'Liter', 132),
    (35, 'Erdbeermarmelade', 7, NULL, 4.10, 'Glas', 131),
    (36, 'Apfelkuchen', 4, NULL, 2.33, 'Stück', 118),
    (37, 'Rote Bete', 2, 9, 2.15, 'kg', 146),
    (38, 'Ziegenkäse', 3, 10, 5.29, '150 g', 126),
    (39, 'Holundersirup', 6, 6, 4.84, 'Flasche', 137),
    (41, 'Gerbera', 8, 12, 3.50, 'Bund', 22),
    (42, 'Tulpen', 8, 12, 4.90, 'Bund', 0),
    (43, 'Schafskäse', 3, 10, 3.80, '200 g', 18),
    (40, 'Kürbiskernöl', 7, 8, 5.99, '250 ml', 136),
    (44, 'Blütenhonig', 7, 7, 6.20, '500 g', 0),
    (45, 'Waldhonig', 7, 7, 8.40, '500 g', 107),
    (46, 'Honigsenf', 7, 8, 3.30, 'Glas', 40);

-- Gustav Grün leitet den Laden; jede und jeder andere hat eine Chefin oder einen Chef.
INSERT INTO mitarbeiter (id, name, rolle, chef_id, stundenlohn) VALUES
    (1, 'Gustav Grün', 'Leitung', NULL, 28.00),
    (2, 'Helga Brandt', 'Einkauf', 1, 21.50),
    (3, 'Jonas Keller', 'Verkauf', 2, 15.80),
    (4, 'Mira Sommer', 'Verkauf', 2, 16.20),
    (5, 'Tarik Demir', 'Lager', 1, 17.40),
    (6, 'Lena Vogt', 'Verkauf', 2, 15.80),
    (7, 'Paul Fischer', 'Lager', 5, 15.10),
    (8, 'Sofia Rossi', 'Lieferung', 5, 15.30),
    (9, 'Emil Wagner', 'Lieferung', 5, 15.30),
    (10, 'Nora Lang', 'Aushilfe', 7, 13.90),
    (11, 'Ole Brandt', 'Verkauf', 4, 16.00);

-- 100 Kundinnen und Kunden mit den Nummern 1 bis 100, dazu unten drei mit höheren Nummern, so
-- dass die größte Nummer nicht die Zahl der Kunden ist. Jede sechste Person hat keine
-- E-Mail-Adresse angegeben, jede neunte kein Geburtsjahr; Orte wiederholen sich.
WITH RECURSIVE
    n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100),
    vornamen(nr, name) AS (VALUES (0, 'Anna'), (1, 'Ben'), (2, 'Clara'), (3, 'David'), (4, 'Elif'),
        (5, 'Felix'), (6, 'Greta'), (7, 'Hannes'), (8, 'Ida'), (9, 'Jan'), (10, 'Karla'), (11, 'Luca'),
        (12, 'Marie'), (13, 'Noah'), (14, 'Olga'), (15, 'Philipp'), (16, 'Rosa'), (17, 'Simon'),
        (18, 'Tanja'), (19, 'Yusuf')),
    nachnamen(nr, name) AS (VALUES (0, 'Albrecht'), (1, 'Bauer'), (2, 'Becker'), (3, 'Dietrich'),
        (4, 'Engel'), (5, 'Frank'), (6, 'Graf'), (7, 'Hahn'), (8, 'Jung'), (9, 'Kaiser'), (10, 'Lorenz'),
        (11, 'Maier'), (12, 'Neumann'), (13, 'Otto'), (14, 'Peters'), (15, 'Roth'), (16, 'Schmitt'),
        (17, 'Seidel'), (18, 'Thiel'), (19, 'Ulrich'), (20, 'Vogel'), (21, 'Winter'), (22, 'Zimmer')),
    orte(nr, name) AS (VALUES (0, 'Freiburg'), (1, 'Emmendingen'), (2, 'Gundelfingen'), (3, 'Freiburg'),
        (4, 'Staufen'), (5, 'Waldkirch'), (6, 'Freiburg'), (7, 'Breisach'), (8, 'Denzlingen'))
INSERT INTO kunden (id, vorname, nachname, ort, email, geburtsjahr, seit)
SELECT i, v.name, z.name, o.name,
       CASE WHEN i % 6 = 0 THEN NULL ELSE lower(v.name) || '.' || lower(z.name) || i || '@example.org' END,
       CASE WHEN i % 9 = 0 THEN NULL ELSE 1948 + (i * 31) % 57 END,
       date('2021-01-04', '+' || ((i * 53) % 1400) || ' days')
FROM n
JOIN vornamen v ON v.nr = (i * 3 + 1) % 20
JOIN nachnamen z ON z.nr = (i * 5 + 2) % 23
JOIN orte o ON o.nr = (i * 2 + 1) % 9;

-- Auch hier trägt die Kopie einer Anmeldung die Nummer 121, von Kunde 37 und mit anderem Namen
-- als in der Kursdatenbank. 128 kommt aus Waldkirch und kauft nur Honigsenf; 135 heißt wie
-- Kunde 81, ist aber eine andere Person. Beide haben Bestellungen, lassen sich also nicht
-- löschen.
INSERT INTO kunden (id, vorname, nachname, ort, email, geburtsjahr, seit)
SELECT 121, vorname, nachname, ort, email, geburtsjahr, '2025-03-14' FROM kunden WHERE id = 37;
INSERT INTO kunden (id, vorname, nachname, ort, email, geburtsjahr, seit) VALUES
    (128, 'Wilma', 'Brenner', 'Waldkirch', 'wilma.brenner@example.org', 1988, '2025-05-20'),
    (135, 'Elif', 'Schmitt', 'Emmendingen', NULL, 1979, '2025-08-01');

-- 240 Bestellungen aus dem Jahr 2025. Manche Kunden bestellen oft, einige noch nie.
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 240)
INSERT INTO bestellungen (id, kunde_id, mitarbeiter_id, datum, status, geliefert_am)
SELECT i, ((i * i) % 89 + (i * 5) % 11) % 90 + 1,
       CASE WHEN i % 9 = 0 THEN NULL ELSE (i * 5) % 8 + 3 END,
       date('2025-01-03', '+' || ((i * 7) % 355) || ' days'),
       CASE WHEN i % 8 = 0 THEN 'storniert' WHEN i % 8 IN (3, 5) THEN 'offen' ELSE 'geliefert' END,
       CASE WHEN i % 8 IN (0, 3, 5) THEN NULL
            ELSE date('2025-01-03', '+' || ((i * 7) % 355 + 2 + i % 2) || ' days') END
FROM n;

-- Jede Bestellung hat eine bis vier Positionen; die Produkte 1 bis 4 kommen nicht vor.
WITH RECURSIVE
    n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 240),
    k(j) AS (SELECT 1 UNION ALL SELECT j + 1 FROM k WHERE j < 4)
INSERT INTO positionen (bestellung_id, produkt_id, menge)
SELECT i, (i * 5 + j * 13) % 42 + 5, (i * 2 + j) % 6 + 1
FROM n JOIN k ON j <= (i * 3) % 4 + 1;

-- Zwei späte Bestellungen der Kunden 128 und 135.
INSERT INTO bestellungen (id, kunde_id, mitarbeiter_id, datum, status, geliefert_am) VALUES
    (241, 128, 4, '2025-12-18', 'geliefert', '2025-12-19'),
    (242, 135, 6, '2025-12-20', 'offen', NULL);
INSERT INTO positionen (bestellung_id, produkt_id, menge) VALUES
    (241, 46, 2),
    (242, 24, 3), (242, 20, 2);

-- 110 Bewertungen; bei jeder vierten fehlt der Kommentar.
WITH RECURSIVE
    n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 110),
    texte(nr, text) AS (VALUES (0, 'Sehr frisch!'), (1, 'Gerne wieder.'), (2, 'Etwas teuer.'),
        (3, 'Schmeckt wie früher.'), (4, 'Nicht mehr ganz frisch.'))
INSERT INTO bewertungen (id, kunde_id, produkt_id, sterne, kommentar)
SELECT i, (i * 23) % 90 + 1, (i * 11) % 42 + 5, (i * 2 + i / 3) % 5 + 1,
       CASE WHEN i % 4 = 0 THEN NULL ELSE t.text END
FROM n JOIN texte t ON t.nr = (i * 7) % 5;

-- Ein Überbleibsel: Aktionen, die längst vorbei sind und die niemand mehr braucht.
INSERT INTO alte_aktionen (id, titel, rabatt, bis) VALUES
    (1, 'Kirschwochen', 10, '2024-07-10'),
    (2, 'Kürbistage', 25, '2024-10-31'),
    (3, 'Winterkäse', 15, '2024-02-28');
