#pragma once

#include "engine/AppWindow.h"
#include "engine/GlyphRenderer.h"
#include "engine/InputTracker.h"
#include "engine/OrthoCamera.h"
#include "engine/ShaderProgram.h"
#include "game/Bullet.h"
#include "game/PlayerGuns.h"
#include "game/Potion.h"
#include "game/SpatialGrid.h"

#include <vector>

class Human;
class Level;
class Player;
class Zombie;

// World units per frame.
constexpr float SPEED_PLAYER = 4.11f;
constexpr float SPEED_HUMAN = 0.9804f;
constexpr float SPEED_ZOMBIE = 1.3f;
// SPEED_BULLET, every gun's, stands with the guns in PlayerGuns.h.

enum class RunState { Running = 0, Quitting = 1 };

// The application: owns the engine objects and the whole world, and runs the
// frame loop. Every speed, counter and lifetime is counted in frames; the
// frame cap of 144 per second sets the pace.
class Game {
public:
    Game() = default;
    ~Game();
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    void run();

private:
    friend class GameInspector; // tests and benchmarks drive the rules directly

    void startUp();
    void buildShaders();
    void populateWorld();
    void runFrames();
    void runFrame(); // one frame, without the limiter's sleep
    void pumpEvents();

    // The rules of one frame, in the order runFrame calls them.
    void testVictory();
    void stepAgents();
    const Human* nearestHumanTo(const Zombie* zombie) const;
    void separateHumans();
    void infectTouchedHumans(int i);
    void stepBullets();
    void stepPotions();
    void renderFrame();

    const Level& currentLevel() const;

    Vantor::AppWindow window;
    Vantor::ShaderProgram program;
    Vantor::InputTracker input;
    Vantor::OrthoCamera camera;
    std::vector<Level*> levels;
    std::vector<Human*> humans; // element 0 is always the player
    std::vector<Zombie*> zombies;
    std::vector<Bullet> bullets;
    std::vector<Potion> potions;
    Player* player = nullptr; // humans[0], not owned separately
    // The positions of the humans and of the zombies, item i for element i
    // of the list, kept equal to the agents' own through every move, push
    // and removal of a step. They propose the pairs; the agents' own tests
    // decide.
    SpatialGrid humanGrid;
    SpatialGrid zombieGrid;
    std::vector<int> candidates; // what the grids propose, reused
    Vantor::GlyphRenderer worldBatch;
    int windowWidth = 1024;
    int windowHeight = 768;
    int levelIndex = 0;
    int humansKilled = 0;
    int zombiesKilled = 0;
    int humansInfected = 0;
    RunState state = RunState::Running;
};
