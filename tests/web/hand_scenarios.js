// Browser scenarios for the hands besides the keyboard and the mouse, and
// for a page that fits any screen: a gamepad through the browser's Gamepad
// API (scripted, gamepads.js; SDL's own backend reads it), thumbs on a
// phone-sized touch screen (the DevTools protocol's touch points), the
// picture's size and the pointer's aim at several scales, full screen; in
// the engine BROWSER_ENGINE names (browser.js). A scenario an engine cannot
// script here is skipped there, with the reason (web.lacks).
//
// Most play tests/e2e/levels/controller_lane.txt (the site lane/): the
// player at the left end of a lane one tile high in map row 0, where no
// potion ever lies, walls above it with red landmarks at irregular gaps,
// the potions and the zombie walled in far out of view. Nothing random is in
// the picture, and only the player walking right changes it. tools/check-web.sh
// builds the sites (SITES) and runs this file.
'use strict';

const assert = require('node:assert/strict');
const path = require('node:path');
const web = require('./browser');
const gamepads = require('./gamepads');

const test = web.test;
// What the phone's scenarios need.
const TOUCH = { skip: web.lacks('touch') || web.lacks('pixel ratio') };

const SITES = process.env.SITES || path.join(web.ROOT, 'build-web', 'test-sites');

// The lane as the game draws it with the player at its start, in canvas
// pixels (as the desktop's controller scenarios see it): the player's
// centre, the wall row above the lane, and the lane from 45 to 150 pixels
// right of the player, where every bullet fired along the lane passes; and
// the whole lane in view right of the player. A bullet takes some 40 frames
// to leave that, longer than any gun waits between shots: while the gun
// fires there is always one in it, while the box between shots can be empty.
const PLAYER = { x: 542, y: 354 };
const WALL_ROWS = [258, 318];
const FIRING_BOX = [587, 322, 692, 382];
const LANE_IN_VIEW = [587, 322, web.CANVAS_WIDTH, 382];

const { isPlayerBlue } = web;
const isBulletGrey = (r, g, b) => r < 90 && r > 20 && Math.abs(r - g) <= 4 && Math.abs(r - b) <= 4;

const KEYS_LINE = /^W A S D walk/;
const CONTROLLER_LINE = /^Left stick or d-pad walks/;
const TOUCH_LINE = /^Left thumb walks/;

const shared = web.session(SITES);

function play(t, site, options) {
  return web.playSite(t, shared, site, options);
}

// The lane with scripted gamepads, those at `plugged` there before the page
// loads.
async function playWithPad(t, plugged = [0]) {
  const page = await play(t, 'lane', { before: gamepads.scriptedGamepads, beforeArgs: [plugged] });
  return { page, pad: gamepads.pad(page) };
}

async function framesPass(page, count) {
  await web.waitForFrames(page, (await web.frames(page)) + count);
}

// The first picture, at the game's own size, that satisfies `seen`, or null
// once `frames` game frames have passed and at least `samples` pictures have
// been looked at without one. The game's frames are the measure, not the
// wall clock: on a busy machine the page runs fewer frames a second, and a
// capture spans more of them, so a number of pictures is looked at too,
// enough that a bullet crossing the box between shots is seen whichever
// frames they happen to be.
async function waitForPicture(page, seen, frames = 600, samples = 40) {
  const until = (await web.frames(page)) + frames;
  for (let looked = 1; ; ++looked) {
    const picture = await web.framePicture(page);
    if (seen(picture)) {
      return picture;
    }
    if (looked >= samples && (await web.frames(page)) >= until) {
      return null;
    }
  }
}

function rows(picture, [from, to]) {
  return picture.rgb.subarray(3 * from * picture.width, 3 * to * picture.width);
}

const walkedFrom = (start) => (picture) => !rows(picture, WALL_ROWS).equals(rows(start, WALL_ROWS));
const bullets = (picture) => web.count(picture, isBulletGrey, FIRING_BOX);
const bulletsInView = (picture) => web.count(picture, isBulletGrey, LANE_IN_VIEW);

