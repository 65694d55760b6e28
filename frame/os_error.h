// The text of an operating-system failure on a file: "[Errno N] message: 'path'", the form in
// which both programs report a file they could not open, read or write (console lines and
// answers carry it unchanged). One place, so the form cannot drift between readers and writers.
// Pure; safe from any thread (std::strerror's text is copied at once).
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

// `nummer` is an errno value, `pfad` the file it concerns.
std::string os_fehlertext(int nummer, const std::filesystem::path& pfad);

// The failure as an exception, for callers that end their work with it.
struct os_fehler : std::runtime_error {
  os_fehler(int nummer, const std::filesystem::path& pfad) : std::runtime_error(os_fehlertext(nummer, pfad)) {}
};
