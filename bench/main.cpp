// gravenfold-bench: the engine's sprite batcher against SDL_Renderer and
// SFML, the batcher's CPU side, the game's rules, its whole frame against an
// empty one, and its start-up; then a summary of the targets. See README.md.

#include "BenchWindows.h"
#include "Benchmarks.h"
#include "Results.h"

#include "game/TimeSeed.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {
constexpr std::uint32_t SEED = 1700000000;

struct Options {
    int frames = 2000;    // frames per frame benchmark
    int startUpRuns = 10; // processes started by the start-up benchmark
    bool reportIsConsole = true;
};

// Takes "--name=value" out of argv if it is there; true when it was.
bool takeIntFlag(int& argc, char** argv, const char* name, int& value) {
    const std::string prefix = std::string("--") + name + "=";
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], prefix.c_str(), prefix.size()) == 0) {
            value = std::atoi(argv[i] + prefix.size());
            for (int j = i; j + 1 < argc; ++j) {
                argv[j] = argv[j + 1];
            }
            --argc;
            return true;
        }
    }
    return false;
}

// The summary goes where it cannot spoil a JSON or CSV report.
bool consoleFormat(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--benchmark_format=", 19) == 0 &&
            std::strcmp(argv[i] + 19, "console") != 0) {
            return false;
        }
    }
    return true;
}

void moveToProjectRoot() {
    if (chdir(GRAVENFOLD_SOURCE_DIR) != 0) {
        std::perror(GRAVENFOLD_SOURCE_DIR);
        std::exit(1);
    }
}
} // namespace

int main(int argc, char** argv) {
    moveToProjectRoot();
    if (argc == 2 && (std::strcmp(argv[1], bench::STARTUP_GAME) == 0 ||
                      std::strcmp(argv[1], bench::STARTUP_EMPTY) == 0)) {
        return bench::runStartUpChild(argv[1]);
    }

    Options options;
    options.reportIsConsole = consoleFormat(argc, argv);
    takeIntFlag(argc, argv, "frames", options.frames);
    takeIntFlag(argc, argv, "startup_runs", options.startUpRuns);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    if (options.frames < 1 || options.startUpRuns < 1) {
        std::fprintf(stderr, "gravenfold-bench: --frames and --startup_runs need at least 1\n");
        return 1;
    }

    pinTimeSeed(SEED);
    bench::startGame();
    bench::registerSpriteBenchmarks();
    bench::registerRulesBenchmarks();
    bench::registerFrameBenchmarks(options.frames, options.startUpRuns);
    benchmark::RunSpecifiedBenchmarks();
    bench::printSummary(options.reportIsConsole ? stdout : stderr);
    benchmark::Shutdown();
    // The windows of three libraries are left to the end of the process, as the game leaves its
    // own.
    std::fflush(stdout);
    std::_Exit(0);
}
