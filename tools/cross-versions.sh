# The Debian source packages the cross builds (Windows, browser) build their
# libraries from, in one place: main-suite versions (the security suite has no
# sources) whose upstream parts are what the desktop build links (libsdl2-dev,
# libpng-dev, zlib1g-dev, libglew-dev), and newlib for glibc's sine and cosine.
# Sourced, not run.
SDL2_VERSION=2.26.5+dfsg-1
PNG_VERSION=1.6.39-2+deb12u5
ZLIB_VERSION=1:1.2.13.dfsg-1
GLEW_VERSION=2.2.0-4
NEWLIB_VERSION=3.3.0-1.3+deb12u1
