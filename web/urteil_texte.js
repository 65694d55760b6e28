// The words of a verdict, shared by the learner's page and the author's trial run, so that
// both say the same thing about the same run. Plain data in, plain data out: no DOM here, each
// page draws the texts in its own way.
//
// A verdict is {art, titel, punkte, zuruecksetzen}:
//   art: "erfolg" | "teilweise" | "fehler" | "neutral"
//   punkte: [{ok: true | false | null, text}]  (null: a hint, neither right nor wrong)
//   zuruecksetzen: true when a fresh course database may be the way on

// Quotes a word processor puts in: to SQLite they are letters of a name, not quotes.
const SCHOENE_ZEICHEN = /[„“”‚‘’«»‹›]/;

// `sql` without its strings, quoted names and comments, for a look at its keywords: a
// "GROUP BY" or "IN (" inside a text counts for nothing.
function ohne_literale(sql) {
  return String(sql ?? "").replace(/--[^\n]*|\/\*[\s\S]*?(\*\/|$)|'(?:[^']|'')*'?|"(?:[^"]|"")*"?|`[^`]*`?|\[[^\]]*\]?/g, " ");
}

// Whether `name` stands where a value is expected in `sql`: after a comparison or in the list
// of an IN. That is most often a text value the learner forgot to quote.
function steht_als_wert(sql, name) {
  if (name.includes(".")) return false;
  const n = name.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");
  const nach_vergleich = new RegExp(`(?:=|<>|!=|<|>|\\bLIKE|\\bGLOB)\\s*${n}(?![\\p{L}\\p{N}_])`, "iu");
  const in_liste = new RegExp(`\\bIN\\s*\\((?!\\s*SELECT\\b)[^()]*(?<![\\p{L}\\p{N}_])${n}(?![\\p{L}\\p{N}_])[^()]*\\)`, "iu");
  const rest = ohne_literale(sql);
  return nach_vergleich.test(rest) || in_liste.test(rest);
}

