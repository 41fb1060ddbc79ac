/*
 * Reads a PNG file into memory, decodes it to RGBA bytes and uploads those as a repeating,
 * mipmapped 2D texture. The pixels live in a local buffer that GL copies, so only the texture name
 * and size leave the function.
 */
#include "engine/TextureLoader.h"

#include "engine/Engine.h"
#include "engine/FileIO.h"
#include "engine/PngDecoder.h"

#include <vector>

namespace Vantor {

GLTexture TextureLoader::loadFile(std::string filePath) {
    GLTexture texture{0, 0, 0};
    std::vector<unsigned char> in;
    std::vector<unsigned char> out;
    unsigned long width = 0;
    unsigned long height = 0;

    if (!FileIO::readWholeFile(filePath, in)) {
        fatalExit("Failed to load PNG file to buffer!");
    }

    // An empty vector's data() need not be null, so an empty file is passed explicitly as null
    // with size 0.
    const unsigned char* firstByte = in.empty() ? nullptr : in.data();
    const int errorCode = decodePNG(out, width, height, firstByte, in.size(), true);
    if (errorCode != 0) {
        fatalExit("decodePNG failed with error(failed to decode PNG): " +
                  std::to_string(errorCode));
    }

    glGenTextures(1, &texture.id);
    glBindTexture(GL_TEXTURE_2D, texture.id);
    // Uploaded as decoded, without flipping: the file's top row is texture
    // row t = 0, which the renderer shows at a sprite's bottom edge.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, static_cast<GLsizei>(width),
                 static_cast<GLsizei>(height), 0, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    // The minifying filter reads mipmap levels, so without them the texture would be incomplete.
    // They derive from level 0, hence after the upload.
    glGenerateMipmap(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, 0);

    texture.width = static_cast<int>(width);
    texture.height = static_cast<int>(height);
    return texture;
}

} // namespace Vantor
