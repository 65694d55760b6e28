// Names that come from outside (a request, a course file) and become file or folder names.
// Both programs take such a name only as one plain entry directly inside the folder it belongs
// to, so a course folder received from someone else, or a request from a page, can never
// reach another file of the machine. Plain functions, safe from any thread.
#pragma once

#include <string>
#include <string_view>

// True when `name` is one path component: not empty, not "." or "..", without "/" or "\"
// and without NUL (which would cut the name short inside the system); with `system`
// "windows" also without ":", which opens a drive part or an alternate data stream there.
bool einzelner_name(std::string_view name, const std::string& system);
