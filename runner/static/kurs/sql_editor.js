// The SQL editor: one CodeMirror view at a time, with the editor state of each task kept
// while the page is open, so that undo history and cursor survive switching tasks.
import {
  EditorState, EditorView, Compartment, Prec, keymap, lineNumbers, highlightActiveLine,
  highlightActiveLineGutter, drawSelection, placeholder, defaultKeymap, history, historyKeymap,
  syntaxHighlighting, defaultHighlightStyle, bracketMatching, indentOnInput, autocompletion,
  completionKeymap, closeBrackets, closeBracketsKeymap, closeCompletion, searchKeymap, highlightSelectionMatches,
  sql, SQLite, schemaCompletionSource, HighlightStyle, tags,
} from "../vendor/editor.js";

const zustaende = new Map();
const sprache = new Compartment();
let schema = {};
let offene_ansicht = null;
// Stored states outlive the task view that made them, so the run key asks for the current one.
let ausfuehren_jetzt = () => {};
let aenderung_melden = () => {};

// The SQL language completes column names only after "tabelle."; learners mostly write bare
// column names, so every column of the database is offered as well, ahead of the keywords.
function spalten_quelle(kontext) {
  const wort = kontext.matchBefore(/[\p{L}\p{N}_]+/u);
  if (!wort && !kontext.explicit) return null;
  const von = wort ? wort.from : kontext.pos;
  if (kontext.state.sliceDoc(von - 1, von) === ".") return null;
  const tabellen = new Map();
  for (const [tabelle, spalten] of Object.entries(schema)) {
    for (const spalte of spalten) tabellen.set(spalte, [...(tabellen.get(spalte) ?? []), tabelle]);
  }
  return {
    from: von,
    options: [...tabellen].map(([spalte, in_]) => ({ label: spalte, type: "property", detail: in_.join(", "), boost: 5 })),
    validFor: /^[\p{L}\p{N}_]*$/u,
  };
}

// The words a beginner writes; the language's full keyword list (PRAGMA, VACUUM, RAISE, ...)
// buries them.
const WOERTER = [
  "SELECT", "FROM", "WHERE", "AND", "OR", "NOT", "IN", "LIKE", "BETWEEN", "IS NULL", "IS NOT NULL",
  "ORDER BY", "ASC", "DESC", "GROUP BY", "HAVING", "LIMIT", "OFFSET", "DISTINCT", "AS",
  "JOIN", "INNER JOIN", "LEFT JOIN", "ON", "COUNT", "SUM", "AVG", "MIN", "MAX", "UPPER", "LOWER", "LENGTH",
  "INSERT INTO", "VALUES", "UPDATE", "SET", "DELETE FROM", "CREATE TABLE", "DROP TABLE", "ALTER TABLE",
  "PRIMARY KEY", "FOREIGN KEY", "REFERENCES", "NOT NULL", "UNIQUE", "DEFAULT", "CHECK",
  "INTEGER", "TEXT", "REAL", "CASE", "WHEN", "THEN", "ELSE", "END", "UNION", "WITH", "EXISTS", "NULL",
].map((label) => ({ label, type: "keyword" }));

function woerter_quelle(kontext) {
  const wort = kontext.matchBefore(/[A-Za-z_]+/);
  if (!wort && !kontext.explicit) return null;
  const von = wort ? wort.from : kontext.pos;
  if (kontext.state.sliceDoc(von - 1, von) === ".") return null;
  return { from: von, options: WOERTER, validFor: /^[A-Za-z_]*$/ };
}

// "tabelle." followed by its columns, and table names, as the language knows them.
let schema_quelle = schemaCompletionSource({ dialect: SQLite, schema: {}, upperCaseKeywords: true });

function sql_sprache() {
  return sql({ dialect: SQLite, schema, upperCaseKeywords: true });
}

