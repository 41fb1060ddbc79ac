#include "engine/ControllerAdapter.h"

#include <algorithm>
#include <cmath>

namespace Vantor {

namespace {
const SDL_Keycode CONTROL_KEYS[ControllerAdapter::Fire] = {
    SDLK_w, SDLK_a, SDLK_s, SDLK_d, SDLK_1, SDLK_2, SDLK_3, SDLK_4, SDLK_q, SDLK_e, SDLK_ESCAPE};

// A stick's axis component beyond this share of its deflection presses that
// axis's key: sin 22.5 degrees cuts the circle into eight equal sectors.
constexpr float SECTOR_EDGE = 0.38268343f;

// A stick as two numbers in [-1, 1], y down as SDL reports it; -32768, one
// step further than +32767, counts as full.
glm::vec2 stick(SDL_GameController* controller, SDL_GameControllerAxis x,
                SDL_GameControllerAxis y) {
    const auto unit = [](Sint16 value) { return std::max(-1.0f, value / 32767.0f); };
    return glm::vec2(unit(SDL_GameControllerGetAxis(controller, x)),
                     unit(SDL_GameControllerGetAxis(controller, y)));
}

bool button(SDL_GameController* controller, SDL_GameControllerButton which) {
    return SDL_GameControllerGetButton(controller, which) != 0;
}
} // namespace

ControllerAdapter::~ControllerAdapter() {
    // After SDL_Quit the handles are gone already; only ours are closed.
    if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER)) {
        return;
    }
    for (const Pad& pad : pads) {
        if (SDL_GameControllerFromInstanceID(pad.id) == pad.controller) {
            SDL_GameControllerClose(pad.controller);
        }
    }
}

glm::ivec2 ControllerAdapter::aimAnchor(glm::ivec2 windowSize) const {
    // A camera centres its target on the integer halves of the window, y up:
    // that is window row height - height / 2, y down.
    return glm::ivec2(windowSize.x / 2, windowSize.y - windowSize.y / 2) + aimOffset;
}

void ControllerAdapter::update(Uint32 nowMs, glm::ivec2 windowSize, Uint32 windowId) {
    if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER)) {
        return;
    }
    refreshPads();
    // The state as of now, not as of this frame's event pump: what changed
    // since reaches the game in the next pump, as a key pressed now would.
    // After opening, so that a controller opened just now is read at once.
    SDL_GameControllerUpdate();
    Wants wants = read();

    if (wants.back) {
        if (!backHeld) {
            backHeld = true;
            backSince = nowMs;
        }
        wants.held[Quit] = nowMs - backSince >= BACK_HOLD_MS;
    } else {
        backHeld = false;
    }

    // While the right stick is pushed it owns the pointer: a real mouse
    // moved meanwhile (SDL's mouse state counts only real motion) is
    // overruled in the next frame. At rest, the pointer is the mouse's.
    glm::ivec2 mouse(0);
    SDL_GetMouseState(&mouse.x, &mouse.y);
    const bool mouseMoved = mouse != mouseSeen;
    mouseSeen = mouse;
    // The pointer first, so that a shot fired in the same frame goes there.
    if (wants.aimStrength > 0.0f) {
        const float reach = AIM_REACH * static_cast<float>(std::min(windowSize.x, windowSize.y));
        const glm::vec2 at = glm::vec2(aimAnchor(windowSize)) + wants.aim * reach;
        placePointer(glm::ivec2(std::lround(at.x), std::lround(at.y)), mouseMoved, windowId);
    }
    for (int control = 0; control < CONTROL_COUNT; ++control) {
        if (wants.held[control] != held[control]) {
            press(static_cast<Control>(control), wants.held[control], windowId);
        }
    }
}

// Unplugged controllers are closed, and every game controller not yet open
// is opened, whether it was there at start or came later.
void ControllerAdapter::refreshPads() {
    for (auto pad = pads.begin(); pad != pads.end();) {
        if (SDL_GameControllerGetAttached(pad->controller)) {
            ++pad;
            continue;
        }
        SDL_GameControllerClose(pad->controller);
        pad = pads.erase(pad);
    }
    const int devices = SDL_NumJoysticks();
    for (int device = 0; device < devices; ++device) {
        const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(device);
        const bool open =
            std::any_of(pads.begin(), pads.end(), [id](const Pad& pad) { return pad.id == id; });
        if (open || !SDL_IsGameController(device)) {
            continue;
        }
        if (SDL_GameController* controller = SDL_GameControllerOpen(device)) {
            pads.push_back(Pad{controller, id});
        }
    }
}

