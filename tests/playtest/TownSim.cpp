// Scratch tool (not committed): the town without a player. The player is put
// far outside the map; the rules run; humans left are printed over time.
//   townsim LEVEL FIRST LAST
#include "game/Game.h"
#include "game/Level.h"
#include "game/TimeSeed.h"
#include "support/GLContext.h"
#include "support/GameInspector.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

// Builds a throwaway working directory around the given level, then plays each seed from FIRST to
// LAST in a forked child that prints one row of the table. Within a child, frames advance at 144
// to the second, and counts are taken when a listed second is reached. The environment variables
// QUARTER, INWALL and DUMP add detail about where the humans stand.
int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: townsim LEVEL FIRST LAST [SECONDS]\n");
        return 2;
    }
    // Absolute, so the links made below still resolve from inside the stage.
    const std::filesystem::path root = std::filesystem::current_path();
    char stage[] = "/tmp/townsim-XXXXXX";
    mkdtemp(stage);
    std::filesystem::create_directory(std::filesystem::path(stage) / "Levels");
    // Copied before the chdir, while a relative LEVEL still resolves against the starting
    // directory.
    std::filesystem::copy_file(argv[1], std::filesystem::path(stage) / "Levels" / "level1.txt");
    std::filesystem::create_directory_symlink(root / "Shaders", std::filesystem::path(stage) / "Shaders");
    std::filesystem::create_directory_symlink(root / "Textures", std::filesystem::path(stage) / "Textures");
    if (chdir(stage) != 0) return 3;
    const long first = std::atol(argv[2]);
    const long last = std::atol(argv[3]);
    const int maxSeconds = argc > 4 ? std::atoi(argv[4]) : 600;
    const int marks[] = {5, 10, 20, 30, 45, 60, 90, 120, 180, 240, 300, 450, 600, 900};
    std::printf("seed  start |");
    for (int m : marks) if (m <= maxSeconds) std::printf(" %4d", m);
    std::printf("\n");
    // Flushed before the fork, or each child would inherit the buffered header and print it again.
    std::fflush(stdout);
    for (long seed = first; seed <= last; ++seed) {
        // A process per seed keeps one round's state out of the next; waiting for each child keeps
        // the rows in seed order.
        const pid_t child = fork();
        if (child == 0) {
            pinTimeSeed(static_cast<std::uint32_t>(seed));
            Game* game = new Game;
            GameInspector& g = *new GameInspector(*game);
            testsupport::ensureGLContext();
            g.camera().init(1024, 768);
            g.populateWorld();
            g.placePlayer(glm::vec2(-1.0e6f, -1.0e6f));
            std::printf("%4ld  %5zu |", seed, g.humans().size() - 1);
            std::size_t mark = 0;
            // The bound is inclusive so a mark equal to maxSeconds is reached: 600 s is frame
            // 86400.
            for (long frame = 0; frame <= static_cast<long>(maxSeconds) * 144; ++frame) {
                // The pinned time moves on one second every 144 frames, so a seed replays alike.
                pinTimeSeed(static_cast<std::uint32_t>(seed + frame / 144));
                if (frame % 144 == 0 && mark < sizeof marks / sizeof marks[0] &&
                    frame / 144 == marks[mark]) {
                    if (const char* q = std::getenv("QUARTER")) {
                        int x0, y0, x1, y1, in = 0;
                        std::sscanf(q, "%d,%d,%d,%d", &x0, &y0, &x1, &y1);
                        for (std::size_t i = 1; i < g.humans().size(); ++i) {
                            const glm::vec2 c = g.humans()[i]->getCentre() / 64.0f;
                            // Adding 1 makes the far tiles inclusive: with x1 = 9, a centre at 9.5
                            // counts and one at 10.0 does not.
                            if (c.x >= x0 && c.x < x1 + 1 && c.y >= y0 && c.y < y1 + 1) ++in;
                        }
                        std::printf(" %2zu/%-2d", g.humans().size() - 1, in);
                    } else if (std::getenv("INWALL")) {
                        int in = 0;
                        for (std::size_t i = 1; i < g.humans().size(); ++i) {
                            const glm::vec2 c = g.humans()[i]->getCentre();
                            // floor, not a plain cast, sends -0.5 to tile -1 instead of 0.
                            if (!isFloor(g.level().getRows(), int(std::floor(c.x / 64)), int(std::floor(c.y / 64)))) ++in;
                        }
                        std::printf(" %zu/%d", g.humans().size() - 1, in);
                    } else
                    std::printf(" %4zu", g.humans().size() - 1);
                    ++mark;
                }
                // Entry 0 is the player, so a size of 1 means no humans are left. Later columns
                // are filled with zeros: extinction at 70 s leaves 90 to 600 to fill.
                if (g.humans().size() <= 1) {
                    while (mark < sizeof marks / sizeof marks[0] && marks[mark] <= maxSeconds) {
                        std::printf(" %4d", 0);
                        ++mark;
                    }
                    break;
                }
                if (const char* d = std::getenv("DUMP")) {
                    // DUMP is a frame number, not seconds: 720 is the state at 5 s.
                    if (frame == std::atol(d)) {
                        for (std::size_t i = 1; i < g.humans().size(); ++i) {
                            const glm::vec2 c = g.humans()[i]->getCentre() / 64.0f;
                            std::fprintf(stderr, "H %.2f %.2f\n", c.x, c.y);
                        }
                    }
                }
                g.stepAgents();
            }
            std::printf("\n");
            // _exit does not flush stdio, so the row must be written out first.
            std::fflush(stdout);
            _exit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
    }
    // Removes the links themselves, not the directories they point to.
    std::filesystem::remove_all(stage);
    return 0;
}
