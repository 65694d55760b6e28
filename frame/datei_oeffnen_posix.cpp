/*
 * Opens regular files for reading and reads modification times, with a refusal by the system
 * thrown as server_fehler; the path is checked before the open and the descriptor after it, since
 * the entry can change in between.
 */
#include "frame/datei_oeffnen.h"

#include "frame/fehler.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace fs = std::filesystem;

std::FILE* lesen_oeffnen(const fs::path& p) {
  eintrag_pruefen(p);
  // Without O_NONBLOCK, opening a FIFO that has no writer would block here.
  int fd = ::open(p.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) throw server_fehler(os_fehlertext(errno, p));
  struct stat s {};
  if (::fstat(fd, &s) != 0 || !S_ISREG(s.st_mode)) {
    ::close(fd);
    if (S_ISDIR(s.st_mode)) throw server_fehler(os_fehlertext(EISDIR, p));
    keine_gewoehnliche_datei(p);
  }
  // Reads of a regular file never wait anyway; the flag only guarded the open.
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  std::FILE* f = ::fdopen(fd, "rb");
  if (!f) {
    // Saved first because close may overwrite errno.
    int e = errno;
    ::close(fd);
    throw server_fehler(os_fehlertext(e, p));
  }
  return f;
}

long long aenderungszeit_ns(const fs::path& p) {
  struct stat s {};
  if (::stat(p.c_str(), &s) != 0) throw server_fehler(os_fehlertext(errno, p));
  return static_cast<long long>(s.st_mtim.tv_sec) * 1'000'000'000LL + s.st_mtim.tv_nsec;
}
