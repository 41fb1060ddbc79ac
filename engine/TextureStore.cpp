/*
 * Answers a request from the map, or on a miss loads the texture and stores it under its path.
 */
#include "engine/TextureStore.h"

#include "engine/TextureLoader.h"

namespace Vantor {

GLTexture TextureStore::fetchTexture(std::string filePath) {
    const auto mit = byPath.find(filePath);
    if (mit != byPath.end()) {
        return mit->second;
    }
    const GLTexture newTexture = TextureLoader::loadFile(filePath);
    byPath.insert(std::make_pair(filePath, newTexture));
    return newTexture;
}

} // namespace Vantor
