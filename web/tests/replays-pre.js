// The replays' loader: the test support insists on X11 unless a video
// driver is named, and a page has only SDL's Emscripten one.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  ENV['SDL_VIDEODRIVER'] = 'emscripten';
});
