// Browser end-to-end scenarios: the page built by tools/build-web.sh, served
// on 127.0.0.1, played in a browser of BROWSER_ENGINE's engine (chromium,
// firefox or webkit: browser.js) with real key and mouse events; checked by
// what the canvas shows, the console text under it and the exit status the
// page reports.
//
// tools/check-web.sh runs them in every engine. It builds the sites first,
// SITES naming the folder that holds them: site/ (the shipped data) and one
// per fixture level (victory/, defeat/, quiet/, still/), and
// DESKTOP_FIRST_FRAME the desktop's picture of the still/ level, taken on a
// virtual X server.
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const web = require('./browser');

const test = web.test;

const SITES = process.env.SITES || path.join(web.ROOT, 'build-web', 'test-sites');
const FATAL_HEADER = 'Fatal error(probably due to a LOLCAT):';
const PROMPT = '\nPress the enter key to quit...';
const VICTORY_MESSAGE = 'runtimerror fake derp I just want to quit mkay';
const { PLAYER_X, PLAYER_Y, isPlayerBlue, isRedBrick } = web;
// A bullet: the grey-white disc tinted (75, 75, 75).
const isBulletGrey = (r, g, b) => r < 90 && r > 20 && Math.abs(r - g) <= 4 && Math.abs(r - b) <= 4;

function fatalFrame(message) {
  const escape = (text) => text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
  return new RegExp(escape(FATAL_HEADER) + '\\n0x[0-9a-f]+: ' + escape(message) + '\\n' + escape(PROMPT) + '\\n?$');
}

const shared = web.session(SITES);

function play(t, site, frames = 5) {
  return web.playSite(t, shared, site, { frames });
}

// Holds `key` until a picture of the canvas satisfies `seen`; returns that
// picture, or null after `timeoutMs`. How many frames a hold spans depends
// on the machine's load, so the picture decides.
async function holdUntil(page, key, seen, timeoutMs = 40000) {
  await page.keyboard.down(key);
  try {
    const deadline = Date.now() + timeoutMs;
    while (Date.now() < deadline) {
      const picture = await web.canvasPicture(page);
      if (seen(picture)) {
        return picture;
      }
    }
    return null;
  } finally {
    await page.keyboard.up(key);
  }
}

function startupLines(text) {
  return text.split('\n').filter((line) => line && !line.startsWith('Picked up '));
}

test('the page loads and draws the town', async function (t) {
  // The town plays on in real time, and a zombie reaches a standing player
  // some 700 frames in: the page itself takes the picture and the console's
  // text at its fifth frame, however slowly the machine answers.
  const page = await play(t, 'site', 0);
  const picture = await web.framePicture(page, 5);
  const lines = startupLines(picture.console);
  assert.equal(await page.title(), 'Gravenfold');
  const box = await web.canvasBox(page);
  assert.equal(box.width, web.CANVAS_WIDTH);
  assert.equal(box.height, web.CANVAS_HEIGHT);
  web.assertTownDrawn(picture);

  assert.match(lines[0], /^\*\*\*   OpenGL Version: .+   \*\*\*$/);
  assert.match(lines[1], /^Created program (\d+), with vertex shader \d+, and fragment shader \d+\.$/);
  assert.equal(lines[2], 'Linked shaders to program ' + /program (\d+)/.exec(lines[1])[1] + '!');
  assert.equal(lines.length, 3, lines.join('\n'));
});

test('keys move the view', async function (t) {
  // The fixture's row 0 is red brick, below the player; walking right moves
  // its left end left in the picture.
  const page = await play(t, 'quiet');
  const band = [0, 354 + 30 + 128 - 64 + 4, 1024, 354 + 30 + 128 - 4];
  const leftEdge = function (picture) {
    const y = Math.floor((band[1] + band[3]) / 2);
    for (let x = 0; x < picture.width; ++x) {
      for (let dy = -3; dy <= 3; ++dy) {
        if (isRedBrick(...web.pixel(picture, x, y + dy))) {
          return x;
        }
      }
    }
    return picture.width;
  };
  const start = await web.canvasPicture(page);
  assert.ok(web.count(start, isRedBrick, band) > 0.5 * 1024 * (band[3] - band[1]), 'row 0 below the player');
  const leftBefore = leftEdge(start);
  const moved = await holdUntil(page, 'd', (picture) => leftEdge(picture) < leftBefore - 100);
  assert.ok(moved, 'the view did not follow the player');
  assert.ok(isPlayerBlue(...web.pixel(moved, PLAYER_X, PLAYER_Y)), 'the player stays at the centre');
});

