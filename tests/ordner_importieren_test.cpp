/*
 * Drives the route "/ordner-importieren" over HTTP against a runner inside the test process, with
 * a fake standing in for the folder dialog. The fixture sets up an application folder and a second
 * place beside it; a test puts the user's choice into the fake, sends the request, then checks the
 * answer, the console lines and the files on disk. A refused or cancelled choice answers 200 with
 * success false, whereas a copy that breaks off answers 500. The fake keeps its settings between
 * requests, so the order of steps within a test matters.
 */
#include "support/dialog_attrappe.h"
#include "support/test_hilfen.h"

#include <gtest/gtest.h>

#include <future>

namespace {

// An answer other than 200 becomes null, which equals neither wahr nor falsch, so the caller's
// comparison fails too.
json erfolg(const httplib::Result& r) {
  EXPECT_TRUE(r);
  EXPECT_EQ(r->status, 200);
  return r->status == 200 ? json::parse(r->body) : json(nullptr);
}

const json wahr = {{"success", true}};
const json falsch = {{"success", false}};

// Members are built in declaration order: basis and anderswo need wurzel first, and d outlives the
// runner that uses its dialog.
struct ordner_import_test : ::testing::Test {
  temp_ordner wurzel;  // holds the runner's base folder and a place elsewhere
  fs::path basis = wurzel.pfad / "basis";
  fs::path anderswo = wurzel.pfad / "anderswo";
  dialog_attrappe d;
  std::unique_ptr<arbeitsordner> hier;
  std::unique_ptr<test_runner> r;

  void SetUp() override {
    fs::create_directories(basis);
    fs::create_directories(anderswo);
    hier = std::make_unique<arbeitsordner>(basis);
    // The platform name decides whether a dialog opens at all; with "linux" the route refuses
    // without one.
    r = std::make_unique<test_runner>("windows");
    r->k.platt.dialog = d.dialog();
  }
  void TearDown() override {
    r.reset();
    hier.reset();
  }
  // The choice stays in d.antwort, so later bare requests repeat it; an empty one means cancelled.
  json importieren(const fs::path& wahl) {
    d.antwort = wahl.string();
    return erfolg(r->client().Get("/ordner-importieren"));
  }
};

}  // namespace

TEST_F(ordner_import_test, KopiertOrdnerMitZeitenUndVerweisen) {
  if (!verweise_moeglich()) GTEST_SKIP() << kein_verweis;
  fs::path q = anderswo / "Kurs1";
  schreibe(q / "k.json", "{\"kurs-name\": \"Kurs eins\"}");
  schreibe(q / "vid" / "v.mp4", "video");
  schreibe(q / "progress.db", "neu");
  schreibe(anderswo / "ziel.txt", "verwiesen");
  fs::create_symlink(anderswo / "ziel.txt", q / "link.txt");
  fs::create_directory_symlink(q / "vid", q / "vid2");
  // Fifty hours back, so a copy stamped with the current time could not pass.
  auto zeit = fs::last_write_time(q / "vid" / "v.mp4") - std::chrono::hours(50);
  fs::last_write_time(q / "vid" / "v.mp4", zeit);

  // An older folder of the same name is replaced whole, its progress store with it.
  schreibe(basis / "Kurs1" / "progress.db", "alt");
  // Missing from the source, so it would survive if the folders were merged instead of replaced.
  schreibe(basis / "Kurs1" / "nur-alt.txt", "");

  EXPECT_EQ(importieren(q), wahr);
  EXPECT_EQ(r->aus.zeilen(), (std::vector<std::string>{"Ordner '" + q.string() + "' gewählt"}));
  fs::path z = basis / "Kurs1";
  EXPECT_EQ(lies(z / "progress.db"), "neu");
  EXPECT_FALSE(fs::exists(z / "nur-alt.txt"));
  EXPECT_EQ(lies(z / "vid" / "v.mp4"), "video");
  EXPECT_EQ(fs::last_write_time(z / "vid" / "v.mp4"), zeit);
  EXPECT_FALSE(fs::is_symlink(z / "link.txt"));
  EXPECT_EQ(lies(z / "link.txt"), "verwiesen");
  EXPECT_FALSE(fs::is_symlink(z / "vid2"));
  EXPECT_EQ(lies(z / "vid2" / "v.mp4"), "video");
  EXPECT_EQ(lies(q / "progress.db"), "neu");  // the source is untouched

  auto liste = r->client().Get("/");
  EXPECT_NE(liste->body.find("Kurs eins"), std::string::npos);
}

