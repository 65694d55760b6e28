#if !defined(_WIN32)

#include "frame/fehler.h"
#include "frame/datei_ersetzen.h"

#include "frame/pfad.h"
#include "frame/text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

[[noreturn]] void errno_werfen(int e, const fs::path& p) { throw server_fehler(os_fehlertext(e, p)); }

// The rename is only durable once the folder's entry list is on disk. Some file systems do not
// sync folders at all; the new file is in place by then, so that is no failure of the write.
void ordner_sichern(const fs::path& ordner) {
  int fd = ::open(ordner.empty() ? "." : ordner.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

neue_datei::neue_datei(const fs::path& ordner, std::string_view name_anfang) : ordner_(ordner) {
  const fs::path basis = ordner.empty() ? fs::path(".") : ordner;
  // O_EXCL with O_NOFOLLOW: whatever lies under the chosen name (a link included) makes the
  // open fail instead of being written through; another random name is then tried.
  for (int versuch = 0; versuch < 100; ++versuch) {
    fs::path p = basis / pfad_aus_utf8(neuer_dateiname(name_anfang));
    int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0) {
      griff_ = fd;
      pfad_ = p;
      return;
    }
    if (errno != EEXIST) errno_werfen(errno, p);
  }
  errno_werfen(EEXIST, basis);
}

neue_datei::~neue_datei() {
  if (griff_ >= 0) ::close(static_cast<int>(griff_));
  if (!pfad_.empty()) ::unlink(pfad_.c_str());
}

void neue_datei::schreiben(std::string_view bytes) {
  if (griff_ < 0) throw std::logic_error("neue_datei: Datei ist nicht offen");
  const char* p = bytes.data();
  size_t rest = bytes.size();
  while (rest > 0) {
    ssize_t n = ::write(static_cast<int>(griff_), p, rest);
    if (n < 0) {
      if (errno == EINTR) continue;
      errno_werfen(errno, pfad_);
    }
    p += n;
    rest -= static_cast<size_t>(n);
  }
}

void neue_datei::kopieren(std::FILE* quelle, const fs::path& quelle_pfad) {
  if (griff_ < 0) throw std::logic_error("neue_datei: Datei ist nicht offen");
#if defined(__linux__)
  // Nothing has been read through `quelle` yet, so its descriptor stands where the stream does.
  const int von = ::fileno(quelle), nach = static_cast<int>(griff_);
  for (bool erstes = true;; erstes = false) {
    ssize_t n = ::copy_file_range(von, nullptr, nach, nullptr, std::size_t(1) << 30, 0);
    if (n > 0) continue;
    if (n == 0) return;
    if (errno == EINTR) continue;
    // Kernels and file systems that cannot copy between these two files: the plain way.
    if (erstes && (errno == ENOSYS || errno == EXDEV || errno == EINVAL || errno == EOPNOTSUPP)) break;
    errno_werfen(errno, errno == ENOSPC || errno == EFBIG || errno == EDQUOT ? pfad_ : quelle_pfad);
  }
#endif
  stueckweise_kopieren(quelle, quelle_pfad, *this);
}

void neue_datei::leeren() {
  if (griff_ < 0) throw std::logic_error("neue_datei: Datei ist nicht offen");
  int fd = static_cast<int>(griff_);
  if (::ftruncate(fd, 0) != 0 || ::lseek(fd, 0, SEEK_SET) != 0) errno_werfen(errno, pfad_);
}

void neue_datei::abschliessen() {
  if (griff_ < 0) return;
  int fd = static_cast<int>(griff_);
  griff_ = -1;
  // A full disk may only show at the flush or the close; the target is untouched until both
  // have succeeded.
  if (::fsync(fd) != 0) {
    int e = errno;
    ::close(fd);
    errno_werfen(e, pfad_);
  }
  if (::close(fd) != 0) errno_werfen(errno, pfad_);
}

void neue_datei::ersetzen(const fs::path& ziel) {
  if (pfad_.empty()) throw std::logic_error("neue_datei: Datei ist schon ersetzt");
  abschliessen();
  // rename replaces a link at the target as an entry and never opens what it points to.
  if (::rename(pfad_.c_str(), ziel.c_str()) != 0) errno_werfen(errno, ziel);
  pfad_.clear();
  ordner_sichern(ziel.parent_path());
}
#endif
