// The SQL editor: one CodeMirror view at a time, with the editor state of each task kept
// while the page is open, so that undo history and cursor survive switching tasks.
import {
  EditorState, EditorView, Compartment, Prec, keymap, lineNumbers, highlightActiveLine,
  highlightActiveLineGutter, drawSelection, placeholder, defaultKeymap, history, historyKeymap,
  syntaxHighlighting, defaultHighlightStyle, bracketMatching, indentOnInput, autocompletion,
  completionKeymap, closeBrackets, closeBracketsKeymap, closeCompletion, searchKeymap, highlightSelectionMatches,
  sql, SQLite,
} from "../vendor/editor.js";

const zustaende = new Map();
const sprache = new Compartment();
let schema = {};
let offeneAnsicht = null;
// Stored states outlive the task view that made them, so the run key asks for the current one.
let ausfuehrenJetzt = () => {};

// The SQL language completes column names only after "tabelle."; learners mostly write bare
// column names, so every column of the database is offered as well, ahead of the keywords.
function spaltenQuelle(kontext) {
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

function sqlSprache() {
  const sprache = sql({ dialect: SQLite, schema, upperCaseKeywords: true });
  return [sprache, sprache.language.data.of({ autocomplete: spaltenQuelle })];
}

// New table and column names reach the open editor at once and every editor made later.
export function schemaSetzen(neu) {
  schema = neu;
  if (offeneAnsicht) offeneAnsicht.dispatch({ effects: sprache.reconfigure(sqlSprache()) });
}

function zustandMachen(text) {
  return EditorState.create({
    doc: text,
    extensions: [
      lineNumbers(), highlightActiveLineGutter(), history(), drawSelection(), indentOnInput(),
      bracketMatching(), closeBrackets(), autocompletion({ activateOnTyping: true }),
      highlightActiveLine(), highlightSelectionMatches(),
      syntaxHighlighting(defaultHighlightStyle, { fallback: true }),
      EditorView.lineWrapping,
      placeholder("SQL-Anweisung hier eingeben …"),
      sprache.of(sqlSprache()),
      Prec.highest(keymap.of([
        { key: "Mod-Enter", run: (ansicht) => { closeCompletion(ansicht); ausfuehrenJetzt(); return true; } },
      ])),
      keymap.of([...closeBracketsKeymap, ...defaultKeymap, ...searchKeymap, ...historyKeymap, ...completionKeymap]),
      EditorView.contentAttributes.of({ "aria-label": "SQL-Editor", "aria-describedby": "sql-tastenhinweis" }),
    ],
  });
}

// Opens the editor of task `nr` in `ziel`. `ausfuehren` runs the SQL (Ctrl+Enter).
export function editorOeffnen(ziel, nr, startText, ausfuehren) {
  editorSchliessen();
  let zustand = zustaende.get(nr);
  ausfuehrenJetzt = ausfuehren;
  if (!zustand) zustand = zustandMachen(startText);
  else zustand = zustand.update({ effects: sprache.reconfigure(sqlSprache()) }).state;
  offeneAnsicht = new EditorView({ state: zustand, parent: ziel });
  offeneAnsicht.nr = nr;
  return offeneAnsicht;
}

export function editorSchliessen() {
  if (!offeneAnsicht) return;
  zustaende.set(offeneAnsicht.nr, offeneAnsicht.state);
  offeneAnsicht.destroy();
  offeneAnsicht = null;
}

export function editorText() {
  return offeneAnsicht ? offeneAnsicht.state.doc.toString() : "";
}

// The text of every editor opened on this page, by task number.
export function editorTexte() {
  const texte = new Map();
  for (const [nr, zustand] of zustaende) texte.set(nr, zustand.doc.toString());
  if (offeneAnsicht) texte.set(offeneAnsicht.nr, offeneAnsicht.state.doc.toString());
  return texte;
}
