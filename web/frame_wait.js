// The frame clock's two needs from the page (WebFrameClock.cpp, PagePacer.h).
//
// Time stands still while the page is hidden: a hidden page runs no frame,
// and nothing is caught up when it is shown again.
//
// The pause hands the browser its turn until its next animation frame or for
// `milliseconds`, whichever ends first, and while the page is hidden, until it
// is shown again. A pause of no time is a message the page posts to itself:
// a timer would wait 4 ms once timers nest, a twentieth of a frame at 60 Hz.
// It resumes the program through Asyncify. The program may end while it runs
// (victory, defeat, Escape), so it resumes through callUserCallback, which
// turns that end into the page's onExit.
mergeInto(LibraryManager.library, {
  $gravenfoldPage: {
    hiddenTotal: 0,
    hiddenSince: null,
    channel: null,
    afterMessage: null,
    now: function () {
      const t = performance.now();
      const hiddenNow = gravenfoldPage.hiddenSince === null ? 0 : t - gravenfoldPage.hiddenSince;
      return t - gravenfoldPage.hiddenTotal - hiddenNow;
    },
    noteVisibility: function () {
      const t = performance.now();
      if (document.hidden && gravenfoldPage.hiddenSince === null) {
        gravenfoldPage.hiddenSince = t;
      } else if (!document.hidden && gravenfoldPage.hiddenSince !== null) {
        gravenfoldPage.hiddenTotal += t - gravenfoldPage.hiddenSince;
        gravenfoldPage.hiddenSince = null;
      }
    },
    // Calls `resume` once the page is visible. Module.gravenfoldWaitingToBeShown
    // says, for tests, that the game waits for that.
    whenShown: function (resume) {
      if (!document.hidden) {
        resume();
        return;
      }
      Module['gravenfoldWaitingToBeShown'] = true;
      document.addEventListener('visibilitychange', function shown() {
        if (!document.hidden) {
          document.removeEventListener('visibilitychange', shown);
          Module['gravenfoldWaitingToBeShown'] = false;
          resume();
        }
      });
    },
  },
  $gravenfoldPage__postset:
    'document.addEventListener("visibilitychange", gravenfoldPage.noteVisibility);' +
    'gravenfoldPage.noteVisibility();' +
    'gravenfoldPage.channel = new MessageChannel();' +
    'gravenfoldPage.channel.port1.onmessage = function () {' +
    '  const resume = gravenfoldPage.afterMessage;' +
    '  gravenfoldPage.afterMessage = null;' +
    '  resume();' +
    '};',

  gravenfold_page_now__deps: ['$gravenfoldPage'],
  gravenfold_page_now: function () {
    return gravenfoldPage.now();
  },

  gravenfold_wait_for_browser__deps: ['$gravenfoldPage', '$callUserCallback'],
  gravenfold_wait_for_browser: function (milliseconds) {
    Asyncify.handleSleep(function (wakeUp) {
      function resume() {
        // Neither an animation frame nor a timer is due for a hidden page in
        // every browser, and a throttled timer may still fire: either way the
        // game waits to be shown.
        gravenfoldPage.whenShown(function () { callUserCallback(wakeUp); });
      }
      if (milliseconds <= 0) {
        gravenfoldPage.afterMessage = resume;
        gravenfoldPage.channel.port2.postMessage(null);
        return;
      }
      let frame = 0;
      let timer = 0;
      function first() {
        cancelAnimationFrame(frame);
        clearTimeout(timer);
        resume();
      }
      frame = requestAnimationFrame(first);
      timer = setTimeout(first, milliseconds);
    });
  },
});
