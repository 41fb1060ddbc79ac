/* Counts the desktop game's frames without changing it: loaded with
 * LD_PRELOAD, it stands in for SDL_GL_SwapWindow (called once at the end of
 * every frame), passes the call on to SDL and writes the running count, as
 * 8 bytes, at the start of the file named by GRAVENFOLD_SWAP_COUNT, where
 * the pace measurement (pace.js) reads it while the game runs. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdlib.h>
#include <unistd.h>

typedef struct SDL_Window SDL_Window;

void SDL_GL_SwapWindow(SDL_Window* window) {
    static void (*swap)(SDL_Window*) = NULL;
    static int out = -2;
    static uint64_t frames = 0;
    if (swap == NULL) {
        swap = (void (*)(SDL_Window*))dlsym(RTLD_NEXT, "SDL_GL_SwapWindow");
    }
    if (out == -2) {
        const char* path = getenv("GRAVENFOLD_SWAP_COUNT");
        out = path ? open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644) : -1;
    }
    swap(window);
    ++frames;
    if (out >= 0 && pwrite(out, &frames, sizeof frames, 0) != (ssize_t)sizeof frames) {
        out = -1;
    }
}
