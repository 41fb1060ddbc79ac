// The rules' replay digests computed by the WebAssembly build must equal the
// desktop's recorded values: tests/game/RulesReplayTest.cpp compiled with
// Emscripten, each case in a page of its own (a case's digest holds for a
// process that makes its first human in it), in a browser of BROWSER_ENGINE's
// engine (browser.js), which gives the game's set-up its GL context.
// tools/check-web.sh builds the page into SITES/replays/.
'use strict';

const assert = require('node:assert/strict');
const path = require('node:path');
const web = require('./browser');

const test = web.test;

const SITES = process.env.SITES || path.join(web.ROOT, 'build-web', 'test-sites');
const CASES = [
  'RulesReplay.CrowdOnTheDefaultLevelReplaysBitForBit',
  'CrowdReplay.ThreeThousandAgentsReplayBitForBit',
  'CrowdReplay.TenThousandAgentsReplayBitForBit',
];

const shared = web.session(SITES);

for (const name of CASES) {
  test(name, async function (t) {
    const page = await web.open(shared.browser, shared.server.origin + '/replays/?filter=' + name);
    t.after(() => page.close());
    await page.waitForFunction(() => window.exitStatus !== undefined, { timeout: 300000, polling: 100 });
    const text = await web.consoleText(page);
    assert.equal(await page.evaluate(() => window.exitStatus), 0, text);
    assert.match(text, /\[  PASSED  \] 1 test\./, text);
  });
}
