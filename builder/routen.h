// The course builder's route table, and the handlers it names. Each handler is one function in
// the file of its concern; all run on the server's threads under the builder state mutex.
#pragma once

#include "builder/builder_zustand.h"
#include "frame/http_server.h"
#include "frame/json.h"

#include <httplib.h>

void builder_routen_einrichten(http_server& srv, builder_kontext& k);

// startseite.cpp
void startseite(builder_kontext& k, const httplib::Request& req, httplib::Response& res);
void ordner_auswahl(builder_kontext& k, const httplib::Request& req, httplib::Response& res);
// export.cpp
void kurs_daten_speichern(builder_kontext& k, const json& body, httplib::Response& res);
void sql_speichern(builder_kontext& k, const json& body, httplib::Response& res);
// POST "/pruef-skript-speichern" {text, name}: the second dataset's script under its own name.
void pruef_skript_speichern(builder_kontext& k, const json& body, httplib::Response& res);
// These two read their body as it arrives: a video's data URL can be hundreds of megabytes.
void db_datei_speichern(builder_kontext& k, const httplib::Request& req, httplib::Response& res,
                        const httplib::ContentReader& leser);
void videos_speichern(builder_kontext& k, const httplib::Request& req, httplib::Response& res,
                      const httplib::ContentReader& leser);
void db_datei_entfernen(builder_kontext& k, const json& body, httplib::Response& res);
// weitergeben.cpp: POST "/kurs-weitergeben" {} writes the course folder, without its
// learners' files, as one zip beside it
void kurs_weitergeben(builder_kontext& k, const json& body, httplib::Response& res);
// probe.cpp: the trial run of a task and the check before an export, on scratch databases
void probelauf(builder_kontext& k, const json& body, httplib::Response& res);
void pruefen(builder_kontext& k, const json& body, httplib::Response& res);
void test_verlangt_route(builder_kontext& k, const json& body, httplib::Response& res);
void namen_pruefen(builder_kontext& k, const json& body, httplib::Response& res);
// import.cpp
void ordnerdaten_laden(builder_kontext& k, const json& body, httplib::Response& res);
void videos_laden(builder_kontext& k, const httplib::Request& req, httplib::Response& res);
// diagramm_probe.cpp
void diagramm_probe(builder_kontext& k, const json& body, httplib::Response& res);
// laeufe.cpp: POST "/lauf-stand" {lauf} and "/lauf-abbrechen" {lauf}, answered at once, never
// under the state mutex
void lauf_stand_route(builder_kontext& k, const json& body, httplib::Response& res);
void lauf_abbrechen_route(builder_kontext& k, const json& body, httplib::Response& res);
// klassen_uebersicht.cpp
void fortschritt_laden(builder_kontext& k, const json& body, httplib::Response& res);
