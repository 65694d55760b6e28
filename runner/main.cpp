// pelmora, the course runner: a local web server for learners.
#include "frame/programm.h"
#include "runner/routen.h"

int main() {
  return programm_main<runner_kontext>(runner_kontext_einrichten, runner_routen_einrichten,
                                       "Öffne im Browser einen neuen Tab und gib '127.0.0.1:{}' ein.");
}
