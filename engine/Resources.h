#pragma once

#include "engine/GLTexture.h"
#include "engine/TextureStore.h"

#include <string>

namespace Vantor {

// The one way game code asks for textures. The store behind it lives in
// static storage from before main until exit; the first request of a path
// must come after the GL context exists.
class Resources {
public:
    static GLTexture fetchTexture(std::string filePath);

private:
    static TextureStore textureStore;
};

} // namespace Vantor
