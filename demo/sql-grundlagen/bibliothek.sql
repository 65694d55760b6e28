-- Die Stadtbibliothek: Autorinnen und Autoren, Bücher, Mitglieder und Ausleihen.
PRAGMA foreign_keys = ON;

CREATE TABLE autoren (
    id INTEGER PRIMARY KEY,
    name TEXT NOT NULL,
    land TEXT
);

CREATE TABLE buecher (
    id INTEGER PRIMARY KEY,
    titel TEXT NOT NULL,
    jahr INTEGER,
    seiten INTEGER,
    autor_id INTEGER REFERENCES autoren(id)
);

CREATE TABLE mitglieder (
    id INTEGER PRIMARY KEY,
    name TEXT NOT NULL,
    email TEXT UNIQUE,
    seit DATE
);

CREATE TABLE ausleihen (
    id INTEGER PRIMARY KEY,
    buch_id INTEGER NOT NULL REFERENCES buecher(id),
    mitglied_id INTEGER NOT NULL REFERENCES mitglieder(id),
    ausgeliehen DATE NOT NULL,
    zurueck DATE
);

INSERT INTO autoren (id, name, land) VALUES
    (1, 'Astrid Lindgren', 'Schweden'),
    (2, 'Michael Ende', 'Deutschland'),
    (3, 'Christine Nöstlinger', 'Österreich'),
    (4, 'Cornelia Funke', 'Deutschland'),
    (5, 'Erich Kästner', 'Deutschland');

INSERT INTO buecher (id, titel, jahr, seiten, autor_id) VALUES
    (1, 'Pippi Langstrumpf', 1945, 160, 1),
    (2, 'Ronja Räubertochter', 1981, 240, 1),
    (3, 'Momo', 1973, 304, 2),
    (4, 'Die unendliche Geschichte', 1979, 428, 2),
    (5, 'Jim Knopf und Lukas der Lokomotivführer', 1960, 272, 2),
    (6, 'Konrad oder Das Kind aus der Konservenbüchse', 1975, 144, 3),
    (7, 'Tintenherz', 2003, 576, 4),
    (8, 'Herr der Diebe', 2000, 400, 4),
    (9, 'Emil und die Detektive', 1929, 192, 5),
    (10, 'Das fliegende Klassenzimmer', 1933, 176, 5);

INSERT INTO mitglieder (id, name, email, seit) VALUES
    (1, 'Lea Hoffmann', 'lea.hoffmann@example.org', '2021-03-14'),
    (2, 'Jonas Weber', 'jonas.weber@example.org', '2022-09-01'),
    (3, 'Mia Schulz', 'mia@example.org', '2023-01-20'),
    (4, 'Ben Yılmaz', 'ben.yilmaz@example.org', '2024-05-08');

INSERT INTO ausleihen (id, buch_id, mitglied_id, ausgeliehen, zurueck) VALUES
    (1, 3, 1, '2024-10-02', '2024-10-20'),
    (2, 7, 2, '2024-11-11', NULL),
    (3, 9, 3, '2024-11-15', '2024-12-01'),
    (4, 1, 4, '2024-12-03', NULL),
    (5, 4, 1, '2025-01-07', NULL);
