#include "playtest/Strategy.h"

#include "game/Game.h"
#include "game/Level.h"
#include "game/PlayerGuns.h"
#include "playtest/PersonLimits.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
constexpr int MAGNUM = 0;
constexpr int SHOTGUN = 1;
constexpr int MP5 = 2;
// A gun's spread in degrees, by its index in key order, as a player learns it.
float spreadOf(int gun) {
    return PLAYER_GUNS[gun].spreadDegrees;
}
// What the aim misses by besides the spread: the expert's 3 degrees and a little.
constexpr float AIM_MARGIN = 4.0f;

constexpr float FLEE_DISTANCE = 250.0f; // a zombie this close: walk away
constexpr float HOLD_DISTANCE = 420.0f; // closer than this: stand and shoot
constexpr float SHOTGUN_RANGE = 180.0f;
constexpr float MP5_RANGE = 480.0f;
constexpr float FIRE_RANGE = 700.0f;
constexpr float POTION_SAFE_DISTANCE = 380.0f;
constexpr float HUMAN_IN_THE_WAY = 45.0f; // from the line of fire
constexpr long ZOMBIE_MEMORY_FRAMES = 8 * FRAMES_PER_SECOND;
constexpr long PATROL_PATIENCE_FRAMES = 25 * FRAMES_PER_SECOND;
constexpr int FLEE_LOOKAHEAD_FRAMES = 30;
constexpr long FORGET_FRAMES = 60 * FRAMES_PER_SECOND; // a place unseen this long is unknown again
constexpr float FRAMES_PER_TILE = 16.0f;               // walking a tile at the player's speed
// A human this near to being caught is worth walking to.
constexpr float RESCUE_RANGE = 8.0f * TILE_SIZE;
// A zombie this near the player is shot with what is at hand, people about or not.
constexpr float LAST_RESORT = 150.0f;
// People are remembered by patches of this many tiles square, for this long.
constexpr int PATCH_TILES = 4;
constexpr long PEOPLE_MEMORY_FRAMES = 120 * FRAMES_PER_SECOND;
// A patch where people were seen ages this much faster on patrol.
constexpr float PEOPLE_PATROL_FACTOR = 1.5f;
// A zombie goes on walking while the player reacts and then walks away.
constexpr int ZOMBIE_LOOKAHEAD_FRAMES = REACTION_FRAMES + FLEE_LOOKAHEAD_FRAMES;

float distanceToSegment(glm::vec2 point, glm::vec2 a, glm::vec2 b) {
    const glm::vec2 ab = b - a;
    const float t = std::clamp(glm::dot(point - a, ab) / glm::dot(ab, ab), 0.0f, 1.0f);
    return glm::length(point - (a + ab * t));
}

// The point of `points` nearest to `me` (the first of equals), or nullptr.
const glm::vec2* nearestTo(const std::vector<glm::vec2>& points, glm::vec2 me) {
    const glm::vec2* nearest = nullptr;
    float best = std::numeric_limits<float>::max();
    for (const glm::vec2& point : points) {
        const float distance = glm::length(point - me);
        if (distance < best) {
            best = distance;
            nearest = &point;
        }
    }
    return nearest;
}

// One key per axis, with a dead band so that it does not dither around a goal.
glm::ivec2 keysTowards(glm::vec2 me, glm::vec2 goal) {
    const glm::vec2 d = goal - me;
    const float band = 3.0f;
    return glm::ivec2(d.x > band ? 1 : (d.x < -band ? -1 : 0),
                      d.y > band ? 1 : (d.y < -band ? -1 : 0));
}
} // namespace

StrategyKind strategyFromName(const std::string& name, bool& ok) {
    ok = true;
    if (name == "bot") {
        return StrategyKind::Bot;
    }
    if (name == "hunter") {
        return StrategyKind::Hunter;
    }
    if (name == "naive") {
        return StrategyKind::Naive;
    }
    if (name == "idle") {
        return StrategyKind::Idle;
    }
    ok = false;
    return StrategyKind::Idle;
}

Strategy::Strategy(StrategyKind kind, const TownMap& town)
    : kind(kind), town(town),
      lookedAt(static_cast<std::size_t>(town.width() * town.height()), -FORGET_FRAMES),
      peopleSeen(static_cast<std::size_t>((town.width() / PATCH_TILES + 1) *
                                          (town.height() / PATCH_TILES + 1)),
                 -PEOPLE_MEMORY_FRAMES) {
    for (int y = 0; y < town.height(); ++y) {
        for (int x = 0; x < town.width(); ++x) {
            if (town.clearance({x, y}) >= 3) {
                openTiles.push_back({x, y});
            }
        }
    }
}

