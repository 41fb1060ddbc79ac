// The game's event pump reads keys, mouse buttons and the pointer, and
// nothing else: a controller's own events (and SDL_QUIT) reaching it change
// nothing. Controllers reach the game only as the engine's controller
// adapter turns them into keys and the mouse (tests/engine).
#include "ScratchWorld.h"

#include "support/VirtualController.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

namespace {

class EventPumpTest : public gametest::ScratchWorld {};

TEST_F(EventPumpTest, ControllerEventsAndQuitDoNothing) {
    testsupport::readControllersInBackground();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    const float zoom = world.camera().getZoom();
    const glm::vec2 pointer = world.input().getMousePosition();

    // A real (virtual) controller, opened as a game controller, pressed and
    // pushed: SDL queues its device, button and axis events.
    testsupport::VirtualController pad;
    SDL_GameController* controller = SDL_GameControllerOpen(0);
    ASSERT_NE(controller, nullptr) << SDL_GetError();
    pad.setButton(SDL_CONTROLLER_BUTTON_BACK, true);
    pad.setButton(SDL_CONTROLLER_BUTTON_A, true);
    pad.setAxis(SDL_CONTROLLER_AXIS_LEFTX, 32767);
    pad.setAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    SDL_GameControllerUpdate();
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    ASSERT_GT(SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_CONTROLLERAXISMOTION,
                             SDL_CONTROLLERDEVICEREMAPPED),
              0);

    world.pumpEvents();
    EXPECT_FALSE(world.quitting());
    EXPECT_EQ(world.camera().getZoom(), zoom);
    EXPECT_EQ(world.input().getMousePosition(), pointer);
    for (const unsigned key :
         {unsigned(SDLK_ESCAPE), unsigned(SDLK_1), unsigned(SDLK_d), unsigned(SDL_BUTTON_LEFT),
          unsigned(SDL_CONTROLLER_BUTTON_A), unsigned(SDL_CONTROLLER_BUTTON_BACK)}) {
        EXPECT_FALSE(world.input().isDown(key)) << key;
    }
    SDL_GameControllerClose(controller);
}

} // namespace
