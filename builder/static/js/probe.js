// Trying the course's SQL in the page, before an export: the script builds a database in the
// browser (SQLite compiled to WebAssembly), and a task's queries run against it the way the
// runner runs them, so an author sees a typo in a solution before a learner does.
import { h } from "./dom.js";
import { stuecke, CREATE_TESTS } from "./modell.js";

let sqlite_laden = null;
const sqlite = () => (sqlite_laden ??= import("/static/vendor/sqlite.js").then(({ default: init }) => init()));

function bytes_aus_data_url(url) {
  const roh = atob(url.slice(url.indexOf("base64,") + 7));
  const b = new Uint8Array(roh.length);
  for (let i = 0; i < roh.length; i++) b[i] = roh.charCodeAt(i);
  return b;
}

// A fresh course database as the runner would first build it: the ready file when the course
// has one (the runner then never runs the script), else the script run as one piece.
export async function kurs_datenbank(skript_text, db_datei) {
  const SQL = await sqlite();
  if (db_datei) {
    const bytes = db_datei.datei ? new Uint8Array(await db_datei.datei.arrayBuffer()) : bytes_aus_data_url(db_datei.data_url);
    return { db: new SQL.Database(bytes), quelle: "datei" };
  }
  const db = new SQL.Database();
  try {
    db.exec(skript_text ?? "");
  } catch (f) {
    db.close();
    return { fehler: String(f.message ?? f), quelle: "skript" };
  }
  return { db, quelle: "skript" };
}

// Runs `text` statement by statement; the result lists of every statement, and the error of
// the statement that failed, if one did.
export function ausfuehren(db, text) {
  const listen = [];
  for (const stueck of stuecke(text)) {
    try {
      // Prepared rather than exec'd: exec drops the column names of a result without rows.
      const anweisung = db.prepare(stueck);
      const liste = { spalten: anweisung.getColumnNames(), zeilen: [] };
      while (anweisung.step()) liste.zeilen.push(anweisung.get());
      anweisung.free();
      listen.push(liste);
    } catch (f) {
      return { listen, fehler: String(f.message ?? f), bei: stueck };
    }
  }
  return { listen, fehler: null };
}

// What the runner's checker holds after a failed run: one empty row list, no column names.
const als_lauf = (r) => (r.fehler ? { listen: [{ spalten: [], zeilen: [] }], fehler: r.fehler } : r);

// Values compare as the checker compares them: numbers by value, texts exactly, null only with
// null, bytes by content, and never across kinds.
function schluessel(zeile) {
  return JSON.stringify(zeile.map((w) => (w === null ? ["n"] : w instanceof Uint8Array ? ["b", [...w]] : [typeof w, w])));
}

// The verdict of the runner's checker for task `a`, its queries run on `db` after the learner's
// run `lern`. Each entry: {titel, ok, ergebnis?, fehler?, hinweis?}.
export function urteil(a, db, lern) {
  const typ = a["sql-typ"];
  if (typ === "SELECT") {
    const loesung = als_lauf(ausfuehren(db, a["sql-loesung"]));
    const l = loesung.listen.at(-1);
    if (!l) return [{ titel: "Musterlösung", ok: false, fehler: "Die Musterlösung enthält keine Anweisung." }];
    const eigen = lern.listen.at(-1);
    if (!eigen) return [{ titel: "Musterlösung", ok: false, ergebnis: l, fehler: loesung.fehler, hinweis: "Ohne eine Anweisung der Lernenden gilt die Aufgabe als nicht gelöst." }];
    let ok;
    if (String(a["sql-loesung"]).toLowerCase().includes("order by")) {
      ok = eigen.zeilen.length === l.zeilen.length && eigen.zeilen.every((z, i) => schluessel(z) === schluessel(l.zeilen[i]));
    } else {
      const menge = (zs) => new Set(zs.map(schluessel));
      const m1 = menge(eigen.zeilen);
      const m2 = menge(l.zeilen);
      ok = eigen.zeilen.length === l.zeilen.length && m1.size === m2.size && [...m1].every((k) => m2.has(k));
    }
    const zahlen = `Spaltenzahl ${eigen.spalten.length === l.spalten.length ? "gleich" : "verschieden"}, Zeilenzahl ${eigen.zeilen.length === l.zeilen.length ? "gleich" : "verschieden"}.`;
    return [{ titel: "Musterlösung", ok, ergebnis: l, fehler: loesung.fehler, hinweis: zahlen }];
  }
  if (typ === "INSERT" || typ === "DELETE" || typ === "UPDATE") {
    const t = als_lauf(ausfuehren(db, a["test-abfrage"]));
    let ok;
    if (typ === "INSERT") ok = !t.fehler && t.listen.every((l) => l.zeilen.length > 0);
    else if (typ === "DELETE") ok = t.fehler ? true : t.listen.every((l) => l.zeilen.length === 0);
    else ok = t.fehler ? true : t.listen.every((l) => l.zeilen.every((z) => z.every((w) => w === 1)));
    const hinweis = t.fehler && typ !== "INSERT" ? "Eine Testabfrage, die abbricht, wertet der Kursspieler bei dieser Art als bestanden. Korrigieren Sie sie." : undefined;
    return [{ titel: "Testabfrage", ok, ergebnis: t.listen.at(-1), fehler: t.fehler, hinweis }];
  }
  if (typ === "CREATE TABLE") {
    return CREATE_TESTS.map(([k, titel]) => {
      const t = als_lauf(ausfuehren(db, a[k]));
      return { titel: `Test: ${titel}`, ok: !t.fehler && t.listen.every((l) => l.zeilen.length > 0), ergebnis: t.listen.at(-1), fehler: t.fehler };
    });
  }
  return [];
}

export function tabellen(db) {
  const r = db.exec("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY name");
  return r.length ? r[0].values.map((z) => z[0]) : [];
}

const ZEIGEN = 12;

function wert_text(w) {
  if (w === null) return "NULL";
  if (w instanceof Uint8Array) return `(${w.length} Bytes)`;
  return String(w);
}

export function ergebnis_tabelle(liste) {
  if (!liste.spalten.length) return h("p", { class: "leer" }, "Keine Spalten (die Anweisung liefert keine Zeilen).");
  const zeilen = liste.zeilen.slice(0, ZEIGEN);
  return h("div", { class: "probe-tabelle" },
    h("table", {},
      h("thead", {}, h("tr", {}, liste.spalten.map((s) => h("th", {}, s)))),
      h("tbody", {}, zeilen.map((z) => h("tr", {}, z.map((w) => h("td", { class: w === null ? "null" : null }, wert_text(w))))))),
    h("p", { class: "hilfe" }, liste.zeilen.length === 0 ? "Keine Zeilen."
      : liste.zeilen.length > ZEIGEN ? `${ZEIGEN} von ${liste.zeilen.length} Zeilen.` : `${liste.zeilen.length} ${liste.zeilen.length === 1 ? "Zeile" : "Zeilen"}.`));
}
