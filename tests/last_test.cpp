// The real course runner under load and when it is killed, over loopback only.
//
// Load: 32 clients mix every save route, POST "/query" and the course page on one course, each
// a fixed number of rounds of eight requests (LAST_RUNDEN, default 4; `make soak` runs 200).
// Bounded by count, not by the clock, so a slow or busy machine takes longer but checks the
// same; the throughput is a figure of bench/last_bench.cpp. Every answer must be a
// 200 with success true, every console line must be whole and every echoed statement must
// appear once, and afterwards the progress store must hold each task's last written value in
// every column. (Today every printing route prints under the state mutex, so lines could not
// interleave even if the console let them; the test holds the whole program to the promise.)
//
// Kill: SIGKILL in the middle of a burst of saves, then a restart: every answered save is in
// the store, and the store opens as it is, without being made anew.
#include "kurs_fixture.h"
#include "support/programm.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>

namespace {

constexpr int clients = 32;

// One task per client, each able to take every kind of input; odd tasks ask for a test.
json last_kurs(int aufgaben) {
  json liste = json::array();
  for (int i = 1; i <= aufgaben; ++i)
    liste.push_back({{"text", "Aufgabe " + std::to_string(i)},
                     {"sql-typ", "SELECT"},
                     {"sql-test", i % 2 == 1},
                     {"sql-loesung", "SELECT 1"},
                     {"level-nr", 1},
                     {"sql-nutzereingabe", ""},
                     {"text-nutzereingabe", ""},
                     {"erd-nutzereingabe", ""},
                     {"quiz-art", "multiple-choice"},
                     {"quiz-loesungen", {"a"}},
                     {"quiz-falsche-antworten", {"b"}}});
  json kurs = beispiel_kurs();
  kurs["levels"] = json::array({{{"titel", "Last"}, {"aufgaben", liste}}});
  return kurs;
}

int zahl_aus_umgebung(const char* name, int vorgabe) {
  const char* w = std::getenv(name);
  return w && *w ? std::atoi(w) : vorgabe;
}

testing::AssertionResult kurs_auf(httplib::Client& c) {
  auto r = c.Get("/kurs?ordner=kurs1");
  if (r && r->status == 200) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "course page: " << (r ? std::to_string(r->status) + " " + r->body.substr(0, 300)
                                                               : httplib::to_string(r.error()));
}

bool gelungen(const httplib::Result& r) {
  if (!r || r->status != 200) return false;
  json j = json::parse(r->body, nullptr, false);
  return j.is_object() && j.value("success", false) == true;
}

httplib::Result senden(httplib::Client& c, const std::string& pfad, const json& body) {
  return c.Post(pfad.c_str(), json_text(body), "application/json");
}

// What one client wrote last, per store column.
using letzte_werte = std::map<std::string, std::string>;

// The SQL of one query: a marker that names client and step, and a long text, so a console
// line torn by a concurrent one could not pass for a whole one.
std::string abfrage_sql(int c, int j) {
  return "SELECT 'c" + std::to_string(c) + "-" + std::to_string(j) + "' AS marke, '" + std::string(3000, 'x') +
         "' AS fuelle";
}

// One step of client `c`: the j-th request of its round of eight.
bool schritt(httplib::Client& http, int c, int j, letzte_werte& w, std::vector<std::string>& gesendet,
             std::string& fehler) {
  std::string marke = "c" + std::to_string(c) + "-" + std::to_string(j);
  auto pruefen = [&](const httplib::Result& r, const char* was) {
    if (gelungen(r)) return true;
    fehler = std::string(was) + ": " + (r ? std::to_string(r->status) + " " + r->body.substr(0, 200) : "no answer");
    return false;
  };
  switch (j % 8) {
    case 0: {
      bool v = (j / 8) % 2 == 0;
      w["verstanden"] = v ? "True" : "False";
      return pruefen(senden(http, "/aufgaben-status-aendern", {{"aufgaben_nr", c}, {"aufgabe_verstanden", v}}),
                     "status");
    }
    case 1:
      w["eingabe"] = "text " + marke;
      return pruefen(senden(http, "/text-speichern", {{"aufgaben_nr", c}, {"text", w["eingabe"]}}), "text");
    case 2:
      w["quiz_eingabe"] = "quiz " + marke;
      return pruefen(senden(http, "/quiz-eingabe-speichern", {{"aufgaben_nr", std::to_string(c)}, {"quiz-eingabe", w["quiz_eingabe"]}}),
                     "quiz");
    case 3:
      w["mc_antworten"] = "[\"a\", \"" + marke + "\"]";
      return pruefen(senden(http, "/mc-quiz-speichern", {{"aufgaben_nr", c}, {"geklickte-antworten", w["mc_antworten"]}}),
                     "mc");
    case 4:
      w["erd"] = "erDiagram\n  K" + std::to_string(c) + " ||--o{ S" + std::to_string(j) + " : hat";
      return pruefen(senden(http, "/erd-speichern", {{"aufgaben_nr", c}, {"mermaid-code", w["erd"]}}), "erd");
    case 5:
      w["notizen"] = "notiz " + marke + " äöü";
      return pruefen(senden(http, "/notizen-speichern", {{"aufgaben_nr", c}, {"notizen", w["notizen"]}}), "notizen");
    case 6: {
      std::string sql = abfrage_sql(c, j);
      w["sql_code"] = sql;
      gesendet.push_back(sql);
      auto r = senden(http, "/query", {{"sql", sql}, {"aufgaben_nr", c}});
      if (!pruefen(r, "query")) return false;
      json e = json::parse(r->body)["ergebnis"];
      if (e["fehlermeldung"] != nullptr || e["tupel"][0][0][0] != marke) {
        fehler = "query answered " + e.dump().substr(0, 200);
        return false;
      }
      return true;
    }
    default: {
      auto r = http.Get("/kurs?ordner=kurs1");
      if (r && r->status == 200) return true;
      fehler = "course page: " + (r ? std::to_string(r->status) : std::string("no answer"));
      return false;
    }
  }
}

}  // namespace

