#include "BenchWindows.h"
#include "Benchmarks.h"
#include "Results.h"

#include "engine/AppWindow.h"
#include "engine/Engine.h"
#include "game/Level.h"
#include "support/GameInspector.h"

#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace bench {

namespace {
constexpr int WARM_UP_FRAMES = 20; // llvmpipe compiles its shader variants in the first frames
constexpr const char* FIRST_FRAME_LINE = "gravenfold-bench: first frame shown";
// A zombie catching the player ends the process, and an infection can run
// along a few touching humans within one frame: once a zombie is this close
// to the player, the world is put back first.
constexpr float PLAYER_GUARD = 400.0f;
// The horde: as many humans as a level may ask for, and zombies to chase them.
constexpr int HORDE_HUMANS = 10000;
constexpr int HORDE_ZOMBIES = 100;

int frameCount = 2000;
int startUpRuns = 10;

// The world as it was at the start: the humans but the player, the zombies,
// and where the player stood.
struct WorldCopy {
    std::vector<Human> humans;
    std::vector<Zombie> zombies;
    glm::vec2 playerPosition{0.0f, 0.0f};
};

WorldCopy copyWorld(GameInspector& world) {
    WorldCopy copy;
    for (std::size_t i = 1; i < world.humans().size(); ++i) {
        copy.humans.push_back(*world.humans()[i]);
    }
    for (const Zombie* zombie : world.zombies()) {
        copy.zombies.push_back(*zombie);
    }
    copy.playerPosition = world.player()->getPosition();
    return copy;
}

void restoreWorld(GameInspector& world, const WorldCopy& copy) {
    world.clearAgents();
    for (const Human& human : copy.humans) {
        world.humans().push_back(new Human(human));
    }
    for (const Zombie& zombie : copy.zombies) {
        world.zombies().push_back(new Zombie(zombie));
    }
    world.placePlayer(copy.playerPosition);
}

bool zombieNearPlayer(GameInspector& world) {
    const glm::vec2 player = world.player()->getPosition();
    for (const Zombie* zombie : world.zombies()) {
        if (glm::length(zombie->getPosition() - player) < PLAYER_GUARD) {
            return true;
        }
    }
    return false;
}

void reportFrames(benchmark::State& state, const std::string& name,
                  std::vector<double>& milliseconds) {
    double total = 0.0;
    for (double ms : milliseconds) {
        total += ms;
    }
    const double median = quantile(milliseconds, 0.5);
    const double p99 = quantile(milliseconds, 0.99);
    state.counters["frames"] = static_cast<double>(milliseconds.size());
    state.counters["mean_ms"] = total / static_cast<double>(milliseconds.size());
    state.counters["median_ms"] = median;
    state.counters["p99_ms"] = p99;
    record("frame/" + name + "/median", median);
    record("frame/" + name + "/p99", p99);
}

// After the warm-up, `frames` whole game frames per iteration, each timed
// with the glFinish that follows it. Whenever a zombie comes near the player
// the world is put back to `start`, outside the timing (`world_resets`).
std::vector<double> timeGameFrames(benchmark::State& state, GameInspector& world,
                                   const WorldCopy& start, int frames) {
    for (int i = 0; i < WARM_UP_FRAMES; ++i) {
        world.runFrame();
    }
    std::vector<double> milliseconds;
    int resets = 0;
    for (auto _ : state) {
        for (int i = 0; i < frames; ++i) {
            if (zombieNearPlayer(world)) {
                restoreWorld(world, start);
                ++resets;
            }
            const WallClock clock;
            world.runFrame();
            glFinish();
            milliseconds.push_back(1e3 * clock.seconds());
        }
    }
    state.counters["world_resets"] = resets;
    return milliseconds;
}

// The game's own frame (victory test, events, rules, camera, drawing, swap)
// without the limiter's sleep; glFinish after the swap so nothing is left
// queued. No key is held and no shot fired, so no zombie dies and the game
// cannot be won; before a zombie can catch the player, the world is put
// back to its start, outside the timed frame.
void BM_Frame_DefaultLevel(benchmark::State& state) {
    StdoutToStderr quiet; // a potion picked up by the player is announced
    GameInspector& world = game();
    useSdlContext(gameContext());
    hideSpriteWindows();
    SDL_RaiseWindow(gameContext().window);
    const WorldCopy start = copyWorld(world);
    std::vector<double> milliseconds = timeGameFrames(state, world, start, frameCount);
    reportFrames(state, "level", milliseconds);
}

// The horde town's world: the player at its start, HORDE_HUMANS humans
// placed as populateWorld places a level's humans (tile corners in columns
// and rows 2 to size - 2, walls included), HORDE_ZOMBIES zombies on floor
// tiles at least 1,000 units from the player, and eight potions of its own.
void populateHorde(GameInspector& world) {
    const Level& level = world.level();
    std::mt19937 random(4242);
    world.clearAgents();
    world.placePlayer(level.getPlayerStart());
    std::uniform_int_distribution<int> column(2, level.getWidth() - 2);
    std::uniform_int_distribution<int> row(2, level.getHeight() - 2);
    for (int i = 0; i < HORDE_HUMANS; ++i) {
        const int y = row(random); // one draw per statement: the same world from any compiler
        const int x = column(random);
        world.addHuman(glm::vec2(x * TILE_SIZE, y * TILE_SIZE), SPEED_HUMAN);
    }
    for (int placed = 0; placed < HORDE_ZOMBIES;) {
        const int y = row(random);
        const int x = column(random);
        const glm::vec2 spot(x * TILE_SIZE, y * TILE_SIZE);
        if (isFloor(level.getRows(), x, y) &&
            glm::length(spot - world.player()->getPosition()) >= 1000.0f) {
            world.addZombie(spot, SPEED_ZOMBIE);
            ++placed;
        }
    }
    world.potions().clear();
    for (int i = 0; i < 8; ++i) {
        world.potions().emplace_back(level.getRows(), i);
    }
}

// A whole frame, rules and drawing, of a horde: the game's frame as in
// BM_Frame_DefaultLevel, on the horde town with 10,000 humans. A tenth of
// the frames, since each draws 10,000 sprites on the software rasteriser.
// Reported without a target. The game's own world is put back afterwards.
void BM_Frame_Horde(benchmark::State& state) {
    StdoutToStderr quiet;
    GameInspector& world = game();
    useSdlContext(gameContext());
    hideSpriteWindows();
    SDL_RaiseWindow(gameContext().window);
    const WorldCopy before = copyWorld(world);
    const std::vector<Potion> potionsBefore = world.potions();
    const int levelBefore = world.levelIndex();
    static int hordeLevel = -1; // loaded once; the game owns it
    if (hordeLevel < 0) {
        world.addLevel(loadHordeTown());
        hordeLevel = world.levelIndex();
    }
    world.selectLevel(hordeLevel);
    populateHorde(world);
    const WorldCopy start = copyWorld(world);
    const int frames = std::max(1, frameCount / 10);
    std::vector<double> milliseconds = timeGameFrames(state, world, start, frames);
    state.counters["humans"] = static_cast<double>(start.humans.size() + 1);
    reportFrames(state, "horde", milliseconds);
    world.selectLevel(levelBefore);
    restoreWorld(world, before);
    world.potions() = potionsBefore;
}

// The floor: the same window cleared and swapped, nothing drawn.
void BM_Frame_Empty(benchmark::State& state) {
    useSdlContext(gameContext());
    hideSpriteWindows();
    SDL_RaiseWindow(gameContext().window);
    for (int i = 0; i < WARM_UP_FRAMES; ++i) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        SDL_GL_SwapWindow(gameContext().window);
    }
    std::vector<double> milliseconds;
    for (auto _ : state) {
        for (int i = 0; i < frameCount; ++i) {
            const WallClock clock;
            glClearDepth(1.0);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            SDL_GL_SwapWindow(gameContext().window);
            glFinish();
            milliseconds.push_back(1e3 * clock.seconds());
        }
    }
    reportFrames(state, "empty", milliseconds);
}