test('holding the button fires', async function (t) {
  const page = await play(t, 'quiet');
  const origin = await web.canvasOrigin(page);
  await web.pressKey(page, '3'); // the MP5, the quickest to fire
  // Everything to the player's right. With the page's calendar frozen
  // (web.SEED) every shot turns by the same angle, up to the gun's spread
  // either way, so a narrow lane along the aim stays empty at some seeds;
  // and the fixture's potion may lie there, as grey as a bullet. Only the
  // pixels that turn bullet-grey after the button goes down count: nothing
  // else moves there, and the potion, put back, comes back where it was.
  const right = [PLAYER_X + 60, 0, web.CANVAS_WIDTH, web.CANVAS_HEIGHT];
  const unfired = await web.canvasPicture(page);
  const newBullets = function (picture) {
    let n = 0;
    for (let y = right[1]; y < right[3]; ++y) {
      for (let x = right[0]; x < right[2]; ++x) {
        if (isBulletGrey(...web.pixel(picture, x, y)) && !isBulletGrey(...web.pixel(unfired, x, y))) {
          ++n;
        }
      }
    }
    return n;
  };
  await page.mouse.move(origin.x + 950, origin.y + PLAYER_Y);
  await page.mouse.down();
  let bullets = 0;
  try {
    // A picture of the page can take seconds on a busy machine: the
    // browser takes it at its next paint.
    const deadline = Date.now() + 40000;
    while (bullets < 20 && Date.now() < deadline) {
      bullets = newBullets(await web.canvasPicture(page));
      t.diagnostic('bullet pixels: ' + bullets);
    }
  } finally {
    await page.mouse.up();
  }
  assert.ok(bullets >= 20, 'new bullet pixels right of the player: ' + bullets);
});

test('Escape ends the round with status 0, and Play again starts a new one', async function (t) {
  // Long enough that the new round's count is plainly a new one. The quiet
  // fixture's zombie is walled in: no zombie can end a round before Escape
  // does, or before the picture below, however long either takes.
  const page = await play(t, 'quiet', 300);
  await web.pressKey(page, 'Escape');
  assert.equal(await web.waitForEnd(page), 0);
  assert.ok(!(await web.consoleText(page)).includes(FATAL_HEADER));
  const framesAtEnd = await web.frames(page);

  await web.statusAfterReload(page, () => page.click('#play-again'), /Playing/);
  await web.waitForFrames(page, 5);
  assert.ok((await web.frames(page)) < framesAtEnd, 'the frame count starts again');
  assert.equal(startupLines(await web.consoleText(page)).length, 3, 'a fresh console');
  assert.ok(isPlayerBlue(...web.pixel(await web.canvasPicture(page), PLAYER_X, PLAYER_Y)));
  await web.pressKey(page, 'Escape');
  assert.equal(await web.waitForEnd(page), 0);
});

test('a round without zombies is won, with its statistics on the page', async function (t) {
  const page = await play(t, 'victory', 0);
  assert.equal(await web.waitForEnd(page), 69);
  const text = await web.consoleText(page);
  assert.ok(text.includes('\nYou win!\nZombies killed: 0\nHumans killed: 0\nHumans remaining: 4\n' +
                          'Humans become zombie: 0\n' + FATAL_HEADER), text);
  assert.match(text, fatalFrame(VICTORY_MESSAGE));
  assert.deepEqual(page.dialogs, [], 'standard input is closed: no prompt');
});

test('a round is lost when a zombie touches the player', async function (t) {
  const page = await play(t, 'defeat', 0);
  assert.equal(await web.waitForEnd(page), 69);
  const text = await web.consoleText(page);
  assert.match(text, fatalFrame('Ha LOSER!!!!111'));
  assert.ok(!text.includes('You win!'), text);
  assert.deepEqual(page.dialogs, []);
});

// The browsers and the desktop may filter and blend the same sprites a
// little differently, each through its own layers over the GL (here by a
// level or two of a channel at most); what must agree is every tile, the
// player and their places.
const PIXEL_TOLERANCE = 8; // largest channel difference for a pixel to count as equal
const MIN_EQUAL_SHARE = 0.999;

test('the first frame matches the desktop build\'s', async function (t) {
  const desktopFile = process.env.DESKTOP_FIRST_FRAME;
  assert.ok(desktopFile && fs.existsSync(desktopFile), 'DESKTOP_FIRST_FRAME names the desktop picture');
  const desktop = web.decodePng(fs.readFileSync(desktopFile));
  const page = await play(t, 'still');
  const browserPicture = await web.canvasPicture(page);
  assert.equal(browserPicture.width, desktop.width);
  assert.equal(browserPicture.height, desktop.height);
  let equal = 0;
  let largest = 0;
  for (let i = 0; i < desktop.rgb.length; i += 3) {
    let difference = 0;
    for (let c = 0; c < 3; ++c) {
      difference = Math.max(difference, Math.abs(desktop.rgb[i + c] - browserPicture.rgb[i + c]));
    }
    largest = Math.max(largest, difference);
    if (difference <= PIXEL_TOLERANCE) {
      ++equal;
    }
  }
  const share = equal / (desktop.width * desktop.height);
  t.diagnostic('pixels within ' + PIXEL_TOLERANCE + ': ' + (100 * share).toFixed(3) +
               ' %, largest difference ' + largest);
  assert.ok(share >= MIN_EQUAL_SHARE, 'only ' + (100 * share).toFixed(3) + ' % of the pixels agree');
});

