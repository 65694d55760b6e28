// A course folder that a page sends as its files, for "Kursordner importieren" with a zip: the
// page reads the archive (web/zip_lesen.js) and sends every file of it; both programs' routes
// POST "/kurs-importieren" write them here into a new folder of the base folder. The body, of
// media type application/octet-stream (binaer_medientyp, frame/server.h; another site's page
// cannot send it without asking first), is a row of files, each as: the length of its name (4 bytes, little-endian), the name
// (UTF-8, parts separated by "/"), the length of its bytes (8 bytes, little-endian), the bytes.
// A name ending in "/" is a folder and has no bytes.
//
// The first part of every name is the course folder, the same for all. Every part must be a
// name that stays in its folder and that every system can hold, by the rules of today's
// course names (frame/dateiname.h); one name twice is refused too. The
// files go into a hidden folder of the base folder first, which becomes the course folder
// only when the whole body is in and holds exactly one course file; a folder of that name that
// is already there is never replaced, so no learner's progress is lost to an import. Anything
// refused or broken off leaves nothing behind. Needs no program state; runs on the calling
// request's thread.
#pragma once

#include "frame/konsole.h"
#include "frame/plattform.h"

#include <httplib.h>

// Reads the body through `leser` and answers {"success": true, "ordner": name} or
// {"success": false, "fehler": text} with a console line saying why.
void ordner_einlesen(const plattform& p, konsole& aus, httplib::Response& res, const httplib::ContentReader& leser);
