#pragma once

#include "engine/GLTexture.h"

#include <string>

namespace Vantor {

// Turns a PNG file into a mipmapped GL texture. No caching: every call makes
// a new texture (the TextureStore loads each path once). Needs a current GL
// context. Every failure ends the process.
class TextureLoader {
public:
    static GLTexture loadFile(std::string filePath);
};

} // namespace Vantor
