// The page's arithmetic (web/page_math.js): the picture's size in any
// window, a walking thumb's keys, which thumb a touch is, and where an
// aiming thumb puts the pointer. tools/check-web.sh runs it with node's test
// runner; the page itself is played in chromium (scenarios.js, hands.js).
'use strict';

const assert = require('node:assert/strict');
const path = require('node:path');
const { test } = require('node:test');
const math = require(path.join(__dirname, '..', '..', 'web', 'page_math.js'));

test('the picture is the largest 4:3 box that fits, in whole pixels, enlarged only in full screen', function () {
  const rows = [
    // room width, room height, full screen -> width, height
    [1068, 1232, false, 1024, 768], // a desktop page: the game's own size
    [374, 780, false, 372, 279], // a phone held upright (390 wide, 8 px either side)
    [828, 334, false, 444, 333], // the same phone on its side: the height decides
    [1023, 2000, false, 1020, 765],
    [700, 525, false, 700, 525], // exactly 4:3
    [1920, 1080, true, 1440, 1080], // full screen fills the screen's height
    [2560, 1600, true, 2132, 1599],
    [390, 844, true, 388, 291],
    [0, 0, false, 4, 3],
  ];
  for (const [roomWidth, roomHeight, full, width, height] of rows) {
    assert.deepEqual(math.fitPicture(roomWidth, roomHeight, full), { width, height },
                     `room ${roomWidth} x ${roomHeight}, full screen ${full}`);
  }
});

test('every fitted picture fits, is 4:3 and could not be a step larger', function () {
  for (let roomWidth = 40; roomWidth <= 3000; roomWidth += 37) {
    for (let roomHeight = 40; roomHeight <= 2000; roomHeight += 29) {
      for (const full of [false, true]) {
        const { width, height } = math.fitPicture(roomWidth, roomHeight, full);
        const where = `room ${roomWidth} x ${roomHeight}, full screen ${full}`;
        assert.equal(width % 4, 0, where);
        assert.equal(height, (width * 3) / 4, where);
        assert.ok(width <= roomWidth && height <= roomHeight, where);
        const larger = width + 4 > roomWidth || height + 3 > roomHeight || (!full && width + 4 > 1024);
        assert.ok(larger, where + ': ' + width + ' x ' + height + ' is not the largest');
      }
    }
  }
});

// A thumb `distance` CSS pixels from where it landed, at `degrees` clockwise
// from the right (y down, as on the screen).
function thumbAt(degrees, distance) {
  const radians = (degrees * Math.PI) / 180;
  return [distance * Math.cos(radians), distance * Math.sin(radians)];
}

test('a walking thumb rests in a round dead zone a quarter of its travel wide', function () {
  const edge = math.DEAD_ZONE * math.STICK_RADIUS; // 12 CSS pixels
  const rows = [
    [0, 0, []],
    [edge - 0.1, 0, []],
    [edge, 0, []],
    [edge + 0.1, 0, ['d']],
    [0, -(edge + 0.1), ['w']],
    // A diagonal whose axes are each well inside the dead zone, but not its length.
    [8.4, 8.4, []],
    [9, 9, ['s', 'd']],
  ];
  for (const [dx, dy, keys] of rows) {
    assert.deepEqual(math.walkKeys(dx, dy), keys, `thumb at (${dx}, ${dy})`);
  }
});

test('a walking thumb walks in eight directions, cut at 22.5 degrees either side', function () {
  const directions = [
    [0, ['d']], [45, ['s', 'd']], [90, ['s']], [135, ['a', 's']],
    [180, ['a']], [225, ['w', 'a']], [270, ['w']], [315, ['w', 'd']],
  ];
  for (const distance of [13, 24, 48, 200]) {
    for (const [degrees, keys] of directions) {
      for (const off of [-22.4, -10, 0, 10, 22.4]) {
        assert.deepEqual(math.walkKeys(...thumbAt(degrees + off, distance)), keys,
                         `${degrees + off} degrees, ${distance} px`);
      }
    }
  }
  // Just past a sector's edge the next direction begins.
  assert.deepEqual(math.walkKeys(...thumbAt(22.6, 30)), ['s', 'd']);
  assert.deepEqual(math.walkKeys(...thumbAt(67.6, 30)), ['s']);
  assert.deepEqual(math.walkKeys(...thumbAt(-22.6, 30)), ['w', 'd']);
});

