/*
 * Keeps the figures that the benchmarks record, by name, in one map for the whole process, and
 * turns them into the closing text summary. The printing functions read the map through `has` and
 * `get`, so a benchmark that did not run leaves out its lines instead of failing. The summary
 * therefore has to be printed after the benchmarks have recorded. The sample quantile and the
 * thread's CPU clock, which the benchmarks use to get their figures, are here too.
 */
#include "Results.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <map>

namespace bench {

namespace {
// The map is built on the first call, so it exists whichever caller comes first. Nothing locks it:
// record and print from one thread.
std::map<std::string, double>& figures() {
    static std::map<std::string, double> values;
    return values;
}

bool has(const std::string& key) {
    return figures().count(key) != 0;
}

// Throws std::out_of_range for a key that was never recorded, so ask `has` first. Companion
// figures such as "/cpu", "/p99" and "/max" are read after a check of the main key alone, so they
// must be recorded together with it.
double get(const std::string& key) {
    return figures().at(key);
}

const char* verdict(bool met) {
    return met ? "met" : "NOT MET";
}

// The budget of one frame at the game's cap of 144 frames per second.
constexpr double FRAME_BUDGET_MS = 1000.0 / 144.0;

void printSprites(std::FILE* out) {
    const char* counts[] = {"1000", "10000", "100000"};
    std::fprintf(out,
                 "  Sprites per second (8 x 8, six textures interleaved, glFinish each frame),\n"
                 "  and the main thread's CPU time per sprite:\n");
    std::fprintf(out, "    %8s %14s %14s %14s %10s %10s %20s\n", "N", "GlyphRenderer",
                 "SDL_Renderer", "SFML", "Glyph/SDL", "Glyph/SFML", "CPU ns Glyph/SDL/SFML");
    for (const char* count : counts) {
        const std::string n = count;
        // A row needs all three peers, since its ratios divide one by another.
        if (!has("sprites/glyph/" + n) || !has("sprites/sdl/" + n) || !has("sprites/sfml/" + n)) {
            continue;
        }
        const double glyph = get("sprites/glyph/" + n);
        const double sdl = get("sprites/sdl/" + n);
        const double sfml = get("sprites/sfml/" + n);
        std::fprintf(out, "    %8s %13.3fM %13.3fM %13.3fM %10.2f %10.2f %8.0f/%.0f/%.0f\n", count,
                     glyph / 1e6, sdl / 1e6, sfml / 1e6, glyph / sdl, glyph / sfml,
                     get("sprites/glyph/" + n + "/cpu"), get("sprites/sdl/" + n + "/cpu"),
                     get("sprites/sfml/" + n + "/cpu"));
    }
    if (has("sprites/glyph/10000") && has("sprites/sdl/10000") && has("sprites/sfml/10000")) {
        const double toSdl = get("sprites/glyph/10000") / get("sprites/sdl/10000");
        const double toSfml = get("sprites/glyph/10000") / get("sprites/sfml/10000");
        std::fprintf(out, "    at 10,000: %.2f x SDL_Renderer (target >= 2): %s\n", toSdl,
                     verdict(toSdl >= 2.0));
        std::fprintf(out, "    at 10,000: %.2f x SFML vertex arrays (target >= 1): %s\n", toSfml,
                     verdict(toSfml >= 1.0));
    }
}

void printBatcher(std::FILE* out) {
    const char* counts[] = {"1000", "3000", "10000", "30000", "100000"};
    for (const char* count : counts) {
        const std::string key = std::string("batcher/") + count;
        if (has(key)) {
            std::fprintf(out, "  Batcher CPU side, N = %s: %.1f ns per sprite\n", count, get(key));
        }
    }
}

// Both medians must be there, as the targets are multiples of the empty frame. The verdicts use
// the unrounded figures: 4.008 ms against 2 ms prints as 2.00 x, yet is NOT MET.
void printFrame(std::FILE* out) {
    if (!has("frame/level/median") || !has("frame/empty/median")) {
        return;
    }
    const double levelMedian = get("frame/level/median");
    const double levelP99 = get("frame/level/p99");
    const double emptyMedian = get("frame/empty/median");
    const double emptyP99 = get("frame/empty/p99");
    std::fprintf(out,
                 "  Frame, 1024 x 768: default level median %.3f ms, p99 %.3f ms;"
                 " empty median %.3f ms, p99 %.3f ms\n",
                 levelMedian, levelP99, emptyMedian, emptyP99);
    std::fprintf(out, "    median %.2f x empty (target <= 2): %s\n", levelMedian / emptyMedian,
                 verdict(levelMedian <= 2.0 * emptyMedian));
    std::fprintf(out, "    p99 %.2f x empty (target <= 3): %s\n", levelP99 / emptyP99,
                 verdict(levelP99 <= 3.0 * emptyP99));
    std::fprintf(out, "    budget %.3f ms: the median uses %.0f %%, the p99 %.0f %%\n",
                 FRAME_BUDGET_MS, 100.0 * levelMedian / FRAME_BUDGET_MS,
                 100.0 * levelP99 / FRAME_BUDGET_MS);
}

void printRules(std::FILE* out) {
    // These spell the counts that registerRulesBenchmarks passes, which end up in the keys; a
    // count missing here is left out of the summary without a word.
    const char* counts[] = {"100", "300", "1000", "3000", "10000", "30000"};
    for (const char* count : counts) {
        const std::string key = std::string("rules/") + count;
        if (has(key)) {
            std::fprintf(out, "  Rules, %s agents: %.3f ms per frame, %.1f ns per agent\n", count,
                         get(key), 1e6 * get(key) / std::atof(count));
        }
    }
    if (has("rules/1000")) {
        std::fprintf(out, "    at 1,000 agents (target <= 1 ms): %s\n",
                     verdict(get("rules/1000") <= 1.0));
    }
    if (has("rules/10000")) {
        std::fprintf(out, "    at 10,000 agents (target <= 2 ms): %s\n",
                     verdict(get("rules/10000") <= 2.0));
    }
    if (has("rules/1000") && has("rules/10000")) {
        // Cost per agent at both sizes: 1.8 ms for 10,000 is 180 ns, 0.15 ms for 1,000 is 150 ns,
        // so the ratio is 1.2. Time growing linearly with the crowd gives 1, with its square 10.
        const double ratio = (get("rules/10000") / 10000.0) / (get("rules/1000") / 1000.0);
        std::fprintf(out, "    per agent, 10,000 against 1,000: %.2f x (target <= 1.5): %s\n",
                     ratio, verdict(ratio <= 1.5));
    }
}

// The 10,000 is fixed text and has to follow HORDE_HUMANS.
void printHorde(std::FILE* out) {
    if (has("frame/horde/median")) {
        std::fprintf(out,
                     "  Frame of a horde (10,000 humans, rules and drawing): median %.3f ms,"
                     " p99 %.3f ms (no target)\n",
                     get("frame/horde/median"), get("frame/horde/p99"));
    }
}

void printStartUp(std::FILE* out) {
    if (has("startup/median")) {
        const double median = get("startup/median");
        std::fprintf(out,
                     "  Start-up to the first frame shown: median %.1f ms, max %.1f ms"
                     " (target < 250 ms): %s\n",
                     median, get("startup/max"), verdict(median < 250.0));
    }
    if (has("startup-empty/median")) {
        std::fprintf(out,
                     "    floor (SDL, window, GL context, one cleared frame): median %.1f ms\n",
                     get("startup-empty/median"));
    }
}
} // namespace

void record(const std::string& key, double value) {
    figures()[key] = value;
}

void printSummary(std::FILE* out) {
    std::fprintf(out, "\nSummary of this run\n");
    printSprites(out);
    printBatcher(out);
    printRules(out);
    printFrame(out);
    printHorde(out);
    printStartUp(out);
    std::fflush(out);
}

// Each thread has its own clock here, so a ThreadCpuClock must be read on the thread that
// constructed it.
double ThreadCpuClock::now() {
    timespec time{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time);
    return static_cast<double>(time.tv_sec) + 1e-9 * static_cast<double>(time.tv_nsec);
}

// Of 10 values, q = 0.5 gives rank 5, index 4; q = 0 gives the smallest and q = 1 the largest. No
// values give 0. The caller's vector loses its order in time.
double quantile(std::vector<double>& values, double q) {
    if (values.empty()) {
        return 0.0;
    }
    std::sort(values.begin(), values.end());
    const double rank = std::ceil(q * static_cast<double>(values.size()));
    // Rank 0 is caught before the subtraction, which would wrap round in an unsigned type.
    const std::size_t index = rank < 1.0 ? 0 : static_cast<std::size_t>(rank) - 1;
    return values[std::min(index, values.size() - 1)];
}

} // namespace bench
