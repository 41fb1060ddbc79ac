// What the browser scenarios and the pace measurement share: a static server
// on 127.0.0.1 for the built sites, Debian's chromium driven through the
// DevTools protocol (puppeteer-core, which downloads no browser), and a PNG
// reader for screenshots.
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');
const zlib = require('node:zlib');
const puppeteer = require('puppeteer-core');

const ROOT = path.resolve(__dirname, '..', '..');
const CHROMIUM = process.env.CHROMIUM || '/usr/bin/chromium';
const CANVAS_WIDTH = 1024;
const CANVAS_HEIGHT = 768;

const CONTENT_TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
};

// Serves the folder `root` on 127.0.0.1 at a free port; resolves to the
// server, whose `origin` is its address.
function serve(root) {
  const server = http.createServer(function (request, response) {
    const url = new URL(request.url, 'http://127.0.0.1');
    let file = path.join(root, decodeURIComponent(url.pathname));
    if (!file.startsWith(root)) {
      response.writeHead(403).end();
      return;
    }
    if (file.endsWith(path.sep)) {
      file = path.join(file, 'index.html');
    }
    fs.readFile(file, function (error, bytes) {
      if (error) {
        response.writeHead(404).end();
        return;
      }
      response.writeHead(200, {
        'Content-Type': CONTENT_TYPES[path.extname(file)] || 'application/octet-stream',
        'Content-Length': bytes.length,
        'Cache-Control': 'no-store',
      });
      response.end(bytes);
    });
  });
  return new Promise(function (resolve) {
    server.listen(0, '127.0.0.1', function () {
      server.origin = 'http://127.0.0.1:' + server.address().port;
      resolve(server);
    });
  });
}

// Headless chromium rendering WebGL 2 in software (SwiftShader), with a
// profile of its own and nothing that reaches out to the network.
async function launch(extraArgs = []) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'gravenfold-chromium-'));
  const browser = await puppeteer.launch({
    executablePath: CHROMIUM,
    headless: true,
    userDataDir: profile,
    args: [
      '--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
      '--disable-background-networking', '--disable-component-update', '--disable-sync',
      '--no-first-run', '--disable-quic', '--disable-background-timer-throttling',
      '--disable-renderer-backgrounding', '--disable-backgrounding-occluded-windows',
      ...extraArgs,
    ],
  });
  // The profile goes once the browser has ended, not merely disconnected.
  const close = browser.close.bind(browser);
  browser.close = async function () {
    await close();
    fs.rmSync(profile, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
  };
  return browser;
}

// The window the scenarios play in unless they say otherwise: room for the
// game's own 1,024 x 768 picture, drawn one CSS pixel per canvas pixel.
const DESKTOP_VIEWPORT = { width: 1100, height: 1300, deviceScaleFactor: 1 };
// A phone held upright, with a touch screen.
const PHONE_VIEWPORT = { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true };

// A page on `url` whose dialogs are recorded (there must be none) and whose
// errors are kept for the failure message. `before`, if given, is a script
// run in the page before its own, with `beforeArgs`.
async function open(browser, url, { viewport = DESKTOP_VIEWPORT, before = null, beforeArgs = [] } = {}) {
  const page = await browser.newPage();
  await page.setViewport(viewport);
  if (before) {
    await page.evaluateOnNewDocument(before, ...beforeArgs);
  }
  page.dialogs = [];
  page.errors = [];
  page.on('dialog', function (dialog) {
    page.dialogs.push(dialog.message());
    dialog.dismiss();
  });
  page.on('pageerror', function (error) { page.errors.push(String(error)); });
  await page.goto(url);
  return page;
}

function frames(page) {
  return page.evaluate(function () { return window.gravenfoldFrames || 0; });
}

async function waitForFrames(page, count, timeoutMs = 60000) {
  await page.waitForFunction(function (n) { return (window.gravenfoldFrames || 0) >= n; },
                             { timeout: timeoutMs, polling: 50 }, count);
}

function consoleText(page) {
  return page.$eval('#output', function (element) { return element.textContent; });
}

function statusText(page) {
  return page.$eval('#status', function (element) { return element.textContent; });
}

// Waits for the page to say the round is over and returns the exit status.
async function waitForEnd(page, timeoutMs = 60000) {
  await page.waitForFunction(function () {
    return /exit status -?\d+/.test(document.getElementById('status').textContent);
  }, { timeout: timeoutMs, polling: 50 });
  return Number(/exit status (-?\d+)/.exec(await statusText(page))[1]);
}

// The canvas as the page shows it: {width, height, rgb}.
async function canvasPicture(page) {
  const canvas = await page.$('#canvas');
  return decodePng(await canvas.screenshot({ type: 'png' }));
}

