// The one rule for names that become a folder or file name in a course folder: the course
// name (folder and course file) and the names of the script, the database file and the videos.
// Courses travel between systems, so a name must work on every one of them: what Windows
// refuses (its reserved characters and device names, a trailing dot or blank) is refused on
// every system, and so is a name longer than file systems take.
// Both the save routes and the author's page (through the builder's routes) use it. Pure.
#pragma once

#include <string>
#include <string_view>

// Bytes of UTF-8 that a file name may take: the common limit of Linux and macOS file systems,
// and never more than Windows' 255 UTF-16 units.
inline constexpr size_t dateiname_max_bytes = 255;

// What is wrong with `name` as a single folder or file name, in the author's words, to follow
// "Der Name …" (for example "ist leer", "darf kein „?“ enthalten"); "" when it is fine.
std::string dateiname_fehler(std::string_view name);
