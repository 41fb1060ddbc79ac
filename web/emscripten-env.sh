# The environment Debian's Emscripten needs to build for us. Sourced, not run,
# by the scripts that build for the browser.
#
# Debian's emscripten ships a prebuilt, frozen cache of its system libraries
# in /usr/share, which only root may write to, and the compiler takes a lock
# file in its cache. So the cache it sees is a folder of ours: the lock, and
# links to the prebuilt parts.
export EM_CACHE
EM_CACHE=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/build-web/em-cache
if [ ! -e "$EM_CACHE/sysroot_install.stamp" ]; then
    rm -rf "$EM_CACHE"
    mkdir -p "$EM_CACHE"
    ln -s /usr/share/emscripten/cache/sysroot "$EM_CACHE/sysroot"
    cp /usr/share/emscripten/cache/sysroot_install.stamp "$EM_CACHE/"
fi
# Emscripten's commands are Python scripts started through "python3" on the
# PATH, unless EMSDK_PYTHON names one. Debian's is the one its emscripten is
# built for, and it starts at once; a python3 of a version manager's found
# first on the PATH (pyenv's shims) costs a good part of a second for every
# compile, which a configure run does by the hundred.
export EMSDK_PYTHON=/usr/bin/python3
# Emscripten runs node scripts that need Debian's node modules (acorn), which
# node does not look for by itself.
export NODE_PATH=/usr/share/nodejs
