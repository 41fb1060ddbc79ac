#pragma once

#include <SDL2/SDL.h>

namespace sf {
class RenderWindow;
} // namespace sf

class GameInspector;

namespace bench {

// Sends what is written to standard output while it lives (the GL version
// line of every new window, a potion picked up by the player) to standard
// error, so that the report on standard output, JSON included, stays clean.
class StdoutToStderr {
public:
    StdoutToStderr();
    ~StdoutToStderr();
    StdoutToStderr(const StdoutToStderr&) = delete;
    StdoutToStderr& operator=(const StdoutToStderr&) = delete;

private:
    int savedStdout;
};

// One SDL window with a GL context of its own.
struct SdlContext {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
};

// The window and context that SDL has just made current (after a window's
// creation).
SdlContext currentSdlContext();

// The three libraries each track the current context on their own. SDL's
// and SFML's records only stay true if every switch goes through these.
void releaseContexts();
void useSdlContext(const SdlContext& target);
// SDL_Renderer makes its own context current when it needs it.
void useSdlRenderer();
void useSfmlContext(sf::RenderWindow& window);
// A new SFML window makes its context current as it opens.
void sfmlWindowOpened(sf::RenderWindow& window);

// The game as `gravenfold` starts it: window (1024 x 768), shaders, camera
// and the default level's world. Started before anything else loads a
// texture, so that the texture store's ids belong to the game's context.
void startGame();
GameInspector& game();
const SdlContext& gameContext();

} // namespace bench
