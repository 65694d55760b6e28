// The cards of a task's panel that need no run: the frame every input card shares (on or off
// for the task), the text answer, the staged hints, the quiz and the videos.
import { el, neue_id } from "/static/element.js";
import { datei_knopf } from "./datei_knopf.js";
import { hat_text, quiz_art, text_setzen, quiz_setzen } from "./modell.js";
import { app, geaendert, neu_zeichnen } from "./zustand.js";
import { textbereich, markdown_feld, knopf, verschieben } from "./formular.js";
import { videos_hinzufuegen, video_titel_eintragen } from "./videos_panel.js";

function antwortliste(a, schluessel, { beschriftung, testid, klasse }) {
  const liste = a[schluessel];
  const ul = el("ul", { class: `antworten ${klasse}`, "data-testid": testid });
  const zeichnen = () => {
    ul.replaceChildren(...liste.map((text, i) => {
      const eingabe = el("input", {
        type: "text", value: typeof text === "string" ? text : JSON.stringify(text), "aria-label": `${beschriftung} ${i + 1}`,
        oninput: () => { liste[i] = eingabe.value; geaendert(); },
      });
      return el("li", {}, eingabe, knopf("✕", () => { liste.splice(i, 1); geaendert(); zeichnen(); }, { klasse: "knopf symbol leise", titel: "Antwort entfernen" }));
    }));
  };
  zeichnen();
  const neu = knopf("+ Antwort", () => {
    liste.push("");
    geaendert();
    zeichnen();
    ul.lastElementChild?.querySelector("input")?.focus();
  }, { klasse: "knopf klein", testid: `${testid}-neu` });
  return el("div", { class: "feld antwortfeld" }, el("span", { class: "beschriftung" }, beschriftung), ul, neu);
}
export function eingabe_karte(titel, erklaerung, an, testid, umschalten, inhalt) {
  const id = neue_id();
  return el("section", { class: "karte eingabe" + (an ? " an" : "") },
    el("div", { class: "karten-kopf" },
      el("input", { type: "checkbox", id, checked: an, "data-testid": testid, onchange: (e) => umschalten(e.target.checked) }),
      el("label", { for: id }, el("strong", {}, titel), el("span", { class: "erklaerung" }, erklaerung))),
    an ? inhalt : null);
}

export function text_karte(a) {
  const an = hat_text(a);
  return eingabe_karte("Textantwort", "Die Lernenden antworten mit freiem Text.", an, "text-an",
    (w) => { text_setzen(a, w); geaendert(); neu_zeichnen(); },
    el("div", { class: "karten-inhalt" },
      textbereich(a, "text-nutzereingabe", { beschriftung: "Text, mit dem das Antwortfeld beginnt (freiwillig)", zeilen: 3, testid: "text-nutzereingabe" }),
      an ? markdown_feld(a, "text-musterantwort", {
        beschriftung: "Musterantwort (freiwillig)", zeilen: 4, testid: "text-musterantwort", leer_weg: true,
        hilfe: "Die Lernenden können sie aufklappen, sobald ihre eigene Antwort gespeichert ist, und mit ihr vergleichen. Bewertet wird nichts.",
      }) : null));
}

// Staged hints, each Markdown, which learners open one at a time in this order: the first names
// the idea, the last may come close to the solution. A task without any carries no key.
export function hinweis_karte(a) {
  const titel = el("h3", {}, "Hinweise (freiwillig)");
  if (a.hinweise != null && !Array.isArray(a.hinweise)) {
    return el("section", { class: "karte hinweis-karte" }, titel,
      el("p", { class: "hinweis" }, "Dieser Eintrag der Kursdatei ist keine Liste; der Kursspieler zeigt ihn nicht. Er bleibt unverändert erhalten, bis Sie ihn ersetzen."),
      knopf("Durch eine leere Liste ersetzen", () => { delete a.hinweise; geaendert(); neu_zeichnen(); }, { klasse: "knopf klein" }));
  }
  const liste = Array.isArray(a.hinweise) ? a.hinweise : [];
  const ol = el("ol", { class: "hinweis-liste", "data-testid": "hinweise" });
  const aendern = (tun) => {
    tun();
    if (liste.length) a.hinweise = liste;
    else delete a.hinweise;
    geaendert();
    zeichnen();
  };
  const zeichnen = () => {
    ol.replaceChildren(...liste.map((_, i) => el("li", {},
      markdown_feld(liste, i, { beschriftung: `Hinweis ${i + 1} von ${liste.length}`, zeilen: 3, testid: "hinweis" }),
      el("div", { class: "knopfreihe" },
        knopf("↑", () => aendern(() => verschieben(liste, i, i - 1)), { klasse: "knopf symbol leise", titel: "Früher zeigen", aus: i === 0 }),
        knopf("↓", () => aendern(() => verschieben(liste, i, i + 1)), { klasse: "knopf symbol leise", titel: "Später zeigen", aus: i === liste.length - 1 }),
        knopf("Entfernen", () => aendern(() => liste.splice(i, 1)), { klasse: "knopf klein leise", testid: "hinweis-entfernen" })))));
  };
  zeichnen();
  return el("section", { class: "karte hinweis-karte" }, titel,
    el("p", { class: "hilfe" }, "Die Lernenden öffnen sie einzeln, der Reihe nach („Hinweis 1 von 3“, „Nächster Hinweis“). Gut sind zwei oder drei: Der erste nennt die Idee oder die Klausel, der zweite die Form, der letzte darf nahe an die Lösung kommen, ohne sie zu verraten."),
    ol,
    knopf("+ Hinweis", () => {
      aendern(() => liste.push(""));
      ol.lastElementChild?.querySelector("textarea")?.focus();
    }, { klasse: "knopf klein", testid: "hinweis-neu" }));
}

