/*
 * Both conversions pass the bytes on unchanged as char8_t, the type std::filesystem takes as UTF-8
 * on every system.
 */
#include "frame/pfad.h"

namespace fs = std::filesystem;

fs::path pfad_aus_utf8(std::string_view text) {
  return fs::path(std::u8string(reinterpret_cast<const char8_t*>(text.data()), text.size()));
}

std::string utf8_aus_pfad(const fs::path& pfad) {
  std::u8string u = pfad.u8string();
  return std::string(reinterpret_cast<const char*>(u.data()), u.size());
}
