#include "game/Potion.h"

#include "engine/Resources.h"
#include "game/Agent.h"
#include "game/Level.h"
#include "game/TimeSeed.h"
#include "game/UniformInt.h"

#include <random>

namespace {
constexpr float PICK_UP_RADIUS = 16.0f;
constexpr float POTION_SIZE = 32.0f;
constexpr float PICK_UP_REACH = AGENT_HALF_SIZE + PICK_UP_RADIUS; // between centres
} // namespace

Potion::Potion(const std::vector<std::string>& rows, int seedOffset) : position(0.0f, 0.0f) {
    // The seed is the low 32 bits of time + offset.
    std::mt19937 ran(timeSeed() + static_cast<std::uint32_t>(seedOffset));
    const UniformInt ranX(1, static_cast<int>(rows[0].size()) - 1);
    const UniformInt ranY(1, static_cast<int>(rows.size()) - 1);
    const UniformInt ranTick(500, 800);
    const UniformInt ranColor(0, 255);
    const UniformInt ranEffect(0, 2);
    const UniformInt ranAdditionalPos(0, 32);

    // Never in column 0 or row 0. The level refuses maps without such a
    // floor tile, so this ends.
    int x = 0;
    int y = 0;
    do {
        x = ranX(ran);
        y = ranY(ran);
    } while (!isFloor(rows, x, y));

    // The draws come in exactly this order, so a seed fixes every property.
    const int offsetY = ranAdditionalPos(ran);
    const int offsetX = ranAdditionalPos(ran);
    const int tile = static_cast<int>(TILE_SIZE);
    position =
        glm::vec2(static_cast<float>(tile * x + offsetX), static_cast<float>(tile * y + offsetY));

    const int blue = ranColor(ran);
    const int green = ranColor(ran);
    const int red = ranColor(ran);
    color.set(static_cast<std::uint8_t>(red), static_cast<std::uint8_t>(green),
              static_cast<std::uint8_t>(blue), 255);

    kind = static_cast<PotionKind>(ranEffect(ran));
    ticksLeft = ranTick(ran);
}

bool Potion::update() {
    --ticksLeft;
    return ticksLeft == 0;
}

bool Potion::isTouching(const Agent* agent) const {
    return agent->isWithinReach(position, PICK_UP_REACH);
}

PotionKind Potion::getKind() const {
    return kind;
}

glm::vec2 Potion::getPosition() const {
    return position;
}

Color Potion::getColor() const {
    return color;
}

int Potion::getTicksLeft() const {
    return ticksLeft;
}

// The sprite extends up and right of `position`, so it is drawn off the
// pick-up circle's centre by half its size.
void Potion::draw(Vantor::GlyphRenderer& renderer) const {
    static const GLuint potionTexture = Vantor::Resources::fetchTexture("Textures/potion.png").id;
    const glm::vec4 destRect(position.x, position.y, POTION_SIZE, POTION_SIZE);
    const glm::vec4 uvRect(0.0f, 0.0f, 1.0f, 1.0f);
    renderer.draw(destRect, uvRect, potionTexture, 0.0f, color);
}
