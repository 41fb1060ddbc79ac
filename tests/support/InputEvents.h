#pragma once

#include <SDL2/SDL_keycode.h>

namespace testsupport {

// What a player's hands do, pushed into SDL's queue for the game's own event
// pump to read, as a real keyboard and mouse would put it there.
void pushKey(SDL_Keycode key, bool down);
void pushLeftButton(bool down);
void pushPointer(int x, int y); // window pixels, y down

} // namespace testsupport
