#include "engine/ControllerAdapter.h"
#include "engine/InputTracker.h"
#include "engine/OrthoCamera.h"
#include "support/VirtualController.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using testsupport::VirtualController;
using Vantor::ControllerAdapter;

namespace {

constexpr glm::ivec2 WINDOW{1024, 768};

// What a game's event pump makes of the queue: the key, button and motion
// events into an input tracker, everything else dropped.
struct Pumped {
    Vantor::InputTracker input;
    int motions = 0;
    int keyEvents = 0;

    void drain() {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            switch (event.type) {
            case SDL_KEYDOWN:
                ++keyEvents;
                input.setKeyDown(static_cast<unsigned>(event.key.keysym.sym));
                break;
            case SDL_KEYUP:
                ++keyEvents;
                input.setKeyUp(static_cast<unsigned>(event.key.keysym.sym));
                break;
            case SDL_MOUSEMOTION:
                ++motions;
                input.setMousePosition(static_cast<float>(event.motion.x),
                                       static_cast<float>(event.motion.y));
                break;
            case SDL_MOUSEBUTTONDOWN:
                ++keyEvents;
                input.setKeyDown(event.button.button);
                break;
            case SDL_MOUSEBUTTONUP:
                ++keyEvents;
                input.setKeyUp(event.button.button);
                break;
            default:
                break;
            }
        }
    }

    // The keys of the adapter that are down, as "w a s d 1 2 3 4 q e esc fire".
    std::string down() const {
        const std::pair<unsigned, const char*> names[] = {
            {SDLK_w, "w"}, {SDLK_a, "a"}, {SDLK_s, "s"},        {SDLK_d, "d"},
            {SDLK_1, "1"}, {SDLK_2, "2"}, {SDLK_3, "3"},        {SDLK_4, "4"},
            {SDLK_q, "q"}, {SDLK_e, "e"}, {SDLK_ESCAPE, "esc"}, {SDL_BUTTON_LEFT, "fire"}};
        std::string text;
        for (const auto& [key, name] : names) {
            if (input.isDown(key)) {
                text += text.empty() ? name : std::string(" ") + name;
            }
        }
        return text;
    }
};

class ControllerAdapterTest : public testing::Test {
protected:
    void SetUp() override {
        testsupport::readControllersInBackground();
        ASSERT_EQ(SDL_Init(SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS), 0) << SDL_GetError();
    }
    void TearDown() override {
        pads.clear();
        adapter.reset();
        SDL_Quit();
    }

    VirtualController& plugIn() {
        pads.push_back(std::make_unique<VirtualController>());
        return *pads.back();
    }

    // One frame's end: the adapter pushes, the next pump reads.
    void frame(Uint32 now = 0, glm::ivec2 window = WINDOW) {
        adapter->update(now, window, 1);
        pumped.drain();
    }

    std::unique_ptr<ControllerAdapter> adapter = std::make_unique<ControllerAdapter>();
    std::vector<std::unique_ptr<VirtualController>> pads;
    Pumped pumped;
};

struct StickRow {
    int x;
    int y;
    const char* keys;
};

TEST_F(ControllerAdapterTest, LeftStickWalksInEightDirectionsBeyondARadialDeadZone) {
    const StickRow rows[] = {
        {0, 0, ""},
        // The dead zone is a quarter of the travel, round the centre.
        {8191, 0, ""},
        {8193, 0, "d"},
        {0, -8193, "w"},
        {5700, 5700, ""},    // 0.246 of the travel: rests
        {6000, 6000, "s d"}, // 0.259: walks, diagonally
        // The eight directions, at full travel (y grows downward).
        {32767, 0, "d"},
        {32767, 32767, "s d"},
        {0, 32767, "s"},
        {-32768, 32767, "a s"},
        {-32768, 0, "a"},
        {-32768, -32768, "w a"},
        {0, -32768, "w"},
        {32767, -32768, "w d"},
        // Each sector is 45 degrees wide: 21.6 degrees below the right is
        // right, 23.1 degrees is down and right.
        {32767, 13000, "d"},
        {32767, 14000, "s d"},
        {-13000, -32768, "w"},
        {-14000, -32768, "w a"},
        // Saturation: barely past the dead zone walks as at the rim, and the
        // extra step of -32768 changes nothing.
        {9000, 0, "d"},
        {-32767, 0, "a"},
    };
    VirtualController& pad = plugIn();
    for (const StickRow& row : rows) {
        pad.setAxis(SDL_CONTROLLER_AXIS_LEFTX, row.x);
        pad.setAxis(SDL_CONTROLLER_AXIS_LEFTY, row.y);
        frame();
        EXPECT_EQ(pumped.down(), row.keys) << "stick " << row.x << ", " << row.y;
    }
}

