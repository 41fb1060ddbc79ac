#pragma once

#include <benchmark/benchmark.h>

#include <string>

class Level;

namespace bench {

// The sprite benchmarks: the same scene through our batcher, SDL_Renderer
// and SFML, each in its own window; and the batcher's CPU side alone.
void registerSpriteBenchmarks();

// stepAgents, stepBullets and stepPotions on the default level, and on a
// large generated town for the big crowds.
void registerRulesBenchmarks();

// The default level's whole frame against an empty one, over `frames`
// frames each; and `startUpRuns` start-ups of a fresh process.
void registerFrameBenchmarks(int frames, int startUpRuns);

// The large generated town of the big crowds (tests/support/HordeTown.h),
// 180 x 160 tiles with about 26,000 floor tiles, loaded through a temporary
// file. Needs a current GL context; the caller owns it.
Level* loadHordeTown();

// Hides the sprite benchmarks' windows, so that none covers the game's.
void hideSpriteWindows();

// The child processes of the start-up benchmarks: STARTUP_GAME starts the
// game, STARTUP_EMPTY only SDL and the window; each shows its first frame,
// says so on standard output and ends.
constexpr const char* STARTUP_GAME = "--startup-child";
constexpr const char* STARTUP_EMPTY = "--startup-child-empty";
int runStartUpChild(const std::string& mode);

} // namespace bench
