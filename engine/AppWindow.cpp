#include "engine/AppWindow.h"

#include "engine/Engine.h"

#include <cstdio>

namespace Vantor {

namespace {
// Some drivers return no version string; the version lines then say so
// instead of handing printf a null pointer.
const char* glVersionText() {
    const GLubyte* version = glGetString(GL_VERSION);
    return version ? reinterpret_cast<const char*>(version) : "(unknown)";
}
} // namespace

std::string glewFailureMessage(GLenum code) {
    std::string msg = "Could not initialize GLEW: ";
    switch (code) {
    case 1:
        return msg + "No OpenGL detected!";
    case 2:
        return msg + "At least OpenGL 1.1 is required!";
    case 3:
        return msg + "At least GLX 1.2 is required!";
    default:
        return msg +
               "Unkown fatal error(@ GLEW_INIT)! Call the police! Code: " + std::to_string(code);
    }
}

int AppWindow::create(std::string windowName, int width, int height, unsigned int currentFlags) {
    this->width = width;
    this->height = height;

    Uint32 sdlFlags = SDL_WINDOW_OPENGL;
    if (currentFlags & Hidden) {
        sdlFlags |= SDL_WINDOW_HIDDEN;
    }
    if (currentFlags & Borderless) {
        sdlFlags |= SDL_WINDOW_BORDERLESS;
    }
    if (currentFlags & Fullscreen) {
        sdlFlags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    }

    sdlWindow = SDL_CreateWindow(windowName.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                 width, height, sdlFlags);
    if (sdlWindow == nullptr) {
        fatalExit("NullPointerException: SDL Window could not be opened created!");
    }

    // The context is never destroyed explicitly, so its handle is not kept.
    if (SDL_GL_CreateContext(sdlWindow) == nullptr) {
        fatalExit("NullPointerException: SDL_GL context could not be created!");
    }

    const GLenum glewStatus = glewInit();
    if (glewStatus != GLEW_OK) {
        const std::string msg = glewFailureMessage(glewStatus);
        std::printf("OpenGL Version: %s\n", glVersionText());
        fatalExit(msg);
    }

    std::printf("***   OpenGL Version: %s   ***\n", glVersionText());
    std::fflush(stdout);

    glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    SDL_GL_SetSwapInterval((currentFlags & VSync) ? 1 : 0);

    // Every sprite is drawn with this blending; nothing changes it afterwards.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    return 0;
}

void AppWindow::showFrame() {
    SDL_GL_SwapWindow(sdlWindow);
    // After the swap, so the picture is not delayed; the window's size as SDL
    // has it now, so the pointer is placed in the window the player sees.
    glm::ivec2 size(0);
    SDL_GetWindowSize(sdlWindow, &size.x, &size.y);
    controllers.update(SDL_GetTicks(), size, SDL_GetWindowID(sdlWindow));
}

} // namespace Vantor
