// gravenfold-playtest: plays real rounds of the real Game on a level with a
// scripted player that has a person's limits (see PersonLimits.h), one
// process per round, and reports how they ended.
//
//   gravenfold-playtest [--level FILE] [--strategy bot|hunter|naive|idle]
//                       [--person expert|casual] [--input keyboard|controller]
//                       [--seeds FIRST-LAST]
//                       [--round-seconds S] [--watch] [--json]
//                       [--record DIR [--record-from S] [--record-seconds N]]
//
// --input controller plays through a virtual game controller and the
// engine's controller adapter instead of keys and the mouse (Thumbs.h).
// Run from the repository root, on a display (a hidden window is used unless
// --watch). --record (with --watch) writes every 12th frame of N seconds
// from second S as PPM images into DIR, then ends the round.
// --round-seconds bounds each round in wall-clock time (120 s: a 15-minute
// round takes 15 to 30 s on a busy two-core machine; with --watch the game's
// 15 minutes and one more); a round still running then is killed and the run
// fails.
#include "playtest/PersonLimits.h"
#include "playtest/Playtester.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

namespace {

[[noreturn]] void usage(const std::string& problem) {
    std::cerr << "gravenfold-playtest: " << problem << "\n"
              << "usage: gravenfold-playtest [--level FILE] [--strategy bot|hunter|naive|idle] "
                 "[--person expert|casual] [--input keyboard|controller] [--seeds FIRST-LAST] "
                 "[--round-seconds S] [--watch] "
                 "[--json] [--record DIR [--record-from S] [--record-seconds N]]\n";
    std::exit(2);
}

double secondsOf(long frames) {
    return static_cast<double>(frames) / FRAMES_PER_SECOND;
}

bool parseSeeds(const std::string& text, long& first, long& last) {
    char* end = nullptr;
    first = std::strtol(text.c_str(), &end, 10);
    if (end == text.c_str()) {
        return false;
    }
    if (*end == '\0') {
        last = first;
        return true;
    }
    if (*end != '-') {
        return false;
    }
    const char* rest = end + 1;
    last = std::strtol(rest, &end, 10);
    return end != rest && *end == '\0' && first >= 0 && last >= first && last <= 0xffffffffL;
}

void printJson(const std::vector<RoundResult>& rounds) {
    int counts[3] = {};
    for (const RoundResult& round : rounds) {
        ++counts[static_cast<int>(round.outcome)];
    }
    std::printf("{\"wins\": %d, \"losses\": %d, \"timeouts\": %d, \"rounds\": [", counts[0],
                counts[1], counts[2]);
    for (std::size_t i = 0; i < rounds.size(); ++i) {
        const RoundResult& r = rounds[i];
        std::printf("%s\n  {\"seed\": %u, \"outcome\": \"%s\", \"seconds\": %.3f, "
                    "\"zombies_killed\": %d, \"humans_killed\": %d, \"humans_infected\": %d, "
                    "\"humans_remaining\": %d}",
                    i == 0 ? "" : ",", r.seed, outcomeName(r.outcome), secondsOf(r.frames),
                    r.zombiesKilled, r.humansKilled, r.humansInfected, r.humansRemaining);
    }
    std::printf("\n]}\n");
}

} // namespace

int main(int argc, char** argv) {
    PlaytestOptions options;
    long first = 1;
    long last = 1;
    bool json = false;
    double roundSeconds = 0.0; // 0: the default for the mode
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        const bool hasValue = i + 1 < argc;
        if (name == "--watch") {
            options.watch = true;
        } else if (name == "--json") {
            json = true;
        } else if (!hasValue) {
            usage("missing value or unknown option " + name);
        } else if (name == "--level") {
            options.level = argv[++i];
        } else if (name == "--strategy") {
            bool ok = false;
            options.strategy = strategyFromName(argv[++i], ok);
            if (!ok) {
                usage(std::string("unknown strategy ") + argv[i]);
            }
        } else if (name == "--person") {
            bool ok = false;
            options.person = personFromName(argv[++i], ok);
            if (!ok) {
                usage(std::string("unknown person ") + argv[i]);
            }
        } else if (name == "--input") {
            bool ok = false;
            options.input = inputFromName(argv[++i], ok);
            if (!ok) {
                usage(std::string("unknown input ") + argv[i]);
            }
        } else if (name == "--round-seconds") {
            roundSeconds = std::atof(argv[++i]);
            if (!(roundSeconds > 0.0)) {
                usage(std::string("bad round seconds ") + argv[i]);
            }
        } else if (name == "--seeds") {
            if (!parseSeeds(argv[++i], first, last)) {
                usage(std::string("bad seed range ") + argv[i]);
            }
        } else if (name == "--record") {
            options.recordDirectory = argv[++i];
        } else if (name == "--record-from") {
            options.recordFromSeconds = std::atoi(argv[++i]);
        } else if (name == "--record-seconds") {
            options.recordSeconds = std::atoi(argv[++i]);
        } else {
            usage("unknown option " + name);
        }
    }
    if (!options.recordDirectory.empty() && !options.watch) {
        usage("--record needs --watch");
    }
    // A watched round plays in real time, so it may last its whole 15 minutes.
    options.roundSeconds = roundSeconds > 0.0 ? roundSeconds
                           : options.watch    ? secondsOf(ROUND_FRAME_LIMIT) + 60.0
                                              : 120.0;

    const Playtester playtester(options);
    std::vector<RoundResult> rounds;
    for (long seed = first; seed <= last; ++seed) {
        RoundResult result;
        if (!playtester.playRound(static_cast<std::uint32_t>(seed), result)) {
            return 1;
        }
        std::fprintf(stderr,
                     "seed %u: %s after %.1f s, zombies killed %d, humans killed %d, "
                     "infected %d, remaining %d\n",
                     result.seed, outcomeName(result.outcome), secondsOf(result.frames),
                     result.zombiesKilled, result.humansKilled, result.humansInfected,
                     result.humansRemaining);
        rounds.push_back(result);
    }
    if (json) {
        printJson(rounds);
    }
    return 0;
}
