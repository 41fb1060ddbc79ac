/*
 * Checks glyph batching at two levels. The first fixture submits glyphs between begin and end,
 * then reads the vertex buffer back from GL and compares vertices, order and batches. The second
 * builds on it, rendering those batches through a shader program into a small offscreen texture
 * and reading single pixels. Both rely on a GL context existing before the renderer is
 * initialised, and on end being called before anything is inspected.
 */
#include "engine/GlyphRenderer.h"
#include "engine/ShaderProgram.h"
#include "support/GLContext.h"
#include "support/SpriteProgram.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using Vantor::GlyphRenderer;
using Vantor::RenderBatch;
using Vantor::Vertex;

namespace {
const glm::vec4 WHOLE_TEXTURE(0.0f, 0.0f, 1.0f, 1.0f);
const Color WHITE{255, 255, 255, 255};

// Holds the same three values as RenderBatch, with the equality that EXPECT_EQ needs to compare
// whole vectors; the stream operator below makes a mismatch readable.
struct Batch {
    int firstVertex;
    int vertexCount;
    GLuint texture;
    bool operator==(const Batch& other) const {
        return firstVertex == other.firstVertex && vertexCount == other.vertexCount &&
               texture == other.texture;
    }
};

std::ostream& operator<<(std::ostream& out, const Batch& b) {
    return out << "(" << b.firstVertex << ", " << b.vertexCount << ", " << b.texture << ")";
}

class GlyphRendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::ensureGLContext();
        renderer.init();
        // The renderer's buffer is found through the array buffer binding, so it must be read
        // straight after init, before anything else binds another buffer.
        vbo = testsupport::arrayBufferBinding();
        ASSERT_NE(vbo, 0u);
    }

    std::vector<Vertex> uploaded() const {
        // The buffer comes back as raw bytes; copying them into real Vertex objects avoids reading
        // unsigned chars through a Vertex pointer.
        const std::vector<unsigned char> bytes = testsupport::bufferContents(vbo);
        std::vector<Vertex> vertices(bytes.size() / sizeof(Vertex));
        std::memcpy(vertices.data(), bytes.data(), vertices.size() * sizeof(Vertex));
        return vertices;
    }

    std::vector<Batch> batches() const {
        std::vector<Batch> out;
        for (const RenderBatch& b : renderer.getBatches()) {
            out.push_back({b.firstVertex, b.vertexCount, b.texture});
        }
        return out;
    }

    // One glyph per texture id, each at its own x so the upload order shows.
    void fill(Vantor::GlyphSortMode mode, const std::vector<GLuint>& textures,
              const std::vector<float>& depths = {}) {
        renderer.begin(mode);
        for (std::size_t i = 0; i < textures.size(); ++i) {
            // An empty depth list puts every glyph at depth 0; otherwise it needs one entry per
            // texture.
            const float depth = depths.empty() ? 0.0f : depths[i];
            renderer.draw({static_cast<float>(i) * 100.0f, 0, 10, 10}, WHOLE_TEXTURE, textures[i],
                          depth, WHITE);
        }
        renderer.end();
    }

    // The submission index of each uploaded glyph, in buffer order.
    std::vector<int> uploadOrder() const {
        std::vector<int> order;
        const std::vector<Vertex> vertices = uploaded();
        // Each glyph takes six vertices and the first lies on its left edge, so a glyph submitted
        // third starts at x = 200 and yields index 2.
        for (std::size_t i = 0; i < vertices.size(); i += 6) {
            order.push_back(static_cast<int>(vertices[i].pos.x / 100.0f));
        }
        return order;
    }

    GlyphRenderer renderer;
    GLuint vbo = 0;
};
} // namespace

