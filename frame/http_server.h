// The HTTP server of both programs: httplib's routing and request handling on connections
// that this class accepts and holds itself, so that idle and slow clients cannot starve the
// workers.
//
// httplib gives each connection a worker thread from its first byte to its last, idle
// keep-alive time and headers that trickle in included: a few clients that send nothing, or
// one header byte now and then, took every worker. Here one thread, the one in `bedienen`,
// waits on the listening socket and on every connection between requests, and gathers each
// request's header block without blocking. A whole request goes to a queue that `arbeiter`
// workers take in turn (frame/arbeiter_schlange.h); after the answer the worker gives the
// connection back to the waiting thread, unless the next request is already whole in what
// has arrived. So idle connections cost a file descriptor and a little memory, nothing more.
//
// Bounds of the waiting side: a header block (request line and header lines) of at most
// `kopf_bytes` bytes and `kopf_zeilen` lines, answered 431 and closed above that; the whole
// block within `kopf_frist` of its first byte; a connection without a request for
// `leerlauf_frist` is closed, and when more than `wartende_hoechstens` wait, idle ones make
// room first (the longest idle first), and only then those with a header begun.
//
// A body of at most `sammel_grenze` bytes with its length given is gathered by the waiting
// side too, within the same `kopf_frist`, so a slow small body holds no worker. Larger bodies,
// bodies without a length in advance and bodies awaited after "100 Continue" are read by the
// worker: at most `koerper_leser` workers at once (others wait their turn without a worker),
// each body at a pace of at least `koerper_rate` bytes per second after `koerper_frist`, and
// at most `body_grenze` bytes of body per request (the pre-routing step can raise that for a
// route that reads its body as it arrives). When more than `warteschlange_hoechstens`
// complete requests wait for a worker, the newest is answered 503 and closed. A worker's
// single read or write waits at most `lese_frist` or `schreib_frist`.
//
// The framing of every request is checked before any of it reaches the library: two
// Content-Length or Host headers, Content-Length beside Transfer-Encoding, a transfer coding
// other than chunked, a length that is not a number, a body on GET, HEAD or OPTIONS, or a
// header line the library would read otherwise than this check (a folded line, a space
// before the colon, a line that ends in a bare line feed) answer 400 and close. A connection whose request body was not read whole
// (a refusal before the body, a route that did not read it, a chunked body) is closed after
// the answer, so no body is ever read as a request of its own. A request that arrived whole
// before the client closed its sending side is still answered.
//
// Of the library the public API is used (routing, binding through `set_socket_options`) and
// `process_request`, the one entry to its request handling for a stream of our own, a
// protected member; tests/http_bibliothek_test.cpp holds the library to what this class
// relies on. Its own listening and stopping stay unused.
//
// Construct, add routes, bind (the port is held from then on; connections wait in the
// system's queue), then `bedienen` in the thread that is to wait; `anhalten` from any thread
// makes it return. The destructor closes every connection and joins the workers; `bedienen`
// must have returned by then.
#pragma once

#include "frame/arbeiter_schlange.h"

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <deque>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

struct server_grenzen {
  size_t kopf_bytes = 64 * 1024;
  size_t kopf_zeilen = 100;
  std::chrono::milliseconds kopf_frist{10000};
  std::chrono::milliseconds leerlauf_frist{10000};
  size_t wartende_hoechstens = 400;
  size_t arbeiter = 32;
  size_t body_grenze = 16 * 1024 * 1024;
  size_t sammel_grenze = 64 * 1024;
  size_t koerper_leser = 16;
  std::chrono::milliseconds koerper_frist{10000};
  size_t koerper_rate = 64 * 1024;
  size_t warteschlange_hoechstens = 64;
  std::chrono::milliseconds lese_frist{5000};
  std::chrono::milliseconds schreib_frist{5000};
};

class http_server : public httplib::Server {
 public:
  explicit http_server(const server_grenzen& g = {});
  ~http_server() override;

  // Binds `ip` (numeric IPv4) at `port` and listens, the port this server's alone; false when
  // it is taken. `an_freien_port_binden` takes a free port and returns it, or -1. Once only.
  bool binden(const std::string& ip, int port);
  int an_freien_port_binden(const std::string& ip);

  // Serves in the calling thread until `anhalten`; false when nothing was bound.
  bool bedienen();
  // From any thread, also before `bedienen` (which then returns at once). Requests being
  // answered end with their answer.
  void anhalten();

  const server_grenzen& grenzen() const { return grenzen_; }
  void body_grenze_setzen(size_t bytes) { grenzen_.body_grenze = bytes; }  // before serving
  // Header lines (each ending in CRLF) that the answers written here without the library
  // (400, 431, 503) carry besides their own; before serving.
  void abweisungs_kopf_setzen(std::string zeilen) { abweisungs_kopf_ = std::move(zeilen); }

  // For a request this server is handling, `req` as the pre-routing step or a route got it
  // (without effect for any other): the most body bytes it may read, and that its connection
  // is to be closed after the answer (because its body is left unread).
  void anfrage_body_grenze(const httplib::Request& req, size_t bytes);
  void nach_antwort_schliessen(const httplib::Request& req);

  static constexpr size_t unbegrenzt = std::numeric_limits<size_t>::max();

  struct verbindung;

 private:
  // The library's own transport, which would serve each connection on a thread of its own.
  using httplib::Server::bind_to_any_port;
  using httplib::Server::bind_to_port;
  using httplib::Server::is_running;
  using httplib::Server::set_socket_options;
  using httplib::Server::listen;
  using httplib::Server::listen_after_bind;
  using httplib::Server::stop;

  enum class lage { warten, fertig, weg };

  // The waiting thread's side.
  bool neue_annehmen(std::vector<std::shared_ptr<verbindung>>& wartend);
  void warten_fehlgeschlagen(std::vector<std::shared_ptr<verbindung>>& wartend, std::string& letzter_fehler);
  void raeumen(std::vector<std::shared_ptr<verbindung>>& wartend, size_t bleiben);
  bool ankommendes_lesen(verbindung& v);
  bool kopf_pruefen(verbindung& v);
  lage einschaetzen(verbindung& v);
  void abweisen(socket_t fd, int status);
  bool annehmen(std::shared_ptr<verbindung>& v);
  void abfertigen(std::shared_ptr<verbindung> v);
  bool koerper_platz(std::shared_ptr<verbindung>& v);
  void koerper_platz_abgeben();
  bool ist_warter() const { return std::this_thread::get_id() == warter_.load(); }

  // A worker's side.
  void bearbeiten(std::shared_ptr<verbindung> v);
  void zurueckgeben(std::shared_ptr<verbindung> v);

  server_grenzen grenzen_;
  socket_t lauscher_ = INVALID_SOCKET;
  bool gebunden_ = false;
  int port_ = -1;
  socket_t wecker_[2] = {INVALID_SOCKET, INVALID_SOCKET};
  std::atomic<bool> ende_{false};
  std::atomic<std::thread::id> warter_{};  // the thread in `bedienen`, for the checks of debug builds
  std::string abweisungs_kopf_;
  std::unique_ptr<arbeiter_schlange> arbeiter_;

  std::mutex m_;  // guards what follows
  std::deque<std::shared_ptr<verbindung>> zurueck_;  // given back by the workers
  size_t koerper_leser_ = 0;  // workers reading a body from the socket
  std::deque<std::shared_ptr<verbindung>> koerper_wartend_;  // their turn to come
  std::unordered_map<const httplib::Request*, verbindung*> anfragen_;  // being handled
};
