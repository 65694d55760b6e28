/*
 * Builds the error text from errno's system message and the UTF-8 path.
 */
#include "frame/fehler.h"
#include "frame/pfad.h"

#include <cstring>

std::string os_fehlertext(int nummer, const std::filesystem::path& pfad) {
  return "[Errno " + std::to_string(nummer) + "] " + std::strerror(nummer) + ": '" + utf8_aus_pfad(pfad) + "'";
}
