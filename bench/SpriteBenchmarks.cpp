/*
 * Draws the same sprites through three libraries and times each one, then times the engine's
 * batcher alone without rendering. Each library has a scene built on first use and reused by later
 * runs; a benchmark fetches its scene, makes that library's context current, draws one untimed
 * frame and then starts its clocks. Frames end in glFinish and are not swapped to the screen, so
 * the figures cover submission and rasterising but no presentation. Results go both to the
 * benchmark's counters and to record() under a key made from the peer and the sprite count.
 */
#include "BenchWindows.h"
#include "Benchmarks.h"
#include "Results.h"
#include "SpriteScene.h"

#include "engine/AppWindow.h"
#include "engine/GlyphRenderer.h"
#include "engine/ShaderProgram.h"
#include "support/SpriteProgram.h"

#include <SDL2/SDL.h>
#include <SFML/Graphics.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace bench {

namespace {
// Every peer clears to the game's grey.
constexpr std::uint8_t CLEAR_GREY = 179;

// (a) Our batcher, with the game's shaders, in its own window.
struct GlyphScene {
    Vantor::AppWindow window;
    // Taken once after the window opens and handed to useSdlContext at the start of every run that
    // draws with this scene.
    SdlContext context;
    Vantor::ShaderProgram program;
    // Indexed by Sprite::texture, so the order must be that of texturePaths(); the same holds for
    // the other two scenes.
    std::vector<GLuint> textures;
    Vantor::GlyphRenderer renderer;
    glm::mat4 projection{1.0f};
};

// (b) SDL's own 2D renderer on its OpenGL back end, batching on.
struct SdlScene {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::vector<SDL_Texture*> textures;
};

// (c) SFML: one vertex array of quads per texture, filled in submission
// order, which is how an SFML user sorts by texture by hand.
struct SfmlScene {
    sf::RenderWindow window;
    std::vector<sf::Texture> textures;
    // Runs parallel to textures: arrays[i] holds only quads that are drawn with textures[i].
    std::vector<sf::VertexArray> arrays;
};

// Created on first use and kept for the whole process, like the game's window.
GlyphScene* glyphSceneOnce = nullptr;
SdlScene* sdlSceneOnce = nullptr;
SfmlScene* sfmlSceneOnce = nullptr;

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "gravenfold-bench: %s\n", what.c_str());
    std::exit(1);
}

// The same sampling for every peer: linear filtering, no mipmaps (SDL has
// none), clamped at the edges, as SDL and SFML make their textures.
GLuint uploadTexture(const Pixels& pixels) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // The first row in memory is the image's top row, so v = 0 is the top of the picture. Four
    // bytes per pixel keep each row a multiple of four bytes long, which fits GL's default unpack
    // alignment at any width.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, pixels.width, pixels.height, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, pixels.rgba.data());
    // Needed, not just a preference: GL's default minifying filter expects mipmaps, and with only
    // level 0 uploaded the texture would count as incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    return texture;
}

GlyphScene& glyphScene() {
    if (glyphSceneOnce != nullptr) {
        return *glyphSceneOnce;
    }
    // AppWindow::create prints the OpenGL version to stdout, where a JSON or CSV report may be
    // going. The guard has to be alive before create is called, and it lasts until this function
    // returns.
    StdoutToStderr quiet;
    releaseContexts();
    auto* scene = new GlyphScene;
    scene->window.create("GlyphRenderer", SCENE_WIDTH, SCENE_HEIGHT, 0);
    // Read directly after create, while the context that create made is still the current one.
    scene->context = currentSdlContext();
    // Replaces the blue that create sets. It is state of this context, so one call serves every
    // later glClear: 179 / 255 is about 0.702.
    glClearColor(CLEAR_GREY / 255.0f, CLEAR_GREY / 255.0f, CLEAR_GREY / 255.0f, 1.0f);
    testsupport::buildSpriteProgram(scene->program, "Shaders/textureShading.vert",
                                    "Shaders/textureShading.frag");
    for (const std::string& path : texturePaths()) {
        scene->textures.push_back(uploadTexture(loadPixels(path)));
    }
    scene->renderer.init();
    // Maps 0..800 by 0..600 to clip space with y growing upwards. SDL and SFML count y downwards,
    // so a sprite sits at a mirrored height here, with the same size and the same number of
    // pixels.
    scene->projection = glm::ortho(0.0f, static_cast<float>(SCENE_WIDTH), 0.0f,
                                   static_cast<float>(SCENE_HEIGHT), -1.0f, 1.0f);
    glyphSceneOnce = scene;
    return *scene;
}

