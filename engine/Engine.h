#pragma once

#include <string>

namespace Vantor {

// Starts SDL and asks for double-buffered GL contexts. Call once, before any
// window exists. Always returns 0: if SDL cannot start, window creation is the
// first thing to fail and says so.
int initEngine();

// The one way the program ends on an unrecoverable condition (and at the end
// of a round): prints the fatal-error frame on standard output, waits for
// Enter unless standard input is at its end, shuts SDL down and exits with
// status 69.
[[noreturn]] void fatalExit(std::string message);

} // namespace Vantor
