#pragma once

#include "engine/InputTracker.h"
#include "engine/OrthoCamera.h"
#include "game/Bullet.h"
#include "game/Gun.h"
#include "game/Human.h"
#include "game/Potion.h"

#include <memory>
#include <vector>

// The human the keyboard steers: w/a/s/d move, 1-4 select a gun, the mouse
// aims and its left button fires. Zombies chase it like any human.
class Player : public Human {
public:
    Player();
    ~Player() override;

    // `input`, `camera` and `bullets` belong to the game and outlive the player.
    void init(float speed, glm::vec2 position, Vantor::InputTracker* input,
              Vantor::OrthoCamera* camera, std::vector<Bullet>* bullets);

    // The player keeps the gun until it is destroyed; the first gun given is selected.
    void giveGun(Gun* gun);

    void update(const std::vector<std::string>& rows, std::vector<Human*>& humans,
                std::vector<Zombie*>& zombies) override;

    // A speed potion doubles the speed for 1500 frames; the other kinds boost
    // the gun in hand. A boost already running only restarts its count.
    void applyPotion(PotionKind kind);

    int getSelectedGun() const;
    const Gun* getGun(int index) const;

private:
    void move();
    void selectGun();
    void aimAndFire();

    Vantor::InputTracker* input = nullptr;
    Vantor::OrthoCamera* camera = nullptr;
    std::vector<Bullet>* bullets = nullptr;
    std::vector<std::unique_ptr<Gun>> guns;
    int selectedGun = -1;
    int speedBoostFrames = 0;
};
