#pragma once

#include <SDL2/SDL.h>
#include <glm/glm.hpp>

#include <vector>

namespace Vantor {

// Game controllers turned into the keys and the mouse a game already reads,
// the way a remapping tool works: once a frame it reads every controller SDL
// knows and pushes into SDL's queue the key, mouse-button and mouse-motion
// events for what changed, so the game's own event pump sees "w is down" or
// "the pointer is here" whichever hand made them. The game needs no code of
// its own for controllers; docs/input.md has the whole table.
//
// - Left stick (radial dead zone) and d-pad: w a s d, in eight directions.
// - Right stick: the pointer, placed at a fixed distance from where the
//   player is drawn, in the stick's direction; it stays where it is while
//   the stick rests, and the mouse moves it as ever.
// - Right trigger past half way, or right shoulder: left mouse button.
// - A B X Y: 1 2 3 4. Left shoulder held with d-pad up or down: q or e.
// - Back held for BACK_HOLD_MS: Escape.
//
// Several controllers act as one: a key is down while any of them holds it,
// and the most deflected right stick aims. The adapter releases only what it
// pressed, and not a key or button the keyboard or mouse still holds.
class ControllerAdapter {
public:
    // Every key the adapter may hold, and the left mouse button.
    enum Control {
        WalkUp,
        WalkLeft,
        WalkDown,
        WalkRight,
        Gun1,
        Gun2,
        Gun3,
        Gun4,
        ZoomIn,
        ZoomOut,
        Quit,
        Fire,
        CONTROL_COUNT
    };

    // Of a stick's full travel: a stick nearer its centre rests.
    static constexpr float DEAD_ZONE = 0.25f;
    // SDL reports a trigger from 0 to 32767; half way is 16383.5.
    static constexpr int TRIGGER_PRESSED = 16384;
    static constexpr Uint32 BACK_HOLD_MS = 1000;
    // The pointer's distance from the aim anchor, as a share of the window's
    // shorter side: far enough that a pixel is a fifth of a degree, near
    // enough that the pointer stays inside the window.
    static constexpr float AIM_REACH = 0.4f;

    ControllerAdapter() = default;
    ~ControllerAdapter();
    ControllerAdapter(const ControllerAdapter&) = delete;
    ControllerAdapter& operator=(const ControllerAdapter&) = delete;

    // Once a frame, on the main thread: opens controllers plugged in since
    // the last call, closes those unplugged, and pushes the events for what
    // changed. nowMs is SDL's tick count (for Back's hold), windowSize the
    // window in pixels, windowId the window the events are addressed to.
    // Does nothing while SDL's game-controller subsystem is down.
    void update(Uint32 nowMs, glm::ivec2 windowSize, Uint32 windowId);

    // Where the pointer is aimed from, relative to the window's centre as a
    // camera centres its target, in window pixels (y down). The default,
    // (30, -30), is the centre of a 60-unit sprite whose lower-left corner
    // the camera centres at zoom 1.
    void setAimOffset(glm::ivec2 pixels) { aimOffset = pixels; }

    // The window pixel the right stick aims from.
    glm::ivec2 aimAnchor(glm::ivec2 windowSize) const;

    // What the controllers hold now, as last pushed.
    bool holds(Control control) const { return held[control]; }

private:
    struct Pad {
        SDL_GameController* controller;
        SDL_JoystickID id;
    };

    // What every controller together asks for in this frame.
    struct Wants {
        bool held[CONTROL_COUNT] = {};
        bool back = false;
        float aimStrength = 0.0f; // the deflection of the stick that aims; 0: none does
        glm::vec2 aim{0.0f};      // unit vector, window axes
    };

    void refreshPads();
    Wants read() const;
    void press(Control control, bool down, Uint32 windowId);
    // Pushes a motion to `at` unless the pointer is there already and no
    // real mouse motion has overruled it since.
    void placePointer(glm::ivec2 at, bool overruled, Uint32 windowId);

    std::vector<Pad> pads;
    bool held[CONTROL_COUNT] = {};
    bool backHeld = false;
    Uint32 backSince = 0;
    bool pointerPlaced = false;
    glm::ivec2 pointer{0};
    glm::ivec2 mouseSeen{0}; // the real mouse's position at the last update
    glm::ivec2 aimOffset{30, -30};
};

} // namespace Vantor
