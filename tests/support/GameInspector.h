#pragma once

#include "game/Game.h"
#include "game/Human.h"
#include "game/Level.h"
#include "game/Player.h"
#include "game/Zombie.h"

#include <cstddef>
#include <vector>

// Reaches into a Game so tests and benchmarks can drive the real rules on a
// world of their making, without a window or a frame loop.
class GameInspector {
public:
    explicit GameInspector(Game& game) : game(game) {}

    // The whole start-up: window, shaders, camera and world. Data files are
    // read from the working directory.
    void startUp() { game.startUp(); }

    // Loads "Levels/level1.txt" from the working directory and populates the
    // world as start-up does. Needs a current GL context.
    void populateWorld() { game.populateWorld(); }

    // One frame of the game loop (rules, events, camera, drawing and the
    // buffer swap) without the frame limiter's sleep.
    void runFrame() { game.runFrame(); }
    bool quitting() const { return game.state == RunState::Quitting; }

    void testVictory() { game.testVictory(); }
    // SDL's queued events into the input tracker, then Escape and zoom.
    void pumpEvents() { game.pumpEvents(); }
    void stepAgents() { game.stepAgents(); }
    void stepBullets() { game.stepBullets(); }
    void stepPotions() { game.stepPotions(); }

    std::vector<Human*>& humans() { return game.humans; }
    std::vector<Zombie*>& zombies() { return game.zombies; }
    std::vector<Bullet>& bullets() { return game.bullets; }
    std::vector<Potion>& potions() { return game.potions; }
    Player* player() { return game.player; }
    const Level& level() { return game.currentLevel(); }
    Vantor::InputTracker& input() { return game.input; }
    Vantor::OrthoCamera& camera() { return game.camera; }
    const Vantor::GlyphRenderer& worldBatch() const { return game.worldBatch; }

    // Puts the player at `position`, keeping its speed and its ties to the
    // game's input, camera and bullets.
    void placePlayer(glm::vec2 position) {
        game.player->init(game.player->getSpeed(), position, &game.input, &game.camera,
                          &game.bullets);
    }

    Human* addHuman(glm::vec2 position, float speed) {
        auto* human = new Human;
        human->init(speed, position);
        game.humans.push_back(human);
        return human;
    }

    Zombie* addZombie(glm::vec2 position, float speed) {
        auto* zombie = new Zombie;
        zombie->init(speed, position);
        game.zombies.push_back(zombie);
        return zombie;
    }

    // Deletes every human but the player, and every zombie, so that a test or
    // benchmark can put in a world of its own.
    void clearAgents() {
        for (std::size_t i = 1; i < game.humans.size(); ++i) {
            delete game.humans[i];
        }
        game.humans.resize(1);
        for (Zombie* zombie : game.zombies) {
            delete zombie;
        }
        game.zombies.clear();
    }

    // Hands `level` to the game, which deletes it with the others, and makes
    // it the current level; the world is left as it is.
    void addLevel(Level* level) {
        game.levels.push_back(level);
        game.levelIndex = static_cast<int>(game.levels.size()) - 1;
    }
    int levelIndex() const { return game.levelIndex; }
    void selectLevel(int index) { game.levelIndex = index; }

    // Items in the grids the rules keep beside the lists, as of their last update.
    int humanGridSize() const { return game.humanGrid.size(); }
    int zombieGridSize() const { return game.zombieGrid.size(); }

    int humansKilled() const { return game.humansKilled; }
    int zombiesKilled() const { return game.zombiesKilled; }
    int humansInfected() const { return game.humansInfected; }

private:
    Game& game;
};