TEST(Load, ClientsMixingEveryRouteLoseNothingAndNeverTearALine) {
  temp_ordner basis;
  fs::path ordner = kurs_anlegen(basis.pfad, "kurs1", last_kurs(clients));
  laufendes_programm p(PELMORA_BIN, basis.pfad);

  // One round of every request, alone, to learn the console lines that are not echoed SQL.
  {
    auto c = p.client();
    ASSERT_TRUE(kurs_auf(c));
    for (int t : {1, 2}) {
      letzte_werte w;
      std::vector<std::string> g;
      std::string fehler;
      // Steps far beyond any a client reaches, so no echoed statement is sent twice.
      for (int j = 900'000; j < 900'008; ++j) ASSERT_TRUE(schritt(c, t, j, w, g, fehler)) << fehler;
    }
  }
  std::set<std::string> feste_zeilen;
  for (const auto& z : p.zeilen())
    if (z.find("SELECT 'c") == std::string::npos) feste_zeilen.insert(z);

  const int runden = zahl_aus_umgebung("LAST_RUNDEN", 4);
  std::vector<letzte_werte> werte(clients + 1);
  std::vector<std::vector<std::string>> gesendet(clients + 1);
  std::vector<std::string> fehler(clients + 1);
  std::atomic<long> anfragen{0};
  std::vector<std::thread> threads;
  for (int c = 1; c <= clients; ++c) {
    threads.emplace_back([&, c] {
      auto http = p.client();
      for (int j = 0; j < runden * 8; ++j) {
        if (!schritt(http, c, j, werte[c], gesendet[c], fehler[c])) return;
        ++anfragen;
      }
    });
  }
  for (auto& t : threads) t.join();
  for (int c = 1; c <= clients; ++c) EXPECT_EQ(fehler[c], "") << "client " << c;
  EXPECT_EQ(anfragen.load(), long(clients) * runden * 8);
  std::printf("%ld requests from %d clients\n", anfragen.load(), clients);

  // Stop the way a user does, so every line is out; then look at the console.
  int status = p.beenden(SIGINT);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(p.rest(), "");
  std::map<std::string, int> echo;
  for (const auto& z : p.zeilen()) {
    if (z.find("SELECT 'c") != std::string::npos)
      ++echo[z];
    else
      EXPECT_TRUE(feste_zeilen.count(z)) << "torn or unknown console line: " << z.substr(0, 200);
  }
  for (int c = 1; c <= clients; ++c)
    for (const auto& sql : gesendet[c]) EXPECT_EQ(echo[sql], 1) << sql.substr(0, 40);

  for (int c = 1; c <= clients; ++c)
    for (const auto& [spalte, wert] : werte[c]) EXPECT_EQ(speicher_wert(ordner, spalte, c), wert) << spalte << " of " << c;
}

