#pragma once

#include "../game/ScratchWorld.h"
#include "engine/ControllerAdapter.h"
#include "playtest/Person.h"
#include "playtest/PersonLimits.h"
#include "playtest/Thumbs.h"

#include <SDL2/SDL.h>

#include <memory>
#include <utility>
#include <vector>

namespace handstest {

// An event that reached SDL's queue from the hands, with the frame it was
// made before.
struct Pushed {
    long frame;
    SDL_Event event;
};

enum class Hand { KeysAndMouse, Controller };

// A person's hands of either kind behind one face, for the limits both keep.
// The controller's are read at each frame's end by an adapter of their own,
// as the game's window reads them.
class EitherHand {
public:
    EitherHand(Hand kind, const TownMap& town, std::uint32_t seed, const PersonProfile& profile);

    void see(GameInspector& game, long frame);
    const Snapshot* recall(long frame) const;
    // Before frame `frame` and through its end: whatever reaches the game
    // from it is in SDL's queue afterwards.
    void act(const Intent& intent, glm::vec2 centre, long frame);

private:
    std::unique_ptr<Person> person;
    std::unique_ptr<Thumbs> thumbs;
    std::unique_ptr<Vantor::ControllerAdapter> adapter;
};

// The playtester's hands on a scratch world whose camera is as in a round
// (the 1024 x 768 window on the player, zoom 1), with what they push into
// SDL's queue kept frame by frame.
class HandsFixture : public gametest::ScratchWorld {
protected:
    void SetUp() override;
    void TearDown() override;

    // Everything in SDL's queue, as frame `frame`'s events; a controller's
    // own device events, which the game reads only through the adapter, are
    // left out.
    void collect(long frame);

    glm::vec2 playerCentre() { return world.player()->getCentre(); }

    // The bearing of each pushed pointer position from where the player's
    // centre is drawn, in world degrees, with its frame.
    std::vector<std::pair<long, float>> bearings() const;

    std::vector<Pushed> pushed;
};

Intent aimingAt(glm::vec2 point);

// `count` wishes drawn at random, all of them: walking in every direction
// or not, firing, aiming round `centre`, any gun or none.
std::vector<Intent> randomIntents(glm::vec2 centre, std::size_t count);

} // namespace handstest
