#pragma once

#include <GL/glew.h>

namespace Vantor {

// What a loaded texture is known by. The game only ever uses `id`.
struct GLTexture {
    GLuint id;
    int width;
    int height;
};

} // namespace Vantor
