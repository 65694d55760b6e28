/*
 * Defines a handler that throws std::logic_error on every call and imports nothing.
 */
#include "runner/routes.h"

#include <stdexcept>

void ordner_importieren(runner_kontext&, const httplib::Request&, httplib::Response&) {
  throw std::logic_error("ordner_importieren ist noch nicht gebaut");
}
