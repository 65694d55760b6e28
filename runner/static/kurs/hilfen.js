// Small DOM and server helpers shared by the course page's modules.

// Creates an element; `attribute` keys starting with "on" become listeners, `text` sets
// textContent, everything else an attribute. Course text never goes through innerHTML here.
export function el(tag, attribute = {}, ...kinder) {
  const e = document.createElement(tag);
  for (const [k, v] of Object.entries(attribute)) {
    if (v === undefined || v === null || v === false) continue;
    if (k === "text") e.textContent = v;
    else if (k === "class") e.className = v;
    else if (k.startsWith("on")) e.addEventListener(k.slice(2), v);
    else e.setAttribute(k, v === true ? "" : String(v));
  }
  for (const kind of kinder.flat()) {
    if (kind === null || kind === undefined || kind === false) continue;
    e.append(kind instanceof Node ? kind : document.createTextNode(String(kind)));
  }
  return e;
}

let zaehler = 0;
export function neue_id(praefix) {
  zaehler += 1;
  return `${praefix}-${zaehler}`;
}

export class ServerFehler extends Error {
  constructor(status) {
    super(status ? `Der Server meldet Fehler ${status}.` : "Das Programm antwortet nicht. Läuft es noch?");
    this.status = status;
  }
}

// The folder reference this page was rendered for. The runner has one open course for all
// tabs; sending it with every request lets the runner refuse work meant for another course.
export const kurs_ordner = document.getElementById("kurs")?.dataset.ordner;

// The runner refused a request because another course was opened meanwhile (status 409).
export class KursGewechselt extends ServerFehler {
  constructor(text) {
    super(409);
    if (text) this.message = text;
  }
}

// POSTs a JSON body and returns the parsed answer; `keepalive` lets a save outlive the page.
// A refusal for another course is announced once as the event "kurs-gewechselt".
export async function senden(route, koerper, { keepalive = false } = {}) {
  const gebunden = kurs_ordner !== undefined && koerper && typeof koerper === "object" && !Array.isArray(koerper)
    ? { ...koerper, ordner: kurs_ordner }
    : koerper;
  let antwort;
  try {
    antwort = await fetch(route, {
      method: "POST",
      headers: { "Content-Type": "application/json", Accept: "application/json" },
      body: JSON.stringify(gebunden),
      keepalive,
    });
  } catch {
    throw new ServerFehler(0);
  }
  if (antwort.status === 409) {
    const text = await antwort.json().then((d) => d?.fehler, () => undefined);
    dispatchEvent(new CustomEvent("kurs-gewechselt"));
    throw new KursGewechselt(text);
  }
  if (!antwort.ok) throw new ServerFehler(antwort.status);
  return antwort.json();
}

export async function holen(route) {
  let antwort;
  try {
    antwort = await fetch(route, { headers: { Accept: "application/json" } });
  } catch {
    throw new ServerFehler(0);
  }
  if (!antwort.ok) throw new ServerFehler(antwort.status);
  return antwort.json();
}

// Reads one data attribute that holds JSON text; a broken value counts as missing so that one
// bad course field never takes the whole page down.
export function json_attribut(element, name) {
  const text = element.dataset[name];
  if (text === undefined || text === "") return null;
  try {
    return JSON.parse(text);
  } catch {
    return null;
  }
}

// Text that a field of the course may hold: only text and numbers are shown as they are.
export function als_text(wert) {
  if (wert === null || wert === undefined) return "";
  if (typeof wert === "string") return wert;
  if (typeof wert === "number" || typeof wert === "boolean") return String(wert);
  return JSON.stringify(wert, null, 2);
}

// A learner's saved input as the field shows it. The progress store writes "None" for a task
// that had no input of that kind; once tasks move, that text lands at a task that has one.
export function eingabe_text(wert) {
  return wert === "None" ? "" : als_text(wert);
}
