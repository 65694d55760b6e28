// The course as the page holds it, and every rule about it that does not need the DOM:
// new records, the input keys of a task, level numbers, the names the export sends and the
// check before an export. The course object is the course file's top-level object itself, so
// keys the page does not know stay where they are and go back to the server unchanged.

// What learners entered, which the runner keeps in a task record; never carried to another task.
export const LERNSTAND = ["verstanden", "notizen", "mc-antworten", "quiz-nutzereingabe", "quiz-antwort-liste"];

const leer = (t) => typeof t !== "string" || t.trim() === "";

export const SQL_TYPEN = ["SELECT", "INSERT", "DELETE", "UPDATE", "CREATE TABLE"];

export const CREATE_TESTS = [
  ["test-create1", "Tabelle"],
  ["test-create2", "Attribute"],
  ["test-create3", "Primärschlüssel"],
  ["test-create4", "Fremdschlüssel"],
];

// Top-level keys the runner needs as text; a course lacking one does not open there.
const TEXT_OBEN = ["custom-css", "db-name", "sql-skript"];

// Statements a CREATE TABLE task's table must accept, and ones a rule of it must refuse: a check
// by behaviour, which the four test queries (reading the catalogue) cannot give. Optional.
export const CREATE_VERHALTEN = [
  ["test-annehmen", "Anweisungen, die die Tabelle annehmen muss"],
  ["test-abweisen", "Anweisungen, die eine Regel der Tabelle abweisen muss"],
];

const SQL_SCHLUESSEL = ["sql-nutzereingabe", "sql-typ", "sql-test", "sql-loesung", "test-abfrage",
  ...CREATE_TESTS.map(([k]) => k), ...CREATE_VERHALTEN.map(([k]) => k)];
const QUIZ_SCHLUESSEL = ["quiz-art", "quiz-frage", "quiz-loesungen", "quiz-falsche-antworten"];

export function neuer_kurs() {
  const kurs = {
    "kurs-name": "",
    "kurz-beschreibung": "",
    "vorschaubild": "",
    "db-erklaerung": "",
    "lizenztext": "",
    "sql-hilfe": "",
    "erd-hilfe": "",
    "custom-css": "",
    "db-name": "",
    "sql-skript": "",
    "levels": [neues_level(1)],
  };
  kurs.levels[0].aufgaben.push(neue_aufgabe());
  level_nummern_setzen(kurs);
  return kurs;
}

export function neues_level(nr) {
  return { "titel": nr === 1 ? "Einstieg" : "", "beschreibung": "", "aufgaben": [] };
}

// A task's id, which the runner's progress follows when the task moves: 8 random base-36
// characters, unique within a course by chance and made sure of by ids_vergeben.
export function neue_id() {
  const zufall = crypto.getRandomValues(new Uint8Array(8));
  return Array.from(zufall, (b) => (b % 36).toString(36)).join("");
}

// Every task of `kurs` without an id of its own, or with one another task holds first, gets a
// new one; the others keep theirs through every edit and export.
export function ids_vergeben(kurs) {
  const vergeben = new Set();
  for (const a of alle_aufgaben(kurs)) {
    let id = a["aufgaben-id"];
    if (typeof id !== "string" || !id || vergeben.has(id)) {
      do id = neue_id(); while (vergeben.has(id));
      a["aufgaben-id"] = id;
    }
    vergeben.add(id);
  }
}

// Most tasks of an SQL course ask for a judged query, so a new task starts as one.
export function neue_aufgabe() {
  const a = {
    "aufgaben-id": neue_id(),
    "titel": "",
    "text": "",
    "videos": [],
    "level-nr": 1,
    "sql-nutzereingabe": "",
    "sql-typ": "SELECT",
    "sql-test": true,
    "sql-loesung": "",
  };
  test_setzen(a, true);
  return a;
}

