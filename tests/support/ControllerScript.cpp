#include "support/ControllerScript.h"

#include <cstdlib>
#include <sstream>

namespace testsupport {

namespace {
ControllerScript* script = nullptr; // lives until the process ends
long framesShown = 0;

[[noreturn]] void refuse(const std::string& line, const char* why) {
    std::fprintf(stderr, "controller script: %s: \"%s\"\n", why, line.c_str());
    std::exit(3);
}
} // namespace

ControllerScript::ControllerScript(const std::string& path) : path(path) {
    if (!readMore()) {
        refuse(path, "cannot open the script");
    }
}

// Opened afresh each time: some C libraries (Windows') never read past an
// end of file they have met once, though the file has grown since.
bool ControllerScript::readMore() {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return false;
    }
    if (std::fseek(file, offset, SEEK_SET) == 0) {
        char buffer[4096];
        std::size_t got = 0;
        while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
            unread.append(buffer, got);
            offset += static_cast<long>(got);
        }
    }
    std::fclose(file);
    return true;
}

void ControllerScript::apply() {
    readMore();
    // Whole lines only: the end of one still being written waits.
    std::size_t end = 0;
    while ((end = unread.find('\n')) != std::string::npos) {
        std::string line = unread.substr(0, end);
        unread.erase(0, end + 1);
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (!line.empty()) {
            run(line);
        }
    }
}

// Written whole each time, so a reader may find it empty or cut short: it
// takes only a line that has its end.
void ControllerScript::report(long frames) const {
    std::FILE* file = std::fopen((path + ".played").c_str(), "wb");
    if (file == nullptr) {
        return;
    }
    std::fprintf(file, "%ld %ld\n", linesRun, frames);
    std::fclose(file);
}

VirtualController& ControllerScript::slot(int n, const std::string& line) {
    if (n < 0 || n >= SLOTS || !pads[n]) {
        refuse(line, "no controller plugged in there");
    }
    return *pads[n];
}

void ControllerScript::run(const std::string& line) {
    std::istringstream words(line);
    std::string command;
    int n = -1;
    words >> command >> n;
    if (words.fail() || n < 0 || n >= SLOTS) {
        refuse(line, "expected a command and a controller number 0 to 3");
    }
    ++linesRun;
    if (command == "plug") {
        if (pads[n]) {
            refuse(line, "already plugged in");
        }
        pads[n] = std::make_unique<VirtualController>();
    } else if (command == "unplug") {
        slot(n, line).unplug();
        pads[n].reset();
    } else if (command == "axis" || command == "button") {
        std::string name;
        int value = 0;
        words >> name >> value;
        if (words.fail()) {
            refuse(line, "expected a name and a value");
        }
        if (command == "axis") {
            const SDL_GameControllerAxis axis = SDL_GameControllerGetAxisFromString(name.c_str());
            if (axis == SDL_CONTROLLER_AXIS_INVALID) {
                refuse(line, "no such axis");
            }
            slot(n, line).setAxis(axis, value);
        } else {
            const SDL_GameControllerButton button =
                SDL_GameControllerGetButtonFromString(name.c_str());
            if (button == SDL_CONTROLLER_BUTTON_INVALID ||
                button > SDL_CONTROLLER_BUTTON_DPAD_RIGHT) {
                refuse(line, "no such button");
            }
            slot(n, line).setButton(button, value != 0);
        }
    } else {
        refuse(line, "unknown command");
    }
}

void scriptAfterInit() {
    const char* path = std::getenv("GRAVENFOLD_CONTROLLER_SCRIPT");
    if (script != nullptr || path == nullptr || !SDL_WasInit(SDL_INIT_GAMECONTROLLER)) {
        return;
    }
    // A virtual X server has no window manager to give the game the keyboard
    // focus, without which SDL drops controller input.
    readControllersInBackground();
    script = new ControllerScript(path);
    script->apply();
    script->report(framesShown);
}

void scriptAfterSwap() {
    if (script != nullptr) {
        ++framesShown;
        script->apply();
        script->report(framesShown);
    }
}

} // namespace testsupport
