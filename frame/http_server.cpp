#include "frame/http_server.h"

#include "frame/fehler.h"
#include "frame/netz.h"

#include <algorithm>
#include <cassert>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

using uhr = std::chrono::steady_clock;

namespace {

int millisekunden(uhr::duration d) {
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
  return static_cast<int>(std::clamp<long long>(ms, 0, 24 * 3600 * 1000));
}

bool bereit(socket_t fd, short was, int ms) {
  pollfd p{fd, was, 0};
  int r = netz::warten(&p, 1, ms);
  return r > 0 && (p.revents & (was | POLLHUP | POLLERR));
}

}  // namespace

struct http_server::verbindung {
  explicit verbindung(socket_t f) : fd(f) {}
  // What the client has sent and nobody read would make the close a reset, and a reset can
  // cost the client the answer it has not read yet: a refused body that has arrived is read
  // away first, up to a bound, without waiting for more.
  ~verbindung() {
    char rest[16 * 1024];
    bool spaeter = false;
    for (int i = 0; i < 16 && netz::empfangen(fd, rest, sizeof rest, spaeter) > 0; ++i) {
    }
    netz::schliessen(fd);
  }
  socket_t fd;
  std::string puffer;     // received and not yet handed to the request handling
  size_t pos = 0;         // bytes of `puffer` already handed over
  size_t gesucht = 0;     // bytes of the pending header block searched for its end so far
  size_t zeilen = 0;      // line ends among them
  size_t kopf_ende = 0;   // length of the complete header block, once found
  uhr::time_point frist;  // until when the waiting side keeps it
  bool begonnen = false;  // a byte of the next request has arrived
  bool ende_gesehen = false;  // the client closed its sending side: nothing follows `puffer`
  // The framing of the pending request, read from its complete header block:
  uint64_t laenge = 0;      // Content-Length, 0 without one
  bool stueckweise = false; // chunked
  bool sammeln = false;     // its body is gathered before a worker takes it
  bool vom_socket = false;  // its worker reads body bytes from the socket
  // Of the request being handled:
  size_t gelesen = 0;
  size_t body_grenze = 0;
  bool schliessen = false;
  bool haelt_platz = false;          // counts among the body readers
  uhr::time_point koerper_beginn;    // when its worker began to read it
  const httplib::Request* anfrage = nullptr;  // as the library handed it to the routes

  size_t offen() const { return puffer.size() - pos; }
  // Forgets the request just answered; what has arrived of the next one stays.
  void naechste_anfrage() {
    if (pos > 0) {
      puffer.erase(0, pos);
      pos = 0;
    }
    gesucht = zeilen = kopf_ende = 0;
  }
  // Until when the waiting side keeps it, from now on.
  void frist_setzen(const server_grenzen& g) {
    begonnen = offen() > 0;
    frist = uhr::now() + (begonnen ? g.kopf_frist : g.leerlauf_frist);
  }
};

namespace {

void adresse(const sockaddr_storage& a, std::string& ip, int& port) {
  char text[INET6_ADDRSTRLEN] = "";
  if (a.ss_family == AF_INET) {
    const auto& v4 = reinterpret_cast<const sockaddr_in&>(a);
    inet_ntop(AF_INET, &v4.sin_addr, text, sizeof text);
    port = ntohs(v4.sin_port);
  } else if (a.ss_family == AF_INET6) {
    const auto& v6 = reinterpret_cast<const sockaddr_in6&>(a);
    inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof text);
    port = ntohs(v6.sin6_port);
  }
  ip = text;
}

// httplib's view of one connection: the bytes gathered while waiting come first, then the
// socket, each read and write bounded by the server's times.
//
// httplib writes an answer's head and its body with a call each. Small writes are held here
// until the next write, a read from the socket or the end of the request (`leeren`), so that
// an answer leaves in one send: the client wakes once for it, not once for the head and again
// for the body, and the server makes one system call less.
class strom : public httplib::Stream {
 public:
  strom(http_server::verbindung& v, const server_grenzen& g) : v_(v), g_(g) {}

