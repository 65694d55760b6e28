// pelmora, the course runner: a local web server for learners.
#include "frame/server.h"
#include "runner/routes.h"

int main() {
  static konsole ausgabe;
  static runner_kontext k;
  runner_kontext_einrichten(k, plattform_ermitteln(), ausgabe);
  return programm_starten(ausgabe, "Öffne im Browser einen neuen Tab und gib '127.0.0.1:{}' ein.",
                          [](httplib::Server& srv) { runner_routen_einrichten(srv, k); });
}
