// The files an author brings into a course, on their way to the builder program: their sizes,
// their bytes as a data URL, their text, and a request body that carries a large one. Free of
// page state, so the file rules are tested without a browser.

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
    r.onerror = () => abgelehnt(new Error(`Die Datei „${datei.name}“ ließ sich nicht lesen.`));
    r.readAsDataURL(datei);
  });
}

export function datei_als_text(datei) {
  return new Promise((erfuellt, abgelehnt) => {
    const r = new FileReader();
    r.onload = () => erfuellt(r.result);
    r.onerror = () => abgelehnt(new Error(`Die Datei „${datei.name}“ ließ sich nicht lesen.`));
    r.readAsText(datei, "utf-8");
  });
}
