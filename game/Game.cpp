#include "game/Game.h"

#include "engine/Engine.h"
#include "engine/FrameLimiter.h"
#include "game/Gun.h"
#include "game/Human.h"
#include "game/Level.h"
#include "game/Player.h"
#include "game/TimeSeed.h"
#include "game/Zombie.h"

#include <SDL2/SDL.h>
#include <glm/gtc/type_ptr.hpp>

#include <iostream>
#include <random>

namespace {
constexpr float ZOOM_STEP = 0.01f;  // camera zoom change per frame while Q or E is held
constexpr float FRAME_CAP = 144.0f; // frames per second
constexpr int POTION_COUNT = 8;

// Removal in constant time: the last element moves into the hole, so the
// order of the list changes.
template <typename T> void removeBySwap(std::vector<T>& list, std::size_t index) {
    list[index] = list.back();
    list.pop_back();
}

// Each bullet is spent on the first of `targets`, from `first` on, that it
// touches; a target it kills is deleted and counted in `killed`. After a
// removal slot i holds the bullet moved from the end, and it is tested from
// the first target again.
template <typename AgentType>
void spendBullets(std::vector<Bullet>& bullets, std::vector<AgentType*>& targets, std::size_t first,
                  int& killed) {
    for (std::size_t i = 0; i < bullets.size();) {
        bool spent = false;
        for (std::size_t j = first; j < targets.size(); ++j) {
            if (bullets[i].isTouching(targets[j])) {
                if (targets[j]->takeDamage(bullets[i].getDamage())) {
                    delete targets[j];
                    removeBySwap(targets, j);
                    ++killed;
                }
                removeBySwap(bullets, i);
                spent = true;
                break;
            }
        }
        if (!spent) {
            ++i;
        }
    }
}
} // namespace

Game::~Game() {
    for (Level* level : levels) {
        delete level;
    }
    for (Human* human : humans) {
        delete human; // the player too, and with it its guns
    }
    for (Zombie* zombie : zombies) {
        delete zombie;
    }
}

void Game::run() {
    startUp();
    runFrames();
}

void Game::startUp() {
    Vantor::initEngine();
    window.create("Gravenfold!", windowWidth, windowHeight, 0);
    glClearColor(0.7f, 0.7f, 0.7f, 1.0f);
    buildShaders();
    camera.init(windowWidth, windowHeight);
    worldBatch.init();
    populateWorld();
}

void Game::buildShaders() {
    program.compileFiles("Shaders/textureShading.vert", "Shaders/textureShading.frag");
    // Locations 0, 1 and 2: the attribute layout of Vantor::Vertex.
    program.bindAttribute("vertexPosition");
    program.bindAttribute("vertexColor");
    program.bindAttribute("vertexUV");
    program.linkStages();
}

void Game::populateWorld() {
    levels.push_back(new Level("Levels/level1.txt"));
    levelIndex = 0;
    const Level& level = currentLevel();

    bullets.clear();

    player = new Player;
    player->init(SPEED_PLAYER, level.getPlayerStart(), &input, &camera, &bullets);
    humans.push_back(player);

    // Humans may start on a wall; their first update pushes them out.
    std::mt19937 randomEngine(timeSeed());
    std::uniform_int_distribution<int> ranX(2, level.getWidth() - 2);
    std::uniform_int_distribution<int> ranY(2, level.getHeight() - 2);
    for (unsigned int i = 0; i < level.getHumanCount(); ++i) {
        humans.push_back(new Human);
        const int row = ranY(randomEngine);
        const int column = ranX(randomEngine);
        humans.back()->init(SPEED_HUMAN, glm::vec2(column * TILE_SIZE, row * TILE_SIZE));
    }

    const std::vector<glm::ivec2> zombiePositions = level.getZombieStarts();
    for (const glm::ivec2& zombiePosition : zombiePositions) {
        zombies.push_back(new Zombie);
        zombies.back()->init(SPEED_ZOMBIE, glm::vec2(zombiePosition));
    }

    // Distinct offsets keep the first eight potions apart although they are
    // made in the same second.
    for (int i = 0; i < POTION_COUNT; ++i) {
        potions.emplace_back(level.getRows(), i);
    }

    player->giveGun(new Gun("Magnum", 22, 1, 5.0f, 30.0f, SPEED_BULLET));
    player->giveGun(new Gun("Shotgun", 40, 12, 20.0f, 7.0f, SPEED_BULLET));
    player->giveGun(new Gun("MP5", 8, 1, 11.0f, 20.0f, SPEED_BULLET));
    player->giveGun(new Gun("M16", 23, 3, 5.1f, 10.0f, SPEED_BULLET));
}