test('a thumb beyond its travel pushes the stick fully, in its direction', function () {
  const close = (actual, expected) => Math.abs(actual - expected) < 1e-12;
  const rows = [
    // dx, dy -> deflection
    [24, 0, 0.5, 0],
    [48, 0, 1, 0],
    [480, 0, 1, 0],
    [30, 40, 0.6, 0.8], // 50 px out
    [-300, -400, -0.6, -0.8],
    [0, -48, 0, -1],
  ];
  for (const [dx, dy, x, y] of rows) {
    const stick = math.deflection(dx, dy);
    assert.ok(close(stick.x, x) && close(stick.y, y), `(${dx}, ${dy}) -> (${stick.x}, ${stick.y})`);
  }
  assert.deepEqual(math.walkKeys(480, 0), ['d']);
});

test('a thumb on the left half of the picture walks, on the right half aims', function () {
  const box = { left: 9, top: 52, width: 372, height: 279 };
  assert.equal(math.thumbPart(9, box), 'walk');
  assert.equal(math.thumbPart(194.9, box), 'walk');
  assert.equal(math.thumbPart(195, box), 'aim');
  assert.equal(math.thumbPart(380.9, box), 'aim');
  // Off the picture (full screen's bars) the side still decides.
  assert.equal(math.thumbPart(-50, box), 'walk');
  assert.equal(math.thumbPart(900, box), 'aim');
});

// The CSS point of the player's centre in a picture box.
function player(box) {
  return {
    x: box.left + ((math.PLAYER_PIXEL.x + 0.5) * box.width) / math.PICTURE_WIDTH,
    y: box.top + ((math.PLAYER_PIXEL.y + 0.5) * box.height) / math.PICTURE_HEIGHT,
  };
}

test('an aiming thumb on the picture puts the pointer under itself, at every scale', function () {
  const boxes = [
    { left: 16, top: 60, width: 1024, height: 768 },
    { left: 9, top: 52, width: 372, height: 279 },
    { left: 213, top: 0, width: 1440, height: 1080 },
  ];
  for (const box of boxes) {
    const rows = [
      [box.left, box.top, box.left, box.top],
      [box.left + 100.7, box.top + 50.2, box.left + 100, box.top + 50],
      [box.left + box.width - 0.1, box.top + box.height - 0.1,
       box.left + box.width - 1, box.top + box.height - 1],
    ];
    for (const [x, y, px, py] of rows) {
      assert.deepEqual(math.aimPoint(x, y, box), { x: px, y: py }, `thumb at (${x}, ${y}) on ${JSON.stringify(box)}`);
    }
  }
});

test('an aiming thumb off the picture aims along the line from the player to it', function () {
  // Full screen on a wide screen: bars left and right of the picture.
  const box = { left: 213, top: 0, width: 1440, height: 1080 };
  const from = player(box);
  // Level with the player, off either side: the pointer at the edge.
  assert.deepEqual(math.aimPoint(1800, from.y, box), { x: 1652, y: Math.floor(from.y) });
  assert.deepEqual(math.aimPoint(20, from.y, box), { x: 213, y: Math.floor(from.y) });
  // Anywhere around the picture: inside it, and within a pixel of the line.
  for (let x = -400; x <= 2400; x += 97) {
    for (let y = -300; y <= 1400; y += 89) {
      const point = math.aimPoint(x, y, box);
      const where = `thumb at (${x}, ${y}) -> (${point.x}, ${point.y})`;
      assert.ok(point.x >= box.left && point.x < box.left + box.width, where);
      assert.ok(point.y >= box.top && point.y < box.top + box.height, where);
      const thumb = { x: x - from.x, y: y - from.y };
      const aim = { x: point.x + 0.5 - from.x, y: point.y + 0.5 - from.y };
      const offLine = Math.abs(thumb.x * aim.y - thumb.y * aim.x) / Math.hypot(thumb.x, thumb.y);
      assert.ok(offLine <= 1, where + ': ' + offLine.toFixed(2) + ' px off the line');
      assert.ok(thumb.x * aim.x + thumb.y * aim.y > 0, where + ': aims away from the thumb');
    }
  }
});
