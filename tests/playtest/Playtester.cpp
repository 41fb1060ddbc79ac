#include "playtest/Playtester.h"

#include "engine/ControllerAdapter.h"
#include "engine/FrameLimiter.h"
#include "playtest/Person.h"
#include "playtest/PersonLimits.h"
#include "playtest/Thumbs.h"
#include "playtest/TownMap.h"
#include "support/HeadlessRound.h"

#include <GL/glew.h>
#include <SDL2/SDL.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

// What the round's process leaves for the playtester: written into a shared
// anonymous mapping made before the fork, last of all at the process's exit.
struct SharedRecord {
    long frames;
    int zombiesKilled;
    int humansKilled;
    int humansInfected;
    int humansRemaining;
    int timedOut;
};

namespace {
constexpr const char* WIN_TEXT = "You win!";
constexpr const char* LOSS_TEXT = "Ha LOSER!!!!111";

using Clock = std::chrono::steady_clock;

// Everything the round prints, read until it closes its output; false when
// the deadline passes first.
bool readUntil(Clock::time_point deadline, int output, std::string& printed) {
    char buffer[4096];
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            return false;
        }
        pollfd ready{output, POLLIN, 0};
        if (poll(&ready, 1, static_cast<int>(std::min<long long>(left.count(), 1000))) <= 0) {
            continue; // nothing yet, or a signal: the deadline is checked again
        }
        const ssize_t got = read(output, buffer, sizeof buffer);
        if (got == 0) {
            return true;
        }
        if (got > 0) {
            printed.append(buffer, static_cast<std::size_t>(got));
        } else if (errno != EINTR) {
            return true; // the pipe is unusable; the exit status tells the rest
        }
    }
}

// The round's exit status; false when the deadline passes first (a process
// can close its output and still hang on its way out).
bool waitUntil(Clock::time_point deadline, pid_t child, int& status) {
    for (;;) {
        if (waitpid(child, &status, WNOHANG) == child) {
            return true;
        }
        if (Clock::now() >= deadline) {
            return false;
        }
        usleep(10000);
    }
}

// The frame drawn in the back buffer, as a binary PPM (top row first).
void recordFrame(const std::string& directory, long frame) {
    std::vector<unsigned char> pixels(static_cast<std::size_t>(WINDOW_WIDTH * WINDOW_HEIGHT * 3));
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, WINDOW_WIDTH, WINDOW_HEIGHT, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    char name[64];
    std::snprintf(name, sizeof name, "/frame-%06ld.ppm", frame);
    FILE* file = std::fopen((directory + name).c_str(), "wb");
    if (file == nullptr) {
        std::perror((directory + name).c_str());
        std::exit(3);
    }
    std::fprintf(file, "P6\n%d %d\n255\n", WINDOW_WIDTH, WINDOW_HEIGHT);
    for (int row = WINDOW_HEIGHT - 1; row >= 0; --row) {
        std::fwrite(pixels.data() + static_cast<std::size_t>(row) * WINDOW_WIDTH * 3, 1,
                    static_cast<std::size_t>(WINDOW_WIDTH) * 3, file);
    }
    std::fclose(file);
}

// A frame to record is read from the back buffer as the game swaps it in,
// just before the swap: what the back buffer holds after one is undefined.
// The playtester's link routes the game's SDL_GL_SwapWindow through here
// (-Wl,--wrap), so the game's code stays as it is.
const std::string* recordInto = nullptr;
long recordNumber = 0;
} // namespace

extern "C" {
void __real_SDL_GL_SwapWindow(SDL_Window* window);

void __wrap_SDL_GL_SwapWindow(SDL_Window* window) {
    if (recordInto != nullptr) {
        recordFrame(*recordInto, recordNumber);
        recordInto = nullptr;
    }
    __real_SDL_GL_SwapWindow(window);
}
}

const char* outcomeName(Outcome outcome) {
    switch (outcome) {
    case Outcome::Win:
        return "win";
    case Outcome::Loss:
        return "loss";
    case Outcome::Timeout:
        break;
    }
    return "timeout";
}

InputKind inputFromName(const std::string& name, bool& ok) {
    ok = name == "keyboard" || name == "controller";
    return name == "controller" ? InputKind::Controller : InputKind::Keyboard;
}

// The game reads Levels/level1.txt from its working directory: another level
// is played from a folder of its own.
Playtester::Playtester(PlaytestOptions options) : options(std::move(options)) {
    if (this->options.level != "Levels/level1.txt") {
        stage = std::make_unique<testsupport::LevelStage>(this->options.level);
    }
}

