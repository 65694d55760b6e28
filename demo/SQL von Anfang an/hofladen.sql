-- Der Hofladen „Grünkorb“: Kategorien, Lieferanten, Produkte, Kundschaft, Mitarbeitende,
-- Bestellungen mit ihren Positionen und Bewertungen. Die festen Tabellen stehen als Zeilen
-- da, die großen werden mit rekursiven Abfragen erzeugt (immer gleich, ohne Zufall).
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

-- „Blumen“ hat (noch) keine Produkte.
INSERT INTO kategorien (id, name) VALUES
    (1, 'Obst'), (2, 'Gemüse'), (3, 'Milchprodukte'), (4, 'Backwaren'),
    (5, 'Fleisch und Wurst'), (6, 'Getränke'), (7, 'Vorrat'), (8, 'Blumen');

-- Drei Lieferanten haben keine Telefonnummer hinterlegt.
INSERT INTO lieferanten (id, name, ort, telefon, bio) VALUES
    (1, 'Obsthof Sonnenhang', 'Oberkirch', '07802 1234', 1),
    (2, 'Gärtnerei Weber', 'Freiburg', '0761 55501', 1),
    (3, 'Molkerei Bergblick', 'Sankt Peter', NULL, 0),
    (4, 'Bäckerei Kornmühle', 'Freiburg', '0761 88820', 0),
    (5, 'Metzgerei Huber', 'Emmendingen', '07641 4411', 0),
    (6, 'Kelterei Rebstock', 'Ihringen', NULL, 1),
    (7, 'Imkerei Summ', 'Kirchzarten', '07661 9090', 1),
    (8, 'Mühle am Bach', 'Staufen', NULL, 1),
    (9, 'Hof Lindenblatt', 'Oberkirch', '07802 7788', 1),
    (10, 'Käserei Alpenrose', 'Todtnau', '07671 3030', 0);

-- Produkte 37 bis 40 sind neu im Sortiment und wurden noch nie bestellt; 35 und 36 macht
-- der Hofladen selbst (kein Lieferant). Feldsalat, Zwetschgen und Bauernbrot kosten glatte
-- 2, 3 und 4 Euro: An ihnen zeigt sich, ob eine Bedingung ihre Grenze mitnimmt.
INSERT INTO produkte (id, name, kategorie_id, lieferant_id, preis, einheit, bestand) VALUES
    (1, 'Äpfel Elstar', 1, 1, 2.99, 'kg', 120),
    (2, 'Birnen Williams', 1, 1, 3.49, 'kg', 60),
    (3, 'Kirschen', 1, 9, 6.90, 'kg', 0),
    (4, 'Zwetschgen', 1, 9, 3.00, 'kg', 45),
    (5, 'Erdbeeren', 1, 2, 4.50, '500 g', 30),
    (6, 'Kartoffeln festkochend', 2, 2, 1.89, 'kg', 200),
    (7, 'Karotten', 2, 2, 1.49, 'kg', 150),
    (8, 'Kürbis Hokkaido', 2, 9, 2.80, 'Stück', 40),
    (9, 'Feldsalat', 2, 2, 2.00, '200 g', 25),
    (10, 'Zwiebeln', 2, 9, 1.29, 'kg', 180),
    (11, 'Tomaten', 2, 2, 3.99, 'kg', 0),
    (12, 'Vollmilch', 3, 3, 1.39, 'Liter', 80),
    (13, 'Naturjoghurt', 3, 3, 0.99, '500 g', 70),
    (14, 'Bergkäse', 3, 10, 24.90, 'kg', 15),
    (15, 'Butter', 3, 3, 2.79, '250 g', 55),
    (16, 'Quark', 3, 3, 1.59, '500 g', 40),
    (17, 'Frischkäse Kräuter', 3, 10, 2.49, '200 g', 20),
    (18, 'Bauernbrot', 4, 4, 4.00, 'Stück', 18),
    (19, 'Dinkelbrötchen', 4, 4, 0.65, 'Stück', 90),
    (20, 'Hefezopf', 4, 4, 5.50, 'Stück', 8),
    (21, 'Laugenbrezel', 4, 4, 0.85, 'Stück', 60),
    (22, 'Schwarzwälder Schinken', 5, 5, 3.95, '100 g', 35),
    (23, 'Bratwurst', 5, 5, 1.80, 'Stück', 50),
    (24, 'Rinderhack', 5, 5, 12.90, 'kg', 12),
    (25, 'Leberwurst', 5, 5, 2.60, '200 g', 22),
    (26, 'Apfelsaft naturtrüb', 6, 6, 2.49, 'Liter', 100),
    (27, 'Traubensaft', 6, 6, 2.99, 'Liter', 48),
    (28, 'Mineralwasser', 6, NULL, 0.79, 'Liter', 240),
    (29, 'Spätburgunder', 6, 6, 9.80, 'Flasche', 36),
    (30, 'Blütenhonig', 7, 7, 6.50, '500 g', 28),
    (31, 'Waldhonig', 7, 7, 7.90, '500 g', 14),
    (32, 'Dinkelmehl', 7, 8, 2.10, 'kg', 65),
    (33, 'Haferflocken', 7, 8, 1.95, '500 g', 75),
    (34, 'Sonnenblumenöl', 7, 8, 4.40, 'Liter', 30),
    (35, 'Erdbeermarmelade', 7, NULL, 3.80, 'Glas', 26),
    (36, 'Apfelkuchen', 4, NULL, 2.40, 'Stück', 10),
    (37, 'Rote Bete', 2, 9, 1.99, 'kg', 35),
    (38, 'Ziegenkäse', 3, 10, 4.90, '150 g', 12),
    (39, 'Holundersirup', 6, 6, 5.20, 'Flasche', 20),
    (40, 'Kürbiskernöl', 7, 8, 8.90, '250 ml', 16);

