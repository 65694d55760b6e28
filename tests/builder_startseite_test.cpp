/*
 * Requests the builder's start page and its "/ordner-auswahl" route over HTTP and compares the
 * answers with the folder state and the printed lines. The builder starts with the test's
 * temporary folder as its own; a test fills that folder with course folders, or plugs a fake
 * dialog into `platt.dialog`, before it sends the request in question. The list is read back out
 * of the page's HTML, and a folder choice is checked through its JSON answer and through
 * `zustand.ordner`.
 */
#include "support/dialog_attrappe.h"
#include "support/test_hilfen.h"

#include <gtest/gtest.h>

#include <future>

namespace {

// `basis` has to be declared before `hier`: members are built in this order and destroyed in
// reverse, so the folder exists when `hier` takes its path.
struct index_test : ::testing::Test {
  temp_ordner basis;
  arbeitsordner hier{basis.pfad};
};

// Gives JSON null when the attribute is missing, which then fails the caller's comparison.
json liste(const std::string& html) {
  // The page carries the index list as JSON in an attribute; undo the HTML escaping.
  std::string marke = "data-kurs-ordner=\"";
  size_t a = html.find(marke);
  if (a == std::string::npos) return nullptr;
  a += marke.size();
  std::string s = html.substr(a, html.find('"', a) - a);
  // "&amp;" comes last: `&amp;lt;` stands for the text `&lt;`, and undoing the ampersand first
  // would turn it into `<`.
  for (auto [von, nach] : std::vector<std::pair<std::string, std::string>>{{"&quot;", "\""}, {"&apos;", "'"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&amp;", "&"}}) {
    // The search goes on behind the replacement, so `&amp;amp;` becomes `&amp;` and is not undone
    // twice.
    for (size_t p = s.find(von); p != std::string::npos; p = s.find(von, p + nach.size())) s.replace(p, von.size(), nach);
  }
  return json::parse(s);
}

json erfolg(const httplib::Result& r) {
  EXPECT_TRUE(r);
  EXPECT_EQ(r->status, 200);
  return json::parse(r->body);
}

}  // namespace

TEST_F(index_test, ListetOrdnerMitGenauEinerKursdateiMitKursname) {
  schreibe(basis.pfad / "gut" / "k.json", "{\"kurs-name\": \"Gut\"}");
  // An empty name still counts as a name, while null or a missing key does not. Two JSON files or
  // none rule a folder out too.
  schreibe(basis.pfad / "leerer-name" / "k.json", "{\"kurs-name\": \"\"}");
  schreibe(basis.pfad / "null" / "k.json", "{\"kurs-name\": null}");
  schreibe(basis.pfad / "ohne" / "k.json", "{\"titel\": \"x\"}");
  schreibe(basis.pfad / "zwei" / "a.json", "{\"kurs-name\": \"a\"}");
  schreibe(basis.pfad / "zwei" / "b.json", "{\"kurs-name\": \"b\"}");
  schreibe(basis.pfad / "keine" / "k.txt", "");
  schreibe(basis.pfad / "datei.json", "{\"kurs-name\": \"keine Ordner\"}");
  // A link to a course folder is listed like a folder; where links cannot be made, the entry is
  // left out here and below.
  if (verweise_moeglich()) fs::create_directory_symlink(basis.pfad / "gut", basis.pfad / "verweis");

  test_builder b;
  auto r = b.client().Get("/");
  ASSERT_EQ(r->status, 200);
  EXPECT_EQ(r->get_header_value("Content-Type"), "text/html; charset=utf-8");
  json l = liste(r->body);
  std::set<std::string> namen;
  for (const auto& e : l) {
    EXPECT_EQ(e["full_path"], e["base_path"]);  // bare names unless packaged on macOS
    namen.insert(e["full_path"]);
  }
  std::set<std::string> erwartet{"gut", "leerer-name"};
  if (verweise_moeglich()) erwartet.insert("verweis");
  EXPECT_EQ(namen, erwartet);
  EXPECT_EQ(b.aus.zeilen(), (std::vector<std::string>{"Anwendung im Ordner '" + basis.pfad.string() + "' gestartet"}));
  b.client().Get("/");
  EXPECT_EQ(b.aus.zeilen().size(), 2u);  // printed on every request

  // Unlike the runner's course list, one broken course file fails the whole page.
  schreibe(basis.pfad / "kaputt" / "k.json", "{\"kurs-name\": ");
  EXPECT_EQ(b.client().Get("/")->status, 500);
  test_runner runner;
  auto rr = runner.client().Get("/");
  EXPECT_EQ(rr->status, 200);
  EXPECT_NE(rr->body.find("Gut"), std::string::npos);
}

TEST_F(index_test, PlattformUnterschiede) {
  schreibe(basis.pfad / "gut" / "k.json", "{\"kurs-name\": \"Gut\"}");
  schreibe(basis.pfad / "kaputt" / "k.json", "kein JSON");
  test_builder w("windows");  // lists nothing, so nothing can fail
  auto r = w.client().Get("/");
  ASSERT_EQ(r->status, 200);
  EXPECT_EQ(liste(r->body), json::array());
  EXPECT_NE(r->body.find("data-os=\"windows\""), std::string::npos);

  // Outside Windows the broken file would fail the page, so it goes first.
  fs::remove_all(basis.pfad / "kaputt");
  test_builder mac("darwin");
  mac.k.platt.gepackt = true;
  mac.k.platt.programm_ordner = basis.pfad;  // a packaged program's base folder is its own
  r = mac.client().Get("/");
  EXPECT_EQ(liste(r->body), (json::array({{{"full_path", (basis.pfad / "gut").string()}, {"base_path", "gut"}}})));
}

TEST_F(index_test, OrdnerAuswahlAusserhalbVonWindows) {
  dialog_attrappe d;
  d.antwort = "/irgendwo";
  test_builder b("linux");
  b.k.platt.dialog = d.dialog();
  EXPECT_EQ(erfolg(b.client().Get("/ordner-auswahl")), (json{{"success", false}}));
  // With no window created, the fake's answer "/irgendwo" cannot have reached the state.
  EXPECT_EQ(d.anzahl_erzeugt(), 0);
  EXPECT_EQ(b.k.zustand.ordner, basis.pfad.string());
  EXPECT_TRUE(b.aus.zeilen().empty());
}

TEST_F(index_test, OrdnerAuswahlUnterWindows) {
  dialog_attrappe d;
  test_builder b("windows");
  b.k.platt.dialog = d.dialog();

  d.antwort = "C:\\Kurse\\Neu";
  EXPECT_EQ(erfolg(b.client().Get("/ordner-auswahl")), (json{{"success", true}}));
  EXPECT_EQ(b.k.zustand.ordner, "C:\\Kurse\\Neu");
  EXPECT_EQ(b.aus.zeilen(), (std::vector<std::string>{"Ordner 'C:\\Kurse\\Neu' gewählt"}));
  EXPECT_EQ(b.k.zustand.root, nullptr);

  // A cancel replaces the earlier choice with the empty path and prints nothing.
  b.aus.leeren();
  d.antwort = "";
  EXPECT_EQ(erfolg(b.client().Get("/ordner-auswahl")), (json{{"success", false}}));
  EXPECT_EQ(b.k.zustand.ordner, "");
  EXPECT_TRUE(b.aus.zeilen().empty());

  // A window that fails to close is reported; the builder carries on and can choose again.
  d.antwort = "D:\\x";
  d.schliessen_klappt = false;
  EXPECT_EQ(erfolg(b.client().Get("/ordner-auswahl")), (json{{"success", true}}));
  // The messages about closing come before the choice, which takes effect all the same.
  EXPECT_EQ(b.aus.zeilen(), (std::vector<std::string>{"Testfehler", "Fenster bleibt offen", "Ordner 'D:\\x' gewählt"}));
  EXPECT_EQ(erfolg(b.client().Get("/ordner-auswahl")), (json{{"success", true}}));
  // One window per request: the choice, the cancel and the two with a failing close.
  EXPECT_EQ(d.anzahl_erzeugt(), 4);
}

TEST_F(index_test, ZweiteAuswahlWaehrendDerDialogOffenIst) {
  dialog_attrappe d;
  d.antwort = "C:\\gewaehlt";
  d.festhalten = true;
  test_builder b("windows");
  b.k.platt.dialog = d.dialog();

  auto erste = std::async(std::launch::async, [&] { return erfolg(b.client().Get("/ordner-auswahl")); });
  // Without this wait the second request could be the one that opens the dialog.
  ASSERT_TRUE(d.warte_bis_offen());
  EXPECT_EQ(erfolg(b.client().Get("/ordner-auswahl")), (json{{"success", false}}));
  EXPECT_EQ(d.anzahl_erzeugt(), 1);
  // Other routes are served meanwhile, with the folder of before the dialog.
  EXPECT_EQ(b.client().Get("/")->status, 200);
  EXPECT_EQ(b.k.zustand.ordner, basis.pfad.string());
  // Has to come before `erste.get()`, which waits for the request held in the dialog.
  d.loslassen();
  EXPECT_EQ(erste.get(), (json{{"success", true}}));
  EXPECT_EQ(b.k.zustand.ordner, "C:\\gewaehlt");
  EXPECT_EQ(erfolg(b.client().Get("/ordner-auswahl")), (json{{"success", true}}));
  EXPECT_EQ(d.anzahl_erzeugt(), 2);
}
