// The SQL card of a task's panel: what kind of statement, how it is judged, the model solution,
// and a trial run of the solution or of a learner's input.
import { el, neue_id, leeren } from "/static/element.js";
import {
  SQL_TYPEN, CREATE_TESTS, CREATE_VERHALTEN, create_vorlagen, alle_aufgaben, hat_sql, wird_geprueft, test_setzen, sql_setzen, pruefschluessel_setzen,
} from "./modell.js";
import { app, geaendert, waehlen, neu_zeichnen } from "./zustand.js";
import { probelauf as probe_senden, ergebnis_zeigen, urteil_zeigen, skript_fehler_text } from "./probe.js";
import { abgebrochen_meldung } from "./lauf.js";
import { varianten_text } from "./pruefung.js";
import { feld, sql_feld, knopf } from "./formular.js";
import { eingabe_karte } from "./aufgaben_karten.js";

const PRUEF_TEXTE = {
  SELECT: "Die Musterlösung läuft auf derselben Datenbank; das Ergebnis der Lernenden muss mit ihrem übereinstimmen.",
  INSERT: "Läuft nach dem SQL der Lernenden. Bestanden, wenn jede Ergebnisliste der Testabfrage mindestens eine Zeile hat, also die eingefügten Daten gefunden werden.",
  DELETE: "Läuft nach dem SQL der Lernenden. Bestanden, wenn jede Ergebnisliste der Testabfrage leer ist, also die gelöschten Zeilen fehlen.",
  UPDATE: "Läuft nach dem SQL der Lernenden. Bestanden, wenn jeder zurückgegebene Wert 1 ist, zum Beispiel: SELECT preis = 9.99 FROM artikel WHERE nr = 3;",
};


// The check policy of a SELECT task ("pruefung"): each control at its first choice is the
// usual rule and leaves its member out; a policy with no member left goes, so a task with the
// usual rules stays as it was.
const REGEL_WAHL = [
  ["reihenfolge", "Reihenfolge der Zeilen", [["", "zählt, wenn die Musterlösung ORDER BY hat"], ["streng", "zählt immer"], ["egal", "zählt nie"]]],
  ["spaltennamen", "Spaltennamen", [["", "zählen nicht"], ["streng", "wie in der Musterlösung (Groß/klein egal)"]]],
];

function regel_setzen(a, schluessel, wert) {
  const p = a.pruefung && typeof a.pruefung === "object" && !Array.isArray(a.pruefung) ? { ...a.pruefung } : {};
  if (wert === "" || wert === null) delete p[schluessel];
  else p[schluessel] = wert;
  if (Object.keys(p).length) a.pruefung = p;
  else delete a.pruefung;
  geaendert();
}

function regel_felder(a) {
  const p = a.pruefung && typeof a.pruefung === "object" ? a.pruefung : {};
  const zeile = (schluessel, beschriftung, wahl) => {
    const id = neue_id();
    return feld(beschriftung, el("select", { id, "data-testid": `pruefung-${schluessel}`, onchange: (e) => regel_setzen(a, schluessel, e.target.value) },
      wahl.map(([w, t]) => el("option", { value: w, selected: (wahl.some(([x]) => x === p[schluessel]) ? p[schluessel] : "") === w || null }, t))), null, id);
  };
  const stellen_id = neue_id();
  const stellen = el("input", {
    id: stellen_id, type: "number", min: 0, max: 15, step: 1, "data-testid": "pruefung-nachkommastellen", placeholder: "genau",
    value: Number.isInteger(p.nachkommastellen) ? String(p.nachkommastellen) : "",
    oninput: () => {
      const n = stellen.value.trim() === "" ? null : Number(stellen.value);
      regel_setzen(a, "nachkommastellen", Number.isInteger(n) && n >= 0 && n <= 15 ? n : null);
    },
  });
  return el("div", { class: "regeln", "data-testid": "pruefregeln" },
    el("span", { class: "beschriftung" }, "Prüfregeln"),
    ...REGEL_WAHL.map(([s, b, w]) => zeile(s, b, w)),
    feld("Kommazahlen runden auf Nachkommastellen", stellen, "Leer: Kommazahlen müssen genau gleich sein. Mit einer Zahl werden beide Ergebnisse vorher gerundet. Die Lernenden sehen die Regeln über dem Editor.", stellen_id));
}