std::string ownExecutable() {
    std::vector<char> path(4096);
    const ssize_t length = readlink("/proc/self/exe", path.data(), path.size() - 1);
    if (length <= 0) {
        return "";
    }
    return std::string(path.data(), static_cast<std::size_t>(length));
}

// Milliseconds from spawning a fresh bench process in start-up mode `mode`
// to its word that the first frame is shown; negative if it never said so.
double timeOneStartUp(const std::string& executable, const char* mode) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) {
        return -1.0;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);
    char* arguments[] = {const_cast<char*>(executable.c_str()), const_cast<char*>(mode), nullptr};

    const WallClock clock;
    pid_t child = 0;
    const int spawned =
        posix_spawn(&child, executable.c_str(), &actions, nullptr, arguments, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    double milliseconds = -1.0;
    if (spawned == 0) {
        std::string output;
        char buffer[512];
        for (;;) {
            const ssize_t got = read(pipeEnds[0], buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got <= 0) {
                break;
            }
            output.append(buffer, static_cast<std::size_t>(got));
            if (output.find(FIRST_FRAME_LINE) != std::string::npos) {
                milliseconds = 1e3 * clock.seconds();
                break;
            }
        }
        int status = 0;
        waitpid(child, &status, 0);
    }
    close(pipeEnds[0]);
    return milliseconds;
}

