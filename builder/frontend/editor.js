// SQL editors of the page: CodeMirror with the SQLite dialect. The completion knows the tables
// of the course's own script, handed in as `schema` (table name -> column names).
import { EditorView, basicSetup } from "codemirror";
import { sql, SQLite } from "@codemirror/lang-sql";
import { Compartment } from "@codemirror/state";

const offene = new Set();

export function sql_editor(eltern, { wert, bei_aenderung, schema = {}, hoehe = "8em", beschriftung = "" }) {
  const sprache = new Compartment();
  const view = new EditorView({
    doc: wert ?? "",
    parent: eltern,
    extensions: [
      basicSetup,
      sprache.of(sql({ dialect: SQLite, schema, upperCaseKeywords: true })),
      EditorView.lineWrapping,
      EditorView.theme({ "&": { minHeight: hoehe }, ".cm-scroller": { minHeight: hoehe } }),
      EditorView.contentAttributes.of({ "aria-label": beschriftung }),
      EditorView.updateListener.of((u) => {
        if (u.docChanged) bei_aenderung(u.state.doc.toString());
      }),
    ],
  });
  offene.add(view);
  return {
    view,
    setzen(text) {
      view.dispatch({ changes: { from: 0, to: view.state.doc.length, insert: text } });
    },
    schema_setzen(neu) {
      view.dispatch({ effects: sprache.reconfigure(sql({ dialect: SQLite, schema: neu, upperCaseKeywords: true })) });
    },
  };
}

// Editors live in the panel that is being replaced; closing them frees their listeners.
export function editoren_schliessen() {
  for (const v of offene) v.destroy();
  offene.clear();
}
