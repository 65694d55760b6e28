// The file names a course file gives: its database, its scripts and its tasks' videos. Each
// must be one plain entry of the course folder (einzelner_name, frame/dateiname.h), so that a
// course folder received from someone else can never reach another file of the machine. Used
// by the runner's course loading and the builder's export and import. Pure; safe from any
// thread.
#pragma once

#include "frame/json.h"

#include <string>

// What is wrong with the file names a course file gives, in a line for the console, or ""
// when nothing is. Looked at: "db-name", "sql-skript" and "pruef-skript" when they are non-empty text (empty
// text keeps its own meaning, and a value that is no text is the reader's concern), and every
// text in the "videos" list of a task record. Each must be einzelner_name.
std::string kurs_dateinamen_fehler(const json& kurs, const std::string& system);
