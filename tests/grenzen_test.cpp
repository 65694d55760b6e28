// The bounds of the statement runner, held by the real course runner over "/query": a statement
// that never ends, statements that return 50 million rows each and rows of a few huge computed
// values get a clear answer within the time bound (10 s), the runner's memory stays within reach
// of the memory bound (256 MB), and the next request is served as usual. Slow by nature (about
// ten seconds each, the huge values excepted), so each case has a runner of its own and ctest
// runs them side by side.
#include "kurs_fixture.h"
#include "support/programm.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

const std::string endlos = "WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r) SELECT count(*) FROM r";
const std::string fuenfzig_millionen =
    "WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r WHERE n < 50000000) SELECT n, 'zeile' FROM r";
const std::string zeit_text = "OperationalError('Abbruch: Die Anweisung lief länger als 10 Sekunden.')";
const std::string speicher_text =
    "OperationalError('Abbruch: Das Ergebnis belegt mehr als 256 MB Arbeitsspeicher. Schränke die Abfrage ein, etwa "
    "mit WHERE oder LIMIT.')";
// SQLite's own bounds: one value at most 256 MB, all it holds at most 512 MB.
const std::vector<std::string> sqlite_grenzen_texte = {"DataError('string or blob too big')", "DatabaseError('out of memory')"};
// One row of three computed texts of `n` bytes each; each is built from a zeroblob of a quarter
// of its size, through hex (twice the bytes) and replace (twice again).
std::string drei_texte(long n) {
  std::string eins = "replace(hex(zeroblob(" + std::to_string(n / 4) + ")), '0', 'xy')";
  return "SELECT " + eins + ", " + eins + ", " + eins;
}

struct fall {
  const char* was;  // also the case's name
  std::string sql;
  // The error texts that count as the clear answer; a cut first row list of 5006 rows when
  // `auch_zeilen`.
  std::vector<std::string> fehler;
  bool auch_zeilen = false;
  long spitze_mib = 1024;  // how far the peak resident size may grow
};
const fall faelle[] = {
    {"endless", endlos, {zeit_text}},
    // The first row list only keeps its head and tail, so 50 million rows cost time, not memory:
    // they either all get read within the bound or the time bound ends them.
    {"fifty_million_rows_first", fuenfzig_millionen, {zeit_text}, true},
    // A later row list is kept whole, so the memory bound ends it (or, on a slow machine,
    // the time bound first).
    {"fifty_million_rows_second", "SELECT 1; " + fuenfzig_millionen, {speicher_text, zeit_text}},
    // SQLite builds a row whole before the runner sees its first value: three texts of 900 MB
    // took 7 GB, three of 200 MB 1.7 GB. No value may grow past 256 MB inside SQLite, and
    // SQLite holds no more than 512 MB, beside the 256 MB the runner may keep.
    {"three_texts_of_900_mb", drei_texte(900'000'000), sqlite_grenzen_texte, false, 768},
    {"three_texts_of_200_mb", drei_texte(200'000'000), sqlite_grenzen_texte, false, 768},
};
void PrintTo(const fall& f, std::ostream* os) { *os << f.was; }

struct Bounds : ::testing::TestWithParam<fall> {};

}  // namespace

TEST_P(Bounds, RunawayAndHugeStatementsEndClearlyAndTheRunnerGoesOn) {
  const fall& f = GetParam();
  temp_ordner basis;
  kurs_anlegen(basis.pfad, "kurs1");
  laufendes_programm p(PELMORA_BIN, basis.pfad);
  auto c = p.client();
  ASSERT_EQ(c.Get("/kurs?ordner=kurs1")->status, 200);
  long ruhe_kb = p.spitze_kb();

  // The bound, the rest of the request (checker, schema, save, dropping what was read) and a
  // slow shared machine; without a bound these would run for minutes.
  const double frist = mit_sanitizer ? 60.0 : 20.0;
  auto t0 = std::chrono::steady_clock::now();
  auto r = c.Post("/query", json_text({{"sql", f.sql}, {"aufgaben_nr", 1}}), "application/json");
  double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  ASSERT_TRUE(r);
  ASSERT_EQ(r->status, 200);
  json e = json::parse(r->body)["ergebnis"];
  if (f.auch_zeilen && e["fehlermeldung"].is_null()) {
    EXPECT_EQ(e["tupel"][0].size(), 5006u);
  } else {
    ASSERT_TRUE(e["fehlermeldung"].is_string());
    EXPECT_NE(std::find(f.fehler.begin(), f.fehler.end(), e["fehlermeldung"].get<std::string>()), f.fehler.end())
        << e["fehlermeldung"];
    EXPECT_EQ(e["tupel"], json::array({json::array()}));
  }
  EXPECT_LT(s, frist);
  std::printf("%-26s %5.1f s, peak %ld MiB\n", f.was, s, p.spitze_kb() / 1024);

  // The next request as usual.
  auto n = c.Post("/query", json_text({{"sql", "SELECT count(*) FROM kunde"}, {"aufgaben_nr", 1}}), "application/json");
  ASSERT_TRUE(n && n->status == 200);
  EXPECT_EQ(json::parse(n->body)["ergebnis"]["tupel"], json::parse("[[[2]]]"));

  // The estimate behind the memory bound counts the kept values only; allocator overhead adds
  // to it, but not without limit.
  // 50 million kept rows would take gigabytes.
  if (!mit_sanitizer) {
    EXPECT_LT(p.spitze_kb() - ruhe_kb, f.spitze_mib * 1024) << "peak grew by " << (p.spitze_kb() - ruhe_kb) / 1024 << " MiB";
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, Bounds, ::testing::ValuesIn(faelle),
                         [](const ::testing::TestParamInfo<fall>& i) { return std::string(i.param.was); });
