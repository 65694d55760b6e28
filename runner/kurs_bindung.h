// Whether a request from a course page belongs to the open course. A page sends the folder
// reference it was rendered for as "ordner"; when another course was opened in the meantime
// (another tab, the Back button) the request must not run or write anything there. A body
// without the key is taken as meant for the open course. Callers hold the runner-state mutex.
#pragma once

#include "frame/json.h"
#include "runner/state.h"

#include <httplib.h>

bool kurs_passt(const runner_zustand& z, const json& body);

// kurs_passt, answering status 409 with {"success": false, "fehler": ...} when it fails.
bool kurs_passt(const runner_zustand& z, const json& body, httplib::Response& res);
