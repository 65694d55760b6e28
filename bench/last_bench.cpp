// The course runner's server under load, over loopback against the real route table and
// connection layer:
//
//   The load of `tests/last_test.cpp`: 32 clients, each on a task of its own, mixing the six
//   save routes, POST /query and the course page. The test checks that nothing is lost under
//   that load; this program says how fast it goes. No baseline: requests/s of the mix, for runs
//   to be compared with each other.
//
//   GET "/" on a fresh connection beside 200 connections that never send and 48 that send a
//   header byte every 100 ms (more than there are workers)  vs  the same GET with no other
//   connection. Goal: within 2x, slow clients cost GET "/" nothing that matters.
#include "bench/bench_zeile.h"
#include "frame/datei_ersetzen.h"
#include "frame/http_server.h"
#include "runner/routen.h"

#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int clients = 32;
constexpr int runden = 60;  // of the eight requests below, per client

json kurs(int aufgaben) {
  json liste = json::array();
  for (int i = 1; i <= aufgaben; ++i)
    liste.push_back({{"text", "Aufgabe " + std::to_string(i)}, {"sql-typ", "SELECT"}, {"sql-test", i % 2 == 1},
                     {"sql-loesung", "SELECT 1"}, {"level-nr", 1}, {"sql-nutzereingabe", ""},
                     {"text-nutzereingabe", ""}, {"erd-nutzereingabe", ""}, {"quiz-art", "multiple-choice"},
                     {"quiz-loesungen", {"a"}}, {"quiz-falsche-antworten", {"b"}}});
  return {{"kurs-name", "Last"}, {"db-name", "last.db"}, {"sql-skript", "last.sql"}, {"custom-css", ""},
          {"sql-hilfe", nullptr}, {"erd-hilfe", nullptr}, {"levels", {{{"titel", "Last"}, {"aufgaben", liste}}}}};
}

bool schritt(httplib::Client& c, int nr, int j) {
  std::string marke = std::to_string(nr) + "-" + std::to_string(j);
  auto post = [&](const char* pfad, const json& body) {
    auto r = c.Post(pfad, json_text(body), "application/json");
    return r && r->status == 200;
  };
  switch (j % 8) {
    case 0: return post("/aufgaben-status-aendern", {{"aufgaben_nr", nr}, {"aufgabe_verstanden", j % 16 == 0}});
    case 1: return post("/text-speichern", {{"aufgaben_nr", nr}, {"text", "text " + marke}});
    case 2: return post("/quiz-eingabe-speichern", {{"aufgaben_nr", nr}, {"quiz-eingabe", "quiz " + marke}});
    case 3: return post("/mc-quiz-speichern", {{"aufgaben_nr", nr}, {"geklickte-antworten", "[\"a\"]"}});
    case 4: return post("/erd-speichern", {{"aufgaben_nr", nr}, {"mermaid-code", "erDiagram\n  A ||--o{ B : hat"}});
    case 5: return post("/notizen-speichern", {{"aufgaben_nr", nr}, {"notizen", "notiz " + marke}});
    case 6: return post("/query", {{"sql", "SELECT '" + marke + "' AS marke, '" + std::string(3000, 'x') + "'"}, {"aufgaben_nr", nr}});
    default: {
      auto r = c.Get("/kurs?ordner=last");
      return r && r->status == 200;
    }
  }
}

// A connection to the server that sends nothing of its own; -1 when none could be made.
int verbinden(int port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) return fd;
  if (fd >= 0) close(fd);
  return -1;
}

// Median milliseconds of `runden` GET "/" on fresh connections; negative after a failure.
double start_ms(int port, int runden) {
  std::vector<double> ms;
  for (int i = 0; i < runden; ++i) {
    auto vorher = std::chrono::steady_clock::now();
    httplib::Client c("127.0.0.1", port);
    auto r = c.Get("/");
    if (!r || r->status != 200) return -1;
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - vorher).count());
  }
  std::nth_element(ms.begin(), ms.begin() + ms.size() / 2, ms.end());
  return ms[ms.size() / 2];
}

