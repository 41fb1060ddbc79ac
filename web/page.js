//# allFunctionsCalledOnLoad
// (For Chromium, which then compiles the whole file at once: web/compile_hint.js.)
// The page around the game (index.html): the picture's size, the status line
// and the console under it, and the start of the runtime (gravenfold.js) once
// loader.js has the code compiled and the data package downloaded.
// Kept in a file of its own: the page's Content-Security-Policy allows no
// inline script.
'use strict';
(function () {
  const canvas = document.getElementById('canvas');
  const progress = document.getElementById('progress');
  const status = document.getElementById('status');
  const output = document.getElementById('output');
  const stage = document.getElementById('stage');
  const frame = document.getElementById('frame');
  const fullScreen = document.getElementById('full-screen');

  function fullScreenElement() {
    return document.fullscreenElement || document.webkitFullscreenElement || null;
  }

  // The picture at the largest 4:3 size that fits the window below the
  // title (never larger than the game's own picture there), or the whole
  // screen in full screen, always at whole CSS pixels: SDL reads the
  // pointer's place on the canvas in whole CSS pixels and scales it by the
  // canvas' pixels per CSS pixel, so the canvas' own place must be whole for
  // the pointer to aim at the pixel drawn under it. The stage is moved to
  // whole pixels by a relative offset, which is part of the layout: Firefox
  // places a transformed element's half pixel elsewhere than it reports it,
  // so that the picture's first column missed the pointer.
  function fit() {
    const full = fullScreenElement() === stage;
    stage.style.left = stage.style.top = '';
    let size;
    if (full) {
      stage.style.width = stage.style.height = '';
      const screen = stage.getBoundingClientRect();
      size = GravenfoldPageMath.fitPicture(screen.width, screen.height, true);
      frame.style.left = Math.floor((screen.width - size.width) / 2) + 'px';
      frame.style.top = Math.floor((screen.height - size.height) / 2) + 'px';
    } else {
      const top = stage.getBoundingClientRect().top + window.scrollY;
      const below = parseFloat(getComputedStyle(document.body).paddingBottom);
      size = GravenfoldPageMath.fitPicture(stage.parentElement.getBoundingClientRect().width,
                                           window.innerHeight - top - below, false);
      stage.style.width = size.width + 'px';
      stage.style.height = size.height + 'px';
      frame.style.left = frame.style.top = '0px';
    }
    canvas.style.width = size.width + 'px';
    canvas.style.height = size.height + 'px';
    if (!full) {
      const box = stage.getBoundingClientRect();
      const x = box.left + window.scrollX;
      const y = box.top + window.scrollY;
      stage.style.left = Math.round(x) - x + 'px';
      stage.style.top = Math.round(y) - y + 'px';
    }
    // The window size the picture was last fitted to: a browser tells of a
    // resize a frame or more after the window's size changes, and tests
    // measure the picture only once it has been fitted.
    stage.dataset.fittedTo = window.innerWidth + 'x' + window.innerHeight + (full ? ' full' : '');
  }
  fit();
  window.addEventListener('resize', fit);
  // The page's width also changes without a resize, when a scroll bar comes.
  // Watched on the header, whose width follows the page's and whose size
  // fit() never changes: an observed element resized by the observer's own
  // callback is a loop that WebKitGTK reports to the page as an error
  // ("ResizeObserver loop completed with undelivered notifications").
  new ResizeObserver(fit).observe(stage.parentElement.querySelector('header'));
  document.addEventListener('fullscreenchange', fit);
  document.addEventListener('webkitfullscreenchange', fit);
  if (document.fullscreenEnabled || document.webkitFullscreenEnabled) {
    fullScreen.hidden = false;
    fullScreen.addEventListener('click', function () {
      const request = stage.requestFullscreen || stage.webkitRequestFullscreen;
      Promise.resolve(request.call(stage)).catch(function () {});
      canvas.focus();
    });
  }
  GravenfoldHands.install({
    stage: stage, canvas: canvas, thumbLayer: document.getElementById('thumbs'),
    controls: document.getElementById('controls'),
  });

  // The console under the picture. Each line is a text node of its own, and
  // the scroll to its end waits for the next animation frame: asking the
  // console's height at once would have the browser lay the page out in the
  // middle of the game's frame, at every line it prints.
  let scrollAsked = false;
  function print(text) {
    output.append(text + '\n');
    if (!scrollAsked) {
      scrollAsked = true;
      requestAnimationFrame(function () {
        scrollAsked = false;
        output.scrollTop = output.scrollHeight;
      });
    }
  }

  function showStatus(text, offerRestart) {
    status.textContent = text;
    if (offerRestart) {
      const again = document.createElement('button');
      again.id = 'play-again';
      again.textContent = 'Play again';
      again.addEventListener('click', function () { location.reload(); });
      status.appendChild(again);
      again.focus();
    }
  }

  // The game's WebGL 2 context, made here and handed to the runtime
  // (Module.preinitializedWebGLContext): making one takes a browser up to a
  // tenth of a second, which a test context of its own would pay twice. Its
  // attributes are those the runtime would ask for on SDL's behalf: the
  // game's window has no alpha, a depth buffer, no stencil and no
  // multisampling. It is made on a canvas of one pixel: SDL, as it opens the
  // window, sets the canvas to 1 by 1 to learn whether the page sizes it,
  // then to the window's size, and each change of size reallocates a WebGL
  // drawing buffer. From one pixel, SDL's test changes nothing, and the
  // buffer grows to the window's size once. A context's first viewport is
  // its canvas' size as it is made, and the game draws in it: it gets the
  // size of the page's canvas (index.html), as if made at that size.
  const pictureWidth = canvas.width;
  const pictureHeight = canvas.height;
  canvas.width = canvas.height = 1;
  const context = canvas.getContext('webgl2', { alpha: false, depth: true, stencil: false, antialias: false });
  if (!context) {
    GravenfoldLoader.aborting.abort();
    progress.hidden = true;
    showStatus('Gravenfold needs WebGL 2, which this browser does not offer ' +
               '(or has switched off). Try a current Firefox, Chrome, Edge or Safari.', false);
    return;
  }
  context.viewport(0, 0, pictureWidth, pictureHeight);

  // The program names its desktop window "Gravenfold!" and SDL hands that
  // name to the page; the page keeps its own title.
  Object.defineProperty(document, 'title', { get: function () { return 'Gravenfold'; }, set: function () {} });

  // Runs a script of the site. The page preloads gravenfold.js and data.js
  // (index.html), so this waits for no download of its own.
  function runScript(src) {
    return new Promise(function (resolve, reject) {
      const script = document.createElement('script');
      script.src = src;
      script.async = false;
      script.onload = resolve;
      script.onerror = function () { reject(new Error('Could not load ' + src)); };
      document.body.appendChild(script);
    });
  }

  // Keys and the mouse button held when the page is hidden or loses the
  // focus count as released: their release may never reach the page. SDL
  // lets go of the keys itself when the window blurs; a page can be hidden
  // without blurring, so it hears a blur then too. The button is released
  // through the same path a real release takes, so SDL's state stays right.
  function releaseEverything() {
    window.dispatchEvent(new FocusEvent('blur'));
    for (const button of [0, 1, 2]) {
      document.dispatchEvent(new MouseEvent('mouseup', { button: button, bubbles: true }));
    }
  }

  // The steps of the start, for the start-up measurement
  // (bench/web/first_frame.js): marks in the page's performance timeline.
  function mark(step) {
    performance.mark('gravenfold-' + step);
  }

  // Calls `then` once the game has shown its first picture: at the first
  // animation frame after its first frame.
  function afterFirstFrame(then) {
    (function look() {
      if (window.gravenfoldFrames >= 1) {
        mark('first-frame');
        then();
      } else {
        requestAnimationFrame(look);
      }
    })();
  }

  async function start() {
    mark('loader');
    // A visit that a kept copy of the site serves asks the host whether a
    // new build has come, while the files download (from that copy).
    const newBuild = GravenfoldOffline.newBuildTookOver(function () {
      showStatus('Downloading the new version\u2026', false);
    });
    // The code and the data package have been downloading since the page's
    // <head> (loader.js); the code compiles meanwhile.
    // One failed download ends the load; the other stops reporting progress,
    // which would hide the reason.
    let failed = false;
    GravenfoldLoader.watch(function (seen) {
      if (failed) {
        return;
      }
      const all = seen.reduce(function (sum, s) { return sum + s.total; }, 0);
      const got = seen.reduce(function (sum, s) { return sum + s.done; }, 0);
      if (got === 0) {
        return; // nothing has arrived yet: the status still says "Loading"
      }
      if (seen.every(function (s) { return s.total > 0; })) {
        progress.value = got / all;
      } else {
        progress.removeAttribute('value'); // the host gave no sizes
      }
      showStatus('Downloading\u2026 ' + Math.round(got / 1024) + ' KiB', false);
    });
    let firstError = null;
    function failAll(error) {
      if (!failed) {
        failed = true;
        firstError = error;
        GravenfoldLoader.aborting.abort();
      }
      throw firstError;
    }
    const compiled = GravenfoldLoader.code.catch(failAll);
    const data = await GravenfoldLoader.data.catch(failAll);
    mark('data');
    if (await newBuild) {
      location.reload();
      return;
    }

    let running = false;
    let framesRun = 0;
    window.Module = {
      canvas: canvas,
      preinitializedWebGLContext: context,
      print: print,
      printErr: print,
      // The code compiled above; gravenfold.js waits for it here.
      instantiateWasm: function (imports, done) {
        compiled.then(function (module) {
          return WebAssembly.instantiate(module, imports).then(function (instance) {
            progress.value = 1;
            done(instance, module);
          }, function (error) {
            throw new Error('Gravenfold could not be started: ' + error.message);
          });
        }).catch(function (error) {
          progress.hidden = true;
          const text = error.message.startsWith('Gravenfold') ? error.message
                                                              : 'Gravenfold could not be loaded: ' + error.message;
          showStatus(text, true);
        });
        return {};
      },
      getPreloadedPackage: function () { return data; },
      onRuntimeInitialized: function () {
        mark('runtime');
        running = true;
        progress.hidden = true;
        showPlaying();
        canvas.focus();
        afterFirstFrame(GravenfoldOffline.keepSite);
      },
      onExit: function (code) {
        framesRun = Module._gravenfoldFramesRun();
        running = false;
        showStatus('The round is over (exit status ' + code + ').', true);
        GravenfoldOffline.keepSite();
      },
      onAbort: function (what) {
        running = false;
        showStatus('The game stopped: ' + what, true);
      },
    };
    function showPlaying() {
      showStatus(document.hidden ? 'Paused while the page is hidden.'
                                 : 'Playing. Click the picture if the keys do not reach the game.', false);
    }
    // A hidden page runs no frame (the frame clock waits for it to be shown).
    document.addEventListener('visibilitychange', function () {
      if (document.hidden) {
        releaseEverything();
      }
      if (running) {
        showPlaying();
      }
    });
    window.addEventListener('blur', function (event) {
      if (event.isTrusted) {
        releaseEverything();
      }
    });
    // Game frames run so far, for tests and measurements.
    Object.defineProperty(window, 'gravenfoldFrames', {
      get: function () {
        if (running) {
          framesRun = Module._gravenfoldFramesRun();
        }
        return framesRun;
      },
    });
    // Whether the frame clock holds the game until the page is shown, for tests.
    Object.defineProperty(window, 'gravenfoldWaitingToBeShown', {
      get: function () { return running && Module.gravenfoldWaitingToBeShown === true; },
    });
    // Where SDL has the pointer, in canvas pixels, for tests.
    Object.defineProperty(window, 'gravenfoldPointer', {
      get: function () {
        return running ? { x: Module._gravenfoldPointerX(), y: Module._gravenfoldPointerY() } : null;
      },
    });
    // The game's picture of its next frame, as a PNG data URL, for tests:
    // the canvas' own pixels, at the game's size, read as the frame ends.
    const captures = [];
    Module.onFrameCaptured = function (url) {
      for (const resolve of captures.splice(0)) {
        resolve(url);
      }
    };
    window.gravenfoldCapture = function () {
      return new Promise(function (resolve) {
        captures.push(resolve);
        Module._gravenfoldRequestCapture();
      });
    };
    // data.js hands the data package to the runtime as it starts; the code
    // may still be compiling meanwhile (instantiateWasm above waits).
    await Promise.all([runScript('data.js'), runScript('gravenfold.js')]);
    mark('scripts');
  }

  canvas.addEventListener('click', function () { canvas.focus(); });
  canvas.addEventListener('contextmenu', function (event) { event.preventDefault(); });
  start().catch(function (error) {
    progress.hidden = true;
    showStatus('Gravenfold could not be loaded: ' + error.message, true);
  });
})();
