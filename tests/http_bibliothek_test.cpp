// What the connection layer (frame/http_server.h) takes from the HTTP library beyond its
// routing: `process_request`, a protected member, on a stream of our own, and the listening
// socket through `set_socket_options`. A library that changes under these fails here, not in
// a slow client's request somewhere else.
#include <httplib.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// A connection in memory: what the client sent, and what the server wrote.
struct bibliothek_strom : httplib::Stream {
  std::string ein;
  size_t pos = 0;
  std::string aus;

  bool is_readable() const override { return pos < ein.size(); }
  bool is_writable() const override { return true; }
  ssize_t read(char* p, size_t n) override {
    if (pos >= ein.size()) return -1;
    size_t k = std::min(n, ein.size() - pos);
    std::memcpy(p, ein.data() + pos, k);
    pos += k;
    return static_cast<ssize_t>(k);
  }
  ssize_t write(const char* p, size_t n) override {
    aus.append(p, n);
    return static_cast<ssize_t>(n);
  }
  void get_remote_ip_and_port(std::string& ip, int& port) const override { ip = "127.0.0.1", port = 40000; }
  void get_local_ip_and_port(std::string& ip, int& port) const override { ip = "127.0.0.1", port = 8080; }
  socket_t socket() const override { return INVALID_SOCKET; }
  std::string rest() const { return ein.substr(pos); }
};

struct bibliothek_server : httplib::Server {
  using httplib::Server::process_request;
  std::vector<const httplib::Request*> eingerichtet, vorab, fortsetzen;

  bibliothek_server() {
    Post("/echo", [](const httplib::Request& req, httplib::Response& res) { res.set_content(req.body, "text/plain"); });
    Post("/strom", [](const httplib::Request&, httplib::Response& res, const httplib::ContentReader& leser) {
      std::string b;
      leser([&](const char* d, size_t n) {
        b.append(d, n);
        return true;
      });
      res.set_content(b, "text/plain");
    });
    Get("/geliefert", [](const httplib::Request&, httplib::Response& res) {
      res.set_content_provider(5, "text/plain", [](size_t off, size_t n, httplib::DataSink& s) {
        return s.write("hallo" + off, n);
      });
    });
    Get("/gestueckelt", [](const httplib::Request&, httplib::Response& res) {
      res.set_chunked_content_provider("text/plain", [](size_t off, httplib::DataSink& s) {
        if (off == 0) return s.write("hallo", 5);
        s.done();
        return true;
      });
    });
    set_pre_routing_handler([this](const httplib::Request& req, httplib::Response&) {
      vorab.push_back(&req);
      return HandlerResponse::Unhandled;
    });
    set_expect_100_continue_handler([this](const httplib::Request& req, httplib::Response& res) {
      fortsetzen.push_back(&req);
      if (req.path != "/abgewiesen") return 100;
      res.status = 403;
      return 403;
    });
  }

  // One request from `ein`: whether the library went on, and whether it asks to close.
  bool bearbeiten(bibliothek_strom& s, bool& zu) {
    zu = false;
    return process_request(s, false, zu, [this](httplib::Request& req) { eingerichtet.push_back(&req); });
  }
};

std::string post(const std::string& pfad, const std::string& mehr) {
  return "POST " + pfad + " HTTP/1.1\r\nHost: x\r\nContent-Type: text/plain\r\n" + mehr;
}

std::string koerper_der_antwort(const std::string& a) { return a.substr(a.rfind("\r\n\r\n") + 4); }

}  // namespace

