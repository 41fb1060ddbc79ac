#pragma once

#include "engine/AppWindow.h"
#include "engine/GlyphRenderer.h"
#include "engine/InputTracker.h"
#include "engine/OrthoCamera.h"
#include "engine/ShaderProgram.h"

enum class RunState { Running = 0, Quitting = 1 };

// The application: owns the engine objects and the world, runs the frame loop.
class Game {
public:
    void run();

private:
    void startUp();
    void buildShaders();
    void runFrames();
    void pumpEvents();
    void renderFrame();

    Vantor::AppWindow window;
    Vantor::ShaderProgram program;
    Vantor::InputTracker input;
    Vantor::OrthoCamera camera;
    Vantor::GlyphRenderer worldBatch;
    int windowWidth = 1024;
    int windowHeight = 768;
    RunState state = RunState::Running;
};
