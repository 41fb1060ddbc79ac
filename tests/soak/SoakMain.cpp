// The soak: the default town played for many frames through the real Game
// frame (events, rules, drawing and the buffer swap), with random held keys,
// mouse motion and clicks pushed into SDL's own event queue. After every
// frame: no GL error, no more bullets than guns can keep in flight, and a
// world batch holding exactly this frame's sprites. Resident memory is
// sampled and must stay flat after the warm-up. It ends with Escape, so the
// game is destroyed as on a normal exit (and LeakSanitizer, in the sanitizer
// build, reports anything left over).
//
// A round of the real game ends after a minute or two, in victory or
// defeat, and both end the process. To keep one round going the soak does
// two things between frames and nothing else: a zombie that comes within four
// tiles of the player is put back on the zombie start farthest from it, and
// when the last zombie has died a new one rises there.
//
//   gravenfold_soak [--frames N] [--seed S] [--warm-up W] [--rss-growth-mib M]
//
// S seeds the random input and pins the game's calendar (from which every
// random engine of the game is seeded), moving on a second every 144 frames,
// so a seed replays the same soak.
// M below 0 leaves resident memory unchecked (for sanitizer builds, whose
// allocator holds freed memory back).
//
// Run from the repository root (the game reads Levels/, Shaders/ and
// Textures/ from the working directory), on a display.
#include "support/HeadlessRound.h"
#include "support/InputEvents.h"

#include "game/Level.h"

#include <GL/glew.h>
#include <SDL2/SDL.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

using testsupport::HeadlessRound;

namespace {

struct Options {
    long frames = 20000;
    unsigned int seed = static_cast<unsigned int>(std::time(nullptr));
    long warmUp = 2000;
    long rssGrowthMib = 8;
};

// A zombie this close to the player's centre could reach it within the
// frame: its own step, a push from a crowd, or a chain of infections through
// humans standing between them.
constexpr float GUARD_DISTANCE = 4.0f * TILE_SIZE;

// Bullets fly until they leave the floor: at 11 units a frame no bullet
// crosses the default town (126 x 74 tiles, 146 on the diagonal) in more
// than 850 frames. All four guns, each with a fire-rate potion and fired in
// turn, give at most 1/11 + 12/20 + 1/4 + 3/11, about 1.22 bullets a frame.
constexpr std::size_t BULLET_CEILING = 1100;

constexpr long RSS_SAMPLE_EVERY = 100;

// Keys held and released at random, and the chance per frame of toggling one.
const SDL_Keycode KEYS[] = {SDLK_w, SDLK_a, SDLK_s, SDLK_d, SDLK_1,
                            SDLK_2, SDLK_3, SDLK_4, SDLK_q, SDLK_e};
constexpr double KEY_TOGGLE_CHANCE = 0.15;
constexpr double BUTTON_TOGGLE_CHANCE = 0.03;
constexpr double AIM_TOGGLE_CHANCE = 0.005;
constexpr float WINDOW_WIDTH = HeadlessRound::WINDOW_WIDTH;
constexpr float WINDOW_HEIGHT = HeadlessRound::WINDOW_HEIGHT;
// Zoom keys are let go outside this range, so the view stays a view.
constexpr float MIN_ZOOM = 0.3f;
constexpr float MAX_ZOOM = 3.0f;

[[noreturn]] void fail(long frame, const std::string& what) {
    std::fprintf(stderr, "soak: frame %ld: %s\n", frame, what.c_str());
    std::exit(1);
}

Options parseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        const long value = std::strtol(argv[i + 1], nullptr, 10);
        if (name == "--frames") {
            options.frames = value;
        } else if (name == "--seed") {
            options.seed = static_cast<unsigned int>(value);
        } else if (name == "--warm-up") {
            options.warmUp = value;
        } else if (name == "--rss-growth-mib") {
            options.rssGrowthMib = value;
        } else {
            std::fprintf(stderr, "soak: unknown option %s\n", name.c_str());
            std::exit(2);
        }
    }
    if (argc % 2 == 0 || options.frames <= options.warmUp) {
        std::fprintf(stderr, "usage: gravenfold_soak [--frames N] [--seed S] [--warm-up W] "
                             "[--rss-growth-mib M]   (N > W)\n");
        std::exit(2);
    }
    return options;
}

long residentKib() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Errors reported through the debug output, where the driver offers it, in
// addition to glGetError after every frame.
int debugErrors = 0;

