// A small look at the learner's SQL before it runs: where statements end and what they start
// with, skipping string literals, quoted names and comments, so that a ";" or a "WHERE" inside
// them counts for nothing. It only decides what the page warns about and how it labels row
// counts; the runner itself decides what runs.

// The words of `sql`, statement by statement: [{woerter: ["DELETE", "FROM", ...]}]. Empty
// pieces are left out, as the runner skips them; a piece with only a comment is kept, as the
// runner gives it a row list of its own.
export function anweisungen(sql) {
  const liste = [];
  let woerter = [];
  let inhalt = false;
  let im_trigger = false;
  const ende = () => {
    if (inhalt) liste.push({ woerter });
    woerter = [];
    inhalt = false;
    im_trigger = false;
  };
  let i = 0;
  const n = sql.length;
  while (i < n) {
    const c = sql[i];
    if (c === "-" && sql[i + 1] === "-") {
      const zeilenende = sql.indexOf("\n", i);
      i = zeilenende < 0 ? n : zeilenende;
      inhalt = true;
    } else if (c === "/" && sql[i + 1] === "*") {
      const zu = sql.indexOf("*/", i + 2);
      i = zu < 0 ? n : zu + 2;
      inhalt = true;
    } else if (c === "'" || c === '"' || c === "`" || c === "[") {
      const schluss = c === "[" ? "]" : c;
      let j = i + 1;
      // A doubled quote stands for the quote itself.
      while (j < n && !(sql[j] === schluss && sql[j + 1] !== schluss)) j += sql[j] === schluss ? 2 : 1;
      woerter.push(c === "'" ? "'…'" : "name");
      i = j + 1;
      inhalt = true;
    } else if (c === ";") {
      // Inside a trigger body the statements of the body end with ";" until END.
      if (im_trigger && woerter.at(-1) !== "END") {
        woerter.push(";");
        i += 1;
      } else {
        ende();
        i += 1;
      }
    } else if (/[\p{L}_]/u.test(c)) {
      let j = i + 1;
      while (j < n && /[\p{L}\p{N}_$]/u.test(sql[j])) j += 1;
      const wort = sql.slice(i, j).toUpperCase();
      woerter.push(wort);
      if (wort === "TRIGGER" && woerter[0] === "CREATE") im_trigger = true;
      i = j;
      inhalt = true;
    } else {
      if (!/\s/.test(c)) { woerter.push(c); inhalt = true; }
      i += 1;
    }
  }
  ende();
  return liste;
}

// The statement's first keyword after a leading WITH clause: "DELETE", "SELECT", ...
export function art(woerter) {
  if (woerter[0] !== "WITH") return woerter[0] ?? "";
  let tiefe = 0;
  for (const w of woerter) {
    if (w === "(") tiefe += 1;
    else if (w === ")") tiefe -= 1;
    else if (tiefe === 0 && ["SELECT", "INSERT", "REPLACE", "UPDATE", "DELETE", "VALUES"].includes(w)) return w;
  }
  return "WITH";
}

// Statements that change or remove much more than a beginner may mean to: a DELETE or UPDATE
// without WHERE, and DROP TABLE. Gives one German sentence per such statement.
export function warnungen(sql) {
  const saetze = [];
  for (const { woerter } of anweisungen(sql)) {
    const a = art(woerter);
    const ohne_where = !woerter.includes("WHERE");
    if (a === "DELETE" && ohne_where) saetze.push("DELETE ohne WHERE löscht alle Zeilen der Tabelle.");
    else if (a === "UPDATE" && ohne_where) saetze.push("UPDATE ohne WHERE ändert alle Zeilen der Tabelle.");
    else if (woerter[0] === "DROP" && woerter[1] === "TABLE") saetze.push("DROP TABLE löscht die ganze Tabelle mit allen Daten.");
  }
  return saetze;
}
