// Opening a file from a course folder for reading. Only regular files are opened: a FIFO
// under a course file's or a video's name would block the opening thread until some writer
// appears (and with it a worker, or the state mutex), and a device is no file either. The
// entry is checked first, and opened non-blocking, so that one swapped in between the check
// and the open cannot block either; the open file is checked once more. Links are followed,
// as they always were. Safe from any thread.
#pragma once

#include <cstdio>
#include <filesystem>

// The open file, read-only and binary. Throws server_fehler (frame/fehler.h) with a message fit
// for the console: "[Errno 21] Is a directory: '...'" for a folder, "[Errno N] ...: '...'" when
// it cannot be opened, "Keine gewöhnliche Datei: '...'" for anything else that is no regular
// file.
std::FILE* lesen_oeffnen(const std::filesystem::path& datei);

// The check before the open, shared by both systems' openers: throws the refusals that the
// entry's kind already gives (a folder; anything else that is no regular file). Nothing at
// `datei` passes, so that the open reports the system's own text.
void eintrag_pruefen(const std::filesystem::path& datei);

// Throws that last refusal, "Keine gewöhnliche Datei: '...'".
[[noreturn]] void keine_gewoehnliche_datei(const std::filesystem::path& datei);

// True when nothing is at `pfad` or a regular file is (for a file that a library opens by
// name, an SQLite database, which may also be made there).
bool gewoehnlich_oder_frei(const std::filesystem::path& pfad);

// True when a regular file is at `pfad` itself, not a link to one: for the files a program
// keeps for itself and reads back, where a link put there by someone else would hand it
// another file's content.
bool echte_datei(const std::filesystem::path& pfad);

// The time of the last change of the file at `pfad`, in nanoseconds of the system's clock, as
// finely as the file system keeps it (the C++ library of the Windows build gives whole seconds
// only, in which a file rewritten at once looks unchanged). Throws server_fehler when there is none.
long long aenderungszeit_ns(const std::filesystem::path& pfad);