// Two pictures a second of game apart show the same view.
async function stillForAWhile(page) {
  const first = await web.framePicture(page);
  await framesPass(page, 144);
  return first.rgb.equals((await web.framePicture(page)).rgb);
}

function controlsLine(page) {
  return page.$eval('#controls', (element) => element.textContent);
}

async function waitForControlsLine(page, pattern) {
  try {
    await page.waitForFunction((source) => new RegExp(source).test(document.getElementById('controls').textContent),
                               { timeout: 60000, polling: 50 }, pattern.source);
  } catch (error) {
    const seen = await page.evaluate(() => JSON.stringify(window.handEvents || []));
    throw new Error(`the controls line is "${await controlsLine(page)}", not ${pattern}; events: ${seen}`);
  }
}

// Records in the page the trusted events that decide the hand in use, for
// waitForControlsLine's failure message.
function recordHandEvents(page) {
  return page.evaluate(function () {
    window.handEvents = [];
    for (const type of ['keydown', 'pointerdown', 'pointermove', 'gamepadconnected']) {
      window.addEventListener(type, function (event) {
        window.handEvents.push([type, event.isTrusted, event.pointerType || '', document.body.dataset.hand]);
      }, true);
    }
  });
}

// Waits until the page has fitted its picture to a window `width` x
// `height` (` full` in full screen), and a frame has been drawn at that size.
// A wait that runs out says what the page had instead.
async function waitForFit(page, width, height, full = false) {
  const size = `${width}x${height}${full ? ' full' : ''}`;
  try {
    await page.waitForFunction((wanted) => document.getElementById('stage').dataset.fittedTo === wanted,
                               { timeout: 60000, polling: 50 }, size);
  } catch (error) {
    const seen = await page.evaluate(() => ({
      fittedTo: document.getElementById('stage').dataset.fittedTo,
      window: window.innerWidth + 'x' + window.innerHeight,
      frames: window.gravenfoldFrames,
      visibility: document.visibilityState,
    })).catch((why) => why.message);
    throw new Error(`the picture was never fitted to ${size}: ${JSON.stringify(seen)} (${error.message})`);
  }
  await framesPass(page, 2);
}

// --- a gamepad ---

test('a gamepad\'s left stick walks, and stops with the stick at rest', async function (t) {
  const { page, pad } = await playWithPad(t);
  const start = await web.framePicture(page);
  assert.ok(await stillForAWhile(page), 'the view moved on its own');
  await pad.axis(0, 'leftx', 1);
  const walked = await waitForPicture(page, walkedFrom(start));
  assert.ok(walked, 'the left stick did not move the view');
  assert.ok(isPlayerBlue(...web.pixel(walked, PLAYER.x, PLAYER.y)), 'the player stays at the centre');
  await waitForControlsLine(page, CONTROLLER_LINE);
  await pad.axis(0, 'leftx', 0);
  await framesPass(page, 30);
  assert.ok(await stillForAWhile(page), 'the player walked on with the stick at rest');
});

test('a gamepad\'s right trigger fires past half way', async function (t) {
  const { page, pad } = await playWithPad(t);
  await pad.axis(0, 'rightx', 1); // aim along the lane
  await framesPass(page, 10);
  assert.equal(bullets(await web.framePicture(page)), 0, 'bullets before the trigger');
  // The browser reports the trigger pressed a little way in; the game waits
  // for half way, as on every other platform.
  await pad.button(0, 'rt', 0.4);
  const until = (await web.frames(page)) + 150;
  while ((await web.frames(page)) < until) {
    assert.equal(bullets(await web.framePicture(page)), 0, 'the trigger fired before half way');
  }
  await pad.button(0, 'rt', 0.6);
  assert.ok(await waitForPicture(page, (picture) => bullets(picture) >= 20), 'no bullets along the lane');
  await pad.button(0, 'rt', 0);
  assert.ok(await waitForPicture(page, (picture) => bulletsInView(picture) === 0), 'the gun fired on');
});