  static constexpr size_t halten_bis = 16 * 1024;

  // With bytes held, a read sends them before it waits: the client may be waiting for them
  // (an interim "100 Continue") before it sends more.
  bool is_readable() const override {
    return v_.offen() > 0 || !gehalten_.empty() || bereit(v_.fd, POLLIN, millisekunden(g_.lese_frist));
  }
  bool is_writable() const override { return bereit(v_.fd, POLLOUT, millisekunden(g_.schreib_frist)); }

  // Sends what is held. False when the connection failed.
  bool leeren() {
    if (gehalten_.empty()) return true;
    bool ok = senden(gehalten_.data(), gehalten_.size(), nullptr, 0);
    gehalten_.clear();
    return ok;
  }

  ssize_t read(char* ptr, size_t size) override {
    if (v_.offen() == 0) {
      if (!leeren()) return -1;
      v_.puffer.assign(64 * 1024, '\0');
      v_.pos = 0;
      long n;
      for (;;) {
        bool spaeter = false;
        n = netz::empfangen(v_.fd, v_.puffer.data(), v_.puffer.size(), spaeter);
        if (n >= 0 || !spaeter || !koerper_abwarten()) break;
      }
      v_.puffer.resize(n > 0 ? static_cast<size_t>(n) : 0);
      if (n <= 0) {
        v_.schliessen = true;
        return -1;
      }
    }
    size_t k = std::min(size, v_.offen());
    // The header block is bounded by the waiting side; what follows it is body.
    if (v_.gelesen + k > v_.kopf_ende && v_.gelesen + k - v_.kopf_ende > v_.body_grenze) {
      v_.schliessen = true;
      return -1;
    }
    std::memcpy(ptr, v_.puffer.data() + v_.pos, k);
    v_.pos += k;
    v_.gelesen += k;
    return static_cast<ssize_t>(k);
  }

  ssize_t write(const char* ptr, size_t size) override {
    if (gehalten_.size() + size <= halten_bis) {
      gehalten_.append(ptr, size);
      return static_cast<ssize_t>(size);
    }
    bool ok = senden(gehalten_.data(), gehalten_.size(), ptr, size);
    gehalten_.clear();
    return ok ? static_cast<ssize_t>(size) : -1;
  }

  void get_remote_ip_and_port(std::string& ip, int& port) const override {
    sockaddr_storage a{};
    socklen_t l = sizeof a;
    if (::getpeername(v_.fd, reinterpret_cast<sockaddr*>(&a), &l) == 0) adresse(a, ip, port);
  }
  void get_local_ip_and_port(std::string& ip, int& port) const override {
    sockaddr_storage a{};
    socklen_t l = sizeof a;
    if (::getsockname(v_.fd, reinterpret_cast<sockaddr*>(&a), &l) == 0) adresse(a, ip, port);
  }
  socket_t socket() const override { return v_.fd; }

 private:
  // All of `a`, then all of `b`, in as few sends as the socket takes; each wait for room
  // within `schreib_frist`. A failure ends the connection after this request.
  bool senden(const char* a, size_t na, const char* b, size_t nb) {
    while (na + nb > 0) {
      bool spaeter = false;
      long n = na == 0   ? netz::senden(v_.fd, b, nb, spaeter)
               : nb == 0 ? netz::senden(v_.fd, a, na, spaeter)
                         : netz::senden(v_.fd, a, na, b, nb, spaeter);
      if (n >= 0) {
        size_t k = static_cast<size_t>(n), ka = std::min(k, na);
        a += ka, na -= ka, k -= ka;
        b += k, nb -= k;
      } else if (!spaeter || !bereit(v_.fd, POLLOUT, millisekunden(g_.schreib_frist))) {
        v_.schliessen = true;
        return false;
      }
    }
    return true;
  }

