// The determinism check's rounds in WebAssembly (tests/determinism/RoundsMain.cpp),
// one page per seed in a browser of BROWSER_ENGINE's engine (browser.js),
// which gives the game's set-up its GL context. Prints each round's line as
// the program prints it; the check (tests/determinism/compare.py) compares
// them with Linux's and Windows', engine by engine.
//
//   BROWSER_ENGINE=chromium|firefox|webkit node tests/web/rounds.js SITE_DIR SEED...
'use strict';

const web = require('./browser');

async function main() {
  const [site, ...seeds] = process.argv.slice(2);
  const server = await web.serve(site);
  const browser = await web.launch();
  try {
    for (const seed of seeds) {
      const page = await web.open(browser, server.origin + '/?seed=' + seed);
      await page.waitForFunction(() => window.exitStatus !== undefined,
                                 { timeout: 300000, polling: 100 });
      const text = await page.$eval('#output', (element) => element.textContent);
      const line = text.split('\n').find((l) => l.startsWith('seed '));
      console.log(line || 'seed ' + seed + ' printed no result: ' + text);
      await page.close();
    }
  } finally {
    await browser.close();
    server.close();
  }
}

main().catch(function (error) {
  console.error(error);
  process.exit(1);
});
