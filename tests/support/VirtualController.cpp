#include "support/VirtualController.h"

#include <cstdio>
#include <cstdlib>

namespace testsupport {

namespace {
// The device index of the joystick with this instance, or -1: indices shift
// as other devices come and go.
int deviceIndexOf(SDL_JoystickID id) {
    for (int device = 0; device < SDL_NumJoysticks(); ++device) {
        if (SDL_JoystickGetDeviceInstanceID(device) == id) {
            return device;
        }
    }
    return -1;
}

bool isTrigger(SDL_GameControllerAxis axis) {
    return axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT || axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
}

// SDL's game-controller mapping turns a raw axis of -32768..32767 into a
// trigger's 0..32767 in single precision, rounding down: the least raw value
// that it turns into `trigger` (or more, where no raw value gives it).
int rawTrigger(int trigger) {
    const auto mapped = [](int raw) {
        const float normalized = static_cast<float>(raw + 32768) / 65535;
        return static_cast<int>(normalized * 32767);
    };
    int raw = trigger * 2 - 32768 - 4;
    raw = raw < -32768 ? -32768 : raw;
    while (raw < 32767 && mapped(raw) < trigger) {
        ++raw;
    }
    return raw;
}
} // namespace

VirtualController::VirtualController() {
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    // Every button and axis in SDL's order, so that button i is
    // SDL_GameControllerButton i and axis i is SDL_GameControllerAxis i.
    desc.nbuttons = SDL_CONTROLLER_BUTTON_DPAD_RIGHT + 1;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    const int device = SDL_JoystickAttachVirtualEx(&desc);
    if (device >= 0) {
        joystick = SDL_JoystickOpen(device);
    }
    if (joystick == nullptr) {
        std::fprintf(stderr, "cannot attach a virtual controller: %s\n", SDL_GetError());
        std::abort();
    }
    id = SDL_JoystickInstanceID(joystick);
}

VirtualController::~VirtualController() {
    unplug();
}

void VirtualController::setAxis(SDL_GameControllerAxis axis, int value) {
    if (joystick == nullptr) {
        return;
    }
    if (isTrigger(axis)) {
        value = rawTrigger(value);
    }
    if (value < -32768) {
        value = -32768;
    } else if (value > 32767) {
        value = 32767;
    }
    SDL_JoystickSetVirtualAxis(joystick, axis, static_cast<Sint16>(value));
}

void VirtualController::setButton(SDL_GameControllerButton button, bool down) {
    if (joystick == nullptr) {
        return;
    }
    SDL_JoystickSetVirtualButton(joystick, button, down ? SDL_PRESSED : SDL_RELEASED);
}

void VirtualController::unplug() {
    if (joystick == nullptr) {
        return;
    }
    SDL_JoystickClose(joystick);
    joystick = nullptr;
    const int device = deviceIndexOf(id);
    if (device >= 0) {
        SDL_JoystickDetachVirtual(device);
    }
}

void readControllersInBackground() {
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
}

} // namespace testsupport
