/*
 * Works out which system the process runs on and where its executable lies, and offers path
 * helpers beside it. plattform_ermitteln combines the system name with the executable's folder,
 * and basis_ordner later reads both results. pfad_verbinden chooses its rules from p.system at run
 * time instead of by #if, so Windows joining can be exercised on other systems.
 */
#include "frame/platform.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <cctype>
#include <vector>

#if defined(__APPLE__)
#include <mach-o/dyld.h>
#endif

namespace fs = std::filesystem;

namespace {

std::string system_name() {
#if defined(_WIN32)
  return "windows";
#else
  struct utsname u {};
  if (uname(&u) != 0) return "linux";
  std::string s = u.sysname;
  // uname reports "Darwin" on macOS; the checks for a packaged application compare with "darwin".
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
#endif
}

fs::path programm_pfad() {
#if defined(__APPLE__)
  uint32_t n = 0;
  // Without a buffer the call only stores the needed size in n; the second call fills the buffer.
  _NSGetExecutablePath(nullptr, &n);
  std::vector<char> b(n + 1);
  _NSGetExecutablePath(b.data(), &n);
  return fs::weakly_canonical(fs::path(b.data()));
#else
  return fs::read_symlink("/proc/self/exe");
#endif
}

}  // namespace

std::shared_ptr<ordner_dialog> windows_ordner_dialog();  // folder_dialog_windows.cpp

plattform plattform_ermitteln() {
  plattform p;
  p.system = system_name();
  fs::path exe = programm_pfad();
  p.programm_ordner = exe.parent_path();
  // A macOS bundle keeps its executable in Name.app/Contents/MacOS/.
  p.gepackt = p.system == "darwin" && p.programm_ordner.filename() == "MacOS" &&
              p.programm_ordner.parent_path().filename() == "Contents";
#if defined(_WIN32)
  p.dialog = windows_ordner_dialog();
#endif
  return p;
}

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
    // On Windows "C:x" counts as absolute too, so it replaces a instead of being appended to it.
    if (win && (s[0] == '\\' || (s.size() >= 2 && s[1] == ':'))) return true;
    return false;
  };
  if (absolut(b)) return b;
  if (a.empty()) return b;
  char sep = win ? '\\' : '/';
  char letzt = a.back();
  if (letzt == '/' || (win && (letzt == '\\' || letzt == ':'))) return a + b;
  return a + sep + b;
}
