#!/usr/bin/env bash
# The browser scenarios (tests/web/scenarios.js, tests/web/hand_scenarios.js,
# the site zip's tests/web/site_zip.js, and in chromium and Firefox
# tests/web/offline_scenarios.js) and the rules' replays in WebAssembly
# (tests/web/replays.js), in each browser engine named (chromium, firefox,
# webkit; all three by default), one engine after the other, against the
# sites tools/check-web.sh built in build-web/test-sites/ and the desktop's
# picture it took. Every engine runs even when one fails; the status is 1 if
# any did. Each file's time is printed.
#
#   tools/run-web-scenarios.sh [ENGINE...]
set -euo pipefail
cd "$(dirname "$0")/.."
out=$PWD/build-web
if [ ! -d "$out/test-sites/site" ] || [ ! -f "$out/desktop-still.png" ]; then
    echo "no sites in $out/test-sites: run tools/check-web.sh first" >&2
    exit 2
fi
engines=("$@")
[ ${#engines[@]} -gt 0 ] || engines=(chromium firefox webkit)
for engine in "${engines[@]}"; do
    case $engine in
    chromium | firefox | webkit) ;;
    *) echo "usage: $0 [chromium|firefox|webkit]..." >&2; exit 2 ;;
    esac
done

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$out/code/CMakeCache.txt")
export NODE_PATH=$out/node/node_modules SITES=$out/test-sites DESKTOP_FIRST_FRAME=$out/desktop-still.png
export SITE_ZIP=$out/gravenfold-$version-web.zip
# Runs one file in one engine. A WebKit file whose MiniBrowser ends during
# the run (its session gone: "invalid session id", which no scenario's own
# failure gives) runs once more, after saying so: MiniBrowser has crashed
# here inside Mesa's software GL (docs/web.md, "What an engine cannot script
# here"). A page that brought it down every time would fail both runs.
run_file() {
    local engine=$1 file=$2 log status
    log=$(mktemp)
    status=0
    BROWSER_ENGINE=$engine node "tests/web/$file.js" 2>&1 | tee "$log" || status=$?
    if [ "$status" -ne 0 ] && [ "$engine" = webkit ] && grep -q 'invalid session id' "$log"; then
        echo "== $file in $engine: MiniBrowser ended during the run (its session is gone); once more"
        status=0
        BROWSER_ENGINE=$engine node "tests/web/$file.js" || status=$?
    fi
    rm -f "$log"
    return "$status"
}

failed=()
for engine in "${engines[@]}"; do
    files=(scenarios hand_scenarios site_zip replays)
    # Installed and offline: chromium's and Firefox's service workers
    # (docs/web.md).
    [ "$engine" = webkit ] || files+=(offline_scenarios)
    for file in "${files[@]}"; do
        echo "== $file in $engine"
        start=$(date +%s)
        if ! run_file "$engine" "$file"; then
            failed+=("$file in $engine")
        fi
        echo "== $file in $engine: $(($(date +%s) - start)) s"
    done
done
if [ ${#failed[@]} -gt 0 ]; then
    printf 'FAILED: %s\n' "${failed[@]}" >&2
    exit 1
fi
