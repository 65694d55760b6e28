// The class overview: the progress reports learners handed in (HTML files written by the
// course runner) and course folders of the start folder with their progress store, side by
// side as a table of tasks × learners. Reports are read in this page; folders through the
// builder program on this computer. Nothing leaves the computer: the table is printed from the
// page and saved as CSV by the page itself (a download), for a spreadsheet.
import { el, leeren } from "/static/element.js";
import { datei_knopf } from "./datei_knopf.js";
import { senden } from "./netz.js";
import { app, ist_windows } from "./zustand.js";

const lernende = [];  // {name, bericht}
let auswahl = null;   // {lernender, zeile}

// A report carries its data as JSON in an escaped attribute; a parsed document runs nothing.
export function bericht_lesen(html) {
  const dok = new DOMParser().parseFromString(html, "text/html");
  const text = dok.getElementById("fortschritt-daten")?.getAttribute("data-bericht");
  if (!text) throw new Error("Diese Datei ist kein Fortschrittsbericht des Kursspielers.");
  const bericht = JSON.parse(text);
  if (!Array.isArray(bericht?.levels)) throw new Error("Der Bericht ist unvollständig.");
  return bericht;
}

function aufgaben(bericht) {
  return bericht.levels.flatMap((l, li) => l.aufgaben.map((a) => ({ ...a, level: li, level_titel: l.titel })));
}

// A task is the same in two sources when both give it the same id; where one of them has none
// (a course without ids, a report written before them), its number decides, as it always did.
const dieselbe = (a, z) => (a.aufgaben_id && z.aufgaben_id ? a.aufgaben_id === z.aufgaben_id : a.nr === z.nr);
const finden = (bericht, z) => aufgaben(bericht).find((a) => dieselbe(a, z));

// The rows of a course's table: the tasks of its first source, then any task with an id that
// only a later source has (the course gained it since).
function zeilen_von(nummern) {
  const zeilen = aufgaben(lernende[nummern[0]].bericht);
  for (const i of nummern.slice(1))
    for (const a of aufgaben(lernende[i].bericht))
      if (a.aufgaben_id && !zeilen.some((z) => dieselbe(a, z))) zeilen.push(a);
  return zeilen;
}

// A task that nothing judges (a text answer, say) carries "beantwortet" instead of a verdict;
// reports written before that have no such key and show every task as judged.
const offen_gefragt = (a) => a?.geloest === false && "beantwortet" in a;
const stand = (a) => (a?.geloest === true ? "ja" : offen_gefragt(a) ? (a.beantwortet === true ? "ja" : "offen") : a?.geloest === false ? "nein" : "offen");
const marke = (a) => (stand(a) === "ja" ? "✓" : stand(a) === "nein" ? "✗" : "–");
const marken_text = (a) => (a?.geloest === true ? "gelöst" : offen_gefragt(a) ? (a.beantwortet === true ? "beantwortet" : "noch nicht beantwortet")
  : a?.geloest === false ? "nicht gelöst" : "unbekannt");

const zeilen_titel = (z) => `${z.nr}. ${z.titel ?? `Aufgabe ${z.nr}`}`;
// A store without solved marks gives no count, only the marks "–".
const mit_marken = (bericht) => aufgaben(bericht).some((a) => typeof a.geloest === "boolean");

