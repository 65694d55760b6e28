#include "runner/routes.h"

#include <stdexcept>

void query(runner_kontext&, const json&, httplib::Response&) {
  throw std::logic_error("query ist noch nicht gebaut");
}