struct ButtonRow {
    std::vector<SDL_GameControllerButton> buttons;
    const char* keys;
};

TEST_F(ControllerAdapterTest, ButtonsHoldTheirKeys) {
    const ButtonRow rows[] = {
        {{}, ""},
        {{SDL_CONTROLLER_BUTTON_DPAD_UP}, "w"},
        {{SDL_CONTROLLER_BUTTON_DPAD_DOWN, SDL_CONTROLLER_BUTTON_DPAD_RIGHT}, "s d"},
        {{SDL_CONTROLLER_BUTTON_DPAD_LEFT, SDL_CONTROLLER_BUTTON_DPAD_UP}, "w a"},
        // The left shoulder turns the d-pad's up and down into zoom keys.
        {{SDL_CONTROLLER_BUTTON_LEFTSHOULDER}, ""},
        {{SDL_CONTROLLER_BUTTON_LEFTSHOULDER, SDL_CONTROLLER_BUTTON_DPAD_UP}, "q"},
        {{SDL_CONTROLLER_BUTTON_LEFTSHOULDER, SDL_CONTROLLER_BUTTON_DPAD_DOWN}, "e"},
        {{SDL_CONTROLLER_BUTTON_LEFTSHOULDER, SDL_CONTROLLER_BUTTON_DPAD_LEFT}, "a"},
        // The guns in the game's order: A, B, X, Y.
        {{SDL_CONTROLLER_BUTTON_A}, "1"},
        {{SDL_CONTROLLER_BUTTON_B}, "2"},
        {{SDL_CONTROLLER_BUTTON_X}, "3"},
        {{SDL_CONTROLLER_BUTTON_Y}, "4"},
        {{SDL_CONTROLLER_BUTTON_B, SDL_CONTROLLER_BUTTON_Y}, "2 4"},
        {{SDL_CONTROLLER_BUTTON_RIGHTSHOULDER}, "fire"},
        // Buttons the game has no use for.
        {{SDL_CONTROLLER_BUTTON_START, SDL_CONTROLLER_BUTTON_GUIDE, SDL_CONTROLLER_BUTTON_LEFTSTICK,
          SDL_CONTROLLER_BUTTON_RIGHTSTICK},
         ""},
    };
    VirtualController& pad = plugIn();
    for (const ButtonRow& row : rows) {
        for (int b = 0; b <= SDL_CONTROLLER_BUTTON_DPAD_RIGHT; ++b) {
            pad.setButton(static_cast<SDL_GameControllerButton>(b), false);
        }
        for (const SDL_GameControllerButton b : row.buttons) {
            pad.setButton(b, true);
        }
        frame();
        EXPECT_EQ(pumped.down(), row.keys) << "row with " << row.buttons.size() << " buttons";
    }
}

TEST_F(ControllerAdapterTest, RightTriggerFiresPastHalfWay) {
    const std::pair<int, const char*> rows[] = {
        {0, ""}, {16383, ""}, {16384, "fire"}, {32767, "fire"}, {8000, ""}};
    VirtualController& pad = plugIn();
    for (const auto& [trigger, keys] : rows) {
        pad.setAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, trigger);
        frame();
        EXPECT_EQ(pumped.down(), keys) << "trigger " << trigger;
    }
    // The left trigger is not a fire button.
    pad.setAxis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767);
    frame();
    EXPECT_EQ(pumped.down(), "");
}

TEST_F(ControllerAdapterTest, NothingChangedPushesNothing) {
    VirtualController& pad = plugIn();
    pad.setAxis(SDL_CONTROLLER_AXIS_LEFTX, 32767);
    pad.setAxis(SDL_CONTROLLER_AXIS_RIGHTY, 32767);
    pad.setButton(SDL_CONTROLLER_BUTTON_A, true);
    frame();
    EXPECT_EQ(pumped.keyEvents, 2);
    EXPECT_EQ(pumped.motions, 1);
    for (int i = 0; i < 5; ++i) {
        frame();
    }
    EXPECT_EQ(pumped.keyEvents, 2);
    EXPECT_EQ(pumped.motions, 1);
}

struct PointerRow {
    glm::ivec2 window;
    int x;
    int y;
    glm::vec2 pointer;
};