// The Magnum fires a bullet every 22 frames, 242 units apart: never two in
// the firing box; the MP5 every 8 frames, 88 units apart: often two.
async function magnumThenMp5(page, takeMp5) {
  const seen = [];
  const inBox = async function () {
    seen.push(web.blobs(await web.framePicture(page), isBulletGrey, FIRING_BOX));
    return seen[seen.length - 1];
  };
  const until = (await web.frames(page)) + 600;
  while ((await inBox()) === 0 && (seen.length < 40 || (await web.frames(page)) < until));
  assert.ok(seen[seen.length - 1] > 0, 'the Magnum did not fire');
  for (let i = 0; i < 5; ++i) {
    await inBox();
  }
  assert.ok(Math.max(...seen) <= 1, 'two bullets in the box with the Magnum: ' + seen);
  await takeMp5();
  const mp5Until = (await web.frames(page)) + 600;
  const magnumSeen = seen.length;
  while ((await inBox()) < 2 && (seen.length - magnumSeen < 40 || (await web.frames(page)) < mp5Until));
  assert.ok(seen[seen.length - 1] >= 2, 'no MP5 stream: ' + seen);
}

test('a gamepad\'s X takes the MP5', async function (t) {
  const { page, pad } = await playWithPad(t);
  await pad.axis(0, 'rightx', 1);
  await pad.button(0, 'rt', 1);
  await magnumThenMp5(page, async function () {
    await pad.button(0, 'x', 1);
    await framesPass(page, 10);
    await pad.button(0, 'x', 0);
  });
});

test('a gamepad\'s Back held quits with status 0', async function (t) {
  const { page, pad } = await playWithPad(t);
  await pad.button(0, 'back', 1);
  assert.equal(await web.waitForEnd(page), 0);
  assert.ok(!(await web.consoleText(page)).includes('Fatal error'));
});

test('a gamepad plugged in during the round walks, and unplugged stops the walk', async function (t) {
  const { page, pad } = await playWithPad(t, []);
  const start = await web.framePicture(page);
  assert.match(await controlsLine(page), KEYS_LINE);
  await pad.plug(0);
  await waitForControlsLine(page, CONTROLLER_LINE);
  await pad.axis(0, 'leftx', 1);
  assert.ok(await waitForPicture(page, walkedFrom(start)), 'the plugged-in stick did not walk');
  await pad.unplug(0);
  await framesPass(page, 30);
  assert.ok(await stillForAWhile(page), 'the player walked on after the unplug');
  assert.match(await web.statusText(page), /Playing/);
  // The keyboard plays on, and the controls line is its own again.
  await web.holdKey(page, 'Escape');
  await waitForControlsLine(page, KEYS_LINE);
  await page.keyboard.up('Escape');
  assert.equal(await web.waitForEnd(page), 0);
});

// --- a phone ---

// A thumb at canvas pixel (x, y) of the page's picture.
async function thumbOn(page, x, y) {
  const at = web.pagePoint(await web.canvasBox(page), x, y);
  return page.touchscreen.touchStart(at.x, at.y);
}

async function moveThumb(page, thumb, x, y) {
  const at = web.pagePoint(await web.canvasBox(page), x, y);
  await thumb.move(at.x, at.y);
}

function circles(page, kind) {
  return page.$$eval('#thumbs .' + kind, (elements) => elements.length);
}