Intent Strategy::decide(const Snapshot& seen, glm::vec2 me, long frame) {
    switch (kind) {
    case StrategyKind::Bot:
        return bot(seen, me, frame);
    case StrategyKind::Hunter:
        return hunter(seen, me, frame);
    case StrategyKind::Naive:
        return naive(seen, me);
    case StrategyKind::Idle:
        break;
    }
    return Intent{};
}

Intent Strategy::naive(const Snapshot& seen, glm::vec2 me) const {
    Intent intent;
    intent.gun = MP5;
    if (const glm::vec2* zombie = nearestTo(seen.zombies, me)) {
        intent.aim = true;
        intent.aimAt = *zombie;
        intent.fire = true;
    }
    return intent;
}

void Strategy::chooseTarget(const Snapshot& seen, glm::vec2 me, Intent& intent) const {
    float best = std::numeric_limits<float>::max();
    for (const glm::vec2& zombie : seen.zombies) {
        const float distance = glm::length(zombie - me);
        if (distance >= best || distance > FIRE_RANGE || !town.lineIsClear(me, zombie)) {
            continue;
        }
        bool humanInTheWay = false;
        for (const glm::vec2& human : seen.humans) {
            if (glm::length(human - me) < distance + HUMAN_IN_THE_WAY &&
                distanceToSegment(human, me, zombie) < HUMAN_IN_THE_WAY) {
                humanInTheWay = true;
            }
        }
        if (humanInTheWay) {
            continue;
        }
        best = distance;
        intent.aim = true;
        intent.aimAt = zombie;
        intent.fire = true;
    }
    if (!intent.aim && !seen.zombies.empty()) {
        // Nothing to shoot at: keep the pointer on the nearest zombie anyway.
        intent.aimAt = *nearestTo(seen.zombies, me);
        intent.aim = true;
    }
}

// Walking distances from every tile to the player's, worked out again only
// when the player has moved to another tile.
void Strategy::updateWalkingDistances(glm::vec2 me) {
    const glm::ivec2 myTile = town.tileOf(me);
    if (myTile != aroundTile) {
        aroundTile = myTile;
        aroundDistances = town.distancesTo(myTile);
    }
}

// How far a zombie has to walk to reach the player: straight where the line
// is clear, otherwise round the walls (a little less than the tiles of the
// shortest way: it only slides round a corner).
float Strategy::threatDistance(glm::vec2 me, glm::vec2 zombie) {
    const float straight = glm::length(zombie - me);
    if (town.lineIsClear(me, zombie)) {
        return straight;
    }
    if (straight > 2.0f * FLEE_DISTANCE) {
        return straight;
    }
    updateWalkingDistances(me);
    const glm::ivec2 tile = town.tileOf(zombie);
    if (tile.x < 0 || tile.y < 0 || tile.x >= town.width() || tile.y >= town.height()) {
        return std::numeric_limits<float>::max();
    }
    const int tiles = aroundDistances[static_cast<std::size_t>(town.index(tile))];
    if (tiles < 0) {
        return std::numeric_limits<float>::max();
    }
    return std::max(straight, TILE_SIZE * static_cast<float>(tiles));
}

// The direction (of eight, or standing) whose walk of a moment leaves the
// most room to the zombies in view, preferring open ground over corners.
glm::ivec2 Strategy::flee(const Snapshot& seen, glm::vec2 me) {
    glm::ivec2 bestMove(0);
    float bestScore = -std::numeric_limits<float>::max();
    for (int dx = -1; dx <= 1; ++dx) {
        for (int dy = -1; dy <= 1; ++dy) {
            const glm::vec2 direction(static_cast<float>(dx), static_cast<float>(dy));
            const glm::vec2 end = town.walk(me, direction, SPEED_PLAYER, FLEE_LOOKAHEAD_FRAMES);
            float nearest = std::numeric_limits<float>::max();
            for (const glm::vec2& zombie : seen.zombies) {
                if (threatDistance(me, zombie) > 2.0f * FLEE_DISTANCE) {
                    continue;
                }
                const glm::vec2 toEnd = end - zombie;
                const float length = glm::length(toEnd);
                const float walked = std::min(length, SPEED_ZOMBIE * ZOMBIE_LOOKAHEAD_FRAMES);
                const float left = length - walked;
                nearest = std::min(nearest, left);
            }
            const int room = std::min(town.clearance(town.tileOf(end)), 4);
            const float score =
                nearest + 45.0f * static_cast<float>(room) + 0.3f * glm::length(end - me);
            if (score > bestScore) {
                bestScore = score;
                bestMove = glm::ivec2(dx, dy);
            }
        }
    }
    return bestMove;
}

