#include "builder/routes.h"

#include <stdexcept>

void ordnerdaten_laden(builder_kontext&, const json&, httplib::Response&) { throw std::logic_error("noch nicht gebaut"); }
void videos_laden(builder_kontext&, const httplib::Request&, httplib::Response&) { throw std::logic_error("noch nicht gebaut"); }
