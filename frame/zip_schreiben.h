// Zip archives of a folder's files, as the builder writes a course to pass it on. Every entry
// is stored as it is: videos and databases gain little from compression, and every archiver
// reads a stored entry. Each carries its CRC-32, its time of change (local time, as archives
// keep it) and its name in UTF-8 with the flag that says so. ZIP64 is not written, so an
// archive that would pass 4 GiB or hold more than 65535 entries is refused before a byte of
// it is written. Called by the builder's route under its state mutex; touches only the files
// named.
#pragma once

#include "frame/datei_ersetzen.h"

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

struct zip_eintrag {
  // Inside the archive: parts separated by "/", UTF-8; a folder's name ends with "/".
  std::string name;
  // The file whose bytes the entry holds; empty for a folder.
  std::filesystem::path quelle;
};

// The archive would pass what a zip without ZIP64 holds; the text says so for the author.
struct zip_zu_gross : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The most bytes an archive may take: every offset in it is a 32-bit number.
inline constexpr std::uint64_t zip_grenze = 0xFFFFFFFFu;

// Writes the archive of `eintraege`, in their order, into `ziel`. The sizes are taken first
// and the whole is refused (zip_zu_gross) when it would not fit. A file is read twice, once for
// the CRC that stands before its bytes and once to copy them; one that changed in between
// throws server_fehler, as does one that cannot be read (os_fehler).
void zip_schreiben(neue_datei& ziel, const std::vector<zip_eintrag>& eintraege);