SdlScene& sdlScene() {
    if (sdlSceneOnce != nullptr) {
        return *sdlSceneOnce;
    }
    releaseContexts();
    auto* scene = new SdlScene;
    // Both hints must be set before SDL_CreateRenderer, which reads them when it picks and sets up
    // the driver.
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    scene->window = SDL_CreateWindow("SDL_Renderer", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                     SCENE_WIDTH, SCENE_HEIGHT, SDL_WINDOW_OPENGL);
    if (scene->window == nullptr) {
        fail(std::string("SDL window: ") + SDL_GetError());
    }
    scene->renderer = SDL_CreateRenderer(scene->window, -1, SDL_RENDERER_ACCELERATED);
    SDL_RendererInfo info;
    // The driver hint is only a preference, and SDL may fall back to another back end, so the name
    // is checked. The order of the tests matters: info is filled only once SDL_GetRendererInfo has
    // returned 0.
    if (scene->renderer == nullptr || SDL_GetRendererInfo(scene->renderer, &info) != 0 ||
        std::string(info.name) != "opengl") {
        fail(std::string("SDL_Renderer on OpenGL: ") + SDL_GetError());
    }
    for (const std::string& path : texturePaths()) {
        const Pixels pixels = loadPixels(path);
        SDL_Texture* texture =
            SDL_CreateTexture(scene->renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                              pixels.width, pixels.height);
        if (texture == nullptr) {
            fail(std::string("SDL texture: ") + SDL_GetError());
        }
        // The last argument is the length of a row in bytes, not pixels: a 64 pixel wide image has
        // rows of 256 bytes.
        SDL_UpdateTexture(texture, nullptr, pixels.rgba.data(), pixels.width * 4);
        // Blends colour by source alpha, as the glBlendFunc call in AppWindow::create does for the
        // batcher.
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
        scene->textures.push_back(texture);
    }
    sdlSceneOnce = scene;
    return *scene;
}

SfmlScene& sfmlScene() {
    if (sfmlSceneOnce != nullptr) {
        return *sfmlSceneOnce;
    }
    releaseContexts();
    auto* scene = new SfmlScene;
    scene->window.create(sf::VideoMode(SCENE_WIDTH, SCENE_HEIGHT), "SFML", sf::Style::Titlebar);
    sfmlWindowOpened(scene->window);
    scene->window.setVerticalSyncEnabled(false);
    // Sized once and then filled in place. Growing the vector step by step would copy sf::Texture
    // objects, and each copy makes a new texture on the GPU.
    scene->textures.resize(TEXTURE_COUNT);
    for (int i = 0; i < TEXTURE_COUNT; ++i) {
        const Pixels pixels = loadPixels(texturePaths()[static_cast<std::size_t>(i)]);
        sf::Texture& texture = scene->textures[static_cast<std::size_t>(i)];
        if (!texture.create(static_cast<unsigned int>(pixels.width),
                            static_cast<unsigned int>(pixels.height))) {
            fail("SFML texture");
        }
        texture.update(pixels.rgba.data());
        // SFML samples the nearest pixel by default; this switches to linear filtering like the
        // other peers.
        texture.setSmooth(true);
    }
    scene->arrays.assign(TEXTURE_COUNT, sf::VertexArray(sf::Quads));
    sfmlSceneOnce = scene;
    return *scene;
}

// begin, one draw per sprite, end: the batcher's whole CPU side.
void queueScene(GlyphScene& scene, const std::vector<Sprite>& sprites) {
    const glm::vec4 wholeTexture(0.0f, 0.0f, 1.0f, 1.0f);
    const float size = static_cast<float>(SPRITE_SIZE);
    // Neighbouring sprites use different textures, so drawing 1000 of them in submission order
    // would need a texture change at each one. Grouped by texture, there are six groups.
    scene.renderer.begin(Vantor::ByTexture);
    for (const Sprite& sprite : sprites) {
        scene.renderer.draw(glm::vec4(sprite.x, sprite.y, size, size), wholeTexture,
                            scene.textures[static_cast<std::size_t>(sprite.texture)], 0.0f,
                            sprite.tint);
    }
    scene.renderer.end();
}