// The nearest place, on foot, from which the zombie stands in a clear line of
// fire at a safe range: a zombie pressing against a wall stays there while
// the player walks round to such a place. With `spare`, the place must also
// leave those humans out of the Magnum's cone, if there is such a place.
glm::vec2 Strategy::vantagePoint(glm::vec2 me, glm::vec2 zombie,
                                 const std::vector<glm::vec2>* spare) {
    updateWalkingDistances(me);
    const glm::ivec2 centre = town.tileOf(zombie);
    const int reach = static_cast<int>(HOLD_DISTANCE / TILE_SIZE) + 1;
    int best = -1;
    glm::vec2 point = zombie;
    for (int y = centre.y - reach; y <= centre.y + reach; ++y) {
        for (int x = centre.x - reach; x <= centre.x + reach; ++x) {
            if (!town.isFloorTile(x, y)) {
                continue;
            }
            const int tiles = aroundDistances[static_cast<std::size_t>(town.index({x, y}))];
            const glm::vec2 place = town.tileCentre({x, y});
            const float range = glm::length(place - zombie);
            if (tiles < 0 || (best >= 0 && tiles >= best) || range < FLEE_DISTANCE + 20.0f ||
                range > HOLD_DISTANCE || !town.lineIsClear(place, zombie)) {
                continue;
            }
            if (spare != nullptr &&
                !shotSparesHumans(place, zombie, spreadOf(MAGNUM) + AIM_MARGIN, *spare, town)) {
                continue;
            }
            best = tiles;
            point = place;
        }
    }
    if (best < 0 && spare != nullptr) {
        return vantagePoint(me, zombie);
    }
    return point;
}

glm::ivec2 Strategy::walkTowards(glm::vec2 me, glm::vec2 goal) {
    const glm::ivec2 goalTile = town.tileOf(goal);
    const glm::ivec2 myTile = town.tileOf(me);
    if (goalTile == myTile) {
        return keysTowards(me, goal);
    }
    if (goalTile != pathGoal) {
        pathGoal = goalTile;
        pathDistances = town.distancesTo(goalTile);
    }
    const glm::ivec2 next = town.nextStep(myTile, pathDistances);
    if (next == myTile) {
        return keysTowards(me, goal);
    }
    // Head for the next tile's centre; where the body already fits on the
    // way, keep both axes moving.
    return keysTowards(me, town.tileCentre(next));
}

// Marks the tiles in view, as it remembers where it has looked lately.
void Strategy::rememberView(glm::vec2 me, long frame) {
    const glm::ivec2 centre = town.tileOf(me);
    const int halfWidth = WINDOW_WIDTH / 2 / static_cast<int>(TILE_SIZE);
    const int halfHeight = WINDOW_HEIGHT / 2 / static_cast<int>(TILE_SIZE);
    for (int y = centre.y - halfHeight; y <= centre.y + halfHeight; ++y) {
        for (int x = centre.x - halfWidth; x <= centre.x + halfWidth; ++x) {
            if (x >= 0 && y >= 0 && x < town.width() && y < town.height()) {
                lookedAt[static_cast<std::size_t>(town.index({x, y}))] = frame;
            }
        }
    }
}

// The open place it has not looked at for longest, weighed against the walk
// there; `towardsPeople` counts places near people seen lately as unseen for
// longer, since that is where zombies go.
glm::vec2 Strategy::nextPatrolPoint(glm::vec2 me, long frame, bool towardsPeople) {
    updateWalkingDistances(me);
    float bestScore = -std::numeric_limits<float>::max();
    glm::vec2 best = me;
    for (const glm::ivec2& tile : openTiles) {
        const int tiles = aroundDistances[static_cast<std::size_t>(town.index(tile))];
        if (tiles < 0) {
            continue;
        }
        const long unseen = frame - lookedAt[static_cast<std::size_t>(town.index(tile))];
        float age = static_cast<float>(std::min(unseen, FORGET_FRAMES));
        if (towardsPeople) {
            // Every place comes round in the end; places near people sooner.
            age = static_cast<float>(unseen);
            if (frame - peopleSeen[patchIndex(tile)] < PEOPLE_MEMORY_FRAMES) {
                age *= PEOPLE_PATROL_FACTOR;
            }
        }
        const float score = age - FRAMES_PER_TILE * static_cast<float>(tiles);
        if (score > bestScore) {
            bestScore = score;
            best = town.tileCentre(tile);
        }
    }
    return best;
}

