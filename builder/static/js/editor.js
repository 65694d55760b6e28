// SQL editors of the page: CodeMirror with the SQLite dialect. The completion knows the tables
// of the course's own script, handed in as `schema` (table name -> column names).
import {
  EditorState, Compartment, EditorView, keymap, lineNumbers, highlightActiveLine, highlightActiveLineGutter,
  drawSelection, defaultKeymap, history, historyKeymap, indentWithTab, syntaxHighlighting, defaultHighlightStyle,
  bracketMatching, indentOnInput, autocompletion, completionKeymap, closeBrackets, closeBracketsKeymap,
  searchKeymap, highlightSelectionMatches, sql, SQLite,
} from "/static/vendor/editor.js";

const offene = new Set();

const sprache_fuer = (schema) => sql({ dialect: SQLite, schema, upperCaseKeywords: true });

export function sql_editor(eltern, { wert, bei_aenderung, schema = {}, hoehe = "8em", beschriftung = "" }) {
  const sprache = new Compartment();
  const view = new EditorView({
    parent: eltern,
    state: EditorState.create({
      doc: wert ?? "",
      extensions: [
        lineNumbers(),
        highlightActiveLineGutter(),
        history(),
        drawSelection(),
        indentOnInput(),
        syntaxHighlighting(defaultHighlightStyle, { fallback: true }),
        bracketMatching(),
        closeBrackets(),
        autocompletion(),
        highlightActiveLine(),
        highlightSelectionMatches(),
        keymap.of([...closeBracketsKeymap, ...defaultKeymap, ...searchKeymap, ...historyKeymap, ...completionKeymap, indentWithTab]),
        sprache.of(sprache_fuer(schema)),
        EditorView.lineWrapping,
        EditorView.theme({ "&": { minHeight: hoehe }, ".cm-scroller": { minHeight: hoehe }, ".cm-gutters": { minHeight: hoehe } }),
        EditorView.contentAttributes.of({ "aria-label": beschriftung }),
        EditorView.updateListener.of((u) => {
          if (u.docChanged) bei_aenderung(u.state.doc.toString());
        }),
      ],
    }),
  });
  offene.add(view);
  return {
    view,
    setzen(text) {
      view.dispatch({ changes: { from: 0, to: view.state.doc.length, insert: text } });
    },
    // Puts the cursor at the start of line `nr` (from 1) and scrolls it to the middle.
    zeile_zeigen(nr) {
      const zeile = view.state.doc.line(Math.min(Math.max(1, nr), view.state.doc.lines));
      view.dispatch({ selection: { anchor: zeile.from, head: zeile.to }, effects: EditorView.scrollIntoView(zeile.from, { y: "center" }) });
      view.dom.scrollIntoView({ block: "nearest" });
      view.focus();
    },
    schema_setzen(neu) {
      view.dispatch({ effects: sprache.reconfigure(sprache_fuer(neu)) });
    },
  };
}

// Editors live in the panel that is being replaced; closing them frees their listeners.
export function editoren_schliessen() {
  for (const v of offene) v.destroy();
  offene.clear();
}
