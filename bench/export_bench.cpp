// End-to-end figures for the builder's file transport: a 300 MB video and a 50 MB database
// file exported through the save routes and loaded back through the import routes, over
// loopback, against base64-encoding and -decoding the same bytes in this process.
//
// Each route runs in a fresh server process forked before any big buffer exists here, so the
// peak resident size the kernel reports for it (VmHWM) belongs to that one request alone.
// Usage: export_bench [megabytes of video] [megabytes of database] [repetitions]
// The files live in a temporary folder that is removed at the end.
#include "bench/bench_zeile.h"
#include "builder/base64.h"
#include "builder/routen.h"
#include "frame/http_server.h"
#include "frame/datei_lesen.h"
#include "frame/json.h"

#include <httplib.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <random>

namespace fs = std::filesystem;
using uhr = std::chrono::steady_clock;

namespace {

struct server_prozess {
  pid_t pid = -1;
  int port = 0;
};

// The server side: the builder's routes working in `basis`; tells its port through `fd`.
[[noreturn]] void server_laufen(const fs::path& basis, int fd) {
  fs::current_path(basis);
  static konsole ausgabe;
  ausgabe.ziel = [](std::string_view) {};
  static builder_kontext k;
  plattform p;
  p.system = "linux";
  p.programm_ordner = basis;  // no page is rendered
  builder_kontext_einrichten(k, p, ausgabe);
  static http_server srv;
  builder_routen_einrichten(srv, k);
  int port = srv.an_freien_port_binden("127.0.0.1");
  if (write(fd, &port, sizeof port) != sizeof port) _exit(1);
  close(fd);
  srv.bedienen();
  _exit(0);
}

// A bare server with the same library and no work of ours: a POST whose body is read and
// dropped, and a GET of `n` bytes from memory. The floor under the routes' figures.
[[noreturn]] void transport_laufen(int fd) {
  static httplib::Server srv;
  srv.Post("/weg", [](const httplib::Request&, httplib::Response& res, const httplib::ContentReader& leser) {
    leser([](const char*, size_t) { return true; });
    res.set_content("{}", "application/json");
  });
  srv.Get(R"(/her/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
    size_t n = std::stoul(req.matches[1]);
    auto puffer = std::make_shared<std::string>(1 << 20, 'A');
    res.set_content_provider(n, "application/json", [puffer, n](size_t off, size_t, httplib::DataSink& sink) {
      return sink.write(puffer->data(), std::min(puffer->size(), n - off));
    });
  });
  int port = srv.bind_to_any_port("127.0.0.1");
  if (write(fd, &port, sizeof port) != sizeof port) _exit(1);
  close(fd);
  srv.listen_after_bind();
  _exit(0);
}

