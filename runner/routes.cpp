/*
 * Fills the runner's context from the platform record, then binds URL paths to handlers that all
 * share that one context. The context has to be filled first, because the route setup copies its
 * static folder into the server rules. GET handlers receive the request itself, the JSON POST
 * handlers just the parsed body.
 */
#include "runner/routes.h"

#include "frame/body.h"
#include "frame/server.h"

// Keeps only the address of `ausgabe`, so the console must outlive the context.
void runner_kontext_einrichten(runner_kontext& k, const plattform& p, konsole& ausgabe) {
  k.platt = p;
  k.ausgabe = &ausgabe;
  k.templates = p.programm_ordner / "templates";
  k.static_ordner = p.programm_ordner / "static";
}

void runner_routen_einrichten(httplib::Server& srv, runner_kontext& k) {
  server_regeln regeln;
  regeln.static_ordner = k.static_ordner;
  regeln.nur_gleiche_seite = {"/kurs", "/ordner-importieren"};
  server_einrichten(srv, regeln);

  // The lambdas hold `k` by reference, so it must outlive `srv`; `handler` is copied because the
  // parameter is gone once the route is registered.
  auto seite = [&k](auto handler) {
    return [&k, handler](const httplib::Request& req, httplib::Response& res) { handler(k, req, res); };
  };
  auto json_seite = [&k](auto handler) {
    return json_route([&k, handler](const httplib::Request&, httplib::Response& res, const json& body) {
      handler(k, body, res);
    });
  };

  srv.Get("/", seite(startseite));
  srv.Get("/kurs", seite(kursseite_laden));
  srv.Get("/schema-abfrage", seite(schema_abfrage));
  srv.Get("/ordner-importieren", seite(ordner_importieren));
  srv.Post("/query", json_seite(query));
  srv.Post("/aufgaben-status-aendern", json_seite(status_aendern));
  srv.Post("/text-speichern", json_seite(text_speichern));
  srv.Post("/quiz-eingabe-speichern", json_seite(quiz_eingabe_speichern));
  srv.Post("/mc-quiz-speichern", json_seite(mc_quiz_speichern));
  srv.Post("/erd-speichern", json_seite(erd_speichern));
  srv.Post("/notizen-speichern", json_seite(notizen_speichern));
  srv.Post("/abfrage-stoppen", json_seite(abfrage_stoppen));
  srv.Post("/db-zuruecksetzen", json_seite(db_zuruecksetzen));
  srv.Post("/unterschied", json_seite(unterschied));
  srv.Post("/geloest-setzen", json_seite(geloest_setzen_route));

  // The static mount answers existing files first; a missing one must not reach the videos.
  srv.Get("/static/.*", [](const httplib::Request&, httplib::Response& res) { res.status = 404; });
  // httplib takes the first registered pattern that matches, and this one also fits "/kurs"
  // (capturing "kurs"), so it must stay behind every other GET route.
  srv.Get("/(.+)", seite(download_file));

  // Every path exists for GET (the video route takes them all), so any other method is 405.
  nicht_erlaubt(srv, ".*", {"POST", "PUT", "DELETE", "PATCH", "OPTIONS"});
}