// Makes a loaded course safe to edit without changing what it means: lists where lists are
// needed, and the top-level keys the runner cannot do without. Returns notes for the author.
export function kurs_vorbereiten(kurs) {
  const notizen = [];
  if (!Array.isArray(kurs.levels)) {
    kurs.levels = [];
    notizen.push("Die Kursdatei hatte keine Levelliste; sie wurde neu angelegt.");
  }
  kurs.levels.forEach((level, i) => {
    if (!Array.isArray(level.aufgaben)) {
      level.aufgaben = [];
      notizen.push(`Level ${i + 1} hatte keine Aufgabenliste; sie wurde neu angelegt.`);
    }
  });
  for (const k of TEXT_OBEN) {
    if (!Object.hasOwn(kurs, k)) kurs[k] = "";
    else if (typeof kurs[k] !== "string") {
      notizen.push(`„${k}“ war kein Text und wurde geleert.`);
      kurs[k] = "";
    }
  }
  for (const k of ["sql-hilfe", "erd-hilfe"]) {
    if (!Object.hasOwn(kurs, k)) kurs[k] = "";
  }
  level_nummern_setzen(kurs);
  ids_vergeben(kurs);
  return notizen;
}

export function alle_aufgaben(kurs) {
  return kurs.levels.flatMap((l) => l.aufgaben);
}

export function level_nummern_setzen(kurs) {
  kurs.levels.forEach((level, i) => {
    for (const a of level.aufgaben) a["level-nr"] = i + 1;
  });
}

export const hat_sql = (a) => Object.hasOwn(a, "sql-nutzereingabe");
export const hat_text = (a) => Object.hasOwn(a, "text-nutzereingabe");
export const hat_erd = (a) => Object.hasOwn(a, "erd-nutzereingabe");
export const quiz_art = (a) => (a["quiz-art"] === "multiple-choice" || a["quiz-art"] === "freies-quiz" ? a["quiz-art"] : "");
// Whether a task asks for a check is the runner's rule, decided by the builder program for
// loaded values ("/test-verlangt"); the page sets only true or false itself.
const test_an = new WeakMap();
export const test_setzen = (a, an) => test_an.set(a, !!an);
export const test_gewuenscht = (a) => test_an.get(a) === true;
export const wird_geprueft = (a) => hat_sql(a) && test_gewuenscht(a);

// Keys switched off are kept aside per task, so switching an input on again brings back what
// the author had written.
const ablage = new WeakMap();

function beiseite(a, schluessel) {
  const alt = ablage.get(a) ?? {};
  for (const k of schluessel) {
    if (Object.hasOwn(a, k)) {
      alt[k] = a[k];
      delete a[k];
    }
  }
  ablage.set(a, alt);
}

function zurueck(a, k, vorgabe) {
  const alt = ablage.get(a);
  if (alt && Object.hasOwn(alt, k)) {
    a[k] = alt[k];
    delete alt[k];
  } else if (!Object.hasOwn(a, k)) {
    a[k] = vorgabe;
  }
}

export function sql_setzen(a, an) {
  if (!an) return beiseite(a, SQL_SCHLUESSEL);
  zurueck(a, "sql-nutzereingabe", "");
  zurueck(a, "sql-typ", "SELECT");
  if (!Object.hasOwn(a, "sql-test") && !Object.hasOwn(ablage.get(a) ?? {}, "sql-test")) test_setzen(a, true);
  zurueck(a, "sql-test", true);
  for (const k of SQL_SCHLUESSEL.slice(3)) {
    if (Object.hasOwn(ablage.get(a) ?? {}, k)) zurueck(a, k, "");
  }
  pruefschluessel_setzen(a);
}