  // Waits for more of the body, no longer than `lese_frist` and no longer than the body's
  // pace allows: `koerper_frist` from the start, then a second for every `koerper_rate` bytes
  // that came. A body that trickles in ends there, with its connection.
  bool koerper_abwarten() const {
    size_t koerper = v_.gelesen > v_.kopf_ende ? v_.gelesen - v_.kopf_ende : 0;
    auto frist = v_.koerper_beginn + g_.koerper_frist +
                 std::chrono::milliseconds(static_cast<long long>(koerper / std::max<size_t>(g_.koerper_rate / 1000, 1)));
    auto rest = frist - uhr::now();
    if (rest <= uhr::duration::zero()) return false;
    return bereit(v_.fd, POLLIN, millisekunden(std::min<uhr::duration>(rest, g_.lese_frist)));
  }

  http_server::verbindung& v_;
  const server_grenzen& g_;
  std::string gehalten_;
};

bool gleich_gross_klein(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

std::string_view ohne_raender(std::string_view t) {
  while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
  while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.remove_suffix(1);
  return t;
}

// Reads the framing of a complete header block into `v`. False for a block refused with 400:
// one whose body the library could read otherwise than a proxy or browser in between would
// (the ground of request smuggling), a body where none belongs, or a header line the library
// would take apart otherwise than this reading does.
bool rahmen_lesen(std::string_view kopf, http_server::verbindung& v, const server_grenzen& g) {
  // The library skips a line that ends in a bare line feed, where this reading would end the
  // block at an empty one: so every line must end in CRLF.
  size_t ende = kopf.find('\n');
  std::string_view erste = kopf.substr(0, ende);
  if (erste.empty() || erste.back() != '\r') return false;
  std::string_view methode = erste.substr(0, erste.find(' '));
  int hosts = 0, laengen = 0, kodierungen = 0;
  bool fortsetzen = false;
  v.laenge = 0;
  v.stueckweise = false;
  for (size_t pos = ende + 1; pos < kopf.size();) {
    ende = kopf.find('\n', pos);
    if (ende == std::string_view::npos) ende = kopf.size();
    std::string_view zeile = kopf.substr(pos, ende - pos);
    pos = ende + 1;
    if (zeile.empty() || zeile.back() != '\r') return false;
    zeile.remove_suffix(1);
    if (zeile.empty()) break;
    if (zeile.front() == ' ' || zeile.front() == '\t') return false;  // a folded line
    size_t doppelpunkt = zeile.find(':');
    if (doppelpunkt == std::string_view::npos || doppelpunkt == 0) return false;
    std::string_view name = zeile.substr(0, doppelpunkt);
    if (name.find_first_of(" \t") != std::string_view::npos) return false;
    std::string_view wert = ohne_raender(zeile.substr(doppelpunkt + 1));
    if (gleich_gross_klein(name, "Host")) {
      ++hosts;
    } else if (gleich_gross_klein(name, "Content-Length")) {
      ++laengen;
      if (wert.empty() || wert.size() > 19 || wert.find_first_not_of("0123456789") != std::string_view::npos) return false;
      v.laenge = std::stoull(std::string(wert));
    } else if (gleich_gross_klein(name, "Transfer-Encoding")) {
      ++kodierungen;
      if (!gleich_gross_klein(wert, "chunked")) return false;
      v.stueckweise = true;
    } else if (gleich_gross_klein(name, "Expect")) {
      fortsetzen = true;
    }
  }
  if (hosts > 1 || laengen > 1 || kodierungen > 1 || (laengen && kodierungen)) return false;
  if ((methode == "GET" || methode == "HEAD" || methode == "OPTIONS") && (v.laenge > 0 || v.stueckweise)) return false;
  // A client that waits for "100 Continue" sends no body before the worker has decided.
  v.sammeln = v.laenge > 0 && v.laenge <= g.sammel_grenze && v.laenge <= g.body_grenze && !fortsetzen;
  v.vom_socket = v.stueckweise || (v.laenge > 0 && !v.sammeln);
  return true;
}

}  // namespace

