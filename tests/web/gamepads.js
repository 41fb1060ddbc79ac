// A gamepad nobody plugged in: the browser's Gamepad API as the tests script
// it. Installed into a page before its own scripts run
// (page.evaluateOnNewDocument), it makes navigator.getGamepads report the
// pads the test plugs in, laid out in the standard mapping, and dispatches
// gamepadconnected and gamepaddisconnected as a browser does. Neither the
// game nor SDL is touched: SDL's Gamepad API backend reads them as it would
// read a real pad.
'use strict';

// Runs in the page. `plugged`: the indices of the pads there before the
// page loads (a browser announces those with no event).
function scriptedGamepads(plugged) {
  const pads = [null, null, null, null];
  let clock = 0;
  // Every change gets a later timestamp, as a browser's does: SDL reads a
  // pad again only when its timestamp has changed.
  function tick() {
    clock = Math.max(clock + 0.01, performance.now());
    return clock;
  }
  function snapshot(pad, connected = true) {
    return {
      id: pad.id, index: pad.index, connected: connected, mapping: 'standard', timestamp: pad.timestamp,
      axes: pad.axes.slice(), buttons: pad.buttons.map(function (b) { return Object.assign({}, b); }),
    };
  }
  function announce(type, pad) {
    const event = new Event(type);
    Object.defineProperty(event, 'gamepad', { value: pad });
    window.dispatchEvent(event);
  }
  function plug(index) {
    pads[index] = {
      id: 'Scripted gamepad (STANDARD GAMEPAD)', index: index, timestamp: tick(),
      axes: [0, 0, 0, 0],
      buttons: Array.from({ length: 17 }, function () { return { pressed: false, touched: false, value: 0 }; }),
    };
  }
  Object.defineProperty(navigator, 'getGamepads', {
    configurable: true,
    writable: true,
    value: function () { return pads.map(function (pad) { return pad && snapshot(pad); }); },
  });
  for (const index of plugged) {
    plug(index);
  }
  window.scriptedGamepads = {
    plug: function (index) {
      plug(index);
      announce('gamepadconnected', snapshot(pads[index]));
    },
    unplug: function (index) {
      const gone = snapshot(pads[index], false);
      pads[index] = null;
      announce('gamepaddisconnected', gone);
    },
    axis: function (index, axis, value) {
      pads[index].axes[axis] = value;
      pads[index].timestamp = tick();
    },
    // A browser reports an analog button pressed once it moves a little
    // (Chrome: past 30/255); `value` from 0 to 1.
    button: function (index, button, value) {
      pads[index].buttons[button] = { pressed: value > 30 / 255, touched: value > 0, value: value };
      pads[index].timestamp = tick();
    },
  };
}

// The standard mapping's buttons and axes.
const BUTTON = { a: 0, b: 1, x: 2, y: 3, lb: 4, rb: 5, lt: 6, rt: 7, back: 8, start: 9, up: 12, down: 13, left: 14, right: 15 };
const AXIS = { leftx: 0, lefty: 1, rightx: 2, righty: 3 };

// Drives a page's scripted pads: pad(page).axis(0, 'leftx', 1) and so on.
function pad(page) {
  return {
    plug: (index) => page.evaluate((i) => window.scriptedGamepads.plug(i), index),
    unplug: (index) => page.evaluate((i) => window.scriptedGamepads.unplug(i), index),
    axis: (index, name, value) =>
      page.evaluate((i, a, v) => window.scriptedGamepads.axis(i, a, v), index, AXIS[name], value),
    button: (index, name, value) =>
      page.evaluate((i, b, v) => window.scriptedGamepads.button(i, b, v), index, BUTTON[name], value),
  };
}

module.exports = { scriptedGamepads, pad };
