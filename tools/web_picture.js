// Takes docs/web.png: the page on a desktop (1,060 x 1,060 CSS pixels) in
// Debian's headless chromium, a moment into a round of the default town,
// with the console under the picture. Run it through
// tools/make_web_picture.sh, which builds the site first.
//
//   node tools/web_picture.js SITE [OUT.png]
'use strict';

const path = require('node:path');
const web = require('../tests/web/browser');

const SITE = path.resolve(process.argv[2]);
const TARGET = process.argv[3] || path.join(web.ROOT, 'docs', 'web.png');
const VIEWPORT = { width: 1060, height: 1060, deviceScaleFactor: 1 };

async function main() {
  const server = await web.serve(SITE);
  const browser = await web.launch();
  try {
    const page = await web.open(browser, server.origin + '/', { viewport: VIEWPORT });
    await web.waitForFrames(page, 5, 300000);
    // A second of play: the humans have wandered, the zombies are still on
    // their way (the nearest needs some five seconds to reach the start).
    await web.sleep(1000);
    await page.screenshot({ path: TARGET, captureBeyondViewport: false });
    if (!/^Playing/.test(await web.statusText(page))) {
      throw new Error('the round ended before the picture: ' + (await web.statusText(page)));
    }
    console.log('wrote', path.relative(web.ROOT, TARGET));
  } finally {
    await browser.close();
    server.close();
  }
}

main().catch(function (error) {
  console.error(error);
  process.exitCode = 1;
});
