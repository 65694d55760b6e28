// Importing a course folder from a zip archive, in both programs' pages: the runner's start
// page ("Kursordner aus Zip-Datei importieren") and the builder's start screen. The archive is
// read here, in the browser, which inflates deflated entries itself (DecompressionStream), so
// an archive made by the builder's "Kurs weitergeben" and one that an archiver or the system
// made of a folder both import. The files then go to the program in one request
// (POST /kurs-importieren), which checks every name again by the rules of course folders and
// writes the folder; this module refuses what an archive must not hold at all: names that lead
// out of the folder, encrypted entries, ZIP64 and unknown packing methods.
//
// Texts are written without addressing anyone, since both pages show them.

export class zip_fehler extends Error {}

// CP437: names of entries without the UTF-8 flag, as older archivers of Windows write them.
const CP437_OBEN =
  "ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00a0";

let crc_tafel = null;

function crc32_weiter(crc, bytes) {
  if (!crc_tafel) {
    crc_tafel = new Uint32Array(256);
    for (let i = 0; i < 256; i++) {
      let c = i;
      for (let j = 0; j < 8; j++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
      crc_tafel[i] = c >>> 0;
    }
  }
  let c = crc;
  for (let i = 0; i < bytes.length; i++) c = crc_tafel[(c ^ bytes[i]) & 0xff] ^ (c >>> 8);
  return c >>> 0;
}

// Many archivers write UTF-8 without setting the flag; only a name without it that is no UTF-8
// is CP437.
function name_lesen(bytes, utf8_flag) {
  try {
    return new TextDecoder("utf-8", { fatal: true }).decode(bytes);
  } catch {
    if (utf8_flag) throw new zip_fehler("Ein Name im Archiv ist kein gültiger UTF-8-Text.");
    return Array.from(bytes, (b) => (b < 0x80 ? String.fromCharCode(b) : CP437_OBEN[b - 0x80])).join("");
  }
}

// The parts of an entry's name; refuses one that would leave the folder it is unpacked into.
function name_teile(name) {
  if (name.includes("\\")) throw new zip_fehler(`Der Name „${name}“ im Archiv enthält einen umgekehrten Schrägstrich (\\).`);
  if (name.startsWith("/") || /^[A-Za-z]:/.test(name)) throw new zip_fehler(`Der Name „${name}“ im Archiv ist ein absoluter Pfad.`);
  if (name.includes("\0")) throw new zip_fehler(`Ein Name im Archiv enthält ein NUL-Zeichen.`);
  const teile = name.split("/");
  if (teile[teile.length - 1] === "") teile.pop();
  if (teile.some((t) => t === ".." || t === "." || t === "")) throw new zip_fehler(`Der Name „${name}“ im Archiv führt aus seinem Ordner hinaus.`);
  return teile;
}

// What the system's archivers add beside a folder's files: never part of a course.
function beiwerk(teile) {
  return teile[0] === "__MACOSX" || teile[teile.length - 1] === ".DS_Store" || teile[teile.length - 1] === "Thumbs.db";
}

async function bytes_von(blob, anfang, ende) {
  return new Uint8Array(await blob.slice(anfang, ende).arrayBuffer());
}

// The entry's bytes as a Blob, checked against its size and CRC-32.
async function daten_lesen(blob, e) {
  const kopf = await bytes_von(blob, e.versatz, e.versatz + 30);
  const k = new DataView(kopf.buffer);
  if (kopf.length < 30 || k.getUint32(0, true) !== 0x04034b50) throw new zip_fehler(`Der Eintrag „${e.name}“ ist im Archiv nicht zu finden; das Archiv ist beschädigt.`);
  const anfang = e.versatz + 30 + k.getUint16(26, true) + k.getUint16(28, true);
  const roh = blob.slice(anfang, anfang + e.gepackt);
  if (roh.size !== e.gepackt) throw new zip_fehler(`Das Archiv endet mitten im Eintrag „${e.name}“.`);
  let strom = roh.stream();
  if (e.methode === 8) strom = strom.pipeThrough(new DecompressionStream("deflate-raw"));
  const stuecke = [];
  let crc = 0xffffffff;
  let groesse = 0;
  const leser = strom.getReader();
  try {
    for (;;) {
      const { done, value } = await leser.read();
      if (done) break;
      crc = crc32_weiter(crc, value);
      groesse += value.length;
      if (e.methode === 8) stuecke.push(value);
    }
  } catch {
    throw new zip_fehler(`Der Eintrag „${e.name}“ lässt sich nicht entpacken; das Archiv ist beschädigt.`);
  }
  if (groesse !== e.groesse || ((crc ^ 0xffffffff) >>> 0) !== e.crc) throw new zip_fehler(`Der Eintrag „${e.name}“ ist beschädigt (Prüfsumme oder Größe stimmt nicht).`);
  return e.methode === 8 ? new Blob(stuecke) : roh;
}

// Reads the archive `blob` (a File). `ersatz_name`: the folder's name when the files lie at the
// top of the archive instead of in one folder (the archive's own name, without ".zip").
// Returns {ordner, dateien: [{name, daten}]}, every name beginning with `ordner + "/"`; a
// folder's name ends with "/" and has no `daten`.
export async function zip_lesen(blob, ersatz_name) {
  const laenge = blob.size;
  if (laenge < 22) throw new zip_fehler("Die Datei ist keine Zip-Datei.");
  const hinten = await bytes_von(blob, Math.max(0, laenge - 22 - 0xffff), laenge);
  const d = new DataView(hinten.buffer);
  let ende = -1;
  for (let i = hinten.length - 22; i >= 0; i--) {
    if (d.getUint32(i, true) === 0x06054b50) { ende = i; break; }
  }
  if (ende < 0) throw new zip_fehler("Die Datei ist keine Zip-Datei (ihr Inhaltsverzeichnis fehlt).");
  const zahl = d.getUint16(ende + 10, true);
  const vz_groesse = d.getUint32(ende + 12, true);
  const vz_anfang = d.getUint32(ende + 16, true);
  if (zahl === 0xffff || vz_groesse === 0xffffffff || vz_anfang === 0xffffffff) throw new zip_fehler("Das Archiv ist im Format ZIP64 (über 4 GB); solche Archive werden hier nicht gelesen.");
  if (vz_anfang + vz_groesse > laenge) throw new zip_fehler("Das Archiv ist unvollständig; wohl wurde es nicht ganz übertragen.");
  const vz = await bytes_von(blob, vz_anfang, vz_anfang + vz_groesse);
  const v = new DataView(vz.buffer);
  const eintraege = [];
  let pos = 0;
  for (let n = 0; n < zahl; n++) {
    if (pos + 46 > vz.length || v.getUint32(pos, true) !== 0x02014b50) throw new zip_fehler("Das Inhaltsverzeichnis des Archivs ist beschädigt.");
    const flags = v.getUint16(pos + 8, true);
    const methode = v.getUint16(pos + 10, true);
    const name_laenge = v.getUint16(pos + 28, true);
    const extra = v.getUint16(pos + 30, true);
    const kommentar = v.getUint16(pos + 32, true);
    const name = name_lesen(vz.subarray(pos + 46, pos + 46 + name_laenge), (flags & 0x800) !== 0);
    const e = {
      name, methode, ordner: name.endsWith("/"),
      crc: v.getUint32(pos + 16, true), gepackt: v.getUint32(pos + 20, true), groesse: v.getUint32(pos + 24, true),
      versatz: v.getUint32(pos + 42, true),
    };
    pos += 46 + name_laenge + extra + kommentar;
    if (flags & 1) throw new zip_fehler(`Der Eintrag „${name}“ ist verschlüsselt; verschlüsselte Archive werden nicht gelesen.`);
    e.teile = name_teile(name);
    if (beiwerk(e.teile)) continue;
    if (!e.ordner && methode !== 0 && methode !== 8) throw new zip_fehler(`Der Eintrag „${name}“ ist mit einem Verfahren gepackt, das hier nicht gelesen wird (Nummer ${methode}).`);
    if ([e.gepackt, e.groesse, e.versatz].includes(0xffffffff)) throw new zip_fehler("Das Archiv ist im Format ZIP64 (über 4 GB); solche Archive werden hier nicht gelesen.");
    eintraege.push(e);
  }
  const dateien_eintraege = eintraege.filter((e) => !e.ordner);
  if (dateien_eintraege.length === 0) throw new zip_fehler("Das Archiv enthält keine Dateien.");

  // One folder that holds everything, as "Kurs weitergeben" and the system's "compress" make
  // it; otherwise the files lie at the top and the archive's name names the folder.
  const erster = dateien_eintraege[0].teile[0];
  const ein_ordner = eintraege.every((e) => e.teile[0] === erster && (e.teile.length > 1 || e.ordner));
  const ordner = ein_ordner ? erster : String(ersatz_name ?? "").replace(/\.zip$/i, "").trim() || "Kurs";
  const dateien = [];
  for (const e of eintraege) {
    const teile = ein_ordner ? e.teile : [ordner, ...e.teile];
    const name = teile.join("/") + (e.ordner ? "/" : "");
    dateien.push(e.ordner ? { name } : { name, daten: await daten_lesen(blob, e) });
  }
  return { ordner, dateien };
}

// The request body of POST /kurs-importieren: per file the length of its name (4 bytes), the
// name in UTF-8, the length of its bytes (8 bytes), the bytes; little-endian.
export function import_koerper(dateien) {
  const teile = [];
  const kodierer = new TextEncoder();
  for (const f of dateien) {
    const name = kodierer.encode(f.name);
    const kopf = new DataView(new ArrayBuffer(4 + name.length + 8));
    kopf.setUint32(0, name.length, true);
    new Uint8Array(kopf.buffer, 4, name.length).set(name);
    kopf.setBigUint64(4 + name.length, BigInt(f.daten ? f.daten.size : 0), true);
    teile.push(kopf.buffer);
    if (f.daten) teile.push(f.daten);
  }
  return new Blob(teile, { type: "application/octet-stream" });
}

// Reads the archive `datei` and has the program make a course folder of it. Answers
// {success, ordner} or {success: false, fehler}; a broken archive is a zip_fehler.
export async function zip_importieren(datei) {
  const { dateien } = await zip_lesen(datei, datei.name);
  const antwort = await fetch("/kurs-importieren", {
    method: "POST", headers: { "Content-Type": "application/octet-stream", Accept: "application/json" }, body: import_koerper(dateien),
  });
  if (!antwort.ok) throw new zip_fehler(`Das Programm hat den Import mit Status ${antwort.status} abgelehnt.`);
  return antwort.json();
}
