// What both programs are made of besides their own state and routes: the record every route
// handler gets, the adapters that turn a handler into a route, and the whole of `main`.
#pragma once

#include "frame/json_body.h"
#include "frame/konsole.h"
#include "frame/json.h"
#include "frame/plattform.h"
#include "frame/server.h"

#include <httplib.h>

#include <filesystem>
#include <string>

// The part of a program's context that both programs share. Set up once before serving and
// only read afterwards. A program's context derives from it and adds its state record.
struct programm_kontext {
  plattform platt;
  konsole* ausgabe = nullptr;
  std::filesystem::path templates;      // the program folder's "templates"
  std::filesystem::path static_ordner;  // the program folder's "static"
};

void programm_kontext_einrichten(programm_kontext& k, const plattform& p, konsole& ausgabe);

// A handler `h(k, request, response)` as a route.
template <class Kontext, class Handler>
httplib::Server::Handler seiten_route(Kontext& k, Handler h) {
  return [&k, h](const httplib::Request& req, httplib::Response& res) { h(k, req, res); };
}

// A handler `h(k, body, response)` as a route that applies the body rules first.
template <class Kontext, class Handler>
httplib::Server::Handler json_seiten_route(Kontext& k, Handler h) {
  return json_route([&k, h](const httplib::Request&, httplib::Response& res, const json& body) { h(k, body, res); });
}

// The whole `main` of a program: one context for the process set up by `einrichten`, then the
// start-up loop with the routes of `routen` (which sets the console up for each system).
// `startmeldung` holds "{}" for the port. Console and context are static: on Windows the
// console control handler runs on a thread of its own and may still run as `main` returns.
template <class Kontext>
int programm_main(void (*einrichten)(Kontext&, const plattform&, konsole&),
                  void (*routen)(http_server&, Kontext&), const std::string& startmeldung) {
  static konsole ausgabe;
  static Kontext k;
  einrichten(k, plattform_ermitteln(), ausgabe);
  return programm_starten(ausgabe, startmeldung, [routen](http_server& srv) { routen(srv, k); });
}
