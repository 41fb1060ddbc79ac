//# allFunctionsCalledOnLoad
// (For Chromium, which then compiles the whole file at once: web/compile_hint.js.)
// The downloads of the code and the data package, started first thing in
// the page's <head>: a browser lays out and paints the page before it runs
// the page's own scripts, and the code compiles while it downloads, so
// asking here lets both overlap that first paint instead of following it. page.js
// takes the two results when it starts the game (GravenfoldLoader.code,
// GravenfoldLoader.data) and shows the progress.
'use strict';
const GravenfoldLoader = (function () {
  // Aborted by the page when one download fails (the other then stops) or
  // when the browser cannot run the game at all.
  const aborting = new AbortController();
  // Bytes got and expected of each download; expected is 0 when the host
  // does not say.
  const seen = [{ done: 0, total: 0 }, { done: 0, total: 0 }];
  let listener = null;

  function report(index) {
    return function (done, total) {
      seen[index] = { done: done, total: total };
      if (listener) {
        listener(seen);
      }
    };
  }

  // Fetches `url`, failing with a message that names the file.
  async function fetchFile(url) {
    let response;
    try {
      response = await fetch(url, { signal: aborting.signal });
    } catch (error) {
      if (error.name === 'AbortError') {
        throw error;
      }
      // No answer at all: the browser is offline or the host is down, and
      // no copy of the site was kept (offline.js).
      throw new Error(url + ': no answer from the network (' + error.message + ')');
    }
    if (!response.ok) {
      throw new Error(url + ': ' + response.status + ' ' + response.statusText);
    }
    return response;
  }

  // The body of `response`, its progress reported to onBytes(done, total) as
  // it comes.
  function countedBody(response, onBytes) {
    const total = Number(response.headers.get('Content-Length')) || 0;
    let done = 0;
    return response.body.pipeThrough(new TransformStream({
      transform: function (chunk, controller) {
        done += chunk.length;
        onBytes(done, total);
        controller.enqueue(chunk);
      },
    }));
  }

  async function download(url, onBytes) {
    const response = await fetchFile(url);
    return new Response(countedBody(response, onBytes)).arrayBuffer();
  }

  // The code compiles while it downloads where the host serves it as
  // WebAssembly (application/wasm), as compileStreaming requires; from any
  // other host, once the whole file is there.
  async function downloadAndCompile(url, onBytes) {
    const response = await fetchFile(url);
    const type = (response.headers.get('Content-Type') || '').split(';')[0].trim().toLowerCase();
    const body = countedBody(response, onBytes);
    const compiling = WebAssembly.compileStreaming && type === 'application/wasm'
      ? WebAssembly.compileStreaming(new Response(body, { headers: { 'Content-Type': type } }))
      : new Response(body).arrayBuffer().then(function (bytes) { return WebAssembly.compile(bytes); });
    return compiling.catch(function (error) {
      if (error instanceof WebAssembly.CompileError) {
        throw new Error(url + ' is not usable WebAssembly (' + error.message + ')');
      }
      throw error;
    });
  }

  const code = downloadAndCompile('gravenfold.wasm', report(0));
  const data = download('gravenfold.data', report(1));
  // A failure waits for the page, which reports it; until then it is no
  // unhandled rejection.
  code.then(function () { performance.mark('gravenfold-compiled'); }, function () {});
  data.catch(function () {});

  return {
    code: code,
    data: data,
    aborting: aborting,
    // Calls onProgress(seen) at once and at every chunk that arrives.
    watch: function (onProgress) {
      listener = onProgress;
      onProgress(seen);
    },
  };
})();
