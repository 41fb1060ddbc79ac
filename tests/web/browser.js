// What the browser scenarios and the pace measurement share: a static server
// on 127.0.0.1 for the built sites, a browser of one of three engines with
// the same few page operations, and a PNG reader for screenshots.
//
// The engine is BROWSER_ENGINE's (chromium unless it says firefox or webkit),
// or launch()'s `engine`: Debian's chromium through the DevTools protocol and
// Debian's Firefox ESR through WebDriver BiDi, both with puppeteer-core
// (which downloads no browser), and Debian's WebKitGTK MiniBrowser through
// WebKitWebDriver (webkit.js, which answers the same calls). A scenario uses
// a page as puppeteer's, through the calls webkit.js also answers, and asks
// lacks() before what an engine cannot script here.
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');
const zlib = require('node:zlib');
const puppeteer = require('puppeteer-core');
const webkit = require('./webkit');

const ROOT = path.resolve(__dirname, '..', '..');
const CHROMIUM = process.env.CHROMIUM || '/usr/bin/chromium';
const FIREFOX = process.env.FIREFOX || '/usr/bin/firefox-esr';
const ENGINES = ['chromium', 'firefox', 'webkit'];
const ENGINE = process.env.BROWSER_ENGINE || 'chromium';
if (!ENGINES.includes(ENGINE)) {
  throw new Error('BROWSER_ENGINE is "' + ENGINE + '", not one of ' + ENGINES.join(', '));
}
// The browser's own name for the engine, for failure messages.
const ENGINE_NAMES = { chromium: 'Chromium', firefox: 'Firefox ESR', webkit: 'WebKitGTK MiniBrowser' };
const CANVAS_WIDTH = 1024;
const CANVAS_HEIGHT = 768;

const CONTENT_TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.css': 'text/css',
  '.png': 'image/png',
  '.webmanifest': 'application/manifest+json',
};

// Serves the folder `root` on 127.0.0.1 at a free port (or at `port`);
// resolves to the server, whose `origin` is its address. Its `root` may be
// changed while it serves, and `types` changes the type it gives a file
// extension. An HTML page asked for with
// webkit.js's query gets the scripts it names put first in it. What the
// server saw is there for a scenario to wait for: the paths asked for
// (`requested`) and those whose answer has ended, sent whole or given up by
// the browser (`ended`); and a path may be answered only once another has
// been asked for (`answerAfter`: path -> the other path).
function serve(root, { port = 0, types = {} } = {}) {
  const waiting = [];
  function answer(response, url) {
    const script = webkit.injectedScript(url.pathname);
    if (script !== null) {
      response.writeHead(200, { 'Content-Type': CONTENT_TYPES['.js'], 'Cache-Control': 'no-store' });
      response.end(script);
      return;
    }
    const root = server.root;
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
      const scripts = path.extname(file) === '.html' ? webkit.injectedScripts(url) : '';
      if (scripts) {
        bytes = Buffer.from(bytes.toString('utf8').replace(/<head>/i, (head) => head + scripts));
      }
      response.writeHead(200, {
        'Content-Type': types[path.extname(file)] || CONTENT_TYPES[path.extname(file)] ||
                        'application/octet-stream',
        'Content-Length': bytes.length,
        'Cache-Control': 'no-store',
      });
      response.end(bytes);
    });
  }
  const server = http.createServer(function (request, response) {
    const url = new URL(request.url, 'http://127.0.0.1');
    server.requested.add(url.pathname);
    response.on('close', () => server.ended.add(url.pathname));
    waiting.push({ pathname: url.pathname, go: () => answer(response, url) });
    // Every answer that may go now goes, in the order asked.
    for (let i = 0; i < waiting.length;) {
      const after = server.answerAfter.get(waiting[i].pathname);
      if (after && !server.requested.has(after)) {
        ++i;
      } else {
        waiting.splice(i, 1)[0].go();
      }
    }
  });
  server.root = root;
  server.requested = new Set();
  server.ended = new Set();
  server.answerAfter = new Map();
  return new Promise(function (resolve) {
    server.listen(port, '127.0.0.1', function () {
      server.origin = 'http://127.0.0.1:' + server.address().port;
      resolve(server);
    });
  });
}

