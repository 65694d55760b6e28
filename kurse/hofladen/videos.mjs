// The course's short videos as slides with a spoken text each; scripts/videos_machen turns
// every slide into a picture and speech and joins them into one WebM file per video.
// `code` is shown as a block of SQL, `punkte` as a list; `sprache` is what the voice says.

export const videos = {
  "erste-abfrage.webm": [
    {
      titel: "Willkommen im Hofladen Grünkorb",
      punkte: ["Obst, Gemüse, Käse und Brot aus der Region", "Eine Datenbank mit acht Tabellen", "Du fragst sie mit SQL ab"],
      sprache: "Willkommen im Hofladen Grünkorb. In diesem Kurs lernst du SQL, die Sprache, mit der man Datenbanken befragt. Die Datenbank des Hofladens hat acht Tabellen: Produkte, Kunden, Bestellungen und noch einige mehr.",
    },
    {
      titel: "Eine Tabelle: Zeilen und Spalten",
      tabelle: [["id", "name", "preis"], ["1", "Äpfel Elstar", "2.99"], ["2", "Birnen Williams", "3.49"], ["3", "Kirschen", "6.90"]],
      sprache: "Eine Tabelle besteht aus Zeilen und Spalten. Jede Zeile der Tabelle Produkte ist ein Produkt. Jede Spalte ist eine Eigenschaft, zum Beispiel der Name oder der Preis.",
    },
    {
      titel: "Deine erste Abfrage",
      code: "SELECT *\nFROM produkte;",
      sprache: "Eine Abfrage beginnt mit SELECT. Dahinter steht, welche Spalten du sehen willst. Der Stern bedeutet: alle Spalten. Nach FROM steht die Tabelle. Das Semikolon beendet die Anweisung.",
    },
    {
      titel: "Nur bestimmte Spalten",
      code: "SELECT name, preis\nFROM produkte;",
      sprache: "Willst du nur einige Spalten sehen, schreibst du ihre Namen durch Komma getrennt hinter SELECT. Probier es gleich aus: Schreib die Abfrage in den Editor und drück Steuerung und Enter.",
    },
  ],
  "where.webm": [
    {
      titel: "Zeilen filtern mit WHERE",
      code: "SELECT name, preis\nFROM produkte\nWHERE preis < 2;",
      sprache: "Meist willst du nicht alle Zeilen sehen. Mit WHERE sagst du, welche Zeilen ins Ergebnis kommen. Hier sind es alle Produkte, die weniger als zwei Euro kosten.",
    },
    {
      titel: "Vergleichen",
      punkte: ["=   gleich", "<>   ungleich", "<  >  <=  >=", "Texte in 'einfachen Anführungszeichen'"],
      sprache: "Zum Vergleichen gibt es das Gleichheitszeichen, ungleich, kleiner und größer. Texte schreibst du in einfache Anführungszeichen, zum Beispiel den Ort Staufen.",
    },
    {
      titel: "Bedingungen verknüpfen",
      code: "WHERE (kategorie_id = 1 OR kategorie_id = 2)\n  AND preis < 3",
      sprache: "Mit AND müssen beide Bedingungen stimmen, mit OR reicht eine. Achtung: AND bindet stärker als OR. Setze deshalb Klammern, wenn du beides mischst.",
    },
    {
      titel: "Leere Werte: NULL",
      code: "WHERE email IS NULL",
      sprache: "Fehlt ein Wert, steht in der Tabelle NULL. NULL ist mit nichts gleich, nicht einmal mit NULL. Leere Werte findest du deshalb nur mit IS NULL.",
    },
  ],
  "gruppieren.webm": [
    {
      titel: "Zählen und zusammenfassen",
      code: "SELECT COUNT(*)\nFROM kunden;",
      sprache: "Oft fragt man nicht nach einzelnen Zeilen, sondern nach einer Zahl. COUNT zählt Zeilen. Daneben gibt es SUM für die Summe, AVG für den Durchschnitt, MIN und MAX.",
    },
    {
      titel: "Gruppen bilden",
      code: "SELECT kategorie_id, COUNT(*)\nFROM produkte\nGROUP BY kategorie_id;",
      sprache: "Mit GROUP BY rechnest du für jede Gruppe einzeln. Hier zählt die Abfrage die Produkte jeder Kategorie. Jede Spalte im SELECT, die nicht gezählt oder summiert wird, gehört ins GROUP BY.",
    },
    {
      titel: "Gruppen filtern mit HAVING",
      code: "GROUP BY produkt_id\nHAVING SUM(menge) > 70",
      sprache: "WHERE filtert Zeilen, bevor gruppiert wird. HAVING filtert die Gruppen danach, zum Beispiel alle Produkte, von denen insgesamt mehr als siebzig Stück bestellt wurden.",
    },
  ],
};
