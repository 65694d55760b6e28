// Replacing a file whole, so that a reader (or a crash, or a full disk) sees either the old
// file or the new one and never a mix. The bytes go into a new temporary file in the target's
// folder, which is flushed to disk and then renamed over the target; the folder is flushed
// too, so the rename survives a power cut.
//
// A symbolic link at the target is replaced by the new file itself: the file the link points
// to is never opened, whatever it is. The temporary file is created exclusively, so no entry
// that appears under its name (a link planted by someone else included) is ever written
// through. Everything that fails throws with a message fit for the console and leaves the
// target as it was: server_fehler (frame/fehler.h), or on Windows a std::runtime_error
// "[WinError N] message: 'path'" in the system's own numbers, for which no errno value stands.
//
// The calls touch only the files named; safe from any thread. The system-specific part lies
// in datei_ersetzen_posix.cpp (and a *_windows.cpp beside it).
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

// A temporary file in a folder that becomes a target file when it is complete. Removed by the
// destructor unless it was put in place.
class neue_datei {
 public:
  // Creates the file, hidden and under a random name, in `ordner`. Throws when it cannot.
  // With `name_anfang` the name is that text followed by the random part, for files whose
  // leftovers must be known by their name.
  explicit neue_datei(const std::filesystem::path& ordner, std::string_view name_anfang = {});
  ~neue_datei();
  neue_datei(const neue_datei&) = delete;
  neue_datei& operator=(const neue_datei&) = delete;

  // Appends bytes. Throws on a short write (a full disk).
  void schreiben(std::string_view bytes);
  // Appends what is left of the open file `quelle` (named `quelle_pfad` in errors). The system
  // copies it itself where it can, without passing the bytes through this process: a shipped
  // database of 500 MB copied in 64 KiB pieces took twelve times as long as a plain file copy.
  void kopieren(std::FILE* quelle, const std::filesystem::path& quelle_pfad);
  // Drops everything written so far, for a writer that starts over.
  void leeren();
  // Flushes the bytes to disk and closes the file, which stays until `ersetzen` or the
  // destructor: for callers that hold many finished files at once. Throws on failure.
  void abschliessen();
  // Completes the file (as `abschliessen`, unless done) and renames it over `ziel`, which must
  // lie in the folder given to the constructor. Afterwards the object owns nothing.
  void ersetzen(const std::filesystem::path& ziel);

  const std::filesystem::path& pfad() const { return pfad_; }

 private:
  std::filesystem::path ordner_;
  std::filesystem::path pfad_;
  std::intptr_t griff_ = -1;  // file descriptor (or handle) of the open file
};

// The name of a temporary file: ".teil-<random>.tmp", or `name_anfang` and the random part.
std::string neuer_dateiname(std::string_view name_anfang);

// Replaces `ziel` by a file holding `inhalt`. Throws on failure.
void datei_ersetzen(const std::filesystem::path& ziel, std::string_view inhalt);
// A text would become a path in the system's narrow encoding, not as UTF-8: callers convert
// with pfad_aus_utf8 (frame/pfad.h).
void datei_ersetzen(const std::string&, std::string_view) = delete;
// Replaces `ziel` by what `schreiber` writes. When the writer throws, the target stays as it
// was and the exception passes on.
void datei_ersetzen(const std::filesystem::path& ziel, const std::function<void(neue_datei&)>& schreiber);

// The plain form of neue_datei::kopieren, in pieces of 1 MiB, for systems that copy nothing
// themselves.
void stueckweise_kopieren(std::FILE* quelle, const std::filesystem::path& quelle_pfad, neue_datei& ziel);