http_server::http_server(const server_grenzen& g) : grenzen_(g) {
  // The library makes the listening socket (`binden`); this is how it becomes ours to wait on.
  set_socket_options([this](socket_t s) {
    netz::lauscher_einstellen(s);
    lauscher_ = s;
  });
  // The answers' Keep-Alive header tells what the waiting side does.
  set_keep_alive_timeout(std::chrono::duration_cast<std::chrono::seconds>(g.leerlauf_frist).count());
  set_keep_alive_max_count(1000000);
  if (!netz::wecker_anlegen(wecker_)) throw server_fehler("pipe2 schlug fehl");
  arbeiter_ = std::make_unique<arbeiter_schlange>(std::max<size_t>(g.arbeiter, 1));
}

http_server::~http_server() {
  anhalten();
  assert(warter_.load() == std::thread::id() && "bedienen must have returned");
  arbeiter_->beenden();  // requests being answered end with their answer, those waiting at once
  {
    std::lock_guard l(m_);
    zurueck_.clear();
    koerper_wartend_.clear();
  }
  if (gebunden_ && lauscher_ != INVALID_SOCKET) netz::schliessen(lauscher_);
  netz::wecker_schliessen(wecker_);
}

// Bound by the library, whose answers from a content provider are written only while it
// holds a bound socket (it takes an unbound server for one that is shutting down).
bool http_server::binden(const std::string& ip, int port) {
  if (gebunden_) return false;
  gebunden_ = port == 0 ? (port = bind_to_any_port(ip)) > 0 : bind_to_port(ip, port);
  if (!gebunden_) return false;
  // A longer queue of connections not yet accepted than the library's five: a burst of
  // connections (a browser opens several at once) waited for the system's connection retry,
  // a second or more. A second listen only changes the queue's length.
  ::listen(lauscher_, 512);
  netz::nicht_blockierend(lauscher_);
  port_ = port;
  return true;
}

int http_server::an_freien_port_binden(const std::string& ip) { return binden(ip, 0) ? port_ : -1; }

void http_server::anhalten() {
  ende_ = true;
  netz::wecken(wecker_[1]);
}

void http_server::anfrage_body_grenze(const httplib::Request& req, size_t bytes) {
  std::lock_guard l(m_);
  auto it = anfragen_.find(&req);
  if (it != anfragen_.end()) it->second->body_grenze = bytes;
}

void http_server::nach_antwort_schliessen(const httplib::Request& req) {
  std::lock_guard l(m_);
  auto it = anfragen_.find(&req);
  if (it != anfragen_.end()) it->second->schliessen = true;
}

void http_server::abweisen(socket_t fd, int status) {
  const char* grund = "Bad Request";
  const char* text = "400 Ungültige Anfrage";
  if (status == 431) grund = "Request Header Fields Too Large", text = "431 Kopfzeilen zu groß";
  if (status == 503) grund = "Service Unavailable", text = "503 Zu viele Anfragen auf einmal";
  std::string a = "HTTP/1.1 " + std::to_string(status) + " " + grund +
                  "\r\nContent-Type: text/plain; charset=utf-8\r\n" + abweisungs_kopf_ +
                  "Content-Length: " + std::to_string(std::strlen(text)) + "\r\nConnection: close\r\n\r\n" + text;
  bool spaeter = false;
  (void)netz::senden(fd, a.data(), a.size(), spaeter);
}

// Takes what has arrived without waiting, up to the header bound, or up to the end of a body
// that is gathered here. False when the connection failed, or when the client has closed it
// and nothing it sent waits here.
bool http_server::ankommendes_lesen(verbindung& v) {
  char stueck[16 * 1024];
  size_t grenze = grenzen_.kopf_bytes;
  if (v.kopf_ende && v.sammeln) grenze = std::max<size_t>(grenze, v.kopf_ende + v.laenge);
  while (v.puffer.size() < grenze) {
    bool spaeter = false;
    long n = netz::empfangen(v.fd, stueck, sizeof stueck, spaeter);
    if (n > 0) {
      v.puffer.append(stueck, static_cast<size_t>(n));
    } else if (n == 0) {
      v.ende_gesehen = true;
      return v.offen() > 0;
    } else {
      return spaeter;
    }
  }
  return true;
}

