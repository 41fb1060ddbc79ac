#include "game/Game.h"

#include "engine/Engine.h"
#include "engine/FrameLimiter.h"
#include "game/Gun.h"
#include "game/Human.h"
#include "game/Level.h"
#include "game/Player.h"
#include "game/TimeSeed.h"
#include "game/UniformInt.h"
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

// The first item after `after` that overlaps an agent standing at `corner`,
// or NONE: of the grid's candidates, the lowest number that separateFrom
// would push, by its own test on the same centres.
int firstOverlap(const SpatialGrid& grid, glm::vec2 corner, int after) {
    const glm::vec2 centre = Agent::centreOf(corner);
    const SpatialGrid::Cells cells = grid.cellsAround(corner, AGENT_DIAMETER);
    int first = SpatialGrid::NONE;
    for (int y = cells.y0; y <= cells.y1; ++y) {
        for (int x = cells.x0; x <= cells.x1; ++x) {
            for (int item = grid.firstIn(x, y); item != SpatialGrid::NONE;
                 item = grid.nextAfter(item)) {
                if (item > after && (first == SpatialGrid::NONE || item < first) &&
                    Agent::overlap(centre, Agent::centreOf(grid.pointOf(item)))) {
                    first = item;
                }
            }
        }
    }
    return first;
}

// Agent i against every later agent of its list, in order, as the plain loop
// over j > i visits them. In i's turn only agents[i] and the partner it
// pushes move, so the partners still to come stand where the grid has them:
// the next pair that overlaps is the lowest-numbered overlapping one the grid
// proposes after the last partner, asked again from where agents[i] stands
// after each push.
template <typename AgentType>
void separateFromLater(std::vector<AgentType*>& agents, SpatialGrid& grid, int i) {
    int j = firstOverlap(grid, grid.pointOf(i), i);
    while (j != SpatialGrid::NONE) {
        AgentType* a = agents[static_cast<std::size_t>(i)];
        AgentType* b = agents[static_cast<std::size_t>(j)];
        a->separateFrom(b);
        grid.move(i, a->getPosition());
        grid.move(j, b->getPosition());
        j = firstOverlap(grid, grid.pointOf(i), j);
    }
}

// Each bullet is spent on the first of `targets`, from `first` on, that it
// touches; a target it kills is deleted and counted in `killed`. After a
// removal slot i holds the bullet moved from the end, and it is tested from
// the first target again. The plain loop tests targets in order and stops at
// the first touched, which is the lowest-numbered of the touched targets the
// grid proposes: only those within reach can be touched, and nothing moves
// while the bullets are spent. The grid holds corners, so it is asked round
// the corner of an agent centred on the bullet.
template <typename AgentType>
void spendBullets(std::vector<Bullet>& bullets, std::vector<AgentType*>& targets, SpatialGrid& grid,
                  int first, int& killed, std::vector<int>& found) {
    for (std::size_t i = 0; i < bullets.size();) {
        const glm::vec2 corner = bullets[i].getPosition() - glm::vec2(AGENT_HALF_SIZE);
        grid.query(corner, BULLET_TOUCH_REACH, found);
        int hit = SpatialGrid::NONE;
        for (const int item : found) {
            if (item >= first && (hit == SpatialGrid::NONE || item < hit) &&
                bullets[i].isTouching(targets[static_cast<std::size_t>(item)])) {
                hit = item;
            }
        }
        if (hit == SpatialGrid::NONE) {
            ++i;
            continue;
        }
        const std::size_t j = static_cast<std::size_t>(hit);
        if (targets[j]->takeDamage(bullets[i].getDamage())) {
            delete targets[j];
            removeBySwap(targets, j);
            grid.removeBySwap(hit);
            ++killed;
        }
        removeBySwap(bullets, i);
    }
}