test('on a phone the whole picture is visible without scrolling, upright and on its side', TOUCH, async function (t) {
  const page = await play(t, 'lane', { viewport: web.PHONE_VIEWPORT });
  for (const [width, height] of [[390, 844], [844, 390]]) {
    await page.setViewport({ ...web.PHONE_VIEWPORT, width, height });
    await waitForFit(page, width, height);
    const where = `${width} x ${height}`;
    const { box, view, scrollWidth, padding } = await page.evaluate(function () {
      const r = document.getElementById('canvas').getBoundingClientRect();
      return {
        box: { left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width, height: r.height },
        view: { width: window.innerWidth, height: window.innerHeight },
        scrollWidth: document.documentElement.scrollWidth,
        padding: parseFloat(getComputedStyle(document.body).paddingLeft),
      };
    });
    assert.ok(box.left >= 0 && box.top >= 0 && box.right <= view.width && box.bottom <= view.height,
              where + ': the picture is cut: ' + JSON.stringify(box));
    assert.equal(box.width * 3, box.height * 4, where + ': not 4:3');
    assert.ok(box.right + 4 > view.width - padding || box.bottom + 3 > view.height - padding,
              where + ': not the largest picture that fits: ' + JSON.stringify(box));
    assert.ok(Number.isInteger(box.left) && Number.isInteger(box.top), where + ': not at whole pixels');
    assert.ok(scrollWidth <= view.width, where + ': the page scrolls sideways, ' + scrollWidth + ' wide');
    const picture = await web.framePicture(page);
    assert.ok(isPlayerBlue(...web.pixel(picture, PLAYER.x, PLAYER.y)), where + ': the player not drawn');
  }
  assert.match(await controlsLine(page), TOUCH_LINE);
  assert.equal(await page.$eval('#touch-buttons', (e) => getComputedStyle(e).display), 'flex');
});

test('a left thumb dragged walks, under a stick drawn where it landed', TOUCH, async function (t) {
  const page = await play(t, 'lane', { viewport: web.PHONE_VIEWPORT });
  const start = await web.framePicture(page);
  assert.equal(await circles(page, 'thumb-ring'), 0);
  const thumb = await thumbOn(page, 200, 600);
  assert.equal(await circles(page, 'thumb-ring'), 1, 'no stick drawn under the thumb');
  assert.ok(await stillForAWhile(page), 'a thumb resting where it landed walked');
  await moveThumb(page, thumb, 300, 600); // some 36 CSS pixels right
  assert.ok(await waitForPicture(page, walkedFrom(start)), 'the left thumb did not move the view');
  await thumb.end();
  assert.equal(await circles(page, 'thumb-ring'), 0, 'the stick stays after the thumb');
  await framesPass(page, 30);
  assert.ok(await stillForAWhile(page), 'the player walked on after the thumb was lifted');
});

test('a right thumb held fires towards it, and the pointer is under it', TOUCH, async function (t) {
  const page = await play(t, 'lane', { viewport: web.PHONE_VIEWPORT });
  assert.equal(bullets(await web.framePicture(page)), 0);
  const box = await web.canvasBox(page);
  const thumb = await thumbOn(page, 900, PLAYER.y);
  // The pixel drawn under the thumb, which the DevTools protocol places at
  // whole CSS pixels.
  const at = web.pagePoint(box, 900, PLAYER.y);
  const under = {
    x: Math.floor(((Math.round(at.x) - box.left) * web.CANVAS_WIDTH) / box.width),
    y: Math.floor(((Math.round(at.y) - box.top) * web.CANVAS_HEIGHT) / box.height),
  };
  assert.deepEqual(await page.evaluate(() => window.gravenfoldPointer), under);
  assert.equal(await circles(page, 'thumb-aim'), 1);
  assert.ok(await waitForPicture(page, (picture) => bullets(picture) >= 20), 'no bullets towards the thumb');
  // The thumb slides to the player's left, into the wall there: no bullet
  // comes along the lane to the right any more.
  await moveThumb(page, thumb, 300, PLAYER.y);
  assert.ok(await waitForPicture(page, (picture) => bullets(picture) === 0), 'the aim did not follow the thumb');
  assert.ok((await page.evaluate(() => window.gravenfoldPointer)).x < PLAYER.x);
  await thumb.end();
  assert.equal(await circles(page, 'thumb-aim'), 0);
});

