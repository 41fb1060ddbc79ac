// A long run of fills in every sort mode, with ties, interleaved textures and
// ids above 2^31, compared by a digest of the uploaded bytes and the batches
// with the digest recorded from the renderer of one heap object per glyph.
// However glyphs are stored or sorted, what reaches the GPU must not change.

#include "engine/GlyphRenderer.h"
#include "support/Digest.h"
#include "support/GLContext.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

using testsupport::Digest;
using Vantor::GlyphRenderer;
using Vantor::GlyphSortMode;
using Vantor::RenderBatch;

namespace {

class GlyphRendererReplay : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::ensureGLContext();
        renderer.init();
        vbo = testsupport::arrayBufferBinding();
        ASSERT_NE(vbo, 0u);
    }

    // `count` glyphs: textures from a small set, often repeated in runs;
    // depths from a few values, so that every sort meets ties.
    void fill(GlyphSortMode mode, int count) {
        static const GLuint textures[] = {1u, 2u, 3u, 7u, 0x80000000u, 0xFFFFFFFFu};
        static const float depths[] = {0.0f, 0.5f, -1.0f, 2.0f, 1e-3f, -0.0f};
        std::uniform_int_distribution<int> pick(0, 5);
        std::uniform_int_distribution<int> runLength(1, 4);
        std::uniform_real_distribution<float> coordinate(-500.0f, 500.0f);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        std::uniform_int_distribution<int> channel(0, 255);

        renderer.begin(mode);
        int run = 0;
        GLuint texture = textures[0];
        for (int i = 0; i < count; ++i) {
            if (run == 0) {
                texture = textures[pick(random)];
                run = runLength(random);
            }
            --run;
            // One draw per statement: the order of arguments' evaluation is
            // the compiler's choice, and the digest must not depend on it.
            glm::vec4 dest;
            dest.x = coordinate(random);
            dest.y = coordinate(random);
            dest.z = unit(random) * 64.0f;
            dest.w = unit(random) * 64.0f;
            glm::vec4 uv;
            for (int k = 0; k < 4; ++k) {
                uv[k] = unit(random);
            }
            std::uint8_t rgba[4];
            for (std::uint8_t& channelValue : rgba) {
                channelValue = static_cast<std::uint8_t>(channel(random));
            }
            Color color;
            color.set(rgba[0], rgba[1], rgba[2], rgba[3]);
            const float depth = depths[pick(random)];
            renderer.draw(dest, uv, texture, depth, color);
        }
        renderer.end();
    }

    void addUpload(Digest& digest) const {
        const std::vector<unsigned char> data = testsupport::bufferContents(vbo);
        const GLint bytes = static_cast<GLint>(data.size());
        digest.add(&bytes, sizeof bytes);
        digest.add(data.data(), data.size());
        for (const RenderBatch& batch : renderer.getBatches()) {
            digest.add(&batch.firstVertex, sizeof batch.firstVertex);
            digest.add(&batch.vertexCount, sizeof batch.vertexCount);
            digest.add(&batch.texture, sizeof batch.texture);
        }
    }

    std::mt19937 random{5};
    GlyphRenderer renderer;
    GLuint vbo = 0;
};

} // namespace

TEST_F(GlyphRendererReplay, UploadsAndBatchesReplayBitForBit) {
    const GlyphSortMode modes[] = {Vantor::Unsorted, Vantor::DepthAscending,
                                   Vantor::DepthDescending, Vantor::ByTexture,
                                   static_cast<GlyphSortMode>(7)};
    // Large fills, a small one after a large one, and an empty one, which
    // keeps the previous upload.
    const int counts[] = {3000, 17, 0, 1, 5000};
    Digest digest;
    for (int count : counts) {
        for (GlyphSortMode mode : modes) {
            fill(mode, count);
            addUpload(digest);
        }
    }
    // Recorded from the renderer that kept one heap object per glyph.
    EXPECT_EQ(digest.value(), 0xdcf852d115afc21full) << std::hex << "digest 0x" << digest.value();
}