// Only the check keys of the chosen statement kind are written, each with its text kept aside
// when the kind changes. A solution stays with every kind: besides judging a SELECT, it is
// what the check before an export and the trial run "wie nach den vorigen Aufgaben" run to
// bring the database into the state later tasks expect (the runner reads it only for SELECT).
export function pruefschluessel_setzen(a) {
  const noetig = pruefschluessel(a["sql-typ"]);
  const freiwillig = a["sql-typ"] === "CREATE TABLE" ? CREATE_VERHALTEN.map(([k]) => k) : [];
  const fremd = SQL_SCHLUESSEL.slice(4).filter((k) => !noetig.includes(k) && !freiwillig.includes(k));
  if (wird_geprueft(a)) {
    // An empty solution is no solution: a kind that does not need one carries none.
    beiseite(a, noetig.includes("sql-loesung") || !leer(a["sql-loesung"]) ? fremd : [...fremd, "sql-loesung"]);
    for (const k of noetig) zurueck(a, k, "");
    for (const k of freiwillig) if (Object.hasOwn(ablage.get(a) ?? {}, k)) zurueck(a, k, "");
  }
}

export function pruefschluessel(typ) {
  if (typ === "SELECT") return ["sql-loesung"];
  if (typ === "INSERT" || typ === "DELETE" || typ === "UPDATE") return ["test-abfrage"];
  if (typ === "CREATE TABLE") return CREATE_TESTS.map(([k]) => k);
  return [];
}

// The model answer belongs to the text answer and goes aside with it.
export function text_setzen(a, an) {
  if (!an) return beiseite(a, ["text-nutzereingabe", "text-musterantwort"]);
  zurueck(a, "text-nutzereingabe", "");
  if (Object.hasOwn(ablage.get(a) ?? {}, "text-musterantwort")) zurueck(a, "text-musterantwort", "");
}

export function erd_setzen(a, an) {
  if (an) zurueck(a, "erd-nutzereingabe", "erDiagram\n");
  else beiseite(a, ["erd-nutzereingabe"]);
}

export function quiz_setzen(a, art) {
  if (art === "") return beiseite(a, QUIZ_SCHLUESSEL);
  a["quiz-art"] = art;
  zurueck(a, "quiz-frage", "");
  if (art === "multiple-choice") {
    zurueck(a, "quiz-loesungen", []);
    zurueck(a, "quiz-falsche-antworten", []);
    if (!Array.isArray(a["quiz-loesungen"])) a["quiz-loesungen"] = [];
    if (!Array.isArray(a["quiz-falsche-antworten"])) a["quiz-falsche-antworten"] = [];
  } else {
    beiseite(a, ["quiz-loesungen", "quiz-falsche-antworten"]);
  }
}

export function skript_name(kurs) {
  const n = typeof kurs["sql-skript"] === "string" ? kurs["sql-skript"].trim() : "";
  return n || `${kurs["kurs-name"]}.sql`;
}

// The second dataset's script, "<course name>-pruef.sql" unless the author named it.
export function pruef_name(kurs) {
  const n = typeof kurs["pruef-skript"] === "string" ? kurs["pruef-skript"].trim() : "";
  return n || `${kurs["kurs-name"]}-pruef.sql`;
}

export function db_name(kurs) {
  const n = typeof kurs["db-name"] === "string" ? kurs["db-name"].trim() : "";
  return n || `${kurs["kurs-name"]}.db`;
}

// The course file as it is sent: the course object itself with the two file names filled in,
// so the names in the file are the names the files are written under.
// `db_mitliefern`: whether the database file goes with the course; the course file remembers
// it, so that a later load knows the file was meant and not left behind by the runner.
// `mit_pruefskript`: whether the course has a second dataset; only then does the file name it.
export function kursdatei(kurs, db_mitliefern = false, mit_pruefskript = false) {
  const daten = structuredClone(kurs);
  if (db_mitliefern) daten["db-mitliefern"] = true;
  else delete daten["db-mitliefern"];
  daten["db-name"] = db_name(kurs);
  daten["sql-skript"] = skript_name(kurs);
  if (mit_pruefskript) daten["pruef-skript"] = pruef_name(kurs);
  else delete daten["pruef-skript"];
  // The page keeps a task's check rules while its kind changes, so that going back to SELECT
  // brings them back; only a SELECT task's check reads them, so the file carries them nowhere else.
  for (const a of alle_aufgaben(daten)) if (!(hat_sql(a) && a["sql-typ"] === "SELECT")) delete a.pruefung;
  return daten;
}

