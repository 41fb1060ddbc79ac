#pragma once

#include "engine/Vertex.h"

#include <GL/glew.h>
#include <glm/glm.hpp>

#include <vector>

namespace Vantor {

enum GlyphSortMode : int {
    Unsorted = 0,
    DepthAscending = 1,
    DepthDescending = 2,
    ByTexture = 3,
};

// One queued rectangle: its texture, its depth for the depth sorts, and its
// four corners.
struct Glyph {
    GLuint texture;
    float depth;
    Vertex cornerTL;
    Vertex cornerBL;
    Vertex cornerTR;
    Vertex cornerBR;
};

// A run of consecutive vertices in the buffer that share one texture: one
// texture bind and one draw call.
struct RenderBatch {
    RenderBatch(int firstVertex, int vertexCount, GLuint texture)
        : firstVertex(firstVertex), vertexCount(vertexCount), texture(texture) {}

    int firstVertex;
    int vertexCount;
    GLuint texture;
};

// The sprite batcher. Fill it between begin() and end(); end() sorts the
// glyphs, uploads their vertices in one buffer and groups neighbours of equal
// texture into batches; render() draws each batch with one call, as often as
// wanted. The caller has the shader program bound, its uniforms set and
// texture unit 0 active.
class GlyphRenderer {
public:
    GlyphRenderer() = default;
    GlyphRenderer(const GlyphRenderer&) = delete;
    GlyphRenderer& operator=(const GlyphRenderer&) = delete;

    // Creates the vertex array and buffer and records the vertex layout.
    // Needs a current GL context; call once before the first end().
    void init();

    // Starts a new fill; the previous fill's glyphs and batches are gone.
    void begin(GlyphSortMode mode);

    // destRect and uvRect are (x, y, width, height), (x, y) the lower-left
    // corner; v grows with y, so the rectangle's bottom edge samples at v.
    void draw(const glm::vec4& destRect, const glm::vec4& uvRect, GLuint texture, float depth,
              const Color& color);

    void end();
    void render() const;

    // The runs built by the last end(), for tools and tests that inspect a fill.
    const std::vector<RenderBatch>& getBatches() const { return batches; }

private:
    void sortGlyphs();
    void buildBatches();

    GlyphSortMode sortMode = Unsorted;
    GLuint vbo = 0;
    GLuint vao = 0;
    // The glyphs queued since begin(), by value in submission order. The sort
    // permutes pointers into them. Every list here keeps its storage from one
    // fill to the next, so a fill no larger than the last allocates nothing.
    std::vector<Glyph> glyphs;
    std::vector<const Glyph*> sortedGlyphs;
    std::vector<const Glyph*> sortScratch;
    std::vector<Vertex> vertices;
    std::vector<RenderBatch> batches;
};

} // namespace Vantor