// Stops `server` as a host that goes away does: no new connection, and the
// open ones cut.
function stop(server) {
  return new Promise(function (resolve) {
    server.close(resolve);
    server.closeAllConnections();
  });
}

// Serves again, at the same address, after stop().
function restart(server) {
  return new Promise(function (resolve, reject) {
    server.once('error', reject);
    server.listen(new URL(server.origin).port, '127.0.0.1', function () {
      server.off('error', reject);
      resolve(server);
    });
  });
}

// Firefox with nothing that reaches out to the network: besides what
// puppeteer sets in its profile, every address but the loopback's goes to a
// proxy that is not there.
const FIREFOX_PREFS = {
  'network.proxy.type': 1,
  'network.proxy.http': '127.0.0.1',
  'network.proxy.http_port': 9,
  'network.proxy.ssl': '127.0.0.1',
  'network.proxy.ssl_port': 9,
  'network.proxy.share_proxy_settings': true,
  'network.captive-portal-service.enabled': false,
  'network.connectivity-service.enabled': false,
  'network.dns.disablePrefetch': true,
  'network.predictor.enabled': false,
  'browser.region.update.enabled': false,
  'toolkit.telemetry.enabled': false,
};
// A phone's touch screen, which Firefox emulates for a whole browser only:
// touch events, the touch points, and a coarse pointer that cannot hover.
const FIREFOX_TOUCH_PREFS = {
  'dom.w3c_touch_events.enabled': 1,
  'dom.maxtouchpoints.testing.value': 5,
  'ui.primaryPointerCapabilities': 1,
  'ui.allPointerCapabilities': 1,
};

// A browser of `engine` with a profile of its own and nothing that reaches
// out to the network: headless chromium, with `extraArgs` on its command
// line; headless Firefox, or MiniBrowser (which has no headless mode), on a
// virtual X server of its own (Firefox finds no WebGL without one). All three
// draw WebGL 2 with Mesa's llvmpipe; chromium reaches it through ANGLE on
// EGL once told to ignore its GPU block list, which lists llvmpipe. With its
// own SwiftShader a busy machine left it a picture or two a second, and it
// hands a page its input at the next picture (docs/web.md).
// `webgl2` false takes WebGL 2 away (WebKitGTK can only take WebGL away
// whole); `touch` makes Firefox a touch screen's (chromium emulates one per
// page, WebKitGTK not at all); `swiftshader` makes chromium draw with its own
// SwiftShader instead, as the benchmarks do (every figure they recorded was
// drawn so). The browser's `engine` names its engine.
async function launch(extraArgs = [], { engine = ENGINE, webgl2 = true, touch = false, swiftshader = false } = {}) {
  if (engine === 'webkit') {
    const browser = await webkit.launchWebKit({ webgl: webgl2, extraArgs });
    return browser;
  }
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'gravenfold-' + engine + '-'));
  let browser;
  let xvfb = null;
  if (engine === 'firefox') {
    xvfb = await webkit.startXvfb();
    const env = { ...process.env, DISPLAY: xvfb.display };
    delete env.XAUTHORITY;
    browser = await puppeteer.launch({
      browser: 'firefox',
      executablePath: FIREFOX,
      headless: true,
      userDataDir: profile,
      env,
      args: extraArgs,
      extraPrefsFirefox: {
        ...FIREFOX_PREFS,
        ...(webgl2 ? {} : { 'webgl.enable-webgl2': false }),
        ...(touch ? FIREFOX_TOUCH_PREFS : {}),
      },
    }).catch(async function (error) {
      await xvfb.close();
      throw error;
    });
  } else {
    browser = await puppeteer.launch({
      executablePath: CHROMIUM,
      headless: true,
      userDataDir: profile,
      args: [
        '--no-sandbox',
        ...(swiftshader ? ['--use-angle=swiftshader', '--enable-unsafe-swiftshader']
                        : ['--use-angle=gl-egl', '--ignore-gpu-blocklist']),
        '--disable-background-networking', '--disable-component-update', '--disable-sync',
        '--no-first-run', '--disable-quic', '--disable-background-timer-throttling',
        '--disable-renderer-backgrounding', '--disable-backgrounding-occluded-windows',
        ...(webgl2 ? [] : ['--disable-webgl2']),
        ...extraArgs,
      ],
    });
  }
  browser.engine = engine;
  // The profile goes once the browser has ended, not merely disconnected.
  const close = browser.close.bind(browser);
  browser.close = async function () {
    await close();
    if (xvfb) {
      await xvfb.close();
    }
    // Firefox's last writes to it may still be under way.
    fs.rmSync(profile, { recursive: true, force: true, maxRetries: 30, retryDelay: 100 });
  };
  return browser;
}

