#include "support/GLContext.h"

#include "engine/AppWindow.h"
#include "engine/Engine.h"

#include <GL/glew.h>
#include <SDL2/SDL.h>

#include <cstdlib>

namespace testsupport {

void ensureGLContext() {
    static Vantor::AppWindow* window = nullptr;
    if (window != nullptr) {
        return;
    }
    // On a loaded machine a fresh connection to the X server now and then
    // fails, and SDL then falls back to a display-less driver whose context
    // GLEW cannot use. Insist on X11, and give it a few tries.
    setenv("SDL_VIDEODRIVER", "x11", 0);
    for (int attempt = 0; attempt < 20 && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0; ++attempt) {
        SDL_Delay(100);
    }
    Vantor::initEngine();
    window = new Vantor::AppWindow; // lives as long as the process, like the game's
    window->create("test", 64, 64, Vantor::Hidden);
}

unsigned arrayBufferBinding() {
    GLint bound = 0;
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &bound);
    return static_cast<unsigned>(bound);
}

std::vector<unsigned char> bufferContents(unsigned buffer) {
    GLint bytes = 0;
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &bytes);
    std::vector<unsigned char> contents(static_cast<std::size_t>(bytes));
    glGetBufferSubData(GL_ARRAY_BUFFER, 0, bytes, contents.data());
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return contents;
}

} // namespace testsupport
