# Shared by ./play and ./check: the Debian packages the project needs, and a
# way to install the missing ones. Sourced, not run.

# Compiler, build system and the libraries the game links.
BUILD_PACKAGES=(g++ make cmake pkg-config libsdl2-dev libglew-dev libglm-dev libpng-dev
                zlib1g-dev libgl-dev libgl1-mesa-dri)
# What the test suites need on top: GoogleTest, a virtual X server, xdotool
# to drive the real window, the X DAMAGE library by which the end-to-end
# harness counts the window's frames, and faketime to pin the calendar (the
# game's seed) for the end-to-end scenarios.
TEST_PACKAGES=(libgtest-dev xvfb xauth xdotool x11-utils libxdamage1 python3 faketime)
# The benchmarks, and the peers they are measured against.
BENCH_PACKAGES=(libbenchmark-dev libsfml-dev)
# The C++ sources' formatting (tools/check-format.sh).
STYLE_PACKAGES=(clang-format)
# Sanitizers and fuzzing: clang with its runtime libraries.
HARDENING_PACKAGES=(clang libclang-rt-14-dev)
# The install and package checks: cpack's Debian generator (dpkg-shlibdeps,
# file), the checkers of the package, its desktop entry, its AppStream
# metadata and its manual page, and hardening-check (devscripts) for the
# packaged program.
PACKAGE_TEST_PACKAGES=(dpkg-dev file lintian desktop-file-utils appstream man-db devscripts)
# The Windows build and its tests: the mingw-w64 cross compiler with its
# zlib, glm's headers, dpkg-dev for unpacking Debian's sources of the other
# libraries, icoutils for the icon (and reading it back), NSIS for the
# installer, GoogleTest's sources for the replays, Wine to run it all, and
# what the scenarios need as on Linux: the virtual X server, xdotool, the X
# DAMAGE library and faketime for their pinned calendar.
WINDOWS_PACKAGES=(cmake make g++-mingw-w64-x86-64-posix libz-mingw-w64-dev libglm-dev dpkg-dev
                  icoutils nsis wine wine64 googletest xvfb xauth xdotool x11-utils libxdamage1
                  python3 faketime)

# The browser build and its tests: Debian's emscripten, the tools that unpack
# Debian source packages for its libraries, node for the browser driver, a
# browser of each engine to run the page: chromium, Firefox ESR, and
# WebKitGTK's MiniBrowser with its WebDriver (webkit2gtk-driver), the last
# two on a virtual X server (xvfb), Mesa's EGL and llvmpipe, through which
# chromium draws, and unzip for the site's zip. npm comes with some builds of
# node and is a package of its own in Debian's: see ensure_npm.
WEB_PACKAGES=(emscripten devscripts dpkg-dev cmake make lz4 nodejs chromium firefox-esr
              webkit2gtk-driver xvfb libegl-mesa0 libgl1-mesa-dri python3 unzip)

# Installs every package of "$@" that is not installed yet: through apt-get as
# root, through sudo otherwise. Where neither works it prints the command to
# run and stops. With --may-ask first (./play, not ./check, which must never
# wait for input), sudo may ask for a password when standard input is a
# terminal.
ensure_packages() {
    local may_ask=false
    if [ "${1:-}" = "--may-ask" ]; then
        may_ask=true
        shift
    fi
    local missing=()
    local package
    for package in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$package")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0

    local install="apt-get install -y --no-install-recommends ${missing[*]}"
    echo "Installing missing packages: ${missing[*]}"
    if [ "$(id -u)" -eq 0 ]; then
        DEBIAN_FRONTEND=noninteractive apt-get update -qq &&
            DEBIAN_FRONTEND=noninteractive $install
    elif command -v sudo >/dev/null &&
        { sudo -n true 2>/dev/null || { $may_ask && [ -t 0 ]; }; }; then
        sudo DEBIAN_FRONTEND=noninteractive apt-get update -qq &&
            sudo DEBIAN_FRONTEND=noninteractive $install
    else
        echo "Some packages are missing. Install them with:" >&2
        echo "  sudo apt-get update && sudo $install" >&2
        exit 1
    fi
}

# Runs "$@" on the current display, or under a virtual X server when there is none.
# The server must not reset when its last client leaves (-noreset): it then
# refuses whoever connects meanwhile, and ctest -j starts and ends programs on
# it all the time. A program refused so found no X display, SDL fell back to
# its offscreen driver (EGL), and GLEW, finding no GLX display, failed the
# window (about once in a hundred runs of the window tests on a busy machine).
with_display() {
    if [ -n "${DISPLAY:-}" ]; then
        "$@"
    else
        xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" "$@"
    fi
}

# Installs Debian's npm unless the installed node already brings one (the two
# conflict).
ensure_npm() {
    command -v npm >/dev/null || ensure_packages npm
}
