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

// What a stable sort by ascending texture id gives, in linear time: one
// counting pass per byte of the id, lowest byte first. A byte in which every
// id agrees would leave the order as it is, so it is skipped; the game's
// ids fit in one byte.
void sortByTexture(std::vector<const Glyph*>& glyphs, std::vector<const Glyph*>& scratch) {
    GLuint anyBits = 0;
    GLuint allBits = ~0u;
    for (const Glyph* glyph : glyphs) {
        anyBits |= glyph->texture;
        allBits &= glyph->texture;
    }
    scratch.resize(glyphs.size());
    for (int shift = 0; shift < 32; shift += 8) {
        if ((((anyBits ^ allBits) >> shift) & 0xFFu) == 0) {
            continue;
        }
        std::size_t firstOfByte[257] = {};
        for (const Glyph* glyph : glyphs) {
            ++firstOfByte[((glyph->texture >> shift) & 0xFFu) + 1];
        }
        for (int byte = 0; byte < 256; ++byte) {
            firstOfByte[byte + 1] += firstOfByte[byte];
        }
        for (const Glyph* glyph : glyphs) {
            scratch[firstOfByte[(glyph->texture >> shift) & 0xFFu]++] = glyph;
        }
        glyphs.swap(scratch);
    }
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
    glyphs.clear();
}

void GlyphRenderer::draw(const glm::vec4& destRect, const glm::vec4& uvRect, GLuint texture,
                         float depth, const Color& color) {
    Glyph& glyph = glyphs.emplace_back();
    glyph.texture = texture;
    glyph.depth = depth;

    glyph.cornerTL.color = color;
    glyph.cornerTL.setPos(destRect.x, destRect.y + destRect.w);
    glyph.cornerTL.setTexCoord(uvRect.x, uvRect.y + uvRect.w);

    glyph.cornerBL.color = color;
    glyph.cornerBL.setPos(destRect.x, destRect.y);
    glyph.cornerBL.setTexCoord(uvRect.x, uvRect.y);

    glyph.cornerBR.color = color;
    glyph.cornerBR.setPos(destRect.x + destRect.z, destRect.y);
    glyph.cornerBR.setTexCoord(uvRect.x + uvRect.z, uvRect.y);

    glyph.cornerTR.color = color;
    glyph.cornerTR.setPos(destRect.x + destRect.z, destRect.y + destRect.w);
    glyph.cornerTR.setTexCoord(uvRect.x + uvRect.z, uvRect.y + uvRect.w);
}

void GlyphRenderer::end() {
    sortGlyphs();
    buildBatches();
}

// The glyphs no longer move once end() is called, so pointers into them stay valid.
void GlyphRenderer::sortGlyphs() {
    sortedGlyphs.clear();
    sortedGlyphs.reserve(glyphs.size());
    for (const Glyph& glyph : glyphs) {
        sortedGlyphs.push_back(&glyph);
    }
    switch (sortMode) {
    case DepthAscending:
        std::stable_sort(sortedGlyphs.begin(), sortedGlyphs.end(), depthAscending);
        break;
    case DepthDescending:
        std::stable_sort(sortedGlyphs.begin(), sortedGlyphs.end(), depthDescending);
        break;
    case ByTexture:
        sortByTexture(sortedGlyphs, sortScratch);
        break;
    default:
        break; // Unsorted, or any unknown mode: submission order
    }
}

void GlyphRenderer::buildBatches() {
    if (sortedGlyphs.empty()) {
        return; // the buffer keeps the previous upload
    }
    vertices.resize(sortedGlyphs.size() * 6);
    Vertex* out = vertices.data();

    // A new batch starts at every change of texture between sorted neighbours.
    batches.emplace_back(0, 6, sortedGlyphs[0]->texture);
    out = writeQuad(out, *sortedGlyphs[0]);
    for (std::size_t i = 1; i < sortedGlyphs.size(); ++i) {
        if (sortedGlyphs[i]->texture != sortedGlyphs[i - 1]->texture) {
            batches.emplace_back(static_cast<int>(i * 6), 6, sortedGlyphs[i]->texture);
        } else {
            batches.back().vertexCount += 6;
        }
        out = writeQuad(out, *sortedGlyphs[i]);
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
