// vostrel, the course builder: a local web server for course authors.
#include "builder/routes.h"
#include "frame/server.h"

int main() {
  static konsole ausgabe;
  static builder_kontext k;
  builder_kontext_einrichten(k, plattform_ermitteln(), ausgabe);
  return programm_starten(ausgabe,
                          "Geben Sie im Browser die Adresse 127.0.0.1:{} ein, um die Anwendung zu starten.",
                          [](httplib::Server& srv) { builder_routen_einrichten(srv, k); });
}