TEST_F(GlyphRendererTest, UploadsSixVerticesPerGlyphInCornerOrder) {
    const Color tint{0, 0, 186, 255};
    renderer.begin(Vantor::ByTexture);
    renderer.draw({10, 20, 30, 40}, WHOLE_TEXTURE, 1, 0.0f, tint);
    renderer.end();

    struct Expected {
        float x, y, u, v;
    };
    // The destination is x, y, width, height: 10 + 30 gives the right edge 40 and 20 + 40 the
    // upper edge 60. Two triangles share the diagonal, so corners (40, 20) and (10, 60) appear
    // twice. The larger y takes v = 1.
    const std::vector<Expected> expected = {{10, 60, 0, 1}, {10, 20, 0, 0}, {40, 20, 1, 0},
                                            {40, 20, 1, 0}, {40, 60, 1, 1}, {10, 60, 0, 1}};
    const std::vector<Vertex> vertices = uploaded();
    ASSERT_EQ(vertices.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(vertices[i].pos.x, expected[i].x) << i;
        EXPECT_EQ(vertices[i].pos.y, expected[i].y) << i;
        EXPECT_EQ(vertices[i].texCoord.u, expected[i].u) << i;
        EXPECT_EQ(vertices[i].texCoord.v, expected[i].v) << i;
        EXPECT_EQ(vertices[i].color.b, 186) << i;
        EXPECT_EQ(vertices[i].color.a, 255) << i;
    }
}

// Glyphs with equal keys must keep their submission order, and only neighbours with the same
// texture share a batch. Textures 7, 5, 5 sorted by texture upload as 1, 2, 0, giving 12 vertices
// for texture 5 from vertex 0, then 6 for texture 7 from vertex 12. Unsorted 4, 9, 4 stays three
// batches because the two 4s are not adjacent.
TEST_F(GlyphRendererTest, SortModesOrderTheGlyphsStably) {
    struct Case {
        const char* what;
        Vantor::GlyphSortMode mode;
        std::vector<GLuint> textures;
        std::vector<float> depths;
        std::vector<int> order;
        std::vector<Batch> batches;
    };
    // One case a row reads better than one field a line.
    // clang-format off
    const std::vector<Case> cases = {
        {"by texture", Vantor::ByTexture, {7, 5, 5}, {}, {1, 2, 0}, {{0, 12, 5}, {12, 6, 7}}},
        {"unsorted", Vantor::Unsorted, {4, 9, 4}, {}, {0, 1, 2}, {{0, 6, 4}, {6, 6, 9}, {12, 6, 4}}},
        {"unknown mode", static_cast<Vantor::GlyphSortMode>(42), {9, 4}, {}, {0, 1},
         {{0, 6, 9}, {6, 6, 4}}},
        {"depth ascending", Vantor::DepthAscending, {1, 1, 1}, {2, 1, 1}, {1, 2, 0}, {{0, 18, 1}}},
        {"depth descending, equal", Vantor::DepthDescending, {1, 1, 1}, {3, 3, 3}, {0, 1, 2},
         {{0, 18, 1}}},
        {"texture ids compare unsigned", Vantor::ByTexture, {10, 0x80000000u, 3}, {}, {2, 0, 1},
         {{0, 6, 3}, {6, 6, 10}, {12, 6, 0x80000000u}}},
    };
    // clang-format on
    for (const Case& c : cases) {
        // One renderer serves all the cases, so glyphs or batches left over from the previous row
        // would also fail the comparison.
        fill(c.mode, c.textures, c.depths);
        EXPECT_EQ(uploadOrder(), c.order) << c.what;
        EXPECT_EQ(batches(), c.batches) << c.what;
    }
}

TEST_F(GlyphRendererTest, EmptyFillMakesNoBatchAndKeepsThePreviousUpload) {
    fill(Vantor::ByTexture, {3, 3});
    const std::vector<Vertex> before = uploaded();
    // With no glyphs the batch list is emptied but the buffer is not, so its 12 old vertices
    // remain with nothing referring to them.
    fill(Vantor::ByTexture, {});
    EXPECT_TRUE(batches().empty());
    EXPECT_EQ(uploaded().size(), before.size());
}

TEST_F(GlyphRendererTest, SecondInitKeepsItsObjects) {
    renderer.init();
    // A second init that generated and bound a new buffer would change this binding.
    EXPECT_EQ(testsupport::arrayBufferBinding(), vbo);
}

