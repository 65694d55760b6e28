#include "frame/http_server.h"

#include "frame/error.h"
#include "frame/netz.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <thread>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

using uhr = std::chrono::steady_clock;

enum class kopf_lage { unvollstaendig, vollstaendig, zu_gross };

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
  const server_grenzen* g = nullptr;

  size_t offen() const { return puffer.size() - pos; }
  void verdichten() {
    if (pos == 0) return;
    puffer.erase(0, pos);
    pos = 0;
  }
};

namespace {

thread_local http_server::verbindung* aktuelle = nullptr;

bool bereit(socket_t fd, short was, time_t sek, time_t usek) {
  pollfd p{fd, was, 0};
  int ms = static_cast<int>(sek * 1000 + usek / 1000);
  int r = netz::warten(&p, 1, ms);
  return r > 0 && (p.revents & (was | POLLHUP | POLLERR));
}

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
// socket, each read and write bounded by the server's timeouts.
//
// httplib writes an answer's head and its body with a call each. Small writes are held here
// until the next write, a read from the socket or the end of the request (`leeren`), so that
// an answer leaves in one send: the client wakes once for it, not once for the head and again
// for the body, and the server makes one system call less.
class strom : public httplib::Stream {
 public:
  strom(http_server::verbindung& v, time_t rs, time_t ru, time_t ws, time_t wu)
      : v_(v), rs_(rs), ru_(ru), ws_(ws), wu_(wu) {}

  static constexpr size_t halten_bis = 16 * 1024;

  bool is_readable() const override {
    if (v_.offen() > 0) return true;
    return leeren() && bereit(v_.fd, POLLIN, rs_, ru_);
  }
  bool is_writable() const override { return bereit(v_.fd, POLLOUT, ws_, wu_); }

  // Sends what is held (an interim answer such as "100 Continue" must be out before the body
  // is awaited). False when the connection failed.
  bool leeren() const {
    while (!gehalten_.empty()) {
      bool spaeter = false;
      long n = netz::senden(v_.fd, gehalten_.data(), gehalten_.size(), spaeter);
      if (n >= 0) {
        gehalten_.erase(0, static_cast<size_t>(n));
      } else if (!spaeter || !bereit(v_.fd, POLLOUT, ws_, wu_)) {
        gehalten_.clear();
        v_.schliessen = true;
        return false;
      }
    }
    return true;
  }