// One frame as the game draws its world batch: program and uniforms, then
// the batch; glFinish so that llvmpipe's rasterising is counted.
void drawGlyphFrame(GlyphScene& scene, const std::vector<Sprite>& sprites) {
    glClear(GL_COLOR_BUFFER_BIT);
    scene.program.bind();
    glActiveTexture(GL_TEXTURE0);
    // The value is a texture unit, not a texture handle, and must match GL_TEXTURE0 above. Uniform
    // calls act on the bound program, so they have to follow bind().
    glUniform1i(scene.program.uniformLocation("mySampler"), 0);
    glUniformMatrix4fv(scene.program.uniformLocation("P"), 1, GL_FALSE,
                       glm::value_ptr(scene.projection));
    queueScene(scene, sprites);
    scene.renderer.render();
    scene.program.unbind();
    glFinish();
}

void drawSdlFrame(SdlScene& scene, const std::vector<Sprite>& sprites) {
    SDL_SetRenderDrawColor(scene.renderer, CLEAR_GREY, CLEAR_GREY, CLEAR_GREY, 255);
    SDL_RenderClear(scene.renderer);
    for (const Sprite& sprite : sprites) {
        SDL_Texture* texture = scene.textures[static_cast<std::size_t>(sprite.texture)];
        // The tint is a property of the texture, which many sprites share, so it is set again
        // before each copy. Alpha is left out because makeScene gives every tint an alpha of 255.
        SDL_SetTextureColorMod(texture, sprite.tint.r, sprite.tint.g, sprite.tint.b);
        // The casts lose nothing, since makeScene places sprites on whole pixels.
        const SDL_Rect destination{static_cast<int>(sprite.x), static_cast<int>(sprite.y),
                                   SPRITE_SIZE, SPRITE_SIZE};
        SDL_RenderCopy(scene.renderer, texture, nullptr, &destination);
    }
    // Runs the queued commands on SDL's context, which is then current.
    SDL_RenderFlush(scene.renderer);
    glFinish();
}

void drawSfmlFrame(SfmlScene& scene, const std::vector<Sprite>& sprites) {
    scene.window.clear(sf::Color(CLEAR_GREY, CLEAR_GREY, CLEAR_GREY));
    for (sf::VertexArray& array : scene.arrays) {
        array.clear(); // keeps its storage
    }
    const float size = static_cast<float>(SPRITE_SIZE);
    for (const Sprite& sprite : sprites) {
        const std::size_t texture = static_cast<std::size_t>(sprite.texture);
        const sf::Vector2u textureSize = scene.textures[texture].getSize();
        // SFML takes texture coordinates in pixels here, so the far corner is the texture's size
        // and not 1.
        const float u = static_cast<float>(textureSize.x);
        const float v = static_cast<float>(textureSize.y);
        const sf::Color tint(sprite.tint.r, sprite.tint.g, sprite.tint.b, sprite.tint.a);
        sf::VertexArray& array = scene.arrays[texture];
        // Four corners in order around the quad, as sf::Quads needs. A sprite at (10, 20) gives
        // (10, 20), (18, 20), (18, 28) and (10, 28).
        array.append(sf::Vertex(sf::Vector2f(sprite.x, sprite.y), tint, sf::Vector2f(0, 0)));
        array.append(sf::Vertex(sf::Vector2f(sprite.x + size, sprite.y), tint, sf::Vector2f(u, 0)));
        array.append(
            sf::Vertex(sf::Vector2f(sprite.x + size, sprite.y + size), tint, sf::Vector2f(u, v)));
        array.append(sf::Vertex(sf::Vector2f(sprite.x, sprite.y + size), tint, sf::Vector2f(0, v)));
    }
    // Six draw calls whatever the sprite count: 100000 sprites make at most 16667 quads per array.
    for (int i = 0; i < TEXTURE_COUNT; ++i) {
        const std::size_t texture = static_cast<std::size_t>(i);
        scene.window.draw(scene.arrays[texture], sf::RenderStates(&scene.textures[texture]));
    }
    glFinish();
}

// Sprites per second over the wall clock, the figure the peers are compared
// by; and the main thread's own CPU time per sprite.
void reportSprites(benchmark::State& state, const std::string& peer, int count,
                   const WallClock& wall, const ThreadCpuClock& cpu) {
    // For example, 100 iterations of 1000 sprites are 100000 sprites. In 0.5 s of wall time that
    // is 200000 per second, and 0.4 s of CPU time gives 4000 ns per sprite.
    const double sprites = static_cast<double>(state.iterations()) * count;
    const double perSecond = sprites / wall.seconds();
    const double cpuNanoseconds = 1e9 * cpu.seconds() / sprites;
    state.counters["items_per_second"] = perSecond;
    state.counters["cpu_ns_per_sprite"] = cpuNanoseconds;
    // Gives keys such as "sprites/glyph/1000", with "/cpu" added for the second figure. The
    // library may call a benchmark several times while it settles the iteration count, so one key
    // can be recorded more than once.
    const std::string key = "sprites/" + peer + "/" + std::to_string(count);
    record(key, perSecond);
    record(key + "/cpu", cpuNanoseconds);
}

