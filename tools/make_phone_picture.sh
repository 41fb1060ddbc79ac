#!/usr/bin/env bash
# Regenerates docs/phone.png, the page on a phone with both thumbs down
# (tools/phone_picture.js): builds the page and installs the browser driver
# first, as tools/check-web.sh does.
#
#   tools/make_phone_picture.sh [OUT.png]
set -euo pipefail
cd "$(dirname "$0")/.."
tools/build-web.sh > /dev/null
tools/install-web-driver.sh
NODE_PATH=$PWD/build-web/node/node_modules node tools/phone_picture.js "$@"
