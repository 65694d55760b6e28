// The ER-diagram card of a task's panel: the model diagram, drawn as the author types, and a
// trial of a learner's own diagram against it.
import { el, neue_id, leeren } from "/static/element.js";
import { senden } from "./netz.js";
import { hat_erd, erd_setzen } from "./modell.js";
import { geaendert, neu_zeichnen } from "./zustand.js";
import { urteil_kasten } from "./probe.js";
import { diagramm_urteil } from "/static/urteil_texte.js";
import { feld, textbereich } from "./formular.js";
import { eingabe_karte } from "./aufgaben_karten.js";

// Mermaid is large, so it is loaded the first time a diagram is shown.
let mermaid_laden = null;
async function diagramm_zeichnen(ziel, text) {
  mermaid_laden ??= import("/static/vendor/mermaid.js").then(({ default: m }) => {
    m.initialize({ startOnLoad: false, securityLevel: "strict", theme: "neutral" });
    return m;
  });
  const mermaid = await mermaid_laden;
  if (!text.trim()) {
    ziel.replaceChildren(el("span", { class: "leer" }, "Das Diagramm erscheint hier."));
    return;
  }
  const id = neue_id();
  try {
    const { svg } = await mermaid.render(id, text);
    ziel.innerHTML = svg;
  } catch (f) {
    // A failed render leaves its scratch element in the body.
    document.getElementById(`d${id}`)?.remove();
    ziel.replaceChildren(el("p", { class: "feldmeldung warnung" }, "Mermaid kann diesen Text noch nicht zeichnen. Das ist in Ordnung, wenn die Lernenden ihn vervollständigen sollen."),
      el("pre", { class: "diagramm-fehler" }, String(f?.message ?? f).split("\n").slice(0, 4).join("\n")));
  }
}

// The model diagram is optional: without it the task is not judged, and an emptied field
// removes the key, so the course file stays as it was.
function erd_loesung_feld(a) {
  const id = neue_id();
  const eingabe = el("textarea", {
    id, rows: 7, class: "code", spellcheck: "false", "data-testid": "erd-loesung",
    value: typeof a["erd-loesung"] === "string" ? a["erd-loesung"] : "",
    oninput: () => {
      if (eingabe.value.trim()) a["erd-loesung"] = eingabe.value;
      else delete a["erd-loesung"];
      geaendert();
    },
  });
  const ergebnis = el("div", { class: "probe-ergebnis", "aria-live": "polite", "data-testid": "erd-probe-ergebnis" });
  // The trial judges the starting text as the runner would judge a learner who left it as it is.
  const probe = el("button", {
    type: "button", class: "knopf klein", "data-testid": "erd-probe",
    onclick: async () => {
      try {
        const antwort = await senden("/diagramm-pruefen", { "erd-loesung": eingabe.value, erd: typeof a["erd-nutzereingabe"] === "string" ? a["erd-nutzereingabe"] : "" });
        leeren(ergebnis, !antwort.success ? el("p", { class: "feldmeldung fehler" }, antwort.fehler)
          : antwort.gleich ? el("p", { class: "feldmeldung" }, "Der Starttext stimmt schon mit dem Musterdiagramm überein.")
            : [el("p", { class: "feldmeldung" }, "Lernende, die den Starttext so lassen, lesen:"), el("ul", {}, antwort.unterschiede.map((u) => el("li", {}, u)))]);
      } catch (f) {
        leeren(ergebnis, el("p", { class: "feldmeldung fehler" }, f.message));
      }
    },
  }, "Mit dem Starttext prüfen");
  const knoten = feld("Musterdiagramm zum Prüfen (freiwillig)", eingabe,
    "Mit einem Musterdiagramm bekommen die Lernenden den Knopf „Diagramm prüfen“: Der Kursspieler vergleicht Entitäten, Attribute, PK/FK-Marken und Beziehungen mit Kardinalitäten; Groß- und Kleinschreibung und Leerzeichen in Namen zählen nicht, Typen und Beschriftungen auch nicht.", id);
  knoten.append(el("div", { class: "knopfreihe erd-probe-reihe" }, probe), ergebnis, eigenes_diagramm_probe(a, eingabe));
  return knoten;
}

// A diagram the author types as a learner might write it, kept per task while the page is open
// (it is no part of the course).
const probe_diagramme = new WeakMap();

// Judges the typed diagram against the model as the runner judges a learner's (the same reader
// and comparison in the builder program) and shows the verdict in the runner's words.
function eigenes_diagramm_probe(a, muster) {
  const id = neue_id();
  const eingabe = el("textarea", {
    id, rows: 6, class: "code", spellcheck: "false", "data-testid": "erd-probe-text",
    placeholder: "erDiagram\n  KUNDE ||--o{ BESTELLUNG : gibt_auf",
    value: probe_diagramme.get(a) ?? "",
    oninput: () => probe_diagramme.set(a, eingabe.value),
  });
  const ergebnis = el("div", { class: "probe-ergebnis", "aria-live": "polite", "data-testid": "erd-probe-eigenes-ergebnis" });
  const zeigen = (u) => leeren(ergebnis, urteil_kasten(u));
  const knopf = el("button", {
    type: "button", class: "knopf klein", "data-testid": "erd-probe-eigenes",
    onclick: async () => {
      try {
        zeigen(diagramm_urteil(await senden("/diagramm-pruefen", { "erd-loesung": muster.value, erd: eingabe.value })));
      } catch (f) {
        zeigen(diagramm_urteil({ success: false, fehler: f.message }));
      }
    },
  }, "Dieses Diagramm prüfen");
  const knoten = feld("Probediagramm", eingabe, "Ein Diagramm, wie Lernende es schreiben könnten; „Dieses Diagramm prüfen“ zeigt, was der Kursspieler ihnen dazu sagt. Es wird nicht exportiert.", id);
  knoten.classList.add("erd-probe-eigenes");
  knoten.append(el("div", { class: "knopfreihe erd-probe-reihe" }, knopf), ergebnis);
  return knoten;
}

export function erd_karte(a) {
  const an = hat_erd(a);
  const inhalt = el("div", { class: "karten-inhalt" });
  if (an) {
    const feld = textbereich(a, "erd-nutzereingabe", {
      beschriftung: "Mermaid-Text, mit dem der Diagrammeditor beginnt", zeilen: 7, klasse: "code", testid: "erd-nutzereingabe",
      hilfe: "Beginnt mit „erDiagram“. Beispiel: KUNDE ||--o{ BESTELLUNG : gibt_auf",
    });
    const eingabe = feld.querySelector("textarea");
    const bild = el("div", { class: "vorschau diagramm", "aria-label": "Diagrammvorschau" });
    let warten = 0;
    eingabe.addEventListener("input", () => { clearTimeout(warten); warten = setTimeout(() => diagramm_zeichnen(bild, eingabe.value), 400); });
    diagramm_zeichnen(bild, eingabe.value);
    feld.insertBefore(el("div", { class: "md-paar" }, eingabe, bild), feld.querySelector(".hilfe"));
    inhalt.append(feld, erd_loesung_feld(a));
  }
  return eingabe_karte("ER-Diagramm", "Die Lernenden zeichnen ein ER-Diagramm in Mermaid-Schreibweise.", an, "erd-an",
    (w) => { erd_setzen(a, w); geaendert(); neu_zeichnen(); }, inhalt);
}
