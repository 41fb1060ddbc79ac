// The site zip as a games site or a player's own page gets it
// (build-web/gravenfold-VERSION-web.zip, SITE_ZIP): its entries, then the
// zip unpacked by unzip two folders below the root of another static server,
// Python's http.server, and played from there in the browser engine the run
// names (BROWSER_ENGINE, browser.js). Every request the page makes must stay
// inside its folder and find its file: a path that is not relative would
// leave it.
//
// tools/run-web-scenarios.sh runs it after tools/check-web.sh built the site.
'use strict';

const assert = require('node:assert/strict');
const { execFileSync, spawn } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const readline = require('node:readline');
const { after, before } = require('node:test');
const web = require('./browser');

const { test } = web;

const ZIP = process.env.SITE_ZIP;
const FOLDER = 'games/gravenfold';

// The zip unpacked below a scratch root, served by http.server on a free
// port; its log of requests is kept. One browser plays it, on a desktop.
const shared = { requests: [], browserFor: async () => shared.browser };
before(async function () {
  assert.ok(ZIP && fs.existsSync(ZIP), 'SITE_ZIP names the site zip: ' + ZIP);
  shared.root = fs.mkdtempSync(path.join(os.tmpdir(), 'gravenfold-host-'));
  fs.mkdirSync(path.join(shared.root, FOLDER), { recursive: true });
  execFileSync('unzip', ['-q', ZIP, '-d', path.join(shared.root, FOLDER)]);
  shared.host = spawn('python3', ['-u', '-m', 'http.server', '--bind', '127.0.0.1', '--directory', shared.root, '0'],
                      { stdio: ['ignore', 'pipe', 'pipe'] });
  // It logs each request on standard error: "... "GET /path HTTP/1.1" 200 -".
  readline.createInterface({ input: shared.host.stderr }).on('line', function (line) {
    const request = /"GET (\S+) HTTP\/[\d.]+" (\d+)/.exec(line);
    if (request) {
      shared.requests.push({ path: request[1], status: Number(request[2]) });
    }
  });
  const port = await new Promise(function (resolve, reject) {
    shared.host.on('exit', (code) => reject(new Error('http.server ended with status ' + code)));
    readline.createInterface({ input: shared.host.stdout }).on('line', function (line) {
      const serving = /port (\d+)/.exec(line);
      if (serving) {
        resolve(Number(serving[1]));
      }
    });
  });
  shared.server = { origin: 'http://127.0.0.1:' + port };
  shared.browser = await web.launch();
});
after(async function () {
  if (shared.browser) {
    await shared.browser.close();
  }
  if (shared.host) {
    shared.host.kill();
  }
  fs.rmSync(shared.root, { recursive: true, force: true });
});

test('the zip holds the site at its top, by relative paths only', function () {
  const names = execFileSync('unzip', ['-Z1', ZIP], { encoding: 'utf8' }).split('\n').filter(Boolean);
  assert.ok(names.includes('index.html'), 'index.html at the top: ' + names.join(' '));
  for (const name of names) {
    assert.ok(!name.startsWith('/') && !name.split('/').includes('..'), 'not relative: ' + name);
  }
});

test('the unpacked zip plays from a folder of another host', async function (t) {
  // The town's nearest zombies reach a player standing still in some five
  // seconds: the picture is of the round's first frames, taken in the page.
  const page = await web.playSite(t, shared, FOLDER, { frames: 0 });
  const picture = await web.framePicture(page, 1).catch(function (error) {
    throw new Error(error.message + '; the requests: ' + JSON.stringify(shared.requests));
  });
  web.assertTownDrawn(picture);
  const outside = shared.requests.filter((r) => !r.path.startsWith('/' + FOLDER + '/'));
  const failed = shared.requests.filter((r) => r.status >= 400);
  assert.deepEqual(outside, [], 'requests outside the folder');
  assert.deepEqual(failed, [], 'requests that failed');
  // The log was read: the code came through it.
  assert.ok(shared.requests.some((r) => r.path === '/' + FOLDER + '/gravenfold.wasm'),
            'no request for the code in ' + JSON.stringify(shared.requests));
});
