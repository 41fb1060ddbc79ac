/*
 * Sets up a game under a pinned calendar, then steps it frame by frame, either through the game's
 * own frame or through the same rules called one by one with no drawing. A static pointer leads
 * from process exit back to the live round and its handler.
 */
#include "support/HeadlessRound.h"

#include "game/TimeSeed.h"
#include "support/GLContext.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <utility>

namespace testsupport {

namespace {
// The round whose handler the exit handler calls: exit() reaches nothing else.
HeadlessRound* endingRound = nullptr;
} // namespace

HeadlessRound::HeadlessRound(const RoundSetup& setup) : setup(setup) {
    if (!setup.folder.empty()) {
        std::error_code error;
        std::filesystem::current_path(setup.folder, error);
        if (error) {
            std::fprintf(stderr, "cannot play in %s: %s\n", setup.folder.c_str(),
                         error.message().c_str());
            std::exit(3);
        }
    }
    // Must come before the world is populated, which already draws on the seed.
    pinTimeSeed(setup.seed);
    if (setup.drawn) {
        inspector.startUp();
    } else {
        ensureGLContext();
        inspector.camera().init(WINDOW_WIDTH, WINDOW_HEIGHT);
        inspector.populateWorld();
    }
}

HeadlessRound::~HeadlessRound() {
    if (endingRound == this) {
        endingRound = nullptr;
    }
}

void HeadlessRound::playFrame() {
    if (setup.calendarMoves) {
        // Integer division keeps the second whole: frames 0 to 143 play at seed, frame 144 at seed
        // + 1.
        pinTimeSeed(setup.seed + static_cast<std::uint32_t>(frames / FRAMES_PER_SECOND));
    }
    if (setup.drawn) {
        inspector.runFrame();
    } else {
        inspector.testVictory();
        inspector.pumpEvents();
        inspector.stepAgents();
        inspector.stepBullets();
        inspector.stepPotions();
        inspector.camera().moveTo(inspector.player()->getPosition());
        inspector.camera().update();
    }
    ++frames;
}

void HeadlessRound::atProcessEnd(std::function<void(GameInspector&)> handler) {
    static bool registered = false;
    if (!registered) {
        // An atexit registration cannot be withdrawn, so there is one for the process, and
        // endingRound decides whether it does anything.
        std::atexit(endProcess);
        registered = true;
    }
    onProcessEnd = std::move(handler);
    endingRound = this;
}

void HeadlessRound::endProcess() {
    HeadlessRound* round = endingRound;
    endingRound = nullptr; // once
    if (round != nullptr && round->onProcessEnd) {
        round->onProcessEnd(round->inspector);
    }
}

} // namespace testsupport
