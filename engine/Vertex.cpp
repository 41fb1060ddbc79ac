#include "engine/Vertex.h"

#include <cstddef>

static_assert(offsetof(Vantor::Vertex, pos) == 0, "position at byte 0");
static_assert(offsetof(Vantor::Vertex, color) == 8, "colour at byte 8");
static_assert(offsetof(Vantor::Vertex, texCoord) == 12, "uv at byte 12");

void Color::set(std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::uint8_t alpha) {
    r = red;
    g = green;
    b = blue;
    a = alpha;
}

namespace Vantor {

void Vertex::setPos(float x, float y) {
    pos.x = x;
    pos.y = y;
}

void Vertex::setTexCoord(float u, float v) {
    texCoord.u = u;
    texCoord.v = v;
}

} // namespace Vantor
