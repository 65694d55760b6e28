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
// `leerlauf_frist` is closed, and so is the longest waiting one when more than
// `wartende_hoechstens` wait. Bodies are read by the worker with httplib's read timeout per
// read, and at most `body_grenze` bytes of body per request (the pre-routing step can raise
// that for a route that reads its body as it arrives).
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

  server_grenzen grenzen_;
  std::mutex m_;
  std::deque<std::shared_ptr<verbindung>> neu_;  // from accept and from the workers
  bool ende_ = false;
  bool abloesen_ = false;  // a worker gave a connection back since the waiting one last looked
  socket_t wecker_[2] = {INVALID_SOCKET, INVALID_SOCKET};
  std::unique_ptr<arbeiter_stapel> arbeiter_;
  std::vector<std::shared_ptr<verbindung>> wartend_;  // only touched by the worker that waits
};
