/*
 * Fills the builder's context from the platform record and registers the builder's pages and POST
 * routes on a plain httplib server. Three adapters bring the handlers into the shape the server
 * calls: page, JSON body and streamed body. The closures keep a reference to `k`, so the context
 * must be filled first and must outlive the server.
 */
#include "builder/routes.h"

#include "frame/body.h"
#include "frame/pfad.h"
#include "frame/server.h"

void builder_kontext_einrichten(builder_kontext& k, const plattform& p, konsole& ausgabe) {
  k.platt = p;
  // Only the address is kept, so the console must live as long as the context.
  k.ausgabe = &ausgabe;
  k.templates = p.programm_ordner / "templates";
  k.static_ordner = p.programm_ordner / "static";
  k.zustand.arbeitsverzeichnis = utf8_aus_pfad(basis_ordner(p));
  k.zustand.betriebssystem = p.system;
  k.zustand.ordner = k.zustand.arbeitsverzeichnis;
  k.zustand.kurs_name = "";
}

void builder_routen_einrichten(httplib::Server& srv, builder_kontext& k) {
  server_regeln regeln;
  regeln.static_ordner = k.static_ordner;
  // This path is a GET, yet it changes state: its handler opens the folder dialog and replaces
  // `ordner`.
  regeln.nur_gleiche_seite = {"/ordner-auswahl"};
  regeln.webassembly = true;
  server_einrichten(srv, regeln);

  auto seite = [&k](auto handler) {
    return [&k, handler](const httplib::Request& req, httplib::Response& res) { handler(k, req, res); };
  };
  auto strom_seite = [&k](auto handler) {
    return [&k, handler](const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& leser) {
      handler(k, req, res, leser);
    };
  };
  auto json_seite = [&k](auto handler) {
    // json_route passes the response before the body, the builder's handlers take the body first;
    // the swap happens here.
    return json_route([&k, handler](const httplib::Request&, httplib::Response& res, const json& body) {
      handler(k, body, res);
    });
  };

  srv.Get("/", seite(startseite));
  srv.Get("/ordner-auswahl", seite(ordner_auswahl));
  srv.Post("/kurs-daten-speichern", json_seite(kurs_daten_speichern));
  srv.Post("/sql-skript-speichern", json_seite(sql_speichern));
  srv.Post("/db-datei-speichern", strom_seite(db_datei_speichern));
  srv.Post("/videos-speichern", strom_seite(videos_speichern));
  srv.Post("/ordnerdaten-laden", json_seite(ordnerdaten_laden));
  srv.Get("/videos-laden", seite(videos_laden));

  // Every path under /static/ belongs to the static route, found or not, so another method
  // there is 405 as on any other path that a route serves.
  const std::string get_pfade = "/|/ordner-auswahl|/videos-laden|/static/.*";
  // Lists the POST paths registered above a second time; a new route has to be entered in both
  // places.
  const std::string post_pfade =
      "/kurs-daten-speichern|/sql-skript-speichern|/db-datei-speichern|/videos-speichern|/ordnerdaten-laden";
  nicht_erlaubt(srv, get_pfade, {"POST", "PUT", "DELETE", "PATCH", "OPTIONS"});
  nicht_erlaubt(srv, post_pfade, {"GET", "PUT", "DELETE", "PATCH", "OPTIONS"});
}