// Looks for the end of the header block in what has arrived, from where the last look ended.
bool http_server::kopf_pruefen(verbindung& v) {
  const std::string& p = v.puffer;
  size_t bis = std::min(p.size(), grenzen_.kopf_bytes);
  for (size_t i = v.gesucht; i < bis; ++i) {
    if (p[i] != '\n') continue;
    if (++v.zeilen > grenzen_.kopf_zeilen + 2) break;  // the request line and the blank one
    if (i >= 3 && p.compare(i - 3, 4, "\r\n\r\n") == 0) {
      v.kopf_ende = i + 1;
      return true;
    }
  }
  v.gesucht = bis;
  return false;
}

// Where a connection with bytes of a request stands (its buffer holds them from the start):
// still to wait for, whole (the header block and a body that is gathered here), or answered
// 400 or 431 and to be closed. A client that has closed its side sends nothing more.
http_server::lage http_server::einschaetzen(verbindung& v) {
  if (!v.kopf_ende) {
    if (!kopf_pruefen(v)) {
      if (v.zeilen > grenzen_.kopf_zeilen + 2 || v.puffer.size() >= grenzen_.kopf_bytes) {
        abweisen(v.fd, 431);
        return lage::weg;
      }
      return v.ende_gesehen ? lage::weg : lage::warten;
    }
    if (!rahmen_lesen(std::string_view(v.puffer).substr(0, v.kopf_ende), v, grenzen_)) {
      abweisen(v.fd, 400);
      return lage::weg;
    }
  }
  if (v.sammeln && v.puffer.size() < v.kopf_ende + v.laenge) return v.ende_gesehen ? lage::weg : lage::warten;
  return lage::fertig;
}

// A worker reading a body from the socket waits on the client. Only so many may do that at
// once, so that slow bodies, however many, leave workers for everything else; the others
// wait their turn here, without a worker. False when `v` waits or was refused.
bool http_server::koerper_platz(std::shared_ptr<verbindung>& v) {
  if (!v->vom_socket || v->haelt_platz) return true;
  std::lock_guard l(m_);
  if (ende_) return false;
  if (koerper_leser_ < std::max<size_t>(grenzen_.koerper_leser, 1)) {
    ++koerper_leser_;
    v->haelt_platz = true;
    return true;
  }
  if (koerper_wartend_.size() >= grenzen_.warteschlange_hoechstens) {
    abweisen(v->fd, 503);
    return false;
  }
  koerper_wartend_.push_back(std::move(v));
  return false;
}

void http_server::koerper_platz_abgeben() {
  std::shared_ptr<verbindung> naechste;
  {
    std::lock_guard l(m_);
    assert(koerper_leser_ > 0 && koerper_leser_ <= std::max<size_t>(grenzen_.koerper_leser, 1));
    if (koerper_wartend_.empty() || ende_) {
      --koerper_leser_;
      return;
    }
    naechste = std::move(koerper_wartend_.front());
    koerper_wartend_.pop_front();
    naechste->haelt_platz = true;  // the place goes on to it
  }
  arbeiter_->auftrag([this, naechste] { bearbeiten(naechste); });
}

// Whether a whole request may go to a worker now. When more requests than the bound already
// wait for one, the newest is refused: the ones before it came first and are as likely a
// learner's. False too when it waits for a body reader's place.
bool http_server::annehmen(std::shared_ptr<verbindung>& v) {
  if (arbeiter_->wartende() >= grenzen_.warteschlange_hoechstens) {
    abweisen(v->fd, 503);
    return false;
  }
  return koerper_platz(v);
}

void http_server::abfertigen(std::shared_ptr<verbindung> v) {
  assert(v->kopf_ende > 0);
  if (annehmen(v)) arbeiter_->auftrag([this, v] { bearbeiten(v); });
}

