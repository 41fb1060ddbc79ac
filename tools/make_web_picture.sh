#!/usr/bin/env bash
# Regenerates docs/web.png, the page on a desktop playing the default town
# (tools/web_picture.js), from the site tools/build-web.sh builds.
#
#   tools/make_web_picture.sh [OUT.png]
set -euo pipefail
cd "$(dirname "$0")/.."
tools/build-web.sh > /dev/null
tools/install-web-driver.sh
NODE_PATH=$PWD/build-web/node/node_modules node tools/web_picture.js build-web/site "$@"