// Where a canvas pixel is in the page, for the mouse.
async function canvasOrigin(page) {
  return page.$eval('#canvas', function (element) {
    const box = element.getBoundingClientRect();
    return { x: box.left, y: box.top };
  });
}

// The canvas' box in the page, in CSS pixels: {left, top, width, height}.
async function canvasBox(page) {
  return page.$eval('#canvas', function (element) {
    const box = element.getBoundingClientRect();
    return { left: box.left, top: box.top, width: box.width, height: box.height };
  });
}

// The CSS point in the page where canvas pixel (x, y) is drawn: its centre.
function pagePoint(box, x, y) {
  return {
    x: box.left + ((x + 0.5) * box.width) / CANVAS_WIDTH,
    y: box.top + ((y + 0.5) * box.height) / CANVAS_HEIGHT,
  };
}

// The game's own picture of its next frame, 1,024 x 768 whatever size the
// page shows it at, read by the page as the frame ends
// (window.gravenfoldCapture): it waits one frame, not for the browser's
// next paint as a screenshot does, and holds nothing the page draws over it.
// With `afterFrames`, the page itself waits (up to `timeoutMs`) for that
// many frames to have run and asks at once: the picture is of one of the
// round's first frames however slow the round trips to the browser are.
async function framePicture(page, afterFrames = 0, timeoutMs = 60000) {
  const url = await page.evaluate(async function (frames, timeout) {
    const deadline = Date.now() + timeout;
    while (!((window.gravenfoldFrames || 0) >= frames)) {
      if (Date.now() > deadline) {
        throw new Error('fewer than ' + frames + ' frames ran in ' + timeout + ' ms');
      }
      await new Promise((resolve) => setTimeout(resolve, 5));
    }
    return window.gravenfoldCapture();
  }, afterFrames, timeoutMs);
  return decodePng(Buffer.from(url.slice(url.indexOf(',') + 1), 'base64'));
}

// Reads an 8-bit, non-interlaced PNG of colour type 2 (RGB) or 6 (RGBA), as
// chromium and the desktop tests write them, into RGB rows top first.
function decodePng(bytes) {
  let at = 8;
  let width = 0;
  let height = 0;
  let colourType = 0;
  const data = [];
  while (at < bytes.length) {
    const length = bytes.readUInt32BE(at);
    const kind = bytes.toString('latin1', at + 4, at + 8);
    const body = bytes.subarray(at + 8, at + 8 + length);
    if (kind === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      colourType = body[9];
      if (body[8] !== 8 || (colourType !== 2 && colourType !== 6) || body[12] !== 0) {
        throw new Error('unsupported PNG');
      }
    } else if (kind === 'IDAT') {
      data.push(body);
    }
    at += 12 + length;
  }
  const channels = colourType === 6 ? 4 : 3;
  const stride = width * channels;
  const raw = zlib.inflateSync(Buffer.concat(data));
  const pixels = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let i = 0; i < stride; ++i) {
      const left = i >= channels ? pixels[y * stride + i - channels] : 0;
      const up = y > 0 ? pixels[(y - 1) * stride + i] : 0;
      const upLeft = y > 0 && i >= channels ? pixels[(y - 1) * stride + i - channels] : 0;
      let predicted = 0;
      if (filter === 1) predicted = left;
      else if (filter === 2) predicted = up;
      else if (filter === 3) predicted = (left + up) >> 1;
      else if (filter === 4) {
        const p = left + up - upLeft;
        const pa = Math.abs(p - left);
        const pb = Math.abs(p - up);
        const pc = Math.abs(p - upLeft);
        predicted = pa <= pb && pa <= pc ? left : pb <= pc ? up : upLeft;
      }
      pixels[y * stride + i] = (line[i] + predicted) & 0xff;
    }
  }
  const rgb = Buffer.alloc(width * height * 3);
  for (let p = 0; p < width * height; ++p) {
    pixels.copy(rgb, p * 3, p * channels, p * channels + 3);
  }
  return { width, height, rgb };
}

// Canvas pixel of the player's centre: the camera centres the player's box.
const PLAYER_X = 542;
const PLAYER_Y = 354;

const isPlayerBlue = (r, g, b) => b > 100 && r < 60 && g < 60;
const isFloorGrey = (r, g, b) => Math.abs(r - 178) <= 3 && Math.abs(g - 178) <= 3 && Math.abs(b - 178) <= 3;
const isRedBrick = (r, g, b) => r > 120 && g < 90 && b < 90;

