#pragma once

#include "engine/GlyphRenderer.h"
#include "engine/Vertex.h"

#include <glm/glm.hpp>

#include <string>
#include <vector>

class Agent;

enum class PotionKind : int {
    Speed = 0,    // the player's speed doubled
    Damage = 1,   // the selected gun's bullet damage quadrupled
    FireRate = 2, // the selected gun's frames between shots halved
};

// A pick-up lying on a floor tile, with a random kind, tint and life. The
// game replaces it in place when it expires or is collected.
class Potion {
public:
    // Chooses place, tint, kind and life from an engine seeded with the time
    // plus `seedOffset`: two potions made in the same second with the same
    // offset are identical.
    Potion(const std::vector<std::string>& rows, int seedOffset);

    // Counts one frame of life down; true on the frame it runs out.
    bool update();

    // Whether the agent's centre is closer than 46 units to `position`.
    bool isTouching(const Agent* agent) const;

    PotionKind getKind() const;
    glm::vec2 getPosition() const;
    Color getColor() const;
    int getTicksLeft() const;

    void draw(Vantor::GlyphRenderer& renderer) const;

private:
    Color color;
    glm::vec2 position; // centre of the pick-up circle, lower-left corner of the sprite
    PotionKind kind;
    int ticksLeft;
};
