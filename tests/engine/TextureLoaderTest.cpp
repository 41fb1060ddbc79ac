/*
 * Writes small PNG files to a scratch directory, loads them as textures and reads size, pixels and
 * parameters back from OpenGL. The first group tests TextureLoader, which makes a new texture on
 * every call; the last tests the store, which keeps one per path, both directly and through
 * Resources. Between them stand the failures, which end the process, so they run as fatal-exit
 * checks against the expected messages. The fixtures build on one base that sets up the context
 * and deletes the textures made through load.
 */
#include "engine/TextureLoader.h"
#include "engine/PngDecoder.h"
#include "engine/Resources.h"
#include "engine/TextureStore.h"
#include "support/FatalExit.h"
#include "support/GLContext.h"
#include "support/PngWriter.h"
#include "support/ScratchDir.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;
using testsupport::processScratchDir;
using Vantor::GLTexture;

std::string rgbaPng(std::uint32_t width, std::uint32_t height, const Bytes& pixels) {
    // The braces widen each byte to the 16-bit samples that makePngImage takes.
    return testsupport::encodePng(testsupport::makePngImage(testsupport::PNG_RGBA, 8, width, height,
                                                            {pixels.begin(), pixels.end()}));
}

Bytes texturePixels(GLuint id, int level, int width, int height) {
    // The size must be that of the requested level, not of the whole texture: glGetTexImage writes
    // the full level without knowing how large the buffer is.
    Bytes pixels(static_cast<std::size_t>(width) * height * 4);
    glBindTexture(GL_TEXTURE_2D, id);
    // Rows follow one another without padding, to match the layout of the byte lists they are
    // compared with.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // These helpers leave no texture bound, so a check of the binding left by the loader has to
    // come before any of them.
    glBindTexture(GL_TEXTURE_2D, 0);
    return pixels;
}

GLint levelParameter(GLuint id, int level, GLenum name) {
    // Starts at a value that is no valid answer, so a query that fails and writes nothing cannot
    // pass by chance.
    GLint value = -1;
    glBindTexture(GL_TEXTURE_2D, id);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, name, &value);
    glBindTexture(GL_TEXTURE_2D, 0);
    return value;
}

GLint textureParameter(GLuint id, GLenum name) {
    GLint value = -1;
    glBindTexture(GL_TEXTURE_2D, id);
    glGetTexParameteriv(GL_TEXTURE_2D, name, &value);
    glBindTexture(GL_TEXTURE_2D, 0);
    return value;
}

GLint boundTexture() {
    GLint id = -1;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &id);
    return id;
}

// The perror line for `name` inside the scratch directory, then the fatal
// frame.
std::string perrorThenFatal(const std::string& name, int error, const std::string& message) {
    // The file's line must start at the beginning of the output or after a line break. The system
    // text is escaped because it goes into a regular expression, and it is looked up from the
    // error number so that it follows the platform's wording.
    return "(^|\n)" + testsupport::ScratchDir::pattern(name) +
           testsupport::escapeRegex(std::string(": ") + std::strerror(error) + "\n") +
           testsupport::fatalFrame(message);
}

const std::string OPEN_FAILED = "Failed to load PNG file to buffer!";
const std::string DECODE_FAILED = "decodePNG failed with error(failed to decode PNG): ";

class TextureLoaderTest : public ::testing::Test {
protected:
    // Death-test children re-run SetUp, so each makes its own context.
    void SetUp() override {
        testsupport::ensureGLContext();
        // OpenGL can hold several error flags and returns one per call, so the loop empties them
        // all. Otherwise an earlier error would show up in this test's own check.
        while (glGetError() != GL_NO_ERROR) {
        }
    }

    void TearDown() override {
        // Tests that load nothing, such as the failure cases, have no ids to delete.
        if (!loaded.empty()) {
            glDeleteTextures(static_cast<GLsizei>(loaded.size()), loaded.data());
        }
    }

    GLTexture load(const std::string& path) {
        const GLTexture texture = Vantor::TextureLoader::loadFile(path);
        // Recorded at once, so the texture is deleted even when a later assertion ends the test.
        loaded.push_back(texture.id);
        return texture;
    }

