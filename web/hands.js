//# allFunctionsCalledOnLoad
// (For Chromium, which then compiles the whole file at once: web/compile_hint.js.)
// The hands the page itself looks after: touch, what SDL sees of a gamepad's
// triggers, and the controls line, which says what the hand in use does.
// The keyboard and the mouse reach SDL directly, and a gamepad through SDL's
// own Gamepad API backend and the engine's controller adapter.
//
// Touch works the way a remapping tool does: the page turns thumbs into the
// very key and mouse events SDL already handles (a KeyboardEvent with the
// key's code and key code, dispatched to the window where SDL listens;
// MouseEvents on the canvas), so the game's event pump reads "w is down"
// and "the pointer is here" whichever hand made them. SDL never sees a
// touch itself: it would make every one a press of the left button where
// it lands. page_math.js holds the arithmetic.
'use strict';
window.GravenfoldHands = (function () {
  const math = window.GravenfoldPageMath;

  // The keys a thumb or an on-screen button holds: the code SDL maps to its
  // scancode, and the legacy key code SDL maps to the key the game reads.
  const KEYS = {
    w: ['KeyW', 87], a: ['KeyA', 65], s: ['KeyS', 83], d: ['KeyD', 68],
    1: ['Digit1', 49], 2: ['Digit2', 50], 3: ['Digit3', 51], 4: ['Digit4', 52],
    q: ['KeyQ', 81], e: ['KeyE', 69],
  };

  const CONTROLS = {
    keys: null, // the page's own text
    controller: 'Left stick or d-pad walks \u00b7 right stick aims \u00b7 right trigger or ' +
                'right shoulder fires \u00b7 A B X Y guns \u00b7 left shoulder with d-pad ' +
                'up / down zooms \u00b7 hold Back a second to quit',
    touch: 'Left thumb walks \u00b7 right thumb aims and fires while it is down \u00b7 ' +
           'the buttons on the picture take a gun and zoom',
  };

  function sendKey(key, down) {
    const [code, keyCode] = KEYS[key];
    window.dispatchEvent(new KeyboardEvent(down ? 'keydown' : 'keyup', {
      key: key, code: code, keyCode: keyCode, which: keyCode, bubbles: true, cancelable: true,
    }));
  }

  // SDL takes the pointer's place from moves on the canvas and the left
  // button's release wherever it happens (the canvas' events bubble there).
  function sendMouse(canvas, type, point) {
    canvas.dispatchEvent(new MouseEvent(type, {
      clientX: point.x, clientY: point.y, button: 0, buttons: type === 'mouseup' ? 0 : 1,
      bubbles: true, cancelable: true, view: window,
    }));
  }

  // SDL reads a gamepad's buttons as pressed or not. A browser reports a
  // trigger pressed as soon as it moves (Chrome from an eighth of its
  // travel), while the game fires past half way on every other platform; so
  // SDL is handed the standard layout's triggers (buttons 6 and 7) pressed
  // from half way. Everything else is the browser's own report.
  const TRIGGERS = [6, 7];
  function triggersFromHalfWay() {
    if (!navigator.getGamepads) {
      return;
    }
    const browsers = navigator.getGamepads.bind(navigator);
    navigator.getGamepads = function () {
      return Array.prototype.map.call(browsers(), function (pad) {
        if (!pad || pad.mapping !== 'standard') {
          return pad;
        }
        const buttons = Array.prototype.map.call(pad.buttons, function (button, i) {
          return TRIGGERS.includes(i)
            ? { pressed: button.value >= 0.5, touched: button.touched, value: button.value }
            : button;
        });
        return {
          id: pad.id, index: pad.index, connected: pad.connected, mapping: pad.mapping,
          timestamp: pad.timestamp, axes: pad.axes, buttons: buttons,
        };
      });
    };
  }

  // Before the game starts, so that SDL's gamepad backend reads through it.
  // `parts`: the page's stage (the element that goes full screen), the
  // canvas, the layer the thumbs' circles are drawn in, and the controls
  // line.
  function install(parts) {
    const stage = parts.stage;
    const canvas = parts.canvas;
    const layer = parts.thumbLayer;
    const controls = parts.controls;
    CONTROLS.keys = controls.textContent;
    triggersFromHalfWay();

    // --- the controls line, and what the page shows for the hand in use ---
    let hand = null;
    function use(newHand) {
      if (newHand === hand) {
        return;
      }
      hand = newHand;
      document.body.dataset.hand = hand;
      controls.textContent = CONTROLS[hand];
    }
    use(window.matchMedia('(pointer: coarse)').matches ? 'touch' : 'keys');
    // Only what a person did: the page's own events for the thumbs are not
    // trusted. A pen acts as a mouse for SDL.
    window.addEventListener('keydown', function (event) {
      if (event.isTrusted) use('keys');
    }, true);
    for (const type of ['pointerdown', 'pointermove']) {
      window.addEventListener(type, function (event) {
        if (event.isTrusted) use(event.pointerType === 'touch' ? 'touch' : 'keys');
      }, true);
    }
    // A gamepad in use: a button down or a stick out of its dead zone,
    // looked at a few times a second while one is connected.
    let watching = 0;
    function watchGamepads() {
      const pads = Array.prototype.filter.call(navigator.getGamepads(), Boolean);
      if (pads.length === 0) {
        clearInterval(watching);
        watching = 0;
        return;
      }
      const active = pads.some(function (pad) {
        return Array.prototype.some.call(pad.buttons, function (b) { return b.pressed; }) ||
               Array.prototype.some.call(pad.axes, function (a) { return Math.abs(a) > math.DEAD_ZONE; });
      });
      if (active) use('controller');
    }
    function watch() {
      if (!watching) watching = setInterval(watchGamepads, 250);
    }
    window.addEventListener('gamepadconnected', function () {
      // A browser tells of a gamepad once it is used.
      use('controller');
      watch();
    });
    if (navigator.getGamepads && Array.prototype.some.call(navigator.getGamepads(), Boolean)) {
      watch();
    }

    // --- touch ---
    const thumbs = new Map(); // touch identifier -> what that thumb does

    function circle(className) {
      const element = document.createElement('div');
      element.className = className;
      layer.appendChild(element);
      return element;
    }
    function place(element, x, y) {
      const origin = stage.getBoundingClientRect();
      element.style.left = x - origin.left + 'px';
      element.style.top = y - origin.top + 'px';
    }

    function walkTo(thumb, x, y) {
      const keys = math.walkKeys(x - thumb.x0, y - thumb.y0);
      for (const key of thumb.keys) {
        if (!keys.includes(key)) sendKey(key, false);
      }
      for (const key of keys) {
        if (!thumb.keys.includes(key)) sendKey(key, true);
      }
      thumb.keys = keys;
      const stick = math.deflection(x - thumb.x0, y - thumb.y0);
      place(thumb.knob, thumb.x0 + stick.x * math.STICK_RADIUS, thumb.y0 + stick.y * math.STICK_RADIUS);
    }

    function aimAt(thumb, x, y) {
      sendMouse(canvas, 'mousemove', math.aimPoint(x, y, canvas.getBoundingClientRect()));
      place(thumb.ring, x, y);
    }

    function begin(touch) {
      const button = touch.target.closest && touch.target.closest('[data-key]');
      if (button) {
        button.classList.add('held');
        sendKey(button.dataset.key, true);
        return { part: 'button', button: button };
      }
      const part = math.thumbPart(touch.clientX, canvas.getBoundingClientRect());
      for (const other of thumbs.values()) {
        if (other.part === part) {
          return { part: 'spare' }; // one thumb walks and one aims
        }
      }
      const thumb = { part: part, x0: touch.clientX, y0: touch.clientY, keys: [] };
      if (part === 'walk') {
        thumb.ring = circle('thumb-ring');
        thumb.knob = circle('thumb-knob');
        place(thumb.ring, thumb.x0, thumb.y0);
        walkTo(thumb, touch.clientX, touch.clientY);
      } else {
        thumb.ring = circle('thumb-aim');
        // The pointer first, so that the first shot goes there.
        aimAt(thumb, touch.clientX, touch.clientY);
        sendMouse(canvas, 'mousedown', math.aimPoint(touch.clientX, touch.clientY,
                                                     canvas.getBoundingClientRect()));
      }
      return thumb;
    }

    function move(thumb, touch) {
      if (thumb.part === 'walk') {
        walkTo(thumb, touch.clientX, touch.clientY);
      } else if (thumb.part === 'aim') {
        aimAt(thumb, touch.clientX, touch.clientY);
      }
    }

    function end(thumb) {
      if (thumb.part === 'button') {
        thumb.button.classList.remove('held');
        sendKey(thumb.button.dataset.key, false);
      } else if (thumb.part === 'walk') {
        for (const key of thumb.keys) sendKey(key, false);
      } else if (thumb.part === 'aim') {
        sendMouse(canvas, 'mouseup', { x: 0, y: 0 });
      }
      for (const element of [thumb.ring, thumb.knob]) {
        if (element) element.remove();
      }
    }

    // In the capture phase on the stage, which holds the canvas: the
    // canvas' own listeners (SDL's) never hear of a touch, and the default
    // actions (scrolling, zooming, the mouse events a browser makes of a
    // tap) are cancelled.
    function onTouch(event) {
      event.preventDefault();
      event.stopPropagation();
      for (const touch of event.changedTouches) {
        const thumb = thumbs.get(touch.identifier);
        if (event.type === 'touchstart') {
          use('touch');
          if (!thumb) thumbs.set(touch.identifier, begin(touch));
        } else if (thumb && event.type === 'touchmove') {
          move(thumb, touch);
        } else if (thumb) {
          thumbs.delete(touch.identifier);
          end(thumb);
        }
      }
    }
    for (const type of ['touchstart', 'touchmove', 'touchend', 'touchcancel']) {
      stage.addEventListener(type, onTouch, { capture: true, passive: false });
    }

    // A hidden page lets go of everything (index.html releases SDL's keys
    // and button); the thumbs are forgotten with their circles.
    document.addEventListener('visibilitychange', function () {
      if (document.hidden) {
        for (const thumb of thumbs.values()) end(thumb);
        thumbs.clear();
      }
    });
  }

  return { install: install };
})();