test('both thumbs at once walk and fire', TOUCH, async function (t) {
  const page = await play(t, 'lane', { viewport: web.PHONE_VIEWPORT });
  const start = await web.framePicture(page);
  const walk = await thumbOn(page, 200, 600);
  const aim = await thumbOn(page, 900, PLAYER.y);
  await moveThumb(page, walk, 300, 600);
  const both = await waitForPicture(page, (picture) => walkedFrom(start)(picture) && bullets(picture) >= 10);
  assert.ok(both, 'not walking and firing at once');
  assert.equal(await circles(page, 'thumb-ring'), 1);
  assert.equal(await circles(page, 'thumb-aim'), 1);
  await walk.end();
  await aim.end();
  // The last bullets must have left the picture before it can stand still.
  assert.ok(await waitForPicture(page, (picture) => bulletsInView(picture) === 0), 'the gun fired on');
  assert.ok(await stillForAWhile(page), 'the player walked on');
});

test('a gun button on the picture changes the gun', TOUCH, async function (t) {
  const page = await play(t, 'lane', { viewport: web.PHONE_VIEWPORT });
  const aim = await thumbOn(page, 900, PLAYER.y);
  await magnumThenMp5(page, async function () {
    const button = await page.$eval('#touch-buttons [data-key="3"]', function (element) {
      const r = element.getBoundingClientRect();
      return { x: r.left + r.width / 2, y: r.top + r.height / 2, label: element.textContent };
    });
    assert.equal(button.label, 'MP5');
    const tap = await page.touchscreen.touchStart(button.x, button.y);
    await framesPass(page, 10);
    await tap.end();
  });
  await aim.end();
});

test('the controls line follows the hand in use', TOUCH, async function (t) {
  const page = await play(t, 'lane', { viewport: web.PHONE_VIEWPORT, before: gamepads.scriptedGamepads,
                                       beforeArgs: [[]] });
  await recordHandEvents(page);
  assert.match(await controlsLine(page), TOUCH_LINE);
  await gamepads.pad(page).plug(0);
  await waitForControlsLine(page, CONTROLLER_LINE);
  assert.equal(await page.$eval('#touch-buttons', (e) => getComputedStyle(e).display), 'none');
  const thumb = await thumbOn(page, 200, 600);
  await thumb.end();
  await waitForControlsLine(page, TOUCH_LINE);
  await page.keyboard.press('1');
  await waitForControlsLine(page, KEYS_LINE);
});

// --- a mouse, and the page's size ---

test('a mouse shows no stick and no touch buttons', async function (t) {
  const page = await play(t, 'lane');
  const box = await web.canvasBox(page);
  for (const [x, y] of [[200, 600], [900, PLAYER.y]]) {
    const at = web.pagePoint(box, x, y);
    await page.mouse.move(at.x, at.y);
    await page.mouse.down();
    await page.mouse.move(at.x + 40, at.y + 10);
    await framesPass(page, 5);
    assert.equal(await page.$$eval('#thumbs > *', (elements) => elements.length), 0, 'a stick drawn for the mouse');
    await page.mouse.up();
  }
  assert.equal(await page.$eval('#touch-buttons', (e) => getComputedStyle(e).display), 'none');
  assert.match(await controlsLine(page), KEYS_LINE);
});

