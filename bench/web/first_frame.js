// Measures the page's start against its floor, in one run, in each engine:
// the time from navigation to the first picture, in a browser that is
// already running, of
//
// - the floor: bench/web/Floor.cpp, built with the game's toolchain, SDL and
//   runtime options, which starts SDL, opens the WebGL 2 context and shows
//   one cleared frame (bench/web/floor.html, Emscripten's own loader);
// - the page's first visit (no copy of the site kept yet);
// - the page's next visit, served by the copy its first visit kept.
//
// tools/run-web-bench.sh --start builds what it needs and runs it:
//
//   node bench/web/first_frame.js [--rounds N] [--engines LIST] FLOOR_DIR SITE_DIR...
//
// LIST is a comma-separated list of chromium, chromium-4x (its renderer's
// CPU slowed 4 times, as on a cheap phone), firefox and webkit (WebKitGTK's
// MiniBrowser through WebKitWebDriver); all four by default. Each round
// visits the floor and each site one after the other (in turn first), each
// in a new tab at a path never visited before (so nothing is cached), then
// the first site again (served by its copy), and waits for a site's copy to
// be kept before the next visit, so that its download does not overlap
// another's measurement. More than one site compares builds (a change
// against the page before it).
//
// The first picture is the first animation frame after the first buffer
// swap: both pages mark it (performance.mark('gravenfold-first-frame')), and
// the page marks the steps before it (page.js, PageProbes.cpp), printed as
// where the time goes. In every engine the measurement also watches
// for it itself, so that a page from before the marks can be measured too.
// Firefox and WebKit cannot be slowed through their drivers. A display
// (DISPLAY) is needed for Firefox and WebKit.
'use strict';

const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const web = require('../../tests/web/browser');
const { forgetCopies } = require('../../tests/web/webkit');

const ALL_ENGINES = ['chromium', 'chromium-4x', 'firefox', 'webkit'];
// The marks, in the order they come.
// The browser's own (the page's HTML, the code's and the data's downloads)
// are named after the file.
const STEPS = ['index.html', 'gravenfold-loader', 'gravenfold.data', 'gravenfold-data', 'gravenfold.wasm',
               'gravenfold-compiled', 'gravenfold-scripts', 'gravenfold-runtime', 'gravenfold-first-swap',
               'gravenfold-first-frame'];
const TIMEOUT_MS = 180000;

// Runs in the page before its own scripts: marks the first animation frame
// after the first frame, as the pages do, where a page does not.
function watchFirstFrame() {
  (function look() {
    if (window.gravenfoldFrames >= 1) {
      if (performance.getEntriesByName('gravenfold-first-frame').length === 0) {
        performance.mark('gravenfold-first-frame');
      }
    } else {
      requestAnimationFrame(look);
    }
  })();
}

// Runs in the page: its marks (name -> ms from navigation) once the first
// picture has been marked, else null.
function readMarks() {
  if (performance.getEntriesByName('gravenfold-first-frame').length === 0) {
    return null;
  }
  const marks = { 'index.html': performance.getEntriesByType('navigation')[0].responseEnd };
  for (const entry of performance.getEntriesByType('mark')) {
    if (entry.name.startsWith('gravenfold-') && !(entry.name in marks)) {
      marks[entry.name] = entry.startTime;
    }
  }
  // When the downloads ended (the floor's code is floor.wasm).
  for (const entry of performance.getEntriesByType('resource')) {
    const file = entry.name.slice(entry.name.lastIndexOf('/') + 1).replace('floor.wasm', 'gravenfold.wasm');
    if (file === 'gravenfold.wasm' || file === 'gravenfold.data') {
      marks[file] = entry.responseEnd;
    }
  }
  return marks;
}

