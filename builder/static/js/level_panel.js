// The panel of one level: its title, introduction and tasks; adding levels and tasks.
import { el } from "/static/element.js";
import { datei_knopf } from "./datei_knopf.js";
import { senden } from "./netz.js";
import {
  hat_sql, hat_text, hat_erd, quiz_art, test_setzen, neue_aufgabe, neues_level, level_nummern_setzen,
} from "./modell.js";
import { app, geaendert, waehlen, neu_zeichnen } from "./zustand.js";
import { melden } from "/static/dialog.js";
import { loeschen_merken } from "./rueckgaengig.js";
import { aufgaben_speichern, aufgaben_einlesen } from "./aufgaben_datei.js";
import { textzeile, markdown_feld, abschnitt, knopf, verschieben } from "./formular.js";

export function level_hinzufuegen() {
  const k = app.kurs;
  k.levels.push(neues_level(k.levels.length + 1));
  level_nummern_setzen(k);
  geaendert();
  waehlen({ art: "level", level: k.levels.length - 1 });
}

export function aufgabe_hinzufuegen(li) {
  const k = app.kurs;
  k.levels[li].aufgaben.push(neue_aufgabe());
  level_nummern_setzen(k);
  geaendert();
  waehlen({ art: "aufgabe", level: li, aufgabe: k.levels[li].aufgaben.length - 1 });
}

function aufgaben_abzeichen(a) {
  const teile = [];
  if (hat_sql(a)) teile.push(el("span", { class: "abzeichen sql" }, a["sql-typ"] ?? "SQL"));
  if (quiz_art(a)) teile.push(el("span", { class: "abzeichen quiz" }, quiz_art(a) === "multiple-choice" ? "Auswahl" : "Quiz"));
  if (hat_text(a)) teile.push(el("span", { class: "abzeichen text" }, "Text"));
  if (hat_erd(a)) teile.push(el("span", { class: "abzeichen erd" }, "ERD"));
  if ((Array.isArray(a.videos) ? a.videos : []).length) teile.push(el("span", { class: "abzeichen video" }, "Video"));
  return teile;
}
export { aufgaben_abzeichen };

export function level_panel(li) {
  const k = app.kurs;
  const level = k.levels[li];
  const erste = k.levels.slice(0, li).reduce((s, l) => s + l.aufgaben.length, 0);
  const titel_h2 = el("h2", {}, `Level ${li + 1}`);
  const aufgaben = level.aufgaben.map((a, ai) => el("li", {},
    el("button", { type: "button", class: "aufgaben-zeile", onclick: () => waehlen({ art: "aufgabe", level: li, aufgabe: ai }) },
      el("span", { class: "nr" }, erste + ai + 1),
      el("span", { class: "titel" }, a.titel?.trim() || "(ohne Titel)"),
      el("span", { class: "abzeichen-reihe" }, aufgaben_abzeichen(a)))));
  return el("div", { class: "panel" },
    el("div", { class: "panel-kopf" },
      el("div", {}, titel_h2, el("p", { class: "unterzeile" }, `${level.aufgaben.length} ${level.aufgaben.length === 1 ? "Aufgabe" : "Aufgaben"}`)),
      el("div", { class: "knopfreihe" },
        knopf("↑", () => { verschieben(k.levels, li, li - 1); level_nummern_setzen(k); geaendert(); waehlen({ art: "level", level: li - 1 }); }, { titel: "Level nach oben", aus: li === 0, klasse: "knopf symbol" }),
        knopf("↓", () => { verschieben(k.levels, li, li + 1); level_nummern_setzen(k); geaendert(); waehlen({ art: "level", level: li + 1 }); }, { titel: "Level nach unten", aus: li === k.levels.length - 1, klasse: "knopf symbol" }),
        knopf("Level löschen", () => {
          const n = level.aufgaben.length;
          k.levels.splice(li, 1);
          level_nummern_setzen(k);
          geaendert();
          waehlen(k.levels.length ? { art: "level", level: Math.max(0, li - 1) } : { art: "kurs" });
          const warnung = n && app.basis ? " Die Zahl der Aufgaben hat sich geändert: Lernende, die den Kurs schon bearbeitet haben, beginnen nach dem Export ohne ihre gespeicherten Eingaben." : "";
          loeschen_merken(`Level ${li + 1} wurde gelöscht${n ? `, mit ${n === 1 ? "seiner Aufgabe" : `seinen ${n} Aufgaben`}` : ""}.${warnung}`, () => {
            k.levels.splice(Math.min(li, k.levels.length), 0, level);
            level_nummern_setzen(k);
            geaendert();
            waehlen({ art: "level", level: k.levels.indexOf(level) });
          });
        }, { klasse: "knopf gefahr", testid: "level-loeschen" }))),
    abschnitt(null,
      textzeile(level, "titel", { beschriftung: "Titel des Levels", testid: "level-titel", platzhalter: "z. B. Erste Abfragen" }),
      markdown_feld(level, "beschreibung", { beschriftung: "Beschreibung (freiwillig)", zeilen: 4, testid: "level-beschreibung" })),
    abschnitt("Aufgaben",
      aufgaben.length ? el("ol", { class: "aufgabenliste" }, aufgaben) : el("p", { class: "leer" }, "Dieses Level hat noch keine Aufgaben."),
      el("div", { class: "knopfreihe" },
        knopf("+ Aufgabe hinzufügen", () => aufgabe_hinzufuegen(li), { klasse: "knopf haupt", testid: "aufgabe-hinzufuegen" }),
        level.aufgaben.length ? knopf("Aufgaben als Datei speichern", () => aufgaben_speichern(level.aufgaben, level.titel || `Level ${li + 1}`), { testid: "level-aufgaben-speichern", titel: "Alle Aufgaben dieses Levels in eine Datei, die ein anderer Kurs einfügen kann." }) : null,
        datei_knopf("Aufgaben aus Datei einfügen…", {
          accept: ".txt,.json,application/json,text/plain", testid: "aufgaben-datei",
          bei_wahl: async ([datei]) => {
            try {
              const neu = await aufgaben_einlesen(datei);
              const a = await senden("/test-verlangt", { aufgaben: neu });
              neu.forEach((x, i) => test_setzen(x, a.test[i]));
              level.aufgaben.push(...neu);
              level_nummern_setzen(k);
              geaendert();
              neu_zeichnen();
            } catch (f) {
              melden("Aufgaben nicht eingefügt", f.message);
            }
          },
        }))),
  );
}
