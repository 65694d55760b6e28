// Connections that are slow, idle, oversized or many, against the servers of both programs.
// Timings are printed for the record; the assertions only ask that every request completes
// within the socket timeout (5 s), far above what a blocked server would need to show.
#include "support/roh.h"
#include "support/test_hilfen.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <regex>
#include <thread>
#include <vector>

#if !defined(_WIN32)
#include <sys/resource.h>
#endif

namespace {

using uhr = std::chrono::steady_clock;

// One answer from a connection kept open: head and a body of its Content-Length. Empty when
// the server closed first or nothing came within the socket timeout. Bytes beyond it stay in
// `rest` for the next answer.
std::string antwort_lesen(socket_t fd, std::string& rest) {
  std::string a = std::move(rest);
  rest.clear();
  size_t kopf = std::string::npos;
  size_t soll = 0;
  for (;;) {
    if (kopf == std::string::npos && (kopf = a.find("\r\n\r\n")) != std::string::npos) {
      kopf += 4;
      std::smatch m;
      std::string k = a.substr(0, kopf);
      soll = std::regex_search(k, m, std::regex("Content-Length: (\\d+)", std::regex::icase)) ? std::stoul(m[1]) : 0;
    }
    if (kopf != std::string::npos && a.size() >= kopf + soll) {
      rest = a.substr(kopf + soll);
      a.resize(kopf + soll);
      return a;
    }
    if (lesen(fd, a) != gelesen::daten) return "";
  }
}

// True when the server closes the connection (or resets it) within the socket timeout.
bool wird_geschlossen(socket_t fd) {
  std::string verworfen;
  for (int i = 0; i < 1000; ++i) {
    switch (lesen(fd, verworfen)) {
      case gelesen::geschlossen: return true;
      case gelesen::frist: return false;
      case gelesen::daten: verworfen.clear();
    }
  }
  return false;
}

std::string antwort_lesen(socket_t fd) {
  std::string rest;
  return antwort_lesen(fd, rest);
}

std::string get(int port, const std::string& pfad, const std::string& mehr = "") {
  return "GET " + pfad + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n" + mehr + "\r\n";
}

std::string post_kopf(int port, const std::string& pfad, const std::string& typ, const std::string& laenge) {
  return "POST " + pfad + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\nContent-Type: " + typ +
         "\r\n" + laenge + "\r\n";
}

struct verbindung_test : ::testing::Test {
  temp_ordner basis;
  arbeitsordner hier{basis.pfad};
};

}  // namespace