    std::vector<GLuint> loaded;
};

TEST_F(TextureLoaderTest, OnePixelKeepsItsColour) {
    const Bytes pixel = {12, 34, 56, 255};
    const std::string path = processScratchDir().write("one.png", rgbaPng(1, 1, pixel));

    const GLTexture texture = load(path);

    EXPECT_NE(texture.id, 0u);
    EXPECT_EQ(texture.width, 1);
    EXPECT_EQ(texture.height, 1);
    EXPECT_EQ(texturePixels(texture.id, 0, 1, 1), pixel);
    // Wrong OpenGL calls in the loader would not stop it, so they are looked for here.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(TextureLoaderTest, FilesTopRowIsTextureRowZero) {
    const Bytes top = {255, 0, 0, 255, 255, 0, 0, 255};
    const Bytes bottom = {0, 0, 255, 255, 0, 0, 255, 255};
    Bytes file = top;
    file.insert(file.end(), bottom.begin(), bottom.end());
    const std::string path = processScratchDir().write("rows.png", rgbaPng(2, 2, file));

    const GLTexture texture = load(path);

    const Bytes pixels = texturePixels(texture.id, 0, 2, 2);
    // Each row is two pixels of four bytes, so the first 8 bytes are row zero. A loader that
    // flipped the image would put blue there.
    EXPECT_EQ(Bytes(pixels.begin(), pixels.begin() + 8), top);
    EXPECT_EQ(Bytes(pixels.begin() + 8, pixels.end()), bottom);
}

TEST_F(TextureLoaderTest, NonPowerOfTwoIsUploadedAtItsOwnSize) {
    Bytes file;
    for (int i = 0; i < 3 * 5; ++i) {
        // Every pixel is different, and the largest value, 14 * 16 = 224, still fits in a byte.
        file.insert(file.end(), {static_cast<unsigned char>(i * 16), static_cast<unsigned char>(i),
                                 static_cast<unsigned char>(255 - i), 255});
    }
    const std::string path = processScratchDir().write("npot.png", rgbaPng(3, 5, file));

    const GLTexture texture = load(path);

    EXPECT_EQ(texture.width, 3);
    EXPECT_EQ(texture.height, 5);
    // The record and OpenGL are asked separately, since a loader that scaled the image up to 4 x 8
    // could still report 3 x 5.
    EXPECT_EQ(levelParameter(texture.id, 0, GL_TEXTURE_WIDTH), 3);
    EXPECT_EQ(levelParameter(texture.id, 0, GL_TEXTURE_HEIGHT), 5);
    EXPECT_EQ(texturePixels(texture.id, 0, 3, 5), file);
}

TEST_F(TextureLoaderTest, SetsRepeatAndTrilinearAndUnbinds) {
    const std::string path = processScratchDir().write("params.png", rgbaPng(1, 1, {1, 2, 3, 4}));

    const GLTexture texture = load(path);

    // Has to be the first check, because textureParameter resets the binding to 0 itself.
    EXPECT_EQ(boundTexture(), 0);
    EXPECT_EQ(textureParameter(texture.id, GL_TEXTURE_WRAP_S), GL_REPEAT);
    EXPECT_EQ(textureParameter(texture.id, GL_TEXTURE_WRAP_T), GL_REPEAT);
    EXPECT_EQ(textureParameter(texture.id, GL_TEXTURE_MAG_FILTER), GL_LINEAR);
    EXPECT_EQ(textureParameter(texture.id, GL_TEXTURE_MIN_FILTER), GL_LINEAR_MIPMAP_LINEAR);
}

