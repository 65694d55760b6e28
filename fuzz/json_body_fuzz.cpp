// The request-body rules and the answer writer on arbitrary bodies: no crash, and whatever the
// rules accept goes out as ASCII JSON that reads back to the same value.
#include "frame/json_body.h"

#include <cmath>
#include <cstdint>
#include <string>

namespace {
bool endlich(const json& w) {
  if (w.is_number_float()) return std::isfinite(w.get<double>());
  if (w.is_structured())
    for (const auto& e : w)
      if (!endlich(e)) return false;
  return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  httplib::Request req;
  req.body.assign(reinterpret_cast<const char*>(data), size);
  req.set_header("Content-Type", "application/json");
  httplib::Response res;
  auto body = json_body_lesen(req, res);
  if (!body) {
    if (res.status != 400) __builtin_trap();
    return 0;
  }
  std::string text = json_text(*body);
  for (unsigned char c : text)
    if (c < 0x20 || c > 0x7E) __builtin_trap();
  if (endlich(*body) && json::parse(text) != *body) __builtin_trap();
  return 0;
}