// The place of the task with flat index `i` (0-based).
export function aufgaben_ort(kurs, i) {
  for (const [li, level] of kurs.levels.entries()) {
    if (i < level.aufgaben.length) return { art: "aufgabe", level: li, aufgabe: i };
    i -= level.aufgaben.length;
  }
  return { art: "kurs" };
}

export function aufgaben_bezeichnung(kurs, li, ai) {
  const nr = kurs.levels.slice(0, li).reduce((s, l) => s + l.aufgaben.length, 0) + ai + 1;
  const titel = kurs.levels[li].aufgaben[ai].titel;
  return `Aufgabe ${nr}` + (typeof titel === "string" && titel.trim() ? ` („${titel.trim()}“)` : "");
}


// Everything that would stop the runner from opening the course, or a task from working as
// meant, as `fehler`; what the author should know before sending it as `hinweise`. Each entry
// names the place to go to: {art: "kurs" | "datenbank" | "videos" | "level" | "aufgabe", level, aufgabe}.
//
// `umgebung`: {skript_text, db_datei (bool), videos (Set of names), basis (null or
// {name, aufgaben_zahl, herkunft: Map task -> original number})}. What needs the builder
// program (names, the script, the solutions, the target folder) is checked by "/pruefen".
export function pruefen(kurs, umgebung) {
  const fehler = [];
  const hinweise = [];
  const f = (text, ort) => fehler.push({ text, ort });
  const h = (text, ort) => hinweise.push({ text, ort });
  const name = kurs["kurs-name"];

  // Whether a name works as a file or folder name on every system is the builder program's
  // rule; its check ("/pruefen") reports those faults. Here only what the course format needs.
  const skript = skript_name(kurs);
  const db = db_name(kurs);
  if (!skript.endsWith(".sql")) f(`Der Dateiname des SQL-Skripts („${skript}“) muss auf „.sql“ enden, zum Beispiel „${name || "kurs"}.sql“.`, { art: "datenbank" });
  if (!db.includes(".db") && !db.includes(".sqlite")) f(`Der Dateiname der Datenbank („${db}“) muss „.db“ oder „.sqlite“ enthalten, zum Beispiel „${name || "kurs"}.db“.`, { art: "datenbank" });
  else if (db.endsWith(".json")) f("Der Dateiname der Datenbank darf nicht auf „.json“ enden: Der Kursordner darf nur eine .json-Datei enthalten.", { art: "datenbank" });
  else if (db === "progress.db") f("Die Datenbank darf nicht „progress.db“ heißen: Unter diesem Namen speichert der Kursspieler den Fortschritt der Lernenden.", { art: "datenbank" });
  else if (db === skript) f("SQL-Skript und Datenbank brauchen verschiedene Dateinamen.", { art: "datenbank" });
  if (!leer(umgebung.pruef_text)) {
    const pruef = pruef_name(kurs);
    if (!pruef.endsWith(".sql")) f(`Der Dateiname des Prüfskripts („${pruef}“) muss auf „.sql“ enden, zum Beispiel „${name || "kurs"}-pruef.sql“.`, { art: "datenbank" });
    else if (pruef === skript || pruef === `${name}.sql`) f("SQL-Skript und Prüfskript brauchen verschiedene Dateinamen.", { art: "datenbank" });
  }
  if (leer(umgebung.skript_text) && !umgebung.db_datei) {
    f("Der Kurs hat weder ein SQL-Skript noch eine Datenbankdatei. Ohne eines von beiden hat der Kursspieler keine Datenbank.", { art: "datenbank" });
  }

  const aufgaben = alle_aufgaben(kurs);
  if (kurs.levels.length === 0) f("Der Kurs hat noch kein Level.", { art: "kurs" });
  else if (aufgaben.length === 0) f("Der Kurs hat noch keine Aufgabe.", { art: "level", level: 0 });

  kurs.levels.forEach((level, li) => {
    if (leer(level.titel)) h(`Level ${li + 1} hat keinen Titel.`, { art: "level", level: li });
    if (level.aufgaben.length === 0) h(`Level ${li + 1} hat keine Aufgaben.`, { art: "level", level: li });
    level.aufgaben.forEach((a, ai) => {
      const ort = { art: "aufgabe", level: li, aufgabe: ai };
      const wer = aufgaben_bezeichnung(kurs, li, ai);
      if (leer(a.titel)) h(`${wer} in Level ${li + 1} hat keinen Titel.`, ort);
      if (leer(a.text)) h(`${wer} hat keinen Aufgabentext.`, ort);
      aufgabe_pruefen(a, wer, ort, f, h, umgebung);
    });
  });

  const basis = umgebung.basis;
  if (basis) {
    // The place to look at: the first task that is not the one loaded there.
    const erste = aufgaben.findIndex((a, i) => basis.herkunft.get(a) !== i + 1);
    const ort = erste >= 0 ? aufgaben_ort(kurs, erste) : aufgaben.length ? aufgaben_ort(kurs, aufgaben.length - 1) : { art: "level", level: 0 };
    if (aufgaben.length !== basis.aufgaben_zahl) {
      h(`Der Kurs hat jetzt ${aufgaben.length} statt ${basis.aufgaben_zahl} Aufgaben. Wer den Kurs schon bearbeitet hat, verliert beim nächsten Öffnen alle gespeicherten Eingaben: Der Kursspieler beginnt dann mit einem leeren Fortschritt.`, ort);
    } else if (erste >= 0) {
      h("Aufgaben wurden verschoben oder ersetzt. Gespeicherte Eingaben der Lernenden hängen an der Aufgabennummer und erscheinen danach bei der Aufgabe, die jetzt an dieser Stelle steht.", ort);
    }
  }
  if (basis && basis.name && basis.name !== name) {
    h(`Der Kurs wurde aus dem Ordner „${basis.name}“ geladen und wird nun in den Ordner „${name}“ geschrieben. Der alte Ordner bleibt, wie er ist.`, { art: "kurs" });
  }
  return { fehler, hinweise };
}

