#include "frame/server.h"

#include "frame/body.h"
#include "frame/text.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <thread>

namespace {

const char* const text_plain = "text/plain; charset=utf-8";

bool host_erlaubt(const httplib::Request& req) {
  std::string host = klein(req.get_header_value("Host"));
  std::string port = ":" + std::to_string(req.local_port);
  return host == "127.0.0.1" + port || host == "localhost" + port || host == "[::1]" + port;
}

bool enthalten(const std::vector<std::string>& liste, const std::string& pfad) {
  return std::find(liste.begin(), liste.end(), pfad) != liste.end();
}

// The body rules that need no body, applied before any of it is read: a wrong media type or
// a body above the bound would otherwise be read whole first (into memory, for the routes
// that take their body at once). Such a body is never read, so its connection cannot carry
// another request and is closed after the answer.
bool body_vorab_erlaubt(const server_regeln& regeln, const httplib::Request& req, httplib::Response& res) {
  bool strom = req.method == "POST" && enthalten(regeln.strom_pfade, req.path);
  http_server::anfrage_body_grenze(strom ? http_server::unbegrenzt : regeln.body_grenze);
  auto verweigern = [&](int status) {
    res.status = status;
    const_cast<httplib::Request&>(req).set_header("Connection", "close");
    http_server::nach_antwort_schliessen();
    return false;
  };
  if (req.method == "POST" && enthalten(regeln.json_pfade, req.path) &&
      !json_medientyp(req.get_header_value("Content-Type"))) {
    falscher_medientyp(res);
    return verweigern(415);
  }
  if (!strom && req.has_header("Content-Length")) {
    const std::string& laenge = req.get_header_value("Content-Length");
    bool zahl = !laenge.empty() && laenge.size() <= 19 && laenge.find_first_not_of("0123456789") == std::string::npos;
    if (!zahl || std::stoull(laenge) > regeln.body_grenze) return verweigern(zahl ? 413 : 400);
  }
  return true;
}

}  // namespace

void server_einrichten(httplib::Server& srv, const server_regeln& regeln) {
  // Headers and body leave in separate writes; with Nagle's algorithm the body then waits for
  // the browser's delayed ACK, some 40 ms on every answer.
  srv.set_tcp_nodelay(true);
  srv.set_socket_options([](socket_t sock) {
    int ja = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &ja, sizeof ja);
  });

  srv.set_pre_routing_handler([regeln](const httplib::Request& req, httplib::Response& res) {
    const auto& nur_gleiche_seite = regeln.nur_gleiche_seite;
    if (!host_erlaubt(req)) {
      res.status = 403;
      res.set_content("Nur Anfragen an 127.0.0.1 oder localhost werden bedient.", text_plain);
      return httplib::Server::HandlerResponse::Handled;
    }
    // Compressing for a browser on the same machine only costs time: brotli took 450 ms for a
    // 6000-row answer and 760 ms for the editor bundle, against 1 ms to send them plain. The
    // library decides from this header alone, and the request is ours until it is answered.
    const_cast<httplib::Request&>(req).headers.erase("Accept-Encoding");
    if (req.method == "GET" && req.get_header_value("Sec-Fetch-Site") == "cross-site") {
      for (const auto& p : nur_gleiche_seite) {
        if (req.path == p) {
          res.status = 403;
          res.set_content("Diese Aktion ist nur von den Seiten dieses Programms aus erlaubt.", text_plain);
          return httplib::Server::HandlerResponse::Handled;
        }
      }
    }
    if (!body_vorab_erlaubt(regeln, req, res)) return httplib::Server::HandlerResponse::Handled;
    return httplib::Server::HandlerResponse::Unhandled;
  });

  srv.set_mount_point("/static", regeln.static_ordner.string());
  srv.set_file_extension_and_mimetype_mapping("html", "text/html; charset=utf-8");
  srv.set_file_extension_and_mimetype_mapping("mjs", "text/javascript");
  srv.set_file_extension_and_mimetype_mapping("map", "application/json");
  srv.set_file_extension_and_mimetype_mapping("wasm", "application/wasm");
  srv.set_file_extension_and_mimetype_mapping("ttf", "font/ttf");
  srv.set_file_extension_and_mimetype_mapping("woff", "font/woff");

  srv.set_exception_handler([](const httplib::Request& req, httplib::Response& res, std::exception_ptr ep) {
    std::string was = "unbekannter Fehler";
    try {
      std::rethrow_exception(ep);
    } catch (const std::exception& e) {
      was = e.what();
    } catch (...) {
    }
    std::string zeile = "Fehler bei " + req.method + " " + req.path + ": " + was + "\n";
    std::fwrite(zeile.data(), 1, zeile.size(), stderr);
    std::fflush(stderr);
    res.status = 500;
    res.headers.clear();
    res.set_content("500 Interner Fehler", text_plain);
  });

  srv.set_error_handler(httplib::Server::HandlerWithResponse(
      [](const httplib::Request&, httplib::Response& res) {
        if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
        switch (res.status) {
          case 400: res.set_content("400 Ungültige Anfrage", text_plain); break;
          case 403: res.set_content("403 Verboten", text_plain); break;
          case 404: res.set_content("404 Nicht gefunden", text_plain); break;
          case 405: res.set_content("405 Methode nicht erlaubt", text_plain); break;
          case 413: res.set_content("413 Anfrage zu groß", text_plain); break;
          case 415: res.set_content("415 Nicht unterstützter Medientyp", text_plain); break;
          case 416: res.set_content("416 Bereich nicht erfüllbar", text_plain); break;
          case 500: res.set_content("500 Interner Fehler", text_plain); break;
          default: return httplib::Server::HandlerResponse::Unhandled;
        }
        return httplib::Server::HandlerResponse::Handled;
      }));
}

