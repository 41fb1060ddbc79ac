// gravenfold-fixture-proof: plays an end-to-end scenario's level on many
// seeds, the way the scenario plays it, and counts how its rounds end, so
// that a fixture level is known to hold for every seed before a scenario
// trusts it. The e2e harness pins the calendar (and so every seed) for the
// whole run, which this does too: the time never moves on.
//
//   gravenfold-fixture-proof --level FILE [--seeds FIRST-LAST]
//       [--gun 1-4] [--aim X,Y] [--fire-from FRAME | --fire-after-infection FRAMES]
//       [--walk KEYS@WHEN]... [--latencies L,...] [--frames N]
//
// --aim puts the pointer at window pixel X,Y before the first frame.
// --fire-from holds the left button from that frame on; --fire-after-infection
// holds it from FRAMES frames after the last human but the player is gone (as
// a scenario that waits for the human to vanish from the picture does,
// however late it notices). The player stands still unless told to --walk:
// each --walk is a step that holds KEYS (of w, a, s and d) in place of the
// previous step's, once WHEN is seen after that step began: "frame=F", or
// "zombies=X0,Y0,X1,Y1" (every zombie's centre in that box of world units),
// or "player=X0,Y0,X1,Y1" (the player's centre there), as a scenario that
// waits to see them there. --latencies plays every seed once per latency,
// the frames a scenario takes to notice and press (default 0); it delays
// every step seen and --fire-after-infection. A round ends in victory,
// defeat, or after --frames frames (default 40 s of game time).
// Each round runs in a process of its own: the humans' engines are seeded
// once per process, and victory and defeat end it. Run from the repository
// root, on a display (a hidden window holds the GL context the level needs).
//
// Prints, per latency, one line per distinct ending with how many seeds gave
// it and the first of them, and how near a zombie in the player's row came
// to it once the walk was done (between centres; they touch at 60); a round
// ending otherwise (a crash) fails the run. PROOF_TRACE=N prints where
// everyone stands every N frames.
#include "support/HeadlessRound.h"
#include "support/InputEvents.h"
#include "support/LevelStage.h"

#include <SDL2/SDL.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <glm/glm.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using testsupport::HeadlessRound;

