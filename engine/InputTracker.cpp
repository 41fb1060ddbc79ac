/*
 * Stores the latest level per id and the latest mouse position, each write replacing the one
 * before.
 */
#include "engine/InputTracker.h"

namespace Vantor {

void InputTracker::setKeyDown(unsigned int keyId) {
    keyStates[keyId] = true;
}

void InputTracker::setKeyUp(unsigned int keyId) {
    keyStates[keyId] = false;
}

void InputTracker::setMousePosition(float x, float y) {
    mousePosition = glm::vec2(x, y);
}

glm::vec2 InputTracker::getMousePosition() const {
    return mousePosition;
}

bool InputTracker::isDown(unsigned int keyId) const {
    // find() is used because operator[] would insert a missing id.
    const auto it = keyStates.find(keyId);
    return it != keyStates.end() && it->second;
}

} // namespace Vantor