// People are remembered by patches of the town, PATCH_TILES tiles square.
std::size_t Strategy::patchIndex(glm::ivec2 tile) const {
    const glm::ivec2 patch = tile / PATCH_TILES;
    return static_cast<std::size_t>(patch.y * (town.width() / PATCH_TILES + 1) + patch.x);
}

void Strategy::rememberHumans(const Snapshot& seen) {
    for (const glm::vec2& human : seen.humans) {
        const glm::ivec2 tile = town.tileOf(human);
        if (tile.x < 0 || tile.y < 0 || tile.x >= town.width() || tile.y >= town.height()) {
            continue;
        }
        peopleSeen[patchIndex(tile)] = seen.frame;
    }
}

// The gun for a zombie at this range whose cone spares the humans in view:
// the shotgun close up, the MP5 at middle range, the Magnum, the narrowest,
// where the others would endanger someone; -1 when none would do.
int Strategy::spareGun(glm::vec2 me, glm::vec2 zombie, const std::vector<glm::vec2>& humans) const {
    const float range = glm::length(zombie - me);
    const int widestFirst[3] = {SHOTGUN, MP5, MAGNUM};
    const int first = range < SHOTGUN_RANGE ? 0 : (range < MP5_RANGE ? 1 : 2);
    for (int i = first; i < 3; ++i) {
        const int gun = widestFirst[i];
        if (shotSparesHumans(me, zombie, spreadOf(gun) + AIM_MARGIN, humans, town)) {
            return gun;
        }
    }
    return -1;
}

void Strategy::chooseRescueShot(const Snapshot& seen, const std::vector<Peril>& perils,
                                glm::vec2 me, long frame, Intent& intent) {
    float bestUrgency = std::numeric_limits<float>::max();
    int bestGun = -1;
    for (const glm::vec2& zombie : seen.zombies) {
        const float range = glm::length(zombie - me);
        if (range > FIRE_RANGE || !town.lineIsClear(me, zombie)) {
            continue;
        }
        float urgent = range; // it comes for the player unless someone is nearer
        for (const Peril& peril : perils) {
            if (peril.zombie == zombie) {
                urgent = urgency(peril);
            }
        }
        int gun = spareGun(me, zombie, seen.humans);
        if (gun < 0 && range < LAST_RESORT) {
            gun = SHOTGUN;
        }
        if (gun < 0 || urgent >= bestUrgency) {
            continue;
        }
        bestUrgency = urgent;
        bestGun = gun;
        intent.aim = true;
        intent.aimAt = zombie;
    }
    if (bestGun >= 0) {
        intent.gun = bestGun;
    } else if (!perils.empty()) {
        intent.aim = true; // nothing to shoot at yet: the pointer on the worst danger
        intent.aimAt = perils.front().zombie;
    } else if (!seen.zombies.empty()) {
        intent.aim = true;
        intent.aimAt = *nearestTo(seen.zombies, me);
    }

    // The gun key goes down at once unless one went down within the last
    // second (Person's limit); the shot then leaves from the gun in hand.
    if (intent.gun >= 0 && intent.gun != gunInHand &&
        frame - gunChangedFrame >= GUN_CHANGE_FRAMES) {
        gunInHand = intent.gun;
        gunChangedFrame = frame;
    }
    if (bestGun >= 0) {
        const float range = glm::length(intent.aimAt - me);
        intent.fire =
            range < LAST_RESORT ||
            shotSparesHumans(me, intent.aimAt, spreadOf(gunInHand) + AIM_MARGIN, seen.humans, town);
    }
}