// Runs in the page: resolves once the page's copy is kept (or at once where
// no service worker can run, or none was asked for). A worker that fails to
// install (a file of the site changed after its worker was made) leaves
// `ready` unresolved for ever, so that failure fails the visit.
function copyKept() {
  if (!('serviceWorker' in navigator)) {
    return Promise.resolve(false);
  }
  return navigator.serviceWorker.getRegistration().then(function (registration) {
    if (!registration) {
      return false;
    }
    const installing = registration.installing;
    const failed = new Promise(function (resolve, reject) {
      if (installing) {
        installing.addEventListener('statechange', function () {
          if (installing.state === 'redundant') {
            reject(new Error('the site\'s service worker failed to install, so its copy is not kept'));
          }
        });
      }
    });
    return Promise.race([navigator.serviceWorker.ready.then(() => true), failed]);
  });
}

// A browser of engine `name` (browser.js's, with a profile of its own):
// visit(url) resolves to the page's marks; with `forget`, the page's copy is
// dropped after (webkit.js, forgetCopies), but in MiniBrowser. A long run keeps no worker or copy
// it no longer needs: with dozens of them, chromium's browser process ended
// after some fifteen visits.
async function engineBrowser(name) {
  const engine = name === 'chromium-4x' ? 'chromium' : name;
  const browser = await web.launch([], { engine, swiftshader: true });
  return {
    async visit(url, { forget = false } = {}) {
      const page = await browser.newPage();
      try {
        await page.setViewport({ width: 1100, height: 1300, deviceScaleFactor: 1 });
        await page.evaluateOnNewDocument(watchFirstFrame);
        if (name === 'chromium-4x') {
          const session = await page.createCDPSession();
          await session.send('Emulation.setCPUThrottlingRate', { rate: 4 });
        }
        await page.goto(url, { timeout: TIMEOUT_MS });
        // Puppeteer answers with a handle, webkit.js with the value.
        const found = await page.waitForFunction(readMarks, { polling: 50, timeout: TIMEOUT_MS });
        const marks = found.jsonValue ? await found.jsonValue() : found;
        await page.evaluate(copyKept);
        // MiniBrowser left a later visit's command unanswered after its
        // copies were dropped here (twice, not explained); it keeps them.
        if (forget && engine !== 'webkit') {
          await page.evaluate(forgetCopies);
        }
        return marks;
      } finally {
        await page.close({ keepCopies: true });
      }
    },
    close: () => browser.close(),
  };
}

