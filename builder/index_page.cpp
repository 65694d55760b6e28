#include "builder/routes.h"

#include <stdexcept>

void startseite(builder_kontext&, const httplib::Request&, httplib::Response&) {
  throw std::logic_error("startseite ist noch nicht gebaut");
}
void ordner_auswahl(builder_kontext&, const httplib::Request&, httplib::Response&) {
  throw std::logic_error("ordner_auswahl ist noch nicht gebaut");
}