TEST_F(ControllerAdapterTest, RightStickPlacesThePointerAtAFixedReachFromThePlayer) {
    // The player's centre is drawn at the window's centre plus (30, -30) at
    // zoom 1; the pointer goes 0.4 of the shorter side from it.
    const PointerRow rows[] = {
        {WINDOW, 32767, 0, {849, 354}},
        {WINDOW, 0, -32768, {542, 47}},
        {WINDOW, -32768, 32767, {325, 571}},
        {WINDOW, 9000, 0, {849, 354}},   // saturated: any deflection past the dead zone
        {WINDOW, -32768, 0, {235, 354}}, // inside the window on every side
        {{800, 600}, 32767, 0, {670, 270}},
        {{1025, 769}, 32767, 0, {850, 355}}, // odd sizes: the camera's integer halves
        {{2048, 1536}, 0, -32768, {1054, 124}},
        {{390, 844}, 0, 32767, {225, 548}}, // portrait
    };
    VirtualController& pad = plugIn();
    for (const PointerRow& row : rows) {
        pad.setAxis(SDL_CONTROLLER_AXIS_RIGHTX, row.x);
        pad.setAxis(SDL_CONTROLLER_AXIS_RIGHTY, row.y);
        frame(0, row.window);
        EXPECT_EQ(pumped.input.getMousePosition(), row.pointer)
            << row.window.x << " x " << row.window.y << ", stick " << row.x << ", " << row.y;
    }
}

TEST_F(ControllerAdapterTest, PointerStaysWhileTheRightStickRests) {
    VirtualController& pad = plugIn();
    pad.setAxis(SDL_CONTROLLER_AXIS_RIGHTY, -32768);
    frame();
    EXPECT_EQ(pumped.input.getMousePosition(), glm::vec2(542, 47));
    for (const int x : {0, 8000, -8000}) {
        pad.setAxis(SDL_CONTROLLER_AXIS_RIGHTX, x);
        pad.setAxis(SDL_CONTROLLER_AXIS_RIGHTY, 0);
        frame();
        EXPECT_EQ(pumped.input.getMousePosition(), glm::vec2(542, 47)) << x;
    }
    EXPECT_EQ(pumped.motions, 1);
}

TEST_F(ControllerAdapterTest, AimOffsetMovesTheAnchor) {
    adapter->setAimOffset({0, 0});
    EXPECT_EQ(adapter->aimAnchor(WINDOW), glm::ivec2(512, 384));
    VirtualController& pad = plugIn();
    pad.setAxis(SDL_CONTROLLER_AXIS_RIGHTX, 32767);
    frame();
    EXPECT_EQ(pumped.input.getMousePosition(), glm::vec2(819, 384));
}

// The point of the stick: through the camera, the pointer aims from the
// player's centre in the stick's direction, whatever that direction.
TEST_F(ControllerAdapterTest, AimThroughTheCameraFollowsTheStickWithinAFifthOfADegree) {
    Vantor::OrthoCamera camera;
    camera.init(WINDOW.x, WINDOW.y);
    const glm::vec2 player(1000.0f, 700.0f); // lower-left corner of its 60 x 60 box
    camera.moveTo(player);
    camera.update();
    const glm::vec2 centre = player + glm::vec2(30.0f);

    VirtualController& pad = plugIn();
    for (int degrees = 0; degrees < 360; degrees += 5) {
        const double r = degrees * 3.14159265358979 / 180.0;
        // World y up is the stick's y down.
        pad.setAxis(SDL_CONTROLLER_AXIS_RIGHTX, static_cast<int>(std::lround(32767 * std::cos(r))));
        pad.setAxis(SDL_CONTROLLER_AXIS_RIGHTY,
                    static_cast<int>(std::lround(-32767 * std::sin(r))));
        frame();
        const glm::vec2 aim = camera.screenToWorld(pumped.input.getMousePosition()) - centre;
        double off = std::atan2(aim.y, aim.x) * 180.0 / 3.14159265358979 - degrees;
        off = std::remainder(off, 360.0);
        EXPECT_LT(std::abs(off), 0.2) << degrees << " degrees";
    }
}

