#pragma once

#include "engine/GLTexture.h"

#include <map>
#include <string>

namespace Vantor {

// Loads each path once and hands out the same texture for every later
// request. Paths are compared byte for byte: "a.png" and "./a.png" are two
// entries and two textures. Entries are never removed, and the GL textures
// outlive the store.
class TextureStore {
public:
    GLTexture fetchTexture(std::string filePath);

private:
    std::map<std::string, GLTexture> byPath;
};

} // namespace Vantor
