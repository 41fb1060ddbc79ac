#pragma once

#include <cstdint>

// A sprite's tint. It is shared by the engine and the game alike, so it lives
// outside the engine's namespace.
struct Color {
    std::uint8_t r;
    std::uint8_t g;
    std::uint8_t b;
    std::uint8_t a;

    // Inline, like the setters below: the glyph renderer calls them for every corner.
    void set(std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::uint8_t alpha) {
        r = red;
        g = green;
        b = blue;
        a = alpha;
    }
};

namespace Vantor {

struct Position {
    float x;
    float y;
};

struct UV {
    float u;
    float v;
};

// The engine's one vertex format. Arrays of it go to the GPU unchanged, so the
// byte layout below is a GPU format: the glyph renderer's attribute pointers
// and the shaders' inputs depend on it.
struct Vertex {
    Position pos;
    Color color;
    UV texCoord;

    void setPos(float x, float y) {
        pos.x = x;
        pos.y = y;
    }
    void setTexCoord(float u, float v) {
        texCoord.u = u;
        texCoord.v = v;
    }
};

static_assert(sizeof(Color) == 4, "Color is four bytes r, g, b, a");
static_assert(sizeof(Vertex) == 20, "a vertex is 20 bytes without padding");

} // namespace Vantor
