#pragma once

#include "engine/ControllerAdapter.h"

#include <GL/glew.h>
#include <SDL2/SDL.h>

#include <string>

namespace Vantor {

enum WindowFlags : unsigned int {
    Hidden = 0x1,
    Fullscreen = 0x2,
    Borderless = 0x4,
    VSync = 0x8,
};

// The program's one window and its GL context. Neither is ever destroyed
// explicitly: the end of the process (or fatalExit's SDL_Quit) releases them.
class AppWindow {
public:
    // Opens the window, creates and makes current its GL context, starts GLEW
    // and switches on alpha blending. Every failure ends the process, so the
    // result is always 0.
    int create(std::string windowName, int width, int height, unsigned int currentFlags);

    // Swaps the buffers, then lets the controller adapter push what the
    // controllers changed, for the next frame's event pump.
    void showFrame();

private:
    SDL_Window* sdlWindow = nullptr;
    int width = 0;
    int height = 0;
    // Game controllers as keys and the mouse, for every game built on this
    // window; the frame's end is its one hook (see ControllerAdapter.h).
    ControllerAdapter controllers;
};

// The fatal message for a glewInit result other than GLEW_OK.
std::string glewFailureMessage(GLenum code);

} // namespace Vantor
