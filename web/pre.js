// Runs inside the generated loader, before the program starts.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  // SDL would hand the browser its turn at every buffer swap, a timer per
  // frame; the frame clock (WebFrameClock.cpp) decides when to yield instead.
  ENV['SDL_EMSCRIPTEN_ASYNCIFY'] = '0';
});
// Standard input is closed: a fatal error's wait for Enter ends at once, as
// on a desktop started without a terminal, instead of opening a prompt.
Module['stdin'] = function () {
  return null;
};