// GET "/" beside idle and trickling connections, against GET "/" alone.
bool neben_langsamen(int port) {
  constexpr int runden = 60;
  double allein = start_ms(port, runden);
  std::vector<int> untaetig, langsam;
  for (int i = 0; i < 200; ++i) untaetig.push_back(verbinden(port));
  for (int i = 0; i < 48; ++i) {
    int fd = verbinden(port);
    const char kopf[] = "GET / HTTP/1.1\r\nX-Langsam: ";
    if (fd >= 0 && send(fd, kopf, sizeof kopf - 1, MSG_NOSIGNAL) < 0) {
      close(fd);
      fd = -1;
    }
    langsam.push_back(fd);
  }
  std::atomic<bool> fertig{false};
  std::thread tropfen([&] {
    while (!fertig) {
      for (int fd : langsam)
        if (fd >= 0) (void)send(fd, "x", 1, MSG_NOSIGNAL);
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // all of them taken in
  double daneben = start_ms(port, runden);
  fertig = true;
  tropfen.join();
  bool alle = true;
  for (auto* liste : {&untaetig, &langsam})
    for (int fd : *liste) {
      alle = alle && fd >= 0;
      if (fd >= 0) close(fd);
    }
  if (!alle || allein < 0 || daneben < 0) return false;
  bench_zeile("load.start_page_beside_248_slow_connections_ms", daneben, "ms", allein, "<=2");
  return true;
}

}  // namespace

int main() {
  std::string muster = (fs::temp_directory_path() / "load-bench-XXXXXX").string();
  if (!mkdtemp(muster.data())) throw std::runtime_error("mkdtemp");
  fs::path basis = muster;
  fs::create_directories(basis / "last");
  datei_ersetzen(basis / "last" / "last.json", kurs(clients).dump());
  datei_ersetzen(basis / "last" / "last.sql", "CREATE TABLE t (a INTEGER);\n");
  fs::current_path(basis);

  konsole stumm;
  stumm.ziel = [](std::string_view) {};
  runner_kontext k;
  // The runner's installation folder lies beside the bench folder of the build.
  plattform p = plattform_ermitteln();
  p.programm_ordner = p.programm_ordner.parent_path() / "pelmora";
  runner_kontext_einrichten(k, p, stumm);
  http_server srv;
  runner_routen_einrichten(srv, k);
  int port = srv.an_freien_port_binden("127.0.0.1");
  std::thread server([&] { srv.bedienen(); });

  auto client = [&] {
    httplib::Client c("127.0.0.1", port);
    c.set_read_timeout(60, 0);
    return c;
  };
  int fehler = 0;
  {
    auto c = client();
    auto r = c.Get("/kurs?ordner=last");
    if (!r || r->status != 200) fehler = 1;
  }
  std::atomic<long> beantwortet{0};
  auto start = std::chrono::steady_clock::now();
  std::vector<std::thread> threads;
  for (int nr = 1; nr <= clients && !fehler; ++nr)
    threads.emplace_back([&, nr] {
      auto c = client();
      for (int j = 0; j < runden * 8 && schritt(c, nr, j); ++j) ++beantwortet;
    });
  for (auto& t : threads) t.join();
  double sekunden = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  bool langsam_ok = !fehler && neben_langsamen(port);
  srv.anhalten();
  server.join();
  fs::current_path(fs::temp_directory_path());
  std::error_code ec;
  fs::remove_all(basis, ec);
  if (fehler || beantwortet != long(clients) * runden * 8) {
    std::fprintf(stderr, "load: %ld of %d requests answered\n", beantwortet.load(), clients * runden * 8);
    return 1;
  }
  bench_zeile("load.mixed_requests_per_s_32_clients", static_cast<double>(beantwortet) / sekunden, "1/s");
  if (!langsam_ok) {
    std::fprintf(stderr, "load: GET / beside slow connections failed\n");
    return 1;
  }
  return 0;
}
