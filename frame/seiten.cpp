#include "frame/seiten.h"

#include "frame/datei_lesen.h"
#include "frame/fehler.h"
#include "frame/pfad.h"

#include <stdexcept>

std::string seite_rendern(const std::filesystem::path& templates, const std::string& name,
                          const seiten_daten& daten) {
  std::string quelle = datei_lesen(templates / name);
  kainjow::mustache::mustache vorlage{quelle};
  if (!vorlage.is_valid())
    throw server_fehler("Vorlage " + name + " ist fehlerhaft: " + vorlage.error_message());
  // The pieces several pages share: "_kopf.html" is `{{> kopf}}`. Looked up after the page's
  // own data, read only when the page names them. A piece goes in as it is and the tag's line
  // keeps its line end, so a piece's file ends without one.
  seiten_daten teile{seiten_daten::type::object};
  for (const auto& e : std::filesystem::directory_iterator(templates)) {
    std::string datei = utf8_aus_pfad(e.path().filename());
    if (datei.size() > 6 && datei[0] == '_' && datei.ends_with(".html"))
      teile.set(datei.substr(1, datei.size() - 6), kainjow::mustache::partial([p = e.path()] { return datei_lesen(p); }));
  }
  kainjow::mustache::context<std::string> kontext(&teile);
  kontext.push(&daten);
  std::string html = vorlage.render(kontext);
  if (!vorlage.is_valid())
    throw server_fehler("Vorlage " + name + " kann nicht gerendert werden: " + vorlage.error_message());
  return html;
}

void seite_antwort(httplib::Response& res, const std::string& html) {
  res.status = 200;
  res.set_content(html, "text/html; charset=utf-8");
}

seiten_daten json_als_daten(const json& wert) {
  using kainjow::mustache::data;
  switch (wert.type()) {
    case json::value_t::object: {
      data d{data::type::object};
      for (const auto& [k, v] : wert.items()) d.set(k, json_als_daten(v));
      return d;
    }
    case json::value_t::array: {
      data d{data::type::list};
      for (const auto& v : wert) d.push_back(json_als_daten(v));
      return d;
    }
    case json::value_t::string:
      return data{wert.get<std::string>()};
    case json::value_t::boolean:
      return wert.get<bool>() ? data{data::type::bool_true} : data{data::type::bool_false};
    case json::value_t::null:
      return data{std::string()};
    default:
      return data{json_text(wert)};
  }
}
