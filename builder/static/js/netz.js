// Talking to the builder program. Every request goes through XMLHttpRequest so that big uploads
// and downloads can show how far they are. A route that answers but refuses (success false) and
// a route that fails (any status but 200) are told apart, because the author's next step differs.

export class NetzFehler extends Error {
  constructor(text, status = 0) {
    super(text);
    this.status = status;
  }
}

// `abbruch`: an object that gets an `abbrechen()` for this request; an aborted request fails
// with a NetzFehler whose `abgebrochen` is set.
function anfrage(methode, pfad, koerper, { hoch, runter, abbruch } = {}) {
  return new Promise((erfuellt, abgelehnt) => {
    const xhr = new XMLHttpRequest();
    if (abbruch) abbruch.abbrechen = () => xhr.abort();
    xhr.onabort = () => {
      const f = new NetzFehler("Abgebrochen.");
      f.abgebrochen = true;
      abgelehnt(f);
    };
    xhr.open(methode, pfad);
    if (koerper !== undefined) xhr.setRequestHeader("Content-Type", "application/json");
    if (hoch) xhr.upload.onprogress = (e) => hoch(e.loaded, e.lengthComputable ? e.total : 0);
    if (runter) xhr.onprogress = (e) => runter(e.loaded, e.lengthComputable ? e.total : 0);
    xhr.onload = () => {
      if (xhr.status !== 200) {
        // The body often repeats the status ("500 Interner Fehler"); say it once.
        const text = (xhr.responseText || "").trim().replace(new RegExp(`^${xhr.status}\\s*`), "").slice(0, 300);
        abgelehnt(new NetzFehler(`Der Kursbaukasten meldet einen Fehler (Status ${xhr.status})${text ? `: ${text}` : "."}`, xhr.status));
        return;
      }
      try {
        erfuellt(JSON.parse(xhr.responseText));
      } catch {
        abgelehnt(new NetzFehler("Die Antwort des Kursbaukastens war unverständlich.", xhr.status));
      }
    };
    xhr.onerror = () => abgelehnt(new NetzFehler("Keine Verbindung zum Kursbaukasten. Läuft das Programm noch im Terminal?"));
    xhr.send(koerper === undefined ? null : koerper instanceof Blob ? koerper : JSON.stringify(koerper));
  });
}

export const senden = (pfad, daten, fortschritt) => anfrage("POST", pfad, daten, fortschritt);
export const holen = (pfad, fortschritt) => anfrage("GET", pfad, undefined, fortschritt);

export function groesse_text(bytes) {
  if (bytes < 1024) return `${bytes} B`;
  if (bytes < 1024 * 1024) return `${(bytes / 1024).toLocaleString("de-DE", { maximumFractionDigits: 0 })} KB`;
  return `${(bytes / 1024 / 1024).toLocaleString("de-DE", { maximumFractionDigits: 1 })} MB`;
}

// Bytes a data URL carries, without decoding it.
export function data_url_groesse(url) {
  const i = url.indexOf("base64,");
  if (i < 0) return 0;
  const n = url.length - i - 7;
  const fuell = url.endsWith("==") ? 2 : url.endsWith("=") ? 1 : 0;
  return Math.max(0, Math.floor((n * 3) / 4) - fuell);
}

// Three bytes make four base64 characters, so pieces of a multiple of three bytes encode on
// their own and simply follow each other.
const STUECK = 3 * 1024 * 1024;

function base64(bytes) {
  let binaer = "";
  for (let i = 0; i < bytes.length; i += 0x8000) binaer += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
  return btoa(binaer);
}

// A JSON request body that carries a file as a data URL, built as a Blob of pieces: one string
// for a large video would pass the browser's limit on string length (about 512 MB) and hold the
// file three times in memory. `vorne` and `hinten` are the JSON text around the data URL.
// `fortschritt(bytes, gesamt)` follows the encoding, which takes a while for a large file.
export async function body_mit_datei(vorne, datei, hinten, fortschritt) {
  const teile = [vorne, "data:application/octet-stream;base64,"];
  for (let a = 0; a < datei.size; a += STUECK) {
    teile.push(new Blob([base64(new Uint8Array(await datei.slice(a, a + STUECK).arrayBuffer()))]));
    fortschritt?.(Math.min(a + STUECK, datei.size), datei.size);
  }
  teile.push(hinten);
  return new Blob(teile, { type: "application/json" });
}

export function als_data_url(datei) {
  return new Promise((erfuellt, abgelehnt) => {
    const r = new FileReader();
    r.onload = () => erfuellt(r.result);
    r.onerror = () => abgelehnt(new NetzFehler(`Die Datei „${datei.name}“ ließ sich nicht lesen.`));
    r.readAsDataURL(datei);
  });
}

export function als_text(datei) {
  return new Promise((erfuellt, abgelehnt) => {
    const r = new FileReader();
    r.onload = () => erfuellt(r.result);
    r.onerror = () => abgelehnt(new NetzFehler(`Die Datei „${datei.name}“ ließ sich nicht lesen.`));
    r.readAsText(datei, "utf-8");
  });
}