function median(values) {
  const sorted = values.filter((v) => v !== undefined && !Number.isNaN(v)).sort((a, b) => a - b);
  if (sorted.length === 0) {
    return NaN;
  }
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

function ms(value) {
  return Number.isNaN(value) ? '-' : Math.round(value) + ' ms';
}

function parseArguments(argv) {
  const options = { rounds: 7, engines: ALL_ENGINES, floor: null, sites: [] };
  for (let i = 0; i < argv.length; ++i) {
    if (argv[i] === '--rounds') {
      options.rounds = Number(argv[++i]);
    } else if (argv[i] === '--engines') {
      options.engines = argv[++i].split(',');
    } else if (options.floor === null) {
      options.floor = path.resolve(argv[i]);
    } else {
      options.sites.push(path.resolve(argv[i]));
    }
  }
  if (options.sites.length === 0 || !(options.rounds > 0)) {
    throw new Error('usage: first_frame.js [--rounds N] [--engines LIST] FLOOR_DIR SITE_DIR...');
  }
  for (const name of options.engines) {
    if (!ALL_ENGINES.includes(name)) {
      throw new Error('unknown engine ' + name + ' (not one of ' + ALL_ENGINES.join(', ') + ')');
    }
  }
  return options;
}

async function main() {
  const { rounds, engines, floor, sites } = parseArguments(process.argv.slice(2));
  // What each visit opens: the floor, each site (by its folder's name, or
  // its place in the list where names repeat), and the first site again.
  const names = sites.map((site) => path.basename(site));
  const labels = new Set(names).size === names.length ? names : names.map((name, i) => 'site ' + (i + 1));
  const kinds = ['floor', ...labels];
  // Every visit has a folder of its own: nothing of it is cached, and a
  // site's copy is a copy of its own.
  const root = fs.mkdtempSync(path.join(os.tmpdir(), 'gravenfold-start-'));
  let visits = 0;
  function fresh() {
    const folder = 'v' + ++visits;
    fs.mkdirSync(path.join(root, folder));
    fs.symlinkSync(floor, path.join(root, folder, 'floor'));
    sites.forEach((site, i) => fs.symlinkSync(site, path.join(root, folder, 'site' + i)));
    return folder;
  }
  const server = await web.serve(root);
  const browsers = {};
  const results = {};
  const first = (marks) => marks['gravenfold-first-frame'];
  try {
    for (const name of engines) {
      browsers[name] = await engineBrowser(name);
      results[name] = [];
      // The browser's first pages pay for its start: not measured.
      const warm = fresh();
      await browsers[name].visit(server.origin + '/' + warm + '/floor/');
      await browsers[name].visit(server.origin + '/' + warm + '/site0/', { forget: true });
    }
    for (let round = 1; round <= rounds; ++round) {
      for (const name of engines) {
        const folder = fresh();
        const url = (kind) => server.origin + '/' + folder + '/' +
                              (kind === 'floor' ? 'floor' : 'site' + labels.indexOf(kind)) + '/';
        const result = {};
        for (let i = 0; i < kinds.length; ++i) {
          const kind = kinds[(i + round) % kinds.length];
          // The first site's copy serves its next visit below.
          result[kind] = await browsers[name].visit(url(kind), { forget: kind !== labels[0] });
        }
        result.again = await browsers[name].visit(url(labels[0]), { forget: true });
        results[name].push(result);
        console.log('round %d, %s: %s; %s again %s', round, name,
                    kinds.map((kind) => kind + ' ' + ms(first(result[kind]))).join(', '), labels[0],
                    ms(first(result.again)));
      }
    }
  } finally {
    for (const name of Object.keys(browsers)) {
      await browsers[name].close();
    }
    server.close();
    fs.rmSync(root, { recursive: true, force: true });
  }

  console.log('\nMedians of %d rounds, from navigation to the first picture (differences: the median of ' +
              'each round\'s difference to its floor):\n', rounds);
  const columns = [...labels, labels[0] + ', next visit'];
  const kindOf = (column, i) => (i < labels.length ? labels[i] : 'again');
  console.log('| Engine | Floor | ' + columns.map((c) => c + ' | − floor').join(' | ') + ' |');
  console.log('|---|---|' + columns.map(() => '---|---|').join(''));
  for (const name of engines) {
    const cells = [ms(median(results[name].map((r) => first(r.floor))))];
    columns.forEach(function (column, i) {
      const kind = kindOf(column, i);
      cells.push(ms(median(results[name].map((r) => first(r[kind])))));
      cells.push(ms(median(results[name].map((r) => first(r[kind]) - first(r.floor)))));
    });
    console.log('| %s | %s |', name, cells.join(' | '));
  }
  console.log('\nWhere the time goes (medians, ms from navigation):\n');
  console.log('| Engine | Visit | ' + STEPS.map((s) => (s.startsWith('gravenfold-') ? s.slice(11) : s + ' got'))
                                          .join(' | ') + ' |');
  console.log('|---|---|' + STEPS.map(() => '---|').join(''));
  for (const name of engines) {
    for (const kind of [...kinds, 'again']) {
      const cells = STEPS.map((step) => ms(median(results[name].map((r) => r[kind][step]))));
      console.log('| %s | %s | %s |', name, kind === 'again' ? labels[0] + ', next visit' : kind, cells.join(' | '));
    }
  }
}

main().catch(function (error) {
  console.error(error);
  process.exit(1);
});
