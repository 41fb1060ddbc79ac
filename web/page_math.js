//# allFunctionsCalledOnLoad
// (For Chromium, which then compiles the whole file at once: web/compile_hint.js.)
// The page's arithmetic, apart from the page so that node can test it
// (tests/web/page_math.test.js): the picture's size in any window, and what
// a thumb on a touch screen asks for. The page (index.html, hands.js) finds
// it as window.GravenfoldPageMath; node requires it.
'use strict';
(function (exports) {
  // The game's own picture, in canvas pixels.
  const PICTURE_WIDTH = 1024;
  const PICTURE_HEIGHT = 768;
  // Where the player's centre is drawn at the zoom the game starts with:
  // the camera centres the lower-left corner of its 60-unit box.
  const PLAYER_PIXEL = { x: 542, y: 354 };

  // A walking stick, in CSS pixels, which are about the same physical size
  // on every phone (some 160 to the inch): the thumb's full travel.
  const STICK_RADIUS = 48;
  // The numbers of a controller's left stick (engine/ControllerAdapter.h):
  // a thumb nearer where it landed than a quarter of the travel rests, and
  // beyond it, a key is held for an axis whose share of the deflection
  // passes sin 22.5 degrees, which cuts the circle into eight equal sectors.
  const DEAD_ZONE = 0.25;
  const SECTOR_EDGE = 0.38268343;

  // The largest 4:3 box, in whole CSS pixels, inside a room `roomWidth` by
  // `roomHeight`. Its width is a multiple of 4, so its height is exactly
  // three quarters of it. In a window the picture is never drawn larger than
  // its own 1,024 x 768 pixels: larger, it would only blur, and pages that
  // place the pointer by the pixel rely on one CSS pixel per canvas pixel;
  // full screen (`enlarge`) fills the screen.
  function fitPicture(roomWidth, roomHeight, enlarge) {
    let width = Math.min(roomWidth, (roomHeight * PICTURE_WIDTH) / PICTURE_HEIGHT);
    if (!enlarge) {
      width = Math.min(width, PICTURE_WIDTH);
    }
    width = Math.max(4, 4 * Math.floor(width / 4));
    return { width: width, height: (width * 3) / 4 };
  }

  // A thumb `dx`, `dy` CSS pixels from where it landed (y down) as a stick's
  // deflection, each axis in [-1, 1]: saturated, so a thumb beyond the
  // travel pushes the stick fully, in its direction.
  function deflection(dx, dy) {
    const reach = Math.hypot(dx, dy) / STICK_RADIUS;
    const scale = reach > 1 ? 1 / reach : 1;
    return { x: (dx / STICK_RADIUS) * scale, y: (dy / STICK_RADIUS) * scale };
  }

  // The keys a walking thumb holds: none in the dead zone, one or two of
  // w, a, s, d beyond it (eight directions; how far it is pushed past the
  // dead zone does not matter, the player has one speed).
  function walkKeys(dx, dy) {
    const stick = deflection(dx, dy);
    const length = Math.hypot(stick.x, stick.y);
    if (length <= DEAD_ZONE) {
      return [];
    }
    const edge = SECTOR_EDGE * length;
    const keys = [];
    if (stick.y < -edge) keys.push('w');
    if (stick.x < -edge) keys.push('a');
    if (stick.y > edge) keys.push('s');
    if (stick.x > edge) keys.push('d');
    return keys;
  }

  // Which thumb a touch landing at client x is, for a picture whose box is
  // `box` ({left, top, width, height}, CSS pixels): the left half walks,
  // the right half aims and fires. It keeps its part wherever it moves.
  function thumbPart(x, box) {
    return x < box.left + box.width / 2 ? 'walk' : 'aim';
  }

  // The client point, in whole CSS pixels, where the pointer goes for an
  // aiming thumb at client point (x, y). On the picture, the thumb's own
  // point: the game aims from the player towards the pointer, so it aims at
  // the thumb at every zoom, as the mouse does. Off the picture (the bars
  // around it in full screen), the point where the line from the player to
  // the thumb leaves the picture, so that the aim still points at the thumb.
  // SDL reads a pointer's place relative to the canvas in whole CSS pixels
  // and scales it to canvas pixels; the point returned is inside the canvas.
  function aimPoint(x, y, box) {
    const right = box.left + box.width;
    const bottom = box.top + box.height;
    if (x < box.left || x >= right || y < box.top || y >= bottom) {
      const fromX = box.left + ((PLAYER_PIXEL.x + 0.5) * box.width) / PICTURE_WIDTH;
      const fromY = box.top + ((PLAYER_PIXEL.y + 0.5) * box.height) / PICTURE_HEIGHT;
      // The share of the way to the thumb at which the line leaves the
      // picture, through whichever side it crosses first.
      let share = 1;
      if (x < box.left) share = Math.min(share, (box.left - fromX) / (x - fromX));
      if (x >= right) share = Math.min(share, (right - 1 - fromX) / (x - fromX));
      if (y < box.top) share = Math.min(share, (box.top - fromY) / (y - fromY));
      if (y >= bottom) share = Math.min(share, (bottom - 1 - fromY) / (y - fromY));
      x = fromX + share * (x - fromX);
      y = fromY + share * (y - fromY);
    }
    return {
      x: Math.min(Math.max(Math.floor(x), box.left), right - 1),
      y: Math.min(Math.max(Math.floor(y), box.top), bottom - 1),
    };
  }

  exports.PICTURE_WIDTH = PICTURE_WIDTH;
  exports.PICTURE_HEIGHT = PICTURE_HEIGHT;
  exports.PLAYER_PIXEL = PLAYER_PIXEL;
  exports.STICK_RADIUS = STICK_RADIUS;
  exports.DEAD_ZONE = DEAD_ZONE;
  exports.fitPicture = fitPicture;
  exports.deflection = deflection;
  exports.walkKeys = walkKeys;
  exports.thumbPart = thumbPart;
  exports.aimPoint = aimPoint;
})(typeof module === 'object' ? module.exports : (window.GravenfoldPageMath = {}));
