/*
 * Opens real windows through AppWindow and then asks SDL and OpenGL directly what came of it,
 * instead of trusting the class's own account. Each window test initialises the engine first. A
 * successful create leaves its OpenGL context current, which is how the checks reach the window:
 * through SDL's current window and plain GL queries. The last two tests force creation to fail,
 * once for the window and once for its context, and expect a fatal exit with the matching message.
 */
#include "engine/AppWindow.h"
#include "engine/Engine.h"
#include "support/FatalExit.h"
#include "support/VirtualController.h"

#include <gtest/gtest.h>

using Vantor::AppWindow;

TEST(AppWindow, GlewFailureMessages) {
    const std::string prefix = "Could not initialize GLEW: ";
    EXPECT_EQ(Vantor::glewFailureMessage(1), prefix + "No OpenGL detected!");
    EXPECT_EQ(Vantor::glewFailureMessage(2), prefix + "At least OpenGL 1.1 is required!");
    EXPECT_EQ(Vantor::glewFailureMessage(3), prefix + "At least GLX 1.2 is required!");
    // Codes 1 to 3 have texts of their own; 7 has none, so it must give the general text with the
    // number appended.
    EXPECT_EQ(Vantor::glewFailureMessage(7),
              prefix + "Unkown fatal error(@ GLEW_INIT)! Call the police! Code: 7");
}

TEST(AppWindow, CreatesAWindowedContextWithBlendingAndNoVSync) {
    Vantor::initEngine();
    AppWindow window;
    // The version line is printed while the window is being created, so capturing has to start
    // before create.
    testing::internal::CaptureStdout();
    EXPECT_EQ(window.create("Window test", 320, 200, 0), 0);
    const std::string printed = testing::internal::GetCapturedStdout();

    // Searching backwards from position 0 can only match at the very start, which makes this a
    // starts-with check.
    EXPECT_EQ(printed.rfind("***   OpenGL Version: ", 0), 0u) << printed;
    // The ending is seven characters long: three spaces, three asterisks and the newline.
    EXPECT_EQ(printed.substr(printed.size() - 7), "   ***\n");

    SDL_Window* sdlWindow = SDL_GL_GetCurrentWindow();
    // Stops the test here on null, since the calls below need a window.
    ASSERT_NE(sdlWindow, nullptr);
    EXPECT_STREQ(SDL_GetWindowTitle(sdlWindow), "Window test");
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(sdlWindow, &w, &h);
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 200);
    const Uint32 flags = SDL_GetWindowFlags(sdlWindow);
    EXPECT_TRUE(flags & SDL_WINDOW_OPENGL);
    EXPECT_FALSE(flags & (SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS | SDL_WINDOW_FULLSCREEN));
    EXPECT_EQ(SDL_GL_GetSwapInterval(), 0);

    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    GLint source = 0;
    GLint destination = 0;
    glGetIntegerv(GL_BLEND_SRC_ALPHA, &source);
    glGetIntegerv(GL_BLEND_DST_ALPHA, &destination);
    EXPECT_EQ(source, GL_SRC_ALPHA);
    EXPECT_EQ(destination, GL_ONE_MINUS_SRC_ALPHA);

    GLfloat clear[4] = {};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    EXPECT_EQ(std::vector<GLfloat>(clear, clear + 4), (std::vector<GLfloat>{0, 0, 1, 1}));

    int doubleBuffered = 0;
    // With a context current, SDL reports what that context really has, not what was requested.
    SDL_GL_GetAttribute(SDL_GL_DOUBLEBUFFER, &doubleBuffered);
    EXPECT_EQ(doubleBuffered, 1);
}

