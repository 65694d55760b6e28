#include "frame/server.h"

#include "frame/json_body.h"
#include "frame/netz.h"
#include "frame/pfad.h"
#include "frame/server_plattform.h"
#include "frame/text.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <thread>

namespace {

const char* const text_plain = "text/plain; charset=utf-8";

bool host_erlaubt(const httplib::Request& req) {
  std::string host = klein(req.get_header_value("Host"));
  std::string port = ":" + std::to_string(req.local_port);
  return host == "127.0.0.1" + port || host == "localhost" + port || host == "[::1]" + port;
}

// A request that a browser sent on behalf of another site. "same-site" counts too: a page on
// another port of this machine is same-site, yet not one of ours. "same-origin" and "none" (an
// address typed or a bookmark) pass, and so does a request without the header, since programs
// other than browsers send none. Every method counts, HEAD included: the server answers HEAD
// with the GET handler, which runs to the end.
bool fremde_seite(const httplib::Request& req) {
  std::string art = req.get_header_value("Sec-Fetch-Site");
  return art == "cross-site" || art == "same-site";
}

bool enthalten(const std::vector<std::string>& liste, const std::string& pfad) {
  return std::find(liste.begin(), liste.end(), pfad) != liste.end();
}

// The body rules that need no body, applied before any of it is read: a wrong media type or
// a body above the bound would otherwise be read whole first (into memory, for the routes
// that take their body at once). Such a body is never read, so its connection cannot carry
// another request and is closed after the answer.
bool body_vorab_erlaubt(const server_regeln& regeln, http_server& srv, const httplib::Request& req,
                        httplib::Response& res) {
  bool strom = req.method == "POST" && enthalten(regeln.strom_pfade, req.path);
  srv.anfrage_body_grenze(req, strom ? http_server::unbegrenzt : regeln.body_grenze);
  auto verweigern = [&](int status) {
    res.status = status;
    const_cast<httplib::Request&>(req).set_header("Connection", "close");
    srv.nach_antwort_schliessen(req);
    return false;
  };
  if (req.method == "POST" && enthalten(regeln.json_pfade, req.path) &&
      !json_medientyp(req.get_header_value("Content-Type"))) {
    falscher_medientyp(res);
    return verweigern(415);
  }
  if (req.method == "POST" && enthalten(regeln.binaer_pfade, req.path) &&
      !binaer_medientyp_passt(req.get_header_value("Content-Type"))) {
    res.set_content("Die Anfrage muss Dateien senden (application/octet-stream).", text_plain);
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

bool binaer_medientyp_passt(const std::string& content_type) {
  std::string t = klein(leerraum_entfernen(content_type.substr(0, content_type.find(';'))));
  return t == binaer_medientyp;
}

// Scripts and style sheets come from the program alone, and nothing on a page may reach
// another address: a course's style sheet, Markdown or diagram text is written by whoever made
// the course, and a url() in it could otherwise carry what the learner typed to another site
// (an attribute selector on the page data picks the request). Images, fonts and media load
// from the program, or from data: and blob: URLs that the page made itself. Inline styles are
// allowed because the diagram library draws with <style> elements and style attributes; they
// reach nothing, since every load they could start falls under the rules above. No site may
// frame a page, so no click on a hidden course list can open a course. Sent with every answer,
// so no page, error page or message page is ever without it.
std::string inhalts_regeln(bool webassembly) {
  std::string skripte = webassembly ? "script-src 'self' 'wasm-unsafe-eval'" : "script-src 'self'";
  return "default-src 'none'; " + skripte +
         "; style-src 'self' 'unsafe-inline'; img-src 'self' data: blob:; font-src 'self' data:; media-src 'self' blob:; "
         "connect-src 'self'; manifest-src 'self'; frame-src 'none'; worker-src 'none'; object-src 'none'; "
         "base-uri 'none'; form-action 'self'; frame-ancestors 'none'";
}

namespace {

// The refusals that come before routing, and before any of a body is read. True when `res`
// is the answer. A refused request's body stays unread, so its connection ends with the answer.
bool vorab_abgewiesen(const server_regeln& regeln, const std::string& regeln_text, http_server& srv,
                      const httplib::Request& req, httplib::Response& res) {
  // Set first, so that refusals carry it too; the handlers add to these headers. Once: this
  // runs a second time for a request that waited for "100 Continue".
  if (!res.has_header("Content-Security-Policy")) res.set_header("Content-Security-Policy", regeln_text);
  auto verboten = [&](const char* text) {
    res.status = 403;
    res.set_content(text, text_plain);
    const_cast<httplib::Request&>(req).set_header("Connection", "close");
    srv.nach_antwort_schliessen(req);
    return true;
  };
  if (!host_erlaubt(req)) return verboten("Nur Anfragen an 127.0.0.1 oder localhost werden bedient.");
  // Compressing for a browser on the same machine only costs time: brotli took 450 ms for a
  // 6000-row answer and 760 ms for the editor bundle, against 1 ms to send them plain. The
  // library decides from this header alone, and the request is ours until it is answered.
  const_cast<httplib::Request&>(req).headers.erase("Accept-Encoding");
  if (fremde_seite(req) && enthalten(regeln.nur_gleiche_seite, req.path))
    return verboten("Diese Aktion ist nur von den Seiten dieses Programms aus erlaubt.");
  return !body_vorab_erlaubt(regeln, srv, req, res);
}

}  // namespace

void server_einrichten(http_server& srv, const server_regeln& regeln) {
  std::string regeln_text = inhalts_regeln(regeln.webassembly);
  // The answers that the connection layer writes itself carry the policy too.
  srv.abweisungs_kopf_setzen("Content-Security-Policy: " + regeln_text + "\r\n");
  srv.set_pre_routing_handler([regeln, regeln_text, &srv](const httplib::Request& req, httplib::Response& res) {
    return vorab_abgewiesen(regeln, regeln_text, srv, req, res) ? httplib::Server::HandlerResponse::Handled
                                                                : httplib::Server::HandlerResponse::Unhandled;
  });
  // The library answers "100 Continue" before routing; a client then sends the body of a
  // request that is refused. So the refusals come first, and a refused request gets its
  // refusal instead.
  srv.set_expect_100_continue_handler([regeln, regeln_text, &srv](const httplib::Request& req, httplib::Response& res) {
    return vorab_abgewiesen(regeln, regeln_text, srv, req, res) ? res.status : 100;
  });

  srv.set_mount_point("/static", utf8_aus_pfad(regeln.static_ordner));
  srv.set_file_extension_and_mimetype_mapping("html", "text/html; charset=utf-8");
  srv.set_file_extension_and_mimetype_mapping("mjs", "text/javascript");
  srv.set_file_extension_and_mimetype_mapping("map", "application/json");
  srv.set_file_extension_and_mimetype_mapping("wasm", "application/wasm");
  srv.set_file_extension_and_mimetype_mapping("ttf", "font/ttf");
  srv.set_file_extension_and_mimetype_mapping("woff", "font/woff");

  srv.set_exception_handler([regeln_text](const httplib::Request& req, httplib::Response& res, std::exception_ptr ep) {
    std::string was = "unbekannter Fehler";
    try {
      std::rethrow_exception(ep);
    } catch (const std::exception& e) {
      was = e.what();
    } catch (...) {
    }
    fehler_melden(req, was);
    res.status = 500;
    res.headers.clear();
    res.set_header("Content-Security-Policy", regeln_text);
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

void fehler_melden(const httplib::Request& req, const std::string& was) { fehler_melden(req.method, req.path, was); }

void fehler_melden(const std::string& methode, const std::string& pfad, const std::string& was) {
  std::string zeile = "Fehler bei " + methode + " " + pfad + ": " + was + "\n";
  std::fwrite(zeile.data(), 1, zeile.size(), stderr);
  std::fflush(stderr);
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

// The server's stop waits for every request in flight, and some run long or never end on their
// own: a course build under the runner-state mutex (and every request queued behind it), a
// learner's query within its 10 s, a body that arrives slowly, an open folder dialog. So a stop
// request ends the process once the grace is over, whatever still runs. Nothing is lost by
// that: nothing is saved at the end, since every route writes before it answers; every console
// line was flushed as it was printed; a database write cut off is rolled back by SQLite's journal
// at the next opening; a file written through frame/datei_ersetzen.h is either the old or the new
// one (what is left is at most a hidden temporary file beside it), and a database build cut off
// leaves only its ".im-aufbau" file, which the next build removes. The status is the one a
// normal stop returns.
void ende_nach(std::chrono::milliseconds frist) {
  std::thread([frist] {
    std::this_thread::sleep_for(frist);
    std::_Exit(0);
  }).detach();
}

bool an_port_binden(http_server& srv, int port) { return srv.binden("127.0.0.1", port); }

bool port_wird_genutzt(int port) {
  addrinfo hinweis{};
  hinweis.ai_family = AF_INET;
  hinweis.ai_socktype = SOCK_STREAM;
  addrinfo* liste = nullptr;
  if (getaddrinfo("localhost", std::to_string(port).c_str(), &hinweis, &liste) != 0 || !liste) return false;
  bool belegt = netz::verbindung_angenommen(liste->ai_addr, static_cast<socklen_t>(liste->ai_addrlen));
  freeaddrinfo(liste);
  return belegt;
}

int programm_starten(konsole& aus, const std::string& startmeldung,
                     const std::function<void(http_server&)>& einrichten) {
  prozess_vorbereiten();
  for (int port = 1024; port <= 35999; ++port) {
    if (port_wird_genutzt(port)) {
      aus.zeile(einsetzen("Port {} belegt", std::to_string(port)));
      continue;
    }
    http_server srv;
    einrichten(srv);
    // Bound before the start message, so the address it names is one this program holds: a
    // browser, or a program that waits for the line, finds it listening (connections made
    // before serving begins wait in the system's queue). Another program that took the port
    // since the probe leaves this one without it, and without the line.
    if (!an_port_binden(srv, port)) {
      std::cerr << "Der Server kann nicht an 127.0.0.1:" << port << " lauschen." << std::endl;
      return 1;
    }
    aus.zeile(einsetzen(startmeldung, std::to_string(port)));
    return bedienen_bis_stopp(srv) ? 0 : 1;
  }
  return 0;
}
