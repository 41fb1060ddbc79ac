#pragma once

namespace testsupport {

// A real GL context on a hidden 64 x 64 window, created once per process
// through the engine's own start-up (initEngine, AppWindow::create).
void ensureGLContext();

} // namespace testsupport
