#pragma once

#include "support/GameInspector.h"

#include <cstdint>
#include <functional>
#include <string>

namespace testsupport {

// How a round is set up.
struct RoundSetup {
    // The calendar's whole seconds, from which every random engine of the
    // game is seeded: the world, the humans' walks, every shot and potion.
    std::uint32_t seed = 0;
    // Moving, the calendar goes on a second every 144 frames, as in a round
    // played at full pace; otherwise it stays at `seed` for the whole round,
    // as the end-to-end harness freezes it.
    bool calendarMoves = true;
    // Drawn: the game's own start-up (its window, shown, and its shaders),
    // and every frame drawn and swapped. Otherwise a hidden window holds the
    // GL context the level's textures need, the camera is sized to the
    // window the game would have, and nothing is drawn.
    bool drawn = false;
    // Where the game reads Levels/level1.txt and the folders beside it (it
    // reads them relative to the working directory, which becomes this one);
    // empty for the working directory as it is.
    std::string folder;
};

// A round of the real Game played by a program instead of the game's own
// loop: the determinism rounds, the fixture proof, the playtester and the
// soak. It sets the game up with the calendar pinned, plays the frame's
// steps in the game's order without the frame limiter's sleep, and gives
// the program the game at the process's end, which victory and defeat bring
// about inside a frame. One round per process.
class HeadlessRound {
public:
    static constexpr int WINDOW_WIDTH = 1024;
    static constexpr int WINDOW_HEIGHT = 768;
    static constexpr int FRAMES_PER_SECOND = 144;

    explicit HeadlessRound(const RoundSetup& setup);
    ~HeadlessRound();
    HeadlessRound(const HeadlessRound&) = delete;
    HeadlessRound& operator=(const HeadlessRound&) = delete;

    GameInspector& game() { return inspector; }
    // Frames played to their end: inside the frame that ends the process,
    // that frame's number.
    long framesPlayed() const { return frames; }

    // The next frame: the victory test, the event pump, the agents, the
    // bullets, the potions and the camera, then the drawing and the swap
    // when the round is drawn.
    void playFrame();

    // `handler` runs once with the game when the process ends while the
    // round lives. Victory and defeat end it inside a frame through exit(),
    // which unwinds nothing, so the last counters can be read only then.
    void atProcessEnd(std::function<void(GameInspector&)> handler);

private:
    static void endProcess();

    const RoundSetup setup;
    Game world;
    GameInspector inspector{world};
    long frames = 0;
    std::function<void(GameInspector&)> onProcessEnd;
};

} // namespace testsupport
