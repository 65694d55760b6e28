// The request-body rules of every JSON route, in one place: a media type other than
// application/json or application/...+json answers 415, a body that is not valid JSON answers
// 400, and in both cases the route does not run. A body that is JSON null reaches the route as
// a null `json`: "no data", and the route decides what follows. Safe from any thread.
#pragma once

#include "frame/json.h"

#include <httplib.h>

#include <functional>
#include <optional>

bool json_medientyp(const std::string& content_type);
// The 415 answer for a body of another media type.
void falscher_medientyp(httplib::Response& res);

// The two rules one at a time, for a reader that gathers the body text itself (the builder's
// streamed uploads). Each answers 415 or 400 when its rule fails.
bool json_medientyp_pruefen(const httplib::Request& req, httplib::Response& res);
std::optional<json> json_text_lesen(std::string_view text, httplib::Response& res);
// The 400 answer alone, for a reader that finds the text broken before it is whole.
void kein_json_antworten(httplib::Response& res);

// The body as JSON, or nothing after answering 415 or 400 itself.
std::optional<json> json_body_lesen(const httplib::Request& req, httplib::Response& res);

using json_handler = std::function<void(const httplib::Request&, httplib::Response&, const json&)>;
// A route handler that applies the body rules and then calls `h` with the body.
httplib::Server::Handler json_route(json_handler h);
