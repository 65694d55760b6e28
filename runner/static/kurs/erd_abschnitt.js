// The ER-diagram section of the task view: the learner's Mermaid text, drawn as they type,
// what Mermaid cannot draw said in the learner's words, and the check against the model.
import { el } from "../element.js";
import { als_text } from "../markdown.js";
import { zeichnen, diagramm_pruefung } from "./diagramm.js";
import { abschnitt, textfeld } from "./abschnitt.js";

export function erd_abschnitt(a) {
  const { feld, knoten: feld_knoten } = textfeld({
    a, key: "erd-nutzereingabe", route: "/erd-speichern", label: "Mermaid-Text des Diagramms", zeilen: 14,
    koerper: (wert) => ({ aufgaben_nr: a.nr, "mermaid-code": wert }), klasse: "code",
    platzhalter: "erDiagram\n    KUNDE ||--o{ BESTELLUNG : gibt_auf",
  });
  const vorschau = el("div", { class: "erd-bild", role: "img", "aria-label": "Vorschau des ER-Diagramms" });
  const hinweis = el("div", { class: "erd-hinweis", "aria-live": "polite" });
  let uhr = null;
  let stand = 0;

  async function neu_zeichnen() {
    const text = feld.value;
    const meins = ++stand;
    if (!text.trim()) {
      vorschau.replaceChildren(el("p", { class: "leise" }, "Noch leer – beginne mit der Zeile erDiagram."));
      hinweis.replaceChildren();
      return;
    }
    const ergebnis = await zeichnen(text);
    if (meins !== stand) return;
    if (ergebnis.svg) {
      vorschau.innerHTML = ergebnis.svg;
      vorschau.classList.remove("veraltet");
      hinweis.replaceChildren();
    } else {
      // The last good drawing stays, dimmed, so the learner keeps the overview while fixing.
      vorschau.classList.add("veraltet");
      if (!vorschau.querySelector("svg")) vorschau.replaceChildren(el("p", { class: "leise" }, "Noch keine Vorschau."));
      hinweis.replaceChildren(diagramm_fehler(text, ergebnis.fehler, feld));
    }
  }
  feld.addEventListener("input", () => { clearTimeout(uhr); uhr = setTimeout(neu_zeichnen, 350); });

  return {
    knoten: abschnitt("Dein ER-Diagramm", "abschnitt-erd",
      el("div", { class: "erd-werkbank" }, feld_knoten,
        el("div", { class: "erd-vorschau" }, el("div", { class: "feld-kopf" }, el("span", { class: "feld-titel" }, "Vorschau")), vorschau, hinweis,
          als_text(a.daten["erd-loesung"]).trim() ? diagramm_pruefung(a.nr, () => feld.value) : null))),
    danach: neu_zeichnen,
  };
}

// Mermaid's own message is English and points into its own copy of the text; the learner
// gets the line it names, marked in their text, and a way to jump there.
function diagramm_fehler(text, meldung_text, feld) {
  const zeilen = text.split("\n");
  const m = /on line (\d+)/i.exec(meldung_text);
  const nr = m ? Number(m[1]) : null;
  const teile = [el("p", { class: "urteil-titel" }, "Dieses Diagramm kann nicht gezeichnet werden.")];
  if (nr && nr <= zeilen.length) {
    const erwartet = /Expecting (.+?), got '([^']+)'/.exec(meldung_text);
    teile.push(el("p", {}, `Mermaid versteht Zeile ${nr} nicht`, erwartet ? ` (an dieser Stelle passt „${zeichen_name(erwartet[2])}“ nicht).` : "."));
    const von = Math.max(0, nr - 2);
    // The line after the marked one, unless it is the empty end of the text.
    const bis = nr < zeilen.length && zeilen[nr].trim() !== "" ? nr + 1 : nr;
    teile.push(el("pre", { class: "erd-auszug", "aria-label": `Zeilen ${von + 1} bis ${bis} deines Diagramms` },
      zeilen.slice(von, bis).map((zeile, i) => {
        const z = von + i + 1;
        const inhalt = `${String(z).padStart(3)}  ${zeile}\n`;
        return z === nr ? el("mark", {}, inhalt) : inhalt;
      })));
    teile.push(el("button", {
      type: "button", class: "knopf knopf-zweit",
      onclick: () => {
        const anfang = zeilen.slice(0, nr - 1).reduce((summe, z) => summe + z.length + 1, 0);
        feld.focus();
        feld.setSelectionRange(anfang, anfang + zeilen[nr - 1].length);
      },
    }, `Zeile ${nr} im Text markieren`));
  }
  teile.push(el("p", {}, "Beginnt der Text mit erDiagram? Stimmen Klammern und Beziehungszeichen wie ||--o{ ? Hat jede Beziehung zwei Namen und nach dem Doppelpunkt eine Beschriftung?"));
  teile.push(el("details", {}, el("summary", {}, "Meldung von Mermaid (englisch)"), el("pre", {}, meldung_text)));
  return el("div", { class: "urteil urteil-fehler", role: "alert" }, teile);
}

function zeichen_name(token) {
  return { COLON: ":", EOF: "Ende des Textes", NEWLINE: "Zeilenende", BLOCK_START: "{", BLOCK_STOP: "}", ALPHANUM: "Name" }[token] ?? token;
}
