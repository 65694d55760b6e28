/*
 * The handler here answers no request: each call throws std::logic_error.
 */
#include "runner/routes.h"

#include <stdexcept>

void schema_abfrage(runner_kontext&, const httplib::Request&, httplib::Response&) {
  throw std::logic_error("schema_abfrage ist noch nicht gebaut");
}