function aufgabe_pruefen(a, wer, ort, f, h, umgebung) {
  const art = quiz_art(a);
  if (a["quiz-art"] != null && art === "") f(`${wer}: Die Quizart „${a["quiz-art"]}“ kennt der Kursspieler nicht.`, ort);
  if (art) {
    if (leer(a["quiz-frage"])) h(`${wer}: Das Quiz hat keine Frage.`, ort);
  }
  if (art === "multiple-choice") {
    const richtig = Array.isArray(a["quiz-loesungen"]) ? a["quiz-loesungen"] : null;
    const falsch = Array.isArray(a["quiz-falsche-antworten"]) ? a["quiz-falsche-antworten"] : null;
    if (!richtig || richtig.length === 0) f(`${wer}: Das Multiple-Choice-Quiz hat keine richtige Antwort.`, ort);
    if (!falsch || falsch.length === 0) f(`${wer}: Das Multiple-Choice-Quiz hat keine falsche Antwort. Ohne falsche Antworten gibt es nichts zu wählen.`, ort);
    const alle = [...(richtig ?? []), ...(falsch ?? [])];
    if (alle.some(leer)) f(`${wer}: Eine Antwort des Multiple-Choice-Quiz ist leer.`, ort);
    const texte = alle.filter((t) => !leer(t)).map((t) => t.trim());
    if (new Set(texte).size !== texte.length) h(`${wer}: Zwei Antworten des Quiz lauten gleich; die Lernenden können sie nicht unterscheiden.`, ort);
  }

  if (hat_sql(a)) {
    const typ = a["sql-typ"];
    if (!SQL_TYPEN.includes(typ)) f(`${wer}: Die Art der SQL-Anweisung fehlt (SELECT, INSERT, DELETE, UPDATE oder CREATE TABLE).`, ort);
    else if (wird_geprueft(a)) {
      if (typ === "SELECT" && leer(a["sql-loesung"])) f(`${wer}: Die SELECT-Aufgabe wird automatisch geprüft, hat aber keine Musterlösung.`, ort);
      if (typ === "SELECT" && a.pruefung != null) {
        const p = a.pruefung;
        const gut = typeof p === "object" && !Array.isArray(p)
          && [undefined, "auto", "egal", "streng"].includes(p.reihenfolge) && [undefined, "egal", "streng"].includes(p.spaltennamen)
          && (p.nachkommastellen == null || (Number.isInteger(p.nachkommastellen) && p.nachkommastellen >= 0 && p.nachkommastellen <= 15));
        if (!gut) f(`${wer}: Die Prüfregeln („pruefung“) kennt der Kursspieler so nicht; wählen Sie sie unter der Musterlösung neu.`, ort);
      }
      if (["INSERT", "DELETE", "UPDATE"].includes(typ) && leer(a["test-abfrage"])) f(`${wer}: Die ${typ}-Aufgabe wird automatisch geprüft, hat aber keine Testabfrage.`, ort);
      // An empty CREATE TABLE test passes, in the trial as in the runner; the builder's own check
      // (POST /pruefen) names it as a note, by the checker's rule. Only a missing key fails here.
      if (typ === "CREATE TABLE") {
        const fehlt = CREATE_TESTS.filter(([k]) => typeof a[k] !== "string").map(([, t]) => t);
        if (fehlt.length) f(`${wer}: Die CREATE-TABLE-Aufgabe wird automatisch geprüft; es fehlt die Testabfrage für ${liste(fehlt)}.`, ort);
      }
    }
  } else if (test_gewuenscht(a) && Object.hasOwn(a, "sql-test")) {
    // Only a record that still carries the key asks for a check; switching the SQL editor off
    // in the page sets the key aside, so nothing of it reaches the course file.
    h(`${wer}: Die Aufgabe soll geprüft werden, bietet aber keinen SQL-Editor.`, ort);
  }

  if (a.hinweise != null && !Array.isArray(a.hinweise)) h(`${wer}: Die Hinweise sind keine Liste; der Kursspieler zeigt sie nicht.`, ort);
  (Array.isArray(a.hinweise) ? a.hinweise : []).forEach((t, i) => {
    if (typeof t === "string" && !t.trim()) h(`${wer}: Hinweis ${i + 1} ist leer; der Kursspieler lässt ihn aus.`, ort);
  });

  for (const v of Array.isArray(a.videos) ? a.videos : []) {
    if (!(umgebung.videos ?? new Set()).has(v)) f(`${wer}: Das Video „${v}“ gehört nicht zum Kurs. Fügen Sie die Datei hinzu oder entfernen Sie das Video aus der Aufgabe.`, ort);
  }
}

