// The course runner's route table, and the handlers it names. Each handler is one function in
// the file of its concern; all run on the server's threads and lock the runner state as their
// own comment says.
#pragma once

#include "frame/http_server.h"
#include "runner/kurs_bindung.h"
#include "runner/runner_zustand.h"

#include <httplib.h>

// Puts the common server rules and every route of the runner on `srv`.
void runner_routen_einrichten(http_server& srv, runner_kontext& k);

// kursliste.cpp
void startseite(runner_kontext& k, const httplib::Request& req, httplib::Response& res);
// kursseite.cpp
void kursseite_laden(runner_kontext& k, const httplib::Request& req, httplib::Response& res);
// video_route.cpp
void datei_herunterladen(runner_kontext& k, const httplib::Request& req, httplib::Response& res);
// schema.cpp
void schema_abfrage(runner_kontext& k, const httplib::Request& req, httplib::Response& res);
// abfrage.cpp
void query(runner_kontext& k, const json& body, httplib::Response& res);
void abfrage_stoppen(runner_kontext& k, const json& body, httplib::Response& res);
void unterschied(runner_kontext& k, const json& body, httplib::Response& res);
// db_zuruecksetzen.cpp
void db_zuruecksetzen(runner_kontext& k, const json& body, httplib::Response& res);
// fortschritt_routen.cpp; `text` is the body of a save as it arrived
void status_aendern(runner_kontext& k, std::string_view text, const json& body, httplib::Response& res);
void text_speichern(runner_kontext& k, std::string_view text, const json& body, httplib::Response& res);
void quiz_eingabe_speichern(runner_kontext& k, std::string_view text, const json& body, httplib::Response& res);
void mc_quiz_speichern(runner_kontext& k, std::string_view text, const json& body, httplib::Response& res);
void erd_speichern(runner_kontext& k, std::string_view text, const json& body, httplib::Response& res);
void notizen_speichern(runner_kontext& k, std::string_view text, const json& body, httplib::Response& res);
void geloest_setzen_route(runner_kontext& k, const json& body, httplib::Response& res);
void eingaben_wiederherstellen(runner_kontext& k, const json& body, httplib::Response& res);
// diagramm_pruefen.cpp
void diagramm_pruefen(runner_kontext& k, const json& body, httplib::Response& res);
// bericht.cpp
void bericht_speichern(runner_kontext& k, const json& body, httplib::Response& res);
// ordner_importieren.cpp
void ordner_importieren(runner_kontext& k, const httplib::Request& req, httplib::Response& res);
