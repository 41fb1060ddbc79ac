#include "game/Player.h"

#include "game/VectorMath.h"

#include <SDL2/SDL_keycode.h>

#include <iostream>

namespace {
constexpr int SPEED_BOOST_FRAMES = 1500;
constexpr float SPEED_FACTOR = 2.0f;
constexpr unsigned int LEFT_MOUSE_BUTTON = 1;
} // namespace

Player::Player() = default;

Player::~Player() = default;

void Player::init(float speed, glm::vec2 position, Vantor::InputTracker* input,
                  Vantor::OrthoCamera* camera, std::vector<Bullet>* bullets) {
    this->speed = speed;
    this->position = position;
    color.set(0, 0, 186, 255);
    this->input = input;
    this->camera = camera;
    this->bullets = bullets;
    health = 100.0f;
}

void Player::giveGun(Gun* gun) {
    guns.emplace_back(gun);
    if (selectedGun == -1) {
        selectedGun = 0;
    }
}

void Player::update(const std::vector<std::string>& rows, std::vector<Human*>& /*humans*/,
                    std::vector<Zombie*>& /*zombies*/) {
    if (speedBoostFrames > 0 && --speedBoostFrames == 0) {
        speed /= SPEED_FACTOR;
    }
    move();
    selectGun();
    if (selectedGun != -1) {
        aimAndFire();
    }
    // After firing: this frame's bullets leave from the centre before the push.
    pushOutOfWalls(rows);
}

// Diagonal movement is not normalised; d wins over a, w over s.
void Player::move() {
    if (input->isDown(SDLK_d)) {
        position.x += speed;
    } else if (input->isDown(SDLK_a)) {
        position.x -= speed;
    }
    if (input->isDown(SDLK_w)) {
        position.y += speed;
    } else if (input->isDown(SDLK_s)) {
        position.y -= speed;
    }
}

// Keys 1 to 4 are tested in order, so the highest one held wins.
void Player::selectGun() {
    const SDL_Keycode keys[] = {SDLK_1, SDLK_2, SDLK_3, SDLK_4};
    for (int i = 0; i < 4; ++i) {
        if (input->isDown(static_cast<unsigned int>(keys[i])) &&
            static_cast<int>(guns.size()) > i) {
            selectedGun = i;
        }
    }
}

void Player::aimAndFire() {
    const glm::vec2 mouseCoords = camera->screenToWorld(input->getMousePosition());
    const glm::vec2 centerPos = getCentre();
    const glm::vec2 aim = mouseCoords - centerPos;
    // Aiming at the player's own centre gives no direction: the gun still
    // counts the frame, but does not fire.
    const bool canFire = hasDirection(aim);
    const glm::vec2 dir = canFire ? glm::normalize(aim) : glm::vec2(0.0f);
    guns[static_cast<std::size_t>(selectedGun)]->update(canFire && input->isDown(LEFT_MOUSE_BUTTON),
                                                        centerPos, dir, *bullets);
}

void Player::applyPotion(PotionKind kind) {
    if (kind == PotionKind::Speed) {
        if (speedBoostFrames == 0) {
            speed *= SPEED_FACTOR;
        }
        speedBoostFrames = SPEED_BOOST_FRAMES;
        std::cout << "Picked up a speed potion!" << std::endl;
        return;
    }
    // The other kinds boost the gun in hand; without one there is nothing to boost.
    if (selectedGun == -1) {
        return;
    }
    Gun& gun = *guns[static_cast<std::size_t>(selectedGun)];
    if (kind == PotionKind::Damage) {
        gun.boostDamage();
        std::cout << "Picked up a damage potion for your " << gun.getName() << "!" << std::endl;
    } else if (kind == PotionKind::FireRate) {
        gun.boostFireRate();
        std::cout << "Picked up a firerate potion for your " << gun.getName() << "!" << std::endl;
    }
}

int Player::getSelectedGun() const {
    return selectedGun;
}

const Gun* Player::getGun(int index) const {
    return guns.at(static_cast<std::size_t>(index)).get();
}