void Game::runFrames() {
    Vantor::FrameLimiter fpsLimiter;
    fpsLimiter.setCap(FRAME_CAP);
    while (state == RunState::Running) {
        fpsLimiter.begin();
        runFrame();
        fpsLimiter.end();
    }
}

void Game::runFrame() {
    testVictory();
    pumpEvents();
    stepAgents();
    stepBullets();
    stepPotions();
    camera.moveTo(player->getPosition());
    camera.update();
    renderFrame();
}

void Game::pumpEvents() {
    SDL_Event evnt;
    while (SDL_PollEvent(&evnt)) {
        switch (evnt.type) {
        case SDL_KEYDOWN:
            input.setKeyDown(static_cast<unsigned int>(evnt.key.keysym.sym));
            break;
        case SDL_KEYUP:
            input.setKeyUp(static_cast<unsigned int>(evnt.key.keysym.sym));
            break;
        case SDL_MOUSEMOTION:
            input.setMousePosition(static_cast<float>(evnt.motion.x),
                                   static_cast<float>(evnt.motion.y));
            break;
        case SDL_MOUSEBUTTONDOWN:
            input.setKeyDown(evnt.button.button);
            break;
        case SDL_MOUSEBUTTONUP:
            input.setKeyUp(evnt.button.button);
            break;
        default:
            break; // SDL_QUIT included: closing the window does nothing
        }
    }

    if (input.isDown(SDLK_ESCAPE)) {
        state = RunState::Quitting;
    }
    if (input.isDown(SDLK_q)) {
        camera.setZoom(camera.getZoom() + ZOOM_STEP);
    } else if (input.isDown(SDLK_e)) {
        camera.setZoom(camera.getZoom() - ZOOM_STEP);
    }
}

// Zombies leave the list only in stepBullets, so the frame in which the last
// one dies is still drawn; victory is declared at the start of the next.
void Game::testVictory() {
    if (!zombies.empty()) {
        return;
    }
    std::cout << "\nYou win!\nZombies killed: " << zombiesKilled
              << "\nHumans killed: " << humansKilled << "\nHumans remaining: " << humans.size()
              << "\nHumans become zombie: " << humansInfected << std::endl;
    Vantor::fatalExit("runtimerror fake derp I just want to quit mkay");
}

void Game::stepAgents() {
    const std::vector<std::string>& rows = currentLevel().getRows();
    for (std::size_t i = 0; i < humans.size(); ++i) {
        humans[i]->update(rows, humans, zombies);
    }
    for (std::size_t i = 0; i < zombies.size(); ++i) {
        zombies[i]->update(rows, humans, zombies);
    }

    // The humans' centres, copied beside the list so that the pair tests
    // read contiguous memory. Kept equal to the humans' own: copied again
    // after every push, and moved with every removal.
    std::vector<glm::vec2> humanCentres;
    humanCentres.reserve(humans.size());
    for (const Human* human : humans) {
        humanCentres.push_back(human->getCentre());
    }
    separateHumans(humanCentres);

    // The size is read on every pass: zombies made here are examined in this
    // same step, and may infect further humans or catch the player at once.
    for (std::size_t i = 0; i < zombies.size(); ++i) {
        for (std::size_t j = i + 1; j < zombies.size(); ++j) {
            zombies[i]->separateFrom(zombies[j]);
        }
        infectTouchedHumans(zombies[i], humanCentres);
        if (zombies[i]->separateFrom(player)) {
            Vantor::fatalExit("Ha LOSER!!!!111");
        }
    }
}

