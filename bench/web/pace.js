// Measures the browser build beside the desktop build, in one run, on the
// default level: game frames per second of each (and their ratio), pictures
// the page presents per second, the page's transfer size gzipped, and the
// time from navigation to the first game frame. tools/run-web-bench.sh
// builds what it needs and runs it:
//
//   node bench/web/pace.js DESKTOP_EXECUTABLE SWAP_COUNTER_LIBRARY SITE_DIR [ROUNDS]
//
// Each round plays the default level standing still, the desktop build on a
// virtual X server (its frames counted at the buffer swap by the preloaded
// library), then the page in headless chromium (window.gravenfoldFrames),
// one after the other so that neither takes the other's processor. A
// standing player is caught within 5 to 15 seconds, so the rate is taken
// over WINDOW_SECONDS from SETTLE_SECONDS after the first frame.
'use strict';

const childProcess = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const zlib = require('node:zlib');
const web = require('../../tests/web/browser');

const SETTLE_SECONDS = 0.5;
const WINDOW_SECONDS = 3;

function now() {
  return performance.now();
}

async function waitFor(condition, timeoutMs) {
  const deadline = now() + timeoutMs;
  for (;;) {
    const value = await condition();
    if (value) {
      return value;
    }
    if (now() > deadline) {
      throw new Error('timed out');
    }
    await web.sleep(5);
  }
}

// Frames per second of a counter read by `frames`, over the window.
async function rate(frames) {
  await waitFor(async () => (await frames()) > 0, 60000);
  await web.sleep(SETTLE_SECONDS * 1000);
  const start = now();
  const first = await frames();
  await web.sleep(WINDOW_SECONDS * 1000);
  const last = await frames();
  return (last - first) / ((now() - start) / 1000);
}

async function desktopRate(executable, library) {
  const counter = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'gravenfold-pace-')), 'frames');
  const game = childProcess.spawn('xvfb-run', ['-a', '-s', '-screen 0 1280x1024x24', executable], {
    cwd: web.ROOT,
    // Killing the run at the end makes Xlib complain on standard error.
    stdio: 'ignore',
    env: { ...process.env, LD_PRELOAD: library, GRAVENFOLD_SWAP_COUNT: counter },
    detached: true,
  });
  const ended = new Promise((resolve) => game.on('exit', resolve));
  const frames = function () {
    try {
      return fs.readFileSync(counter).readBigUInt64LE(0);
    } catch (error) {
      return 0n;
    }
  };
  try {
    return await rate(async () => Number(frames()));
  } finally {
    try {
      process.kill(-game.pid, 'SIGTERM'); // xvfb-run's group: the server and the game
    } catch (error) {
      // already over: the player was caught
    }
    await ended;
    fs.rmSync(path.dirname(counter), { recursive: true, force: true });
  }
}

async function browserRound(browser, url) {
  const page = await browser.newPage();
  await page.setViewport({ width: 1100, height: 1300, deviceScaleFactor: 1 });
  try {
    await page.goto(url);
    await page.waitForFunction(() => window.gravenfoldFrames >= 1, { polling: 2, timeout: 60000 });
    const firstFrameMs = await page.evaluate(() => performance.now());
    // Pictures presented: animation frames at which a new game frame was
    // there to show.
    await page.evaluate(function () {
      window.picturesShown = 0;
      let seen = window.gravenfoldFrames;
      (function watch() {
        if (window.gravenfoldFrames !== seen) {
          seen = window.gravenfoldFrames;
          ++window.picturesShown;
        }
        requestAnimationFrame(watch);
      })();
    });
    const pictures = await page.evaluate(() => window.picturesShown);
    const start = now();
    const framesPerSecond = await rate(() => page.evaluate(() => window.gravenfoldFrames));
    const picturesPerSecond =
      ((await page.evaluate(() => window.picturesShown)) - pictures) / ((now() - start) / 1000);
    return { framesPerSecond, picturesPerSecond, firstFrameMs };
  } finally {
    await page.close();
  }
}

function transferSize(site) {
  // The icons are in a folder of their own.
  const files = fs.readdirSync(site, { recursive: true })
    .filter((file) => fs.statSync(path.join(site, file)).isFile()).sort();
  let raw = 0;
  let gzipped = 0;
  const each = files.map(function (file) {
    const bytes = fs.readFileSync(path.join(site, file));
    const packed = zlib.gzipSync(bytes, { level: 9 }).length;
    raw += bytes.length;
    gzipped += packed;
    return { file, bytes: bytes.length, gzipped: packed };
  });
  return { files: each, raw, gzipped };
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

async function main() {
  const [executable, library, site, roundsText] = process.argv.slice(2);
  const rounds = Number(roundsText || 3);
  const server = await web.serve(path.dirname(path.resolve(site)));
  const url = server.origin + '/' + path.basename(path.resolve(site)) + '/';
  const browser = await web.launch([], { swiftshader: true });
  // The same page with chromium's animation frames unthrottled: as on a
  // screen far faster than the game's 144 frames a second.
  const unlimited = await web.launch(['--disable-frame-rate-limit', '--disable-gpu-vsync'], { swiftshader: true });
  const results = [];
  try {
    for (let round = 1; round <= rounds; ++round) {
      const desktop = await desktopRate(path.resolve(executable), path.resolve(library));
      const page = await browserRound(browser, url);
      const fast = await browserRound(unlimited, url);
      const result = {
        round, desktop, ...page, ratio: page.framesPerSecond / desktop,
        fastFramesPerSecond: fast.framesPerSecond, fastPicturesPerSecond: fast.picturesPerSecond,
        fastRatio: fast.framesPerSecond / desktop,
      };
      results.push(result);
      console.log('round %d: desktop %s frames/s, browser %s frames/s (ratio %s), %s pictures/s, ' +
                  'first frame after %s ms; frame-rate limit off: %s frames/s (ratio %s), %s pictures/s',
                  round, desktop.toFixed(1), page.framesPerSecond.toFixed(1), result.ratio.toFixed(3),
                  page.picturesPerSecond.toFixed(1), page.firstFrameMs.toFixed(0),
                  fast.framesPerSecond.toFixed(1), result.fastRatio.toFixed(3),
                  fast.picturesPerSecond.toFixed(1));
    }
  } finally {
    await browser.close();
    await unlimited.close();
    server.close();
  }
  const size = transferSize(site);
  for (const file of size.files) {
    console.log('%s: %d bytes, %d gzipped', file.file, file.bytes, file.gzipped);
  }
  console.log('total: %d bytes, %d gzipped (%s MB)', size.raw, size.gzipped, (size.gzipped / 1e6).toFixed(2));
  console.log('median of %d rounds: desktop %s frames/s, browser %s frames/s, ratio %s, %s pictures/s, ' +
              'first frame after %s ms; frame-rate limit off: %s frames/s, ratio %s, %s pictures/s', rounds,
              median(results.map((r) => r.desktop)).toFixed(1),
              median(results.map((r) => r.framesPerSecond)).toFixed(1),
              median(results.map((r) => r.ratio)).toFixed(3),
              median(results.map((r) => r.picturesPerSecond)).toFixed(1),
              median(results.map((r) => r.firstFrameMs)).toFixed(0),
              median(results.map((r) => r.fastFramesPerSecond)).toFixed(1),
              median(results.map((r) => r.fastRatio)).toFixed(3),
              median(results.map((r) => r.fastPicturesPerSecond)).toFixed(1));
}

main().catch(function (error) {
  console.error(error);
  process.exit(1);
});
