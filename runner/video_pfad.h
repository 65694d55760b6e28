// Where a request path of the video route leads: the one piece of the route that decides which
// file of the user's disk may be sent, kept apart so it can be tested and fuzzed on its own.
// Reads the file system (it follows links to see where they end); no state, any thread.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

// The file below `vid` that `rel` (the percent-decoded request path without its leading "/")
// names, or nothing when it names none: an absolute path, a path that climbs out (with "/" or
// "\" as separator), a symbolic link that leads out, or anything but a regular file.
std::optional<std::filesystem::path> video_datei_finden(const std::filesystem::path& vid, const std::string& rel);
