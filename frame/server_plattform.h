// What start-up and stop do differently on each system; server_posix.cpp and
// server_windows.cpp implement it, server.cpp uses it. Called from the start-up loop only.
#pragma once

#include "frame/http_server.h"

#include <chrono>

// Before any thread starts: how the console is written, and how an interrupt will arrive.
void prozess_vorbereiten();

// Serves on the bound server until the console interrupts it (Ctrl+C, or a termination
// request); true after a normal stop. The process ends within `stopp_frist` of the request
// (see `ende_nach`).
bool bedienen_bis_stopp(http_server& srv);

// How long a stop may wait for the requests still in flight.
inline constexpr std::chrono::milliseconds stopp_frist{500};

// Called on a stop request, before the server is stopped: ends the process with the status of a
// normal stop once `frist` has passed, unless it has ended by then (server.cpp).
void ende_nach(std::chrono::milliseconds frist);
