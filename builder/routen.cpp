/*
 * Fills the builder's context and wires its HTTP server: rules first, then the routes, then the
 * answer to methods a path does not serve. Two tables of path and handler feed both the rules and
 * the registration, so a path listed there gets both. Small closures adapt the handlers' differing
 * signatures to the server's and hold `k` by reference, so the context must outlive the server.
 * `k.static_ordner` is read while the routes are set up, so the context has to be filled before
 * that.
 */
#include "builder/routen.h"

#include "kurs/ordner_einlesen.h"
#include "frame/pfad.h"
#include "frame/programm.h"

void builder_kontext_einrichten(builder_kontext& k, const plattform& p, konsole& ausgabe) {
  programm_kontext_einrichten(k, p, ausgabe);
  // The base folder is only the starting value: ordner_auswahl later replaces `ordner` with what
  // the dialog returns.
  k.zustand.ordner = utf8_aus_pfad(basis_ordner(p));
  k.zustand.kurs_name = "";
}

void builder_routen_einrichten(http_server& srv, builder_kontext& k) {
  server_regeln regeln;
  regeln.static_ordner = k.static_ordner;
  // "/kurs-importieren" is in neither table, because its handler takes the platform and the
  // console instead of `k`. Its path is therefore entered by hand here, in `binaer_pfade`, in
  // `strom_pfade` and in `post_pfade`.
  regeln.nur_gleiche_seite = {"/ordner-auswahl", "/kurs-importieren"};
  regeln.binaer_pfade = {"/kurs-importieren"};
  using json_handler = void (*)(builder_kontext&, const json&, httplib::Response&);
  using strom_handler = void (*)(builder_kontext&, const httplib::Request&, httplib::Response&,
                                 const httplib::ContentReader&);
  const std::vector<std::pair<std::string, json_handler>> json_routen = {
      {"/kurs-daten-speichern", kurs_daten_speichern},
      {"/sql-skript-speichern", sql_speichern},
      {"/pruef-skript-speichern", pruef_skript_speichern},
      {"/ordnerdaten-laden", ordnerdaten_laden},
      {"/fortschritt-laden", fortschritt_laden},
      {"/diagramm-pruefen", diagramm_probe},
      {"/db-datei-entfernen", db_datei_entfernen},
      {"/kurs-weitergeben", kurs_weitergeben},
      {"/probelauf", probelauf},
      {"/pruefen", pruefen},
      {"/test-verlangt", test_verlangt_route},
      {"/namen-pruefen", namen_pruefen},
      {"/lauf-stand", lauf_stand_route},
      {"/lauf-abbrechen", lauf_abbrechen_route},
  };
  const std::vector<std::pair<std::string, strom_handler>> strom_routen = {
      {"/db-datei-speichern", db_datei_speichern},
      {"/videos-speichern", videos_speichern},
  };
  for (const auto& r : json_routen) regeln.json_pfade.push_back(r.first);
  // A stream route goes into both lists: its body is JSON, but the handler reads it piece by piece
  // as it arrives.
  for (const auto& r : strom_routen) {
    regeln.json_pfade.push_back(r.first);
    regeln.strom_pfade.push_back(r.first);
  }
  regeln.strom_pfade.push_back("/kurs-importieren");
  // The course data carries every text of a course and may carry pictures as data URLs, the
  // script may hold a database's worth of INSERTs: more room than the runner's inputs need.
  regeln.body_grenze = 64 * 1024 * 1024;
  server_einrichten(srv, regeln);

  auto seite = [&k](auto handler) { return seiten_route(k, handler); };
  auto strom_seite = [&k](auto handler) {
    return [&k, handler](const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& leser) {
      handler(k, req, res, leser);
    };
  };
  auto json_seite = [&k](auto handler) { return json_seiten_route(k, handler); };

  srv.Get("/", seite(startseite));
  srv.Get("/ordner-auswahl", seite(ordner_auswahl));
  for (const auto& r : json_routen) srv.Post(r.first, json_seite(r.second));
  for (const auto& r : strom_routen) srv.Post(r.first, strom_seite(r.second));
  srv.Get("/videos-laden", seite(videos_laden));
  srv.Post("/kurs-importieren", [&k](const httplib::Request&, httplib::Response& res, const httplib::ContentReader& leser) {
    ordner_einlesen(k.platt, *k.ausgabe, res, leser);
  });

  // Every path under /static/ belongs to the static route, found or not, so another method
  // there is 405 as on any other path that a route serves.
  const std::string get_pfade = "/|/ordner-auswahl|/videos-laden|/static/.*";
  // Written out by hand, not built from the tables: a POST route added above must be added here
  // too, or nicht_erlaubt does not cover its other methods.
  const std::string post_pfade =
      "/kurs-daten-speichern|/sql-skript-speichern|/pruef-skript-speichern|/db-datei-speichern|/videos-speichern|/ordnerdaten-laden|"
      "/fortschritt-laden|/diagramm-pruefen|/db-datei-entfernen|/kurs-weitergeben|/kurs-importieren|/probelauf|/pruefen|/test-verlangt|/namen-pruefen|/lauf-stand|/lauf-abbrechen";
  nicht_erlaubt(srv, get_pfade, {"POST", "PUT", "DELETE", "PATCH", "OPTIONS"});
  nicht_erlaubt(srv, post_pfade, {"GET", "PUT", "DELETE", "PATCH", "OPTIONS"});
}
