// The form pieces the builder's panels are made of: labelled fields for text, Markdown with a
// live preview, SQL with an editor, cards, a panel's head and its buttons, and moving an entry
// within a list. Each writes every edit straight back into the object it was given.
import { el, neue_id } from "/static/element.js";
import { markdown_html } from "/static/markdown.js";
import { sql_editor } from "./editor.js";
import { schema_aus_skript } from "./modell.js";
import { app, geaendert, neu_zeichnen } from "./zustand.js";

export function feld(beschriftung, eingabe, hilfe, id) {
  return el("div", { class: "feld" },
    el("label", { for: id }, beschriftung),
    eingabe,
    hilfe ? el("p", { class: "hilfe" }, hilfe) : null);
}

export function textzeile(obj, schluessel, { beschriftung, hilfe, platzhalter, testid, bei } = {}) {
  const id = neue_id();
  const eingabe = el("input", {
    id, type: "text", value: typeof obj[schluessel] === "string" ? obj[schluessel] : "",
    placeholder: platzhalter, "data-testid": testid, autocomplete: "off",
    oninput: () => { obj[schluessel] = eingabe.value; geaendert(); bei?.(eingabe.value); },
  });
  return feld(beschriftung, eingabe, hilfe, id);
}

export function textbereich(obj, schluessel, { beschriftung, hilfe, zeilen = 4, platzhalter, testid, klasse } = {}) {
  const id = neue_id();
  const eingabe = el("textarea", {
    id, rows: zeilen, placeholder: platzhalter, "data-testid": testid, class: klasse, spellcheck: klasse === "code" ? "false" : null,
    value: typeof obj[schluessel] === "string" ? obj[schluessel] : "",
    oninput: () => { obj[schluessel] = eingabe.value; geaendert(); },
  });
  return feld(beschriftung, eingabe, hilfe, id);
}

// Markdown with a live preview beside it, rendered as the runner renders it. A loaded value
// that is not text is kept as it is unless the author chooses to replace it. `leer_weg`: an
// optional key that an emptied field removes, so the course file stays as it was.
export function markdown_feld(obj, schluessel, { beschriftung, hilfe, zeilen = 6, testid, leer_weg = false }) {
  const wert = obj[schluessel];
  if (wert != null && typeof wert !== "string") {
    return el("div", { class: "feld" },
      el("span", { class: "beschriftung" }, beschriftung),
      el("p", { class: "hinweis" }, "Dieser Eintrag der Kursdatei ist kein Text. Er bleibt unverändert erhalten, bis Sie ihn durch Text ersetzen."),
      el("button", { type: "button", class: "knopf klein", onclick: () => { obj[schluessel] = ""; geaendert(); neu_zeichnen(); } }, "Durch Text ersetzen"));
  }
  const id = neue_id();
  const vorschau = el("div", { class: "vorschau markdown", "aria-label": "Vorschau" });
  const zeigen = (t) => {
    vorschau.innerHTML = markdown_html(t);
    if (!t.trim()) vorschau.append(el("span", { class: "leer" }, "Die Vorschau erscheint hier."));
  };
  let warten = 0;
  const eingabe = el("textarea", {
    id, rows: zeilen, "data-testid": testid, value: wert ?? "",
    oninput: () => {
      if (leer_weg && !eingabe.value.trim()) delete obj[schluessel];
      else obj[schluessel] = eingabe.value;
      geaendert();
      clearTimeout(warten);
      warten = setTimeout(() => zeigen(eingabe.value), 120);
    },
  });
  zeigen(wert ?? "");
  return el("div", { class: "feld" },
    el("label", { for: id }, beschriftung, el("span", { class: "md-marke", title: "Markdown: **fett**, *kursiv*, `Code`, Listen mit -, Überschriften mit #" }, "Markdown")),
    el("div", { class: "md-paar" }, eingabe, vorschau),
    hilfe ? el("p", { class: "hilfe" }, hilfe) : null);
}

// `still`: the text is the page's own (a trial input), not part of the course.
export function sql_feld(obj, schluessel, { beschriftung, hilfe, hoehe = "5em", testid, schema, klasse = "", still = false }) {
  const halter = el("div", { class: `sql-halter ${klasse}`, "data-testid": testid });
  const ed = sql_editor(halter, {
    wert: typeof obj[schluessel] === "string" ? obj[schluessel] : "",
    bei_aenderung: (t) => { obj[schluessel] = t; if (!still) geaendert(); },
    schema: schema ?? schema_aus_skript(app.skript_text),
    hoehe,
    beschriftung,
  });
  const knoten = el("div", { class: "feld" }, el("span", { class: "beschriftung" }, beschriftung), halter, hilfe ? el("p", { class: "hilfe" }, hilfe) : null);
  knoten.editor = ed;
  return knoten;
}

export function abschnitt(titel, ...inhalt) {
  return el("section", { class: "karte" }, titel ? el("h3", {}, titel) : null, ...inhalt);
}

export function kopf(titel, unterzeile, ...knoepfe) {
  return el("div", { class: "panel-kopf" },
    el("div", {}, el("h2", {}, titel), unterzeile ? el("p", { class: "unterzeile" }, unterzeile) : null),
    el("div", { class: "knopfreihe" }, ...knoepfe));
}

export function knopf(text, bei, { klasse = "knopf", titel, testid, aus } = {}) {
  return el("button", { type: "button", class: klasse, title: titel, onclick: bei, "data-testid": testid, disabled: aus || null }, text);
}

export function verschieben(liste, von, nach) {
  const [x] = liste.splice(von, 1);
  liste.splice(nach, 0, x);
}