TEST(AppWindow, FlagsCombine) {
    Vantor::initEngine();
    AppWindow window;
    window.create("Flags", 100, 100, Vantor::Hidden | Vantor::Borderless | Vantor::VSync);
    const Uint32 flags = SDL_GetWindowFlags(SDL_GL_GetCurrentWindow());
    EXPECT_TRUE(flags & SDL_WINDOW_HIDDEN);
    EXPECT_TRUE(flags & SDL_WINDOW_BORDERLESS);
    // Xvfb's GLX has no swap control; there the request is simply refused.
    if (SDL_GL_SetSwapInterval(1) == 0) {
        // Creating again on the same AppWindow makes the new window's context current, so the
        // interval read next belongs to this window.
        window.create("VSync", 100, 100, Vantor::Hidden | Vantor::VSync);
        EXPECT_EQ(SDL_GL_GetSwapInterval(), 1);
    }
}

// The requested 100 x 100 must give way to the size of the desktop on display 0.
TEST(AppWindow, FullscreenBorderlessCoversTheDesktop) {
    Vantor::initEngine();
    AppWindow window;
    window.create("Full", 100, 100, Vantor::Fullscreen | Vantor::Borderless);
    SDL_Window* sdlWindow = SDL_GL_GetCurrentWindow();
    SDL_DisplayMode desktop;
    SDL_GetDesktopDisplayMode(0, &desktop);
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(sdlWindow, &w, &h);
    EXPECT_EQ(w, desktop.w);
    EXPECT_EQ(h, desktop.h);
    EXPECT_TRUE(SDL_GetWindowFlags(sdlWindow) & SDL_WINDOW_BORDERLESS);
}

// The engine's controller adapter runs at the end of every shown frame, for
// the window it belongs to and at that window's size.
TEST(AppWindow, ShowFramePushesWhatTheControllersHold) {
    // A hidden window never has the focus, and by default SDL drops controller presses for a
    // program without it.
    testsupport::readControllersInBackground();
    Vantor::initEngine();
    AppWindow window;
    window.create("Controller", 320, 200, Vantor::Hidden);
    const Uint32 windowId = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
    testsupport::VirtualController pad;
    pad.setButton(SDL_CONTROLLER_BUTTON_B, true);
    pad.setAxis(SDL_CONTROLLER_AXIS_RIGHTX, 32767);
    SDL_Event event;
    // Empties the queue of what opening the window and plugging in the pad left there, so the
    // counts below cover showFrame alone. The pad's button and stick stay held.
    while (SDL_PollEvent(&event)) {
    }

    window.showFrame();
    int keys = 0;
    int motions = 0;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_KEYDOWN) {
            ++keys;
            EXPECT_EQ(event.key.keysym.sym, SDLK_2);
            EXPECT_EQ(event.key.windowID, windowId);
        } else if (event.type == SDL_MOUSEMOTION) {
            ++motions;
            // The player's centre at (160 + 30, 200 - 100 - 30), 80 pixels to its right.
            EXPECT_EQ(event.motion.x, 270);
            // The reach is 0.4 of the shorter side, 0.4 * 200 = 80, giving x = 190 + 80 = 270; the
            // stick has no vertical deflection, so y stays at 70.
            EXPECT_EQ(event.motion.y, 70);
            EXPECT_EQ(event.motion.windowID, windowId);
        }
    }
    // One held button gives a single press with no release, and one deflected stick a single
    // motion.
    EXPECT_EQ(keys, 1);
    EXPECT_EQ(motions, 1);
}

// SDL picks its video driver when video starts, so the variable must be set before the engine is
// initialised.
TEST(AppWindow, NoWindowWithoutAnOpenGLCapableVideoDriver) {
    EXPECT_FATAL(
        {
            setenv("SDL_VIDEODRIVER", "dummy", 1);
            Vantor::initEngine();
            AppWindow window;
            window.create("Dummy", 100, 100, 0);
        },
        "NullPointerException: SDL Window could not be opened created!");
}

// No OpenGL 9 exists, so the window opens but its context cannot be made. The attributes go
// between the two steps because starting SDL's video resets them and context creation reads them.
TEST(AppWindow, NoContextWhenTheDriverCannotMakeOne) {
    EXPECT_FATAL(
        {
            Vantor::initEngine();
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 9);
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
            AppWindow window;
            window.create("Impossible", 100, 100, Vantor::Hidden);
        },
        "NullPointerException: SDL_GL context could not be created!");
}
