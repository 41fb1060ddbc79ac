/*
 * Weighs rescues and shots by plain geometry on one snapshot, keeping no state between calls. One
 * function pairs zombies with the humans they threaten and ranks them; the other tests a shot's
 * cone against human bodies. Both ask the town map about walls.
 */
#include "playtest/Rescue.h"

#include "game/Bullet.h"

#include <algorithm>
#include <cmath>

std::vector<Peril> findPerils(const Snapshot& seen, glm::vec2 me, const TownMap& town) {
    std::vector<Peril> perils;
    for (const glm::vec2& zombie : seen.zombies) {
        const glm::vec2* nearest = nullptr;
        // Starting from the player's distance makes a human win only when strictly nearer, so a
        // tie yields no peril.
        float best = glm::length(me - zombie);
        for (const glm::vec2& human : seen.humans) {
            const float distance = glm::length(human - zombie);
            if (distance < best) {
                best = distance;
                nearest = &human;
            }
        }
        if (nearest != nullptr) {
            perils.push_back({zombie, *nearest, best, !town.lineIsClear(zombie, *nearest)});
        }
    }
    // Equal urgencies keep the snapshot's order. A walled gap of 140 counts as 350, behind an open
    // 300.
    std::stable_sort(perils.begin(), perils.end(),
                     [](const Peril& a, const Peril& b) { return urgency(a) < urgency(b); });
    return perils;
}

bool shotSparesHumans(glm::vec2 from, glm::vec2 target, float coneDegrees,
                      const std::vector<glm::vec2>& humans, const TownMap& town) {
    const glm::vec2 aim = target - from;
    const float aimLength = glm::length(aim);
    if (aimLength <= 0.0f) {
        return true;
    }
    const float cone = glm::radians(coneDegrees);
    for (const glm::vec2& human : humans) {
        const glm::vec2 toHuman = human - from;
        const float distance = glm::length(toHuman);
        // This also keeps the asin argument below 1.
        if (distance <= BULLET_TOUCH_REACH) {
            return false; // touching the muzzle: any bullet may meet it
        }
        // Rounding can push the quotient just past 1, where acos gives NaN.
        const float cosine =
            std::clamp(glm::dot(aim, toHuman) / (aimLength * distance), -1.0f, 1.0f);
        const float offLine = std::acos(cosine);
        // Half the angle the body fills: about 4 degrees at 500 away, so a 9 degree cone catches a
        // human 11 degrees off but not 15.
        const float body = std::asin(BULLET_TOUCH_REACH / distance);
        if (offLine < cone + body && town.lineIsClear(from, human)) {
            return false;
        }
    }
    return true;
}