// A text as one field of a CSV line: quoted where it holds the separator, a quote or a line
// break, its quotes doubled. Names and titles come from learners' reports: one that begins like a
// formula (=, +, -, @, a tab or CR) gets a leading apostrophe, so a spreadsheet shows it as text
// instead of computing it (=HYPERLINK(...) would otherwise be a link the teacher is led to click).
export function csv_feld(wert) {
  const roh = String(wert ?? "");
  const text = /^[=+\-@\t\r]/.test(roh) ? `'${roh}` : roh;
  return /[;"\r\n]/.test(text) ? `"${text.replaceAll('"', '""')}"` : text;
}

// The file as spreadsheets in German settings open it: UTF-8 with a byte-order mark (else
// umlauts come out garbled), semicolons between fields, CR LF after each line.
export function csv_text(tabelle) {
  return "\uFEFF" + tabelle.map((zeile) => zeile.map(csv_feld).join(";") + "\r\n").join("");
}

// One row per learner, one column per task of the course's table, then the count solved.
function csv_tabelle(nummern) {
  const zeilen = zeilen_von(nummern);
  return [["Lernende", ...zeilen.map(zeilen_titel), "Gelöst"],
    ...nummern.map((i) => {
      const { name, bericht } = lernende[i];
      const werte = zeilen.map((z) => {
        const a = finden(bericht, z);
        return a?.geloest === true ? "gelöst" : offen_gefragt(a) && a.beantwortet === true ? "beantwortet" : "";
      });
      return [name, ...werte, mit_marken(bericht) ? String(werte.filter((w) => w === "gelöst").length) : ""];
    })];
}

function csv_speichern(titel, nummern) {
  const url = URL.createObjectURL(new Blob([csv_text(csv_tabelle(nummern))], { type: "text/csv;charset=utf-8" }));
  const a = el("a", { href: url, download: `Klassenübersicht ${titel.replace(/[<>:"/\\|?*\u0000-\u001f]/g, "_")}.csv` });
  document.body.append(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(url), 1000);
}

function teil(titel, wert, code) {
  if (wert === undefined) return null;
  const leer = wert == null || (typeof wert === "string" && !wert.trim()) || (Array.isArray(wert) && !wert.length);
  return el("div", { class: "feld" },
    el("span", { class: "beschriftung" }, titel),
    leer ? el("p", { class: "hinweis" }, "nichts eingegeben")
      : Array.isArray(wert) ? el("ul", {}, wert.map((w) => el("li", {}, String(w))))
        : el(code ? "pre" : "p", { class: code ? "code-block" : "antwort-text" }, String(wert)));
}

function einzelheiten(wurzel) {
  if (!auswahl) return wurzel.replaceChildren();
  const l = lernende[auswahl.lernender];
  const a = finden(l.bericht, auswahl.zeile);
  const nr = a?.nr ?? auswahl.zeile.nr;
  leeren(wurzel, el("section", { class: "karte klassen-einzelheiten", "data-testid": "klassen-einzelheiten" },
    el("h3", {}, `${l.name} · Aufgabe ${nr}${a?.titel ? ` „${a.titel}“` : ""}: ${marken_text(a)}`),
    a ? [teil("Letzte SQL-Anweisung", a.sql, true), teil("Textantwort", a.text), teil("Antwort im Quiz", a.quiz),
      teil("Angekreuzt im Quiz", a.mc), teil("ER-Diagramm (Mermaid)", a.erd, true)]
      : el("p", { class: "hinweis" }, "Diese Aufgabe kommt im Bericht nicht vor.")));
}

// One table per course: reports of different courses do not share task numbers.
function tabellen(ziel, details) {
  const kurse = new Map();
  lernende.forEach((l, i) => {
    const titel = l.bericht.kurs ?? "Kurs ohne Titel";
    if (!kurse.has(titel)) kurse.set(titel, []);
    kurse.get(titel).push(i);
  });
  leeren(ziel, [...kurse].map(([titel, nummern]) => {
    const zeilen = zeilen_von(nummern);
    const summe = (i) => {
      const liste = aufgaben(lernende[i].bericht);
      return mit_marken(lernende[i].bericht)
        ? `${liste.filter((a) => a.geloest === true).length}/${liste.filter((a) => !offen_gefragt(a)).length} gelöst` : "–";
    };
    return el("section", { class: "karte klassen-kurs" },
      el("h3", {}, titel),
      el("div", { class: "knopfreihe" },
        el("button", { type: "button", class: "knopf klein", "data-testid": "klassen-csv", onclick: () => csv_speichern(titel, nummern) }, "Als CSV speichern")),
      nummern.length > 1 ? el("p", { class: "hinweis", "data-testid": "klassen-titelquelle" },
        `Aufgabentitel und Reihenfolge aus „${lernende[nummern[0]].name}“; Aufgaben mit Aufgaben-ID werden über diese zugeordnet, andere über ihre Nummer.`) : null,
      el("div", { class: "klassen-rahmen" }, el("table", { class: "klassen-tabelle", "data-testid": "klassen-tabelle" },
        el("thead", {}, el("tr", {}, el("th", { scope: "col" }, "Aufgabe"),
          nummern.map((i) => el("th", { scope: "col" }, lernende[i].name, el("span", { class: "summe" }, summe(i)))))),
        el("tbody", {}, zeilen.map((z) => el("tr", {},
          el("th", { scope: "row" }, zeilen_titel(z)),
          nummern.map((i) => {
            const a = finden(lernende[i].bericht, z);
            const gewaehlt = auswahl?.lernender === i && dieselbe(auswahl.zeile, z);
            return el("td", {},
              el("button", {
                type: "button", class: `klassen-zelle stand-${stand(a)}${gewaehlt ? " aktiv" : ""}`,
                "aria-label": `${lernende[i].name}, Aufgabe ${z.nr}: ${marken_text(a)}`, "aria-pressed": String(gewaehlt),
                onclick: () => { auswahl = { lernender: i, zeile: z }; tabellen(ziel, details); einzelheiten(details); },
              }, marke(a), a?.sql?.trim() ? el("span", { class: "sql-zeichen", "aria-hidden": "true" }, "SQL") : null));
          })))))));
  }));
}

export function klassen_uebersicht(wurzel, { zurueck }) {
  const meldung = el("p", { class: "feldmeldung", role: "status", "aria-live": "polite", "data-testid": "klassen-meldung" });
  const ziel = el("div", { class: "klassen-tabellen" });
  const details = el("div", {});
  const zeigen = () => { tabellen(ziel, details); einzelheiten(details); };

  async function berichte(dateien) {
    const fehler = [];
    for (const datei of dateien) {
      try {
        const bericht = bericht_lesen(await datei.text());
        lernende.push({ name: bericht.lernender?.trim() || datei.name.replace(/\.html?$/i, ""), bericht });
      } catch (f) {
        fehler.push(`${datei.name}: ${f.message}`);
      }
    }
    meldung.textContent = fehler.join(" ");
    zeigen();
  }

  async function ordner(name) {
    try {
      const antwort = await senden("/fortschritt-laden", { ordner: name });
      if (!antwort.success) throw new Error(antwort.fehler);
      lernende.push({ name, bericht: antwort.bericht });
      meldung.textContent = antwort.bericht.fortschritt_gespeichert ? "" : `Im Ordner „${name}“ ist noch kein Fortschritt gespeichert.`;
    } catch (f) {
      meldung.textContent = `${name}: ${f.message}`;
    }
    zeigen();
  }

  const ordner_wahl = !ist_windows() && app.ordner_liste.length
    ? el("div", { class: "knopfreihe" }, el("span", {}, "Kursordner im Startordner:"),
      app.ordner_liste.map((e) => el("button", { type: "button", class: "knopf klein", "data-testid": `klasse-ordner-${e.base_path}`, onclick: () => ordner(e.base_path) }, e.base_path)))
    : null;

  leeren(wurzel, el("main", { class: "start klassen" },
    el("div", { class: "start-kopf" },
      el("h1", {}, "Klassenübersicht"),
      el("p", {}, "Öffnen Sie die Fortschrittsberichte Ihrer Lernenden (HTML-Dateien aus dem Kursspieler) oder Kursordner mit gespeichertem Fortschritt. Ein Klick auf ein Feld zeigt die Eingaben. Alles bleibt auf diesem Computer.")),
    el("section", { class: "karte" },
      el("div", { class: "knopfreihe" },
        datei_knopf("Berichte öffnen…", { accept: ".html,.htm,text/html", mehrere: true, klasse: "knopf haupt", bei_wahl: berichte, testid: "klassen-berichte" }),
        el("button", { type: "button", class: "knopf", onclick: () => { lernende.length = 0; auswahl = null; zeigen(); } }, "Leeren"),
        el("button", { type: "button", class: "knopf", "data-testid": "klassen-drucken", onclick: () => print() }, "Drucken …")),
      ordner_wahl, meldung),
    ziel, details,
    el("p", { class: "zurueck" }, el("button", { type: "button", class: "knopf leise", onclick: zurueck }, "Zurück"))));
  zeigen();
}
