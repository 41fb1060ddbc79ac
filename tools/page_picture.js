// What the documentation's pictures of the page share: serve a site, open it
// in Debian's headless chromium at a viewport, let the round start, let the
// caller act, take the picture and make sure the round was still on in it.
'use strict';

const path = require('node:path');
const web = require('../tests/web/browser');

// act(page) sets the scene and returns the screenshot's clip (or undefined
// for the whole viewport); done(page), if given, runs after the picture.
async function takePagePicture(site, target, viewport, act, done = null) {
  const server = await web.serve(path.resolve(site));
  const browser = await web.launch();
  try {
    const page = await web.open(browser, server.origin + '/', { viewport: viewport });
    await web.waitForFrames(page, 5, 300000);
    const clip = await act(page);
    // A capture beyond the viewport lays the page out anew and loses the
    // WebGL picture.
    await page.screenshot({ path: target, clip: clip, captureBeyondViewport: false });
    // Should the round have ended before the picture, it would show nothing.
    if (!/^Playing/.test(await web.statusText(page))) {
      throw new Error('the round ended before the picture: ' + (await web.statusText(page)));
    }
    if (done) {
      await done(page);
    }
    console.log('wrote', path.relative(web.ROOT, target));
  } finally {
    await browser.close();
    server.close();
  }
}

function run(main) {
  main().catch(function (error) {
    console.error(error);
    process.exitCode = 1;
  });
}

module.exports = { takePagePicture, run };
