// The light half of the test support, for tests of units that need neither server nor route
// table: temporary folders, the working directory, a console that records its lines, and
// whole-file reading and writing.
#pragma once

#include "frame/konsole.h"

#include <cstddef>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

namespace fs = std::filesystem;

// A fresh folder under the system's temp folder (or the folder KURSTEST_TEMP names), removed
// with everything in it at the end.
struct temp_ordner {
  temp_ordner();
  ~temp_ordner();
  fs::path pfad;
};

// Changes the working directory for the lifetime of the object.
struct arbeitsordner {
  explicit arbeitsordner(const fs::path& p);
  ~arbeitsordner();
  fs::path vorher;
};

// A console whose lines are recorded instead of printed.
struct mitschrift {
  mitschrift();
  konsole k;
  std::vector<std::string> zeilen() const;
  std::string text() const;  // every recorded text followed by "\n", as stdout would show it
  void leeren();

 private:
  mutable std::mutex m_;
  std::vector<std::string> zeilen_;
};

// Whether the tests can make symbolic links here. Wine cannot, nor can the C++ library of the
// Windows build; tests of links are skipped there with `kein_verweis`.
bool verweise_moeglich();
inline constexpr const char* kein_verweis = "dieses System legt keine symbolischen Verweise an";

// Writes a text file, making its folders.
void schreibe(const fs::path& datei, const std::string& inhalt);
std::string lies(const fs::path& datei);

// While it lives, no file of this process may grow beyond `bytes`: a write past that fails as
// on a full disk (EFBIG), for root too, whom a read-only folder would not stop. Windows has no
// such limit: there `moeglich()` is false and the constructor throws.
struct dateigroesse_grenze {
  explicit dateigroesse_grenze(size_t bytes);
  ~dateigroesse_grenze();
  static bool moeglich();

 private:
  unsigned long alt_ = 0;
  void (*alt_signal_)(int) = nullptr;
};