// Closes waiting connections until `bleiben` are left: idle ones first, the longest idle
// first, then those with a request begun, the oldest first. A flood of idle connections thus
// never costs a request on its way.
void http_server::raeumen(std::vector<std::shared_ptr<verbindung>>& wartend, size_t bleiben) {
  assert(ist_warter());
  if (wartend.size() <= bleiben) return;
  size_t weg = wartend.size() - bleiben;
  std::vector<std::shared_ptr<verbindung>> rest;
  rest.reserve(bleiben);
  for (auto& v : wartend) {
    if (weg > 0 && !v->begonnen) {
      --weg;
      v.reset();
    } else {
      rest.push_back(std::move(v));
    }
  }
  if (weg > 0) rest.erase(rest.begin(), rest.begin() + static_cast<long>(weg));
  wartend.swap(rest);
}

// Takes the connections that wait to be accepted. The request has mostly arrived with its
// connection: then it goes to a worker at once. False when accepting failed (too many open
// sockets, for one), and a pause should come before the next try.
bool http_server::neue_annehmen(std::vector<std::shared_ptr<verbindung>>& wartend) {
  assert(ist_warter());
  for (;;) {
    bool spaeter = false;
    socket_t fd = netz::annehmen(lauscher_, spaeter);
    if (fd == INVALID_SOCKET) return spaeter;
    auto v = std::make_shared<verbindung>(fd);
    if (!ankommendes_lesen(*v)) continue;
    if (!v->puffer.empty()) {
      switch (einschaetzen(*v)) {
        case lage::fertig: abfertigen(std::move(v)); continue;
        case lage::weg: continue;
        case lage::warten: break;
      }
    }
    v->frist_setzen(grenzen_);
    wartend.push_back(std::move(v));
  }
}