void BM_Sprites_Glyph(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const std::vector<Sprite> sprites = makeScene(count);
    GlyphScene& scene = glyphScene();
    // Needed on every run, not only the first: the peers are registered in turn, so another
    // library's context may have become current since this scene was last used.
    useSdlContext(scene.context);
    drawGlyphFrame(scene, sprites); // the first frame of a size compiles llvmpipe's shaders
    const WallClock wall;
    const ThreadCpuClock cpu;
    for (auto _ : state) {
        drawGlyphFrame(scene, sprites);
    }
    reportSprites(state, "glyph", count, wall, cpu);
}

void BM_Sprites_SDL(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const std::vector<Sprite> sprites = makeScene(count);
    SdlScene& scene = sdlScene();
    useSdlRenderer();
    // Kept outside the clocks so that first-frame costs do not count, as in the glyph benchmark.
    drawSdlFrame(scene, sprites);
    const WallClock wall;
    const ThreadCpuClock cpu;
    for (auto _ : state) {
        drawSdlFrame(scene, sprites);
    }
    reportSprites(state, "sdl", count, wall, cpu);
}

void BM_Sprites_SFML(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const std::vector<Sprite> sprites = makeScene(count);
    SfmlScene& scene = sfmlScene();
    useSfmlContext(scene.window);
    sf::Event event;
    // Empties the window's event queue before timing; the events themselves are not used, hence
    // the empty body.
    while (scene.window.pollEvent(event)) {
    }
    drawSfmlFrame(scene, sprites);
    const WallClock wall;
    const ThreadCpuClock cpu;
    for (auto _ : state) {
        drawSfmlFrame(scene, sprites);
    }
    reportSprites(state, "sfml", count, wall, cpu);
}

// No render and no glFinish: what the batcher itself costs the CPU per sprite,
// the upload to llvmpipe's buffer included.
void BM_Batcher_CPU(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const std::vector<Sprite> sprites = makeScene(count);
    GlyphScene& scene = glyphScene();
    useSdlContext(scene.context);
    // One untimed pass first, so that what only the first pass at this size costs is left out.
    queueScene(scene, sprites);
    const WallClock clock;
    for (auto _ : state) {
        queueScene(scene, sprites);
    }
    const double queued = static_cast<double>(state.iterations()) * count;
    // Lower is better here, unlike sprites per second: 0.2 s for 1000 passes over 1000 sprites is
    // 200 ns each.
    const double nanoseconds = clock.seconds() * 1e9 / queued;
    state.counters["ns_per_sprite"] = nanoseconds;
    record("batcher/" + std::to_string(count), nanoseconds);
}
} // namespace

// Only registers, so it must be called before RunSpecifiedBenchmarks. Each count reaches its
// function as state.range(0), and the three peers run next to each other at each size.
void registerSpriteBenchmarks() {
    const int counts[] = {1000, 10000, 100000};
    for (int count : counts) {
        benchmark::RegisterBenchmark("BM_Sprites_Glyph", BM_Sprites_Glyph)->Arg(count);
        benchmark::RegisterBenchmark("BM_Sprites_SDL", BM_Sprites_SDL)->Arg(count);
        benchmark::RegisterBenchmark("BM_Sprites_SFML", BM_Sprites_SFML)->Arg(count);
    }
    benchmark::RegisterBenchmark("BM_Batcher_CPU", BM_Batcher_CPU)
        ->Arg(1000)
        ->Arg(3000)
        ->Arg(10000)
        ->Arg(30000)
        ->Arg(100000);
}

// Hides the windows without destroying them, so the scenes stay usable. A scene whose benchmarks
// did not run, for instance because of a filter, is still null and is skipped.
void hideSpriteWindows() {
    if (glyphSceneOnce != nullptr) {
        // AppWindow keeps its SDL window private, so the handle comes from the saved context.
        SDL_HideWindow(glyphSceneOnce->context.window);
    }
    if (sdlSceneOnce != nullptr) {
        SDL_HideWindow(sdlSceneOnce->window);
    }
    if (sfmlSceneOnce != nullptr) {
        sfmlSceneOnce->window.setVisible(false);
    }
}

} // namespace bench