// Every pair of humans, i < j, in order. A pair whose centres are apart is
// one that separateFrom would leave untouched, so it is not called.
void Game::separateHumans(std::vector<glm::vec2>& centres) {
    const std::size_t count = humans.size(); // no human leaves in this step
    for (std::size_t i = 0; i < count; ++i) {
        glm::vec2 centreI = centres[i];
        for (std::size_t j = i + 1; j < count; ++j) {
            if (Agent::areApart(centreI, centres[j])) {
                continue;
            }
            humans[i]->separateFrom(humans[j]);
            centreI = centres[i] = humans[i]->getCentre();
            centres[j] = humans[j]->getCentre();
        }
    }
}

// From 1: the player is never infected. The human moved into slot j is not
// tested against this zombie until the next frame. Every overlap infects, so
// a human is only ever pushed on its way out of the list.
void Game::infectTouchedHumans(Zombie* zombie, std::vector<glm::vec2>& humanCentres) {
    glm::vec2 zombieCentre = zombie->getCentre();
    for (std::size_t j = 1; j < humans.size(); ++j) {
        if (Agent::areApart(zombieCentre, humanCentres[j])) {
            continue;
        }
        if (zombie->separateFrom(humans[j])) {
            zombies.push_back(new Zombie);
            zombies.back()->init(SPEED_ZOMBIE, humans[j]->getPosition());
            delete humans[j];
            removeBySwap(humans, j);
            removeBySwap(humanCentres, j);
            ++humansInfected;
            zombieCentre = zombie->getCentre();
        }
    }
}

void Game::stepBullets() {
    const std::vector<std::string>& rows = currentLevel().getRows();
    for (std::size_t i = 0; i < bullets.size();) {
        if (bullets[i].update(rows)) {
            removeBySwap(bullets, i); // the moved bullet is updated next
        } else {
            ++i;
        }
    }

    // Zombies before humans; from 1 in the humans, as the player is never hit.
    spendBullets(bullets, zombies, 0, zombiesKilled);
    spendBullets(bullets, humans, 1, humansKilled);
}

// An expired or collected potion is replaced in place, always with seed
// offset 0: replacements made in the same second come out identical.
void Game::stepPotions() {
    const std::vector<std::string>& rows = currentLevel().getRows();
    for (Potion& potion : potions) {
        if (potion.update()) {
            potion = Potion(rows, 0);
        } else if (potion.isTouching(player)) {
            player->applyPotion(potion.getKind());
            potion = Potion(rows, 0);
        }
    }
}

void Game::renderFrame() {
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    program.bind();
    glActiveTexture(GL_TEXTURE0);
    glUniform1i(program.uniformLocation("mySampler"), 0);
    const glm::mat4 projectionMatrix = camera.getViewMatrix();
    glUniformMatrix4fv(program.uniformLocation("P"), 1, GL_FALSE, glm::value_ptr(projectionMatrix));

    // The walls first, beneath everything else.
    currentLevel().draw();

    worldBatch.begin(Vantor::ByTexture);
    for (const Human* human : humans) {
        human->draw(worldBatch);
    }
    for (const Zombie* zombie : zombies) {
        zombie->draw(worldBatch);
    }
    for (const Bullet& bullet : bullets) {
        bullet.draw(worldBatch);
    }
    for (const Potion& potion : potions) {
        potion.draw(worldBatch);
    }
    worldBatch.end();
    worldBatch.render();

    program.unbind();
    window.showFrame();
}

const Level& Game::currentLevel() const {
    return *levels[static_cast<std::size_t>(levelIndex)];
}
