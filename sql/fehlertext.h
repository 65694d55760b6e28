// Error texts of the SQL statement runner: the error class named after SQLite's primary result
// code, and the failure's message as a quoted literal, e.g. OperationalError('no such table: t').
// The quoting is the one learners meet in the course page: single quotes unless the message
// holds a single quote and no double quote, backslashes doubled, \t \n \r, and \x, \u or \U
// escapes for every character that Unicode does not class as printable.
// Pure functions; safe from any thread.
#pragma once

#include <string>
#include <string_view>

// The error class for a result code; only its primary part (the low eight bits) counts.
std::string_view fehlerklasse(int sqlite_code);

// The message as a quoted literal, quotes included.
std::string meldung_zitieren(std::string_view meldung);

// klasse + "(" + quoted message + ")".
std::string fehlertext(std::string_view klasse, std::string_view meldung);
std::string fehlertext(int sqlite_code, std::string_view meldung);

// Printable in the sense of the quoting: not in the categories Cc, Cf, Cs, Co, Cn, Zl, Zp, Zs,
// the blank U+0020 excepted.
bool druckbar(char32_t cp);
