#pragma once

#include <SDL2/SDL.h>

namespace testsupport {

// A game controller nobody plugged in: SDL's own virtual joystick, laid out
// as a standard controller (the buttons A to d-pad right, both sticks and
// both triggers), so SDL's game-controller mapping reads it as a real one.
// Values are set in the game controller's own units and reach SDL's state at
// its next joystick update, as a real device's would. SDL's joystick
// subsystem must be up; attach and detach on the thread that pumps events.
class VirtualController {
public:
    VirtualController();  // plugs it in
    ~VirtualController(); // unplugs it if it still is
    VirtualController(const VirtualController&) = delete;
    VirtualController& operator=(const VirtualController&) = delete;

    // Sticks -32768 to 32767 (y down); triggers 0 to 32767.
    void setAxis(SDL_GameControllerAxis axis, int value);
    void setButton(SDL_GameControllerButton button, bool down);
    void unplug();

    bool plugged() const { return joystick != nullptr; }
    SDL_JoystickID instanceId() const { return id; }

private:
    SDL_Joystick* joystick = nullptr;
    SDL_JoystickID id = -1;
};

// Whatever else SDL would drop: controllers are read while no window of the
// process has the keyboard (hidden test windows, a virtual X server without
// a window manager). Call before the first joystick update.
void readControllersInBackground();

} // namespace testsupport
