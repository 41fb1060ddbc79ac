#include "game/Human.h"

#include "game/TimeSeed.h"
#include "game/UniformReal.h"
#include "game/VectorMath.h"

#include <random>

namespace {
constexpr int FRAMES_BETWEEN_TURNS = 20; // the counter runs 0..20: a turn every 21st frame
constexpr float MAX_TURN_DEGREES = 40.0f;

// Shared by all humans and seeded on first use: one engine for the initial
// directions, one for the turns.
std::mt19937& initRandom() {
    static std::mt19937 engine(timeSeed());
    return engine;
}

std::mt19937& turnRandom() {
    static std::mt19937 engine(timeSeed());
    return engine;
}

float randomTurn() {
    static const UniformReal turn(-MAX_TURN_DEGREES, MAX_TURN_DEGREES);
    return turn(turnRandom());
}
} // namespace

Human::Human() : direction(0.0f, 0.0f), framesSinceTurn(0) {
    health = 35.0f;
}

Human::~Human() = default;

void Human::init(float speed, glm::vec2 position) {
    static const UniformReal component(-1.0f, 1.0f);
    std::mt19937& engine = initRandom();
    color.set(200, 0, 200, 255);
    this->speed = speed;
    this->position = position;

    const float y = component(engine);
    const float x = component(engine);
    // Two zero draws leave the human without a direction: it stands still.
    direction = hasDirection(glm::vec2(x, y)) ? glm::normalize(glm::vec2(x, y)) : glm::vec2(0.0f);
}

void Human::update(const std::vector<std::string>& rows, std::vector<Human*>& /*humans*/,
                   std::vector<Zombie*>& /*zombies*/) {
    position += direction * speed;

    if (framesSinceTurn == FRAMES_BETWEEN_TURNS) {
        direction = rotateDegrees(direction, randomTurn());
        framesSinceTurn = 0;
    } else {
        ++framesSinceTurn;
    }

    // Not a reflection: a human that keeps meeting the wall keeps turning
    // until it walks free.
    if (pushOutOfWalls(rows)) {
        direction = rotateDegrees(direction, randomTurn());
        framesSinceTurn = 0;
    }
}

glm::vec2 Human::getDirection() const {
    return direction;
}