test('a hidden page runs no frame, lets go of held keys and plays on at its pace', async function (t) {
  const page = await play(t, 'quiet', 50);
  const visible = () => page.evaluate(() => document.visibilityState);
  assert.equal(await visible(), 'visible');
  // 'd' held when the page is hidden must not keep the player walking.
  await web.holdKey(page, 'd');
  const show = await web.hide(page);
  await page.waitForFunction(() => document.visibilityState === 'hidden', { timeout: 60000 });
  // A frame under way when the page was hidden may still end; then the frame
  // clock holds the game until the page is shown.
  await page.waitForFunction(() => window.gravenfoldWaitingToBeShown, { timeout: 60000, polling: 50 });
  const framesHidden = await web.frames(page);
  // Meanwhile the page's event loop turns, a thousand times.
  await page.evaluate(() => new Promise(function (resolve) {
    const channel = new MessageChannel();
    let turns = 0;
    channel.port1.onmessage = () => (++turns === 1000 ? resolve() : channel.port2.postMessage(null));
    channel.port2.postMessage(null);
  }));
  assert.equal(await web.frames(page), framesHidden, 'frames ran while the page was hidden');
  assert.match(await web.statusText(page), /paused/i);

  await show();
  await page.waitForFunction(() => document.visibilityState === 'visible', { timeout: 60000 });
  await page.keyboard.up('d'); // the driver's own record of the key
  await page.waitForFunction((n) => window.gravenfoldFrames > n + 20, { timeout: 60000, polling: 50 },
                             framesHidden);
  assert.match(await web.statusText(page), /Playing/);
  // The player stands: two pictures a while apart show the same view.
  const first = await web.canvasPicture(page);
  const framesBetween = await web.frames(page);
  await page.waitForFunction((n) => window.gravenfoldFrames > n + 60, { timeout: 60000, polling: 50 },
                             framesBetween);
  const second = await web.canvasPicture(page);
  const band = [0, PLAYER_Y + 30 + 64 + 4, 1024, PLAYER_Y + 30 + 128 - 4];
  assert.equal(web.count(first, isRedBrick, band), web.count(second, isRedBrick, band),
               'the view still moves: the held key was not let go');
});

test('the picture follows the page\'s width when it changes without a resize', async function (t) {
  // As when a scroll bar comes or goes: the page narrows or widens while the
  // window keeps its size. The picture is refitted each time, and the page
  // reports no error (playSite's end): WebKitGTK reported a resize observer
  // that resized what it observed as one.
  const page = await play(t, 'quiet');
  for (const width of [900, 700, 500, 800, 600]) {
    await page.evaluate((w) => { document.querySelector('main').style.width = w + 'px'; }, width);
    await page.waitForFunction((w) => document.getElementById('stage').style.width === w + 'px',
                               { timeout: 60000, polling: 50 }, width);
    const box = await web.canvasBox(page);
    assert.deepEqual([box.width, box.height], [width, width * 3 / 4], 'the picture at a page ' + width + ' wide');
  }
});

test('a site without its WebAssembly file says why it cannot start', async function (t) {
  // The 404 goes only once the other download has been asked for, whose
  // progress must then not bury the reason: the status is read once that
  // download has ended, sent whole or given up.
  const data = '/no-wasm/gravenfold.data';
  shared.server.answerAfter.set('/no-wasm/gravenfold.wasm', data);
  const page = await web.open(shared.browser, shared.server.origin + '/no-wasm/');
  t.after(() => page.close());
  await page.waitForFunction(() => /could not be loaded/.test(document.getElementById('status').textContent),
                             { timeout: 60000 });
  await web.waitUntil(() => shared.server.ended.has(data), 'the other download to end');
  assert.match(await web.statusText(page), /could not be loaded: gravenfold\.wasm: 404/);
  assert.equal(await web.frames(page), 0);
});

test('a browser without WebGL 2 gets a message', async function (t) {
  const plain = await web.launch([], { webgl2: false });
  t.after(() => plain.close());
  const page = await web.open(plain, shared.server.origin + '/site/');
  await page.waitForFunction(() => /WebGL 2/.test(document.getElementById('status').textContent),
                             { timeout: 60000 });
  assert.equal(await web.frames(page), 0);
});
