/*
 * Requests the runner's start page over HTTP and checks both the HTML and the console lines. Each
 * test fills a temporary base folder with course folders before the request, because the page is
 * built from what lies there. Readable courses become links, unreadable ones are reported on the
 * console, and folders without exactly one course file are passed over silently.
 */
#include "support/test_hilfen.h"

#include <gtest/gtest.h>

namespace {

void kurs(const fs::path& ordner, const std::string& inhalt, const std::string& datei = "kurs.json") {
  schreibe(ordner / datei, inhalt);
}

}  // namespace

TEST(CourseList, ListsReadableCoursesAndReportsBrokenOnes) {
  temp_ordner basis;
  arbeitsordner cwd(basis.pfad);
  kurs(basis.pfad / "gut", R"({"kurs-name": "Abfragen <lernen>", "kurz-beschreibung": "Kurz & gut"})");
  kurs(basis.pfad / "ohne-titel", R"({"sql-skript": "x.sql"})");
  // Two course files make the folder ambiguous: it gets neither a link nor a console message.
  kurs(basis.pfad / "zwei", "{}", "a.json");
  kurs(basis.pfad / "zwei", "{}", "b.json");
  kurs(basis.pfad / "kaputt", "{\"kurs-name\": ");
  kurs(basis.pfad / "liste", "[1, 2]");
  fs::create_directories(basis.pfad / "leer");
  schreibe(basis.pfad / "datei.json", "{}");
  if (verweise_moeglich()) fs::create_directory_symlink(basis.pfad / "gut", basis.pfad / "verweis");

  test_runner r;
  auto res = r.client().Get("/");
  ASSERT_EQ(res->status, 200);
  EXPECT_EQ(res->get_header_value("Content-Type"), "text/html; charset=utf-8");
  const std::string& html = res->body;
  // The head the pages share, with its line ends as they were before it was shared.
  EXPECT_EQ(html.rfind("<!DOCTYPE html>\n<html lang=\"de\">\n<head>\n<meta charset=\"utf-8\">\n", 0), 0u);
  EXPECT_NE(html.find("type=\"image/svg+xml\">\n<title>SQL-Kurse</title>"), std::string::npos);
  EXPECT_NE(html.find("Abfragen &lt;lernen&gt;"), std::string::npos);  // escaped, never raw
  EXPECT_NE(html.find("Kurz &amp; gut"), std::string::npos);
  EXPECT_NE(html.find("/kurs?ordner=gut"), std::string::npos);
  if (verweise_moeglich()) {
    EXPECT_NE(html.find("/kurs?ordner=verweis"), std::string::npos);
  }
  EXPECT_NE(html.find("/kurs?ordner=ohne-titel"), std::string::npos);
  for (const char* weg : {"ordner=zwei", "ordner=kaputt", "ordner=liste", "ordner=leer"})
    EXPECT_EQ(html.find(weg), std::string::npos) << weg;

  auto z = r.aus.zeilen();
  ASSERT_GE(z.size(), 2u);
  EXPECT_EQ(z[0], "OS:  linux");
  EXPECT_EQ(z[1], "Anwendung im Ordner '" + basis.pfad.string() + "' geöffnet");
  std::string text = r.aus.text();
  EXPECT_NE(text.find("Ordner 'kaputt' kann nicht gelesen werden"), std::string::npos);
  EXPECT_NE(text.find("Ordner 'liste' kann nicht gelesen werden"), std::string::npos);
  EXPECT_EQ(text.find("'zwei'"), std::string::npos);
  // Two opening lines plus two for each of "kaputt" and "liste" make 6; "zwei" and "leer" add
  // none.
  EXPECT_EQ(z.size(), 2u + 4u);  // a message and the folder line for each broken course
}

TEST(CourseList, EmptyBaseFolderStillGivesThePage) {
  temp_ordner basis;
  arbeitsordner cwd(basis.pfad);
  test_runner r;
  auto res = r.client().Get("/");
  EXPECT_EQ(res->status, 200);
}

// The working directory is an empty folder elsewhere, so the course can be found only through
// programm_ordner. Its link then has to carry the full path, encoded for a query.
TEST(CourseList, PackagedMacUsesFullPaths) {
  temp_ordner basis, anderswo;
  arbeitsordner cwd(anderswo.pfad);
  kurs(basis.pfad / "k1", R"({"kurs-name": "Eins"})");
  test_runner r("darwin");
  // Set after the runner was constructed but before the request, so the platform data must be read
  // when the page is asked for.
  r.k.platt.gepackt = true;
  r.k.platt.programm_ordner = basis.pfad;
  auto res = r.client().Get("/");
  ASSERT_EQ(res->status, 200);
  std::string erwartet = httplib::detail::encode_query_param((basis.pfad / "k1").string());
  EXPECT_NE(res->body.find("/kurs?ordner=" + erwartet), std::string::npos);
  ASSERT_GE(r.aus.zeilen().size(), 2u);
  EXPECT_EQ(r.aus.zeilen()[1], "Anwendung im Ordner '" + basis.pfad.string() + "' geöffnet");
}
