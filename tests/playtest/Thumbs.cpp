#include "playtest/Thumbs.h"

#include <cmath>
#include <string>

namespace {
constexpr int FULL = 32767;
const SDL_GameControllerButton GUN_BUTTONS[4] = {SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLER_BUTTON_B,
                                                 SDL_CONTROLLER_BUTTON_X, SDL_CONTROLLER_BUTTON_Y};
constexpr float DEGREES = 57.29578f;

// The stick's value for a unit vector's component, world y up made stick y down.
int stickValue(float component) {
    return static_cast<int>(std::lround(component * FULL));
}
} // namespace

const ThumbProfile& thumbsFor(const PersonProfile& person) {
    return std::string(person.name) == CASUAL_THUMBS.name ? CASUAL_THUMBS : EXPERT_THUMBS;
}

// The ring holds the frames from the oldest snapshot still recalled to the
// frame after the next.
Thumbs::Thumbs(const TownMap& town, std::uint32_t seed, const PersonProfile& profile)
    : town(town), profile(profile), thumbs(thumbsFor(profile)), eyes(town, seed, profile),
      random(seed), walked(static_cast<std::size_t>(profile.reactionFrames) + 3, glm::ivec2(0)) {}

std::size_t Thumbs::slot(long frame) const {
    return static_cast<std::size_t>(frame) % walked.size();
}

glm::vec2 Thumbs::reckonCentre(const Snapshot& snapshot, long frame) const {
    glm::vec2 centre = snapshot.playerCentre;
    for (long f = snapshot.frame + 1; f < frame; ++f) {
        const glm::ivec2 move = walked[slot(f)];
        if (move != glm::ivec2(0)) {
            centre = town.walk(centre, glm::vec2(move), snapshot.playerSpeed, 1);
        }
    }
    return centre;
}

void Thumbs::act(const Intent& intent, glm::vec2 centre, long frame) {
    // The left stick fully one way, or at rest: eight directions, as the
    // adapter cuts them.
    glm::vec2 walk(static_cast<float>(intent.moveX), static_cast<float>(intent.moveY));
    if (walk != glm::vec2(0.0f)) {
        walk = glm::normalize(walk);
    }
    pad.setAxis(SDL_CONTROLLER_AXIS_LEFTX, stickValue(walk.x));
    pad.setAxis(SDL_CONTROLLER_AXIS_LEFTY, stickValue(-walk.y));
    // The game walks this way from the next frame on; the frame just coming
    // walks as set before it.
    walked[slot(frame + 1)] = glm::ivec2(intent.moveX, intent.moveY);

    // A gun button is pressed for one frame, and at most once a second.
    if (gunButtonHeld >= 0) {
        pad.setButton(GUN_BUTTONS[gunButtonHeld], false);
        gunButtonHeld = -1;
    } else if (intent.gun >= 0 && intent.gun != gunInHand &&
               frame - lastGunFrame >= GUN_CHANGE_FRAMES) {
        pad.setButton(GUN_BUTTONS[intent.gun], true);
        gunButtonHeld = intent.gun;
        gunInHand = intent.gun;
        lastGunFrame = frame;
    }

    aim(intent, centre, frame);
    pad.setAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, intent.fire ? FULL : 0);
}

// The right stick swings towards the aim, turned by the aim error, at most
// the thumb's degrees a second, and rests when there is nothing to aim at.
void Thumbs::aim(const Intent& intent, glm::vec2 centre, long frame) {
    if (frame % AIM_ERROR_FRAMES == 0) {
        std::uniform_real_distribution<float> error(-profile.aimErrorDegrees,
                                                    profile.aimErrorDegrees);
        aimError = error(random);
    }
    const glm::vec2 offset = intent.aimAt - centre;
    if (!intent.aim || glm::dot(offset, offset) < 1.0f) {
        pad.setAxis(SDL_CONTROLLER_AXIS_RIGHTX, 0);
        pad.setAxis(SDL_CONTROLLER_AXIS_RIGHTY, 0);
        return;
    }
    const float wanted = std::atan2(offset.y, offset.x) * DEGREES + aimError;
    const float turn = std::remainder(wanted - stickDegrees, 360.0f);
    const float perFrame = thumbs.turnDegreesPerSecond / FRAMES_PER_SECOND;
    stickDegrees += std::fabs(turn) <= perFrame ? turn : std::copysign(perFrame, turn);
    stickDegrees = std::remainder(stickDegrees, 360.0f);
    const float r = stickDegrees / DEGREES;
    pad.setAxis(SDL_CONTROLLER_AXIS_RIGHTX, stickValue(std::cos(r)));
    pad.setAxis(SDL_CONTROLLER_AXIS_RIGHTY, stickValue(-std::sin(r)));
}
