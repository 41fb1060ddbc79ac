/*
 * Builds one matrix from world points to clip space and undoes the same zoom and shift for window
 * pixels; moves and zooms only mark it dirty, so they reach getViewMatrix() after the next
 * update().
 */
#include "engine/OrthoCamera.h"

#include <glm/gtc/matrix_transform.hpp>

namespace Vantor {

void OrthoCamera::init(int viewWidth, int viewHeight) {
    this->viewWidth = viewWidth;
    this->viewHeight = viewHeight;
    projection = glm::ortho(0.0f, static_cast<float>(viewWidth), 0.0f,
                            static_cast<float>(viewHeight), -1.0f, 1.0f);
}

void OrthoCamera::update() {
    if (!matrixDirty) {
        return;
    }
    const glm::vec2 centre = screenCentre();
    const glm::vec3 translate(centre.x - position.x, centre.y - position.y, 0.0f);
    // The scale multiplied in last acts on a point first: x 10 at zoom 2, position 5 and centre
    // 250 lands on 20 + 245 = 265.
    viewMatrix = glm::translate(projection, translate);
    const glm::vec3 scale(zoom, zoom, 0.0f);
    viewMatrix = glm::scale(viewMatrix, scale);
    matrixDirty = false;
}

void OrthoCamera::moveTo(const glm::vec2& newPosition) {
    position = newPosition;
    matrixDirty = true;
}

void OrthoCamera::setZoom(float newZoom) {
    zoom = newZoom;
    matrixDirty = true;
}

float OrthoCamera::getZoom() const {
    return zoom;
}

glm::mat4 OrthoCamera::getViewMatrix() const {
    return viewMatrix;
}

glm::vec2 OrthoCamera::screenToWorld(glm::vec2 screenCoords) const {
    if (zoom == 0.0f) {
        return glm::vec2(0.0f, 0.0f);
    }
    // The steps undo the matrix in reverse: with height 500, position 50 and zoom 2, y 100 becomes
    // 400, 150, 200, then 100.
    screenCoords.y = static_cast<float>(viewHeight) - screenCoords.y;
    screenCoords -= screenCentre();
    screenCoords += position;
    screenCoords /= zoom;
    return screenCoords;
}

// Integer halves: a 1025-pixel-wide screen has its centre at 512.
glm::vec2 OrthoCamera::screenCentre() const {
    return glm::vec2(static_cast<float>(viewWidth / 2), static_cast<float>(viewHeight / 2));
}

} // namespace Vantor
