/*
 * Path helpers whose results depend on their arguments alone, save that basis_ordner asks for the
 * working directory unless the program is a packaged macOS application.
 */
#include "frame/plattform.h"

namespace fs = std::filesystem;

fs::path basis_ordner(const plattform& p) {
  if (p.system == "darwin" && p.gepackt) return p.programm_ordner;
  return fs::current_path();
}

std::string letzte_komponente(const std::string& pfad) {
  size_t k = pfad.find_last_of("/\\");
  return k == std::string::npos ? pfad : pfad.substr(k + 1);
}

std::string pfad_verbinden(const plattform& p, const std::string& a, const std::string& b) {
  bool win = p.system == "windows";
  auto absolut = [&](const std::string& s) {
    if (s.empty()) return false;
    if (s[0] == '/') return true;
    if (win && (s[0] == '\\' || (s.size() >= 2 && s[1] == ':'))) return true;
    return false;
  };
  if (absolut(b)) return b;
  if (a.empty()) return b;
  char sep = win ? '\\' : '/';
  char letzt = a.back();
  // On Windows "C:" and "x" give "C:x"; a separator in between would turn it into a path from the
  // drive's root.
  if (letzt == '/' || (win && (letzt == '\\' || letzt == ':'))) return a + b;
  return a + sep + b;
}
