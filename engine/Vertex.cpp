/*
 * Stops the build if a vertex field moves from its expected byte offset.
 */
#include "engine/Vertex.h"

#include <cstddef>

static_assert(offsetof(Vantor::Vertex, pos) == 0, "position at byte 0");
static_assert(offsetof(Vantor::Vertex, color) == 8, "colour at byte 8");
static_assert(offsetof(Vantor::Vertex, texCoord) == 12, "uv at byte 12");