Intent Strategy::bot(const Snapshot& seen, glm::vec2 me, long frame) {
    Intent intent;
    rememberView(seen.playerCentre, seen.frame);
    rememberHumans(seen);
    const std::vector<Peril> perils = findPerils(seen, me, town);
    chooseRescueShot(seen, perils, me, frame, intent);

    float nearest = std::numeric_limits<float>::max();
    for (const glm::vec2& zombie : seen.zombies) {
        nearest = std::min(nearest, threatDistance(me, zombie));
    }
    const Peril* urgent = perils.empty() ? nullptr : &perils.front();
    if (!seen.zombies.empty()) {
        sawZombie = true;
        lastZombie = urgent != nullptr ? urgent->zombie : *nearestTo(seen.zombies, me);
        lastZombieFrame = frame;
        patrolling = false;
    }
    const bool rescuing = urgent != nullptr && urgency(*urgent) < RESCUE_RANGE;

    glm::ivec2 move(0);
    const glm::vec2* potion = nearestTo(seen.potions, me);
    if (nearest < FLEE_DISTANCE) {
        move = flee(seen, me);
    } else if (rescuing && !(intent.fire && intent.aimAt == urgent->zombie)) {
        // Someone is about to be caught and it cannot shoot that zombie from here.
        move = walkTowards(me, vantagePoint(me, urgent->zombie, &seen.humans));
    } else if (potion != nullptr && nearest > POTION_SAFE_DISTANCE && !rescuing) {
        move = walkTowards(me, *potion);
    } else if (intent.fire) {
        if (glm::length(intent.aimAt - me) > HOLD_DISTANCE) {
            move = walkTowards(me, vantagePoint(me, intent.aimAt, &seen.humans));
        } else if (town.clearance(town.tileOf(me)) < 2) {
            move = flee(seen, me); // out of the doorway while they come
        }
    } else if (!seen.zombies.empty()) {
        const glm::vec2 zombie = urgent != nullptr ? urgent->zombie : *nearestTo(seen.zombies, me);
        move = walkTowards(me, vantagePoint(me, zombie, &seen.humans));
    } else {
        move = search(me, frame, true);
    }
    intent.moveX = move.x;
    intent.moveY = move.y;
    return intent;
}

// Nothing in view: back to where a zombie was last seen, for a while, else
// on along the patrol.
glm::ivec2 Strategy::search(glm::vec2 me, long frame, bool towardsPeople) {
    if (sawZombie && frame - lastZombieFrame < ZOMBIE_MEMORY_FRAMES &&
        glm::length(lastZombie - me) > TILE_SIZE) {
        return walkTowards(me, lastZombie);
    }
    sawZombie = false;
    if (!patrolling || glm::length(patrolPoint - me) < TILE_SIZE ||
        frame - patrolSince > PATROL_PATIENCE_FRAMES) {
        patrolling = true;
        patrolPoint = nextPatrolPoint(me, frame, towardsPeople);
        patrolSince = frame;
    }
    return walkTowards(me, patrolPoint);
}

Intent Strategy::hunter(const Snapshot& seen, glm::vec2 me, long frame) {
    Intent intent;
    rememberView(seen.playerCentre, seen.frame);
    chooseTarget(seen, me, intent);

    // A zombie behind a wall presses against it (zombies walk straight at
    // their target): it is as near as the way round, not as the line.
    float nearest = std::numeric_limits<float>::max();
    for (const glm::vec2& zombie : seen.zombies) {
        nearest = std::min(nearest, threatDistance(me, zombie));
    }
    const glm::vec2* nearestZombie = nearestTo(seen.zombies, me);
    if (nearestZombie != nullptr) {
        sawZombie = true;
        lastZombie = *nearestZombie;
        lastZombieFrame = frame;
        patrolling = false;
    }

    // The gun that suits the range of the nearest zombie.
    if (nearest < SHOTGUN_RANGE) {
        intent.gun = SHOTGUN;
    } else if (nearest < MP5_RANGE) {
        intent.gun = MP5;
    } else if (!seen.zombies.empty()) {
        intent.gun = MAGNUM;
    }

    glm::ivec2 move(0);
    const glm::vec2* potion = nearestTo(seen.potions, me);

    if (nearest < FLEE_DISTANCE) {
        move = flee(seen, me);
    } else if (potion != nullptr && nearest > POTION_SAFE_DISTANCE) {
        move = walkTowards(me, *potion);
    } else if (intent.fire) {
        if (glm::length(intent.aimAt - me) > HOLD_DISTANCE) {
            move = walkTowards(me, intent.aimAt);
        } else if (town.clearance(town.tileOf(me)) < 2) {
            move = flee(seen, me); // out of the doorway while they come
        }
    } else if (!seen.zombies.empty()) {
        // In view but not in the line of fire: walk round the wall.
        move = walkTowards(me, vantagePoint(me, *nearestZombie));
    } else {
        move = search(me, frame, false);
    }
    intent.moveX = move.x;
    intent.moveY = move.y;
    return intent;
}
