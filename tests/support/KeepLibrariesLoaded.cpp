// Linked into every executable of the sanitizer build only. SDL_Quit closes
// the X display, and Mesa then unloads its driver; a leak report made at exit
// could no longer name the library behind an allocation, so no suppression
// could match it, nor could anyone tell whether it was ours. Keeping every
// shared library mapped until the process ends keeps those names (and the
// driver's own globals, so its long-lived allocations stay reachable).
extern "C" int dlclose(void* /*handle*/) {
    return 0;
}
