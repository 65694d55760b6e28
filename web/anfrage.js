// Requests of both pages to their program: a JSON body out (or a Blob that already is one), a
// JSON answer back. Requests go through XMLHttpRequest, so that big uploads and downloads can
// show how far they are. A route that answers but refuses (success false) and a route that fails
// (any status but 200) are told apart, because the next step differs: the first is the
// caller's to read, the second a netz_fehler. Each page words the failures itself (`texte`).

export class netz_fehler extends Error {
  constructor(text, status = 0, antwort = "") {
    super(text);
    this.status = status;
    // The body of a failed answer, for a caller that knows what a route says with it.
    this.antwort = antwort;
  }
}

// `texte`: {status(status, body) => text, keine_verbindung, unverstaendlich}.
// `hoch`, `runter`: `(bytes, gesamt)` as the body goes up and the answer comes down (gesamt 0
// when unknown). `abbruch`: an object that gets an `abbrechen()` for this request; an aborted
// request fails with a netz_fehler whose `abgebrochen` is set. `keepalive`: the request may
// outlive the page (a save as the page closes); only fetch can do that, and it shows no progress.
export function anfrage(methode, pfad, koerper, { texte, hoch, runter, abbruch, keepalive = false } = {}) {
  const kopf = { Accept: "application/json" };
  if (koerper !== undefined) kopf["Content-Type"] = "application/json";
  const body = koerper === undefined ? null : koerper instanceof Blob ? koerper : JSON.stringify(koerper);
  if (keepalive) return ueber_fetch(methode, pfad, kopf, body, texte);
  return new Promise((erfuellt, abgelehnt) => {
    const xhr = new XMLHttpRequest();
    if (abbruch) abbruch.abbrechen = () => xhr.abort();
    xhr.onabort = () => {
      const f = new netz_fehler("Abgebrochen.");
      f.abgebrochen = true;
      abgelehnt(f);
    };
    xhr.open(methode, pfad);
    for (const [name, wert] of Object.entries(kopf)) xhr.setRequestHeader(name, wert);
    if (hoch) xhr.upload.onprogress = (e) => hoch(e.loaded, e.lengthComputable ? e.total : 0);
    if (runter) xhr.onprogress = (e) => runter(e.loaded, e.lengthComputable ? e.total : 0);
    xhr.onload = () => {
      try {
        erfuellt(auswerten(xhr.status, xhr.responseText, texte));
      } catch (f) {
        abgelehnt(f);
      }
    };
    xhr.onerror = () => abgelehnt(new netz_fehler(texte.keine_verbindung));
    xhr.send(body);
  });
}

async function ueber_fetch(methode, pfad, kopf, body, texte) {
  let status;
  let text;
  try {
    const antwort = await fetch(pfad, { method: methode, headers: kopf, body, keepalive: true });
    status = antwort.status;
    text = await antwort.text();
  } catch {
    throw new netz_fehler(texte.keine_verbindung);
  }
  return auswerten(status, text, texte);
}

function auswerten(status, text, texte) {
  if (status !== 200) throw new netz_fehler(texte.status(status, text ?? ""), status, text ?? "");
  try {
    return JSON.parse(text);
  } catch {
    throw new netz_fehler(texte.unverstaendlich, status);
  }
}
