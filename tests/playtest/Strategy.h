#pragma once

#include "playtest/PersonLimits.h"
#include "playtest/Rescue.h"
#include "playtest/Snapshot.h"
#include "playtest/TownMap.h"

#include <string>
#include <vector>

enum class StrategyKind { Bot, Hunter, Naive, Idle };

// Decides, from one snapshot and where the player reckons it stands, what a
// player wants to do. It never sees the game itself; Person feeds it and
// carries its wishes out.
//
// - idle: never touches a key.
// - naive: stands still with the MP5 and fires at the nearest zombie in view.
// - hunter: keeps its distance, retreats towards open streets, takes the gun
//   that suits the range, does not fire through humans, picks up potions
//   when nothing is close, and goes looking for zombies it saw last or
//   walks the town's open places when none is in view.
// - bot: the hunter's care for itself, spent on saving people: of the
//   zombies in view it shoots first the one about to catch a human (see
//   Rescue.h), walks to where it can shoot that one, fires only where no
//   human could be hit, and looks for people where it saw them last.
class Strategy {
public:
    Strategy(StrategyKind kind, const TownMap& town);

    Intent decide(const Snapshot& seen, glm::vec2 me, long frame);

private:
    Intent naive(const Snapshot& seen, glm::vec2 me) const;
    Intent hunter(const Snapshot& seen, glm::vec2 me, long frame);
    Intent bot(const Snapshot& seen, glm::vec2 me, long frame);

    // Fires at the nearest zombie in view with a clear line and no human in the way.
    void chooseTarget(const Snapshot& seen, glm::vec2 me, Intent& intent) const;
    // Aims at the zombie in view that is nearest to catching someone, the
    // player included, with a gun whose spread spares the humans in view.
    void chooseRescueShot(const Snapshot& seen, const std::vector<Peril>& perils, glm::vec2 me,
                          long frame, Intent& intent);
    int spareGun(glm::vec2 me, glm::vec2 zombie, const std::vector<glm::vec2>& humans) const;
    std::size_t patchIndex(glm::ivec2 tile) const;
    void rememberHumans(const Snapshot& seen);
    glm::ivec2 flee(const Snapshot& seen, glm::vec2 me);
    float threatDistance(glm::vec2 me, glm::vec2 zombie);
    void updateWalkingDistances(glm::vec2 me);
    glm::vec2 vantagePoint(glm::vec2 me, glm::vec2 zombie,
                           const std::vector<glm::vec2>* spare = nullptr);
    glm::ivec2 walkTowards(glm::vec2 me, glm::vec2 goal);
    void rememberView(glm::vec2 me, long frame);
    glm::vec2 nextPatrolPoint(glm::vec2 me, long frame, bool towardsPeople = false);
    glm::ivec2 search(glm::vec2 me, long frame, bool towardsPeople);

    StrategyKind kind;
    const TownMap& town;
    std::vector<glm::ivec2> openTiles; // where patrols go
    std::vector<long> lookedAt;        // per tile: the last frame it was in view
    bool sawZombie = false;
    glm::vec2 lastZombie{0.0f};
    long lastZombieFrame = 0;
    bool patrolling = false;
    glm::vec2 patrolPoint{0.0f};
    long patrolSince = 0;
    glm::ivec2 pathGoal{-1, -1};
    std::vector<int> pathDistances;
    glm::ivec2 aroundTile{-1, -1};
    std::vector<int> aroundDistances; // walking distances to the player's tile
    std::vector<long> peopleSeen; // per patch of the town: the last frame a human was seen there
    int gunInHand = 0;            // as it pressed the keys: the Magnum first
    long gunChangedFrame = -GUN_CHANGE_FRAMES;
};

StrategyKind strategyFromName(const std::string& name, bool& ok);
