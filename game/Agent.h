#pragma once

#include "engine/GlyphRenderer.h"
#include "engine/Vertex.h"

#include <glm/glm.hpp>

#include <string>
#include <vector>

constexpr float AGENT_DIAMETER = 60.0f;
constexpr float AGENT_HALF_SIZE = AGENT_DIAMETER / 2.0f;

class Human;
class Zombie;

// Everything that walks: a circle AGENT_DIAMETER across, drawn as a tinted
// disc. `position` is the lower-left corner of its square box; the centre is
// position + AGENT_HALF_SIZE on both axes.
class Agent {
public:
    Agent();
    virtual ~Agent();

    // One frame of the agent's own behaviour. `humans` includes the player.
    virtual void update(const std::vector<std::string>& rows, std::vector<Human*>& humans,
                        std::vector<Zombie*>& zombies) = 0;

    // Moves the agent out of every wall tile under a corner of its box, tile
    // after tile in corner order. True when any corner lay on a wall.
    bool pushOutOfWalls(const std::vector<std::string>& rows);

    // Pushes the two agents apart by half the overlap each, along the line
    // through their centres. True when their circles overlapped.
    bool separateFrom(Agent* other);

    // True when the agent is dead afterwards (health at or below zero).
    bool takeDamage(float amount);

    glm::vec2 getPosition() const;
    float getHealth() const;
    float getSpeed() const;
    Color getColor() const;

    void draw(Vantor::GlyphRenderer& renderer) const;

protected:
    glm::vec2 position;
    Color color;
    float speed;
    float health;

private:
    void collectWallTile(std::vector<glm::vec2>& cTilePoss, const std::vector<std::string>& rows,
                         float px, float py) const;
    void pushOutOfTile(glm::vec2 tileCentre);
};