// `runs` start-ups in `mode`, one after the other; their median and spread.
void timeStartUps(benchmark::State& state, const char* mode, const std::string& name) {
    const std::string executable = ownExecutable();
    for (auto _ : state) {
        std::vector<double> milliseconds;
        for (int i = 0; i < startUpRuns; ++i) {
            const double ms = timeOneStartUp(executable, mode);
            if (ms < 0.0) {
                state.SkipWithError("the start-up child did not show its first frame");
                return;
            }
            milliseconds.push_back(ms);
        }
        state.counters["runs"] = static_cast<double>(milliseconds.size());
        state.counters["min_ms"] = quantile(milliseconds, 0.0);
        state.counters["median_ms"] = quantile(milliseconds, 0.5);
        state.counters["max_ms"] = quantile(milliseconds, 1.0);
        record(name + "/median", quantile(milliseconds, 0.5));
        record(name + "/max", quantile(milliseconds, 1.0));
    }
}

// From process start to the first frame shown: a fresh process of this same
// executable starts the game as `gravenfold` does and runs its first frame.
// Its clock starts before the process is spawned, so the loading of the
// bench's larger set of libraries (about 7 ms more than the game's) counts
// against it too.
void BM_StartUp(benchmark::State& state) {
    timeStartUps(state, STARTUP_GAME, "startup");
}

// The floor of any start-up with this engine: SDL started as the game starts
// it, the same window and GL context, one cleared frame shown.
void BM_StartUp_Empty(benchmark::State& state) {
    timeStartUps(state, STARTUP_EMPTY, "startup-empty");
}

// The swap only hands the picture to the X server; once the server has
// answered a round trip, it has put the picture in the window.
void waitForXServer(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11) {
        XSync(info.info.x11.display, False);
    }
}
} // namespace

void registerFrameBenchmarks(int frames, int runs) {
    frameCount = frames;
    startUpRuns = runs;
    benchmark::RegisterBenchmark("BM_Frame_DefaultLevel", BM_Frame_DefaultLevel);
    benchmark::RegisterBenchmark("BM_Frame_Empty", BM_Frame_Empty);
    benchmark::RegisterBenchmark("BM_Frame_Horde", BM_Frame_Horde);
    // Each start-up is a whole process, whose time the parent's CPU clock
    // does not see: one pass of `runs` start-ups, not Google Benchmark's
    // search for an iteration count.
    benchmark::RegisterBenchmark("BM_StartUp", BM_StartUp)->Iterations(1);
    benchmark::RegisterBenchmark("BM_StartUp_Empty", BM_StartUp_Empty)->Iterations(1);
}

int runStartUpChild(const std::string& mode) {
    if (mode == STARTUP_GAME) {
        Game game;
        GameInspector inspector(game);
        inspector.startUp();
        inspector.runFrame();
    } else {
        Vantor::initEngine();
        Vantor::AppWindow window;
        window.create("Gravenfold!", 1024, 768, 0);
        glClearColor(0.7f, 0.7f, 0.7f, 1.0f);
        glClearDepth(1.0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        window.showFrame();
    }
    glFinish();
    waitForXServer(SDL_GL_GetCurrentWindow());
    std::printf("%s\n", FIRST_FRAME_LINE);
    std::fflush(stdout);
    // The parent has its figure; the teardown is not part of it.
    std::_Exit(0);
}

} // namespace bench
