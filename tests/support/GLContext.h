#pragma once

#include <vector>

namespace testsupport {

// A real GL context on a hidden 64 x 64 window, created once per process
// through the engine's own start-up (initEngine, AppWindow::create).
void ensureGLContext();

// The buffer bound to GL_ARRAY_BUFFER. GlyphRenderer::init leaves its own
// buffer bound there: that is how a test finds it to read back what end()
// uploaded.
unsigned arrayBufferBinding();

// Every byte a buffer object holds, read back from the GL.
std::vector<unsigned char> bufferContents(unsigned buffer);

} // namespace testsupport
