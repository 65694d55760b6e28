// Start-up and the rules every route of both programs shares.
//
// `programm_starten` is the main loop of each program: it probes ports 1024..35999 in order,
// prints one busy line per port in use, binds the first free port on 127.0.0.1, prints the
// start message for it and serves there until SIGINT or SIGTERM (or the console events on
// Windows), which end the process within half a second even while requests still run
// (server_plattform.h).
// `server_einrichten` puts the common rules on a server before its routes are added: the
// Host-header check against DNS rebinding, the refusal of state-changing routes to other sites,
// the body rules that hold before a body is read (media type, size), the /static/ mount, error
// pages, and the exception handler that answers 500, reports on stderr and keeps serving.
// Called from main and from tests, before the server starts.
#pragma once

#include "frame/konsole.h"
#include "frame/http_server.h"

#include <httplib.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

struct server_regeln {
  std::filesystem::path static_ordner;
  // Paths that change state or open a dialog: refused with 403, whatever the method, when the
  // browser marks the request as coming from another site (cross-site or same-site).
  std::vector<std::string> nur_gleiche_seite;
  // POST paths whose body must be JSON: the media type is checked before the body is read.
  std::vector<std::string> json_pfade;
  // POST paths that read their body as it arrives, so that its size never reaches memory.
  std::vector<std::string> strom_pfade;
  // POST paths whose body must be binaer_medientyp (a course folder's files, kurs/ordner_einlesen.h),
  // checked as the JSON media type is: another site's page cannot send that type without asking first.
  std::vector<std::string> binaer_pfade;
  // The longest body any other request may send, in bytes; a longer one is answered 413
  // unread, and one without a length ends the connection at that point.
  size_t body_grenze = 16 * 1024 * 1024;
  // The page compiles WebAssembly (the builder's in-browser SQLite); the content policy then
  // allows that, and still no code from anywhere but the program.
  bool webassembly = false;
};

// The media type of the bodies of server_regeln::binaer_pfade.
inline constexpr const char* binaer_medientyp = "application/octet-stream";

// True when a Content-Type is binaer_medientyp, parameters and case aside.
bool binaer_medientyp_passt(const std::string& content_type);

// The Content-Security-Policy header every answer carries (see server.cpp for the reasons).
std::string inhalts_regeln(bool webassembly);

void server_einrichten(http_server& srv, const server_regeln& regeln);

// Binds to 127.0.0.1 without SO_REUSEPORT, so a taken port fails instead of being shared.
bool an_port_binden(http_server& srv, int port);

// True when a TCP connection to "localhost" (IPv4) at `port` succeeds, or is neither taken nor
// refused within a second (a listener that no longer accepts).
bool port_wird_genutzt(int port);

// Reports a failure of the request on standard error, as the exception handler does for the
// failures that reach it: for a route that answers the failure itself, so it is not silent.
void fehler_melden(const httplib::Request& req, const std::string& was);
void fehler_melden(const std::string& methode, const std::string& pfad, const std::string& was);

// Registers `methoden` on `pfad` with the answer 405, for paths that other methods serve.
void nicht_erlaubt(httplib::Server& srv, const std::string& pfad, const std::vector<std::string>& methoden);

// The start-up loop. `startmeldung` holds "{}" for the port; `einrichten` adds the routes.
// Returns the exit status: 0 after a normal stop or when every port was busy, 1 when the
// server could not listen on the port it chose (then without the start message).
int programm_starten(konsole& aus, const std::string& startmeldung,
                     const std::function<void(http_server&)>& einrichten);
