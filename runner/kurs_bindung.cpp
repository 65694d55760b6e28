/*
 * Compares the course folder named in a request with the open one; the overload with a response
 * builds on the plain check and writes the refusal, so a caller can simply return on false.
 */
#include "runner/kurs_bindung.h"

#include "frame/pages.h"

bool kurs_passt(const runner_zustand& z, const json& body) {
  if (!body.is_object()) return true;
  auto it = body.find("ordner");
  if (it == body.end()) return true;
  // The type test comes first because get_ref throws on a non-string; with no course open, a named
  // folder never matches.
  return it->is_string() && !z.ordner.empty() && it->get_ref<const std::string&>() == z.ordner;
}

bool kurs_passt(const runner_zustand& z, const json& body, httplib::Response& res) {
  if (kurs_passt(z, body)) return true;
  json_antwort(res, {{"success", false},
                     {"fehler", "Inzwischen wurde ein anderer Kurs geöffnet. Öffne diesen Kurs neu, um hier weiterzuarbeiten."}});
  res.status = 409;
  return false;
}