namespace {

// One step of a walk: the keys held from when `when` is seen.
struct Step {
    enum class When { Frame, Zombies, Player };
    std::string keys; // of "wasd"
    When when = When::Frame;
    long frame = 0;
    glm::vec4 box{}; // x0, y0, x1, y1 in world units
};

struct Options {
    std::string level;
    long firstSeed = 1;
    long lastSeed = 1000;
    int gun = 1;
    int aimX = 512;
    int aimY = 384;
    long fireFrom = -1;           // frame, or -1
    long fireAfterInfection = -1; // frames after the infection, or -1
    std::vector<Step> walk;
    std::vector<long> latencies{0};
    long frames = 40L * HeadlessRound::FRAMES_PER_SECOND;
};

// What a round leaves behind: written into a shared mapping made before the
// fork, the counters last of all at the process's end, since the round ends
// inside the game.
struct Record {
    long frames;
    long infectedAt;
    float nearestZombie; // least distance between the centres of the player and a zombie
                         // in the same row of tiles, once the walk's last step is taken
    int zombiesKilled;
    int humansKilled;
    int humansInfected;
    int humansRemaining;
    int ran;
};

bool inBox(glm::vec2 point, const glm::vec4& box) {
    return point.x >= box.x && point.y >= box.y && point.x <= box.z && point.y <= box.w;
}

bool seen(const Step& step, long frame, GameInspector& world) {
    switch (step.when) {
    case Step::When::Frame:
        return frame >= step.frame;
    case Step::When::Zombies:
        if (world.zombies().empty()) {
            return false;
        }
        for (const Zombie* zombie : world.zombies()) {
            if (!inBox(zombie->getCentre(), step.box)) {
                return false;
            }
        }
        return true;
    case Step::When::Player:
        return inBox(world.player()->getCentre(), step.box);
    }
    return false;
}

void holdKeys(const std::string& keys, bool down) {
    for (const char key : keys) {
        testsupport::pushKey(static_cast<SDL_Keycode>(key), down);
    }
}

[[noreturn]] void playRound(const Options& options, long latency, const std::string& stage,
                            std::uint32_t seed, Record* record) {
    testsupport::RoundSetup setup;
    setup.seed = seed;
    setup.calendarMoves = false;
    setup.folder = stage;
    HeadlessRound round(setup);
    GameInspector& world = round.game();
    round.atProcessEnd([record](GameInspector& game) {
        record->zombiesKilled = game.zombiesKilled();
        record->humansKilled = game.humansKilled();
        record->humansInfected = game.humansInfected();
        record->humansRemaining = static_cast<int>(game.humans().size());
    });

    testsupport::pushPointer(options.aimX, options.aimY);
    testsupport::pushKey(SDLK_0 + options.gun, true);

    // PROOF_TRACE=N prints where everyone stands every N frames.
    const char* traceEvery = std::getenv("PROOF_TRACE");
    const long traceStep = traceEvery != nullptr ? std::max(1L, std::atol(traceEvery)) : 0;
    long fireAt = options.fireFrom;
    std::size_t nextStep = 0;
    long stepAt = -1; // the frame the next step's keys go down, once it is seen
    record->infectedAt = -1;
    record->nearestZombie = 16777215.0f;
    for (long frame = 0; frame < options.frames; ++frame) {
        record->frames = frame;
        if (frame == 1) {
            testsupport::pushKey(SDLK_0 + options.gun, false);
        }
        if (record->infectedAt < 0 && world.humansInfected() > 0 && world.humans().size() == 1) {
            record->infectedAt = frame;
            if (options.fireAfterInfection >= 0) {
                fireAt = frame + options.fireAfterInfection + latency;
            }
        }
        if (nextStep < options.walk.size()) {
            const Step& step = options.walk[nextStep];
            if (stepAt < 0 && seen(step, frame, world)) {
                stepAt = frame + (step.when == Step::When::Frame ? 0 : latency);
            }
            if (frame == stepAt) {
                if (nextStep > 0) {
                    holdKeys(options.walk[nextStep - 1].keys, false);
                }
                holdKeys(step.keys, true);
                ++nextStep;
                stepAt = -1;
            }
        }
        if (frame == fireAt) {
            testsupport::pushLeftButton(true);
        }
        round.playFrame();
        if (traceStep > 0 && frame % traceStep == 0) {
            std::fprintf(stderr, "%ld: player %.1f,%.1f", frame, world.player()->getPosition().x,
                         world.player()->getPosition().y);
            for (const Zombie* zombie : world.zombies()) {
                std::fprintf(stderr, " zombie %.1f,%.1f", zombie->getPosition().x,
                             zombie->getPosition().y);
            }
            std::fprintf(stderr, "\n");
        }
        // On its walk the player passes zombies behind walls, and a zombie in
        // another row may be behind one; a zombie in the row of a player that
        // has stopped walking comes straight at it.
        const float playerRow = std::floor(world.player()->getCentre().y / TILE_SIZE);
        for (const Zombie* zombie : world.zombies()) {
            if (nextStep < options.walk.size() ||
                std::floor(zombie->getCentre().y / TILE_SIZE) != playerRow) {
                continue;
            }
            record->nearestZombie =
                std::min(record->nearestZombie,
                         glm::length(zombie->getCentre() - world.player()->getCentre()));
        }
    }
    record->frames = options.frames;
    std::fflush(stdout);
    std::exit(0);
}

// "win 2 0 1 1" (zombies killed, humans killed, humans remaining with the
// player, infected), "loss", or "still playing".
std::string ending(int status, const std::string& printed, const Record& record) {
    if (!WIFEXITED(status)) {
        return "crashed";
    }
    if (printed.find("You win!") != std::string::npos) {
        return "win " + std::to_string(record.zombiesKilled) + " " +
               std::to_string(record.humansKilled) + " " + std::to_string(record.humansRemaining) +
               " " + std::to_string(record.humansInfected);
    }
    if (printed.find("Ha LOSER!!!!111") != std::string::npos) {
        return "loss";
    }
    return WEXITSTATUS(status) == 0 ? "still playing" : "ended otherwise";
}

bool parseStep(const std::string& text, Step& step) {
    const std::size_t at = text.find('@');
    const std::size_t is = text.find('=', at);
    if (at == std::string::npos || is == std::string::npos) {
        return false;
    }
    step.keys = text.substr(0, at);
    const std::string kind = text.substr(at + 1, is - at - 1);
    const std::string value = text.substr(is + 1);
    glm::vec4& box = step.box;
    if (kind == "frame") {
        step.when = Step::When::Frame;
        step.frame = std::atol(value.c_str());
    } else if (kind == "zombies" || kind == "player") {
        step.when = kind == "zombies" ? Step::When::Zombies : Step::When::Player;
        if (std::sscanf(value.c_str(), "%f,%f,%f,%f", &box.x, &box.y, &box.z, &box.w) != 4) {
            return false;
        }
    } else {
        return false;
    }
    return !step.keys.empty() && step.keys.find_first_not_of("wasd") == std::string::npos;
}

bool parseList(const char* text, std::vector<long>& values) {
    values.clear();
    std::stringstream items(text);
    std::string item;
    while (std::getline(items, item, ',')) {
        char* end = nullptr;
        const long value = std::strtol(item.c_str(), &end, 10);
        if (item.empty() || *end != '\0' || value < 0) {
            return false;
        }
        values.push_back(value);
    }
    return !values.empty();
}

bool parseRange(const char* text, long& first, long& last) {
    return std::sscanf(text, "%ld-%ld", &first, &last) == 2 ||
           (std::sscanf(text, "%ld", &first) == 1 && (last = first, true));
}

[[noreturn]] void usage() {
    std::cerr << "usage: gravenfold-fixture-proof --level FILE [--seeds FIRST-LAST] [--gun 1-4] "
                 "[--aim X,Y] [--fire-from FRAME | --fire-after-infection FRAMES] "
                 "[--walk KEYS@(frame=F|zombies=X0,Y0,X1,Y1|player=X0,Y0,X1,Y1)]... "
                 "[--latencies L,...] [--frames N]\n";
    std::exit(2);
}
// Plays every seed with one latency and prints how the rounds ended; true
// when one crashed or ended otherwise.
bool proveOver(const Options& options, long latency, const std::string& stage) {
    std::map<std::string, std::pair<long, long>> endings; // ending: seeds, first seed
    long latestInfection = -1;
    long latestEnd = 0;
    float nearest = 16777215.0f;
    long nearestSeed = -1;
    for (long seed = options.firstSeed; seed <= options.lastSeed; ++seed) {
        auto* record = static_cast<Record*>(mmap(nullptr, sizeof(Record), PROT_READ | PROT_WRITE,
                                                 MAP_SHARED | MAP_ANONYMOUS, -1, 0));
        int output[2];
        if (record == MAP_FAILED || pipe(output) != 0) {
            std::perror("fixture-proof");
            std::exit(3);
        }
        std::fflush(nullptr);
        const pid_t child = fork();
        if (child == 0) {
            close(output[0]);
            dup2(output[1], STDOUT_FILENO);
            const int nothing = open("/dev/null", O_RDONLY);
            dup2(nothing, STDIN_FILENO);
            playRound(options, latency, stage, static_cast<std::uint32_t>(seed), record);
        }
        close(output[1]);
        std::string printed;
        char buffer[4096];
        ssize_t got;
        while ((got = read(output[0], buffer, sizeof buffer)) > 0) {
            printed.append(buffer, static_cast<std::size_t>(got));
        }
        close(output[0]);
        int status = 0;
        waitpid(child, &status, 0);
        const std::string end = ending(status, printed, *record);
        latestInfection = std::max(latestInfection, record->infectedAt);
        latestEnd = std::max(latestEnd, record->frames);
        if (record->nearestZombie < nearest) {
            nearest = record->nearestZombie;
            nearestSeed = seed;
        }
        auto found = endings.find(end);
        if (found == endings.end()) {
            endings[end] = {1, seed};
            std::cerr << "seed " << seed << ": " << end << " after " << record->frames
                      << " frames (first seed so)\n";
        } else {
            ++found->second.first;
        }
        munmap(record, sizeof(Record));
    }

    for (const auto& [end, count] : endings) {
        std::printf("%s: %ld of %ld seeds (first %ld)\n", end.c_str(), count.first,
                    options.lastSeed - options.firstSeed + 1, count.second);
    }
    if (latestInfection >= 0) {
        std::printf("the last human was infected by frame %ld at the latest\n", latestInfection);
    }
    std::printf("rounds ended by frame %ld; the nearest a zombie in the player's row came: "
                "%.1f (seed %ld)\n",
                latestEnd, static_cast<double>(nearest), nearestSeed);
    std::fflush(stdout);
    return endings.count("crashed") + endings.count("ended otherwise") > 0;
}
} // namespace

