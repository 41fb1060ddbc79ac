// Takes docs/phone.png: the page on a phone held upright (390 x 844 CSS
// pixels, three device pixels to each, a touch screen) in Debian's headless
// chromium, with a left thumb walking and a right thumb firing along the
// lane, so that the sticks the page draws under them are in the picture.
// Run it through tools/make_phone_picture.sh, which builds the site first.
//
//   node tools/phone_picture.js SITE [OUT.png]
'use strict';

const path = require('node:path');
const web = require('../tests/web/browser');
const { takePagePicture, run } = require('./page_picture');

const TARGET = process.argv[3] || path.join(web.ROOT, 'docs', 'phone.png');
let walk = null;
let aim = null;

run(() => takePagePicture(process.argv[2], TARGET, web.PHONE_VIEWPORT, async function (page) {
  const box = await web.canvasBox(page);
  const at = (x, y) => web.pagePoint(box, x, y);
  // The left thumb lands low on the left and drags right, along the lane;
  // the right thumb holds on the lane ahead and fires along it.
  const start = at(210, 560);
  walk = await page.touchscreen.touchStart(start.x, start.y);
  const to = at(300, 545);
  await walk.move(to.x, to.y);
  const aimAt = at(880, 354);
  aim = await page.touchscreen.touchStart(aimAt.x, aimAt.y);
  // A moment of walking and firing, so that bullets are in the picture.
  await web.sleep(500);
  // Down to the line under the picture: the rest of the page is the console.
  const bottom = await page.$eval('#controls', (element) => element.getBoundingClientRect().bottom);
  return { x: 0, y: 0, width: 390, height: Math.ceil(bottom) + 8 };
}, async function () {
  await walk.end();
  await aim.end();
}));
