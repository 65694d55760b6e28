#include "runner/routes.h"

#include <stdexcept>

void download_file(runner_kontext&, const httplib::Request&, httplib::Response&) {
  throw std::logic_error("download_file ist noch nicht gebaut");
}
