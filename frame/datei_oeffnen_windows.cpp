// A folder entry on Windows is a file, a folder or a link; FIFOs and devices do not appear
// among them, so the check before the open is only repeated on the open file for a link that
// was swapped in between.
#include "frame/datei_oeffnen.h"

#include "frame/fehler.h"

#include <winsock2.h>
#include <windows.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>

namespace fs = std::filesystem;

std::FILE* lesen_oeffnen(const fs::path& p) {
  eintrag_pruefen(p);
  std::FILE* f = _wfopen(p.c_str(), L"rb");
  if (!f) throw server_fehler(os_fehlertext(errno, p));
  struct _stat64 s {};
  if (_fstat64(_fileno(f), &s) != 0 || (s.st_mode & _S_IFMT) != _S_IFREG) {
    std::fclose(f);
    if ((s.st_mode & _S_IFMT) == _S_IFDIR) throw server_fehler(os_fehlertext(EISDIR, p));
    keine_gewoehnliche_datei(p);
  }
  return f;
}

long long aenderungszeit_ns(const fs::path& p) {
  WIN32_FILE_ATTRIBUTE_DATA d{};
  if (!GetFileAttributesExW(p.c_str(), GetFileExInfoStandard, &d)) throw server_fehler(os_fehlertext(ENOENT, p));
  // 100-nanosecond steps since 1601.
  const unsigned long long t = (static_cast<unsigned long long>(d.ftLastWriteTime.dwHighDateTime) << 32) | d.ftLastWriteTime.dwLowDateTime;
  return static_cast<long long>(t) * 100;
}