// What an engine cannot script here, by feature: the reason, or false where
// it can (node:test skips a test whose `skip` is any string). A scenario
// that needs the feature is skipped there with the reason.
const LACKS = {
  webkit: {
    touch: 'WebKitGTK\'s WebDriver sends a touch as mouse events and emulates no touch screen',
    'pixel ratio': 'WebKitGTK\'s WebDriver cannot set a device pixel ratio',
  },
};

function lacks(feature, engine = ENGINE) {
  return (LACKS[engine] && LACKS[engine][feature]) || false;
}

// Puppeteer 24.9's touch through WebDriver BiDi gives a touch an altitude
// without an azimuth, which Firefox refuses; this one sends the touch's
// actions itself (as puppeteer does) without either angle.
function firefoxTouchscreen(page) {
  let fingers = 0;
  const perform = (id, actions) => page.browser().connection.send('input.performActions', {
    context: page.mainFrame()._id,
    actions: [{ type: 'pointer', id, parameters: { pointerType: 'touch' }, actions }],
  });
  const contact = { width: 1, height: 1, pressure: 0.5 };
  return {
    async touchStart(x, y) {
      const id = 'gravenfold-finger-' + ++fingers;
      await perform(id, [{ type: 'pointerMove', x: Math.round(x), y: Math.round(y) },
                         { type: 'pointerDown', button: 0, ...contact }]);
      return {
        move: (toX, toY) => perform(id, [{ type: 'pointerMove', x: Math.round(toX), y: Math.round(toY), ...contact }]),
        end: () => perform(id, [{ type: 'pointerUp', button: 0 }]),
      };
    },
  };
}

// The window the scenarios play in unless they say otherwise: room for the
// game's own 1,024 x 768 picture, drawn one CSS pixel per canvas pixel.
const DESKTOP_VIEWPORT = { width: 1100, height: 1300, deviceScaleFactor: 1 };
// A phone held upright, with a touch screen.
const PHONE_VIEWPORT = { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true };

// The calendar the game seeds itself from (time(), which the page answers
// with Date.now()), pinned and frozen for every page as tests/e2e/harness.py
// pins the desktop game's: E2E_SEED, in seconds since 1970, or the
// harness's default. The desktop's picture the page is compared with is
// taken at the same seed. The page paces its frames by performance.now(),
// which stays real.
const SEED = Number(process.env.E2E_SEED || 1234567890);
if (!Number.isInteger(SEED) || SEED < 0 || SEED > 0xffffffff) {
  throw new Error('E2E_SEED must be a whole number of seconds from 0 to 4294967295, not ' + process.env.E2E_SEED);
}

// How long a page may take to load before the scenario fails: WebDriver's
// own default, which WebKit's sessions keep. Only a page that never loads
// should fail here: puppeteer's 30 s passed by on a busy machine.
const NAVIGATION_TIMEOUT_MS = 300000;

