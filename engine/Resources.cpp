/*
 * Passes every texture request on to one store shared process-wide.
 */
#include "engine/Resources.h"

namespace Vantor {

TextureStore Resources::textureStore;

GLTexture Resources::fetchTexture(std::string filePath) {
    return textureStore.fetchTexture(filePath);
}

} // namespace Vantor