  ssize_t read(char* ptr, size_t size) override {
    if (v_.offen() == 0) {
      if (!leeren()) return -1;
      v_.puffer.clear();
      v_.pos = 0;
      v_.puffer.resize(64 * 1024);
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
    for (;;) {
      bool spaeter = false;
      size_t vorher = gehalten_.size();
      long n = vorher == 0 ? netz::senden(v_.fd, ptr, size, spaeter)
                           : netz::senden(v_.fd, gehalten_.data(), vorher, ptr, size, spaeter);
      if (n >= 0) {
        // The held bytes were reported written: all of them go before any of this write counts.
        size_t k = static_cast<size_t>(n);
        if (k < vorher) {
          gehalten_.erase(0, k);
          continue;
        }
        gehalten_.clear();
        if (k > vorher) return static_cast<ssize_t>(k - vorher);
        continue;
      }
      if (!spaeter || !bereit(v_.fd, POLLOUT, ws_, wu_)) {
        gehalten_.clear();
        v_.schliessen = true;
        return -1;
      }
    }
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
  // Waits for more of the body, no longer than httplib's read timeout and no longer than the
  // body's pace allows: `koerper_frist` from the start, then a second for every `koerper_rate`
  // bytes that came. A body that trickles in ends there, with its connection.
  bool koerper_abwarten() const {
    const server_grenzen& g = *v_.g;
    size_t koerper = v_.gelesen > v_.kopf_ende ? v_.gelesen - v_.kopf_ende : 0;
    auto frist = v_.koerper_beginn + g.koerper_frist +
                 std::chrono::milliseconds(static_cast<long long>(koerper / std::max<size_t>(g.koerper_rate / 1000, 1)));
    long long rest = std::chrono::duration_cast<std::chrono::milliseconds>(frist - uhr::now()).count();
    long long lesefrist = static_cast<long long>(rs_) * 1000 + ru_ / 1000;
    if (rest <= 0) return false;
    pollfd p{v_.fd, POLLIN, 0};
    int r = netz::warten(&p, 1, static_cast<int>(std::min(rest, lesefrist)));
    return r > 0 && (p.revents & (POLLIN | POLLHUP | POLLERR));
  }

  http_server::verbindung& v_;
  time_t rs_, ru_, ws_, wu_;
  mutable std::string gehalten_;
};

// httplib hands each accepted socket to its task queue; this one passes it on at once, so the
// accepting thread never waits for a client.
struct sofort : httplib::TaskQueue {
  void enqueue(std::function<void()> fn) override { fn(); }
  void shutdown() override {}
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
  size_t ende = kopf.find('\n');
  std::string_view erste = kopf.substr(0, ende);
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
    if (!zeile.empty() && zeile.back() == '\r') zeile.remove_suffix(1);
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
  new_task_queue = [] { return new sofort; };
  // The answers' Keep-Alive header tells what the waiting side does.
  set_keep_alive_timeout(std::chrono::duration_cast<std::chrono::seconds>(g.leerlauf_frist).count());
  set_keep_alive_max_count(1000000);
  if (!netz::wecker_anlegen(wecker_)) throw server_fehler("pipe2 schlug fehl");
  // One worker more than may answer at once: the one that waits.
  arbeiter_ = std::make_unique<arbeiter_stapel>(g.arbeiter + 1);
  arbeiter_->auftrag([this] { warten(); });
}

http_server::~http_server() {
  stop();
  {
    std::lock_guard l(m_);
    ende_ = true;
    neu_.clear();
    koerper_wartend_.clear();
  }
  netz::wecken(wecker_[1]);
  arbeiter_->beenden();  // the waiting ends with the wake-up, answers with their requests
  wartend_.clear();
  netz::wecker_schliessen(wecker_);
}

bool http_server::binden(const std::string& host, int port) {
  if (!bind_to_port(host, port)) return false;
  ::listen(svr_sock_, 512);  // a second listen only changes the queue length
  return true;
}

int http_server::an_freien_port_binden(const std::string& host) {
  int port = bind_to_any_port(host);
  if (port > 0) ::listen(svr_sock_, 512);
  return port;
}

void http_server::anfrage_body_grenze(size_t bytes) {
  if (aktuelle) aktuelle->body_grenze = bytes;
}

void http_server::nach_antwort_schliessen() {
  if (aktuelle) aktuelle->schliessen = true;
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

bool http_server::process_and_close_socket(socket_t sock) {
  netz::ohne_verzoegerung(sock);
  netz::nicht_blockierend(sock);
  auto v = std::make_shared<verbindung>(sock);
  v->g = &grenzen_;
  // The request has mostly arrived with the connection: then it need not wait its turn.
  if (!ankommendes_lesen(*v)) return true;
  if (!v->puffer.empty()) {
    switch (einschaetzen(*v)) {
      case lage::fertig: abfertigen(std::move(v)); return true;
      case lage::weg: return true;
      case lage::warten: break;
    }
  }
  zurueckgeben(std::move(v), false);
  return true;
}

void http_server::zurueckgeben(std::shared_ptr<verbindung> v, bool vom_arbeiter) {
  v->verdichten();
  v->gesucht = v->zeilen = v->kopf_ende = 0;
  v->begonnen = v->offen() > 0;
  v->frist = uhr::now() + (v->begonnen ? grenzen_.kopf_frist : grenzen_.leerlauf_frist);
  {
    std::lock_guard l(m_);
    if (ende_) return;  // the connection closes with the last reference
    neu_.push_back(std::move(v));
    if (vom_arbeiter) abloesen_ = true;
  }
  netz::wecken(wecker_[1]);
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

namespace {
bool zu_gross(const http_server::verbindung& v, const server_grenzen& g) {
  return v.zeilen > g.kopf_zeilen + 2 || v.puffer.size() >= g.kopf_bytes;
}
}  // namespace

// Where a connection with bytes of a request stands (its buffer holds them from the start):
// still to wait for, whole (the header block and a body that is gathered here), or answered
// 400 or 431 and to be closed. A client that has closed its side sends nothing more.
http_server::lage http_server::einschaetzen(verbindung& v) {
  if (!v.kopf_ende) {
    if (!kopf_pruefen(v)) {
      if (zu_gross(v, grenzen_)) {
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
// wait their turn here, without a worker. False when `v` waits.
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
    v.reset();
    return false;
  }
  koerper_wartend_.push_back(std::move(v));
  return false;
}

void http_server::koerper_platz_abgeben() {
  std::shared_ptr<verbindung> naechste;
  {
    std::lock_guard l(m_);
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
  if (annehmen(v)) arbeiter_->auftrag([this, v] { bearbeiten(v); });
}

// Closes waiting connections until `bleiben` are left: idle ones first, the longest idle
// first, then those with a request begun, the oldest first. A flood of idle connections thus
// never costs a request on its way.
void http_server::raeumen(size_t bleiben) {
  if (wartend_.size() <= bleiben) return;
  size_t weg = wartend_.size() - bleiben;
  std::vector<std::shared_ptr<verbindung>> rest;
  rest.reserve(bleiben);
  for (auto& v : wartend_) {
    if (weg > 0 && !v->begonnen) {
      --weg;
      v.reset();
    } else {
      rest.push_back(std::move(v));
    }
  }
  if (weg > 0) rest.erase(rest.begin(), rest.begin() + static_cast<long>(weg));
  wartend_.swap(rest);
}

// The waiting side runs on one worker at a time. When a whole request has come, that worker
// hands the waiting on to an idle one and answers the request itself: the request then waits
// for one thread to wake (the one in poll), not for that one and then a worker. With every
// worker busy the request waits for one like any task, and the waiting goes on here.
bool http_server::weitergeben(std::vector<std::shared_ptr<verbindung>>& fertig) {
  // A request whose body a worker must read from the socket waits for its place instead.
  std::vector<std::shared_ptr<verbindung>> jetzt;
  for (auto& v : fertig)
    if (annehmen(v)) jetzt.push_back(std::move(v));
  fertig.clear();
  if (jetzt.empty()) return false;
  bool selbst = arbeiter_->auftrag_wenn_frei([this] { warten(); });
  for (size_t i = selbst ? 1 : 0; i < jetzt.size(); ++i) arbeiter_->auftrag([this, v = jetzt[i]] { bearbeiten(v); });
  if (selbst) bearbeiten(std::move(jetzt[0]));
  return selbst;
}

void http_server::warten() {
  std::vector<pollfd> fds;
  std::vector<std::shared_ptr<verbindung>> fertig;
  std::string letzter_fehler;
  for (;;) {
    bool abtreten;
    {
      std::lock_guard l(m_);
      if (ende_) return;
      for (auto& v : neu_) wartend_.push_back(std::move(v));
      neu_.clear();
      abtreten = std::exchange(abloesen_, false);
    }
    // A worker that has just given its connection back is idle now, and warmer than this
    // one (its caches and its allocator's memory hold the last answer): it takes the waiting
    // over, and so answers the next request of a learner who clicks again.
    if (abtreten && arbeiter_->auftrag_wenn_frei([this] { warten(); })) return;
    // A connection handed back with a request begun in its buffer may hold it whole already.
    std::vector<std::shared_ptr<verbindung>> weiter;
    for (auto& v : wartend_) {
      if (!v->begonnen) {
        weiter.push_back(std::move(v));
        continue;
      }
      switch (einschaetzen(*v)) {
        case lage::fertig: fertig.push_back(std::move(v)); break;
        case lage::warten: weiter.push_back(std::move(v)); break;
        case lage::weg: v.reset(); break;  // closes it now, not once the wait below ends
      }
    }
    wartend_.swap(weiter);
    raeumen(grenzen_.wartende_hoechstens);
    if (!fertig.empty()) {
      if (weitergeben(fertig)) return;
      continue;
    }

    auto jetzt = uhr::now();
    auto naechste = jetzt + std::chrono::hours(1);
    fds.assign(1, pollfd{wecker_[0], POLLIN, 0});
    for (auto& v : wartend_) {
      fds.push_back(pollfd{v->fd, POLLIN, 0});
      naechste = std::min(naechste, v->frist);
    }
    int ms = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(naechste - jetzt).count()) + 1;
    int r = netz::warten(fds.data(), fds.size(), std::max(ms, 0));
    if (r < 0) {
      // The wait itself failed (too many sockets for the process, no memory for the wait):
      // fewer connections may fit, and without the wait no request would ever be taken again.
      std::string fehler = netz::letzter_fehler();
      size_t schliessen = (wartend_.size() + 1) / 2;
      if (fehler != letzter_fehler) {
        std::string zeile = "Das Warten auf " + std::to_string(wartend_.size()) +
                            " Verbindungen schlug fehl (" + fehler + "); die Hälfte wird geschlossen.\n";
        std::fwrite(zeile.data(), 1, zeile.size(), stderr);
        std::fflush(stderr);
        letzter_fehler = fehler;
      }
      raeumen(wartend_.size() - schliessen);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      continue;
    }
    letzter_fehler.clear();
    if (fds[0].revents & POLLIN) netz::wecker_leeren(wecker_[0]);
    jetzt = uhr::now();
    std::vector<std::shared_ptr<verbindung>> bleiben;
    bleiben.reserve(wartend_.size());
    for (size_t i = 0; i < wartend_.size(); ++i) {
      auto& v = wartend_[i];
      bool weg = false;
      if (fds[i + 1].revents) {
        weg = !ankommendes_lesen(*v);
        if (!v->begonnen && !v->puffer.empty()) {
          v->begonnen = true;
          v->frist = jetzt + grenzen_.kopf_frist;
        }
        if (!weg && !v->puffer.empty()) {
          switch (einschaetzen(*v)) {
            case lage::fertig: fertig.push_back(std::move(v)); continue;
            case lage::weg: weg = true; break;
            case lage::warten: break;
          }
        }
      }
      if (!weg && v->frist <= jetzt) weg = true;
      if (!weg) bleiben.push_back(std::move(v));
    }
    wartend_.swap(bleiben);
    if (!fertig.empty() && weitergeben(fertig)) return;
  }
}

void http_server::bearbeiten(std::shared_ptr<verbindung> v) {
  strom s(*v, read_timeout_sec_, read_timeout_usec_, write_timeout_sec_, write_timeout_usec_);
  for (;;) {
    {
      std::lock_guard l(m_);
      if (ende_) return;
    }
    v->gelesen = 0;
    v->body_grenze = grenzen_.body_grenze;
    v->schliessen = false;
    v->koerper_beginn = uhr::now();
    aktuelle = v.get();
    bool zu = false;
    bool ok = process_request(s, svr_sock_ == INVALID_SOCKET, zu, nullptr);
    aktuelle = nullptr;
    // A body not read to its end (a refusal before it, a route that left it) would be read
    // as the next request: the connection ends with this answer. A chunked body is never
    // taken for whole here, since only the library knows where it ended.
    bool ungelesen = v->stueckweise || v->gelesen < v->kopf_ende + v->laenge;
    if (v->haelt_platz) {
      v->haelt_platz = false;
      koerper_platz_abgeben();
    }
    if (!s.leeren()) return;
    if (!ok || zu || v->schliessen || ungelesen || svr_sock_ == INVALID_SOCKET) return;
    // A pipelined request may already be here whole, and a client that goes on at once sends
    // the next within moments; otherwise the connection waits again without a worker.
    v->verdichten();
    v->gesucht = v->zeilen = v->kopf_ende = 0;
    if (v->offen() == 0 && (v->ende_gesehen || (bereit(v->fd, POLLIN, 0, 5000) && !ankommendes_lesen(*v)))) return;
    if (v->offen() == 0) break;
    lage l = einschaetzen(*v);
    if (l == lage::weg) return;
    if (l == lage::warten) break;
    if (!koerper_platz(v)) return;  // its body waits for a place, without this worker
  }
  if (v->ende_gesehen) return;  // nothing more can come
  zurueckgeben(std::move(v), true);
}