TEST_F(ordner_import_test, AblehnungenEntfernenUndKopierenNichts) {
  schreibe(basis / "Kurs1" / "k.json", "{}");
  // Importing the inner folder would target basis/innen, which contains it: clearing the target
  // first would delete the source.
  schreibe(basis / "innen" / "innen" / "x", "");
  struct fall {
    fs::path wahl;
    std::string grund;
  };
  const std::vector<fall> faelle = {
      {"/", "Wurzel"},
      {basis, "der Ordner der Anwendung"},
      {wurzel.pfad, "enthält den Ordner der Anwendung"},
      {basis / "Kurs1", "liegt schon im Ordner der Anwendung"},
      {basis / "innen" / "innen", "liegt im Ziel"},
      {anderswo / "..", "ohne eigenen Namen"},
      {basis / "Kurs1" / ".", "ohne eigenen Namen"},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.grund);
    // Emptied for each case, so the two lines counted below belong to this choice alone.
    r->aus.leeren();
    EXPECT_EQ(importieren(f.wahl), falsch);
    auto z = r->aus.zeilen();
    ASSERT_EQ(z.size(), 2u);
    // Compares the start of the line up to the colon; grund only labels a failure.
    EXPECT_EQ(z[1].rfind("Ordner '" + f.wahl.string() + "' wird nicht importiert: ", 0), 0u) << z[1];
  }
  EXPECT_TRUE(fs::exists(basis / "Kurs1" / "k.json"));
  EXPECT_TRUE(fs::exists(basis / "innen" / "innen" / "x"));
  EXPECT_FALSE(fs::exists(wurzel.pfad / "anderswo" / "anderswo"));
}

TEST_F(ordner_import_test, VerweisZurueckInDenZielordnerBrichtAb) {
  if (!verweise_moeglich()) GTEST_SKIP() << kein_verweis;
  fs::path q = anderswo / "Schleife";
  schreibe(q / "a.txt", "a");
  fs::create_directory_symlink(anderswo, q / "hoch");  // leads back to its own parent
  EXPECT_EQ(r->client().Get("/ordner-importieren")->status, 200);  // empty answer: cancelled
  d.antwort = q.string();
  EXPECT_EQ(r->client().Get("/ordner-importieren")->status, 500);
  fs::create_directory_symlink(basis, anderswo / "zur-basis");
  // Removes the link alone, not the folder behind it, so the next 500 can only come from the
  // two-step link to basis.
  fs::remove(q / "hoch");
  fs::create_directory_symlink(anderswo / "zur-basis", q / "basis");
  EXPECT_EQ(r->client().Get("/ordner-importieren")->status, 500);
}

TEST_F(ordner_import_test, AbbruchFremdesSystemUndDateiAmZiel) {
  EXPECT_EQ(importieren(""), falsch);  // cancelled
  EXPECT_TRUE(r->aus.zeilen().empty());

  schreibe(anderswo / "K" / "a", "");
  schreibe(basis / "K", "eine Datei");
  // The choice is still empty here, so this is another cancel and the file K is not yet in play.
  EXPECT_EQ(r->client().Get("/ordner-importieren")->status, 200);
  d.antwort = (anderswo / "K").string();
  EXPECT_EQ(r->client().Get("/ordner-importieren")->status, 500);
  EXPECT_EQ(lies(basis / "K"), "eine Datei");

  test_runner anderer("linux");
  anderer.k.platt.dialog = d.dialog();
  int vorher = d.anzahl_erzeugt();
  EXPECT_EQ(erfolg(anderer.client().Get("/ordner-importieren")), falsch);
  EXPECT_EQ(d.anzahl_erzeugt(), vorher);
  EXPECT_TRUE(anderer.aus.zeilen().empty());
}

// A choice made in a dialog that will not close is dropped, and the runner keeps refusing even
// once closing would work again.
TEST_F(ordner_import_test, FehlgeschlagenesSchliessenSperrtBisZumNeustart) {
  schreibe(anderswo / "K" / "a", "");
  d.schliessen_klappt = false;
  EXPECT_EQ(importieren(anderswo / "K"), falsch);
  EXPECT_EQ(r->aus.zeilen(), (std::vector<std::string>{"Testfehler", "Fenster bleibt offen"}));
  EXPECT_FALSE(fs::exists(basis / "K"));
  d.schliessen_klappt = true;
  EXPECT_EQ(importieren(anderswo / "K"), falsch);
  EXPECT_EQ(d.anzahl_erzeugt(), 1);  // no further dialog in this process
}

TEST_F(ordner_import_test, ZweiterAufrufWaehrendDerDialogOffenIst) {
  schreibe(anderswo / "K" / "a", "");
  d.antwort = (anderswo / "K").string();
  d.festhalten = true;
  // Needs its own thread, since the request blocks until loslassen; a deferred call would not
  // start before get().
  auto erste = std::async(std::launch::async, [&] { return erfolg(r->client().Get("/ordner-importieren")); });
  // Without this wait the second request could arrive first and open the dialog itself.
  ASSERT_TRUE(d.warte_bis_offen());
  EXPECT_EQ(erfolg(r->client().Get("/ordner-importieren")), falsch);
  d.loslassen();
  EXPECT_EQ(erste.get(), wahr);
  EXPECT_TRUE(fs::exists(basis / "K" / "a"));
}