// With a mipmapped minifying filter the texture is only complete, and so only
// drawn, when every level down to 1 x 1 exists.
TEST_F(TextureLoaderTest, GeneratesEveryMipmapLevel) {
    // One colour throughout, so averaging pixels for the smaller levels leaves it unchanged and
    // the last level can be compared exactly.
    const Bytes colour = {200, 100, 50, 255};
    Bytes file;
    for (int i = 0; i < 4 * 2; ++i) {
        file.insert(file.end(), colour.begin(), colour.end());
    }
    const std::string path = processScratchDir().write("mips.png", rgbaPng(4, 2, file));

    const GLTexture texture = load(path);

    // Each side is halved but does not go below 1: 4 x 2, then 2 x 1, then 1 x 1. That makes level
    // 2 the last one.
    EXPECT_EQ(levelParameter(texture.id, 1, GL_TEXTURE_WIDTH), 2);
    EXPECT_EQ(levelParameter(texture.id, 1, GL_TEXTURE_HEIGHT), 1);
    EXPECT_EQ(levelParameter(texture.id, 2, GL_TEXTURE_WIDTH), 1);
    EXPECT_EQ(levelParameter(texture.id, 2, GL_TEXTURE_HEIGHT), 1);
    EXPECT_EQ(texturePixels(texture.id, 2, 1, 1), colour);
}

TEST_F(TextureLoaderTest, EveryLoadMakesANewTexture) {
    const std::string path = processScratchDir().write("twice.png", rgbaPng(1, 1, {9, 9, 9, 255}));

    const GLTexture first = load(path);
    const GLTexture second = load(path);

    EXPECT_NE(first.id, 0u);
    EXPECT_NE(second.id, 0u);
    // Both textures still exist at this point, as deletion waits for TearDown, so OpenGL cannot
    // have given the same id out twice.
    EXPECT_NE(first.id, second.id);
}

// ---------------------------------------------------------------------------
// Files that cannot be read: the reader's perror line, then the fatal frame.

struct OpenFailureCase {
    const char* name;
    const char* file;
    bool makeDirectory;
    // The errno value whose system text is expected after the path.
    int error;
};

void PrintTo(const OpenFailureCase& c, std::ostream* os) {
    *os << c.name;
}

// Adds only the parameter interface, because the base fixture is already a GoogleTest fixture;
// TestWithParam would bring in a second one.
class TextureLoaderOpenFailureTest : public TextureLoaderTest,
                                     public ::testing::WithParamInterface<OpenFailureCase> {};

TEST_P(TextureLoaderOpenFailureTest, ReportsThePathThenEnds) {
    const OpenFailureCase c = GetParam();
    const std::string path = processScratchDir().path(c.file);
    if (c.makeDirectory) {
        // The directory has to exist before the load, or the case would report a missing file
        // instead.
        std::filesystem::create_directories(path);
    }

    EXPECT_FATAL_MATCHING(Vantor::TextureLoader::loadFile(path),
                          perrorThenFatal(c.file, c.error, OPEN_FAILED));
}

