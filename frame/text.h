// Small text helpers shared by both programs: UTF-8 decoding and validation, Unicode white
// space, the line end of a system, random names, durations in words. Safe from any thread.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

// Reads one UTF-8 sequence at `pos`. Returns its length in bytes and sets `cp`, or returns 0
// for a byte that starts no valid sequence (overlong forms, surrogates and values beyond
// U+10FFFF count as invalid).
size_t utf8_zeichen_lesen(std::string_view text, size_t pos, char32_t& cp);
bool utf8_gueltig(std::string_view text);
size_t utf8_laenge(std::string_view text);  // in code points; text must be valid UTF-8
void utf8_anhaengen(std::string& aus, char32_t cp);
// True for the code points that Unicode classes as white space.
bool ist_leerraum(char32_t cp);
// Removes Unicode white space at both ends.
std::string_view leerraum_entfernen(std::string_view text);

std::string zeilenende(const std::string& system);  // "\r\n" for "windows", else "\n"
std::string klein(std::string_view text);             // ASCII letters to lower case
bool endet_mit(std::string_view text, std::string_view ende);
// 32 lower-case hex digits from the system's random source, for names and marks that nothing
// else may hit by chance.
std::string zufall_hex();
// A bound in German words for messages: "10 Sekunden", "1 Sekunde", "200 Millisekunden".
std::string dauer_text(std::chrono::milliseconds d);
