/*
 * Checks the camera in both directions: world to window through its matrix, and window to world
 * through screenToWorld. The matrix is cached and refreshed by update, while screenToWorld reads
 * the current position, zoom and size, so the two can differ between a change and the next update.
 */
#include "engine/OrthoCamera.h"

#include <gtest/gtest.h>

using Vantor::OrthoCamera;

namespace {
// Where the camera's matrix puts a world point, in window pixels with y up.
glm::vec2 toPixel(const OrthoCamera& camera, glm::vec2 world, glm::vec2 screen) {
    const glm::vec4 clip = camera.getViewMatrix() * glm::vec4(world, 0.0f, 1.0f);
    // Clip space runs from -1 to 1, so adding 1 and halving gives a fraction of the window: x = 0
    // at width 1024 is pixel 512.
    return glm::vec2((clip.x + 1.0f) * screen.x / 2.0f, (clip.y + 1.0f) * screen.y / 2.0f);
}

OrthoCamera cameraAt(glm::vec2 position, float zoom, int width = 1024, int height = 768) {
    OrthoCamera camera;
    camera.init(width, height);
    camera.moveTo(position);
    camera.setZoom(zoom);
    // Must come last: the matrix takes in the new position and zoom only here.
    camera.update();
    return camera;
}

void expectNear(glm::vec2 actual, glm::vec2 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f);
    EXPECT_NEAR(actual.y, expected.y, 1e-3f);
}
} // namespace

TEST(OrthoCamera, WorldAndWindowPointsCorrespond) {
    struct Case {
        glm::vec2 position;
        float zoom;
        glm::vec2 world;
        glm::vec2 pixelYUp;
        glm::vec2 windowPoint; // y down, as the mouse reports it
    };
    // Zoom scales the world point but not the position. In the third row 50 * 2 - 100 = 0, which
    // is the centre, 512. In the second, 10 * 2 puts y at 384 + 20 = 404 from the bottom, or 364
    // from the top.
    const std::vector<Case> cases = {
        {{100, 50}, 1.0f, {100, 50}, {512, 384}, {512, 384}},
        {{0, 0}, 2.0f, {10, 10}, {532, 404}, {532, 364}},
        {{100, 0}, 2.0f, {50, 0}, {512, 384}, {512, 384}},
        {{0, 0}, 1.0f, {-512, 384}, {0, 768}, {0, 0}},
    };
    for (const Case& c : cases) {
        const OrthoCamera camera = cameraAt(c.position, c.zoom);
        expectNear(toPixel(camera, c.world, {1024, 768}), c.pixelYUp);
        expectNear(camera.screenToWorld(c.windowPoint), c.world);
    }
}

TEST(OrthoCamera, OddWidthUsesTheIntegerHalf) {
    const OrthoCamera camera = cameraAt({0, 0}, 1.0f, 1025, 768);
    // 1025 / 2 is 512 in integers; a centre at 512.5 would miss the tolerance.
    expectNear(toPixel(camera, {0, 0}, {1025, 768}), {512, 384});
    expectNear(camera.screenToWorld({512, 384}), {0, 0});
}

TEST(OrthoCamera, MatrixIsIdentityUntilTheFirstUpdate) {
    OrthoCamera camera;
    camera.init(1024, 768);
    EXPECT_EQ(camera.getViewMatrix(), glm::mat4(1.0f));
}

TEST(OrthoCamera, MatrixChangesOnlyInUpdate) {
    OrthoCamera camera = cameraAt({0, 0}, 1.0f);
    const glm::mat4 before = camera.getViewMatrix();

    camera.init(800, 600); // no moveTo or setZoom: the cached matrix stays
    camera.update();
    EXPECT_EQ(camera.getViewMatrix(), before);

    camera.moveTo({10, 0});
    EXPECT_EQ(camera.getViewMatrix(), before);
    expectNear(camera.screenToWorld({400, 300}), {10, 0}); // already reflects the move
    camera.update();
    EXPECT_NE(camera.getViewMatrix(), before);
}

TEST(OrthoCamera, ScreenToWorldAtZeroZoomStaysFinite) {
    const OrthoCamera camera = cameraAt({100, 50}, 0.0f);
    // Unprojecting divides by the zoom, so zero needs its own answer: the origin, whatever the
    // position.
    EXPECT_EQ(camera.screenToWorld({3, 4}), glm::vec2(0.0f, 0.0f));
}