function liste(teile) {
  return teile.length === 1 ? teile[0] : `${teile.slice(0, -1).join(", ")} und ${teile.at(-1)}`;
}

// Table and column names of a script, for the completion in the task editors. A rough reading
// of CREATE TABLE statements is enough for that.
export function schema_aus_skript(text) {
  const schema = {};
  const re = /create\s+table\s+(?:if\s+not\s+exists\s+)?["`[]?(\w+)["`\]]?\s*\(/gi;
  let m;
  while ((m = re.exec(text ?? ""))) {
    let tiefe = 1;
    let i = re.lastIndex;
    const start = i;
    while (i < text.length && tiefe > 0) {
      if (text[i] === "(") tiefe++;
      else if (text[i] === ")") tiefe--;
      i++;
    }
    const rumpf = text.slice(start, i - 1);
    const spalten = [];
    let teil = "";
    tiefe = 0;
    for (const z of rumpf + ",") {
      if (z === "(") tiefe++;
      if (z === ")") tiefe--;
      if (z === "," && tiefe === 0) {
        const wort = teil.trim().match(/^["`[]?(\w+)/);
        if (wort && !/^(primary|foreign|unique|check|constraint)$/i.test(wort[1])) spalten.push(wort[1]);
        teil = "";
      } else teil += z;
    }
    schema[m[1]] = spalten;
  }
  return schema;
}