// A page on `url` whose dialogs are recorded (there must be none) and whose
// errors are kept for the failure message. `before`, if given, is a script
// run in the page before its own, with `beforeArgs`. The page's `engine`
// names its browser's engine.
async function open(browser, url, { viewport = DESKTOP_VIEWPORT, before = null, beforeArgs = [] } = {}) {
  const page = await browser.newPage();
  page.engine = browser.engine || 'chromium';
  if (page.engine !== 'webkit') {
    page.setDefaultNavigationTimeout(NAVIGATION_TIMEOUT_MS);
  }
  await page.setViewport(viewport);
  await page.evaluateOnNewDocument(function (ms) {
    Date.now = () => ms;
  }, SEED * 1000);
  if (before) {
    await page.evaluateOnNewDocument(before, ...beforeArgs);
  }
  if (page.engine !== 'webkit') {
    page.dialogs = [];
    page.errors = [];
    page.on('dialog', function (dialog) {
      page.dialogs.push(dialog.message());
      dialog.dismiss();
    });
    page.on('pageerror', function (error) {
      // Firefox also reports a refusal of its policy as an error of the page's
      // own; the listener below records each refusal once, in every engine.
      if (!String(error).startsWith('Error: Content-Security-Policy: ')) {
        page.errors.push(String(error));
      }
    });
    // Whatever the page's Content-Security-Policy refuses is an error too
    // (webkit.js's pages record it themselves).
    await page.evaluateOnNewDocument(function () {
      document.addEventListener('securitypolicyviolation', function (event) {
        console.error('Content-Security-Policy refused ' + (event.blockedURI || 'inline') + ' (' +
                      event.violatedDirective + ', ' + event.sourceFile + ':' + event.lineNumber + ')');
      });
    });
    page.on('console', function (message) {
      if (message.text().startsWith('Content-Security-Policy refused')) {
        page.errors.push(message.text());
      }
    });
  }
  if (page.engine === 'firefox') {
    Object.defineProperty(page, 'touchscreen', { value: firefoxTouchscreen(page) });
  }
  await page.goto(url);
  return page;
}

// The page's errors so far (webkit.js's pages record them in the page).
async function pageErrors(page) {
  if (page.collect) {
    await page.collect();
  }
  return page.errors;
}