// The positions of all `agents`, item i for agent i, on cells of two tiles
// over the level (rows longer than row 0 end up in its last column), so that
// a square of the widest reach, 60 and the slack either side, spans at most
// two cells each way. Most agents stay in their cell from one step to the
// next, so the grid kept from the last step is updated in place.
template <typename AgentType>
void syncGrid(SpatialGrid& grid, const Level& level, const std::vector<AgentType*>& agents) {
    grid.setShape((level.getWidth() + 1) / 2, (level.getHeight() + 1) / 2, 2.0f * TILE_SIZE);
    const int count = static_cast<int>(agents.size());
    while (grid.size() > count) {
        grid.removeBySwap(grid.size() - 1);
    }
    for (int i = 0; i < count; ++i) {
        const glm::vec2 position = agents[static_cast<std::size_t>(i)]->getPosition();
        if (i < grid.size()) {
            grid.move(i, position);
        } else {
            grid.add(position);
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
    const UniformInt ranX(2, level.getWidth() - 2);
    const UniformInt ranY(2, level.getHeight() - 2);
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

    for (const GunFigures& gun : PLAYER_GUNS) {
        player->giveGun(new Gun(gun.name, gun.shotInterval, gun.pelletsPerShot, gun.spreadDegrees,
                                gun.projectileDamage, gun.projectileSpeed));
    }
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
    const Level& level = currentLevel();
    const std::vector<std::string>& rows = level.getRows();
    for (std::size_t i = 0; i < humans.size(); ++i) {
        humans[i]->update(rows, humans, zombies);
    }
    // Humans stand still from here to the pair tests: every zombie searches
    // the same grid, as Zombie::update would scan the same list.
    syncGrid(humanGrid, level, humans);
    for (std::size_t i = 0; i < zombies.size(); ++i) {
        zombies[i]->chase(rows, nearestHumanTo(zombies[i]));
    }
    syncGrid(zombieGrid, level, zombies);

    separateHumans();

    // The size is read on every pass: zombies made here are examined in this
    // same step, and may infect further humans or catch the player at once.
    for (std::size_t i = 0; i < zombies.size(); ++i) {
        separateFromLater(zombies, zombieGrid, static_cast<int>(i));
        infectTouchedHumans(static_cast<int>(i));
        if (zombies[i]->separateFrom(player)) {
            Vantor::fatalExit("Ha LOSER!!!!111");
        }
    }
}

// What Zombie::nearestHuman finds by its scan: the nearest human by the
// distance between positions, under 16777215, the earlier one on a tie. The
// grid is searched in growing squares; once the best found is nearer than
// the square's edge by more than the rounding, no human outside it can beat
// or tie it. A square that would visit more cells than there are humans is
// left to the scan itself.
const Human* Game::nearestHumanTo(const Zombie* zombie) const {
    const glm::vec2 position = zombie->getPosition();
    const int count = static_cast<int>(humans.size());
    for (float reach = TILE_SIZE;; reach *= 2.0f) {
        const SpatialGrid::Cells cells = humanGrid.cellsAround(position, reach);
        const int visited = (cells.x1 - cells.x0 + 1) * (cells.y1 - cells.y0 + 1);
        const bool everyCell = visited == humanGrid.cellCount();
        if (visited > count && !everyCell) {
            return zombie->nearestHuman(humans);
        }
        int best = SpatialGrid::NONE;
        float bestDistance = 16777215.0f;
        for (int y = cells.y0; y <= cells.y1; ++y) {
            for (int x = cells.x0; x <= cells.x1; ++x) {
                for (int item = humanGrid.firstIn(x, y); item != SpatialGrid::NONE;
                     item = humanGrid.nextAfter(item)) {
                    const float distance = glm::length(humanGrid.pointOf(item) - position);
                    if (distance < bestDistance ||
                        (distance == bestDistance && best != SpatialGrid::NONE && item < best)) {
                        best = item;
                        bestDistance = distance;
                    }
                }
            }
        }
        if (everyCell || (best != SpatialGrid::NONE && bestDistance + 1.0f < reach)) {
            return best == SpatialGrid::NONE ? nullptr : humans[static_cast<std::size_t>(best)];
        }
    }
}

// Every pair of humans i < j, in order, as the plain double loop visits them.
void Game::separateHumans() {
    const int count = static_cast<int>(humans.size()); // no human leaves in this step
    for (int i = 0; i < count; ++i) {
        separateFromLater(humans, humanGrid, i);
    }
}

// Zombie i against humans from 1 (the player is never infected), in order.
// Every overlap infects, so the next human infected is the lowest-numbered
// overlapping one after the last, asked again from where the push left the
// zombie. The human moved into slot j has a number no later than j, so it is
// not tested against this zombie until the next frame, as in the plain loop.
void Game::infectTouchedHumans(int i) {
    Zombie* zombie = zombies[static_cast<std::size_t>(i)];
    int j = firstOverlap(humanGrid, zombie->getPosition(), 0);
    while (j != SpatialGrid::NONE) {
        const std::size_t victim = static_cast<std::size_t>(j);
        zombie->separateFrom(humans[victim]);
        zombies.push_back(new Zombie);
        zombies.back()->init(SPEED_ZOMBIE, humans[victim]->getPosition());
        zombieGrid.add(zombies.back()->getPosition());
        delete humans[victim];
        removeBySwap(humans, victim);
        humanGrid.removeBySwap(j);
        ++humansInfected;
        zombieGrid.move(i, zombie->getPosition());
        j = firstOverlap(humanGrid, zombie->getPosition(), j);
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
    if (bullets.empty()) {
        return;
    }

    // Zombies before humans; from 1 in the humans, as the player is never hit.
    syncGrid(zombieGrid, currentLevel(), zombies);
    spendBullets(bullets, zombies, zombieGrid, 0, zombiesKilled, candidates);
    syncGrid(humanGrid, currentLevel(), humans);
    spendBullets(bullets, humans, humanGrid, 1, humansKilled, candidates);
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
