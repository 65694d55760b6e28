// The rules for names that come from outside (a request, a course file, an archive) and become
// a folder or file name.
//
// dateiname_fehler is the one rule for names that become a folder or file name in a course
// folder: the course name (folder and course file) and the names of the script, the database
// file and the videos. Courses travel between systems, so a name must work on every one of
// them: what Windows refuses (its reserved characters and device names, a trailing dot or
// blank) is refused on every system, and so is a name longer than file systems take.
// Both the save routes and the author's page (through the builder's routes) use it.
//
// einzelner_name and bleibt_im_ordner: both programs take such a name only as one plain entry
// directly inside the folder it belongs to, so a course folder received from someone else, or
// a request from a page, can never reach another file of the machine. The course file's own
// names are checked with these in kurs/kurs_dateinamen.h.
//
// Plain functions, safe from any thread; only bleibt_im_ordner looks at the file system.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// Bytes of UTF-8 that a file name may take: the common limit of Linux and macOS file systems,
// and never more than Windows' 255 UTF-16 units.
inline constexpr size_t dateiname_max_bytes = 255;

// What is wrong with `name` as a single folder or file name, in the author's words, to follow
// "Der Name …" (for example "ist leer", "darf kein „?“ enthalten"); "" when it is fine.
std::string dateiname_fehler(std::string_view name);

// True when `name` is one path component: not empty, not "." or "..", without "/" or "\"
// and without NUL (which would cut the name short inside the system); with `system`
// "windows" also without ":", which opens a drive part or an alternate data stream there.
bool einzelner_name(std::string_view name, const std::string& system);

// False when an entry `name` exists in `ordner` and, its links followed, lies outside the
// folder: a plain name of a link is still a way out. A name with nothing behind it yet stays
// inside.
bool bleibt_im_ordner(const std::filesystem::path& ordner, const std::string& name);
