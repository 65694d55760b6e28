// SQL text cut into tokens by SQLite's own tokenizer rules, with their byte ranges: names
// (plain, or quoted with "..", [..], `..`), string literals ('..' with '' inside), numbers,
// blobs (x'..'), parameters and operators, blanks and comments (-- to the end of the line,
// /* */ to its end or the text's end) skipped. The builder's check of a course's datasets makes
// its variants of a solution by replacing token ranges, so a keyword inside a string or a
// comment is never taken for one.
//
// A pure function on a text; safe from any thread.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

enum class token_art {
  name,          // a keyword or a name, unquoted: compared by `ist_wort`
  name_zitiert,  // "..", [..] or `..`: always a name
  text,          // '..'
  zahl,
  blob,          // x'..'
  parameter,     // ?, ?1, :a, @a, $a, #a
  zeichen,       // an operator or punctuation: ( ) , ; . + - * / % < <= > >= = == <> != || -> ->> & | ~ << >>
  unbekannt,     // what SQLite calls illegal: an unclosed quote, a lone "!"
};

struct sql_token {
  token_art art;
  std::size_t anfang, ende;  // bytes [anfang, ende) of the text
};

std::vector<sql_token> sql_tokens(std::string_view sql);

// Whether `t` is the unquoted word `wort` (upper-case ASCII), letter case ignored.
bool ist_wort(std::string_view sql, const sql_token& t, std::string_view wort);
// Whether `t` is the operator or punctuation `z`.
bool ist_zeichen(std::string_view sql, const sql_token& t, std::string_view z);
