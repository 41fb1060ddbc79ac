/*
 * Lets one test drive the game through either keys and mouse or a controller, and records the SDL
 * events that result. EitherHand forwards each call to the one kind of hand it was built with. The
 * fixture starts with an empty event queue; collect, called with the current frame, moves what has
 * been queued into `pushed`, and bearings later reads the mouse motions from there as angles.
 */
#include "playtest/HandsFixture.h"

#include "support/VirtualController.h"

#include <cmath>
#include <random>

namespace handstest {

namespace {
// Where the player's centre is drawn in the 1024 x 768 window at zoom 1: the
// camera centres its lower-left corner.
const glm::vec2 DRAWN_CENTRE(512 + 30, 384 - 30);
constexpr float PI = 3.14159265f;
} // namespace

// Exactly one of `person` and `thumbs` is set, and the other methods choose by testing `person`
// alone. The adapter exists only together with `thumbs`.
EitherHand::EitherHand(Hand kind, const TownMap& town, std::uint32_t seed,
                       const PersonProfile& profile) {
    if (kind == Hand::KeysAndMouse) {
        person = std::make_unique<Person>(town, seed, profile);
    } else {
        thumbs = std::make_unique<Thumbs>(town, seed, profile);
        adapter = std::make_unique<Vantor::ControllerAdapter>();
    }
}

void EitherHand::see(GameInspector& game, long frame) {
    if (person != nullptr) {
        person->see(game, frame);
    } else {
        thumbs->see(game, frame);
    }
}

const Snapshot* EitherHand::recall(long frame) const {
    return person != nullptr ? person->recall(frame) : thumbs->recall(frame);
}

void EitherHand::act(const Intent& intent, glm::vec2 centre, long frame) {
    if (person != nullptr) {
        person->act(intent, centre, frame);
        return;
    }
    thumbs->act(intent, centre, frame);
    // Runs after the thumbs have acted, so it works on this frame's input. The time comes from the
    // frame number and not from a clock: at 60 frames a second, frame 90 is 1500 ms however fast
    // the test runs.
    adapter->update(static_cast<Uint32>(frame * 1000 / FRAMES_PER_SECOND),
                    glm::ivec2(WINDOW_WIDTH, WINDOW_HEIGHT), 0);
}

void HandsFixture::SetUp() {
    testsupport::readControllersInBackground();
    ScratchWorld::SetUp();
    world.camera().init(WINDOW_WIDTH, WINDOW_HEIGHT);
    world.camera().moveTo(world.player()->getPosition());
    world.camera().update();
    // Flushing removes only what is already queued, so pending system events are pumped in first
    // and thrown away with the rest.
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

void HandsFixture::TearDown() {
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

void HandsFixture::collect(long frame) {
    SDL_Event event;
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
        // This range takes in SDL's joystick and game controller events. They are removed from the
        // queue like the others but not recorded.
        const bool device = event.type >= SDL_JOYAXISMOTION && event.type < SDL_FINGERDOWN;
        if (!device) {
            pushed.push_back({frame, event});
        }
    }
}

std::vector<std::pair<long, float>> HandsFixture::bearings() const {
    std::vector<std::pair<long, float>> found;
    for (const Pushed& p : pushed) {
        if (p.event.type == SDL_MOUSEMOTION) {
            // Window y grows downwards, so it is subtracted the other way round to make up
            // positive. With the centre at (542, 354), a motion to (542, 254) gives (0, 100), a
            // bearing of 90 degrees.
            const glm::vec2 at(p.event.motion.x - DRAWN_CENTRE.x,
                               DRAWN_CENTRE.y - p.event.motion.y);
            found.emplace_back(p.frame, std::atan2(at.y, at.x) * 180.0f / PI);
        }
    }
    return found;
}

Intent aimingAt(glm::vec2 point) {
    Intent intent;
    intent.aim = true;
    intent.aimAt = point;
    return intent;
}

std::vector<Intent> randomIntents(glm::vec2 centre, std::size_t count) {
    // The fixed seed gives the same intents on every run; adding or reordering a draw below
    // changes all that follow it.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> axis(-1, 1);
    std::uniform_int_distribution<int> gun(-1, 3);
    std::uniform_int_distribution<int> coin(0, 1);
    std::uniform_real_distribution<float> place(-600.0f, 600.0f);
    std::vector<Intent> intents(count);
    for (Intent& intent : intents) {
        intent.moveX = axis(random);
        intent.moveY = axis(random);
        intent.fire = coin(random) == 1;
        intent.aim = coin(random) == 1;
        // Drawn one after the other: the order of a call's arguments is the compiler's.
        const float x = place(random);
        const float y = place(random);
        intent.aimAt = centre + glm::vec2(x, y);
        intent.gun = gun(random);
    }
    return intents;
}

} // namespace handstest