// Starts a server process. It runs this program anew, so it holds none of the big buffers
// of this process, and its peak resident size is its own.
server_prozess server_starten(const fs::path& basis, const char* art = "--server") {
  int rohr[2];
  if (pipe(rohr) != 0) std::abort();
  pid_t pid = fork();
  if (pid == 0) {
    close(rohr[0]);
    std::string fd = std::to_string(rohr[1]);
    execl("/proc/self/exe", "export_bench", art, basis.c_str(), fd.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(rohr[1]);
  server_prozess s;
  s.pid = pid;
  if (read(rohr[0], &s.port, sizeof s.port) != sizeof s.port) std::abort();
  close(rohr[0]);
  return s;
}

// Peak resident size of the child in bytes; ends the child.
size_t server_beenden(server_prozess& s) {
  std::ifstream status("/proc/" + std::to_string(s.pid) + "/status");
  std::string zeile;
  size_t kb = 0;
  while (std::getline(status, zeile))
    if (zeile.rfind("VmHWM:", 0) == 0) kb = std::stoul(zeile.substr(6));
  kill(s.pid, SIGKILL);
  waitpid(s.pid, nullptr, 0);
  return kb * 1024;
}

httplib::Client client(const server_prozess& s) {
  httplib::Client c("127.0.0.1", s.port);
  c.set_read_timeout(600, 0);
  c.set_write_timeout(600, 0);
  return c;
}

std::string zufallsbytes(size_t n, uint64_t saat) {
  std::string s(n, '\0');
  uint64_t x = saat * 0x9E3779B97F4A7C15ull + 1;
  for (size_t i = 0; i + 8 <= n; i += 8) {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    std::memcpy(&s[i], &x, 8);
  }
  return s;
}

double sekunden(uhr::time_point a, uhr::time_point b) { return std::chrono::duration<double>(b - a).count(); }

void pruefen(bool ok, const char* was) {
  if (!ok) {
    std::cerr << "Fehler: " << was << "\n";
    std::exit(1);
  }
}

struct messung {
  double zeit = 1e300;
  size_t spitze = 0;
  void nehmen(double t, size_t s) {
    zeit = std::min(zeit, t);
    spitze = std::max(spitze, s);
  }
};

// One timed request in a fresh server: `vorbereiten` runs first, untimed.
template <class V, class F>
std::pair<double, size_t> in_frischem_server(const fs::path& basis, V vorbereiten, F anfrage, const char* art = "--server") {
  server_prozess s = server_starten(basis, art);
  auto c = client(s);
  vorbereiten(c);
  auto t0 = uhr::now();
  anfrage(c);
  auto t1 = uhr::now();
  return {sekunden(t0, t1), server_beenden(s)};
}

void zeile(const char* was, double t, double basis_t, size_t spitze, size_t body) {
  std::printf("  %-34s %7.3f s  (%4.2fx Basis)  Spitze %7.1f MB = %4.2fx Anfrage/Antwort\n", was, t, t / basis_t,
              spitze / 1e6, double(spitze) / double(body));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--server") server_laufen(argv[2], std::stoi(argv[3]));
  if (argc == 4 && std::string(argv[1]) == "--transport") transport_laufen(std::stoi(argv[3]));
  size_t video_mb = argc > 1 ? std::stoul(argv[1]) : 300;
  size_t db_mb = argc > 2 ? std::stoul(argv[2]) : 50;
  int runden = argc > 3 ? std::stoi(argv[3]) : 3;

  std::string muster = (fs::temp_directory_path() / "export-bench-XXXXXX").string();
  pruefen(mkdtemp(muster.data()) != nullptr, "mkdtemp");
  fs::path basis = muster;

  // Every export starts with the course-data save, which names the course folder.
  auto kursdaten = [](httplib::Client& c) {
    json daten = {{"kurs-name", "Bench"}, {"db-name", "k.db"}, {"sql-skript", "k.sql"}};
    auto r = c.Post("/kurs-daten-speichern", json_text({{"daten", daten}, {"dateiname", "K"}}), "application/json");
    pruefen(r && r->status == 200, "kurs-daten-speichern");
  };

  struct fall {
    const char* name;
    size_t bytes;
  };
  for (fall f : {fall{"Video", video_mb << 20}, fall{"Datenbank", db_mb << 20}}) {
    bool video = std::string(f.name) == "Video";
    std::string daten = zufallsbytes(f.bytes, f.bytes);
    std::string url;

    // Baseline: the same bytes encoded and decoded in this process.
    messung kodieren, dekodieren;
    for (int i = 0; i < runden; ++i) {
      auto t0 = uhr::now();
      url = std::string(data_url_praefix);
      base64_anhaengen(url, daten.data(), daten.size());
      auto t1 = uhr::now();
      std::string zurueck = data_url_dekodieren(url);
      auto t2 = uhr::now();
      pruefen(zurueck == daten, "Basis-Dekodierung");
      kodieren.nehmen(sekunden(t0, t1), 0);
      dekodieren.nehmen(sekunden(t1, t2), 0);
    }
    double basis_t = kodieren.zeit + dekodieren.zeit;

    std::string body = video ? json_text({{"videos", {{{"name", "v.mp4"}, {"base64", url}}}}})
                             : json_text({{"base64", url}, {"name", "k.db"}});
    const char* speichern = video ? "/videos-speichern" : "/db-datei-speichern";
    fs::path datei = video ? basis / "K" / "vid" / "v.mp4" : basis / "K" / "k.db";

    messung exp, imp;
    size_t antwort_groesse = 0;
    for (int i = 0; i < runden; ++i) {
      auto [te, se] = in_frischem_server(
          basis, kursdaten,
          [&](httplib::Client& c) {
            auto r = c.Post(speichern, body, "application/json");
            pruefen(r && r->status == 200 && r->body == "{\"success\": true}", speichern);
          });
      exp.nehmen(te, se);
      pruefen(datei_lesen(datei) == daten, "geschriebene Datei");

      std::string antwort;
      auto [ti, si] = in_frischem_server(
          basis,
          [&](httplib::Client& c) {
            if (video) {
              auto r = c.Post("/ordnerdaten-laden", "{\"ordner_name\": \"K\"}", "application/json");
              pruefen(r && r->status == 200, "ordnerdaten-laden");
            }
            antwort.reserve(body.size() + 4096);
          },
          [&](httplib::Client& c) {
            auto empfangen = [&](const char* d, size_t n) {
              antwort.append(d, n);
              return true;
            };
            httplib::Request laden;
            laden.method = video ? "GET" : "POST";
            laden.path = video ? "/videos-laden" : "/ordnerdaten-laden";
            if (!video) {
              laden.body = "{\"ordner_name\": \"K\"}";
              laden.set_header("Content-Type", "application/json");
            }
            laden.content_receiver = [&](const char* d, size_t n, uint64_t, uint64_t) { return empfangen(d, n); };
            httplib::Result r = c.send(laden);
            pruefen(r && r->status == 200, "Laden");
          });
      imp.nehmen(ti, si);
      pruefen(antwort.find(url) != std::string::npos, "geladene Daten");
      antwort_groesse = antwort.size();
    }

    messung hin, her;
    for (int i = 0; i < runden; ++i) {
      auto [th, sh] = in_frischem_server(
          basis, [](httplib::Client&) {}, [&](httplib::Client& c) { pruefen(c.Post("/weg", body, "application/json"), "weg"); },
          "--transport");
      hin.nehmen(th, sh);
      std::string angekommen;
      angekommen.reserve(antwort_groesse);
      auto [tr, sr] = in_frischem_server(
          basis, [](httplib::Client&) {},
          [&](httplib::Client& c) {
            pruefen(c.Get(("/her/" + std::to_string(antwort_groesse)).c_str(), [&](const char* d, size_t n) {
              angekommen.append(d, n);
              return true;
            }), "her");
          },
          "--transport");
      her.nehmen(tr, sr);
    }

    std::printf("%s, %zu MB (Anfrage %.1f MB, Antwort %.1f MB), beste von %d Runden:\n", f.name, f.bytes >> 20,
                body.size() / 1e6, antwort_groesse / 1e6, runden);
    std::printf("  Basis: kodieren %.3f s + dekodieren %.3f s = %.3f s\n", kodieren.zeit, dekodieren.zeit, basis_t);
    zeile(video ? "Export /videos-speichern" : "Export /db-datei-speichern", exp.zeit, basis_t, exp.spitze, body.size());
    zeile(video ? "Import /videos-laden" : "Import /ordnerdaten-laden", imp.zeit, basis_t, imp.spitze, antwort_groesse);
    std::printf("  Export + Import: %.3f s = %.2fx Basis\n", exp.zeit + imp.zeit, (exp.zeit + imp.zeit) / basis_t);
    std::string id = std::string(video ? "export.video_" : "export.db_") + std::to_string(f.bytes >> 20) + "mb";
    bench_zeile(id + "_export_import_s", exp.zeit + imp.zeit, "s", basis_t, "<=2.0");
    bench_zeile(id + "_save_peak_vs_body", exp.spitze / 1e6, "MB", body.size() / 1e6, "<=2.5");
    bench_zeile(id + "_load_peak_vs_answer", imp.spitze / 1e6, "MB", antwort_groesse / 1e6, "-");
    std::printf("  Zum Vergleich, nur der Transport derselben Größen ohne jede Arbeit: %.3f s + %.3f s = %.3f s = %.2fx Basis\n\n",
                hin.zeit, her.zeit, hin.zeit + her.zeit, (hin.zeit + her.zeit) / basis_t);
  }
  fs::remove_all(basis);
}