-- Gustav Grün leitet den Laden; jede und jeder andere hat eine Chefin oder einen Chef.
INSERT INTO mitarbeiter (id, name, rolle, chef_id, stundenlohn) VALUES
    (1, 'Gustav Grün', 'Leitung', NULL, 28.00),
    (2, 'Helga Brandt', 'Einkauf', 1, 21.50),
    (3, 'Jonas Keller', 'Verkauf', 2, 15.80),
    (4, 'Mira Sommer', 'Verkauf', 2, 16.20),
    (5, 'Tarik Demir', 'Lager', 1, 17.40),
    (6, 'Lena Vogt', 'Verkauf', 2, 15.80),
    (7, 'Paul Fischer', 'Lager', 5, 14.90),
    (8, 'Sofia Rossi', 'Lieferung', 5, 15.30),
    (9, 'Emil Wagner', 'Lieferung', 5, 15.30),
    (10, 'Nora Lang', 'Aushilfe', 4, 13.50);

-- 120 Kundinnen und Kunden. Jede siebte Person hat keine E-Mail-Adresse angegeben, jede
-- elfte kein Geburtsjahr; Namen und Orte wiederholen sich.
WITH RECURSIVE
    n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 120),
    vornamen(nr, name) AS (VALUES (0, 'Anna'), (1, 'Ben'), (2, 'Clara'), (3, 'David'), (4, 'Elif'),
        (5, 'Felix'), (6, 'Greta'), (7, 'Hannes'), (8, 'Ida'), (9, 'Jan'), (10, 'Karla'), (11, 'Luca'),
        (12, 'Marie'), (13, 'Noah'), (14, 'Olga'), (15, 'Philipp'), (16, 'Rosa'), (17, 'Simon'),
        (18, 'Tanja'), (19, 'Yusuf')),
    nachnamen(nr, name) AS (VALUES (0, 'Albrecht'), (1, 'Bauer'), (2, 'Becker'), (3, 'Dietrich'),
        (4, 'Engel'), (5, 'Frank'), (6, 'Graf'), (7, 'Hahn'), (8, 'Jung'), (9, 'Kaiser'), (10, 'Lorenz'),
        (11, 'Maier'), (12, 'Neumann'), (13, 'Otto'), (14, 'Peters'), (15, 'Roth'), (16, 'Schmitt'),
        (17, 'Seidel'), (18, 'Thiel'), (19, 'Ulrich'), (20, 'Vogel'), (21, 'Winter'), (22, 'Zimmer')),
    orte(nr, name) AS (VALUES (0, 'Freiburg'), (1, 'Emmendingen'), (2, 'Kirchzarten'), (3, 'Freiburg'),
        (4, 'Staufen'), (5, 'Waldkirch'), (6, 'Freiburg'), (7, 'Breisach'), (8, 'Denzlingen'))
