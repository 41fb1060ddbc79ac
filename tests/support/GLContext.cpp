#include "support/GLContext.h"

#include "engine/AppWindow.h"
#include "engine/Engine.h"

namespace testsupport {

void ensureGLContext() {
    static Vantor::AppWindow* window = nullptr;
    if (window != nullptr) {
        return;
    }
    Vantor::initEngine();
    window = new Vantor::AppWindow; // lives as long as the process, like the game's
    window->create("test", 64, 64, Vantor::Hidden);
}

} // namespace testsupport