// Moves the mouse to CSS points across the picture and checks that SDL has
// the pointer on a canvas pixel drawn under each: one of those the CSS pixel
// at the pointer covers (more than one where the picture is scaled up, and
// at a boundary between two either may come out of the float arithmetic).
async function assertAimsUnderPointer(page, where) {
  const box = await web.canvasBox(page);
  assert.ok(Number.isInteger(box.left) && Number.isInteger(box.top), where + ': not at whole pixels');
  const covered = function (offset, cssSize, canvasSize) {
    const scale = canvasSize / cssSize;
    return [Math.max(0, Math.floor(offset * scale - 1e-6)),
            Math.min(canvasSize - 1, Math.ceil((offset + 1) * scale + 1e-6) - 1)];
  };
  for (const [fx, fy] of [[0, 0], [0.13, 0.77], [0.5, 0.5], [0.618, 0.21], [0.999, 0.999]]) {
    const x = box.left + Math.floor(fx * box.width);
    const y = box.top + Math.floor(fy * box.height);
    await web.moveMouse(page, x, y);
    const [x0, x1] = covered(x - box.left, box.width, web.CANVAS_WIDTH);
    const [y0, y1] = covered(y - box.top, box.height, web.CANVAS_HEIGHT);
    const pointer = await page.evaluate(() => window.gravenfoldPointer);
    assert.ok(pointer.x >= x0 && pointer.x <= x1 && pointer.y >= y0 && pointer.y <= y1,
              `${where}: the mouse at (${x}, ${y}) in a picture ${box.width} x ${box.height} ` +
              `aims at ${JSON.stringify(pointer)}, not within x ${x0}..${x1}, y ${y0}..${y1}`);
  }
}

test('the mouse aims at the pixel drawn under it at every scale', async function (t) {
  const page = await play(t, 'lane');
  const windows = [
    [1100, 1300, 1], [800, 600, 1], [643, 900, 1], [1280, 720, 1.5], [390, 844, 3], [1920, 1080, 1],
  ];
  for (const [width, height, deviceScaleFactor] of windows) {
    if (deviceScaleFactor !== 1 && web.lacks('pixel ratio')) {
      t.diagnostic(`${width} x ${height} at ${deviceScaleFactor} skipped: ${web.lacks('pixel ratio')}`);
      continue;
    }
    await page.setViewport({ width, height, deviceScaleFactor });
    await waitForFit(page, width, height);
    const where = `${width} x ${height} at ${deviceScaleFactor}`;
    const box = await web.canvasBox(page);
    assert.ok(box.width <= web.CANVAS_WIDTH && box.left + box.width <= width, where + ': ' + JSON.stringify(box));
    await assertAimsUnderPointer(page, where);
  }
});

test('the full screen button fills the screen with the picture, and the pointer still aims', async function (t) {
  const page = await play(t, 'lane');
  await page.click('#full-screen');
  // The picture is measured once the window has kept its size for 30 game
  // frames and the picture is fitted to that size: WebKitGTK's full screen
  // grows the window twice (its tool bar goes a moment later), and a
  // picture fitted to the first size moves when the page hears of the second.
  await page.waitForFunction(function (steadyFrames) {
    const size = window.innerWidth + 'x' + window.innerHeight;
    const frames = window.gravenfoldFrames || 0;
    const seen = window.gravenfoldFullScreenSize;
    if (!seen || seen.size !== size) {
      window.gravenfoldFullScreenSize = { size: size, since: frames };
      return false;
    }
    return document.fullscreenElement !== null && document.fullscreenElement.id === 'stage' &&
           document.getElementById('stage').dataset.fittedTo === size + ' full' &&
           frames >= seen.since + steadyFrames;
  }, { timeout: 60000, polling: 20 }, 30);
  const { box, screen } = await page.evaluate(function () {
    const r = document.getElementById('canvas').getBoundingClientRect();
    return {
      box: { left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width, height: r.height },
      screen: { width: window.innerWidth, height: window.innerHeight },
    };
  });
  const where = JSON.stringify({ box, screen });
  assert.equal(box.width * 3, box.height * 4, where);
  assert.ok(box.left >= 0 && box.top >= 0 && box.right <= screen.width && box.bottom <= screen.height, where);
  assert.ok(box.right + 4 > screen.width || box.bottom + 3 > screen.height, 'not the largest: ' + where);
  await assertAimsUnderPointer(page, 'full screen ' + where);
  await page.evaluate(() => document.exitFullscreen());
  await page.waitForFunction(() => !document.fullscreenElement, { timeout: 60000 });
  await page.waitForFunction(() => document.getElementById('canvas').getBoundingClientRect().width === 1024,
                             { timeout: 60000, polling: 50 });
});
