#pragma once

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace bench {

// Figures that the summary compares, kept by name ("sprites/glyph/10000").
// A benchmark that Google Benchmark runs several times to settle its
// iteration count records each time; the last, final run wins.
void record(const std::string& key, double value);

// Prints the peers' ratios, the frame against its floor and budget, the
// rules and the start-up, each against its target, for whatever ran.
void printSummary(std::FILE* out);

// Wall-clock time since construction. GL work runs on llvmpipe's own
// threads, so the main thread's CPU time would undercount it.
class WallClock {
public:
    WallClock() : start(std::chrono::steady_clock::now()) {}
    double seconds() const {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }

private:
    std::chrono::steady_clock::time_point start;
};

// CPU time of the calling thread since construction: the part of a GL frame
// that the main thread spends itself (queueing, driver calls, vertex work),
// apart from llvmpipe's rasterising threads.
class ThreadCpuClock {
public:
    ThreadCpuClock() : start(now()) {}
    double seconds() const { return now() - start; }

private:
    static double now();
    double start;
};

// The q-th quantile (0 to 1) of `values`, by nearest rank; sorts them.
double quantile(std::vector<double>& values, double q);

} // namespace bench
