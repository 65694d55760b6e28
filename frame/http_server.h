// The HTTP server of both programs: httplib's request handling on connections that this class
// manages itself, so that idle and slow clients cannot starve the workers.
//
// httplib gives each connection a worker thread from its first byte to its last, idle
// keep-alive time and headers that trickle in included: a few clients that send nothing, or
// one header byte now and then, took every worker. Here one otherwise idle worker at a time
// holds every connection between requests and gathers each request's header block without
// blocking; a worker answers only once a whole header block is in (the waiting one itself,
// which hands the waiting to another), and is given back after the answer. So idle
// connections cost a file descriptor and a little memory, nothing more.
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
// complete requests wait for a worker, the newest is answered 503 and closed.
//
// The framing of every request is checked before any of it reaches the library: two
// Content-Length or Host headers, Content-Length beside Transfer-Encoding, a transfer coding
// other than chunked, a length that is not a number, a body on GET, HEAD or OPTIONS, or a
// header line the library would read otherwise than this check (a folded line, a space
// before the colon) answer 400 and close. A connection whose request body was not read whole
// (a refusal before the body, a route that did not read it, a chunked body) is closed after
// the answer, so no body is ever read as a request of its own. A request that arrived whole
// before the client closed its sending side is still answered.
//
// Construct, add routes, bind and listen as with httplib::Server; stop() ends listening, the
// destructor closes every connection and joins the threads.
#pragma once

#include "frame/arbeiter_stapel.h"

#include <httplib.h>

#include <chrono>
#include <cstddef>
#include <deque>
#include <limits>
#include <memory>
#include <mutex>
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
};

class http_server : public httplib::Server {
 public:
  explicit http_server(const server_grenzen& g = {});
  ~http_server() override;

  // bind_to_port / bind_to_any_port with a longer queue of connections not yet accepted: the
  // library's five made a burst of connections (a browser opens several at once) wait for
  // the system's connection retry, a second or more.
  bool binden(const std::string& host, int port);
  int an_freien_port_binden(const std::string& host);

  const server_grenzen& grenzen() const { return grenzen_; }
  void body_grenze_setzen(size_t bytes) { grenzen_.body_grenze = bytes; }  // before listening
  // Header lines (each ending in CRLF) that the answers written here without the library
  // (400, 431, 503) carry besides their own; before listening.
  void abweisungs_kopf_setzen(std::string zeilen) { abweisungs_kopf_ = std::move(zeilen); }

  // For the request that the calling thread is handling (from a route or the pre-routing
  // step; without effect elsewhere): the most body bytes it may read, and that its connection
  // is to be closed after the answer (because its body is left unread).
  static void anfrage_body_grenze(size_t bytes);
  static void nach_antwort_schliessen();

  static constexpr size_t unbegrenzt = std::numeric_limits<size_t>::max();

  struct verbindung;

 private:
  bool process_and_close_socket(socket_t sock) override;
  void warten();
  bool weitergeben(std::vector<std::shared_ptr<verbindung>>& fertig);
  void bearbeiten(std::shared_ptr<verbindung> v);
  void zurueckgeben(std::shared_ptr<verbindung> v, bool vom_arbeiter);
  bool kopf_pruefen(verbindung& v);
  bool ankommendes_lesen(verbindung& v);
  enum class lage { warten, fertig, weg };
  lage einschaetzen(verbindung& v);
  bool annehmen(std::shared_ptr<verbindung>& v);
  void abfertigen(std::shared_ptr<verbindung> v);
  bool koerper_platz(std::shared_ptr<verbindung>& v);
  void koerper_platz_abgeben();
  void abweisen(socket_t fd, int status);
  void raeumen(size_t bleiben);

  server_grenzen grenzen_;
  std::mutex m_;
  std::deque<std::shared_ptr<verbindung>> neu_;  // from accept and from the workers
  bool ende_ = false;
  bool abloesen_ = false;  // a worker gave a connection back since the waiting one last looked
  socket_t wecker_[2] = {INVALID_SOCKET, INVALID_SOCKET};
  std::unique_ptr<arbeiter_stapel> arbeiter_;
  std::vector<std::shared_ptr<verbindung>> wartend_;  // only touched by the worker that waits
  size_t koerper_leser_ = 0;  // workers reading a body from the socket, under m_
  std::deque<std::shared_ptr<verbindung>> koerper_wartend_;  // their turn to come, under m_
  std::string abweisungs_kopf_;
};
