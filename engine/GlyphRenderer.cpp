#include "engine/GlyphRenderer.h"

#include <algorithm>
#include <cstddef>

namespace Vantor {

namespace {
bool depthAscending(const Glyph* a, const Glyph* b) {
    return a->depth < b->depth;
}

bool depthDescending(const Glyph* a, const Glyph* b) {
    return a->depth > b->depth;
}

bool textureAscending(const Glyph* a, const Glyph* b) {
    return a->texture < b->texture;
}

// Two counter-clockwise triangles: (TL, BL, BR) and (BR, TR, TL).
Vertex* writeQuad(Vertex* out, const Glyph& glyph) {
    *out++ = glyph.cornerTL;
    *out++ = glyph.cornerBL;
    *out++ = glyph.cornerBR;
    *out++ = glyph.cornerBR;
    *out++ = glyph.cornerTR;
    *out++ = glyph.cornerTL;
    return out;
}
} // namespace

GlyphRenderer::~GlyphRenderer() {
    for (Glyph* glyph : glyphs) {
        delete glyph;
    }
}

void GlyphRenderer::init() {
    if (vao == 0) {
        glGenVertexArrays(1, &vao);
    }
    glBindVertexArray(vao);
    if (vbo == 0) {
        glGenBuffers(1, &vbo);
    }
    glBindBuffer(GL_ARRAY_BUFFER, vbo);

    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    const GLsizei stride = sizeof(Vertex);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(Vertex, pos)));
    glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<void*>(offsetof(Vertex, color)));
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(Vertex, texCoord)));

    glBindVertexArray(0);
}

void GlyphRenderer::begin(GlyphSortMode mode) {
    sortMode = mode;
    batches.clear();
    for (Glyph* glyph : glyphs) {
        delete glyph;
    }
    glyphs.clear();
}

void GlyphRenderer::draw(const glm::vec4& destRect, const glm::vec4& uvRect, GLuint texture,
                         float depth, const Color& color) {
    Glyph* glyph = new Glyph;
    glyph->texture = texture;
    glyph->depth = depth;

    glyph->cornerTL.color = color;
    glyph->cornerTL.setPos(destRect.x, destRect.y + destRect.w);
    glyph->cornerTL.setTexCoord(uvRect.x, uvRect.y + uvRect.w);

    glyph->cornerBL.color = color;
    glyph->cornerBL.setPos(destRect.x, destRect.y);
    glyph->cornerBL.setTexCoord(uvRect.x, uvRect.y);

    glyph->cornerBR.color = color;
    glyph->cornerBR.setPos(destRect.x + destRect.z, destRect.y);
    glyph->cornerBR.setTexCoord(uvRect.x + uvRect.z, uvRect.y);

    glyph->cornerTR.color = color;
    glyph->cornerTR.setPos(destRect.x + destRect.z, destRect.y + destRect.w);
    glyph->cornerTR.setTexCoord(uvRect.x + uvRect.z, uvRect.y + uvRect.w);

    glyphs.push_back(glyph);
}

void GlyphRenderer::end() {
    sortGlyphs();
    buildBatches();
}

void GlyphRenderer::sortGlyphs() {
    switch (sortMode) {
    case DepthAscending:
        std::stable_sort(glyphs.begin(), glyphs.end(), depthAscending);
        break;
    case DepthDescending:
        std::stable_sort(glyphs.begin(), glyphs.end(), depthDescending);
        break;
    case ByTexture:
        std::stable_sort(glyphs.begin(), glyphs.end(), textureAscending);
        break;
    default:
        break; // Unsorted, or any unknown mode: submission order
    }
}

void GlyphRenderer::buildBatches() {
    if (glyphs.empty()) {
        return; // the buffer keeps the previous upload
    }
    std::vector<Vertex> vertices(glyphs.size() * 6);
    Vertex* out = vertices.data();

    // A new batch starts at every change of texture between sorted neighbours.
    batches.emplace_back(0, 6, glyphs[0]->texture);
    out = writeQuad(out, *glyphs[0]);
    for (std::size_t i = 1; i < glyphs.size(); ++i) {
        if (glyphs[i]->texture != glyphs[i - 1]->texture) {
            batches.emplace_back(static_cast<int>(i * 6), 6, glyphs[i]->texture);
        } else {
            batches.back().vertexCount += 6;
        }
        out = writeQuad(out, *glyphs[i]);
    }

    const GLsizeiptr bytes = static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex));
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    // Orphan the old storage first so the driver need not wait for draws that still read it.
    glBufferData(GL_ARRAY_BUFFER, bytes, nullptr, GL_DYNAMIC_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, vertices.data());
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void GlyphRenderer::render() const {
    glBindVertexArray(vao);
    for (const RenderBatch& batch : batches) {
        glBindTexture(GL_TEXTURE_2D, batch.texture);
        glDrawArrays(GL_TRIANGLES, batch.firstVertex, batch.vertexCount);
    }
    glBindVertexArray(0);
}

} // namespace Vantor
