// vostrel, the course builder: a local web server for course authors.
#include "builder/routen.h"
#include "frame/programm.h"

int main() {
  return programm_main<builder_kontext>(
      builder_kontext_einrichten, builder_routen_einrichten,
      "Geben Sie im Browser die Adresse 127.0.0.1:{} ein, um die Anwendung zu starten.");
}
