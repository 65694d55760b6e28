// The course file: finding it in a course folder, reading it, and writing it in the one layout
// both programs agree on. Used by the runner's course list and course loading and by the
// builder's index, export and import. Plain functions; they touch only the files named.
//
// Readers throw server_fehler (frame/fehler.h; or std::filesystem::filesystem_error)
// with a message fit for the console; each caller reports that in its own way. The file
// itself is read through frame/datei_lesen.h.
#pragma once

#include "frame/datei_lesen.h"
#include "frame/json.h"
#include "frame/plattform.h"

#include <exception>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// Names of the folder's entries that end in ".json" exactly (files and folders alike), in the
// order in which the system lists the folder.
std::vector<std::string> json_eintraege(const std::filesystem::path& ordner);

// As json_datei_lesen, and the top-level value must be an object.
json kursdatei_lesen(const std::filesystem::path& datei);

// The write format: 4-space layout, characters as they are (only ", \ and controls escaped),
// key order kept, no final line end, CR LF line ends when `system` is "windows".
std::string kursdatei_text(const json& daten, const std::string& system);

// Writes kursdatei_text into `datei` through datei_ersetzen (frame/datei_ersetzen.h).
void kursdatei_schreiben(const std::filesystem::path& datei, const json& daten, const std::string& system);

// The course folders of the base folder: every folder in it (links to folders followed) that
// holds exactly one course file, with the reference pages name it by (the folder's name, or
// its full path for a packaged macOS application) and the course file read. A folder or
// course file that cannot be read goes to `fehler` when given; without it the exception ends
// the scan. The base folder itself must be readable.
void kursordner_lesen(const plattform& p, const std::function<void(const std::string& ref, json daten)>& gefunden,
                      const std::function<void(const std::string& ref, const std::exception&)>& fehler = nullptr);

// A text would become a path in the system's narrow encoding, not as UTF-8: callers convert
// with pfad_aus_utf8 (frame/pfad.h).
std::vector<std::string> json_eintraege(const std::string&) = delete;
json kursdatei_lesen(const std::string&) = delete;
void kursdatei_schreiben(const std::string&, const json&, const std::string&) = delete;
