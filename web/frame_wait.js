// The frame clock's pause (WebFrameClock.cpp): hands the browser its turn
// until its next animation frame or for `milliseconds`, whichever ends
// first, and resumes the program there through Asyncify. The program may
// end while it runs (victory, defeat, Escape), so it resumes through
// callUserCallback, which turns that end into the page's onExit.
mergeInto(LibraryManager.library, {
  gravenfold_wait_for_browser__deps: ['$callUserCallback'],
  gravenfold_wait_for_browser: function (milliseconds) {
    Asyncify.handleSleep(function (wakeUp) {
      var frame = 0;
      var timer = 0;
      function resume() {
        cancelAnimationFrame(frame);
        clearTimeout(timer);
        callUserCallback(wakeUp);
      }
      frame = requestAnimationFrame(resume);
      timer = setTimeout(resume, milliseconds);
    });
  },
});