// Draws through the project's shaders into an offscreen 16 x 16 target.
class GlyphRendererDrawTest : public GlyphRendererTest {
protected:
    void SetUp() override {
        // The base set-up comes first because the shader, texture and framebuffer calls below need
        // its GL context.
        GlyphRendererTest::SetUp();
        testsupport::buildSpriteProgram(program, "Shaders/textureShading.vert",
                                        "Shaders/textureShading.frag");

        glGenTextures(1, &white);
        glBindTexture(GL_TEXTURE_2D, white);
        const unsigned char pixel[4] = {255, 255, 255, 255};
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        // The default minifying filter expects mipmaps; with only level 0 uploaded, the texture
        // would be incomplete and not sample as white.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);

        glGenTextures(1, &target);
        glBindTexture(GL_TEXTURE_2D, target);
        // A null pointer allocates the 16 x 16 storage without filling it; renderOnBlack clears it
        // before each draw.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 16, 16, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
        ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
        glViewport(0, 0, 16, 16);
        // Without blending a fragment replaces the pixel beneath it, so expected colours can be
        // compared exactly.
        glDisable(GL_BLEND);
    }

    // Unbinds the offscreen target so that later drawing in the same context does not land in it.
    void TearDown() override { glBindFramebuffer(GL_FRAMEBUFFER, 0); }

    void renderOnBlack() {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        // glUniform calls act on the program in use, so it has to be bound before the sampler and
        // matrix are set.
        program.bind();
        glActiveTexture(GL_TEXTURE0);
        glUniform1i(program.uniformLocation("mySampler"), 0);
        // The projection spans the same 16 units as the viewport, so one unit is one pixel. Its y
        // = 0 is at the bottom, as in glReadPixels, so glyph and pixel coordinates agree.
        const glm::mat4 pixels = glm::ortho(0.0f, 16.0f, 0.0f, 16.0f, -1.0f, 1.0f);
        glUniformMatrix4fv(program.uniformLocation("P"), 1, GL_FALSE, glm::value_ptr(pixels));
        renderer.render();
        program.unbind();
    }

    std::vector<unsigned char> pixelAt(int x, int y) const {
        std::vector<unsigned char> rgba(4);
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        return rgba;
    }

    Vantor::ShaderProgram program;
    GLuint white = 0;
    GLuint target = 0;
    GLuint framebuffer = 0;
};

TEST_F(GlyphRendererDrawTest, TintReachesThePixelsNormalised) {
    renderer.begin(Vantor::ByTexture);
    renderer.draw({0, 0, 8, 8}, WHOLE_TEXTURE, white, 0.0f, Color{0, 0, 186, 255});
    renderer.end();
    renderOnBlack();
    EXPECT_EQ(pixelAt(4, 4), (std::vector<unsigned char>{0, 0, 186, 255}));
    // The glyph covers pixels 0 to 7 both ways, so (4, 4) is inside it and (12, 12) still shows
    // the opaque black clear colour.
    EXPECT_EQ(pixelAt(12, 12), (std::vector<unsigned char>{0, 0, 0, 255}));

    // Rendering must not use up the batches: after a fresh clear the glyph has to appear again
    // without another begin and end.
    renderOnBlack(); // the same batches again
    EXPECT_EQ(pixelAt(4, 4), (std::vector<unsigned char>{0, 0, 186, 255}));
}

TEST_F(GlyphRendererDrawTest, NothingIsDrawnBetweenBeginAndEnd) {
    renderer.begin(Vantor::ByTexture);
    renderer.draw({0, 0, 8, 8}, WHOLE_TEXTURE, white, 0.0f, WHITE);
    renderer.end();
    // The second begin must drop the finished batch at once; if it survived until the next end,
    // the white square would be drawn here.
    renderer.begin(Vantor::ByTexture);
    renderOnBlack();
    EXPECT_EQ(pixelAt(4, 4), (std::vector<unsigned char>{0, 0, 0, 255}));
}

TEST_F(GlyphRendererDrawTest, LaterGlyphsCoverEarlierOnes) {
    renderer.begin(Vantor::Unsorted);
    renderer.draw({0, 0, 8, 8}, WHOLE_TEXTURE, white, 0.0f, Color{255, 0, 0, 255});
    renderer.draw({0, 0, 8, 8}, WHOLE_TEXTURE, white, 0.0f, Color{0, 255, 0, 255});
    // Both squares cover the same pixels at equal depth, so submission order alone decides, and
    // the green one drawn second must win.
    renderer.end();
    renderOnBlack();
    EXPECT_EQ(pixelAt(4, 4), (std::vector<unsigned char>{0, 255, 0, 255}));
}
