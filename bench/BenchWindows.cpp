#include "BenchWindows.h"

#include "support/GameInspector.h"

#include <SFML/Graphics/RenderWindow.hpp>

#include <cstdio>
#include <unistd.h>

namespace bench {

namespace {
sf::RenderWindow* activeSfmlWindow = nullptr;
Game* theGame = nullptr;
GameInspector* theInspector = nullptr;
SdlContext theGameContext;
} // namespace

StdoutToStderr::StdoutToStderr() {
    std::fflush(stdout);
    savedStdout = dup(STDOUT_FILENO);
    dup2(STDERR_FILENO, STDOUT_FILENO);
}

StdoutToStderr::~StdoutToStderr() {
    std::fflush(stdout);
    dup2(savedStdout, STDOUT_FILENO);
    close(savedStdout);
}

SdlContext currentSdlContext() {
    return SdlContext{SDL_GL_GetCurrentWindow(), SDL_GL_GetCurrentContext()};
}

void releaseContexts() {
    if (activeSfmlWindow != nullptr) {
        activeSfmlWindow->setActive(false);
        activeSfmlWindow = nullptr;
    }
    // SDL skips a switch to what it believes is current; after SFML ran, its
    // belief may be stale, so it lets go of everything first.
    SDL_GL_MakeCurrent(nullptr, nullptr);
}

void useSdlContext(const SdlContext& target) {
    releaseContexts();
    SDL_GL_MakeCurrent(target.window, target.context);
}

void useSdlRenderer() {
    releaseContexts();
}

void useSfmlContext(sf::RenderWindow& window) {
    releaseContexts();
    window.setActive(true);
    activeSfmlWindow = &window;
}

void sfmlWindowOpened(sf::RenderWindow& window) {
    activeSfmlWindow = &window;
}

void startGame() {
    StdoutToStderr quiet;
    // Like the game's own window, these live as long as the process.
    theGame = new Game;
    theInspector = new GameInspector(*theGame);
    theInspector->startUp();
    theGameContext = currentSdlContext();
}

GameInspector& game() {
    return *theInspector;
}

const SdlContext& gameContext() {
    return theGameContext;
}

} // namespace bench
