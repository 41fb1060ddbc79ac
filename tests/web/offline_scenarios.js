// The page installed and offline, and its Content-Security-Policy, in
// chromium and Firefox ESR: a visit keeps a copy of the site (the service
// worker), and the next one starts a round with the server stopped; a new
// build served in its place plays at the next visit and the old copy goes; a
// host that serves the code with another type than WebAssembly's still
// starts the game; where no service worker can run, the page plays from the
// host as it always did; a download that gets no answer says so; the policy
// refuses inline script; chromium finds the page installable.
//
// tools/run-web-scenarios.sh runs it in each of the two engines
// (BROWSER_ENGINE) after tools/check-web.sh has built the sites, SITES naming
// the folder that holds them (quiet/ and victory/ are two builds with
// different data). Without BROWSER_ENGINE it plays both; OFFLINE_ENGINES
// may name them.
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { after, before, describe, test } = require('node:test');
const web = require('./browser');

const SITES = process.env.SITES || path.join(web.ROOT, 'build-web', 'test-sites');
const ENGINES = (process.env.OFFLINE_ENGINES || process.env.BROWSER_ENGINE || 'chromium,firefox').split(',');
for (const engine of ENGINES) {
  assert.ok(['chromium', 'firefox'].includes(engine), 'the offline scenarios play in chromium and Firefox, not ' + engine);
}

// The build a site's worker names its cache after.
function buildOf(site) {
  const worker = fs.readFileSync(path.join(SITES, site, 'service-worker.js'), 'utf8');
  return /^const BUILD = "([0-9a-f]+)";$/m.exec(worker)[1];
}

// A folder that serves `site` as game/: two of them, served one after the
// other at the same address, are one site rebuilt.
function hostFolder(site) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'gravenfold-host-'));
  fs.symlinkSync(path.join(SITES, site), path.join(folder, 'game'));
  return folder;
}

// Waits until the copies of the site at `url` kept in the page's origin are
// those of `builds` (a visit asks for its copy after the first frame, and a
// new build drops the older copies once it has taken over), and checks it.
async function waitForCopies(page, url, builds) {
  const expected = builds.map((build) => 'gravenfold ' + url + ' ' + build);
  let names = [];
  const kept = async function () {
    names = await page.evaluate(async function (prefix) {
      await navigator.serviceWorker.ready;
      return (await caches.keys()).filter((name) => name.startsWith(prefix));
    }, 'gravenfold ' + url + ' ');
    return JSON.stringify(names) === JSON.stringify(expected);
  };
  // A timeout only ends the wait: the assertion says what was kept.
  await web.waitUntil(kept, 'the copies kept').catch(() => {});
  assert.deepEqual(names, expected, 'the copies kept');
}

// Waits for the page to end its round or to have run `frames` frames, and
// says which: a build whose round is won at once is told from one that plays.
// The page loads itself again once a new build has taken over (waitInPage).
async function endOrFrames(page, frames) {
  await web.waitInPage(page, function (n) {
    const status = document.getElementById('status');
    return (status !== null && /exit status/.test(status.textContent)) || window.gravenfoldFrames >= n;
  }, frames, 'the round to end or ' + frames + ' frames');
  return web.statusText(page);
}

async function closeWithoutErrors(page) {
  assert.deepEqual(page.errors, [], 'errors on the page');
  await page.close();
}

