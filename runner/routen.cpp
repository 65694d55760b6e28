#include "runner/routen.h"

#include "kurs/ordner_einlesen.h"
#include "frame/programm.h"

void runner_routen_einrichten(http_server& srv, runner_kontext& k) {
  server_regeln regeln;
  regeln.static_ordner = k.static_ordner;
  regeln.nur_gleiche_seite = {"/kurs", "/ordner-importieren", "/kurs-importieren"};
  regeln.strom_pfade = {"/kurs-importieren"};
  regeln.binaer_pfade = {"/kurs-importieren"};
  using json_handler = void (*)(runner_kontext&, const json&, httplib::Response&);
  const std::vector<std::pair<std::string, json_handler>> json_routen = {
      {"/query", query},
      {"/abfrage-stoppen", abfrage_stoppen},
      {"/db-zuruecksetzen", db_zuruecksetzen},
      {"/unterschied", unterschied},
      {"/geloest-setzen", geloest_setzen_route},
      {"/eingaben-wiederherstellen", eingaben_wiederherstellen},
      {"/diagramm-pruefen", diagramm_pruefen},
      {"/bericht-speichern", bericht_speichern},
  };
  // The save routes also read the body as it arrived (for numbers the JSON value cannot hold).
  using speicher_handler = void (*)(runner_kontext&, std::string_view, const json&, httplib::Response&);
  const std::vector<std::pair<std::string, speicher_handler>> speicher_routen = {
      {"/aufgaben-status-aendern", status_aendern},
      {"/text-speichern", text_speichern},
      {"/quiz-eingabe-speichern", quiz_eingabe_speichern},
      {"/mc-quiz-speichern", mc_quiz_speichern},
      {"/erd-speichern", erd_speichern},
      {"/notizen-speichern", notizen_speichern},
  };
  for (const auto& r : json_routen) regeln.json_pfade.push_back(r.first);
  for (const auto& r : speicher_routen) regeln.json_pfade.push_back(r.first);
  // 16 MB hold far more SQL, text or diagram than anyone types into a task.
  regeln.body_grenze = 16 * 1024 * 1024;
  server_einrichten(srv, regeln);

  auto seite = [&k](auto handler) { return seiten_route(k, handler); };
  auto json_seite = [&k](auto handler) { return json_seiten_route(k, handler); };
  auto speicher_seite = [&k](auto handler) {
    return json_route([&k, handler](const httplib::Request& req, httplib::Response& res, const json& body) {
      handler(k, req.body, body, res);
    });
  };

  srv.Get("/", seite(startseite));
  srv.Get("/kurs", seite(kursseite_laden));
  srv.Get("/schema-abfrage", seite(schema_abfrage));
  srv.Get("/ordner-importieren", seite(ordner_importieren));
  srv.Post("/kurs-importieren", [&k](const httplib::Request&, httplib::Response& res, const httplib::ContentReader& leser) {
    ordner_einlesen(k.platt, *k.ausgabe, res, leser);
  });
  for (const auto& r : json_routen) srv.Post(r.first, json_seite(r.second));
  for (const auto& r : speicher_routen) srv.Post(r.first, speicher_seite(r.second));

  // The static mount answers existing files first; a missing one must not reach the videos.
  srv.Get("/static/.*", [](const httplib::Request&, httplib::Response& res) { res.status = 404; });
  srv.Get("/(.+)", seite(datei_herunterladen));

  // Every path exists for GET (the video route takes them all), so any other method is 405.
  nicht_erlaubt(srv, ".*", {"POST", "PUT", "DELETE", "PATCH", "OPTIONS"});
}