INSERT INTO kunden (id, vorname, nachname, ort, email, geburtsjahr, seit)
SELECT i, v.name, z.name, o.name,
       CASE WHEN i % 7 = 0 THEN NULL ELSE lower(v.name) || '.' || lower(z.name) || i || '@example.org' END,
       CASE WHEN i % 11 = 0 THEN NULL ELSE 1946 + (i * 37) % 58 END,
       date('2021-01-04', '+' || ((i * 53) % 1400) || ' days')
FROM n
JOIN vornamen v ON v.nr = i % 20
JOIN nachnamen z ON z.nr = (i * 7) % 23
JOIN orte o ON o.nr = (i * 5) % 9;

-- Eine Kundin hat sich aus Versehen ein zweites Mal angemeldet.
INSERT INTO kunden (id, vorname, nachname, ort, email, geburtsjahr, seit)
SELECT 121, vorname, nachname, ort, email, geburtsjahr, '2024-11-02' FROM kunden WHERE id = 12;

-- 300 Bestellungen aus dem Jahr 2024. Manche Kunden bestellen oft, einige noch nie.
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300)
INSERT INTO bestellungen (id, kunde_id, mitarbeiter_id, datum, status, geliefert_am)
SELECT i, ((i * i) % 113 + (i * 3) % 7) % 115 + 1,
       CASE WHEN i % 13 = 0 THEN NULL ELSE (i * 3) % 7 + 3 END,
       date('2024-01-02', '+' || ((i * 11) % 360) || ' days'),
       CASE WHEN i % 10 = 0 THEN 'storniert' WHEN i % 10 IN (1, 6) THEN 'offen' ELSE 'geliefert' END,
       CASE WHEN i % 10 IN (0, 1, 6) THEN NULL
            ELSE date('2024-01-02', '+' || ((i * 11) % 360 + 1 + i % 3) || ' days') END
FROM n;

-- Jede Bestellung hat eine bis vier Positionen; die Produkte 37 bis 40 kommen nicht vor.
WITH RECURSIVE
    n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300),
    k(j) AS (SELECT 1 UNION ALL SELECT j + 1 FROM k WHERE j < 4)
INSERT INTO positionen (bestellung_id, produkt_id, menge)
SELECT i, (i * 7 + j * 11) % 36 + 1, (i + j * 3) % 5 + 1
FROM n JOIN k ON j <= i % 4 + 1;

-- 150 Bewertungen; bei jeder dritten fehlt der Kommentar.
WITH RECURSIVE
    n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 150),
    texte(nr, text) AS (VALUES (0, 'Sehr frisch!'), (1, 'Gerne wieder.'), (2, 'Etwas teuer.'),
        (3, 'Schmeckt wie früher.'), (4, 'Nicht mehr ganz frisch.'))
INSERT INTO bewertungen (id, kunde_id, produkt_id, sterne, kommentar)
SELECT i, (i * 29) % 115 + 1, (i * 13) % 36 + 1, (i * 3 + i / 4) % 5 + 1,
       CASE WHEN i % 3 = 0 THEN NULL ELSE t.text END
FROM n JOIN texte t ON t.nr = (i * 7) % 5;

-- Ein Überbleibsel: Aktionen, die längst vorbei sind und die niemand mehr braucht.
INSERT INTO alte_aktionen (id, titel, rabatt, bis) VALUES
    (1, 'Frühlingsfest', 10, '2023-04-30'),
    (2, 'Spargelwochen', 15, '2023-06-24'),
    (3, 'Apfeltage', 20, '2023-10-15'),
    (4, 'Adventsmarkt', 10, '2023-12-23');
