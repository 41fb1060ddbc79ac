/*
 * Checks what a tracker reports after a sequence of key, button and mouse calls. Each test, and
 * each row of the case table, starts from a new tracker, so no press carries over. Buttons and
 * keys go through the same calls and differ only in their number.
 */
#include "engine/InputTracker.h"

#include <gtest/gtest.h>

using Vantor::InputTracker;

TEST(InputTracker, UnknownIdsAreUp) {
    const InputTracker input;
    EXPECT_FALSE(input.isDown(119));
    EXPECT_FALSE(input.isDown(1));
}

TEST(InputTracker, HoldsLevelsNotCounts) {
    struct Case {
        const char* what;
        std::vector<bool> presses; // true = down, false = up, in order
        bool down;
    };
    const std::vector<Case> cases = {
        {"press", {true}, true},
        {"release without a press", {false}, false},
        {"press then release", {true, false}, false},
        {"two presses, one release", {true, true, false}, false},
        {"release then press", {false, true}, true},
    };
    for (const Case& c : cases) {
        InputTracker input;
        for (const bool press : c.presses) {
            // The last call decides the state. Down, down, up ends as up: the second press adds
            // nothing that a second release would have to undo.
            press ? input.setKeyDown(27) : input.setKeyUp(27);
        }
        EXPECT_EQ(input.isDown(27), c.down) << c.what;
    }
}

TEST(InputTracker, MouseButtonsAndKeysShareTheMapWithoutMixing) {
    InputTracker input;
    input.setKeyDown(1);  // left mouse button
    input.setKeyDown(49); // the "1" key
    input.setKeyUp(49);
    EXPECT_TRUE(input.isDown(1));
    EXPECT_FALSE(input.isDown(49));
}

TEST(InputTracker, MousePositionStartsAtOriginAndFollowsMotion) {
    InputTracker input;
    EXPECT_EQ(input.getMousePosition(), glm::vec2(0.0f, 0.0f));
    input.setMousePosition(532.0f, 364.0f);
    EXPECT_EQ(input.getMousePosition(), glm::vec2(532.0f, 364.0f));
}
