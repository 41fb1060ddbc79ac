/*
 * Supplies the input the sprite benchmarks share: a repeatable list of sprites and the decoded
 * pixels of the textures they use. A file that cannot be read or decoded ends the process, so
 * callers get an image or nothing.
 */
#include "SpriteScene.h"

#include "engine/FileIO.h"
#include "engine/PngDecoder.h"

#include <cstdio>
#include <cstdlib>
#include <random>

namespace bench {

std::vector<Sprite> makeScene(int count) {
    // Seeded afresh on each call, so within one build equal counts give equal scenes, and a
    // smaller scene is the beginning of a larger one.
    std::mt19937 random(20240601);
    // Both bounds are included: x runs from 0 to 792, so an 8 pixel sprite still ends inside the
    // 800 pixel window.
    std::uniform_int_distribution<int> x(0, SCENE_WIDTH - SPRITE_SIZE);
    std::uniform_int_distribution<int> y(0, SCENE_HEIGHT - SPRITE_SIZE);
    std::uniform_int_distribution<int> channel(64, 255);
    std::vector<Sprite> sprites;
    sprites.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        Sprite sprite;
        // Whole pixels, so that SDL's integer rectangles place them exactly as the others do.
        sprite.x = static_cast<float>(x(random));
        sprite.y = static_cast<float>(y(random));
        sprite.texture = i % TEXTURE_COUNT;
        // One draw per statement, so that every compiler makes the same scene.
        const auto red = static_cast<std::uint8_t>(channel(random));
        const auto green = static_cast<std::uint8_t>(channel(random));
        const auto blue = static_cast<std::uint8_t>(channel(random));
        sprite.tint.set(red, green, blue, 255);
        sprites.push_back(sprite);
    }
    return sprites;
}

const std::vector<std::string>& texturePaths() {
    // The position in this list is the value of Sprite::texture.
    static const std::vector<std::string> paths = {
        "Textures/bricks.png",       "Textures/circle.png", "Textures/glass.png",
        "Textures/light_bricks.png", "Textures/potion.png", "Textures/red_bricks.png"};
    return paths;
}

Pixels loadPixels(const std::string& path) {
    std::vector<unsigned char> file;
    std::vector<unsigned char> rgba;
    unsigned long width = 0;
    unsigned long height = 0;
    // Decoding is tried only after the read succeeded.
    if (!Vantor::FileIO::readWholeFile(path, file) ||
        Vantor::decodePNG(rgba, width, height, file.data(), file.size(), true) != 0) {
        std::fprintf(stderr, "gravenfold-bench: cannot read %s\n", path.c_str());
        std::exit(1);
    }
    return Pixels{static_cast<int>(width), static_cast<int>(height), std::move(rgba)};
}

} // namespace bench
