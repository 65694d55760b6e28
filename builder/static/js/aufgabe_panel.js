// The panel of one task: its head (move, duplicate, save as a file, delete), title and text,
// and the cards of the inputs it offers.
import { el } from "/static/element.js";
import { alle_aufgaben, test_setzen, test_gewuenscht, level_nummern_setzen } from "./modell.js";
import { app, geaendert, waehlen } from "./zustand.js";
import { loeschen_merken } from "./rueckgaengig.js";
import { aufgaben_speichern, als_neue_aufgabe } from "./aufgaben_datei.js";
import { textzeile, markdown_feld, abschnitt, knopf, verschieben } from "./formular.js";
import { text_karte, hinweis_karte, quiz_karte, video_karte } from "./aufgaben_karten.js";
import { sql_karte } from "./sql_karte.js";
import { erd_karte } from "./erd_karte.js";

function aufgabe_verschieben(li, ai, richtung) {
  const k = app.kurs;
  const liste = k.levels[li].aufgaben;
  let ziel;
  if (richtung < 0 && ai > 0) { verschieben(liste, ai, ai - 1); ziel = { level: li, aufgabe: ai - 1 }; }
  else if (richtung > 0 && ai < liste.length - 1) { verschieben(liste, ai, ai + 1); ziel = { level: li, aufgabe: ai + 1 }; }
  else if (richtung < 0 && li > 0) { const [a] = liste.splice(ai, 1); k.levels[li - 1].aufgaben.push(a); ziel = { level: li - 1, aufgabe: k.levels[li - 1].aufgaben.length - 1 }; }
  else if (richtung > 0 && li < k.levels.length - 1) { const [a] = liste.splice(ai, 1); k.levels[li + 1].aufgaben.unshift(a); ziel = { level: li + 1, aufgabe: 0 }; }
  else return;
  level_nummern_setzen(k);
  geaendert();
  waehlen({ art: "aufgabe", ...ziel });
}
export function aufgabe_panel(li, ai) {
  const k = app.kurs;
  const a = k.levels[li].aufgaben[ai];
  const nr = k.levels.slice(0, li).reduce((s, l) => s + l.aufgaben.length, 0) + ai + 1;
  const gesamt = alle_aufgaben(k).length;
  const level_wahl = el("select", {
    "aria-label": "In Level verschieben", title: "In ein anderes Level verschieben",
    onchange: (e) => {
      const ziel = Number(e.target.value);
      const [x] = k.levels[li].aufgaben.splice(ai, 1);
      k.levels[ziel].aufgaben.push(x);
      level_nummern_setzen(k);
      geaendert();
      waehlen({ art: "aufgabe", level: ziel, aufgabe: k.levels[ziel].aufgaben.length - 1 });
    },
  }, k.levels.map((l, i) => el("option", { value: i, selected: i === li || null }, `Level ${i + 1}${l.titel ? `: ${l.titel}` : ""}`)));

  const titel_h2 = el("h2", {}, `Aufgabe ${nr}`);
  return el("div", { class: "panel" },
    el("div", { class: "panel-kopf" },
      el("div", {}, titel_h2, el("p", { class: "unterzeile" }, `Level ${li + 1}, Aufgabe ${ai + 1} von ${k.levels[li].aufgaben.length}`)),
      el("div", { class: "knopfreihe" },
        knopf("↑", () => aufgabe_verschieben(li, ai, -1), { titel: "Nach oben", aus: nr === 1, klasse: "knopf symbol" }),
        knopf("↓", () => aufgabe_verschieben(li, ai, 1), { titel: "Nach unten", aus: nr === gesamt, klasse: "knopf symbol" }),
        k.levels.length > 1 ? level_wahl : null,
        knopf("Duplizieren", () => {
          const kopie = als_neue_aufgabe(a);
          test_setzen(kopie, test_gewuenscht(a));
          if (typeof kopie.titel === "string") kopie.titel = `${kopie.titel} (Kopie)`.trim();
          k.levels[li].aufgaben.splice(ai + 1, 0, kopie);
          level_nummern_setzen(k);
          geaendert();
          waehlen({ art: "aufgabe", level: li, aufgabe: ai + 1 });
        }),
        knopf("Als Datei speichern", () => aufgaben_speichern([a], a.titel || `Aufgabe ${nr}`), { titel: "Speichert die Aufgabe als Datei, die ein anderer Kurs einfügen kann.", testid: "aufgabe-speichern" }),
        knopf("Löschen", () => {
          k.levels[li].aufgaben.splice(ai, 1);
          level_nummern_setzen(k);
          geaendert();
          const rest = k.levels[li].aufgaben.length;
          waehlen(rest ? { art: "aufgabe", level: li, aufgabe: Math.min(ai, rest - 1) } : { art: "level", level: li });
          const warnung = app.basis ? " Die Zahl der Aufgaben hat sich geändert: Lernende, die den Kurs schon bearbeitet haben, beginnen nach dem Export ohne ihre gespeicherten Eingaben." : "";
          loeschen_merken(`Aufgabe ${nr}${a.titel?.trim() ? ` („${a.titel.trim()}“)` : ""} wurde gelöscht.${warnung}`, () => {
            const ziel = k.levels[li] ?? k.levels.at(-1);
            if (!ziel) return;
            ziel.aufgaben.splice(Math.min(ai, ziel.aufgaben.length), 0, a);
            level_nummern_setzen(k);
            geaendert();
            waehlen({ art: "aufgabe", level: k.levels.indexOf(ziel), aufgabe: ziel.aufgaben.indexOf(a) });
          });
        }, { klasse: "knopf gefahr", testid: "aufgabe-loeschen" }))),
    abschnitt(null,
      textzeile(a, "titel", { beschriftung: "Titel", testid: "aufgabe-titel", platzhalter: "z. B. Alle Kunden aus Berlin" }),
      markdown_feld(a, "text", { beschriftung: "Aufgabentext", zeilen: 8, testid: "aufgabe-text", hilfe: "Was die Lernenden tun sollen. Code schreiben Sie in `Backticks` oder als Block zwischen ``` Zeilen." })),
    hinweis_karte(a),
    video_karte(a),
    el("h3", { class: "zwischentitel" }, "Was die Lernenden eingeben"),
    sql_karte(a),
    text_karte(a),
    erd_karte(a),
    quiz_karte(a),
  );
}
