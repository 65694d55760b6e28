// Course list: on Windows a course folder can be brought in from anywhere through the
// runner's own folder dialog; the list is the server's, so a reload shows the new course.
// A course file need not name its course; such a card still needs a heading.
for (const titel of document.querySelectorAll(".kurskarte-titel")) {
  if (!titel.textContent.trim()) titel.textContent = "Kurs ohne Titel";
}

const knopf = document.getElementById("ordner-importieren");
const meldung = document.getElementById("import-meldung");

if (knopf) {
  knopf.addEventListener("click", async () => {
    knopf.disabled = true;
    meldung.textContent = "Bitte wähle im Dialogfenster einen Kursordner aus …";
    try {
      const antwort = await fetch("/ordner-importieren", { headers: { Accept: "application/json" } });
      const daten = antwort.ok ? await antwort.json() : { success: false };
      if (daten.success) {
        meldung.textContent = "Kursordner importiert. Die Liste wird neu geladen …";
        location.reload();
        return;
      }
      meldung.textContent = antwort.ok
        ? "Es wurde kein Kursordner importiert (Dialog abgebrochen oder Ordner ungeeignet)."
        : "Der Import ist fehlgeschlagen. Ist der Ordner vielleicht noch in einem anderen Programm geöffnet?";
    } catch {
      meldung.textContent = "Das Programm antwortet nicht. Läuft es noch?";
    }
    knopf.disabled = false;
  });
}

// A course folder as a zip (from "Kurs weitergeben" in the builder, or packed by the system):
// the page reads the archive and the runner writes the folder beside the others.
const zip_knopf = document.getElementById("zip-importieren");
const zip_datei = document.getElementById("zip-datei");

if (zip_knopf && zip_datei) {
  zip_knopf.addEventListener("click", () => zip_datei.click());
  zip_datei.addEventListener("change", async () => {
    const datei = zip_datei.files?.[0];
    zip_datei.value = "";
    if (!datei) return;
    zip_knopf.disabled = true;
    meldung.textContent = `„${datei.name}“ wird gelesen …`;
    try {
      const { zip_importieren } = await import("./zip_lesen.js");
      const daten = await zip_importieren(datei);
      if (daten.success) {
        meldung.textContent = `Kursordner „${daten.ordner}“ importiert. Die Liste wird neu geladen …`;
        location.reload();
        return;
      }
      meldung.textContent = `Nicht importiert: ${daten.fehler}`;
    } catch (f) {
      meldung.textContent = f?.name === "TypeError" ? "Das Programm antwortet nicht. Läuft es noch?" : `Nicht importiert: ${f.message}`;
    }
    zip_knopf.disabled = false;
  });
}
