/*
 * Fills the platform record on POSIX systems from the uname name and the executable's folder, and
 * derives the packaged flag from both. dialog stays null here.
 */
#include "frame/plattform.h"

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
  struct utsname u {};
  if (uname(&u) != 0) return "linux";
  std::string s = u.sysname;
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

fs::path programm_pfad() {
#if defined(__APPLE__)
  uint32_t n = 0;
  _NSGetExecutablePath(nullptr, &n);
  std::vector<char> b(n + 1);
  _NSGetExecutablePath(b.data(), &n);
  return fs::weakly_canonical(fs::path(b.data()));
#else
  // The link names the running executable whatever the working directory is; read_symlink throws
  // if it cannot be read.
  return fs::read_symlink("/proc/self/exe");
#endif
}

}  // namespace

plattform plattform_ermitteln() {
  plattform p;
  p.system = system_name();
  p.programm_ordner = programm_pfad().parent_path();
  // A macOS bundle keeps its executable in Name.app/Contents/MacOS/.
  p.gepackt = p.system == "darwin" && p.programm_ordner.filename() == "MacOS" &&
              p.programm_ordner.parent_path().filename() == "Contents";
  return p;
}
