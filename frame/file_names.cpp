#include "frame/file_names.h"

bool einzelner_name(std::string_view name, const std::string& system) {
  if (name.empty() || name == "." || name == "..") return false;
  if (name.find_first_of("/\\") != std::string_view::npos) return false;
  if (name.find('\0') != std::string_view::npos) return false;
  if (system == "windows" && name.find(':') != std::string_view::npos) return false;
  return true;
}