// Hides `page` as a person would: another tab brought to the front, or in
// WebKitGTK's MiniBrowser, whose WebDriver cannot bring a tab to the front,
// its window minimised. Resolves to a function that shows it again.
async function hide(page) {
  if (page.engine === 'webkit') {
    await page.minimize();
    return () => page.restore();
  }
  const other = await page.browser().newPage();
  await other.bringToFront();
  return async function () {
    await page.bringToFront();
    await other.close();
  };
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

// The canvas as the page shows it: {width, height, rgb}. WebKitGTK's
// WebDriver leaves the WebGL picture out of its screenshots (they show the
// canvas black): there, the game's own picture of its next frame.
async function canvasPicture(page) {
  if (page.engine === 'webkit') {
    return framePicture(page);
  }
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
// With `fromFrame`, the page itself waits (up to `timeoutMs`, which only
// bounds a hang) for that many frames to have run before it asks, so that
// the picture is of a frame soon after, however long the message to the page
// takes; the picture's `console` is the console's text as it stood when the
// page asked.
async function framePicture(page, fromFrame = 0, timeoutMs = 120000) {
  const taken = await page.evaluate(function (n, timeout) {
    // Date.now() is frozen in the page (SEED).
    const deadline = performance.now() + timeout;
    return new Promise(function (resolve, reject) {
      (function ask() {
        if ((window.gravenfoldFrames || 0) < n) {
          if (performance.now() > deadline) {
            reject(new Error('fewer than ' + n + ' frames ran in ' + timeout + ' ms'));
            return;
          }
          setTimeout(ask, 5);
          return;
        }
        const text = document.getElementById('output').textContent;
        window.gravenfoldCapture().then((url) => resolve({ url, text }));
      })();
    });
  }, fromFrame, timeoutMs);
  const picture = decodePng(Buffer.from(taken.url.slice(taken.url.indexOf(',') + 1), 'base64'));
  picture.console = taken.text;
  return picture;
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
  // One loop per filter, with the byte arithmetic left to the typed array's
  // wrap-around: a scenario decodes hundreds of pictures.
  const pixels = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const from = y * (stride + 1) + 1;
    const row = y * stride;
    const above = row - stride;
    switch (raw[from - 1]) {
    case 0:
      raw.copy(pixels, row, from, from + stride);
      break;
    case 1:
      for (let i = 0; i < stride; ++i) {
        pixels[row + i] = raw[from + i] + (i >= channels ? pixels[row + i - channels] : 0);
      }
      break;
    case 2:
      for (let i = 0; i < stride; ++i) {
        pixels[row + i] = raw[from + i] + (y > 0 ? pixels[above + i] : 0);
      }
      break;
    case 3:
      for (let i = 0; i < stride; ++i) {
        const left = i >= channels ? pixels[row + i - channels] : 0;
        const up = y > 0 ? pixels[above + i] : 0;
        pixels[row + i] = raw[from + i] + ((left + up) >> 1);
      }
      break;
    case 4:
      for (let i = 0; i < stride; ++i) {
        const left = i >= channels ? pixels[row + i - channels] : 0;
        const up = y > 0 ? pixels[above + i] : 0;
        const upLeft = y > 0 && i >= channels ? pixels[above + i - channels] : 0;
        const pa = Math.abs(up - upLeft);
        const pb = Math.abs(left - upLeft);
        const pc = Math.abs(left + up - 2 * upLeft);
        pixels[row + i] = raw[from + i] + (pa <= pb && pa <= pc ? left : pb <= pc ? up : upLeft);
      }
      break;
    default:
      throw new Error('unsupported PNG filter ' + raw[from - 1]);
    }
  }
  if (channels === 3) {
    return { width, height, rgb: pixels };
  }
  const rgb = Buffer.alloc(width * height * 3);
  for (let p = 0, q = 0; q < rgb.length; p += 4, q += 3) {
    rgb[q] = pixels[p];
    rgb[q + 1] = pixels[p + 1];
    rgb[q + 2] = pixels[p + 2];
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

// Waits here, not in the page, for `condition()` to hold, looking every
// 20 ms; fails after `timeoutMs` saying it waited for `what`.
async function waitUntil(condition, what, timeoutMs = 60000) {
  const deadline = Date.now() + timeoutMs;
  while (!(await condition())) {
    if (Date.now() > deadline) {
      throw new Error(`waited ${timeoutMs} ms for ${what}`);
    }
    await sleep(20);
  }
}

// Waits for `predicate(arg)`, run in the page, to hold, across the page
// loading itself again: polled from here, one short evaluation at a time.
// Puppeteer's own wait, begun in the old document, can be left behind in it
// when the navigation ends that document while the wait is being set up
// (seen on a busy machine, in chromium and in Firefox).
async function waitInPage(page, predicate, arg, what, timeoutMs = 60000) {
  await waitUntil(function () {
    return page.evaluate(predicate, arg).catch(function () {
      return false; // the old document went away while it was asked
    });
  }, what, timeoutMs);
}

// Runs `action`, which makes the page load again, and waits for the new
// document's status line to match `pattern`.
async function statusAfterReload(page, action, pattern, timeoutMs = 60000) {
  await page.evaluate(function () { window.gravenfoldBeforeReload = true; });
  await action();
  await waitInPage(page, function (source) {
    return !window.gravenfoldBeforeReload && document.getElementById('status') !== null &&
           new RegExp(source).test(document.getElementById('status').textContent);
  }, pattern.source, 'the page loaded again and its status to match ' + pattern, timeoutMs);
}

// For a test file: a server for the folder `root` and one browser of the
// engine, shared by its tests, started before the first and closed after
// the last. The object returned holds them (`server`, `browser`) once they
// are up; browserFor(viewport) is the browser for a page of that viewport:
// the shared one, but for a touch screen in Firefox, which emulates one for
// a whole browser only, a second one, started when first needed.
function session(root) {
  const { after, before } = require('node:test');
  const shared = {};
  let touchBrowser = null;
  shared.browserFor = async function (viewport = DESKTOP_VIEWPORT) {
    if (shared.browser.engine !== 'firefox' || !viewport.hasTouch) {
      return shared.browser;
    }
    touchBrowser = touchBrowser || launch([], { touch: true });
    return touchBrowser;
  };
  before(async function () {
    shared.server = await serve(root);
    shared.browser = await launch();
  });
  after(async function () {
    if (touchBrowser) {
      await (await touchBrowser).close();
    }
    await shared.browser.close();
    shared.server.close();
  });
  return shared;
}

// node:test's test, its name followed by the engine's, so that every line
// of the report, a failure's above all, says which browser it was.
function test(name, ...rest) {
  return require('node:test').test(name + ' (' + ENGINE_NAMES[ENGINE] + ')', ...rest);
}

// Where a failed scenario leaves its page's screenshot.
const ARTIFACTS = process.env.ARTIFACTS || path.join(ROOT, 'build-web', 'test-artifacts');

// Opens `site` of a session's server for scenario `t` and waits for the game
// to run `frames` frames (rounds that end at once run none); when the
// scenario fails, keeps a screenshot of the page, named after the scenario
// and the engine; at its end, the page must have shown no error.
async function playSite(t, shared, site, { frames = 5, ...options } = {}) {
  const browser = await shared.browserFor(options.viewport);
  const page = await open(browser, shared.server.origin + '/' + site + '/', options);
  t.after(async function () {
    if (t.passed === false || process.exitCode) {
      console.log('# the page\'s calendar was frozen at E2E_SEED=' + SEED + '; again: E2E_SEED=' + SEED +
                  ' tools/check-web.sh --scenarios-only');
      fs.mkdirSync(ARTIFACTS, { recursive: true });
      await page.screenshot({ path: path.join(ARTIFACTS, t.name.replace(/\W+/g, '_') + '.png') })
        .catch(() => {});
    }
    assert.deepEqual(await pageErrors(page), [], 'errors on the page in ' + ENGINE_NAMES[page.engine]);
    await page.close();
  });
  await waitForFrames(page, frames);
  return page;
}

// Holds `key` down until a game frame has begun after the page heard the
// press, or the round has ended: the game reads the keys that are down when
// its frame pumps the events, so a key let go within the same frame is
// never seen.
async function holdKey(page, key) {
  await page.evaluate(function () {
    if (!window.gravenfoldKeyFrames) {
      window.gravenfoldKeyFrames = [];
      window.addEventListener('keydown', function () {
        window.gravenfoldKeyFrames.push(window.gravenfoldFrames || 0);
      }, true);
    }
    window.gravenfoldKeyFrames.length = 0;
  });
  await page.keyboard.down(key);
  await page.waitForFunction(function () {
    const heard = window.gravenfoldKeyFrames;
    return (heard.length > 0 && (window.gravenfoldFrames || 0) >= heard[0] + 2) ||
           /exit status/.test(document.getElementById('status').textContent);
  }, { timeout: 60000, polling: 20 });
}

// Moves the mouse to page point (x, y) and waits for the page to hear it:
// Firefox hands the page its mouse moves at its next refresh, after the
// move's command has returned.
async function moveMouse(page, x, y) {
  const heard = await page.evaluate(function () {
    if (window.gravenfoldMouseMoves === undefined) {
      window.gravenfoldMouseMoves = 0;
      window.addEventListener('mousemove', function (event) {
        if (event.isTrusted) {
          ++window.gravenfoldMouseMoves;
        }
      }, true);
    }
    return window.gravenfoldMouseMoves;
  });
  await page.mouse.move(x, y);
  await page.waitForFunction((n) => window.gravenfoldMouseMoves > n, { timeout: 60000, polling: 20 }, heard);
}

// Presses `key` and lets it go once the game has seen it (holdKey).
async function pressKey(page, key) {
  await holdKey(page, key);
  await page.keyboard.up(key);
}

module.exports = {
  ARTIFACTS, playSite, stop, restart, ENGINE, ENGINES, ENGINE_NAMES, lacks, hide, pageErrors, pressKey, holdKey, moveMouse, test,
  PLAYER_X, PLAYER_Y, isPlayerBlue, isFloorGrey, isRedBrick, assertTownDrawn,
  ROOT, CANVAS_WIDTH, CANVAS_HEIGHT, DESKTOP_VIEWPORT, PHONE_VIEWPORT, NAVIGATION_TIMEOUT_MS, SEED, serve, launch,
  session, open,
  frames, waitForFrames, consoleText, statusText, waitForEnd, canvasPicture, canvasOrigin, canvasBox,
  pagePoint, framePicture, decodePng, pixel, count, blobs, sleep, waitUntil, waitInPage, statusAfterReload,
};
