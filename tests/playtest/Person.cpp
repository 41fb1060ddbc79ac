#include "playtest/Person.h"

#include "game/Level.h"
#include "game/VectorMath.h"
#include "support/GameInspector.h"
#include "support/InputEvents.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>

namespace {
const SDL_Keycode MOVE_KEYS[4] = {SDLK_w, SDLK_a, SDLK_s, SDLK_d};
const SDL_Keycode GUN_KEYS[4] = {SDLK_1, SDLK_2, SDLK_3, SDLK_4};
} // namespace

using testsupport::pushKey;

// The rings hold the frames from the oldest snapshot still recalled to now.
Person::Person(const TownMap& town, std::uint32_t seed, const PersonProfile& profile)
    : town(town), profile(profile), random(seed),
      seen(static_cast<std::size_t>(profile.reactionFrames) + 2),
      heldMoves(seen.size(), glm::ivec2(0)) {}

std::size_t Person::slot(long frame) const {
    return static_cast<std::size_t>(frame) % seen.size();
}

void Person::see(GameInspector& game, long frame) {
    const Vantor::OrthoCamera& camera = game.camera();
    // The view rectangle in world units: the window's corners through the camera.
    const glm::vec2 low = camera.screenToWorld(glm::vec2(0.0f, WINDOW_HEIGHT));
    const glm::vec2 high = camera.screenToWorld(glm::vec2(WINDOW_WIDTH, 0.0f));
    const auto inView = [&](glm::vec2 point) {
        return point.x >= low.x && point.x <= high.x && point.y >= low.y && point.y <= high.y;
    };

    Snapshot& snapshot = seen[slot(frame)];
    snapshot.frame = frame;
    snapshot.playerCentre = game.player()->getCentre();
    snapshot.playerSpeed = game.player()->getSpeed(); // it sees itself walk
    snapshot.zombies.clear();
    snapshot.humans.clear();
    snapshot.potions.clear();
    for (const Zombie* zombie : game.zombies()) {
        if (inView(zombie->getCentre())) {
            snapshot.zombies.push_back(zombie->getCentre());
        }
    }
    for (std::size_t i = 1; i < game.humans().size(); ++i) {
        if (inView(game.humans()[i]->getCentre())) {
            snapshot.humans.push_back(game.humans()[i]->getCentre());
        }
    }
    for (const Potion& potion : game.potions()) {
        if (inView(potion.getPosition())) {
            snapshot.potions.push_back(potion.getPosition());
        }
    }
}

const Snapshot* Person::recall(long frame) const {
    // Frames old+1 to frame-1 have run since this one ended.
    const long old = frame - profile.reactionFrames - 1;
    if (old < 0) {
        return nullptr;
    }
    const Snapshot& snapshot = seen[slot(old)];
    return snapshot.frame == old ? &snapshot : nullptr;
}

glm::vec2 Person::reckonCentre(const Snapshot& snapshot, long frame) const {
    glm::vec2 centre = snapshot.playerCentre;
    for (long f = snapshot.frame + 1; f < frame; ++f) {
        const glm::ivec2 move = heldMoves[slot(f)];
        if (move != glm::ivec2(0)) {
            centre = town.walk(centre, glm::vec2(move), snapshot.playerSpeed, 1);
        }
    }
    return centre;
}

void Person::act(const Intent& intent, glm::vec2 centre, long frame) {
    // w, a, s, d: one key per axis at most, so eight directions.
    const bool wanted[4] = {intent.moveY > 0, intent.moveX < 0, intent.moveY<0, intent.moveX> 0};
    for (int i = 0; i < 4; ++i) {
        setKey(i, wanted[i]);
    }
    heldMoves[slot(frame)] = glm::ivec2(intent.moveX, intent.moveY);

    // A gun key is pressed for one frame, and at most once a second.
    if (gunKeyHeld >= 0) {
        pushKey(GUN_KEYS[gunKeyHeld], false);
        gunKeyHeld = -1;
    } else if (intent.gun >= 0 && intent.gun != gunInHand &&
               frame - lastGunFrame >= GUN_CHANGE_FRAMES) {
        pushKey(GUN_KEYS[intent.gun], true);
        gunKeyHeld = intent.gun;
        gunInHand = intent.gun;
        lastGunFrame = frame;
    }

    movePointer(intent, centre, frame);

    if (intent.fire != buttonDown) {
        buttonDown = intent.fire;
        testsupport::pushLeftButton(buttonDown);
    }
}

void Person::setKey(int keyIndex, bool down) {
    if (keysDown[keyIndex] != down) {
        keysDown[keyIndex] = down;
        pushKey(MOVE_KEYS[keyIndex], down);
    }
}

// The pointer heads for where the aim point is drawn, turned by the aim
// error, and covers at most the profile's pixels a second, spread evenly
// over the frames.
void Person::movePointer(const Intent& intent, glm::vec2 centre, long frame) {
    if (frame % AIM_ERROR_FRAMES == 0) {
        std::uniform_real_distribution<float> error(-profile.aimErrorDegrees,
                                                    profile.aimErrorDegrees);
        aimError = error(random);
    }
    if (!intent.aim) {
        return;
    }
    const glm::vec2 offset = intent.aimAt - centre;
    if (glm::dot(offset, offset) < 1.0f) {
        return;
    }
    const glm::vec2 turned = rotateDegrees(offset, aimError);
    // At zoom 1 the camera sits on the player's lower-left corner, which is
    // drawn at the window's centre; window y grows downward.
    const glm::vec2 drawnCentre(WINDOW_WIDTH / 2 + AGENT_HALF_SIZE,
                                WINDOW_HEIGHT / 2 - AGENT_HALF_SIZE);
    glm::vec2 target = drawnCentre + glm::vec2(turned.x, -turned.y);
    target.x = std::clamp(target.x, 0.0f, WINDOW_WIDTH - 1.0f);
    target.y = std::clamp(target.y, 0.0f, WINDOW_HEIGHT - 1.0f);

    const float perFrame = profile.pointerPixelsPerSecond / FRAMES_PER_SECOND;
    const glm::vec2 step = target - pointer;
    const float length = glm::length(step);
    pointer = length <= perFrame ? target : pointer + step * (perFrame / length);
    testsupport::pushPointer(static_cast<int>(std::lround(pointer.x)),
                             static_cast<int>(std::lround(pointer.y)));
}