for (const engine of ENGINES) {
  describe(engine, function () {
    let browser;
    const folders = [];
    function host(site) {
      folders.push(hostFolder(site));
      return folders[folders.length - 1];
    }
    before(async function () {
      browser = await web.launch([], { engine });
    });
    after(async function () {
      await browser.close();
      for (const folder of folders) {
        fs.rmSync(folder, { recursive: true });
      }
    });

    test('after one visit a round starts with the server stopped; a new build plays at the next visit ' +
         'and the old copy goes', async function () {
      const server = await web.serve(host('quiet'));
      const url = server.origin + '/game/';
      try {
        const first = await web.open(browser, url);
        await web.waitForFrames(first, 5);
        await waitForCopies(first, url, [buildOf('quiet')]);
        await web.stop(server);

        await first.reload();
        await web.waitForFrames(first, 5);
        assert.match(await web.statusText(first), /Playing/);
        // A visit in a tab of its own, as a player comes back.
        const offline = await web.open(browser, url);
        await web.waitForFrames(offline, 5);
        await closeWithoutErrors(offline);

        // The site rebuilt with other data, while the first tab still plays
        // the old build: the new one's round is won at once.
        server.root = host('victory');
        await web.restart(server);
        const next = await web.open(browser, url);
        assert.match(await endOrFrames(next, 30), /exit status 69/, 'the old build played');
        assert.match(await web.consoleText(next), /You win!/);
        await waitForCopies(next, url, [buildOf('victory')]);
        await closeWithoutErrors(next);
        await closeWithoutErrors(first);
      } finally {
        await web.stop(server);
      }
    });

    test('a host that serves the code as application/octet-stream still starts the game', async function () {
      const server = await web.serve(host('quiet'), { types: { '.wasm': 'application/octet-stream' } });
      try {
        const page = await web.open(browser, server.origin + '/game/');
        await web.waitForFrames(page, 5);
        const type = await page.evaluate(() => fetch('gravenfold.wasm').then((r) => r.headers.get('Content-Type')));
        assert.equal(type, 'application/octet-stream');
        await closeWithoutErrors(page);
      } finally {
        await web.stop(server);
      }
    });

    test('a download that gets no answer says so', async function (t) {
      const server = await web.serve(host('quiet'));
      try {
        const page = await browser.newPage();
        page.setDefaultNavigationTimeout(web.NAVIGATION_TIMEOUT_MS);
        t.after(() => page.close());
        await page.setRequestInterception(true);
        page.on('request', function (request) {
          if (request.url().endsWith('/gravenfold.wasm')) {
            request.abort('internetdisconnected');
          } else {
            request.continue();
          }
        });
        await page.goto(server.origin + '/game/');
        await page.waitForFunction(() => /could not be loaded/.test(document.getElementById('status').textContent),
                                   { timeout: 60000, polling: 50 });
        assert.match(await web.statusText(page), /could not be loaded: gravenfold\.wasm: no answer from the network/);
      } finally {
        await web.stop(server);
      }
    });

    test('the page\'s policy refuses inline script', async function () {
      const server = await web.serve(host('quiet'));
      try {
        const page = await web.open(browser, server.origin + '/game/');
        await web.waitForFrames(page, 1);
        const ran = await page.evaluate(function () {
          const script = document.createElement('script');
          script.textContent = 'window.inlineScriptRan = true;';
          document.body.appendChild(script);
          return window.inlineScriptRan === true;
        });
        assert.equal(ran, false, 'an inline script ran');
        // The report comes through the page's console, a little later.
        await web.waitUntil(() => page.errors.length > 0, 'the policy\'s report').catch(() => {});
        assert.equal(page.errors.length, 1, page.errors.join('\n'));
        assert.match(page.errors[0], /Content-Security-Policy refused inline \(script-src/);
        await page.close();
      } finally {
        await web.stop(server);
      }
    });
  });
}

describe('chromium only', { skip: !ENGINES.includes('chromium') }, function () {
  let server;
  let browser;
  let folder;
  before(async function () {
    folder = hostFolder('quiet');
    server = await web.serve(folder);
    // A name of this machine's that is no secure context, as a plain-http
    // address on a local network is.
    browser = await web.launch(['--host-resolver-rules=MAP lan.gravenfold.test 127.0.0.1'], { engine: 'chromium' });
  });
  after(async function () {
    await browser.close();
    await web.stop(server);
    fs.rmSync(folder, { recursive: true });
  });

  test('chromium finds the page installable', async function () {
    const page = await web.open(browser, server.origin + '/game/');
    await web.waitForFrames(page, 5);
    await waitForCopies(page, server.origin + '/game/', [buildOf('quiet')]);
    const session = await page.createCDPSession();
    const { installabilityErrors } = await session.send('Page.getInstallabilityErrors');
    assert.deepEqual(installabilityErrors, []);
    const { errors } = await session.send('Page.getAppManifest');
    assert.deepEqual(errors, []);
    await closeWithoutErrors(page);
  });

  test('where no service worker can run, the page plays from the host', async function () {
    const url = 'http://lan.gravenfold.test:' + new URL(server.origin).port + '/game/';
    const page = await web.open(browser, url);
    await web.waitForFrames(page, 5);
    assert.deepEqual(await page.evaluate(() => [window.isSecureContext, 'serviceWorker' in navigator]),
                     [false, false]);
    await closeWithoutErrors(page);
  });
});
