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
    //
    // Most pairs lie far apart, so they are told apart here, inline and
    // without the root: a squared distance of at least the diameter's square
    // (3600, exact in float) has a rounded root of at least 60, which is no
    // overlap, just as the full computation in pushApart finds.
    bool separateFrom(Agent* other) {
        if (areApart(getCentre(), other->getCentre())) {
            return false;
        }
        return pushApart(other);
    }

    // Whether two agents with these centres cannot overlap, decided as
    // separateFrom decides it before pushing.
    static bool areApart(glm::vec2 centreA, glm::vec2 centreB) {
        const glm::vec2 distVec = centreA - centreB;
        return glm::dot(distVec, distVec) >= AGENT_DIAMETER * AGENT_DIAMETER;
    }

    // Whether separateFrom would push two agents with these centres apart:
    // exactly its own two tests, for callers that hold copies of the centres.
    static bool overlap(glm::vec2 centreA, glm::vec2 centreB) {
        return !areApart(centreA, centreB) &&
               !(AGENT_DIAMETER - glm::length(centreA - centreB) <= 0.0f);
    }

    // Whether `point` lies closer than `reach` to the agent's centre: a
    // bullet or a potion touching it. A squared distance of at least the
    // reach's square (exact in float for the game's reaches) has a rounded
    // root of at least the reach, so it is no touch without taking the root.
    // Below it the root decides: for the float just under 35² the root rounds
    // up to exactly 35.
    bool isWithinReach(glm::vec2 point, float reach) const {
        const glm::vec2 offset = point - getCentre();
        if (glm::dot(offset, offset) >= reach * reach) {
            return false;
        }
        return reach - glm::length(offset) > 0.0f;
    }

    // True when the agent is dead afterwards (health at or below zero).
    bool takeDamage(float amount);

    glm::vec2 getPosition() const { return position; }
    glm::vec2 getCentre() const { return centreOf(position); }
    static glm::vec2 centreOf(glm::vec2 position) {
        return position + glm::vec2(AGENT_HALF_SIZE, AGENT_HALF_SIZE);
    }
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
    bool pushApart(Agent* other);
    void collectWallTile(std::vector<glm::vec2>& cTilePoss, const std::vector<std::string>& rows,
                         float px, float py) const;
    void pushOutOfTile(glm::vec2 tileCentre);
};
