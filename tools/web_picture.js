// Takes docs/web.png: the page on a desktop (1,060 x 1,060 CSS pixels) in
// Debian's headless chromium, a second into a round of the default town,
// with the console under the picture. Run it through
// tools/make_web_picture.sh, which builds the site first.
//
//   node tools/web_picture.js SITE [OUT.png]
'use strict';

const path = require('node:path');
const web = require('../tests/web/browser');
const { takePagePicture, run } = require('./page_picture');

const TARGET = process.argv[3] || path.join(web.ROOT, 'docs', 'web.png');
const VIEWPORT = { width: 1060, height: 1060, deviceScaleFactor: 1 };

run(() => takePagePicture(process.argv[2], TARGET, VIEWPORT, async function () {
  // The humans have wandered; the zombies are still on their way (the
  // nearest needs some five seconds to reach the start).
  await web.sleep(1000);
}));
