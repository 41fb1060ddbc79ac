#pragma once

#include "playtest/PersonLimits.h"
#include "playtest/Strategy.h"

#include "support/LevelStage.h"

#include <cstdint>
#include <memory>
#include <string>

namespace testsupport {
class HeadlessRound;
}

enum class Outcome { Win, Loss, Timeout };

// How the person's decisions reach the game: keys and the mouse (Person), or
// a game controller through the engine's controller adapter (Thumbs).
enum class InputKind { Keyboard, Controller };

struct RoundResult {
    std::uint32_t seed = 0;
    Outcome outcome = Outcome::Timeout;
    long frames = 0; // frames played when the round ended
    int zombiesKilled = 0;
    int humansKilled = 0;
    int humansInfected = 0;
    int humansRemaining = 0; // the player not counted
};

struct PlaytestOptions {
    std::string level = "Levels/level1.txt";
    StrategyKind strategy = StrategyKind::Bot;
    PersonProfile person = EXPERT_PERSON;
    InputKind input = InputKind::Keyboard;
    // Wall-clock seconds a round may take before its process is killed and
    // the round reported as hung.
    double roundSeconds = 120.0;
    bool watch = false;
    std::string recordDirectory; // watch mode: frames written here when set
    int recordFromSeconds = 0;
    int recordSeconds = 16;
    int recordEvery = 12; // frames between recorded frames
};

// Plays one round of the real Game per call, in a process of its own: victory
// and defeat end the process, and the humans' random engines are seeded once
// per process, so a fresh process is what makes a round repeatable.
class Playtester {
public:
    explicit Playtester(PlaytestOptions options);
    Playtester(const Playtester&) = delete;
    Playtester& operator=(const Playtester&) = delete;

    // Returns false, with a message on standard error, when the round did not
    // end in victory, defeat or the time limit (a crash, a fatal error, or
    // a process still running after options.roundSeconds, which is killed).
    bool playRound(std::uint32_t seed, RoundResult& result) const;

private:
    [[noreturn]] void playInChild(std::uint32_t seed, struct SharedRecord* record) const;
    template <typename Hands>
    long playFrames(Hands& hands, const TownMap& town, testsupport::HeadlessRound& round,
                    struct SharedRecord* record) const;

    PlaytestOptions options;
    std::unique_ptr<testsupport::LevelStage> stage; // a level other than the default
};

const char* outcomeName(Outcome outcome);

// The input kind called `name` ("keyboard" or "controller"); ok is false
// (and the keyboard returned) when there is none.
InputKind inputFromName(const std::string& name, bool& ok);

// A round that lasts this long ends as a timeout: fifteen minutes of game time.
constexpr long ROUND_FRAME_LIMIT = 15L * 60L * FRAMES_PER_SECOND;