export function quiz_karte(a) {
  const art = quiz_art(a);
  const gruppe = neue_id();
  const wahl = el("div", { class: "segmente", role: "radiogroup", "aria-label": "Quizart" },
    [["", "Kein Quiz"], ["multiple-choice", "Multiple Choice"], ["freies-quiz", "Freie Antwort"]].map(([wert, text]) => {
      const id = neue_id();
      return el("span", {},
        el("input", { type: "radio", name: gruppe, id, value: wert, checked: art === wert,
          onchange: () => { quiz_setzen(a, wert); geaendert(); neu_zeichnen(); } }),
        el("label", { for: id, "data-testid": `quiz-${wert || "kein"}` }, text));
    }));
  const inhalt = [];
  if (art) {
    inhalt.push(markdown_feld(a, "quiz-frage", { beschriftung: "Frage", zeilen: 3, testid: "quiz-frage" }));
  }
  if (art === "multiple-choice") {
    inhalt.push(el("div", { class: "zwei-spalten" },
      antwortliste(a, "quiz-loesungen", { beschriftung: "Richtige Antworten", testid: "quiz-loesungen", klasse: "richtig" }),
      antwortliste(a, "quiz-falsche-antworten", { beschriftung: "Falsche Antworten", testid: "quiz-falsche-antworten", klasse: "falsch" })));
    inhalt.push(el("p", { class: "hilfe" }, "Die Frage ist Markdown, die Antworten sind reiner Text: Sternchen, Backticks und Ähnliches erscheinen darin so, wie sie dastehen. Der Kursspieler mischt alle Antworten bei jedem Öffnen neu."));
  }
  if (art === "freies-quiz") inhalt.push(el("p", { class: "hilfe" }, "Die Lernenden antworten in einem Textfeld; die Antwort wird gespeichert, aber nicht bewertet."));
  return el("section", { class: "karte" }, el("h3", {}, "Quiz"), wahl, ...inhalt);
}

export function video_karte(a) {
  // A task without videos keeps its record as it is until the author gives it one.
  const liste = Array.isArray(a.videos) ? a.videos : [];
  const hinzu = (n) => {
    if (!Array.isArray(a.videos)) a.videos = liste;
    if (!liste.includes(n)) liste.push(n);
    video_titel_eintragen(a, n);
  };
  const uebrige = [...app.videos.keys()].filter((n) => !liste.includes(n));
  const auswahl = uebrige.length
    ? el("select", {
      "aria-label": "Video aus dem Kurs zuordnen",
      onchange: (e) => { if (e.target.value) { hinzu(e.target.value); geaendert(); neu_zeichnen(); } },
    }, el("option", { value: "" }, "Video aus dem Kurs zuordnen…"), uebrige.map((n) => el("option", { value: n }, n)))
    : null;
  return el("section", { class: "karte" },
    el("h3", {}, "Videos"),
    liste.length
      ? el("ul", { class: "chips" }, liste.map((n, i) => el("li", { class: app.videos.has(n) ? "" : "fehlt" },
        el("span", {}, n), app.videos.has(n) ? null : el("span", { class: "fehlt-text" }, " (Datei fehlt)"),
        knopf("✕", () => {
          liste.splice(i, 1);
          if (a["video-titel"]?.[n] !== undefined) {
            delete a["video-titel"][n];
            if (!Object.keys(a["video-titel"]).length) delete a["video-titel"];
          }
          geaendert();
          neu_zeichnen();
        }, { klasse: "knopf symbol leise", titel: "Aus der Aufgabe entfernen" }))))
      : el("p", { class: "leer" }, "Diese Aufgabe zeigt kein Video."),
    el("div", { class: "knopfreihe" },
      datei_knopf("Videodatei hinzufügen…", {
        accept: "video/*", mehrere: true, testid: "aufgabe-video-datei",
        bei_wahl: async (d) => {
          const neu = await videos_hinzufuegen(d);
          for (const n of neu) hinzu(n);
          if (neu.length) { geaendert(); neu_zeichnen(); }
        },
      }),
      auswahl));
}
