#!/usr/bin/env bash
# Regenerates docs/phone.png, the page on a phone with both thumbs down
# (tools/phone_picture.js). It plays the controller lane
# (tests/e2e/levels/controller_lane.txt), where nothing random is in view and
# no zombie can end the round before the picture, in a site built around it
# as tools/check-web.sh builds its fixtures.
#
#   tools/make_phone_picture.sh [OUT.png]
set -euo pipefail
cd "$(dirname "$0")/.."
data=build-web/phone-data
site=build-web/phone-site
rm -rf "$data"
mkdir -p "$data/Levels"
cp tests/e2e/levels/controller_lane.txt "$data/Levels/level1.txt"
cp -r Textures "$data/Textures"
tools/build-web.sh --data-dir "$data" --site-dir "$site" > /dev/null
tools/install-web-driver.sh
NODE_PATH=$PWD/build-web/node/node_modules node tools/phone_picture.js "$site" "$@"