// The shipped town as its round starts: the player at the centre of the
// game's whole picture, floor around it and red brick walls in sight.
function assertTownDrawn(picture) {
  assert.equal(picture.width, CANVAS_WIDTH);
  assert.equal(picture.height, CANVAS_HEIGHT);
  assert.ok(isPlayerBlue(...pixel(picture, PLAYER_X, PLAYER_Y)), 'the player at the centre');
  const floor = count(picture, isFloorGrey);
  const walls = count(picture, isRedBrick);
  assert.ok(floor > 0.2 * picture.width * picture.height, 'floor pixels: ' + floor);
  assert.ok(walls > 2000, 'red brick pixels: ' + walls);
}

function pixel(picture, x, y) {
  const i = 3 * (y * picture.width + x);
  return [picture.rgb[i], picture.rgb[i + 1], picture.rgb[i + 2]];
}

// How many pixels in box [x0, y0, x1, y1) satisfy predicate(r, g, b).
function count(picture, predicate, box = [0, 0, picture.width, picture.height]) {
  let n = 0;
  for (let y = Math.max(box[1], 0); y < Math.min(box[3], picture.height); ++y) {
    for (let x = Math.max(box[0], 0); x < Math.min(box[2], picture.width); ++x) {
      if (predicate(...pixel(picture, x, y))) {
        ++n;
      }
    }
  }
  return n;
}

// How many separate blobs (4-connected) of pixels satisfying
// predicate(r, g, b) lie in box [x0, y0, x1, y1).
function blobs(picture, predicate, box) {
  const [x0, y0, x1, y1] = box;
  const width = x1 - x0;
  const seen = new Uint8Array(width * (y1 - y0));
  const inside = (x, y) => x >= x0 && x < x1 && y >= y0 && y < y1;
  let n = 0;
  for (let y = y0; y < y1; ++y) {
    for (let x = x0; x < x1; ++x) {
      if (seen[(y - y0) * width + x - x0] || !predicate(...pixel(picture, x, y))) {
        continue;
      }
      ++n;
      const stack = [[x, y]];
      seen[(y - y0) * width + x - x0] = 1;
      while (stack.length) {
        const [px, py] = stack.pop();
        for (const [nx, ny] of [[px + 1, py], [px - 1, py], [px, py + 1], [px, py - 1]]) {
          if (inside(nx, ny) && !seen[(ny - y0) * width + nx - x0] && predicate(...pixel(picture, nx, ny))) {
            seen[(ny - y0) * width + nx - x0] = 1;
            stack.push([nx, ny]);
          }
        }
      }
    }
  }
  return n;
}

function sleep(ms) {
  return new Promise(function (resolve) { setTimeout(resolve, ms); });
}

// For a test file: a server for the folder `root` and one browser, shared by
// its tests, started before the first and closed after the last. The object
// returned holds them (`server`, `browser`) once they are up.
function session(root) {
  const { after, before } = require('node:test');
  const shared = {};
  before(async function () {
    shared.server = await serve(root);
    shared.browser = await launch();
  });
  after(async function () {
    await shared.browser.close();
    shared.server.close();
  });
  return shared;
}

// Where a failed scenario leaves its page's screenshot.
const ARTIFACTS = process.env.ARTIFACTS || path.join(ROOT, 'build-web', 'test-artifacts');

// Opens `site` of a session's server for scenario `t` and waits for the game
// to run `frames` frames (rounds that end at once run none); when the
// scenario fails, keeps a screenshot of the page; at its end, the page must
// have shown no error.
async function playSite(t, shared, site, { frames = 5, ...options } = {}) {
  const page = await open(shared.browser, shared.server.origin + '/' + site + '/', options);
  t.after(async function () {
    if (t.passed === false || process.exitCode) {
      fs.mkdirSync(ARTIFACTS, { recursive: true });
      await page.screenshot({ path: path.join(ARTIFACTS, t.name.replace(/\W+/g, '_') + '.png') })
        .catch(() => {});
    }
    assert.deepEqual(page.errors, [], 'errors on the page');
    await page.close();
  });
  await waitForFrames(page, frames);
  return page;
}

module.exports = {
  ARTIFACTS, playSite, PLAYER_X, PLAYER_Y, isPlayerBlue, isFloorGrey, isRedBrick, assertTownDrawn,
  ROOT, CANVAS_WIDTH, CANVAS_HEIGHT, DESKTOP_VIEWPORT, PHONE_VIEWPORT, serve, launch, session, open,
  frames, waitForFrames, consoleText, statusText, waitForEnd, canvasPicture, canvasOrigin, canvasBox,
  pagePoint, framePicture, decodePng, pixel, count, blobs, sleep,
};
