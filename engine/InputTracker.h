#pragma once

#include <glm/glm.hpp>

#include <unordered_map>

namespace Vantor {

// Up/down state of every key and mouse button seen so far, and the last mouse
// position. It holds levels, not edges: a held key reads true every frame
// until its release arrives. Key codes and mouse-button numbers share one map.
class InputTracker {
public:
    void setKeyDown(unsigned int keyId);
    void setKeyUp(unsigned int keyId);
    void setMousePosition(float x, float y);

    // Window pixels, origin top-left, y growing downward; (0, 0) until the
    // first motion event.
    glm::vec2 getMousePosition() const;

    // False for an id never pressed or released; never adds an entry.
    bool isDown(unsigned int keyId) const;

private:
    std::unordered_map<unsigned int, bool> keyStates;
    glm::vec2 mousePosition{0.0f, 0.0f};
};

} // namespace Vantor