INSTANTIATE_TEST_SUITE_P(
    Files, TextureLoaderOpenFailureTest,
    ::testing::Values(OpenFailureCase{"Missing", "missing.png", false, ENOENT},
                      OpenFailureCase{"MissingFolder", "nowhere/missing.png", false, ENOENT},
                      OpenFailureCase{"Directory", "folder.png", true, EISDIR}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Files that open but do not decode: the decoder's code in the message.

struct DecodeFailureCase {
    const char* name;
    std::string contents;
    int code;
};

void PrintTo(const DecodeFailureCase& c, std::ostream* os) {
    *os << c.name;
}

class TextureLoaderDecodeFailureTest : public TextureLoaderTest,
                                       public ::testing::WithParamInterface<DecodeFailureCase> {};

TEST_P(TextureLoaderDecodeFailureTest, EndsWithTheDecodersCode) {
    const DecodeFailureCase& c = GetParam();
    // Named after the case, so no two cases share a file.
    const std::string path = processScratchDir().write(std::string(c.name) + ".png", c.contents);

    EXPECT_FATAL(Vantor::TextureLoader::loadFile(path), DECODE_FAILED + std::to_string(c.code));
}

// The cases cover three different codes: words where a signature should be, a file with no bytes,
// and a real PNG whose image data has a wrong checksum.
INSTANTIATE_TEST_SUITE_P(
    Files, TextureLoaderDecodeFailureTest,
    ::testing::Values(
        DecodeFailureCase{"Text", "Not a picture, just words.\n", Vantor::PNG_ERROR_SIGNATURE},
        DecodeFailureCase{"Empty", "", Vantor::PNG_ERROR_NO_INPUT},
        DecodeFailureCase{"Damaged", testsupport::corruptCrc(rgbaPng(1, 1, {1, 2, 3, 4}), "IDAT"),
                          Vantor::PNG_ERROR_DECODE}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// The store behind Resources, reached both directly and through Resources.

enum class FrontDoor { Store, Resources };

void PrintTo(FrontDoor door, std::ostream* os) {
    *os << (door == FrontDoor::Store ? "TextureStore" : "Resources");
}

class TextureStoreTest : public TextureLoaderTest, public ::testing::WithParamInterface<FrontDoor> {
protected:
    GLTexture fetch(const std::string& path) {
        // Lets every test body below run unchanged against either door.
        return GetParam() == FrontDoor::Store ? store.fetchTexture(path)
                                              : Vantor::Resources::fetchTexture(path);
    }

    // Resources keeps its entries for the whole process, so each front door
    // gets file names of its own.
    std::string fileName(const std::string& name) const {
        // A texture left in Resources under a shared name could be returned to a later test
        // instead of the file that test has just written.
        return (GetParam() == FrontDoor::Store ? "store-" : "resources-") + name;
    }

    // New for each test, unlike the entries held by Resources.
    Vantor::TextureStore store;
};

TEST_P(TextureStoreTest, OnePathGivesOneRecord) {
    const std::string path =
        processScratchDir().write(fileName("same.png"), rgbaPng(2, 1, Bytes(8, 77)));

    const GLTexture first = fetch(path);
    const GLTexture second = fetch(path);

    EXPECT_NE(first.id, 0u);
    EXPECT_EQ(first.width, 2);
    EXPECT_EQ(first.height, 1);
    EXPECT_EQ(second.id, first.id);
    EXPECT_EQ(second.width, first.width);
    EXPECT_EQ(second.height, first.height);
}

TEST_P(TextureStoreTest, KnownPathIsNotReadAgain) {
    const std::string name = fileName("once.png");
    const std::string path = processScratchDir().write(name, rgbaPng(1, 1, {5, 6, 7, 255}));
    const GLTexture first = fetch(path);

    // The same path now holds text. Reading it again would end the process with a decoding error,
    // so getting the first id back shows that the file was not opened for decoding.
    processScratchDir().write(name, "no longer a PNG");
    const GLTexture second = fetch(path);

    EXPECT_EQ(second.id, first.id);
}

TEST_P(TextureStoreTest, TwoNamesForOneFileAreTwoTextures) {
    const std::string name = fileName("x.png");
    const std::string path = processScratchDir().write(name, rgbaPng(1, 1, {1, 1, 1, 255}));
    // The extra "/./" leads to the same file but makes a different string. The store compares
    // paths as they are written and does not resolve them.
    const std::string sameFile = processScratchDir().root() + "/./" + name;

    const GLTexture plain = fetch(path);
    const GLTexture dotted = fetch(sameFile);

    EXPECT_NE(plain.id, 0u);
    EXPECT_NE(dotted.id, 0u);
    EXPECT_NE(plain.id, dotted.id);
}

TEST_P(TextureStoreTest, MissingFileEndsWithTheLoadersMessages) {
    const std::string name = fileName("absent.png");
    const std::string path = processScratchDir().path(name);

    // Both doors must pass on the loader's own two messages, with nothing of theirs in their
    // place.
    EXPECT_FATAL_MATCHING(fetch(path), perrorThenFatal(name, ENOENT, OPEN_FAILED));
}

INSTANTIATE_TEST_SUITE_P(FrontDoors, TextureStoreTest,
                         ::testing::Values(FrontDoor::Store, FrontDoor::Resources),
                         [](const auto& info) {
                             return std::string(info.param == FrontDoor::Store ? "TextureStore"
                                                                               : "Resources");
                         });

} // namespace
