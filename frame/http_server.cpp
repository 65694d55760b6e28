#include "frame/http_server.h"

#include "frame/error.h"
#include "frame/netz.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

using uhr = std::chrono::steady_clock;

enum class kopf_lage { unvollstaendig, vollstaendig, zu_gross };

struct http_server::verbindung {
  explicit verbindung(socket_t f) : fd(f) {}
  ~verbindung() { netz::schliessen(fd); }
  socket_t fd;
  std::string puffer;     // received and not yet handed to the request handling
  size_t pos = 0;         // bytes of `puffer` already handed over
  size_t gesucht = 0;     // bytes of the pending header block searched for its end so far
  size_t zeilen = 0;      // line ends among them
  size_t kopf_ende = 0;   // length of the complete header block, once found
  uhr::time_point frist;  // until when the waiting side keeps it
  bool begonnen = false;  // a byte of the next request has arrived
  // Of the request being handled:
  size_t gelesen = 0;
  size_t body_grenze = 0;
  bool schliessen = false;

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
        if (n >= 0 || !spaeter || !bereit(v_.fd, POLLIN, rs_, ru_)) break;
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

const char antwort_431[] =
    "HTTP/1.1 431 Request Header Fields Too Large\r\nContent-Type: text/plain; charset=utf-8\r\n"
    "Content-Length: 23\r\nConnection: close\r\n\r\n431 Kopfzeilen zu groß";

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

bool http_server::process_and_close_socket(socket_t sock) {
  netz::ohne_verzoegerung(sock);
  netz::nicht_blockierend(sock);
  auto v = std::make_shared<verbindung>(sock);
  // The request has mostly arrived with the connection: then it need not wait its turn.
  if (!ankommendes_lesen(*v)) return true;
  if (kopf_pruefen(*v)) {
    arbeiter_->auftrag([this, v] { bearbeiten(v); });
    return true;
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

// Takes what has arrived without waiting, up to the header bound. False when the client has
// closed the connection or it failed.
bool http_server::ankommendes_lesen(verbindung& v) {
  char stueck[16 * 1024];
  while (v.puffer.size() < grenzen_.kopf_bytes) {
    bool spaeter = false;
    long n = netz::empfangen(v.fd, stueck, sizeof stueck, spaeter);
    if (n > 0) {
      v.puffer.append(stueck, static_cast<size_t>(n));
    } else if (n == 0) {
      return false;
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
void abweisen_431(socket_t fd) {
  bool spaeter = false;
  (void)netz::senden(fd, antwort_431, sizeof antwort_431 - 1, spaeter);
}

bool zu_gross(const http_server::verbindung& v, const server_grenzen& g) {
  return v.zeilen > g.kopf_zeilen + 2 || v.puffer.size() >= g.kopf_bytes;
}
}  // namespace

// The waiting side runs on one worker at a time. When a whole request has come, that worker
// hands the waiting on to an idle one and answers the request itself: the request then waits
// for one thread to wake (the one in poll), not for that one and then a worker. With every
// worker busy the request waits for one like any task, and the waiting goes on here.
bool http_server::weitergeben(std::vector<std::shared_ptr<verbindung>>& fertig) {
  bool selbst = arbeiter_->auftrag_wenn_frei([this] { warten(); });
  for (size_t i = selbst ? 1 : 0; i < fertig.size(); ++i) arbeiter_->auftrag([this, v = fertig[i]] { bearbeiten(v); });
  if (selbst) bearbeiten(std::move(fertig[0]));
  fertig.clear();
  return selbst;
}

void http_server::warten() {
  std::vector<pollfd> fds;
  std::vector<std::shared_ptr<verbindung>> fertig;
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
    // A connection handed back with a whole request already in its buffer goes on at once.
    std::vector<std::shared_ptr<verbindung>> weiter;
    for (auto& v : wartend_) {
      if (!v->begonnen || v->kopf_ende) {
        weiter.push_back(std::move(v));
      } else if (kopf_pruefen(*v)) {
        fertig.push_back(std::move(v));
      } else if (zu_gross(*v, grenzen_)) {
        abweisen_431(v->fd);
        v.reset();  // closes it now, not once the wait below ends
      } else {
        weiter.push_back(std::move(v));
      }
    }
    wartend_.swap(weiter);
    // Too many waiting: the ones that have waited longest make room.
    if (wartend_.size() > grenzen_.wartende_hoechstens)
      wartend_.erase(wartend_.begin(), wartend_.begin() + static_cast<long>(wartend_.size() - grenzen_.wartende_hoechstens));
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
    if (r < 0) return;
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
          if (kopf_pruefen(*v)) {
            fertig.push_back(std::move(v));
            continue;
          }
          if (zu_gross(*v, grenzen_)) {
            abweisen_431(v->fd);
            weg = true;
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
    aktuelle = v.get();
    bool zu = false;
    bool ok = process_request(s, svr_sock_ == INVALID_SOCKET, zu, nullptr);
    aktuelle = nullptr;
    if (!s.leeren()) return;
    if (!ok || zu || v->schliessen || svr_sock_ == INVALID_SOCKET) return;
    // A pipelined request may already be here whole, and a client that goes on at once sends
    // the next within moments; otherwise the connection waits again without a worker.
    v->verdichten();
    v->gesucht = v->zeilen = v->kopf_ende = 0;
    if (v->offen() == 0 && bereit(v->fd, POLLIN, 0, 5000) && !ankommendes_lesen(*v)) return;
    if (v->offen() == 0 || !kopf_pruefen(*v)) break;
  }
  if (zu_gross(*v, grenzen_)) return;
  zurueckgeben(std::move(v), true);
}
