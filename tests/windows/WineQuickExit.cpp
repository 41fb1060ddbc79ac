// Preloaded (LD_PRELOAD) into the Windows programs the Windows stage runs
// under Wine, so that the status the harness reads is the program's own.
//
// Wine ends a Windows process in two steps: its last Windows thread tells the
// wineserver it is gone, then the process's Unix side calls exit(), which
// runs the Unix libraries' destructors (Mesa's among them, which joins its
// rendering threads). The wineserver gives that step about half a second and
// then kills the process with SIGKILL, so on a busy machine a game that ended
// with 69 reaches the harness as killed. Nothing of the Windows program runs
// in that step: ending the process there and then, with the same status,
// leaves only the status to report.
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <unistd.h>

// Declared by <cstdlib> already, as never returning.
extern "C" void exit(int status) noexcept {
    Dl_info caller{};
    if (dladdr(__builtin_return_address(0), &caller) != 0 && caller.dli_fname != nullptr &&
        std::strstr(caller.dli_fname, "/ntdll.so") != nullptr) {
        _exit(status);
    }
    // Every other exit (Wine's loader, a wineserver started from here) runs
    // as it always does.
    using Exit = void (*)(int);
    reinterpret_cast<Exit>(dlsym(RTLD_NEXT, "exit"))(status);
    __builtin_unreachable();
}
