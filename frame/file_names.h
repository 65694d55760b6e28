// Names that come from outside (a request, a course file) and become file or folder names.
// Both programs take such a name only as one plain entry directly inside the folder it belongs
// to, so a course folder received from someone else, or a request from a page, can never
// reach another file of the machine. Used by the runner's course loading and the builder's
// export and import. Plain functions, safe from any thread.
#pragma once

#include "frame/json.h"

#include <filesystem>
#include <string>
#include <string_view>

// True when `name` is one path component: not empty, not "." or "..", without "/" or "\"
// and without NUL (which would cut the name short inside the system); with `system`
// "windows" also without ":", which opens a drive part or an alternate data stream there.
bool einzelner_name(std::string_view name, const std::string& system);

// What is wrong with the file names a course file gives, in a line for the console, or ""
// when nothing is. Looked at: "db-name", "sql-skript" and "pruef-skript" when they are non-empty text (empty
// text keeps its own meaning, and a value that is no text is the reader's concern), and every
// text in the "videos" list of a task record. Each must be einzelner_name.
std::string kurs_dateinamen_fehler(const json& kurs, const std::string& system);

// False when an entry `name` exists in `ordner` and, its links followed, lies outside the
// folder: a plain name of a link is still a way out. A name with nothing behind it yet stays
// inside.
bool bleibt_im_ordner(const std::filesystem::path& ordner, const std::string& name);