TEST_F(verbindung_test, LangsameUndUntaetigeVerbindungenHaltenDieStartseiteNichtAuf) {
  for (const std::string programm : {"runner", "builder"}) {
    SCOPED_TRACE(programm);
    std::unique_ptr<test_runner> r;
    std::unique_ptr<test_builder> b;
    if (programm == "runner") r = std::make_unique<test_runner>();
    else b = std::make_unique<test_builder>();
    int port = r ? r->server->port : b->server->port;
    size_t arbeiter = r ? r->server->srv.grenzen().arbeiter : b->server->srv.grenzen().arbeiter;

    // 200 connections that never send, and more slow ones than there are workers, each having
    // begun its header and adding a byte now and then.
    socket_liste untaetig, langsam;
    for (int i = 0; i < 200; ++i) untaetig.fds.push_back(verbinden("127.0.0.1", port));
    for (size_t i = 0; i < arbeiter + 16; ++i) {
      socket_t fd = verbinden("127.0.0.1", port);
      ASSERT_TRUE(alles_senden(fd, "GET / HTTP/1.1\r\nX-Langsam: "));
      langsam.fds.push_back(fd);
    }
    std::atomic<bool> fertig{false};
    std::thread tropfen([&] {
      for (int runde = 0; runde < 50 && !fertig; ++runde) {
        for (socket_t fd : langsam.fds) alles_senden(fd, "x");
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
    });
    for (int i = 0; i < 3; ++i) {
      auto start = uhr::now();
      std::string a = roh_anfrage(port, get(port, "/", "Connection: close\r\n"));
      auto ms = std::chrono::duration<double, std::milli>(uhr::now() - start).count();
      EXPECT_EQ(roh_status(a), 200);
      std::printf("GET / neben %zu untätigen und %zu langsamen Verbindungen: %.1f ms\n", untaetig.fds.size(),
                  langsam.fds.size(), ms);
    }
    fertig = true;
    tropfen.join();
  }
}

TEST_F(verbindung_test, EineVerbindungTraegtBeliebigVieleAnfragen) {
  test_runner r;
  socket_t fd = verbinden("127.0.0.1", r.server->port);
  socket_liste l{{fd}};
  // A browser keeps its connections for the whole session: far more than a handful of requests.
  for (int i = 0; i < 200; ++i) {
    ASSERT_TRUE(alles_senden(fd, get(r.server->port, "/static/fehlt.js"))) << i;
    ASSERT_EQ(roh_status(antwort_lesen(fd)), 404) << i;
  }
  // Two requests in one write are answered in order.
  ASSERT_TRUE(alles_senden(fd, get(r.server->port, "/static/a") + get(r.server->port, "/")));
  std::string rest;
  EXPECT_EQ(roh_status(antwort_lesen(fd, rest)), 404);
  EXPECT_EQ(roh_status(antwort_lesen(fd, rest)), 200);
}

TEST_F(verbindung_test, KopfzeilenSindBegrenzt) {
  server_grenzen g;
  g.kopf_frist = std::chrono::milliseconds(300);
  g.leerlauf_frist = std::chrono::milliseconds(300);
  test_runner r("linux", g);
  int port = r.server->port;
  auto zeilen = [](size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i) s += "X-Zeile-" + std::to_string(i) + ": 1\r\n";
    return s;
  };
  // The library refuses a single line above 8 KB by itself (400).
  auto lang = [](size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i) s += "X-Lang-" + std::to_string(i) + ": " + std::string(7000, 'a') + "\r\n";
    return s;
  };
  struct fall {
    std::string name, anfrage;
    int status;
  };
  const std::vector<fall> faelle = {
      {"100 Zeilen", get(port, "/", zeilen(98) + "Connection: close\r\n"), 200},
      {"101 Zeilen", get(port, "/", zeilen(99) + "Connection: close\r\n"), 431},
      {"400000 Zeilen", get(port, "/", zeilen(400000)), 431},
      {"eine Zeile von 70 KB", get(port, "/", "X-Lang: " + std::string(70000, 'a') + "\r\nConnection: close\r\n"), 431},
      {"70 KB in Zeilen", get(port, "/", lang(10) + "Connection: close\r\n"), 431},
      {"56 KB in Zeilen", get(port, "/", lang(8) + "Connection: close\r\n"), 200},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.name);
    socket_t fd = verbinden("127.0.0.1", port);
    socket_liste l{{fd}};
    alles_senden(fd, f.anfrage);  // the server stops reading a refused header
    EXPECT_EQ(roh_status(antwort_lesen(fd)), f.status);
    // A refused header closes its connection with the answer, the others close by their request.
    EXPECT_TRUE(wird_geschlossen(fd));
  }

  // A header that never ends, and a connection that never asks, are closed after their time.
  socket_t halb = verbinden("127.0.0.1", port), still = verbinden("127.0.0.1", port);
  socket_liste l{{halb, still}};
  ASSERT_TRUE(alles_senden(halb, "GET / HTTP/1.1\r\nHost: 127"));
  EXPECT_TRUE(wird_geschlossen(halb));
  EXPECT_TRUE(wird_geschlossen(still));
  // After an answer the connection stays for the next request within that time.
  socket_t weiter = verbinden("127.0.0.1", port);
  l.fds.push_back(weiter);
  ASSERT_TRUE(alles_senden(weiter, get(port, "/static/x")));
  EXPECT_EQ(roh_status(antwort_lesen(weiter)), 404);
  ASSERT_TRUE(alles_senden(weiter, get(port, "/static/y")));
  EXPECT_EQ(roh_status(antwort_lesen(weiter)), 404);
  EXPECT_TRUE(wird_geschlossen(weiter));
}