void GLAPIENTRY onDebugMessage(GLenum /*source*/, GLenum type, GLuint /*id*/, GLenum /*severity*/,
                               GLsizei /*length*/, const GLchar* message, const void* /*user*/) {
    if (type == GL_DEBUG_TYPE_ERROR) {
        ++debugErrors;
        std::fprintf(stderr, "soak: GL debug error: %s\n", message);
    }
}

class Soak {
public:
    Soak(const Options& options, HeadlessRound& round)
        : options(options), round(round), game(round.game()), random(options.seed) {}

    void run() {
        if (glDebugMessageCallback != nullptr) {
            glEnable(GL_DEBUG_OUTPUT);
            glEnable(GL_DEBUG_OUTPUT_SYNCHRONOUS);
            glDebugMessageCallback(onDebugMessage, nullptr);
        }
        for (frame = 0; frame < options.frames; ++frame) {
            pushRandomInput();
            keepTheRoundGoing();
            round.playFrame();
            checkFrame();
            sampleMemory();
        }
        quitWithEscape();
        report();
    }

private:
    void pushRandomInput() {
        std::uniform_real_distribution<double> chance(0.0, 1.0);
        if (chance(random) < KEY_TOGGLE_CHANCE) {
            const std::size_t index =
                std::uniform_int_distribution<std::size_t>(0, std::size(KEYS) - 1)(random);
            held[index] = !held[index];
            testsupport::pushKey(KEYS[index], held[index]);
        }
        const float zoom = game.camera().getZoom();
        releaseIf(zoom > MAX_ZOOM, SDLK_q);
        releaseIf(zoom < MIN_ZOOM, SDLK_e);

        // The pointer wanders over the window, or for a while follows the
        // nearest zombie as a player aiming would; fire is held and let go.
        if (chance(random) < AIM_TOGGLE_CHANCE) {
            aiming = !aiming;
        }
        std::normal_distribution<float> step(0.0f, 25.0f);
        const glm::vec2 target =
            aiming ? nearestZombieOnScreen() + glm::vec2(step(random), step(random)) / 3.0f
                   : mouse + glm::vec2(step(random), step(random));
        mouse.x = std::clamp(target.x, 0.0f, WINDOW_WIDTH - 1.0f);
        mouse.y = std::clamp(target.y, 0.0f, WINDOW_HEIGHT - 1.0f);
        testsupport::pushPointer(static_cast<int>(mouse.x), static_cast<int>(mouse.y));
        if (chance(random) < BUTTON_TOGGLE_CHANCE) {
            firing = !firing;
            testsupport::pushLeftButton(firing);
        }
    }

    void releaseIf(bool condition, SDL_Keycode key) {
        for (std::size_t i = 0; i < std::size(KEYS); ++i) {
            if (condition && KEYS[i] == key && held[i]) {
                held[i] = false;
                testsupport::pushKey(key, false);
            }
        }
    }

    // Where the nearest zombie's centre is drawn, in window pixels (y down):
    // the camera sits on the player's position, and a world point p lands on
    // zoom * p + window centre - camera position.
    glm::vec2 nearestZombieOnScreen() {
        const glm::vec2 camera = game.player()->getPosition();
        const Human* player = game.player();
        const Zombie* nearest = nullptr;
        for (const Zombie* zombie : game.zombies()) {
            if (nearest == nullptr || glm::length(zombie->getCentre() - player->getCentre()) <
                                          glm::length(nearest->getCentre() - player->getCentre())) {
                nearest = zombie;
            }
        }
        if (nearest == nullptr) {
            return mouse;
        }
        const glm::vec2 pixel = game.camera().getZoom() * nearest->getCentre() +
                                glm::vec2(WINDOW_WIDTH / 2, WINDOW_HEIGHT / 2) - camera;
        return glm::vec2(pixel.x, WINDOW_HEIGHT - pixel.y);
    }

    glm::vec2 farthestZombieStart() {
        const glm::vec2 player = game.player()->getCentre();
        glm::vec2 best(0.0f);
        float bestDistance = -1.0f;
        for (const glm::ivec2& start : game.level().getZombieStarts()) {
            const float distance =
                glm::length(glm::vec2(start) + glm::vec2(AGENT_HALF_SIZE) - player);
            if (distance > bestDistance) {
                bestDistance = distance;
                best = glm::vec2(start);
            }
        }
        return best;
    }

