#pragma once

#include "engine/Vertex.h"

#include <string>
#include <vector>

namespace bench {

// The window every sprite benchmark draws into, whoever draws.
constexpr int SCENE_WIDTH = 800;
constexpr int SCENE_HEIGHT = 600;
constexpr int SPRITE_SIZE = 8; // pixels on screen: small, so rasterising does not hide the batching
constexpr int TEXTURE_COUNT = 6;

// One sprite of the scene: where, with which of the six textures, and its tint.
struct Sprite {
    float x;
    float y;
    int texture; // 0 .. TEXTURE_COUNT - 1, interleaved in submission order
    Color tint;
};

// `count` sprites spread over the window from a fixed seed; sprite i uses
// texture i % TEXTURE_COUNT, so every neighbour in submission order differs.
std::vector<Sprite> makeScene(int count);

// An RGBA image, rows top first, as the PNG decoder gives it.
struct Pixels {
    int width;
    int height;
    std::vector<unsigned char> rgba;
};

// The six texture files every library draws with.
const std::vector<std::string>& texturePaths();

// Decodes one of texturePaths(); the peers upload these pixels themselves.
Pixels loadPixels(const std::string& path);

} // namespace bench
