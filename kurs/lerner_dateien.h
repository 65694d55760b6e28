// Which entries of a course folder hold a learner's work rather than the course: the progress
// store with the files SQLite keeps beside it, the stores the runner moved aside, and the
// progress report. The runner names them here when it writes them; the builder leaves them out
// when it passes a course on (builder/weitergeben.cpp). Pure; safe from any thread.
#pragma once

#include <regex>
#include <string_view>

inline constexpr std::string_view fortschritt_datei_name = "progress.db";
inline constexpr std::string_view bericht_datei_name = "fortschritt-bericht.html";

// A store moved aside: "progress-YYYY-MM-DD-HHMMSS.db", or with "-N" before ".db" when that
// name was taken. Group 1 is the time, group 2 the number.
const std::regex& beiseite_muster();

// True for the name of an entry directly in a course folder that is one of the above.
bool lerner_eintrag(std::string_view name);

// True for a file SQLite keeps beside the database `db_name` while it works on it.
bool sqlite_nebendatei(std::string_view name, std::string_view db_name);
