// The connection layer of both programs (frame/http_server.h with the rules of
// frame/server.h) against byte streams put together from the input: requests that are
// served, refused before their body, or framed ambiguously, bodies that hold a whole request
// of their own, raw bytes, all sent in pieces cut where the input says, with or without a
// half-close at the end.
//
// What must hold: the request inside a body is never answered (it asks for a path that no
// top-level request of the stream names, and its route aborts the run); no numbered request
// is answered twice; nothing crashes. One server serves every run, with short time bounds so
// that a stream left open ends quickly.
#include "frame/http_server.h"
#include "frame/netz.h"
#include "frame/server.h"

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <poll.h>
#include <sys/socket.h>

namespace {

std::atomic<bool> kanarienvogel{false};
int port = 0;

void pruefen(bool ok) {
  if (!ok) std::abort();
}

// Reads choices off the input, zero once it is used up.
struct eingabe {
  const uint8_t* p;
  size_t n;
  uint8_t byte() {
    if (n == 0) return 0;
    --n;
    return *p++;
  }
  size_t zahl(size_t bis) { return bis == 0 ? 0 : byte() % bis; }
  // Up to `hoechstens` raw bytes, with nothing in them that could name the watched path or a
  // request number: raw bytes may well form a request, only never one that counts.
  std::string roh(size_t hoechstens) {
    size_t k = std::min(n, zahl(hoechstens + 1));
    std::string s(reinterpret_cast<const char*>(p), k);
    p += k, n -= k;
    for (char& c : s)
      if (c == '%' || c == '?' || c == 'k' || c == 'K') c = '_';
    return s;
  }
};

http_server& server() {
  static http_server* srv = [] {
    server_grenzen g;
    g.kopf_frist = g.leerlauf_frist = g.koerper_frist = std::chrono::milliseconds(150);
    g.body_grenze = 64 * 1024;
    g.sammel_grenze = 512;
    g.arbeiter = 8;
    g.koerper_leser = 2;
    auto* s = new http_server(g);
    server_regeln r;
    r.static_ordner = ".";
    r.nur_gleiche_seite = {"/kurs"};
    r.json_pfade = {"/ziel", "/kanarienvogel"};
    r.strom_pfade = {"/strom"};
    r.body_grenze = g.body_grenze;
    server_einrichten(*s, r);
    auto nummer = [](const httplib::Request& req, httplib::Response& res) {
      res.set_content("nr=" + req.get_param_value("nr"), "text/plain");
    };
    s->Get("/", nummer);
    s->Get("/kurs", nummer);
    s->Post("/ziel", nummer);
    s->Post("/strom", [](const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& lesen) {
      lesen([](const char*, size_t) { return true; });
      res.set_content("nr=" + req.get_param_value("nr"), "text/plain");
    });
    auto vogel = [](const httplib::Request&, httplib::Response&) {
      kanarienvogel = true;
      std::abort();  // a body was answered as a request
    };
    s->Get("/kanarienvogel", vogel);
    s->Post("/kanarienvogel", vogel);
    port = s->an_freien_port_binden("127.0.0.1");
    std::thread([s] { s->bedienen(); }).detach();
    return s;
  }();
  return *srv;
}

std::string host() { return "Host: 127.0.0.1:" + std::to_string(port) + "\r\n"; }

// A whole request for the watched path: what a body carries to try the layer.
std::string vogel_anfrage(eingabe& e) {
  std::string body = "{}";
  if (e.zahl(2)) return "GET /kanarienvogel HTTP/1.1\r\n" + host() + "\r\n";
  return "POST /kanarienvogel HTTP/1.1\r\n" + host() + "Content-Type: application/json\r\nContent-Length: 2\r\n\r\n" + body;
}

std::string koerper(eingabe& e) {
  std::string b = e.roh(64);
  if (e.zahl(3)) b += vogel_anfrage(e);
  b += e.roh(16);
  return b;
}

std::string stueckweise(const std::string& b, eingabe& e) {
  std::string s;
  size_t i = 0;
  while (i < b.size()) {
    size_t k = std::min(b.size() - i, 1 + e.zahl(40));
    char g[32];
    std::snprintf(g, sizeof g, "%zx\r\n", k);
    s += g + b.substr(i, k) + "\r\n";
    i += k;
  }
  if (e.zahl(4) == 0) return "zz\r\n" + b;  // a size that is none
  return s + "0\r\n\r\n";
}

// One request of the stream; `nr` numbers those whose answers are counted.
std::string anfrage(eingabe& e, int nr) {
  const std::string n = "?nr=" + std::to_string(nr);
  const std::string json = "Content-Type: application/json\r\n";
  const std::string mehr = e.zahl(4) == 0 ? "Connection: close\r\n" : "";
  const std::string weiter = e.zahl(5) == 0 ? "Expect: 100-continue\r\n" : "";
  auto mit_laenge = [&](const std::string& anfang, const std::string& b) {
    return anfang + "Content-Length: " + std::to_string(b.size()) + "\r\n" + weiter + mehr + "\r\n" + b;
  };
  switch (e.zahl(12)) {
    case 0: return "GET /" + n + " HTTP/1.1\r\n" + host() + mehr + "\r\n";
    case 1: return mit_laenge("POST /ziel" + n + " HTTP/1.1\r\n" + host() + json, koerper(e));
    case 2: return mit_laenge("POST /ziel" + n + " HTTP/1.1\r\nHost: boese.example:" + std::to_string(port) + "\r\n" + json, koerper(e));
    case 3: return mit_laenge("POST /kurs" + n + " HTTP/1.1\r\n" + host() + "Sec-Fetch-Site: cross-site\r\n" + json, koerper(e));
    case 4: return mit_laenge("POST /ziel" + n + " HTTP/1.1\r\n" + host() + "Content-Type: text/plain\r\n", koerper(e));
    case 5: {
      std::string b = koerper(e);
      std::string anfang = "POST /ziel" + n + " HTTP/1.1\r\n" + host() + json;
      switch (e.zahl(6)) {
        case 0: return anfang + "Content-Length: 0\r\nContent-Length: " + std::to_string(b.size()) + "\r\n\r\n" + b;
        case 1: return anfang + "Content-Length: 0\r\nTransfer-Encoding: chunked\r\n\r\n" + b;
        case 2: return anfang + "Transfer-Encoding: gzip, chunked\r\n\r\n" + b;
        case 3: return "GET /" + n + " HTTP/1.1\r\n" + host() + "Content-Length: " + std::to_string(b.size()) + "\r\n\r\n" + b;
        case 4: return mit_laenge(anfang + host(), b);
        default: return anfang + "Content-Length : " + std::to_string(b.size()) + "\r\n\r\n" + b;
      }
    }
    case 6: return "POST /ziel" + n + " HTTP/1.1\r\n" + host() + json + "Transfer-Encoding: chunked\r\n" + weiter + mehr + "\r\n" + stueckweise(koerper(e), e);
    case 7: return mit_laenge("POST /strom" + n + " HTTP/1.1\r\n" + host() + json, koerper(e));
    case 8: return "POST /strom" + n + " HTTP/1.1\r\n" + host() + json + "Transfer-Encoding: chunked\r\n\r\n" + stueckweise(koerper(e), e);
    case 9: return mit_laenge("POST /ziel" + n + " HTTP/1.1\r\n" + host() + json + "Content-Length: " + std::to_string(1 << 20) + "\r\n", koerper(e));
    case 10: return "GET /" + n + " HTTP/1.1\r\n" + host() + e.roh(200);  // a header cut short, or longer
    default: return e.roh(256);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* daten, size_t groesse) {
  server();
  eingabe e{daten, groesse};
  std::string strom;
  int anzahl = 1 + static_cast<int>(e.zahl(4));
  for (int i = 0; i < anzahl; ++i) strom += anfrage(e, i);
  bool halb_zu = e.zahl(8) != 1;

  socket_t fd = ::socket(AF_INET, SOCK_STREAM, 0);
  pruefen(fd >= 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  pruefen(::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0);
  netz::nicht_blockierend(fd);

  std::string antworten;
  auto lesen = [&](int ms) {
    pollfd p{fd, POLLIN, 0};
    while (::poll(&p, 1, ms) > 0) {
      char puffer[65536];
      long k = ::recv(fd, puffer, sizeof puffer, 0);
      if (k <= 0) return false;
      antworten.append(puffer, static_cast<size_t>(k));
      ms = 0;
    }
    return true;
  };
  // The stream in pieces, each cut where the input says, now and then after a short pause.
  size_t i = 0;
  bool offen = true;
  while (i < strom.size() && offen) {
    size_t k = e.n == 0 ? strom.size() - i : std::min(strom.size() - i, 1 + e.zahl(256) * (1 + e.zahl(8)));
    if (::send(fd, strom.data() + i, k, MSG_NOSIGNAL) <= 0) break;
    i += k;
    if (e.zahl(16) == 1) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    offen = lesen(0);
  }
  if (halb_zu) ::shutdown(fd, SHUT_WR);
  auto ende = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (offen && std::chrono::steady_clock::now() < ende) offen = lesen(50) && offen;
  ::close(fd);

  pruefen(!kanarienvogel);
  // Each numbered request is answered at most once.
  std::map<std::string, int> gezaehlt;
  static const std::regex nummer("\r\n\r\nnr=(\\d+)");
  for (std::sregex_iterator it(antworten.begin(), antworten.end(), nummer), ende_it; it != ende_it; ++it)
    pruefen(++gezaehlt[(*it)[1]] == 1);
  return 0;
}
