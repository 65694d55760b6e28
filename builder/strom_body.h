// Request bodies too big to hold: the JSON body of the database and video saves, read as it
// arrives. Strings at chosen places (a database file's or a video's data URL) are not kept:
// each is decoded as a data URL straight into a temporary file beside its destination, and
// the body keeps a mark in its place. Everything else becomes an ordinary `json`.
//
// The body rules are those of every JSON route (415 for another media type, 400 for text that
// is not JSON, a byte-order mark included), checked on the whole body before the route acts.
// Peak memory stays a few megabytes whatever the size of the data URLs.
//
// Used under the builder state mutex by the save handlers; one body per request.
#pragma once

#include "builder/base64.h"
#include "frame/datei_ersetzen.h"
#include "frame/json.h"

#include <httplib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// One diverted string: what the route needs to know of it, and its decoded bytes on disk.
struct strom_wert {
  strom_wert() = default;
  strom_wert(const strom_wert&) = delete;
  strom_wert& operator=(const strom_wert&) = delete;
  ~strom_wert() = default;  // the temporary file goes with `datei` unless it was put in place

  size_t laenge = 0;         // bytes of the string's text
  bool hat_base64 = false;   // the text contains "base64"
  bool dekodiert = false;    // the payload decoded without fault
  std::string fehler;        // why it did not
  std::string schreibfehler; // why the temporary file could not be made or written

  // Puts the decoded bytes in place as `ziel` (through neue_datei::ersetzen). Throws on any
  // failure.
  void uebernehmen(const std::filesystem::path& ziel);

  // Filled while reading. Null once the file could not be made or written.
  std::unique_ptr<neue_datei> datei;
  bool geschrieben = false;  // bytes reached the file (a restart must then truncate it)
  data_url_dekodierer dekodierer;
};

struct strom_body {
  json wert;  // the body, with a mark for each diverted string
  std::vector<std::unique_ptr<strom_wert>> werte;
  std::string kennung;  // random, so that no text of the request can pass for a mark

  // The diverted string that `v` marks, or null when `v` is not a mark.
  strom_wert* strom(const json& v) const;
};

enum class body_lage { gelesen, falscher_medientyp, kein_json, abgebrochen };

// Reads the body. `pfad` names where strings are diverted: object keys, with "*" for any
// element of a list ({"base64"} or {"videos", "*", "base64"}). Temporary files go into
// `teil_ordner`; when they cannot be made there the bytes are still checked, and
// `schreibfehler` tells the route why it cannot write them. On anything but `gelesen` the
// answer status is set (415 or 400) and no temporary file remains.
//
// The pieces the server hands over are gathered into blocks of at least `block` bytes, which a
// second thread decodes while the next ones arrive (tests pass tiny blocks, so that every state
// of the reader meets a block boundary).
body_lage strom_body_lesen(const httplib::Request& req, const httplib::ContentReader& leser,
                           const std::vector<std::string>& pfad, const std::filesystem::path& teil_ordner,
                           strom_body& body, httplib::Response& res, size_t block = 1 << 20);