// The wait itself failed (too many sockets for the process, no memory for the wait): fewer
// connections may fit, and without the wait no request would ever be taken again. Said once
// for each new cause.
void http_server::warten_fehlgeschlagen(std::vector<std::shared_ptr<verbindung>>& wartend,
                                        std::string& letzter_fehler) {
  std::string fehler = netz::letzter_fehler();
  if (fehler != letzter_fehler) {
    std::string zeile = "Das Warten auf " + std::to_string(wartend.size()) + " Verbindungen schlug fehl (" +
                        fehler + "); die Hälfte wird geschlossen.\n";
    std::fwrite(zeile.data(), 1, zeile.size(), stderr);
    std::fflush(stderr);
    letzter_fehler = fehler;
  }
  raeumen(wartend, wartend.size() / 2);
  std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

bool http_server::bedienen() {
  if (!gebunden_ || lauscher_ == INVALID_SOCKET) return false;
  assert(warter_.load() == std::thread::id() && "one thread serves at a time");
  warter_ = std::this_thread::get_id();
  // Only this thread holds them, between their requests.
  std::vector<std::shared_ptr<verbindung>> wartend;
  std::vector<pollfd> fds;
  std::string letzter_fehler;
  uhr::time_point annehmen_ab;  // after a failed accept, none before this
  while (!ende_) {
    std::deque<std::shared_ptr<verbindung>> zurueck;
    {
      std::lock_guard l(m_);
      zurueck.swap(zurueck_);
    }
    // One given back with a request begun in its buffer may hold it whole already.
    for (auto& v : zurueck) {
      lage l = v->begonnen ? einschaetzen(*v) : lage::warten;
      if (l == lage::fertig) abfertigen(std::move(v));
      else if (l == lage::warten) wartend.push_back(std::move(v));
    }
    zurueck.clear();  // closes those answered 400 or 431 now, not once the wait below ends
    raeumen(wartend, grenzen_.wartende_hoechstens);

    auto jetzt = uhr::now();
    auto naechste = jetzt + std::chrono::hours(1);
    bool lauschen = jetzt >= annehmen_ab;
    if (!lauschen) naechste = annehmen_ab;
    fds.assign(1, pollfd{wecker_[0], POLLIN, 0});
    if (lauschen) fds.push_back(pollfd{lauscher_, POLLIN, 0});
    const size_t erste = fds.size();
    for (auto& v : wartend) {
      fds.push_back(pollfd{v->fd, POLLIN, 0});
      naechste = std::min(naechste, v->frist);
    }
    if (netz::warten(fds.data(), fds.size(), millisekunden(naechste - jetzt) + 1) < 0) {
      warten_fehlgeschlagen(wartend, letzter_fehler);
      continue;
    }
    letzter_fehler.clear();
    if (fds[0].revents & POLLIN) netz::wecker_leeren(wecker_[0]);
    jetzt = uhr::now();
    std::vector<std::shared_ptr<verbindung>> bleiben;
    bleiben.reserve(wartend.size());
    for (size_t i = 0; i < wartend.size(); ++i) {
      auto& v = wartend[i];
      bool weg = false;
      if (fds[erste + i].revents) {
        weg = !ankommendes_lesen(*v);
        if (!v->begonnen && !v->puffer.empty()) {
          v->begonnen = true;
          v->frist = jetzt + grenzen_.kopf_frist;
        }
        if (!weg && !v->puffer.empty()) {
          switch (einschaetzen(*v)) {
            case lage::fertig: abfertigen(std::move(v)); continue;
            case lage::weg: weg = true; break;
            case lage::warten: break;
          }
        }
      }
      if (!weg && v->frist <= jetzt) weg = true;
      if (!weg) bleiben.push_back(std::move(v));
    }
    wartend.swap(bleiben);
    if (lauschen && fds[1].revents && !neue_annehmen(wartend)) annehmen_ab = jetzt + std::chrono::milliseconds(10);
  }
  // New connections are refused from now on; those that wait close here.
  netz::schliessen(lauscher_);
  lauscher_ = INVALID_SOCKET;
  wartend.clear();
  warter_ = std::thread::id();
  return true;
}

void http_server::bearbeiten(std::shared_ptr<verbindung> v) {
  assert(!ist_warter());
  strom s(*v, grenzen_);
  // The routes name their request; by it they find its connection (anfrage_body_grenze).
  auto anmelden = [this, &v](httplib::Request& req) {
    std::lock_guard l(m_);
    anfragen_[&req] = v.get();
    v->anfrage = &req;
  };
  for (;;) {
    if (ende_) return;
    v->gelesen = 0;
    v->body_grenze = grenzen_.body_grenze;
    v->schliessen = false;
    v->koerper_beginn = uhr::now();
    bool zu = false;
    bool ok = process_request(s, ende_, zu, anmelden);
    {
      std::lock_guard l(m_);
      if (v->anfrage) anfragen_.erase(v->anfrage);
      v->anfrage = nullptr;
    }
    // A body not read to its end (a refusal before it, a route that left it) would be read
    // as the next request: the connection ends with this answer. A chunked body is never
    // taken for whole here, since only the library knows where it ended.
    bool ungelesen = v->stueckweise || v->gelesen < v->kopf_ende + v->laenge;
    if (v->haelt_platz) {
      v->haelt_platz = false;
      koerper_platz_abgeben();
    }
    if (!s.leeren()) return;
    if (!ok || zu || v->schliessen || ungelesen || ende_) return;
    // A pipelined request may be here whole already; otherwise the connection waits again,
    // without a worker.
    v->naechste_anfrage();
    if (v->offen() == 0) break;
    lage l = einschaetzen(*v);
    if (l == lage::weg) return;
    if (l == lage::warten) break;
    if (!koerper_platz(v)) return;  // its body waits for a place, without this worker
  }
  if (v->ende_gesehen) return;  // nothing more can come
  zurueckgeben(std::move(v));
}

void http_server::zurueckgeben(std::shared_ptr<verbindung> v) {
  assert(!v->haelt_platz);
  v->frist_setzen(grenzen_);
  if (ende_) return;  // the connection closes with the last reference, outside the lock
  {
    std::lock_guard l(m_);
    zurueck_.push_back(std::move(v));
  }
  netz::wecken(wecker_[1]);
}
