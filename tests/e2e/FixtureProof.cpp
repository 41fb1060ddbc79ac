// gravenfold-fixture-proof: plays an end-to-end scenario's level on many
// seeds, the way the scenario plays it, and counts how its rounds end, so
// that a fixture level is known to hold for every seed before a scenario
// trusts it. The e2e harness pins the calendar (and so every seed) for the
// whole run, which this does too: the time never moves on.
//
//   gravenfold-fixture-proof --level FILE [--seeds FIRST-LAST]
//       [--gun 1-4] [--aim X,Y] [--fire-from FRAME | --fire-after-infection FRAMES]
//       [--frames N]
//
// The player never moves. --aim puts the pointer at window pixel X,Y before
// the first frame. --fire-from holds the left button from that frame on;
// --fire-after-infection holds it from FRAMES frames after the last human
// but the player is gone (as a scenario that waits for the human to vanish
// from the picture does, however late it notices). A round ends in victory,
// defeat, or after --frames frames (default 40 s of game time). Each round
// runs in a process of its own: the humans' engines are seeded once per
// process, and victory and defeat end it. Run from the repository root, on
// a display (a hidden window holds the GL context the level needs).
//
// Prints one line per distinct ending, with how many seeds gave it and the
// first of them; a round ending otherwise (a crash) fails the run.
#include "game/Game.h"
#include "game/TimeSeed.h"
#include "support/GLContext.h"
#include "support/GameInspector.h"

#include <SDL2/SDL.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>

namespace {
constexpr int FRAMES_PER_SECOND = 144;

struct Options {
    std::string level;
    long firstSeed = 1;
    long lastSeed = 1000;
    int gun = 1;
    int aimX = 512;
    int aimY = 384;
    long fireFrom = -1;           // frame, or -1
    long fireAfterInfection = -1; // frames after the infection, or -1
    long frames = 40L * FRAMES_PER_SECOND;
};

// What a round leaves behind: written into a shared mapping made before the
// fork, last of all by an exit handler, since the round ends inside the game.
struct Record {
    long frames;
    long infectedAt;
    int zombiesKilled;
    int humansKilled;
    int humansInfected;
    int humansRemaining;
    int ran;
};

GameInspector* roundGame = nullptr;
Record* roundRecord = nullptr;

void writeRecord() {
    if (roundGame != nullptr) {
        roundRecord->zombiesKilled = roundGame->zombiesKilled();
        roundRecord->humansKilled = roundGame->humansKilled();
        roundRecord->humansInfected = roundGame->humansInfected();
        roundRecord->humansRemaining = static_cast<int>(roundGame->humans().size());
    }
}

void push(const SDL_Event& event) {
    SDL_Event copy = event;
    SDL_PushEvent(&copy);
}

void pushKey(SDL_Keycode key, bool down) {
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.keysym.sym = key;
    push(event);
}

[[noreturn]] void playRound(const Options& options, std::uint32_t seed, Record* record) {
    pinTimeSeed(seed);
    testsupport::ensureGLContext();
    Game* game = new Game; // never destroyed: the round ends in exit()
    GameInspector& world = *new GameInspector(*game);
    world.camera().init(1024, 768);
    world.populateWorld();
    roundGame = &world;
    roundRecord = record;
    std::atexit(writeRecord);

    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = options.aimX;
    motion.motion.y = options.aimY;
    push(motion);
    pushKey(SDLK_0 + options.gun, true);

    long fireAt = options.fireFrom;
    record->infectedAt = -1;
    for (long frame = 0; frame < options.frames; ++frame) {
        record->frames = frame;
        if (frame == 1) {
            pushKey(SDLK_0 + options.gun, false);
        }
        if (record->infectedAt < 0 && world.humansInfected() > 0 && world.humans().size() == 1) {
            record->infectedAt = frame;
            if (options.fireAfterInfection >= 0) {
                fireAt = frame + options.fireAfterInfection;
            }
        }
        if (frame == fireAt) {
            SDL_Event button{};
            button.type = SDL_MOUSEBUTTONDOWN;
            button.button.button = SDL_BUTTON_LEFT;
            push(button);
        }
        world.testVictory();
        world.pumpEvents();
        world.stepAgents();
        world.stepBullets();
        world.stepPotions();
        world.camera().moveTo(world.player()->getPosition());
        world.camera().update();
    }
    record->frames = options.frames;
    if (std::getenv("PROOF_TRACE") != nullptr) {
        for (const Human* human : world.humans()) {
            std::fprintf(stderr, "  human at %.1f, %.1f\n", human->getPosition().x, human->getPosition().y);
        }
    }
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

bool parseRange(const char* text, long& first, long& last) {
    return std::sscanf(text, "%ld-%ld", &first, &last) == 2 ||
           (std::sscanf(text, "%ld", &first) == 1 && (last = first, true));
}

[[noreturn]] void usage() {
    std::cerr << "usage: gravenfold-fixture-proof --level FILE [--seeds FIRST-LAST] [--gun 1-4] "
                 "[--aim X,Y] [--fire-from FRAME | --fire-after-infection FRAMES] [--frames N]\n";
    std::exit(2);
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
        } else if (name == "--frames") {
            options.frames = std::atol(value);
        } else {
            usage();
        }
    }
    if (options.level.empty() || options.gun < 1 || options.gun > 4) {
        usage();
    }

    // The game reads Levels/level1.txt: a scratch folder holds the level and
    // links to the textures.
    char stage[] = "/tmp/gravenfold-proof-XXXXXX";
    if (mkdtemp(stage) == nullptr) {
        std::perror("mkdtemp");
        return 3;
    }
    const std::filesystem::path root = std::filesystem::current_path();
    std::filesystem::create_directory(std::filesystem::path(stage) / "Levels");
    std::filesystem::copy_file(options.level, std::filesystem::path(stage) / "Levels/level1.txt");
    std::filesystem::create_directory_symlink(root / "Textures",
                                              std::filesystem::path(stage) / "Textures");

    std::map<std::string, std::pair<long, long>> endings; // ending: seeds, first seed
    long latestInfection = -1;
    for (long seed = options.firstSeed; seed <= options.lastSeed; ++seed) {
        auto* record = static_cast<Record*>(mmap(nullptr, sizeof(Record), PROT_READ | PROT_WRITE,
                                                 MAP_SHARED | MAP_ANONYMOUS, -1, 0));
        int output[2];
        if (record == MAP_FAILED || pipe(output) != 0) {
            std::perror("fixture-proof");
            return 3;
        }
        std::fflush(nullptr);
        const pid_t child = fork();
        if (child == 0) {
            close(output[0]);
            dup2(output[1], STDOUT_FILENO);
            const int nothing = open("/dev/null", O_RDONLY);
            dup2(nothing, STDIN_FILENO);
            if (chdir(stage) != 0) {
                _exit(3);
            }
            playRound(options, static_cast<std::uint32_t>(seed), record);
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
        if (record->infectedAt > latestInfection) {
            latestInfection = record->infectedAt;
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
    std::filesystem::remove_all(stage);

    for (const auto& [end, count] : endings) {
        std::printf("%s: %ld of %ld seeds (first %ld)\n", end.c_str(), count.first,
                    options.lastSeed - options.firstSeed + 1, count.second);
    }
    if (latestInfection >= 0) {
        std::printf("the last human was infected by frame %ld at the latest\n", latestInfection);
    }
    return endings.count("crashed") + endings.count("ended otherwise") ? 1 : 0;
}
