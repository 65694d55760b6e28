// The videos panel: the course's video files, which tasks show them, and their titles.
import { el } from "/static/element.js";
import { datei_knopf } from "./datei_knopf.js";
import { groesse_text } from "./dateien.js";
import { alle_aufgaben } from "./modell.js";
import { app, geaendert, neu_zeichnen, video_setzen } from "./zustand.js";
import { bestaetigen, modal } from "/static/dialog.js";
import { abschnitt, kopf, knopf } from "./formular.js";

function video_nutzer(name) {
  const nutzer = [];
  alle_aufgaben(app.kurs).forEach((a, i) => { if ((Array.isArray(a.videos) ? a.videos : []).includes(name)) nutzer.push(i + 1); });
  return nutzer;
}

export async function videos_hinzufuegen(dateien) {
  const neu = [];
  for (const datei of dateien) {
    if (app.videos.has(datei.name) && !(await bestaetigen({ titel: "Video ersetzen?", inhalt: `Der Kurs hat schon ein Video „${datei.name}“. Soll die neue Datei es ersetzen?`, ja: "Ersetzen" }))) continue;
    video_setzen(datei.name, { datei, aus_ordner: false });
    neu.push(datei.name);
  }
  if (neu.length) geaendert();
  return neu;
}

// A loaded video is a data URL; as a blob the player can seek in it without copying the text.
function video_zeigen(name, v) {
  let blob = v.datei;
  if (!blob) {
    const i = v.data_url.indexOf("base64,");
    const roh = atob(v.data_url.slice(i + 7));
    const bytes = new Uint8Array(roh.length);
    for (let j = 0; j < roh.length; j++) bytes[j] = roh.charCodeAt(j);
    blob = new Blob([bytes]);
  }
  const url = URL.createObjectURL(blob);
  const d = modal(name, el("video", { src: url, controls: true, class: "video-vorschau" }),
    [el("button", { type: "button", class: "knopf haupt", onclick: () => d.close() }, "Schließen")], { breit: true });
  d.addEventListener("close", () => URL.revokeObjectURL(url));
}

// A video's title travels in every task that shows it ("video-titel": file name -> title), so
// the runner's page can use it as the caption; the page holds the title once, for all of them.
function video_titel(name) {
  if (app.video_titel?.has(name)) return app.video_titel.get(name);
  for (const a of alle_aufgaben(app.kurs)) {
    const t = a["video-titel"]?.[name];
    if (typeof t === "string") return t;
  }
  return "";
}

export function video_titel_eintragen(a, name) {
  const titel = video_titel(name);
  const karte = a["video-titel"] && typeof a["video-titel"] === "object" ? a["video-titel"] : {};
  if (titel) karte[name] = titel;
  else delete karte[name];
  if (Object.keys(karte).length) a["video-titel"] = karte;
  else delete a["video-titel"];
}

function video_titel_setzen(name, titel) {
  (app.video_titel ??= new Map()).set(name, titel.trim());
  for (const a of alle_aufgaben(app.kurs)) {
    if (Array.isArray(a.videos) && a.videos.includes(name)) video_titel_eintragen(a, name);
  }
}

export function videos_panel() {
  const zeilen = [...app.videos.entries()].map(([name, v]) => {
    const nutzer = video_nutzer(name);
    const titel = el("input", {
      type: "text", value: video_titel(name), placeholder: "Titel (sonst der Dateiname)", "aria-label": `Titel von ${name}`, "data-testid": "video-titel",
      oninput: () => { video_titel_setzen(name, titel.value); geaendert(); },
    });
    return el("li", { class: "dateizeile" },
      el("span", { class: "dateiname" }, name),
      titel,
      el("span", { class: "groesse" }, groesse_text(v.groesse)),
      el("span", { class: "nutzer" }, nutzer.length ? `in Aufgabe ${nutzer.join(", ")}` : "in keiner Aufgabe"),
      knopf("Ansehen", () => video_zeigen(name, v), { klasse: "knopf leise" }),
      knopf("Entfernen", async () => {
        const text = nutzer.length ? `Das Video wird auch aus Aufgabe ${nutzer.join(", ")} entfernt.` : "Das Video wird aus dem Kurs entfernt.";
        if (!(await bestaetigen({ titel: `„${name}“ entfernen?`, inhalt: `${text} Liegt die Datei schon im Kursordner, bleibt sie dort, bis Sie sie von Hand löschen.`, ja: "Entfernen" }))) return;
        app.videos.delete(name);
        for (const a of alle_aufgaben(app.kurs)) {
          if (Array.isArray(a.videos) && a.videos.includes(name)) {
            a.videos = a.videos.filter((n) => n !== name);
            if (a["video-titel"]?.[name] !== undefined) {
              delete a["video-titel"][name];
              if (!Object.keys(a["video-titel"]).length) delete a["video-titel"];
            }
          }
        }
        geaendert();
        neu_zeichnen();
      }, { klasse: "knopf leise" }));
  });
  return el("div", { class: "panel" },
    kopf("Videos", "Die Videodateien des Kurses. Jede Aufgabe kann eines oder mehrere davon zeigen."),
    abschnitt(null,
      zeilen.length ? el("ul", { class: "dateiliste" }, zeilen) : el("p", { class: "leer" }, "Der Kurs hat noch keine Videos."),
      el("div", { class: "knopfreihe" }, datei_knopf("Videos hinzufügen…", {
        accept: "video/*", mehrere: true, testid: "videos-datei",
        bei_wahl: async (d) => { if ((await videos_hinzufuegen(d)).length) neu_zeichnen(); },
      })),
      el("p", { class: "hilfe" }, "Gut geeignet sind MP4-Dateien (H.264) oder WebM; die spielt jeder Browser ab.")),
  );
}
