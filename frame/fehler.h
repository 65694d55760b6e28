// How both programs fail: work that cannot go on throws server_fehler, and the caller that can
// still do something (a console line, a {"success": false} answer, a skipped entry) catches it.
// What reaches the server's exception handler is answered 500 and reported on stderr: the
// answers of every route are fixed, and none depends on why the work stopped, so a request
// that is not one the route takes (a missing or mistyped key, a number that names no task)
// fails the same way as a store that cannot be written. A kind of its own exists only where a
// caller tells it apart (the missing course database, an ER text that is no diagram, a value
// without JSON form, a task the check cannot read).
//
// A file the operating system refused to open, read or write is reported with the text of
// os_fehlertext, "[Errno N] message: 'path'", the form in which both programs report it
// (console lines and answers carry it unchanged).
//
// Failures that a caller always handles on the spot are values instead, and the work that
// finds them prints nothing: the caller prints what it carries (the results of
// sql/sql_ausfuehren.h, the difference of sql/sql_testen.h, the course record and the database build
// of kurs/kurs_laden.h, the loaders of the builder's import).
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

// The text for a file the system refused: `nummer` is an errno value, `pfad` the file it
// concerns. Safe from any thread (the system's message is copied at once).
std::string os_fehlertext(int nummer, const std::filesystem::path& pfad);

struct server_fehler : std::runtime_error {
  using std::runtime_error::runtime_error;
};
