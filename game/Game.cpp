#include "game/Game.h"

#include "engine/Engine.h"
#include "engine/FrameLimiter.h"

#include <SDL2/SDL.h>
#include <glm/gtc/type_ptr.hpp>

namespace {
constexpr float ZOOM_STEP = 0.01f;  // camera zoom change per frame while Q or E is held
constexpr float FRAME_CAP = 144.0f; // every speed and timer is counted in these frames
} // namespace

void Game::run() {
    startUp();
    runFrames();
}

void Game::startUp() {
    Vantor::initEngine();
    window.create("Gravenfold!", windowWidth, windowHeight, 0);
    glClearColor(0.7f, 0.7f, 0.7f, 1.0f);
    buildShaders();
    camera.init(windowWidth, windowHeight);
    worldBatch.init();
}

void Game::buildShaders() {
    program.compileFiles("Shaders/textureShading.vert", "Shaders/textureShading.frag");
    // Locations 0, 1 and 2: the attribute layout of Vantor::Vertex.
    program.bindAttribute("vertexPosition");
    program.bindAttribute("vertexColor");
    program.bindAttribute("vertexUV");
    program.linkStages();
}

void Game::runFrames() {
    Vantor::FrameLimiter fpsLimiter;
    fpsLimiter.setCap(FRAME_CAP);
    while (state == RunState::Running) {
        fpsLimiter.begin();
        pumpEvents();
        camera.update();
        renderFrame();
        fpsLimiter.end();
    }
}

void Game::pumpEvents() {
    SDL_Event evnt;
    while (SDL_PollEvent(&evnt)) {
        switch (evnt.type) {
        case SDL_KEYDOWN:
            input.setKeyDown(static_cast<unsigned int>(evnt.key.keysym.sym));
            break;
        case SDL_KEYUP:
            input.setKeyUp(static_cast<unsigned int>(evnt.key.keysym.sym));
            break;
        case SDL_MOUSEMOTION:
            input.setMousePosition(static_cast<float>(evnt.motion.x),
                                   static_cast<float>(evnt.motion.y));
            break;
        case SDL_MOUSEBUTTONDOWN:
            input.setKeyDown(evnt.button.button);
            break;
        case SDL_MOUSEBUTTONUP:
            input.setKeyUp(evnt.button.button);
            break;
        default:
            break; // SDL_QUIT included: closing the window does nothing
        }
    }

    if (input.isDown(SDLK_ESCAPE)) {
        state = RunState::Quitting;
    }
    if (input.isDown(SDLK_q)) {
        camera.setZoom(camera.getZoom() + ZOOM_STEP);
    } else if (input.isDown(SDLK_e)) {
        camera.setZoom(camera.getZoom() - ZOOM_STEP);
    }
}

void Game::renderFrame() {
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    program.bind();
    glActiveTexture(GL_TEXTURE0);
    glUniform1i(program.uniformLocation("mySampler"), 0);
    const glm::mat4 projectionMatrix = camera.getViewMatrix();
    glUniformMatrix4fv(program.uniformLocation("P"), 1, GL_FALSE, glm::value_ptr(projectionMatrix));

    worldBatch.begin(Vantor::ByTexture);
    worldBatch.end();
    worldBatch.render();

    program.unbind();
    window.showFrame();
}