ControllerAdapter::Wants ControllerAdapter::read() const {
    Wants wants;
    bool* want = wants.held;
    for (const Pad& pad : pads) {
        SDL_GameController* c = pad.controller;

        const glm::vec2 left = stick(c, SDL_CONTROLLER_AXIS_LEFTX, SDL_CONTROLLER_AXIS_LEFTY);
        const float walk = glm::length(left);
        if (walk > DEAD_ZONE) {
            const float edge = SECTOR_EDGE * walk;
            want[WalkRight] |= left.x > edge;
            want[WalkLeft] |= left.x < -edge;
            want[WalkDown] |= left.y > edge;
            want[WalkUp] |= left.y < -edge;
        }

        // The d-pad walks too; with the left shoulder held, its up and down
        // zoom instead, so that zooming never walks.
        const bool zoom = button(c, SDL_CONTROLLER_BUTTON_LEFTSHOULDER);
        const bool up = button(c, SDL_CONTROLLER_BUTTON_DPAD_UP);
        const bool down = button(c, SDL_CONTROLLER_BUTTON_DPAD_DOWN);
        want[zoom ? ZoomIn : WalkUp] |= up;
        want[zoom ? ZoomOut : WalkDown] |= down;
        want[WalkLeft] |= button(c, SDL_CONTROLLER_BUTTON_DPAD_LEFT);
        want[WalkRight] |= button(c, SDL_CONTROLLER_BUTTON_DPAD_RIGHT);

        want[Gun1] |= button(c, SDL_CONTROLLER_BUTTON_A);
        want[Gun2] |= button(c, SDL_CONTROLLER_BUTTON_B);
        want[Gun3] |= button(c, SDL_CONTROLLER_BUTTON_X);
        want[Gun4] |= button(c, SDL_CONTROLLER_BUTTON_Y);

        want[Fire] |=
            SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERRIGHT) >= TRIGGER_PRESSED ||
            button(c, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER);
        wants.back |= button(c, SDL_CONTROLLER_BUTTON_BACK);

        const glm::vec2 right = stick(c, SDL_CONTROLLER_AXIS_RIGHTX, SDL_CONTROLLER_AXIS_RIGHTY);
        const float aim = glm::length(right);
        if (aim > DEAD_ZONE && aim > wants.aimStrength) {
            wants.aimStrength = aim;
            wants.aim = right / aim;
        }
    }
    return wants;
}

// A release is pushed only when the keyboard or the mouse does not hold the
// same key or button itself: SDL's keyboard and mouse state count real
// devices only, never pushed events. (A key the keyboard lets go while a
// controller holds it reads up until the controller lets go and takes it
// again: the game's one flag per key cannot hold both.)
void ControllerAdapter::press(Control control, bool down, Uint32 windowId) {
    held[control] = down;
    SDL_Event event{};
    if (control == Fire) {
        if (!down && (SDL_GetMouseState(nullptr, nullptr) & SDL_BUTTON_LMASK)) {
            return;
        }
        event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        event.button.windowID = windowId;
        event.button.button = SDL_BUTTON_LEFT;
        event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        event.button.clicks = 1;
        event.button.x = pointer.x;
        event.button.y = pointer.y;
    } else {
        const SDL_Keycode key = CONTROL_KEYS[control];
        const SDL_Scancode scancode = SDL_GetScancodeFromKey(key);
        if (!down && SDL_GetKeyboardState(nullptr)[scancode]) {
            return;
        }
        event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.windowID = windowId;
        event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.sym = key;
        event.key.keysym.scancode = scancode;
    }
    SDL_PushEvent(&event);
}

void ControllerAdapter::placePointer(glm::ivec2 at, bool overruled, Uint32 windowId) {
    if (pointerPlaced && at == pointer && !overruled) {
        return;
    }
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.windowID = windowId;
    event.motion.state = held[Fire] ? SDL_BUTTON_LMASK : 0;
    event.motion.x = at.x;
    event.motion.y = at.y;
    event.motion.xrel = pointerPlaced ? at.x - pointer.x : 0;
    event.motion.yrel = pointerPlaced ? at.y - pointer.y : 0;
    SDL_PushEvent(&event);
    pointer = at;
    pointerPlaced = true;
}

} // namespace Vantor
