// The typical wrong answers that the builder's check finds accepted by a course's data, sorted
// by whether the course's source gives a reason why no data could catch them: a task's
// `durchgelassen` maps the variant as the check shows it (between backticks) to that reason.
// Read by scripts/kurs_bauen.mjs, which stops on an unexplained one, and by the beginner
// course's browser test, which loads the shipped folder into the builder.

// Wrong answers that the course's data accepts ("Aufgabe N: … `variant` wird ebenso akzeptiert."),
// split into those whose task gives a reason why no data can catch them and those it does not;
// a reason whose variant no longer survives is named as well, so that the list stays true.
export function varianten_sortieren(zeilen, aufgaben) {
  const begruendet = [];
  const offen = [];
  const benutzt = new Set();
  for (const zeile of zeilen) {
    const text = zeile.replace(/\s*Zur Aufgabe\s*$/, "");
    const nr = Number(/^Aufgabe (\d+):/.exec(text)?.[1]);
    const gruende = aufgaben[nr - 1]?.durchgelassen ?? {};
    const variante = Object.keys(gruende).find((v) => text.includes(`\`${v}\``));
    if (variante === undefined) offen.push(text);
    else {
      benutzt.add(`${nr}\u0000${variante}`);
      begruendet.push(`${text}\n    Begründung: ${gruende[variante]}`);
    }
  }
  const veraltet = aufgaben.flatMap((a, i) => Object.keys(a.durchgelassen ?? {})
    .filter((v) => !benutzt.has(`${i + 1}\u0000${v}`))
    .map((v) => `Aufgabe ${i + 1}: \`${v}\` ist begründet, wird aber gar nicht mehr akzeptiert.`));
  return { begruendet, offen, veraltet };
}
