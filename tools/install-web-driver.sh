#!/usr/bin/env bash
# Installs the browser driver of the web checks and measurements,
# puppeteer-core at the version tests/web/package-lock.json pins, into
# build-web/node/, without a browser of its own (Debian's chromium is the
# browser). Nothing happens while the lock file is unchanged. Use it with
# NODE_PATH=build-web/node/node_modules.
set -euo pipefail
cd "$(dirname "$0")/.."
node_dir=build-web/node
if cmp -s tests/web/package-lock.json "$node_dir/package-lock.json" &&
    [ -d "$node_dir/node_modules/puppeteer-core" ]; then
    exit 0
fi
rm -rf "$node_dir"
mkdir -p "$node_dir"
cp tests/web/package.json tests/web/package-lock.json "$node_dir/"
(cd "$node_dir" && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)
