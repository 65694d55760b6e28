#include "builder/routes.h"

#include <stdexcept>

void kurs_daten_speichern(builder_kontext&, const json&, httplib::Response&) { throw std::logic_error("noch nicht gebaut"); }
void sql_speichern(builder_kontext&, const json&, httplib::Response&) { throw std::logic_error("noch nicht gebaut"); }
void db_datei_speichern(builder_kontext&, const json&, httplib::Response&) { throw std::logic_error("noch nicht gebaut"); }
void videos_speichern(builder_kontext&, const json&, httplib::Response&) { throw std::logic_error("noch nicht gebaut"); }
