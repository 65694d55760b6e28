// What the author reads on the builder's panels: no stray words where a part is left out.
import { test } from "node:test";
import assert from "node:assert/strict";
import { cpSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, dirname } from "node:path";
import { fileURLToPath } from "node:url";
import { browser_starten, builder_starten, seite_oeffnen, builder_und_browser } from "./umgebung.mjs";

const wurzel = join(dirname(fileURLToPath(import.meta.url)), "..", "..");

// Text nodes that read "null" alone: a part left out that the DOM wrote as a word.
const nullstellen = (seite) => seite.evaluate(() => {
  const w = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
  const stellen = [];
  while (w.nextNode()) if (/^\s*(null|undefined)\s*$/.test(w.currentNode.textContent)) stellen.push(w.currentNode.parentElement.className);
  return stellen;
});

test("die Panels zeigen kein „null“ und folgen dem, was der Autor tut", { timeout: 120000 }, async (t) => {
  const basis = mkdtempSync(join(tmpdir(), "ansicht-"));
  cpSync(join(wurzel, "demo", "SQL von Anfang an"), join(basis, "SQL von Anfang an"), { recursive: true });
  const { builder, browser } = await builder_und_browser(t, basis);
  const seite = await seite_oeffnen(browser);
  await seite.goto(`${builder.adresse}/`);
  await seite.getByTestId("laden-SQL von Anfang an").click();
  await seite.getByTestId("navi-datenbank").click();
  await seite.getByTestId("db-quelle").waitFor();
  assert.deepEqual(await nullstellen(seite), [], "Datenbank");
  await seite.getByTestId("pruefen").click();
  await seite.getByText(/Der Kurs kann exportiert werden/).waitFor({ timeout: 60000 });
  assert.deepEqual(await nullstellen(seite), [], "Prüfung");
  // The logo leads back to the start screen, with its class overview.
  await seite.getByTestId("zur-startseite").click();
  await seite.getByTestId("klassen-uebersicht").waitFor();

  // The database panel's note follows the script as it is typed, without reopening the panel.
  await seite.getByTestId("neuer-kurs").click();
  await seite.getByTestId("navi-datenbank").click();
  await seite.getByTestId("db-quelle").getByText(/weder ein SQL-Skript noch eine Datenbankdatei/).waitFor();
  await seite.locator('[data-testid="sql-skript-editor"] .cm-content').click();
  await seite.keyboard.insertText("CREATE TABLE t (a);");
  await seite.getByTestId("db-quelle").getByText(/frische Datenbank, die der Kursspieler aus dem SQL-Skript baut/).waitFor();
  assert.deepEqual(seite.fehler, []);
});
