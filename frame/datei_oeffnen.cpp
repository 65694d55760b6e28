#include "frame/datei_oeffnen.h"

#include "frame/error.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

[[noreturn]] void errno_werfen(int e, const fs::path& p) { throw os_fehler(e, p); }

[[noreturn]] void keine_datei(const fs::path& p) {
  throw std::runtime_error("Keine gewöhnliche Datei: '" + p.string() + "'");
}

}  // namespace

std::FILE* lesen_oeffnen(const fs::path& p) {
  std::error_code ec;
  auto st = fs::status(p, ec);
  if (fs::is_directory(st)) errno_werfen(EISDIR, p);
  if (fs::exists(st) && !fs::is_regular_file(st)) keine_datei(p);
#if defined(_WIN32)
  std::FILE* f = _wfopen(p.c_str(), L"rb");
  if (!f) errno_werfen(errno, p);
  return f;
#else
  int fd = ::open(p.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) errno_werfen(errno, p);
  struct stat s {};
  if (::fstat(fd, &s) != 0 || !S_ISREG(s.st_mode)) {
    ::close(fd);
    if (S_ISDIR(s.st_mode)) errno_werfen(EISDIR, p);
    keine_datei(p);
  }
  // Reads of a regular file never wait anyway; the flag only guarded the open.
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  std::FILE* f = ::fdopen(fd, "rb");
  if (!f) {
    int e = errno;
    ::close(fd);
    errno_werfen(e, p);
  }
  return f;
#endif
}

bool gewoehnlich_oder_frei(const fs::path& p) {
  std::error_code ec;
  auto st = fs::status(p, ec);
  return !fs::exists(st) || fs::is_regular_file(st);
}