// The default colours give type names 4.2:1 on the editor's background; these keep every
// token at 4.5:1 or more, also on the highlighted active line.
const farben = HighlightStyle.define([
  { tag: tags.keyword, color: "#6a0f8e" },
  { tag: [tags.typeName, tags.standard(tags.name)], color: "#005f3d" },
  { tag: [tags.string, tags.special(tags.string)], color: "#9c1c1c" },
  { tag: [tags.number, tags.bool, tags.null], color: "#0f5a2f" },
  { tag: tags.comment, color: "#7a4100", fontStyle: "italic" },
  { tag: [tags.operator, tags.punctuation], color: "#333c48" },
]);

// New table and column names reach the open editor at once and every editor made later. Most
// runs leave the names as they were: the editor is then not set up anew, which would parse and
// draw its text again in the frame that shows the run's result.
let schema_stand = null;
export function schema_setzen(neu) {
  const stand = JSON.stringify(neu);
  if (stand === schema_stand) return;
  schema_stand = stand;
  schema = neu;
  schema_quelle = schemaCompletionSource({ dialect: SQLite, schema, upperCaseKeywords: true });
  if (offene_ansicht) offene_ansicht.dispatch({ effects: sprache.reconfigure(sql_sprache()) });
}

function zustand_machen(text) {
  return EditorState.create({
    doc: text,
    extensions: [
      lineNumbers(), highlightActiveLineGutter(), history(), drawSelection(), indentOnInput(),
      bracketMatching(), closeBrackets(),
      autocompletion({ activateOnTyping: true, icons: false, override: [spalten_quelle, (k) => schema_quelle(k), woerter_quelle] }),
      highlightActiveLine(), highlightSelectionMatches(),
      syntaxHighlighting(farben), syntaxHighlighting(defaultHighlightStyle, { fallback: true }),
      EditorView.updateListener.of((u) => { if (u.docChanged) aenderung_melden(u.state.doc.toString()); }),
      EditorView.lineWrapping,
      placeholder("SQL-Anweisung hier eingeben …"),
      sprache.of(sql_sprache()),
      Prec.highest(keymap.of([
        { key: "Mod-Enter", run: (ansicht) => { closeCompletion(ansicht); ausfuehren_jetzt(); return true; } },
      ])),
      keymap.of([...closeBracketsKeymap, ...defaultKeymap, ...searchKeymap, ...historyKeymap, ...completionKeymap]),
      EditorView.contentAttributes.of({ "aria-label": "SQL-Editor", "aria-describedby": "sql-tastenhinweis" }),
    ],
  });
}

// Opens the editor of task `nr` in `ziel`. `ausfuehren` runs the SQL (Ctrl+Enter);
// `geaendert(text)` hears of every change of the text.
export function editor_oeffnen(ziel, nr, start_text, ausfuehren, geaendert = () => {}) {
  editor_schliessen();
  let zustand = zustaende.get(nr);
  ausfuehren_jetzt = ausfuehren;
  aenderung_melden = geaendert;
  if (!zustand) zustand = zustand_machen(start_text);
  else zustand = zustand.update({ effects: sprache.reconfigure(sql_sprache()) }).state;
  offene_ansicht = new EditorView({ state: zustand, parent: ziel });
  offene_ansicht.nr = nr;
  return offene_ansicht;
}

export function editor_schliessen() {
  if (!offene_ansicht) return;
  zustaende.set(offene_ansicht.nr, offene_ansicht.state);
  aenderung_melden = () => {};
  offene_ansicht.destroy();
  offene_ansicht = null;
}

export function editor_text() {
  return offene_ansicht ? offene_ansicht.state.doc.toString() : "";
}

// The text of every editor opened on this page, by task number.
export function editor_texte() {
  const texte = new Map();
  for (const [nr, zustand] of zustaende) texte.set(nr, zustand.doc.toString());
  if (offene_ansicht) texte.set(offene_ansicht.nr, offene_ansicht.state.doc.toString());
  return texte;
}
