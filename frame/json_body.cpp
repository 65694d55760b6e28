#include "frame/json_body.h"

#include "frame/text.h"

bool json_medientyp(const std::string& content_type) {
  std::string t = content_type.substr(0, content_type.find(';'));
  size_t a = t.find_first_not_of(" \t");
  size_t e = t.find_last_not_of(" \t");
  t = a == std::string::npos ? "" : klein(t.substr(a, e - a + 1));
  if (t == "application/json") return true;
  return t.rfind("application/", 0) == 0 && endet_mit(t, "+json");
}

namespace {
const char* const text_plain = "text/plain; charset=utf-8";
}

void falscher_medientyp(httplib::Response& res) {
  res.status = 415;
  res.set_content("Die Anfrage muss JSON senden (application/json).", text_plain);
}

bool json_medientyp_pruefen(const httplib::Request& req, httplib::Response& res) {
  if (json_medientyp(req.get_header_value("Content-Type"))) return true;
  falscher_medientyp(res);
  return false;
}

void kein_json_antworten(httplib::Response& res) {
  res.status = 400;
  res.set_content("Der Inhalt der Anfrage ist kein gültiges JSON.", text_plain);
}

std::optional<json> json_text_lesen(std::string_view text, httplib::Response& res) {
  // A byte-order mark is not JSON text; the reader would skip it silently. Nor is a NUL byte
  // (inside a string it would have to be escaped): the reader takes it for the end of the text
  // and would accept whatever came before it.
  bool bom = text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0;
  std::optional<json> wert;
  if (!bom && text.find('\0') == std::string_view::npos) wert = json_lesen(text);
  if (!wert) {
    kein_json_antworten(res);
    return std::nullopt;
  }
  return wert;
}

std::optional<json> json_body_lesen(const httplib::Request& req, httplib::Response& res) {
  if (!json_medientyp_pruefen(req, res)) return std::nullopt;
  return json_text_lesen(req.body, res);
}

httplib::Server::Handler json_route(json_handler h) {
  return [h = std::move(h)](const httplib::Request& req, httplib::Response& res) {
    auto body = json_body_lesen(req, res);
    if (body) h(req, res, *body);
  };
}