TEST_F(verbindung_test, KoerperUeberDerGrenzeWerdenUngelesenAbgewiesen) {
  test_runner r;
  test_builder b;
  struct fall {
    std::string name;
    int port;
    std::string pfad, typ;
    size_t laenge;
    int status;
  };
  const size_t mb = 1024 * 1024;
  const int rp = r.server->port, bp = b.server->port;
  const std::vector<fall> faelle = {
      {"Laufzeit über 16 MB", rp, "/query", "application/json", 16 * mb + 1, 413},
      {"Laufzeit 400 MB an eine Seite", rp, "/", "application/json", 400 * mb, 413},
      {"Laufzeit falscher Medientyp", rp, "/query", "text/plain", 400 * mb, 415},
      {"Werkstatt über 64 MB", bp, "/sql-skript-speichern", "application/json", 64 * mb + 1, 413},
      {"Werkstatt falscher Medientyp beim Hochladen", bp, "/videos-speichern", "text/plain", 400 * mb, 415},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.name);
    // Only the head is sent: the answer must come without the body.
    socket_t fd = verbinden("127.0.0.1", f.port);
    socket_liste l{{fd}};
    ASSERT_TRUE(alles_senden(fd, post_kopf(f.port, f.pfad, f.typ, "Content-Length: " + std::to_string(f.laenge) + "\r\n")));
    std::string a = antwort_lesen(fd);
    EXPECT_EQ(roh_status(a), f.status);
    EXPECT_NE(a.find("Connection: close"), std::string::npos);
    EXPECT_TRUE(wird_geschlossen(fd));
  }

  // A body without a length in advance ends the connection at the bound; the route never runs.
  socket_t fd = verbinden("127.0.0.1", rp);
  socket_liste l{{fd}};
  ASSERT_TRUE(alles_senden(fd, post_kopf(rp, "/notizen-speichern", "application/json", "Transfer-Encoding: chunked\r\n")));
  std::string stueck(mb, ' ');
  char groesse[32];
  std::snprintf(groesse, sizeof groesse, "%zx\r\n", stueck.size());
  size_t gesendet = 0;
  while (gesendet < 64 * mb && alles_senden(fd, groesse + stueck + "\r\n")) gesendet += mb;
  EXPECT_LT(gesendet, 64 * mb);
  std::printf("Ohne Länge angenommen, bevor die Verbindung endete: %zu MiB\n", gesendet / mb);
  EXPECT_EQ(roh_status(roh_anfrage(rp, get(rp, "/", "Connection: close\r\n"))), 200);
}

TEST_F(verbindung_test, EineAntwortGehtAlsEinStueck) {
  const std::string gross(300 * 1024, 'g');
  test_server s([&](httplib::Server& srv) {
    srv.Get("/klein", [](const httplib::Request&, httplib::Response& res) { res.set_content("klein", "text/plain"); });
    srv.Get("/gross", [&](const httplib::Request&, httplib::Response& res) { res.set_content(gross, "text/plain"); });
    srv.Get("/geliefert", [](const httplib::Request&, httplib::Response& res) {
      res.set_content_provider(9, "text/plain", [](size_t off, size_t n, httplib::DataSink& sink) {
        return sink.write("geliefert" + off, n);
      });
    });
    srv.Post("/echo", [](const httplib::Request& req, httplib::Response& res) { res.set_content(req.body, "text/plain"); });
  });
  socket_t fd = verbinden("127.0.0.1", s.port);
  socket_liste l{{fd}};
  // Head and body leave in one send: the first read never finds the head alone, and a small
  // answer is whole in it, one from a content provider too. Repeated, since a head sent by
  // itself is alone only now and then.
  for (int i = 0; i < 20; ++i) {
    for (const std::string pfad : {"/klein", "/gross", "/geliefert"}) {
      SCOPED_TRACE(pfad);
      ASSERT_TRUE(alles_senden(fd, get(s.port, pfad)));
      std::string erstes;
      ASSERT_EQ(lesen(fd, erstes), gelesen::daten);
      size_t kopf = erstes.find("\r\n\r\n");
      ASSERT_NE(kopf, std::string::npos);
      const std::string& koerper = pfad == "/gross" ? gross : pfad.substr(1);
      if (pfad != "/gross") EXPECT_EQ(erstes.substr(kopf + 4), koerper);
      else EXPECT_GT(erstes.size(), kopf + 4);
      std::string a = antwort_lesen(fd, erstes);
      ASSERT_EQ(roh_status(a), 200);
      EXPECT_EQ(a.substr(a.find("\r\n\r\n") + 4), koerper);
    }
  }
  // An interim answer is not held back: the client sends the body only once it has come.
  ASSERT_TRUE(alles_senden(fd, post_kopf(s.port, "/echo", "text/plain", "Content-Length: 4\r\nExpect: 100-continue\r\n")));
  std::string zwischen;
  ASSERT_EQ(lesen(fd, zwischen), gelesen::daten);
  EXPECT_EQ(zwischen, "HTTP/1.1 100 Continue\r\n\r\n");
  ASSERT_TRUE(alles_senden(fd, "echo"));
  std::string a = antwort_lesen(fd);
  EXPECT_EQ(roh_status(a), 200);
  EXPECT_EQ(a.substr(a.find("\r\n\r\n") + 4), "echo");
}

