#include "engine/Engine.h"

#include <GL/glew.h>
#include <SDL2/SDL.h>

#include <cstdint>
#include <cstdlib>
#include <iostream>

namespace Vantor {

namespace {
// Timer, audio, video, joystick, haptic, game controller and events: 0x7231.
constexpr Uint32 ENGINE_SUBSYSTEMS = SDL_INIT_TIMER | SDL_INIT_AUDIO | SDL_INIT_VIDEO |
                                     SDL_INIT_JOYSTICK | SDL_INIT_HAPTIC | SDL_INIT_GAMECONTROLLER |
                                     SDL_INIT_EVENTS;
static_assert(ENGINE_SUBSYSTEMS == 0x7231, "the seven subsystems and no others");

constexpr int FATAL_EXIT_STATUS = 69;
} // namespace

int initEngine() {
    SDL_Init(ENGINE_SUBSYSTEMS);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    return 0;
}

void fatalExit(std::string message) {
    std::cout << "Fatal error(probably due to a LOLCAT):" << std::endl;
    // The address of this call's message object, in lower-case hex digits
    // without leading zeros; the "0x" is written by hand so it never doubles.
    const auto address = reinterpret_cast<std::uintptr_t>(&message);
    std::cout << "0x" << std::hex << address << std::dec << ": " << message << std::endl;
    std::cout << "\nPress the enter key to quit..." << std::flush;

    std::string line;
    std::getline(std::cin, line);

    // SDL_Quit closes the display, and Mesa's software rasterizer then joins
    // its threads; with a frame's work still in flight, that join can wait
    // for ever. Let the GL finish first.
    if (SDL_GL_GetCurrentContext() != nullptr) {
        glFinish();
    }
    SDL_Quit();
    std::exit(FATAL_EXIT_STATUS);
}

} // namespace Vantor
