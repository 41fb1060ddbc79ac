#include "BenchWindows.h"
#include "Benchmarks.h"
#include "Results.h"

#include "game/Bullet.h"
#include "game/Level.h"
#include "support/GameInspector.h"
#include "support/HordeTown.h"

#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace bench {

namespace {
// The MP5's bullet.
constexpr float BULLET_DAMAGE = 20.0f;

constexpr int BULLETS_IN_FLIGHT = 50;
// Crowds from this size on stand on the generated horde town: 10,000 agents
// as thinly as 1,000 on the 64 x 50 town (0.38 and 0.37 to a floor tile),
// 30,000 wrapping round it as 3,000 wrap round the 64 x 50 town.
constexpr int HORDE_CROWD = 10000;
constexpr int HORDE_WIDTH = 180;
constexpr int HORDE_HEIGHT = 160;
// In a crowd an infection can run along a chain of touching humans within
// one frame, and a zombie touching the player ends the process. So the player
// stands far outside the map, out of every chain's reach; it still takes part
// in every pair test, and no zombie ever has it as its nearest human.
const glm::vec2 PLAYER_OUT_OF_REACH(-100000.0f, -100000.0f);

// Where everything stands at the start of an episode; the same every time.
struct StartState {
    std::vector<glm::vec2> humans; // the player not included
    std::vector<glm::vec2> zombies;
    std::vector<Bullet> bullets;
};

glm::vec2 centreOf(glm::vec2 corner) {
    return corner + glm::vec2(AGENT_HALF_SIZE, AGENT_HALF_SIZE);
}

// Every floor tile of the level, shuffled: agents are placed one to a tile
// (and round again past the tile count), so that they start apart and
// infection spreads by walking, not all at once.
std::vector<glm::ivec2> shuffledFloorTiles(const Level& level, std::mt19937& random) {
    std::vector<glm::ivec2> tiles;
    for (int y = 0; y < level.getHeight(); ++y) {
        for (int x = 0; x < level.getWidth(); ++x) {
            if (isFloor(level.getRows(), x, y)) {
                tiles.emplace_back(x, y);
            }
        }
    }
    std::shuffle(tiles.begin(), tiles.end(), random);
    return tiles;
}

// The lower-left corner of an agent standing inside `tile`.
glm::vec2 spotIn(glm::ivec2 tile, std::mt19937& random) {
    std::uniform_int_distribution<int> offset(0, 4);
    const int x = offset(random); // one draw per statement: the same world from any compiler
    const int y = offset(random);
    return glm::vec2(static_cast<float>(tile.x) * TILE_SIZE + static_cast<float>(x),
                     static_cast<float>(tile.y) * TILE_SIZE + static_cast<float>(y));
}

// `agents` agents, humans to zombies ten to one (the player counts as a
// human), and BULLETS_IN_FLIGHT bullets flying in random directions.
StartState makeStartState(const Level& level, int agents) {
    std::mt19937 random(4242);
    const std::vector<glm::ivec2> tiles = shuffledFloorTiles(level, random);
    const int humans = (agents * 10 + 5) / 11;
    StartState start;
    for (int i = 1; i < agents; ++i) {
        const glm::vec2 spot = spotIn(tiles[static_cast<std::size_t>(i) % tiles.size()], random);
        if (i < humans) {
            start.humans.push_back(spot);
        } else {
            start.zombies.push_back(spot);
        }
    }
    std::uniform_real_distribution<float> angle(0.0f, glm::two_pi<float>());
    std::uniform_int_distribution<std::size_t> anyTile(0, tiles.size() - 1);
    for (int i = 0; i < BULLETS_IN_FLIGHT; ++i) {
        const float a = angle(random);
        start.bullets.emplace_back(centreOf(spotIn(tiles[anyTile(random)], random)),
                                   glm::vec2(std::cos(a), std::sin(a)), SPEED_BULLET,
                                   BULLET_DAMAGE);
    }
    return start;
}

// A world of its own for a crowd of `agents`, populated while the game's
// context is current (a level batches its walls), then moved, with eight
// potions of its own, onto the crowd's town: from HORDE_CROWD on the horde
// town, below it the frozen copy of the 64 x 50 town the figures were first
// measured on, so that tuning the shipped level never moves them.
GameInspector& rulesWorld(int agents) {
    static GameInspector* town = nullptr;
    static GameInspector* horde = nullptr;
    const bool onHorde = agents >= HORDE_CROWD;
    GameInspector*& world = onHorde ? horde : town;
    if (world == nullptr) {
        useSdlContext(gameContext());
        world = new GameInspector(*new Game);
        world->populateWorld();
        world->addLevel(onHorde ? loadHordeTown() : new Level("tests/game/levels/replay_town.txt"));
        world->potions().clear();
        for (int i = 0; i < 8; ++i) {
            world->potions().emplace_back(world->level().getRows(), i);
        }
    }
    return *world;
}

void resetWorld(GameInspector& world, const StartState& start) {
    world.clearAgents();
    world.placePlayer(PLAYER_OUT_OF_REACH);
    for (const glm::vec2& spot : start.humans) {
        world.addHuman(spot, SPEED_HUMAN);
    }
    for (const glm::vec2& spot : start.zombies) {
        world.addZombie(spot, SPEED_ZOMBIE);
    }
    world.bullets() = start.bullets;
}

// Time per frame of the three rules. Infection runs fast through a crowd
// (in ten frames a thousand agents go from ten to one to five to one), so
// every timed frame starts from the same world, put back untimed: the agents
// one to a floor tile, ten humans to a zombie, 50 bullets in flight.
void BM_Rules(benchmark::State& state) {
    const int agents = static_cast<int>(state.range(0));
    GameInspector& world = rulesWorld(agents);
    const StartState start = makeStartState(world.level(), agents);

    double ruleSeconds = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        resetWorld(world, start);
        state.ResumeTiming();

        const WallClock clock;
        world.stepAgents();
        world.stepBullets();
        world.stepPotions();
        ruleSeconds += clock.seconds();
    }
    const double milliseconds = 1e3 * ruleSeconds / static_cast<double>(state.iterations());
    state.counters["ms_per_frame"] = milliseconds;
    state.counters["humans"] = static_cast<double>(start.humans.size() + 1);
    state.counters["zombies"] = static_cast<double>(start.zombies.size());
    record("rules/" + std::to_string(agents), milliseconds);
}
} // namespace

Level* loadHordeTown() {
    char path[] = "/tmp/gravenfold-horde-XXXXXX";
    const int file = mkstemp(path);
    if (file < 0) {
        std::perror("mkstemp");
        std::exit(1);
    }
    const std::string text = testsupport::hordeTownFile(HORDE_WIDTH, HORDE_HEIGHT, 0);
    const bool written = write(file, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(file);
    Level* level = written ? new Level(path) : nullptr;
    unlink(path);
    if (level == nullptr) {
        std::perror(path);
        std::exit(1);
    }
    return level;
}

void registerRulesBenchmarks() {
    benchmark::RegisterBenchmark("BM_Rules", BM_Rules)
        ->Arg(100)
        ->Arg(300)
        ->Arg(1000)
        ->Arg(3000)
        ->Arg(10000)
        ->Arg(30000);
}

} // namespace bench