namespace {

// Every answer on `fd` until the server closes it (or the socket timeout): their status codes
// in order. "100 Continue" counts as an answer of its own.
std::vector<int> antworten_bis_zum_ende(socket_t fd) {
  std::string alles;
  while (lesen(fd, alles) == gelesen::daten) {
  }
  std::vector<int> status;
  std::string rest = std::move(alles);
  while (!rest.empty()) {
    size_t kopf = rest.find("\r\n\r\n");
    if (kopf == std::string::npos || roh_status(rest) == 0) {
      status.push_back(-1);  // something that is no answer
      break;
    }
    status.push_back(roh_status(rest));
    std::smatch m;
    std::string k = rest.substr(0, kopf + 4);
    size_t laenge = std::regex_search(k, m, std::regex("Content-Length: (\\d+)", std::regex::icase)) ? std::stoul(m[1]) : 0;
    rest.erase(0, std::min(rest.size(), kopf + 4 + laenge));
  }
  return status;
}

std::string innere_anfrage(int port, const std::string& pfad, const std::string& body) {
  return "POST " + pfad + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
         "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

}  // namespace

// A request refused before its body is read must end its connection: its body, a whole
// request with the headers another site's page chose, would otherwise be answered next.
TEST_F(verbindung_test, DerKoerperEinerAbgewiesenenAnfrageWirdNieAlsAnfrageBeantwortet) {
  test_runner r;
  test_builder b;
  const int rp = r.server->port, bp = b.server->port;
  struct fall {
    std::string name;
    int port;
    std::string kopf;  // without Content-Length and the blank line
    int status;
  };
  auto post = [](int port, const std::string& pfad, const std::string& mehr) {
    return "POST " + pfad + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n" + mehr;
  };
  const std::vector<fall> faelle = {
      {"fremder Host", rp, "POST /query HTTP/1.1\r\nHost: boese.example:" + std::to_string(rp) + "\r\nContent-Type: text/plain\r\n", 403},
      {"andere Seite auf /kurs", rp, post(rp, "/kurs", "Sec-Fetch-Site: cross-site\r\nContent-Type: text/plain\r\n"), 403},
      {"gleiche Site auf /kurs", rp, post(rp, "/kurs", "Sec-Fetch-Site: same-site\r\nContent-Type: text/plain\r\n"), 403},
      {"falscher Medientyp", rp, post(rp, "/query", "Content-Type: text/plain\r\n"), 415},
      {"Werkstatt fremder Host", bp, "POST /probelauf HTTP/1.1\r\nHost: 127.0.0.2:" + std::to_string(bp) + "\r\nContent-Type: text/plain\r\n", 403},
      {"Werkstatt andere Seite", bp, post(bp, "/ordner-auswahl", "Sec-Fetch-Site: cross-site\r\nContent-Type: text/plain\r\n"), 403},
      {"Werkstatt falscher Medientyp", bp, post(bp, "/probelauf", "Content-Type: text/plain\r\n"), 415},
  };
  for (const bool fortsetzen : {false, true}) {
    for (const auto& f : faelle) {
      SCOPED_TRACE(f.name + (fortsetzen ? " mit Expect: 100-continue" : ""));
      std::string innen = innere_anfrage(f.port, f.port == rp ? "/query" : "/probelauf", "{\"sql\": \"SELECT 1\"}");
      socket_t fd = verbinden("127.0.0.1", f.port);
      socket_liste l{{fd}};
      std::string kopf = f.kopf + "Content-Length: " + std::to_string(innen.size()) + "\r\n" +
                         (fortsetzen ? "Expect: 100-continue\r\n" : "") + "\r\n";
      // The body in the same write, as a browser's fetch sends it, and for the waiting
      // client once more after the answer.
      ASSERT_TRUE(alles_senden(fd, fortsetzen ? kopf : kopf + innen));
      if (fortsetzen) {
        std::string a = antwort_lesen(fd);
        EXPECT_EQ(roh_status(a), f.status) << a;
        alles_senden(fd, innen);
        EXPECT_EQ(antworten_bis_zum_ende(fd), std::vector<int>{});
      } else {
        EXPECT_EQ(antworten_bis_zum_ende(fd), std::vector<int>{f.status});
      }
    }
  }
}

// Requests whose framing the library could read otherwise than a client or a proxy in front
// of it: refused with 400 and closed, and their bodies are never answered as requests.
TEST_F(verbindung_test, ZweideutigeRahmenWerdenAbgewiesen) {
  test_runner r;
  const int p = r.server->port;
  const std::string h = "Host: 127.0.0.1:" + std::to_string(p) + "\r\n";
  const std::string innen = innere_anfrage(p, "/query", "{}");
  const std::string n = std::to_string(innen.size());
  struct fall {
    std::string name, anfrage;
  };
  const std::vector<fall> faelle = {
      {"GET mit Körper", "GET / HTTP/1.1\r\n" + h + "Content-Length: " + n + "\r\n\r\n" + innen},
      {"HEAD mit Körper", "HEAD / HTTP/1.1\r\n" + h + "Content-Length: " + n + "\r\n\r\n" + innen},
      {"OPTIONS mit Körper", "OPTIONS /query HTTP/1.1\r\n" + h + "Transfer-Encoding: chunked\r\n\r\n" + innen},
      {"zwei Längen", "POST /query HTTP/1.1\r\n" + h + "Content-Type: application/json\r\nContent-Length: 2\r\nContent-Length: " + n + "\r\n\r\n{}" + innen},
      {"Länge und Kodierung", "POST /query HTTP/1.1\r\n" + h + "Content-Type: application/json\r\nContent-Length: 2\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n" + innen},
      {"unbekannte Kodierung", "POST /query HTTP/1.1\r\n" + h + "Content-Type: application/json\r\nTransfer-Encoding: gzip, chunked\r\n\r\n" + innen},
      {"falsche Stückgröße", "POST /query HTTP/1.1\r\n" + h + "Content-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n" + innen},
      {"zwei Hosts", "POST /query HTTP/1.1\r\n" + h + h + "Content-Type: application/json\r\nContent-Length: " + n + "\r\n\r\n" + innen},
      {"Länge keine Zahl", "POST /query HTTP/1.1\r\n" + h + "Content-Type: application/json\r\nContent-Length: +5\r\n\r\n" + innen},
      {"Leerzeichen vor dem Doppelpunkt", "POST /query HTTP/1.1\r\n" + h + "Content-Type: application/json\r\nContent-Length : " + n + "\r\n\r\n" + innen},
      {"gefaltete Zeile", "POST /query HTTP/1.1\r\n" + h + "Content-Type: application/json\r\nX-A: 1\r\n  Content-Length: " + n + "\r\n\r\n" + innen},
      // The library skips a line ending in a bare LF; an empty one is no end of the block to it.
      {"leere Zeile ohne CR", "GET / HTTP/1.1\r\n" + h + "\nX: 1\r\nContent-Length: " + n + "\r\nExpect: 100-continue\r\n\r\n" + innen},
      {"Zeile ohne CR", "POST /query HTTP/1.1\r\n" + h + "Content-Type: application/json\nContent-Length: " + n + "\r\n\r\n" + innen},
      {"Anfragezeile ohne CR", "POST /query HTTP/1.1\n" + h + "Content-Type: application/json\r\nContent-Length: " + n + "\r\n\r\n" + innen},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.name);
    socket_t fd = verbinden("127.0.0.1", p);
    socket_liste l{{fd}};
    ASSERT_TRUE(alles_senden(fd, f.anfrage));
    EXPECT_EQ(antworten_bis_zum_ende(fd), std::vector<int>{400});
  }
  // A body of length 0 on GET is no body.
  EXPECT_EQ(roh_status(roh_anfrage(p, "GET / HTTP/1.1\r\n" + h + "Content-Length: 0\r\nConnection: close\r\n\r\n")), 200);
}