// Example test queries for the table the model solution creates, with its names: its columns,
// its key and its foreign keys; the placeholders "tabelle" and "andere" only when the solution
// names no table. A suggestion for the author to read and adapt, so a light reading of the
// solution's text is enough.
export function create_vorlagen(loesung) {
  const text = (typeof loesung === "string" ? loesung : "").replace(/--[^\n]*/g, " ").replace(/\/\*[\s\S]*?\*\//g, " ");
  const name_text = (n) => n.replace(/^["`[]|["`\]]$/g, "");
  const kopf = /create\s+table\s+(?:if\s+not\s+exists\s+)?("[^"]+"|`[^`]+`|\[[^\]]+\]|[\w.]+)\s*\(/i.exec(text);
  const q = (t) => `'${t.replaceAll("'", "''")}'`;
  if (!kopf) {
    return {
      "test-create1": "SELECT name FROM sqlite_master WHERE type = 'table' AND name = 'tabelle';",
      "test-create2": "SELECT 1 WHERE (SELECT COUNT(*) FROM pragma_table_info('tabelle') WHERE name IN ('id', 'name')) = 2;",
      "test-create3": "SELECT 1 FROM pragma_table_info('tabelle') WHERE pk = 1 AND name = 'id';",
      "test-create4": "SELECT 1 FROM pragma_foreign_key_list('tabelle') WHERE \"table\" = 'andere' AND \"from\" = 'andere_id';",
    };
  }
  const tabelle = name_text(kopf[1]);
  // The parts of the column list, split at the commas outside parentheses.
  const teile = [];
  let tiefe = 1, stueck = "";
  for (const z of text.slice(kopf.index + kopf[0].length)) {
    if (z === "(") tiefe += 1;
    if (z === ")" && --tiefe === 0) break;
    if (z === "," && tiefe === 1) { teile.push(stueck.trim()); stueck = ""; } else stueck += z;
  }
  teile.push(stueck.trim());
  const spalten = [], pk = [], fks = [];
  for (const t of teile.filter(Boolean)) {
    const tabellen_regel = /^(primary|foreign|unique|check|constraint)\b/i.test(t);
    if (!tabellen_regel) {
      const spalte = name_text(t.split(/\s+/)[0]);
      spalten.push(spalte);
      if (/primary\s+key/i.test(t)) pk.push(spalte);
      const ref = /references\s+("[^"]+"|`[^`]+`|\[[^\]]+\]|[\w.]+)/i.exec(t);
      if (ref) fks.push([spalte, name_text(ref[1])]);
    } else {
      const p = /primary\s+key\s*\(([^)]*)\)/i.exec(t);
      if (p) pk.push(...p[1].split(",").map((x) => name_text(x.trim())));
      const f = /foreign\s+key\s*\(([^)]*)\)\s*references\s+("[^"]+"|`[^`]+`|\[[^\]]+\]|[\w.]+)/i.exec(t);
      if (f) fks.push([name_text(f[1].split(",")[0].trim()), name_text(f[2])]);
    }
  }
  const t = q(tabelle);
  return {
    "test-create1": `SELECT name FROM sqlite_master WHERE type = 'table' AND name = ${t};`,
    "test-create2": `SELECT 1 WHERE (SELECT COUNT(*) FROM pragma_table_info(${t}) WHERE name IN (${spalten.map(q).join(", ")})) = ${spalten.length}\n  AND (SELECT COUNT(*) FROM pragma_table_info(${t})) = ${spalten.length};`,
    "test-create3": pk.length
      ? `SELECT 1 WHERE (SELECT COUNT(*) FROM pragma_table_info(${t}) WHERE pk > 0 AND name IN (${pk.map(q).join(", ")})) = ${pk.length};`
      : `-- Die Tabelle hat keinen eigenen Primärschlüssel.`,
    "test-create4": fks.length
      ? fks.map(([von, nach]) => `SELECT 1 FROM pragma_foreign_key_list(${t}) WHERE "table" = ${q(nach)} AND "from" = ${q(von)};`).join("\n")
      : `-- Die Tabelle hat keine Fremdschlüssel.`,
  };
}