void nicht_erlaubt(httplib::Server& srv, const std::string& pfad, const std::vector<std::string>& methoden) {
  auto h = [](const httplib::Request&, httplib::Response& res) { res.status = 405; };
  for (const auto& m : methoden) {
    if (m == "GET") srv.Get(pfad, h);
    else if (m == "POST") srv.Post(pfad, h);
    else if (m == "PUT") srv.Put(pfad, h);
    else if (m == "DELETE") srv.Delete(pfad, h);
    else if (m == "PATCH") srv.Patch(pfad, h);
    else if (m == "OPTIONS") srv.Options(pfad, h);
  }
}

bool an_port_binden(http_server& srv, int port) { return srv.binden("127.0.0.1", port); }

bool port_wird_genutzt(int port) {
  addrinfo hinweis{};
  hinweis.ai_family = AF_INET;
  hinweis.ai_socktype = SOCK_STREAM;
  addrinfo* liste = nullptr;
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return false;
  bool belegt = false;
  if (getaddrinfo("localhost", std::to_string(port).c_str(), &hinweis, &liste) == 0 && liste) {
    belegt = connect(fd, liste->ai_addr, liste->ai_addrlen) == 0;
    freeaddrinfo(liste);
  }
  close(fd);
  return belegt;
}

int programm_starten(konsole& k, const std::string& startmeldung,
                     const std::function<void(httplib::Server&)>& einrichten) {
  // Signals are taken by one waiting thread; every other thread must inherit the block.
  sigset_t signale;
  sigemptyset(&signale);
  sigaddset(&signale, SIGINT);
  sigaddset(&signale, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signale, nullptr);
  signal(SIGPIPE, SIG_IGN);

  for (int port = 1024; port <= 35999; ++port) {
    if (port_wird_genutzt(port)) {
      k.zeile(einsetzen("Port {} belegt", std::to_string(port)));
      continue;
    }
    k.zeile(einsetzen(startmeldung, std::to_string(port)));
    http_server srv;
    einrichten(srv);
    if (!an_port_binden(srv, port)) {
      std::cerr << "Der Server kann nicht an 127.0.0.1:" << port << " lauschen." << std::endl;
      return 1;
    }
    std::atomic<bool> fertig{false};
    std::thread waechter([&] {
      int sig = 0;
      sigwait(&signale, &sig);
      if (fertig) return;
      while (!srv.is_running() && !fertig) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      srv.stop();
    });
    bool ok = srv.listen_after_bind();
    fertig = true;
    if (waechter.joinable()) {
      pthread_kill(waechter.native_handle(), SIGTERM);  // wakes sigwait if the stop came otherwise
      waechter.join();
    }
    return ok ? 0 : 1;
  }
  return 0;
}
