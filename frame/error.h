// How both programs fail: three kinds, each an exception, so that work that cannot go on
// throws one and the caller that can still do something (a console line, a
// {"success": false} answer, a skipped entry) catches the kind it handles. What reaches the
// server's exception handler is answered 500 and reported on stderr, whatever its kind:
// the answers of every route are fixed, and none tells the kinds apart.
//
// - os_fehler: the operating system refused work on a file. Its text is
//   "[Errno N] message: 'path'", the form in which both programs report a file they could not
//   open, read or write (console lines and answers carry it unchanged).
// - anfrage_fehler: the request is not one the route takes: a missing or mistyped key, a
//   number that names no task, data that does not decode. Nothing was changed because of it.
// - server_fehler: the program's own side failed: a course folder that cannot be loaded, a
//   database or store that cannot be read or written.
//
// Failures that a caller always handles on the spot are values instead, and the work that
// finds them prints nothing: the caller prints what it carries (the results of
// sql/sql_runner.h, the difference of sql/checker.h, the course record and the database build
// of runner/course_loading.h, the loaders of the builder's import).
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

// The text of an os_fehler: `nummer` is an errno value, `pfad` the file it concerns. Safe from
// any thread (the system's message is copied at once).
std::string os_fehlertext(int nummer, const std::filesystem::path& pfad);

struct os_fehler : std::runtime_error {
  os_fehler(int nummer, const std::filesystem::path& pfad) : std::runtime_error(os_fehlertext(nummer, pfad)) {}
};

struct anfrage_fehler : std::invalid_argument {
  using std::invalid_argument::invalid_argument;
};

struct server_fehler : std::runtime_error {
  using std::runtime_error::runtime_error;
};
