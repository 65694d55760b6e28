// The panels of the course as a whole: its data (name, folder, description, picture), its
// texts and help panels, its look.
import { el } from "/static/element.js";
import { datei_knopf } from "./datei_knopf.js";
import { vorschaubild_aus_datei } from "./bild.js";
import { senden } from "./netz.js";
import { app, geaendert } from "./zustand.js";
import { melden } from "/static/dialog.js";
import { textzeile, textbereich, markdown_feld, abschnitt, kopf, knopf } from "./formular.js";

// The builder program's rule for names that become files or folders, for each of `namen`:
// what is wrong ("" for nothing). Without an answer, nothing is said.
async function namensfehler_erfragen(namen) {
  try {
    return (await senden("/namen-pruefen", { namen })).fehler;
  } catch {
    return namen.map(() => "");
  }
}

export function kurs_panel() {
  const k = app.kurs;
  const namensmeldung = el("p", { class: "feldmeldung", "aria-live": "polite", "data-testid": "kursname-meldung" });
  let frage = 0;
  const name_pruefen = async (n) => {
    const nummer = ++frage;
    const fehler = n ? await namensfehler_erfragen([n, `${n}.json`]) : ["", ""];
    if (nummer !== frage) return;
    const text = fehler[0] || fehler[1];
    namensmeldung.className = "feldmeldung" + (text ? " fehler" : "");
    namensmeldung.textContent = text ? `Der Kursname ${text}.` : n ? `Exportiert wird in den Ordner „${n}“ mit der Kursdatei „${n}.json“.` : "";
  };
  const name = textzeile(k, "kurs-name", {
    beschriftung: "Kursname", testid: "kurs-name", platzhalter: "z. B. SQL-Grundlagen",
    hilfe: "Der Name steht über dem Kurs und in der Kursliste. Er wird auch der Name des Kursordners, darf also keines der Zeichen < > : \" / \\ | ? * enthalten und nicht auf Punkt oder Leerzeichen enden, weil Kurse auf jedem System laufen sollen.",
    bei: name_pruefen,
  });
  name.append(namensmeldung);
  name_pruefen(k["kurs-name"]);

  const bild = el("div", { class: "bildfeld" });
  const bild_zeigen = () => {
    const v = k["vorschaubild"];
    bild.replaceChildren(
      typeof v === "string" && v ? el("img", { src: v, alt: "Vorschaubild", class: "vorschaubild" }) : el("div", { class: "bild-leer" }, "Kein Vorschaubild"),
      el("div", { class: "knopfreihe" },
        datei_knopf(v ? "Anderes Bild wählen…" : "Bild wählen…", {
          accept: "image/*", testid: "vorschaubild-datei",
          bei_wahl: async ([datei]) => {
            try {
              k["vorschaubild"] = await vorschaubild_aus_datei(datei);
              geaendert();
              bild_zeigen();
            } catch {
              melden("Bild nicht lesbar", `„${datei.name}“ ist kein Bild, das der Browser öffnen kann.`);
            }
          },
        }),
        v ? knopf("Entfernen", () => { k["vorschaubild"] = ""; geaendert(); bild_zeigen(); }, { klasse: "knopf leise" }) : null),
    );
  };
  bild_zeigen();

  return el("div", { class: "panel" },
    kopf("Kursdaten", "Was Lernende in der Kursliste und über dem Kurs sehen."),
    abschnitt(null,
      name,
      textbereich(k, "kurz-beschreibung", { beschriftung: "Kurzbeschreibung", zeilen: 3, testid: "kurz-beschreibung", hilfe: "Ein, zwei Sätze für die Kursliste, ohne Formatierung." }),
      el("div", { class: "feld" }, el("span", { class: "beschriftung" }, "Vorschaubild"), bild,
        el("p", { class: "hilfe" }, "Erscheint in der Kursliste. Große Bilder werden auf 640 Pixel Breite verkleinert, damit die Kursdatei klein bleibt."))),
    abschnitt("Über die Datenbank",
      markdown_feld(k, "db-erklaerung", { beschriftung: "Erklärung der Datenbank", testid: "db-erklaerung", hilfe: "Was die Tabellen bedeuten; die Lernenden können es jederzeit aufrufen." })),
    abschnitt("Lizenz",
      markdown_feld(k, "lizenztext", { beschriftung: "Lizenztext", zeilen: 3, testid: "lizenztext", hilfe: "Unter welchen Bedingungen der Kursinhalt genutzt werden darf." })),
  );
}

export function texte_panel() {
  const k = app.kurs;
  return el("div", { class: "panel" },
    kopf("Hilfetexte", "Nachschlagetexte, die die Lernenden im Kurs jederzeit öffnen können."),
    abschnitt(null, markdown_feld(k, "sql-hilfe", { beschriftung: "SQL-Hilfe", zeilen: 10, testid: "sql-hilfe", hilfe: "Zum Beispiel die wichtigsten Befehle mit kurzen Beispielen." })),
    abschnitt(null, markdown_feld(k, "erd-hilfe", { beschriftung: "Hilfe zu ER-Diagrammen", zeilen: 10, testid: "erd-hilfe", hilfe: "Wie man ein ER-Diagramm in Mermaid schreibt, etwa: erDiagram, KUNDE ||--o{ BESTELLUNG : gibt_auf" })),
  );
}

export function aussehen_panel() {
  const k = app.kurs;
  return el("div", { class: "panel" },
    kopf("Aussehen", "Eigene Stilregeln (CSS) für die Kursseite."),
    abschnitt(null,
      textbereich(k, "custom-css", {
        beschriftung: "Eigenes CSS", zeilen: 16, klasse: "code", testid: "custom-css",
        platzhalter: "h1 { color: #1d4ed8; }",
        hilfe: "Der Kursspieler entfernt die Zeilenumbrüche. Schreiben Sie Kommentare deshalb als /* … */, nie als // …",
      })),
  );
}
