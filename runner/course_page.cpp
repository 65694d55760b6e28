/*
 * Defines a handler that throws std::logic_error on every call, leaving the response untouched.
 */
#include "runner/routes.h"

#include <stdexcept>

void kursseite_laden(runner_kontext&, const httplib::Request&, httplib::Response&) {
  throw std::logic_error("kursseite_laden ist noch nicht gebaut");
}