int main(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (i + 1 >= argc) {
            usage();
        }
        const char* value = argv[++i];
        if (name == "--level") {
            options.level = value;
        } else if (name == "--seeds") {
            if (!parseRange(value, options.firstSeed, options.lastSeed)) {
                usage();
            }
        } else if (name == "--gun") {
            options.gun = std::atoi(value);
        } else if (name == "--aim") {
            if (std::sscanf(value, "%d,%d", &options.aimX, &options.aimY) != 2) {
                usage();
            }
        } else if (name == "--fire-from") {
            options.fireFrom = std::atol(value);
        } else if (name == "--fire-after-infection") {
            options.fireAfterInfection = std::atol(value);
        } else if (name == "--walk") {
            Step step;
            if (!parseStep(value, step)) {
                usage();
            }
            options.walk.push_back(step);
        } else if (name == "--latencies") {
            if (!parseList(value, options.latencies)) {
                usage();
            }
        } else if (name == "--frames") {
            options.frames = std::atol(value);
        } else {
            usage();
        }
    }
    if (options.level.empty() || options.gun < 1 || options.gun > 4) {
        usage();
    }

    const testsupport::LevelStage stage(options.level);
    bool failed = false;
    for (const long latency : options.latencies) {
        if (options.latencies.size() > 1 || latency != 0) {
            std::printf("latency %ld frames:\n", latency);
        }
        failed = proveOver(options, latency, stage.folder()) || failed;
    }

    return failed ? 1 : 0;
}
