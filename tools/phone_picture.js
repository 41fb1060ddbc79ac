// Takes docs/phone.png: the page on a phone held upright (390 x 844 CSS
// pixels, three device pixels to each, a touch screen) in Debian's headless
// chromium, with a left thumb walking and a right thumb firing, so that the
// sticks the page draws under them are in the picture. Run it through
// tools/make_phone_picture.sh, which builds the page first.
'use strict';

const path = require('node:path');
const web = require('../tests/web/browser');

const SITE = path.join(web.ROOT, 'build-web', 'site');
const TARGET = process.argv[2] || path.join(web.ROOT, 'docs', 'phone.png');

async function main() {
  const server = await web.serve(SITE);
  const browser = await web.launch();
  try {
    const page = await web.open(browser, server.origin + '/', { viewport: web.PHONE_VIEWPORT });
    await web.waitForFrames(page, 30);
    const box = await web.canvasBox(page);
    const at = (x, y) => web.pagePoint(box, x, y);
    // The left thumb lands low on the left and drags up and to the right;
    // the right thumb holds to the player's upper right and fires there.
    const start = at(210, 560);
    const walk = await page.touchscreen.touchStart(start.x, start.y);
    const to = at(290, 500);
    await walk.move(to.x, to.y);
    const aimAt = at(860, 230);
    const aim = await page.touchscreen.touchStart(aimAt.x, aimAt.y);
    await web.waitForFrames(page, (await web.frames(page)) + 60);
    // Down to the line under the picture: the rest of the page is the console.
    const bottom = await page.$eval('#controls', (element) => element.getBoundingClientRect().bottom);
    await page.screenshot({ path: TARGET, clip: { x: 0, y: 0, width: 390, height: Math.ceil(bottom) + 8 } });
    await walk.end();
    await aim.end();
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
