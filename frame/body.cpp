/*
 * Checks and parses a request's JSON body before a handler sees it. On refusal `json_body_lesen`
 * fills the response itself and returns nothing, and the wrapper made by `json_route` then skips
 * the handler.
 */
#include "frame/body.h"

#include "frame/text.h"

bool json_medientyp(const std::string& content_type) {
  // Parameters are cut off: "application/json ; charset=utf-8" ends as "application/json". Without
  // a semicolon the whole text stays.
  std::string t = content_type.substr(0, content_type.find(';'));
  size_t a = t.find_first_not_of(" \t");
  size_t e = t.find_last_not_of(" \t");
  t = a == std::string::npos ? "" : klein(t.substr(a, e - a + 1));
  if (t == "application/json") return true;
  return t.rfind("application/", 0) == 0 && endet_mit(t, "+json");
}

void falscher_medientyp(httplib::Response& res) {
  res.status = 415;
  res.set_content("Die Anfrage muss JSON senden (application/json).", "text/plain; charset=utf-8");
}

std::optional<json> json_body_lesen(const httplib::Request& req, httplib::Response& res) {
  if (!json_medientyp(req.get_header_value("Content-Type"))) {
    falscher_medientyp(res);
    return std::nullopt;
  }
  // A byte-order mark is not JSON text; the reader would skip it silently.
  bool bom = req.body.size() >= 3 && req.body.compare(0, 3, "\xEF\xBB\xBF") == 0;
  bool unlesbar = bom || json_zu_tief(req.body);
  // Parsing without exceptions marks bad syntax as discarded, the same mark set for the refusals
  // above. A body of `null` is valid and goes on to the handler.
  json wert = unlesbar ? json(json::value_t::discarded) : json::parse(req.body, nullptr, false);
  if (wert.is_discarded()) {
    res.status = 400;
    res.set_content("Der Inhalt der Anfrage ist kein gültiges JSON.", "text/plain; charset=utf-8");
    return std::nullopt;
  }
  return wert;
}

httplib::Server::Handler json_route(json_handler h) {
  return [h = std::move(h)](const httplib::Request& req, httplib::Response& res) {
    auto body = json_body_lesen(req, res);
    if (body) h(req, res, *body);
  };
}