    void keepTheRoundGoing() {
        std::vector<Zombie*>& zombies = game.zombies();
        const glm::vec2 player = game.player()->getCentre();
        for (Zombie*& zombie : zombies) {
            if (glm::length(zombie->getCentre() - player) < GUARD_DISTANCE) {
                delete zombie;
                zombie = new Zombie;
                zombie->init(SPEED_ZOMBIE, farthestZombieStart());
                ++sentBack;
            }
        }
        if (zombies.empty()) {
            game.addZombie(farthestZombieStart(), SPEED_ZOMBIE);
            ++raised;
        }
    }

    void checkFrame() {
        for (GLenum error = glGetError(); error != GL_NO_ERROR; error = glGetError()) {
            char text[64];
            std::snprintf(text, sizeof text, "GL error 0x%04x", error);
            fail(frame, text);
        }
        if (debugErrors > 0) {
            fail(frame, "the driver reported a GL error through its debug output");
        }
        if (game.quitting()) {
            fail(frame, "the game is quitting without Escape");
        }
        const std::size_t bullets = game.bullets().size();
        maxBullets = std::max(maxBullets, bullets);
        if (bullets > BULLET_CEILING) {
            fail(frame, std::to_string(bullets) + " bullets in flight; guns cannot keep up " +
                            std::to_string(BULLET_CEILING));
        }
        // One sprite for every agent, bullet and potion: nothing left over
        // from earlier frames.
        long vertices = 0;
        for (const Vantor::RenderBatch& batch : game.worldBatch().getBatches()) {
            vertices += batch.vertexCount;
        }
        const long sprites = static_cast<long>(game.humans().size() + game.zombies().size() +
                                               bullets + game.potions().size());
        if (vertices != 6 * sprites) {
            fail(frame, "the world batch holds " + std::to_string(vertices) + " vertices for " +
                            std::to_string(sprites) + " sprites");
        }
    }

    void sampleMemory() {
        if ((frame + 1) % RSS_SAMPLE_EVERY != 0) {
            return;
        }
        const long rss = residentKib();
        if (frame + 1 < options.warmUp) {
            return;
        }
        peakKib = std::max(peakKib, rss);
        if (baselineKib == 0) {
            baselineKib = rss;
        } else if (options.rssGrowthMib >= 0 && rss - baselineKib > options.rssGrowthMib * 1024) {
            fail(frame, "resident memory grew from " + std::to_string(baselineKib) +
                            " KiB after the warm-up to " + std::to_string(rss) + " KiB");
        }
    }

    void quitWithEscape() {
        testsupport::pushKey(SDLK_ESCAPE, true);
        keepTheRoundGoing();
        round.playFrame();
        if (!game.quitting()) {
            fail(frame, "Escape did not end the game");
        }
    }

    void report() const {
        std::printf("soak: %ld frames of Levels/level1.txt, seed %u\n", options.frames,
                    options.seed);
        std::printf("soak: zombies killed %d, humans killed %d, humans infected %d\n",
                    game.zombiesKilled(), game.humansKilled(), game.humansInfected());
        std::printf("soak: zombies sent back %ld, raised %ld; at most %zu bullets in flight\n",
                    sentBack, raised, maxBullets);
        const std::string bound = options.rssGrowthMib >= 0
                                      ? "+" + std::to_string(options.rssGrowthMib) + " MiB"
                                      : "not checked";
        std::printf("soak: resident memory %ld KiB after %ld frames of warm-up, at most %ld KiB "
                    "after (bound: %s)\n",
                    baselineKib, options.warmUp, peakKib, bound.c_str());
    }

    const Options options;
    HeadlessRound& round;
    GameInspector& game;
    std::mt19937 random;
    long frame = 0;
    bool held[std::size(KEYS)] = {};
    bool firing = false;
    bool aiming = false;
    glm::vec2 mouse{WINDOW_WIDTH / 2.0f, WINDOW_HEIGHT / 2.0f};
    long sentBack = 0;
    long raised = 0;
    std::size_t maxBullets = 0;
    long baselineKib = 0;
    long peakKib = 0;
};

} // namespace

int main(int argc, char** argv) {
    const Options options = parseOptions(argc, argv);
    std::printf("soak: seed %u\n", options.seed);
    std::fflush(stdout);
    testsupport::RoundSetup setup;
    setup.seed = options.seed;
    setup.drawn = true;
    HeadlessRound round(setup);
    Soak(options, round).run();
    return 0;
}