bool Playtester::playRound(std::uint32_t seed, RoundResult& result) const {
    void* mapping = mmap(nullptr, sizeof(SharedRecord), PROT_READ | PROT_WRITE,
                         MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (mapping == MAP_FAILED) {
        std::perror("playtest: mmap");
        return false;
    }
    auto* record = new (mapping) SharedRecord{};
    int output[2];
    if (pipe(output) != 0) {
        std::perror("playtest: pipe");
        return false;
    }
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) {
        std::perror("playtest: fork");
        return false;
    }
    if (child == 0) {
        close(output[0]);
        dup2(output[1], STDOUT_FILENO);
        close(output[1]);
        const int nothing = open("/dev/null", O_RDONLY);
        dup2(nothing, STDIN_FILENO); // fatalExit does not wait for Enter then
        close(nothing);
        playInChild(seed, record);
    }

    close(output[1]);
    const Clock::time_point deadline =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(
                           std::chrono::duration<double>(options.roundSeconds));
    std::string printed;
    int status = 0;
    const bool ended =
        readUntil(deadline, output[0], printed) && waitUntil(deadline, child, status);
    close(output[0]);
    if (!ended) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
    }
    if (options.watch) {
        std::cerr << printed;
    }
    if (!ended) {
        std::cerr << "playtest: seed " << seed << ": the round was still running after "
                  << options.roundSeconds << " s of wall-clock time (--round-seconds), at frame "
                  << record->frames << " (" << record->frames / FRAMES_PER_SECOND
                  << " s of game time); killed it. The end of its output:\n"
                  << printed.substr(printed.size() > 2000 ? printed.size() - 2000 : 0) << std::endl;
        munmap(mapping, sizeof(SharedRecord));
        return false;
    }

    result = RoundResult{};
    result.seed = seed;
    result.frames = record->frames;
    result.zombiesKilled = record->zombiesKilled;
    result.humansKilled = record->humansKilled;
    result.humansInfected = record->humansInfected;
    result.humansRemaining = record->humansRemaining;
    const bool timedOut = record->timedOut != 0;
    munmap(mapping, sizeof(SharedRecord));

    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (code == 69 && printed.find(WIN_TEXT) != std::string::npos) {
        result.outcome = Outcome::Win;
    } else if (code == 69 && printed.find(LOSS_TEXT) != std::string::npos) {
        result.outcome = Outcome::Loss;
    } else if (code == 0 && timedOut) {
        result.outcome = Outcome::Timeout;
    } else {
        std::cerr << "playtest: seed " << seed << ": the round ended otherwise (status " << status
                  << "):\n"
                  << printed << std::endl;
        return false;
    }
    return true;
}

void Playtester::playInChild(std::uint32_t seed, SharedRecord* record) const {
    // Everything random in the game is seeded from the round's calendar: the
    // world, the humans' engines (once per process), every shot and potion.
    testsupport::RoundSetup setup;
    setup.seed = seed;
    setup.drawn = options.watch; // in the game's own window, shown
    setup.folder = stage != nullptr ? stage->folder() : "";
    testsupport::HeadlessRound round(setup);
    round.atProcessEnd([record](GameInspector& game) {
        record->zombiesKilled = game.zombiesKilled();
        record->humansKilled = game.humansKilled();
        record->humansInfected = game.humansInfected();
        record->humansRemaining = static_cast<int>(game.humans().size()) - 1;
    });

    const TownMap town(round.game().level().getRows());
    long frame = 0;
    if (options.input == InputKind::Controller) {
        // Hidden, or on a display without a window manager, the round's
        // window never has the keyboard, without which SDL drops controller
        // input.
        testsupport::readControllersInBackground();
        Thumbs thumbs(town, seed, options.person);
        frame = playFrames(thumbs, town, round, record);
    } else {
        Person person(town, seed, options.person);
        frame = playFrames(person, town, round, record);
    }
    record->frames = frame;
    record->timedOut = 1;
    std::fflush(stdout);
    std::cout << std::flush;
    std::exit(0);
}

// The round's frames with a person's hands (Person or Thumbs); returns the
// frames played unless the round ends the process first.
template <typename Hands>
long Playtester::playFrames(Hands& hands, const TownMap& town, testsupport::HeadlessRound& round,
                            SharedRecord* record) const {
    Strategy strategy(options.strategy, town);
    Vantor::FrameLimiter limiter;
    limiter.setCap(static_cast<float>(FRAMES_PER_SECOND));
    const long recordFrom = static_cast<long>(options.recordFromSeconds) * FRAMES_PER_SECOND;
    const long recordTo = recordFrom + static_cast<long>(options.recordSeconds) * FRAMES_PER_SECOND;
    // A round played unseen shows no frame, so the window's controller
    // adapter never runs: this one stands in for it at each frame's end, on
    // the game's clock, for the window the game would have.
    Vantor::ControllerAdapter adapter;
    const bool adapterStandsIn = options.input == InputKind::Controller && !options.watch;

    long frame = 0;
    for (; frame < ROUND_FRAME_LIMIT; ++frame) {
        record->frames = frame;
        if (const Snapshot* seen = hands.recall(frame)) {
            const glm::vec2 me = hands.reckonCentre(*seen, frame);
            hands.act(strategy.decide(*seen, me, frame), me, frame);
        }
        if (options.watch) {
            limiter.begin();
            if (!options.recordDirectory.empty() && frame >= recordFrom && frame < recordTo &&
                (frame - recordFrom) % options.recordEvery == 0) {
                recordInto = &options.recordDirectory;
                recordNumber = frame;
            }
            round.playFrame();
            limiter.end();
            if (!options.recordDirectory.empty() && frame >= recordTo) {
                break; // the clip is complete
            }
        } else {
            round.playFrame();
            if (adapterStandsIn) {
                adapter.update(static_cast<Uint32>(frame * 1000 / FRAMES_PER_SECOND),
                               glm::ivec2(WINDOW_WIDTH, WINDOW_HEIGHT), 0);
            }
        }
        hands.see(round.game(), frame);
    }
    return frame;
}
