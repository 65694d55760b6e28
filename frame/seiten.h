// Pages from the program's own templates folder, rendered with mustache: `{{x}}` escapes HTML.
// Structured values reach the page scripts as JSON text in an escaped attribute
// (`data-x="{{x_json}}"`), never as raw text inside a <script> or <style> element.
// Templates are read at each request; a missing or broken template throws (answer 500).
#pragma once

#include "frame/json.h"

#include <httplib.h>
#include <kainjow/mustache.hpp>

#include <filesystem>
#include <string>

using seiten_daten = kainjow::mustache::data;

std::string seite_rendern(const std::filesystem::path& templates, const std::string& name,
                          const seiten_daten& daten);

// Status 200, text/html; charset=utf-8.
void seite_antwort(httplib::Response& res, const std::string& html);

// A JSON value as mustache data: objects become object data, lists list data, strings,
// numbers, booleans and null their text ("" for null), so templates can loop and test.
seiten_daten json_als_daten(const json& wert);