// A client may send its request and close its sending side at once; the answer still comes.
TEST_F(verbindung_test, NachDemHalbenSchliessenWirdNochGeantwortet) {
  test_runner r;
  const int p = r.server->port;
  const std::string h = "Host: 127.0.0.1:" + std::to_string(p) + "\r\n";
  struct fall {
    std::string name, anfrage;
    std::vector<int> status;
  };
  const std::vector<fall> faelle = {
      {"GET", get(p, "/"), {200}},
      {"zwei hintereinander", get(p, "/static/fehlt") + get(p, "/"), {404, 200}},
      {"POST mit Körper", innere_anfrage(p, "/notizen-speichern", "null"), {200}},
      {"unvollständig", "GET / HTTP/1.1\r\n" + h, {}},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.name);
    for (int i = 0; i < 20; ++i) {
      socket_t fd = verbinden("127.0.0.1", p);
      socket_liste l{{fd}};
      ASSERT_TRUE(alles_senden(fd, f.anfrage));
      ::shutdown(fd, 1);  // SHUT_WR and SD_SEND alike
      ASSERT_EQ(antworten_bis_zum_ende(fd), f.status) << i;
    }
  }
}

// Bodies that trickle in hold no worker for long, however many there are: a small one is
// gathered while no worker waits for it, a large one is read by one of a bounded number of
// workers and ends when it falls behind the least pace.
TEST_F(verbindung_test, LangsameKoerperHaltenDieArbeiterNichtAuf) {
  server_grenzen g;
  g.kopf_frist = std::chrono::milliseconds(1500);
  g.koerper_frist = std::chrono::milliseconds(1500);
  test_runner r("linux", g);
  const int p = r.server->port;
  const size_t arbeiter = g.arbeiter;
  socket_liste klein, gross;
  for (size_t i = 0; i < arbeiter + 8; ++i) {
    for (auto* liste : {&klein, &gross}) {
      socket_t fd = verbinden("127.0.0.1", p);
      ASSERT_NE(fd, INVALID_SOCKET);
      std::string laenge = liste == &klein ? "100" : std::to_string(4 * 1024 * 1024);
      ASSERT_TRUE(alles_senden(fd, post_kopf(p, "/notizen-speichern", "application/json", "Content-Length: " + laenge + "\r\n")));
      liste->fds.push_back(fd);
    }
  }
  auto start = uhr::now();
  std::atomic<bool> fertig{false};
  std::thread tropfen([&] {
    while (!fertig) {
      for (auto* liste : {&klein, &gross})
        for (socket_t fd : liste->fds) alles_senden(fd, " ");
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
  });
  for (int i = 0; i < 3; ++i) {
    auto vorher = uhr::now();
    EXPECT_EQ(roh_status(roh_anfrage(p, get(p, "/", "Connection: close\r\n"))), 200);
    std::printf("GET / neben %zu langsamen Körpern: %.1f ms\n", klein.fds.size() + gross.fds.size(),
                std::chrono::duration<double, std::milli>(uhr::now() - vorher).count());
  }
  // Every slow body ends, with its connection, once its time is over.
  for (auto* liste : {&klein, &gross}) {
    for (socket_t fd : liste->fds) EXPECT_TRUE(wird_geschlossen(fd));
  }
  fertig = true;
  tropfen.join();
  double s = std::chrono::duration<double>(uhr::now() - start).count();
  std::printf("Alle langsamen Körper geschlossen nach %.1f s\n", s);
  EXPECT_LT(s, 30.0);
}

// With every worker busy, complete requests wait in a bounded queue; beyond it the newest is
// refused at once instead of holding its memory for as long as the workers are held.
TEST_F(verbindung_test, DieWarteschlangeIstBegrenzt) {
  server_grenzen g;
  g.arbeiter = 2;
  g.warteschlange_hoechstens = 4;
  std::mutex m;
  std::condition_variable cv;
  bool los = false;
  std::atomic<int> haengend{0};
  test_server s(
      [&](httplib::Server& srv) {
        srv.Get("/haengt", [&](const httplib::Request&, httplib::Response& res) {
          ++haengend;
          std::unique_lock l(m);
          cv.wait(l, [&] { return los; });
          res.set_content("ok", "text/plain");
        });
        srv.Get("/", [](const httplib::Request&, httplib::Response& res) { res.set_content("ok", "text/plain"); });
      },
      g);
  socket_liste haengt, weitere;
  for (size_t i = 0; i < g.arbeiter; ++i) {
    haengt.fds.push_back(verbinden("127.0.0.1", s.port));
    ASSERT_TRUE(alles_senden(haengt.fds.back(), get(s.port, "/haengt")));
  }
  while (haengend < static_cast<int>(g.arbeiter)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  for (int i = 0; i < 12; ++i) {
    weitere.fds.push_back(verbinden("127.0.0.1", s.port));
    ASSERT_TRUE(alles_senden(weitere.fds.back(), get(s.port, "/", "Connection: close\r\n")));
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // The refused ones are answered while the workers are still held.
  int abgewiesen = 0;
  for (size_t i = g.warteschlange_hoechstens; i < weitere.fds.size(); ++i) {
    auto a = antworten_bis_zum_ende(weitere.fds[i]);
    abgewiesen += a == std::vector<int>{503};
  }
  EXPECT_EQ(abgewiesen, 12 - static_cast<int>(g.warteschlange_hoechstens));
  {
    std::lock_guard l(m);
    los = true;
  }
  cv.notify_all();
  for (size_t i = 0; i < g.warteschlange_hoechstens; ++i) EXPECT_EQ(antworten_bis_zum_ende(weitere.fds[i]), std::vector<int>{200});
}

// A flood of idle connections makes room by closing idle ones, never one whose request is
// on its way.
TEST_F(verbindung_test, UntaetigeMachenZuerstPlatz) {
  server_grenzen g;
  g.wartende_hoechstens = 20;
  test_runner r("linux", g);
  const int p = r.server->port;
  socket_t halb = verbinden("127.0.0.1", p);
  socket_liste l{{halb}}, flut;
  ASSERT_TRUE(alles_senden(halb, "GET / HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(p) + "\r\n"));
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  for (int i = 0; i < 60; ++i) flut.fds.push_back(verbinden("127.0.0.1", p));
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_TRUE(alles_senden(halb, "Connection: close\r\n\r\n"));
  EXPECT_EQ(antworten_bis_zum_ende(halb), std::vector<int>{200});
}

#if !defined(_WIN32)
// The wait on all connections can fail (more sockets than the process may have, no memory):
// it is reported, the longest waiting connections make room, and serving goes on.
TEST_F(verbindung_test, EinFehlgeschlagenesWartenErholtSich) {
#if defined(__SANITIZE_ADDRESS__)
  // The sanitizers check memory through a pipe of their own, which the lowered limit denies:
  // they then report a fault where none is.
  GTEST_SKIP() << "nicht unter den Sanitizern";
#endif
  test_runner r;
  const int p = r.server->port;
  socket_liste still;
  for (int i = 0; i < 40; ++i) still.fds.push_back(verbinden("127.0.0.1", p));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  rlimit alt{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &alt), 0);
  rlimit eng = alt;
  eng.rlim_cur = 30;  // fewer than the 41 sockets the wait watches
  testing::internal::CaptureStderr();
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &eng), 0);
  alles_senden(still.fds[0], "G");  // wakes the wait, whose next round fails
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  setrlimit(RLIMIT_NOFILE, &alt);
  std::string fehler = testing::internal::GetCapturedStderr();
  EXPECT_NE(fehler.find("Verbindungen schlug fehl"), std::string::npos) << fehler;
  // A request that comes after its connection still reaches the waiting side.
  socket_t fd = verbinden("127.0.0.1", p);
  socket_liste l{{fd}};
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_TRUE(alles_senden(fd, get(p, "/", "Connection: close\r\n")));
  EXPECT_EQ(antworten_bis_zum_ende(fd), std::vector<int>{200});
}
#endif