TEST(Fault, KilledInTheMiddleOfSavesKeepsEveryAnsweredSave) {
  constexpr int schreiber = 8;
  temp_ordner basis;
  fs::path ordner = kurs_anlegen(basis.pfad, "kurs1", last_kurs(schreiber));
  std::vector<std::atomic<int>> beantwortet(schreiber + 1), gesendet(schreiber + 1);
  for (auto& b : beantwortet) b = -1;
  {
    laufendes_programm p(PELMORA_BIN, basis.pfad);
    auto c = p.client();
    ASSERT_TRUE(kurs_auf(c));
    std::atomic<bool> los{false};
    std::vector<std::thread> threads;
    for (int t = 1; t <= schreiber; ++t) {
      threads.emplace_back([&, t] {
        auto http = p.client();
        http.set_read_timeout(5, 0);
        while (!los) std::this_thread::yield();
        // Ends at the first request without an answer, at the latest after 100000 saves.
        for (int k = 0; k < 100'000; ++k) {
          gesendet[t] = k;
          auto r = senden(http, "/text-speichern", {{"aufgaben_nr", t}, {"text", "stand " + std::to_string(k)}});
          if (!gelungen(r)) return;
          beantwortet[t] = k;
        }
      });
    }
    los = true;
    // Kill once the burst is well under way: a hundred answered saves, or ten seconds.
    auto beantwortete = [&] {
      long n = 0;
      for (int t = 1; t <= schreiber; ++t) n += beantwortet[t] + 1;
      return n;
    };
    for (int i = 0; i < 1000 && beantwortete() < 100; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    int status = p.beenden(SIGKILL);
    EXPECT_TRUE(WIFSIGNALED(status));
    for (auto& t : threads) t.join();
  }
  long summe = 0;
  for (int t = 1; t <= schreiber; ++t) summe += beantwortet[t] + 1;
  EXPECT_GT(summe, 50) << "too few saves before the kill to show anything";
  std::printf("%ld saves answered before the kill\n", summe);

  // The restarted runner opens the store as it is (rolling back what the kill left half done).
  laufendes_programm neu(PELMORA_BIN, basis.pfad);
  auto c = neu.client();
  ASSERT_TRUE(kurs_auf(c));
  for (const auto& z : neu.zeilen()) EXPECT_EQ(z.find("neu erstellt"), std::string::npos) << z;
  EXPECT_EQ(db_zeilen(ordner / "progress.db", "PRAGMA integrity_check"), (std::vector<std::vector<std::string>>{{"ok"}}));
  for (int t = 1; t <= schreiber; ++t) {
    std::string wert = speicher_wert(ordner, "eingabe", t);
    if (wert.empty()) {
      // A writer that had not got a save through yet (the runner serves a few connections at once).
      EXPECT_EQ(beantwortet[t].load(), -1) << "task " << t;
      continue;
    }
    ASSERT_EQ(wert.rfind("stand ", 0), 0u) << "task " << t << ": " << wert;
    int k = std::stoi(wert.substr(6));
    // The save in flight at the kill may or may not have made it; none before it may be lost.
    EXPECT_GE(k, beantwortet[t].load()) << "task " << t;
    EXPECT_LE(k, gesendet[t].load()) << "task " << t;
  }
}