// German help for the error texts of SQLite that learners meet most often; null when none fits.
// `sql`, the learner's text where known, tells a value without quotes from a misspelt column.
export function fehler_tipp(text, sql) {
  if (typeof text !== "string" || text === "") return null;
  const t = text.toLowerCase();
  let m;
  if (SCHOENE_ZEICHEN.test(text)) return "Hier stehen typografische Anführungszeichen („ “ oder ‚ ‘), wie sie ein Textprogramm setzt. SQL kennt sie nicht: Texte stehen in geraden einfachen Anführungszeichen, etwa 'Freiburg'. Tippe die Zeichen im Editor neu.";
  if ((m = /no such table: ([^'"\\)]+)/.exec(text))) return `Eine Tabelle „${m[1]}“ gibt es nicht. Schau im Schema nach, wie die Tabellen heißen.`;
  if ((m = /no such column: ([^'"\\)]+)/.exec(text))) {
    if (typeof sql === "string" && steht_als_wert(sql, m[1])) return `Eine Spalte „${m[1]}“ gibt es hier nicht. Ist „${m[1]}“ ein Text und keine Spalte? Dann gehört er in einfache Anführungszeichen: '${m[1]}'. Sonst prüfe die Schreibweise im Schema.`;
    return `Eine Spalte „${m[1]}“ gibt es hier nicht. Prüfe die Schreibweise und die Tabelle im Schema.`;
  }
  if ((m = /table ([^\s'"\\)]+) has no column named ([^\s'"\\)]+)/.exec(text))) return `Die Tabelle „${m[1]}“ hat keine Spalte „${m[2]}“. Vergleiche die Spaltennamen in der Klammer nach INSERT INTO mit dem Schema.`;
  if ((m = /ambiguous column name: ([^\s'"\\)]+)/.exec(text))) return `Die Spalte „${m[1]}“ gibt es in mehreren der verbundenen Tabellen. Schreibe davor, aus welcher Tabelle sie kommen soll, etwa „tabelle.${m[1].split(".").pop()}“.`;
  if ((m = /table ([^\s'"\\)]+) has (\d+) columns but (\d+) values were supplied/.exec(text))) return `Die Tabelle „${m[1]}“ hat ${m[2]} Spalten, du gibst aber ${m[3]} Werte an. Nenne die Spalten in Klammern nach dem Tabellennamen oder gib für jede Spalte einen Wert an.`;
  if ((m = /(\d+) values for (\d+) columns/.exec(text))) return `Du gibst ${m[1]} ${m[1] === "1" ? "Wert" : "Werte"} für ${m[2]} Spalten an. Zu jeder genannten Spalte gehört genau ein Wert – zähle die Kommas in beiden Klammern.`;
  if ((m = /no such function: ([^\s'"\\)]+)/.exec(text))) return `Eine Funktion „${m[1]}“ kennt SQLite nicht. Prüfe die Schreibweise; manche Funktionen heißen in SQLite anders als in anderen Datenbanken.`;
  if (/unrecognized token: "\\?['"`[]/.test(text)) return "Ein Anführungszeichen wird nicht geschlossen. Texte stehen in einfachen Anführungszeichen: 'so'. Zu jedem öffnenden gehört ein schließendes.";
  if (t.includes("incomplete input")) return "Die Anweisung ist unvollständig. Fehlt eine schließende Klammer oder ein schließendes Anführungszeichen?";
  if ((m = /near "([^"]*)": syntax error/.exec(text))) return `Syntaxfehler in der Nähe von „${m[1]}“. Prüfe Schreibweise, Kommas, Klammern und Anführungszeichen.`;
  if (t.includes("unique constraint failed")) return "Dieser Wert ist schon vorhanden, die Spalte erlaubt aber keine doppelten Werte (UNIQUE). Hat ein früherer Versuch die Zeile schon eingefügt? Dann hilft „Datenbank zurücksetzen“.";
  if (t.includes("not null constraint failed")) return "Eine Pflichtspalte (NOT NULL) hat keinen Wert bekommen.";
  if ((m = /CHECK constraint failed: ([^'"\\)]+)/.exec(text))) return `Ein Wert verstößt gegen eine Regel der Tabelle (CHECK: „${m[1].trim()}“). Die Tabelle nimmt nur Zeilen an, für die diese Regel gilt – prüfe die Werte, die du einfügst oder setzt.`;
  if (t.includes("misuse of aggregate")) return "Eine Gruppenfunktion wie COUNT, SUM oder AVG steht an einer Stelle, an der einzelne Zeilen geprüft werden, etwa in WHERE. Eine Bedingung über Gruppen gehört nach GROUP BY in HAVING; ein Vergleich mit einem Wert über alle Zeilen braucht eine Unterabfrage in Klammern.";
  if (t.includes("foreign key constraint failed")) return "Ein Fremdschlüssel zeigt auf eine Zeile, die es nicht gibt – oder eine Zeile, auf die noch verwiesen wird, soll gelöscht werden.";
  if (t.includes("already exists")) return "Eine Tabelle mit diesem Namen gibt es schon. Mit DROP TABLE kannst du sie vorher löschen.";
  if (t.includes("no transaction is active")) return "Es läuft keine Transaktion: Jede Anweisung wird hier sofort für sich gespeichert.";
  if (t.includes("wurde angehalten")) return "Du hast die Abfrage gestoppt. Nichts von dieser Anweisung wurde gespeichert; Anweisungen davor bleiben ausgeführt.";
  if (t.includes("interrupt") || /(lief|liefen)( zusammen)? länger als/.test(t)) return "Die Abfrage hat zu lange gedauert und wurde abgebrochen. Bei einer rekursiven Abfrage (WITH RECURSIVE) fehlt oft die Abbruchbedingung, etwa „WHERE n < 10“.";
  if (t.includes("ergebnis belegt mehr als") || t.includes("arbeitsspeicher reichte") || t.includes("string or blob too big") || t.includes("out of memory")) return "Das Ergebnis ist viel zu groß. Grenze es mit WHERE oder LIMIT ein – oder fehlt bei einem JOIN die Bedingung mit ON?";
  return null;
}

// "3 Zeilen" / "1 Zeile".
export function zeilen_zahl(n) {
  return `${n} Zeile${n === 1 ? "" : "n"}`;
}

// What an INSERT, UPDATE or DELETE did, from its row count and the statement's first keyword
// ("DELETE" gives "3 Zeilen gelöscht"); null when the statement changed no rows by count.
export function aenderung_text(anzahl, art) {
  if (typeof anzahl !== "number") return null;
  const tat = { INSERT: "eingefügt", REPLACE: "eingefügt", UPDATE: "geändert", DELETE: "gelöscht" }[String(art ?? "").toUpperCase()] ?? "geändert";
  return `${zeilen_zahl(anzahl)} ${tat}`;
}

// What one statement of a run gave back, as the heading of its table says it.
export function ergebnis_beschreibung(zeilen, spalten, geschnitten) {
  if (zeilen.length === 0) return spalten?.length ? "keine Zeilen gefunden" : "ausgeführt, liefert keine Zeilen";
  if (geschnitten) return "mehr als 5000 Zeilen, gekürzt";
  return zeilen_zahl(zeilen.length);
}

// Whether the runner judges a task's SQL: its "sql-test" is there and not null, false or 0.
export function sql_geprueft(aufgabe = {}) {
  const t = aufgabe["sql-test"];
  return t !== undefined && t !== null && t !== false && t !== 0;
}

// Whether anything of a task can be solved: judged SQL, a multiple-choice quiz or an ER
// diagram with a model. A task with only a text answer or a free quiz never is. The runner's
// report and course list count by the same rule (kurs/fortschritt_lesen.h).
export function wird_geprueft(aufgabe = {}) {
  const hat = (key) => Object.prototype.hasOwnProperty.call(aufgabe, key);
  const erd = aufgabe["erd-loesung"];
  return (hat("sql-nutzereingabe") && sql_geprueft(aufgabe)) || aufgabe["quiz-art"] === "multiple-choice"
    || (hat("erd-nutzereingabe") && typeof erd === "string" && erd.trim() !== "");
}

// The check policy of a task (its key "pruefung"), as the checker reads it.
function regeln(aufgabe) {
  const p = aufgabe?.pruefung;
  return p && typeof p === "object" && !Array.isArray(p) ? p : {};
}

// Whether the order of rows counts for a SELECT task: always under "streng", never under
// "egal", else when the solution sorts.
export function reihenfolge_zaehlt(aufgabe = {}) {
  const r = regeln(aufgabe).reihenfolge;
  if (r === "streng") return true;
  if (r === "egal") return false;
  return /order by/.test(String(aufgabe["sql-loesung"] ?? "").toLowerCase());
}

// The line above the editor that tells the learner how a SELECT task is judged beyond the usual
// rules; null for a task with the usual rules.
export function regel_zeile(aufgabe = {}) {
  const r = regeln(aufgabe);
  const teile = [];
  if (r.reihenfolge === "streng") teile.push("Reihenfolge der Zeilen zählt");
  if (r.reihenfolge === "egal") teile.push("Reihenfolge der Zeilen zählt nicht");
  if (r.spaltennamen === "streng") teile.push("Spaltennamen zählen");
  if (Number.isInteger(r.nachkommastellen)) {
    const n = r.nachkommastellen;
    teile.push(n === 0 ? "Auf ganze Zahlen gerundet" : `Auf ${n} Nachkommastelle${n === 1 ? "" : "n"} gerundet`);
  }
  return teile.length ? teile.join(" · ") : null;
}

export const NUR_DIESE_DATEN = "Deine Abfrage liefert nur für diese Daten das richtige Ergebnis – sie muss für alle Daten stimmen, z. B. ohne feste Werte.";
// A change is replayed there as the learner made it, run by run: what fails is its effect.
export const AENDERUNG_NUR_HIER = "Auf anderen Daten bewirkt deine Änderung nicht das Verlangte – sie muss für alle Daten stimmen.";

const REGEL_TEXT = {
  spaltennamen: "Die Zeilen stimmen, aber hier zählen auch die Spaltennamen: Benenne die Spalten so, wie die Aufgabe es verlangt (etwa mit AS).",
  reihenfolge: "Die Zeilen stimmen, aber hier zählt ihre Reihenfolge: Sortiere sie so, wie die Aufgabe es verlangt (ORDER BY).",
};

const punkt = (ok, ja, nein) => ({ ok, text: ok ? ja : nein });
const hinweis = (text) => ({ ok: null, text });

// What a run that failed left done, statement by statement, from the answer's "gelaufen" (the
// statements that ran) and `arten` (the first keyword of every statement, as the page read
// them); nothing when neither tells more than one statement.
function lauf_punkte(antwort) {
  const gelaufen = Array.isArray(antwort.gelaufen) ? antwort.gelaufen : [];
  const arten = Array.isArray(antwort.arten) ? antwort.arten : [];
  const gescheitert = gelaufen.length + 1;
  if (gelaufen.length === 0 && arten.length <= 1) return [];
  const name = (nr) => `Anweisung ${nr}${arten[nr - 1] ? ` (${arten[nr - 1]})` : ""}`;
  const punkte = gelaufen.map((g, i) => {
    const tat = aenderung_text(g?.geaendert, arten[i]);
    return { ok: true, text: `${name(i + 1)} ist gelaufen${tat ? `: ${tat}` : ""}.` };
  });
  punkte.push({ ok: false, text: `${name(gescheitert)} ist fehlgeschlagen – die Fehlermeldung unten gehört zu ihr.` });
  const rest = arten.length - gescheitert;
  if (rest === 1) punkte.push(hinweis(`Anweisung ${gescheitert + 1} wurde danach nicht mehr ausgeführt.`));
  if (rest > 1) punkte.push(hinweis(`Die Anweisungen ${gescheitert + 1} bis ${arten.length} wurden danach nicht mehr ausgeführt.`));
  const lesend = new Set(["SELECT", "VALUES", "EXPLAIN", "PRAGMA", "WITH", ""]);
  if (gelaufen.some((g, i) => g?.geaendert > 0 || (typeof g?.geaendert !== "number" && !lesend.has(arten[i] ?? "")))) {
    punkte.push(hinweis("Was die gelaufenen Anweisungen geändert haben, bleibt in der Datenbank. Führe danach nur die übrigen Anweisungen aus – oder setze die Datenbank zurück, um von vorn zu beginnen."));
  }
  return punkte;
}

// Why a SELECT gives the wrong number of rows, as far as the solution tells: a grouping or a
// DISTINCT that the learner's SQL lacks, else the condition.
function zeilen_grund(antwort, aufgabe) {
  const loesung = ohne_literale(aufgabe["sql-loesung"]);
  const eigene = ohne_literale(antwort.sql);
  const hat = (text, wort) => wort.test(text);
  const gruppe = /\bGROUP\s+BY\b/i;
  const einmal = /\bDISTINCT\b/i;
  if (typeof antwort.sql === "string" && hat(loesung, gruppe) && !hat(eigene, gruppe)) {
    return "Die Anzahl der Zeilen stimmt nicht – sollen Zeilen zu Gruppen zusammengefasst werden (GROUP BY)?";
  }
  if (typeof antwort.sql === "string" && hat(loesung, einmal) && !hat(eigene, einmal) && !hat(eigene, gruppe)) {
    return "Die Anzahl der Zeilen stimmt nicht – kommen Zeilen mehrfach vor, die nur einmal erscheinen sollen (DISTINCT)?";
  }
  return "Die Anzahl der Zeilen stimmt nicht – prüfe deine Bedingung (WHERE).";
}

// A change that is judged wrong may come from an earlier run that already changed the data
// (an UPDATE run twice raises the prices twice): only the reset leads back.
const FRUEHERER_LAUF = "Hat ein früherer Versuch die Daten schon verändert? Dann setze die Datenbank zurück und führe deine Anweisung einmal auf den ursprünglichen Daten aus.";

const GELUNGEN = {
  INSERT: "Richtig! Die neuen Daten sind in der Datenbank.",
  UPDATE: "Richtig! Die Daten wurden wie verlangt geändert.",
  DELETE: "Richtig! Die Daten wurden wie verlangt gelöscht.",
};
const NICHT_GELUNGEN = {
  INSERT: "Noch nicht richtig: Die erwarteten Daten sind nicht (vollständig) in der Tabelle.",
  UPDATE: "Noch nicht richtig: Die Werte sind noch nicht so, wie die Aufgabe es verlangt.",
  DELETE: "Noch nicht richtig: Es sind noch Zeilen da, die gelöscht werden sollten – oder es wurde zu viel gelöscht.",
};

// The verdict on one answer of "/query": {typ, test, ergebnis}. `aufgabe` is the task record
// (its solution tells whether the order of rows counts).
export function urteil_fassen(antwort, aufgabe = {}) {
  const typ = antwort.typ;
  const test = antwort.test;
  const fehler = antwort.ergebnis?.fehlermeldung;
  const anzahl = antwort.ergebnis?.tupel?.length ?? 0;
  if (test === null || test === undefined) {
    return { art: "neutral", titel: fehler ? "Die Anweisung ist fehlgeschlagen." : "Ausgeführt. Diese Aufgabe wird nicht automatisch geprüft.", punkte: fehler ? lauf_punkte(antwort) : [] };
  }
  if (test === false) return { art: "fehler", titel: "Es wurde keine Anweisung ausgeführt – schreib zuerst eine Abfrage.", punkte: [] };
  if (test.loesung_fehlerhaft) {
    return {
      art: "fehler", zuruecksetzen: true,
      titel: "Die Kursdatenbank passt nicht mehr zur Aufgabe.",
      punkte: [hinweis("Die Musterlösung lässt sich auf der Datenbank, wie sie jetzt ist, nicht mehr ausführen – wahrscheinlich hat eine frühere Anweisung eine Tabelle oder Daten entfernt, die die Aufgabe braucht. Setze die Datenbank zurück und versuche es noch einmal.")],
    };
  }
  // A run that failed is never praised, whatever the database now holds.
  if (fehler) {
    const lauf = lauf_punkte(antwort);
    if (lauf.length === 0) return { art: "fehler", titel: "Deine Anweisung ist nicht gelaufen.", punkte: [hinweis("Lies die Fehlermeldung unten; die Aufgabe gilt erst als gelöst, wenn deine Anweisung ohne Fehler läuft.")] };
    const nr = (Array.isArray(antwort.gelaufen) ? antwort.gelaufen.length : 0) + 1;
    return { art: "fehler", titel: `Anweisung ${nr} ist nicht gelaufen.`, punkte: [...lauf, hinweis("Die Aufgabe gilt erst als gelöst, wenn alle deine Anweisungen ohne Fehler laufen.")] };
  }
  // Right on the course's data, wrong on the second dataset: a result written for these rows.
  if (test.allgemein === false) return { art: "teilweise", titel: typ in GELUNGEN ? AENDERUNG_NUR_HIER : NUR_DIESE_DATEN, punkte: [], nur_diese_daten: true };
  if (typ === "SELECT") {
    const mehrere = anzahl > 1 ? [hinweis(`Du hast ${anzahl} Anweisungen ausgeführt; geprüft wird nur die letzte.`)] : [];
    if (test.erfolgreich) return { art: "erfolg", titel: "Richtig! Deine Abfrage liefert genau das erwartete Ergebnis.", punkte: mehrere };
    if (REGEL_TEXT[test.regel]) return { art: "teilweise", titel: "Noch nicht richtig.", punkte: [hinweis(REGEL_TEXT[test.regel]), ...mehrere], unterschied: true };
    const punkte = [
      punkt(test.spalten, "Die Anzahl der Spalten stimmt.", "Die Anzahl der Spalten stimmt nicht – wähle genau die gefragten Spalten aus."),
      punkt(test.zeilen, "Die Anzahl der Zeilen stimmt.", zeilen_grund(antwort, aufgabe)),
    ];
    const geordnet = reihenfolge_zaehlt(aufgabe);
    if (test.spalten && test.zeilen) {
      punkte.push(hinweis(geordnet
        ? "Spalten und Zeilen passen, aber Inhalt oder Reihenfolge weichen ab. Hier kommt es auch auf die Sortierung (ORDER BY) an."
        : "Spalten und Zeilen passen, aber die Werte weichen ab. Stimmen die Spalten und ihre Reihenfolge?"));
    }
    return { art: "teilweise", titel: "Noch nicht richtig.", punkte: [...punkte, ...mehrere], unterschied: true };
  }
  if (typ in GELUNGEN) {
    return test.erfolgreich
      ? { art: "erfolg", titel: GELUNGEN[typ], punkte: [] }
      : { art: "teilweise", titel: NICHT_GELUNGEN[typ], punkte: [hinweis(FRUEHERER_LAUF)], zuruecksetzen: true };
  }
  if (typ === "CREATE TABLE") {
    const punkte = [
      punkt(test.tabelle, "Die Tabelle ist vorhanden.", "Die Tabelle fehlt oder heißt anders."),
      punkt(test.attribute, "Die Spalten (Attribute) stimmen.", "Die Spalten (Attribute) stimmen noch nicht."),
      punkt(test.pk, "Der Primärschlüssel stimmt.", "Der Primärschlüssel fehlt oder ist falsch."),
      punkt(test.fk, "Die Fremdschlüssel stimmen.", "Die Fremdschlüssel fehlen oder sind falsch."),
    ];
    // Only for a task that tries rows on the table.
    if (typeof test.zeilen === "boolean")
      punkte.push(punkt(test.zeilen, "Die Tabelle nimmt die richtigen Zeilen an und weist die falschen ab.",
        `Die Tabelle verhält sich noch nicht wie verlangt: ${test.zeilen_fehler ?? ""}`.trim()));
    const alles = test.tabelle && test.attribute && test.pk && test.fk && test.zeilen !== false;
    return { art: alles ? "erfolg" : "teilweise", titel: alles ? "Richtig! Die Tabelle ist genau wie verlangt angelegt." : "Noch nicht ganz richtig.", punkte };
  }
  return { art: "neutral", titel: "Ausgeführt.", punkte: [] };
}

// The difference of a wrong SELECT to the expected result (the answer of "/unterschied"), in
// sentences; never names a row or the solution itself.
export function unterschied_saetze(u) {
  const s = [];
  if (u.spalten_erwartet !== u.spalten_erhalten) s.push(`Erwartet werden ${u.spalten_erwartet} Spalten, deine Abfrage liefert ${u.spalten_erhalten}.`);
  else if (u.spalten_vertauscht) s.push("Die Spalten stimmen, stehen aber in einer anderen Reihenfolge als verlangt.");
  if (u.fehlende_zeilen > 0) s.push(`${zeilen_zahl(u.fehlende_zeilen)} ${u.fehlende_zeilen === 1 ? "fehlt" : "fehlen"} in deinem Ergebnis.`);
  if (u.ueberzaehlige_zeilen > 0) s.push(`${zeilen_zahl(u.ueberzaehlige_zeilen)} ${u.ueberzaehlige_zeilen === 1 ? "ist" : "sind"} zu viel.`);
  if (u.reihenfolge_falsch) s.push("Die Zeilen sind die richtigen, aber ihre Reihenfolge stimmt nicht – prüfe ORDER BY.");
  if (s.length === 0) s.push("Es ist kein Unterschied zu finden.");
  return s;
}

// The verdict on one answer of "/diagramm-pruefen" ({success, gleich, unterschiede} or
// {success: false, fehler}): a verdict whose `punkte` are the differences, each one a miss.
export function diagramm_urteil(antwort) {
  if (!antwort.success) return { art: "fehler", titel: "Das Diagramm kann nicht geprüft werden.", punkte: [hinweis(antwort.fehler ?? "")] };
  if (antwort.gleich) return { art: "erfolg", titel: "Dein Diagramm stimmt mit der Musterlösung überein.", punkte: [] };
  const n = antwort.unterschiede.length;
  return {
    art: "teilweise",
    titel: n === 1 ? "Noch nicht ganz: ein Unterschied zur Musterlösung." : `Noch nicht ganz: ${n} Unterschiede zur Musterlösung.`,
    punkte: antwort.unterschiede.map((text) => ({ ok: false, text })),
  };
}
