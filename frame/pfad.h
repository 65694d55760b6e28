// Paths and the UTF-8 texts that name them. Course folders, file names from requests and
// course files, and messages are UTF-8 text; a std::filesystem::path built from a plain
// std::string takes its bytes in the system's narrow encoding, which on Windows is not UTF-8
// (a folder "Übung-SQL" then turns into "Ãœbung-SQL"). Every conversion between the two goes
// through these functions. Pure; safe from any thread.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

std::filesystem::path pfad_aus_utf8(std::string_view text);
std::string utf8_aus_pfad(const std::filesystem::path& pfad);

// fopen for a path of any letters; with `alt`, reopens that stream on the path (freopen).
std::FILE* datei_oeffnen(const std::filesystem::path& pfad, const char* modus, std::FILE* alt = nullptr);
