#pragma once

#include <glm/glm.hpp>

namespace Vantor {

// Maps world units (y up) to clip space and window pixels (y down) back to
// world units. A world point p lands on pixel zoom * p + centre - position, so
// at zoom 1 the camera's position is drawn at the screen centre.
class OrthoCamera {
public:
    void init(int viewWidth, int viewHeight);

    // Rebuilds the matrix only if the position or zoom changed since the last update.
    void update();

    void moveTo(const glm::vec2& newPosition);
    void setZoom(float newZoom); // not bounded
    float getZoom() const;

    // The matrix as built by the last update().
    glm::mat4 getViewMatrix() const;

    // Reads position and zoom directly, so it needs no update(). At zoom 0
    // every world point is drawn on the same pixel and no inverse exists; the
    // world origin is returned then.
    glm::vec2 screenToWorld(glm::vec2 screenCoords) const;

private:
    glm::vec2 screenCentre() const;

    int viewWidth = 500;
    int viewHeight = 500;
    bool matrixDirty = true;
    float zoom = 1.0f;
    glm::vec2 position{0.0f, 0.0f};
    glm::mat4 viewMatrix{1.0f};
    glm::mat4 projection{1.0f};
};

} // namespace Vantor
