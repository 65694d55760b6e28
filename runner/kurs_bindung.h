// Binding a request to the course its page was rendered for. The runner has one open course for
// every tab, so a tab that still shows an earlier course, or one the browser brought back from
// its history, would otherwise save into whichever course was opened last. The course page
// sends its folder reference as the body key "ordner" with every request that works on the
// open course; a request whose "ordner" names another course changes nothing and is answered
// 409. A body without the key is taken as before, so callers that never send it keep working.
//
// Both functions expect the caller to hold the runner-state mutex, from the check through the
// work it guards, so that no other tab can open a course in between.
#pragma once

#include "runner/runner_zustand.h"

#include <httplib.h>

// True when the open course is no longer in its folder as it was opened: its course file was
// written since (the builder exported the course again) or its database is gone (an export
// removes one the runner built). The page's course is then out of date, and opening the course
// again is the way on; a reset would build the database for tasks the course may no longer have.
// False while no course is open.
bool kurs_veraltet(const runner_zustand& z);

// True when `body` carries no "ordner" (or is no object), or when its "ordner" is the
// reference the open course was opened with.
bool kurs_passt(const runner_zustand& z, const json& body);

// Status 409 with {"success": false, "fehler": text} telling that another course was opened.
void kurs_gewechselt(httplib::Response& res);

// The folder reference of GET "/kurs?ordner=...", when it names a course folder of the base
// folder: a bare folder name, or, for a packaged macOS application, the base folder joined
// with one (the form the course list hands out there). Anything else ("..", a nested or an
// absolute path elsewhere) would let a link open and write into any folder of the machine.
bool ordner_ref_erlaubt(const plattform& p, const std::string& ref);