TEST_F(ControllerAdapterTest, BackHeldForASecondHoldsEscape) {
    VirtualController& pad = plugIn();
    pad.setButton(SDL_CONTROLLER_BUTTON_BACK, true);
    frame(5000);
    EXPECT_EQ(pumped.down(), "");
    frame(5999);
    EXPECT_EQ(pumped.down(), "");
    frame(6000);
    EXPECT_EQ(pumped.down(), "esc");
    pad.setButton(SDL_CONTROLLER_BUTTON_BACK, false);
    frame(6100);
    EXPECT_EQ(pumped.down(), "");
    // A new press counts from its own start.
    pad.setButton(SDL_CONTROLLER_BUTTON_BACK, true);
    frame(6200);
    frame(7100);
    EXPECT_EQ(pumped.down(), "");
    pad.setButton(SDL_CONTROLLER_BUTTON_BACK, false);
    frame(7150);
    pad.setButton(SDL_CONTROLLER_BUTTON_BACK, true);
    frame(7300);
    frame(8299);
    EXPECT_EQ(pumped.down(), "");
    frame(8300);
    EXPECT_EQ(pumped.down(), "esc");
}

TEST_F(ControllerAdapterTest, ControllersPluggedInBeforeOrDuringPlayAreRead) {
    VirtualController& before = plugIn();
    before.setButton(SDL_CONTROLLER_BUTTON_A, true);
    frame();
    EXPECT_EQ(pumped.down(), "1");
    frame();
    VirtualController& later = plugIn();
    later.setButton(SDL_CONTROLLER_BUTTON_Y, true);
    frame();
    EXPECT_EQ(pumped.down(), "1 4");
}

TEST_F(ControllerAdapterTest, UnpluggingReleasesEverythingItHeld) {
    VirtualController& pad = plugIn();
    pad.setAxis(SDL_CONTROLLER_AXIS_LEFTX, 32767);
    pad.setAxis(SDL_CONTROLLER_AXIS_LEFTY, -32768);
    pad.setAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    pad.setAxis(SDL_CONTROLLER_AXIS_RIGHTX, 32767);
    pad.setButton(SDL_CONTROLLER_BUTTON_X, true);
    frame();
    EXPECT_EQ(pumped.down(), "w d 3 fire");
    pad.unplug();
    frame();
    EXPECT_EQ(pumped.down(), "");
    EXPECT_EQ(pumped.input.getMousePosition(), glm::vec2(849, 354)); // the pointer stays
    frame();
    EXPECT_EQ(pumped.down(), "");

    // Plugged in again, it is a controller like any other.
    VirtualController& again = plugIn();
    again.setButton(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, true);
    frame();
    EXPECT_EQ(pumped.down(), "fire");
}

TEST_F(ControllerAdapterTest, TwoControllersActAsOne) {
    VirtualController& first = plugIn();
    VirtualController& second = plugIn();
    first.setAxis(SDL_CONTROLLER_AXIS_LEFTX, 32767);
    second.setButton(SDL_CONTROLLER_BUTTON_DPAD_UP, true);
    first.setButton(SDL_CONTROLLER_BUTTON_A, true);
    second.setButton(SDL_CONTROLLER_BUTTON_A, true);
    frame();
    EXPECT_EQ(pumped.down(), "w d 1");

    // A key is down while either holds it.
    first.setButton(SDL_CONTROLLER_BUTTON_A, false);
    frame();
    EXPECT_EQ(pumped.down(), "w d 1");
    second.setButton(SDL_CONTROLLER_BUTTON_A, false);
    frame();
    EXPECT_EQ(pumped.down(), "w d");

    // The stick pushed further aims.
    first.setAxis(SDL_CONTROLLER_AXIS_RIGHTX, 12000);
    second.setAxis(SDL_CONTROLLER_AXIS_RIGHTY, -32768);
    frame();
    EXPECT_EQ(pumped.input.getMousePosition(), glm::vec2(542, 47));
    second.setAxis(SDL_CONTROLLER_AXIS_RIGHTY, 0);
    frame();
    EXPECT_EQ(pumped.input.getMousePosition(), glm::vec2(849, 354));

    // Unplugging one leaves the other's keys down.
    second.setAxis(SDL_CONTROLLER_AXIS_LEFTX, 32767);
    first.unplug();
    frame();
    EXPECT_EQ(pumped.down(), "w d");
    second.unplug();
    frame();
    EXPECT_EQ(pumped.down(), "");
}

TEST_F(ControllerAdapterTest, DoesNothingWithoutTheControllerSubsystem) {
    SDL_Quit();
    ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0);
    adapter->update(0, WINDOW, 1);
    SDL_Event event;
    EXPECT_FALSE(SDL_PollEvent(&event));
}

} // namespace