export function sql_karte(a) {
  const an = hat_sql(a);
  const inhalt = el("div", { class: "karten-inhalt" });
  const pruefbereich = el("div", {});
  const pruef_zeichnen = () => {
    const typ = a["sql-typ"];
    pruefbereich.replaceChildren();
    if (!wird_geprueft(a)) {
      pruefbereich.append(el("p", { class: "hilfe" }, "Die Lernenden sehen das Ergebnis ihres SQL, aber kein Urteil."));
      return;
    }
    if (typ === "SELECT") {
      pruefbereich.append(sql_feld(a, "sql-loesung", { beschriftung: "Musterlösung", testid: "sql-loesung", hilfe: PRUEF_TEXTE.SELECT }), regel_felder(a));
    } else if (typ === "INSERT" || typ === "DELETE" || typ === "UPDATE") {
      pruefbereich.append(sql_feld(a, "test-abfrage", { beschriftung: "Testabfrage", testid: "test-abfrage", hilfe: PRUEF_TEXTE[typ] }));
    } else if (typ === "CREATE TABLE") {
      pruefbereich.append(el("p", { class: "hilfe" }, "Vier Testabfragen laufen nach dem SQL der Lernenden; jede besteht, wenn sie fehlerfrei läuft und Zeilen liefert."));
      const felder = CREATE_TESTS.map(([k, t]) => sql_feld(a, k, { beschriftung: `Test: ${t}`, testid: k, hoehe: "3.5em" }));
      pruefbereich.append(...felder);
      pruefbereich.append(el("div", { class: "knopfreihe" }, knopf("Beispiele in leere Tests einsetzen", () => {
        const vorlagen = create_vorlagen(a["sql-loesung"]);
        CREATE_TESTS.forEach(([k], i) => { if (!a[k]?.trim()) felder[i].editor.setzen(vorlagen[k]); });
      }, { klasse: "knopf klein", titel: "Setzt Beispielabfragen für die Tabelle der Musterlösung ein (ohne Musterlösung für eine Tabelle „tabelle“); passen Sie sie an." })));
      pruefbereich.append(el("p", { class: "hilfe" }, "Freiwillig, und besser als Text zu vergleichen: Anweisungen, die nach dem SQL der Lernenden auf einer Kopie der Datenbank laufen. Jede der ersten Liste muss gelingen (eine SELECT-Abfrage muss eine Zeile liefern), jede der zweiten muss an einer Regel der Tabelle scheitern (CHECK, NOT NULL, UNIQUE, Schlüssel). So besteht CHECK (0 < wert) ebenso wie CHECK (wert > 0)."));
      pruefbereich.append(...CREATE_VERHALTEN.map(([k, t]) => sql_feld(a, k, { beschriftung: t, testid: k, hoehe: "4.5em" })));
    }
    if (typ !== "SELECT" && SQL_TYPEN.includes(typ)) {
      pruefbereich.append(sql_feld(a, "sql-loesung", {
        beschriftung: "Musterlösung (freiwillig)", testid: "sql-loesung",
        hilfe: "Der Kursspieler liest sie nicht. „Prüfen“ führt sie aus, um zu sehen, ob die Prüfung danach besteht, und die folgenden Aufgaben sehen die Datenbank so, wie sie sie hinterlässt (auch im Probelauf „wie nach den vorigen Aufgaben“).",
      }));
    }
  };
  const typ_gruppe = neue_id();
  const typ_wahl = el("div", { class: "segmente", role: "radiogroup", "aria-label": "Art der Anweisung" },
    SQL_TYPEN.map((t) => {
      const id = neue_id();
      return el("span", {},
        el("input", { type: "radio", name: typ_gruppe, id, value: t, checked: a["sql-typ"] === t,
          onchange: () => { a["sql-typ"] = t; pruefschluessel_setzen(a); geaendert(); pruef_zeichnen(); } }),
        el("label", { for: id, "data-testid": `sql-typ-${t}` }, t));
    }));
  const pruefen_id = neue_id();
  const pruefen = el("div", { class: "schalter" },
    el("input", { type: "checkbox", id: pruefen_id, checked: wird_geprueft(a), "data-testid": "sql-test",
      onchange: (e) => { a["sql-test"] = e.target.checked; test_setzen(a, e.target.checked); pruefschluessel_setzen(a); geaendert(); pruef_zeichnen(); } }),
    el("label", { for: pruefen_id }, "Automatisch prüfen"));
  if (an) {
    inhalt.append(
      el("div", { class: "feld" }, el("span", { class: "beschriftung" }, "Art der Anweisung"), typ_wahl),
      pruefen, pruefbereich,
      sql_feld(a, "sql-nutzereingabe", { beschriftung: "SQL, mit dem der Editor beginnt (freiwillig)", testid: "sql-nutzereingabe", hilfe: "Zum Beispiel ein Gerüst wie „SELECT … FROM kunde;“. Leer lassen für einen leeren Editor." }),
      probelauf(a));
    pruef_zeichnen();
  }
  return eingabe_karte("SQL-Editor", "Die Lernenden schreiben SQL und führen es auf der Kursdatenbank aus.", an, "sql-an",
    (wert) => { sql_setzen(a, wert); geaendert(); neu_zeichnen(); }, inhalt);
}

// What the author typed to try a task, kept per task while the page is open; never exported.
const probe_eingaben = new WeakMap();