// The layer hands the library what has arrived of a connection, pipelined requests included,
// and gives what is left to the next request: the library must read one request to its end
// and not a byte further.
TEST(HttpBibliothek, EineAnfrageWirdBisZuIhremEndeGelesenUndKeinBytWeiter) {
  const std::string naechste = "GET / HTTP/1.1\r\nHo";
  struct fall {
    const char* name;
    std::string anfrage;
    std::string koerper;
    bool zu;
  };
  const std::vector<fall> faelle = {
      {"ohne Körper", "GET /fehlt HTTP/1.1\r\nHost: x\r\n\r\n", "", false},
      {"mit Länge", post("/echo", "Content-Length: 4\r\n\r\nabcd"), "abcd", false},
      {"stückweise", post("/echo", "Transfer-Encoding: chunked\r\n\r\n2\r\nab\r\n1\r\nc\r\n0\r\n\r\n"), "abc", false},
      {"gelesen, wie er ankommt", post("/strom", "Content-Length: 3\r\n\r\nxyz"), "xyz", false},
      {"Connection: close", post("/echo", "Content-Length: 1\r\nConnection: close\r\n\r\nz"), "z", true},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.name);
    bibliothek_server srv;
    bibliothek_strom s;
    s.ein = f.anfrage + naechste;
    bool zu = false;
    EXPECT_TRUE(srv.bearbeiten(s, zu));
    EXPECT_EQ(zu, f.zu);
    EXPECT_EQ(s.rest(), naechste);
    if (!f.koerper.empty()) {
      EXPECT_EQ(koerper_der_antwort(s.aus), f.koerper);
    }
  }
  // A connection that has nothing more is no request.
  bibliothek_server srv;
  bibliothek_strom leer;
  bool zu = false;
  EXPECT_FALSE(srv.bearbeiten(leer, zu));
  EXPECT_TRUE(leer.aus.empty());
}

// The routes find their connection by the request they were handed; the library must hand the
// one it set up to every step before routing.
TEST(HttpBibliothek, DieEingerichteteAnfrageIstDieDerVorstufen) {
  bibliothek_server srv;
  bibliothek_strom s;
  s.ein = post("/echo", "Content-Length: 2\r\nExpect: 100-continue\r\n\r\nab");
  bool zu = false;
  ASSERT_TRUE(srv.bearbeiten(s, zu));
  ASSERT_EQ(srv.eingerichtet.size(), 1u);
  EXPECT_EQ(srv.vorab, std::vector<const httplib::Request*>{srv.eingerichtet[0]});
  EXPECT_EQ(srv.fortsetzen, std::vector<const httplib::Request*>{srv.eingerichtet[0]});
  // "100 Continue" leaves before the answer, and so before the body is read.
  EXPECT_EQ(s.aus.rfind("HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\n", 0), 0u) << s.aus;

  // A refusal in place of "100 Continue" leaves the body unread: the layer then closes.
  bibliothek_strom ab;
  ab.ein = post("/abgewiesen", "Content-Length: 2\r\nExpect: 100-continue\r\n\r\nab");
  ASSERT_TRUE(srv.bearbeiten(ab, zu));
  EXPECT_EQ(ab.aus.rfind("HTTP/1.1 403 Forbidden\r\n", 0), 0u) << ab.aus;
  EXPECT_EQ(ab.rest(), "ab");
}

// The listening socket reaches the server through `set_socket_options` before it is bound.
// Bound so, the library writes answers from a content provider (unbound, it takes itself for
// a server shutting down and writes their head alone).
TEST(HttpBibliothek, DerLauschendeSocketUndAntwortenAusEinerQuelle) {
  bibliothek_server srv;
  socket_t gesehen = INVALID_SOCKET;
  srv.set_socket_options([&](socket_t s) { gesehen = s; });
  ASSERT_GT(srv.bind_to_any_port("127.0.0.1"), 0);
  ASSERT_NE(gesehen, INVALID_SOCKET);
  for (const char* pfad : {"/geliefert", "/gestueckelt"}) {
    SCOPED_TRACE(pfad);
    bibliothek_strom s;
    s.ein = std::string("GET ") + pfad + " HTTP/1.1\r\nHost: x\r\n\r\n";
    bool zu = false;
    ASSERT_TRUE(srv.bearbeiten(s, zu));
    EXPECT_NE(s.aus.find("hallo"), std::string::npos) << s.aus;
  }
  httplib::detail::close_socket(gesehen);
}
