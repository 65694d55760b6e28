// Reading a file whole: its bytes, or the JSON value its text holds. Used for course files,
// page templates, the runner's records and the builder's imports. Plain functions; they touch
// only the file named.
//
// They throw server_fehler (frame/fehler.h; or std::filesystem::filesystem_error) with a
// message fit for the console; each caller reports that in its own way.
#pragma once

#include "frame/json.h"

#include <filesystem>
#include <string>
#include <string_view>

// The whole file's bytes. A folder or a missing file throws.
std::string datei_lesen(const std::filesystem::path& datei);

// Any JSON value from the text of a file named `name` (for messages). Throws for invalid UTF-8,
// a byte-order mark, invalid JSON.
json json_aus_text(std::string_view text, const std::string& name);

// Any JSON value from a UTF-8 file. Throws for invalid UTF-8, a byte-order mark, invalid JSON.
json json_datei_lesen(const std::filesystem::path& datei);

// A text would become a path in the system's narrow encoding, not as UTF-8: callers convert
// with pfad_aus_utf8 (frame/pfad.h).
std::string datei_lesen(const std::string&) = delete;
json json_datei_lesen(const std::string&) = delete;