function probelauf(a) {
  if (!probe_eingaben.has(a)) probe_eingaben.set(a, { text: typeof a["sql-nutzereingabe"] === "string" ? a["sql-nutzereingabe"] : "", vorige: false, varianten: false });
  const eingabe = probe_eingaben.get(a);
  const ergebnis = el("div", { class: "probe-ergebnis", "aria-live": "polite", "data-testid": "probe-ergebnis" });
  const los = async () => {
    const nr = alle_aufgaben(app.kurs).indexOf(a) + 1;
    ergebnis.replaceChildren(el("p", { class: "hilfe" }, "Die Probedatenbank wird aufgebaut …"));
    let antwort;
    try {
      antwort = await probe_senden(nr, eingabe.text, eingabe.vorige, ergebnis, eingabe.varianten);
    } catch (f) {
      ergebnis.replaceChildren(el("div", { class: "meldung fehler" }, f.message));
      return;
    }
    if (antwort.abgebrochen) {
      ergebnis.replaceChildren(abgebrochen_meldung("Der Probelauf"));
      return;
    }
    if (!antwort.success) {
      const f = antwort.skript_fehler ?? antwort.pruef_skript_fehler;
      const pruef = !antwort.skript_fehler;
      ergebnis.replaceChildren(el("div", { class: "meldung fehler", "data-testid": "probe-fehler" },
        f ? skript_fehler_text(f, pruef ? "Das Prüfskript" : undefined) : antwort.fehler,
        f ? el("div", {}, knopf(`Zu Zeile ${f.zeile} des ${pruef ? "Prüfskripts" : "Skripts"}`,
          () => waehlen(pruef ? { art: "datenbank", pruef_zeile: f.zeile } : { art: "datenbank", zeile: f.zeile }), { klasse: "knopf klein" })) : null));
      return;
    }
    const vorige_fehler = antwort.vorige.filter((v) => v.fehlermeldung);
    leeren(ergebnis,
      eingabe.vorige ? el("p", { class: "hilfe" }, antwort.vorige.length
        ? `Vorher liefen die Musterlösungen von Aufgabe ${antwort.vorige.map((v) => v.aufgaben_nr).join(", ")}.`
        : "Keine der vorigen Aufgaben hat eine Musterlösung; die Datenbank ist, wie das Skript sie baut.") : null,
      vorige_fehler.length ? el("div", { class: "meldung fehler" }, vorige_fehler.map((v) => el("p", {}, `Die Musterlösung von Aufgabe ${v.aufgaben_nr} bricht ab: ${v.fehlermeldung}`))) : null,
      urteil_zeigen(antwort, a),
      antwort.varianten ? el("div", { class: "probe-varianten", "data-testid": "probe-varianten" },
        el("p", {}, `Abwandlungen der Musterlösung: ${varianten_text({ zahl: antwort.varianten.zahl, nicht_erkannt: antwort.varianten.nicht_erkannt.length })}.`),
        antwort.varianten.nicht_erkannt.length ? el("ul", { class: "befunde hinweise" }, antwort.varianten.nicht_erkannt.map((t) => el("li", { class: "variante" }, t))) : null) : null,
      el("h4", {}, "SQL der Lernenden"),
      ergebnis_zeigen(antwort.ergebnis));
  };
  const vorige_id = neue_id();
  const varianten_id = neue_id();
  return el("div", { class: "probelauf" },
    el("h4", {}, "Probelauf"),
    el("p", { class: "hilfe" }, "Der Kursbaukasten führt das SQL, das Lernende schreiben könnten, auf einer Probedatenbank aus dem SQL-Skript aus, dann die Prüfung, mit einem Prüfskript auch auf dessen zweitem Datensatz, und zeigt das Urteil mit den Worten des Kursspielers. Der Kursordner bleibt unberührt."),
    sql_feld(eingabe, "text", { beschriftung: "SQL der Lernenden (zum Ausprobieren)", testid: "probe-sql", still: true }),
    el("div", { class: "knopfreihe" },
      knopf("Probelauf starten", los, { klasse: "knopf haupt", testid: "probelauf" }),
      el("span", { class: "schalter" },
        el("input", { type: "checkbox", id: vorige_id, checked: eingabe.vorige, "data-testid": "probe-vorige", onchange: (e) => { eingabe.vorige = e.target.checked; } }),
        el("label", { for: vorige_id, title: "Erst laufen die Musterlösungen der früheren Aufgaben, der Reihe nach: So finden Lernende die Datenbank vor, wenn sie hier ankommen." }, "wie nach den vorigen Aufgaben")),
      el("span", { class: "schalter" },
        el("input", { type: "checkbox", id: varianten_id, checked: eingabe.varianten, "data-testid": "probe-varianten-an", onchange: (e) => { eingabe.varianten = e.target.checked; } }),
        el("label", { for: varianten_id, title: "Dazu laufen Abwandlungen der Musterlösung, wie Lernende sie falsch schreiben (etwa <= statt <, JOIN statt LEFT JOIN, ohne DISTINCT), und der Probelauf nennt jede, die die Prüfung ebenso akzeptiert." }, "typische Fehler prüfen"))),
    ergebnis);
}
