#pragma once

#include "support/VirtualController.h"

#include <cstdio>
#include <memory>
#include <string>

namespace testsupport {

// Virtual controllers played by a test from outside the process: the test
// appends lines to a text file, and apply() carries out every whole line
// added since its last call, in order. The lines:
//
//   plug N                  plugs in controller N (0 to 3)
//   unplug N                unplugs it
//   axis N NAME VALUE       NAME as SDL names axes: leftx, lefty, rightx,
//                           righty (-32768 to 32767, y down), lefttrigger,
//                           righttrigger (0 to 32767)
//   button N NAME 0|1       NAME as SDL names buttons: a, b, x, y, back,
//                           start, leftshoulder, rightshoulder, dpup, ...
//
// A line it cannot read ends the process (status 3), so that a test never
// plays on after a typo.
//
// report() tells the test how far the game has got: it writes, in the file
// named like the script with ".played" added, one line of two numbers, the
// lines run so far (empty lines not counted) and the frames shown so far,
// "3 1270". A line run after frame F is read by frame F + 1, so once the
// frames pass the count the report gave with the line, a frame has seen it.
class ControllerScript {
public:
    static constexpr int SLOTS = 4;

    explicit ControllerScript(const std::string& path);

    void apply();
    void report(long frames) const;

private:
    bool readMore();
    void run(const std::string& line);
    VirtualController& slot(int n, const std::string& line);

    std::string path;
    long offset = 0;    // bytes of the file read so far
    std::string unread; // read, not yet run: the start of a line still being written
    long linesRun = 0;
    std::unique_ptr<VirtualController> pads[SLOTS];
};

// A game played from the script that GRAVENFOLD_CONTROLLER_SCRIPT names, by
// a shim that steps in at two of the game's calls into SDL, so that
// everything happens on the game's own thread (nothing without the
// variable):
// - right after SDL_Init: the script's first lines, controllers plugged in
//   before the round;
// - right after each buffer swap, just before the engine's controller adapter
//   reads the controllers for the next frame: what was added since.
// Each time, it then writes the report.
void scriptAfterInit();
void scriptAfterSwap();

} // namespace testsupport
