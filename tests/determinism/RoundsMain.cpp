// gravenfold_rounds: one round of the default town with scripted input, for
// the determinism check (tools/check-determinism.sh), which runs it on Linux,
// in WebAssembly and on Windows under Wine and compares what they print.
//
//   gravenfold_rounds SEED [FRAMES]
//
// Run from a folder holding Levels/ and Textures/. The calendar time is
// pinned to SEED and moves on one second every 144 frames, as in a round
// played at full pace. The scripted player walks to the nearest potion (away
// from a zombie that comes close), aims at the nearest zombie, fires while
// one is in range and takes the next gun every 400 frames, all through SDL
// events and the game's own event pump. Every frame's world is fed to one
// digest. When the round ends (victory, defeat, or FRAMES frames, 3,000 by
// default), it prints
//
//   seed SEED frames N digest HEX
//
// N being the frames run. Victory and defeat end the process inside the
// game, so the line is printed at the process's end then.
#define SDL_MAIN_HANDLED

#include "support/HeadlessRound.h"
#include "support/InputEvents.h"
#include "support/WorldDigest.h"

#include <SDL2/SDL.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>

using testsupport::HeadlessRound;

namespace {
constexpr int GUN_EVERY = 400;
constexpr float FIRE_RANGE = 600.0f;
constexpr float FLEE_RANGE = 220.0f;

void report(std::uint32_t seed, long frames, const testsupport::WorldDigest& digest) {
    std::printf("seed %" PRIu32 " frames %ld digest %016" PRIx64 "\n", seed, frames,
                digest.value());
    std::fflush(stdout);
}

glm::vec2 centreOf(glm::vec2 position) {
    return position + glm::vec2(AGENT_HALF_SIZE);
}

// The nearest zombie's centre, or false when there is none.
bool nearestZombie(GameInspector& world, glm::vec2 from, glm::vec2& found) {
    float best = 0.0f;
    bool any = false;
    for (const Zombie* zombie : world.zombies()) {
        const glm::vec2 at = centreOf(zombie->getPosition());
        const float distance = glm::length(at - from);
        if (!any || distance < best) {
            best = distance;
            found = at;
            any = true;
        }
    }
    return any;
}

glm::vec2 nearestPotion(GameInspector& world, glm::vec2 from) {
    glm::vec2 found = world.potions()[0].getPosition();
    for (const Potion& potion : world.potions()) {
        if (glm::length(potion.getPosition() - from) < glm::length(found - from)) {
            found = potion.getPosition();
        }
    }
    return found;
}

// The events a player would make before this frame.
void script(GameInspector& world, long frame) {
    const glm::vec2 me = centreOf(world.player()->getPosition());
    glm::vec2 zombie(0.0f);
    const bool seesZombie = nearestZombie(world, me, zombie);
    const float zombieDistance = seesZombie ? glm::length(zombie - me) : 0.0f;

    glm::vec2 towards = nearestPotion(world, me) - me;
    if (seesZombie && zombieDistance < FLEE_RANGE) {
        towards = me - zombie;
    }
    testsupport::pushKey(SDLK_d, towards.x > 8.0f);
    testsupport::pushKey(SDLK_a, towards.x < -8.0f);
    testsupport::pushKey(SDLK_w, towards.y > 8.0f);
    testsupport::pushKey(SDLK_s, towards.y < -8.0f);

    const SDL_Keycode gun = SDLK_1 + static_cast<int>((frame / GUN_EVERY) % 4);
    testsupport::pushKey(gun, frame % GUN_EVERY == 0);

    if (seesZombie) {
        // The camera is centred on the player's position, the lower-left
        // corner of its box, at zoom 1.
        const glm::vec2 camera = world.player()->getPosition();
        testsupport::pushPointer(
            static_cast<int>(zombie.x - camera.x) + HeadlessRound::WINDOW_WIDTH / 2,
            HeadlessRound::WINDOW_HEIGHT / 2 - static_cast<int>(zombie.y - camera.y));
    }
    testsupport::pushLeftButton(seesZombie && zombieDistance < FIRE_RANGE);
}
} // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: gravenfold_rounds SEED [FRAMES]\n");
        return 2;
    }
    const auto seed = static_cast<std::uint32_t>(std::strtoul(argv[1], nullptr, 10));
    const long frames = argc == 3 ? std::strtol(argv[2], nullptr, 10) : 3000;

    testsupport::RoundSetup setup;
    setup.seed = seed;
    HeadlessRound round(setup);
    testsupport::WorldDigest digest;
    round.atProcessEnd([&](GameInspector&) { report(seed, round.framesPlayed(), digest); });

    while (round.framesPlayed() < frames) {
        script(round.game(), round.framesPlayed());
        round.playFrame();
        testsupport::addWorld(digest, round.game());
    }
    report(seed, round.framesPlayed(), digest);
    return 0;
}
