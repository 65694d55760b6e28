/*
 * Each of the six handlers throws std::logic_error with its own name in the message, whatever the
 * request body holds.
 */
#include "runner/routes.h"

#include <stdexcept>

// The parameters are unnamed because nothing reads them: the throw takes no lock and leaves the
// runner state, the progress store and the response as they were.
void status_aendern(runner_kontext&, const json&, httplib::Response&) { throw std::logic_error("status_aendern ist noch nicht gebaut"); }
void text_speichern(runner_kontext&, const json&, httplib::Response&) { throw std::logic_error("text_speichern ist noch nicht gebaut"); }
void quiz_eingabe_speichern(runner_kontext&, const json&, httplib::Response&) { throw std::logic_error("quiz_eingabe_speichern ist noch nicht gebaut"); }
void mc_quiz_speichern(runner_kontext&, const json&, httplib::Response&) { throw std::logic_error("mc_quiz_speichern ist noch nicht gebaut"); }
void erd_speichern(runner_kontext&, const json&, httplib::Response&) { throw std::logic_error("erd_speichern ist noch nicht gebaut"); }
void notizen_speichern(runner_kontext&, const json&, httplib::Response&) { throw std::logic_error("notizen_speichern ist noch nicht gebaut"); }
