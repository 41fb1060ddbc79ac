// Debian's WebKitGTK MiniBrowser driven through WebKitWebDriver (classic
// WebDriver over HTTP), behind the few page operations the browser
// scenarios use, named as puppeteer names them (page.evaluate,
// page.keyboard.down, ...), so that a scenario is written once for every
// engine. browser.js launches it; the scenarios never call it directly.
//
// Classic WebDriver has no script that runs before the page's own and no
// event for a page's errors, so every page is opened with a query naming
// scripts the test server (browser.js, serve) puts at the top of its HTML:
// one that records the page's errors and dialogs, and the page's `before`
// script if it has one.
'use strict';

const childProcess = require('node:child_process');
const fs = require('node:fs');
const net = require('node:net');
const os = require('node:os');
const path = require('node:path');

const MINIBROWSER = process.env.MINIBROWSER || '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';
const WEBDRIVER = process.env.WEBKIT_WEBDRIVER || '/usr/bin/WebKitWebDriver';
// The query parameter that names the scripts for the test server to inject.
const INJECT_PARAMETER = 'gravenfold-test-scripts';
// The scripts to inject, by number; served at /gravenfold-test-scripts/N.js.
const injected = new Map();

// WebDriver's codes for the keys the scenarios press that are not characters.
const KEY_CODES = { Escape: '\uE00C', Enter: '\uE007', Tab: '\uE004', Backspace: '\uE003' };

// Runs in the page before its own scripts: records its uncaught errors and
// answers its dialogs (classic WebDriver would refuse every command while
// one is open).
function recordErrorsAndDialogs() {
  const record = { errors: [], dialogs: [] };
  window.gravenfoldTestRecord = record;
  window.addEventListener('error', function (event) {
    record.errors.push(String(event.error || event.message));
  });
  window.addEventListener('unhandledrejection', function (event) {
    record.errors.push(String(event.reason));
  });
  document.addEventListener('securitypolicyviolation', function (event) {
    record.errors.push('Content-Security-Policy refused ' + (event.blockedURI || 'inline') + ' (' +
                       event.violatedDirective + ', ' + event.sourceFile + ':' + event.lineNumber + ')');
  });
  for (const name of ['alert', 'confirm', 'prompt']) {
    window[name] = function (message) {
      record.dialogs.push(String(message));
      return name === 'confirm' ? false : null;
    };
  }
}

// Keeps `source` (a function's text, called with `args`) for the server to
// inject; returns its number.
function keepScript(fn, args) {
  const id = injected.size + 1;
  injected.set(id, '(' + fn.toString() + ').apply(null, ' + JSON.stringify(args) + ');\n');
  return id;
}

// What the test server injects into an HTML page served at `url`: the
// <script> elements to put first in it, or '' for a page opened without.
function injectedScripts(url) {
  const ids = (url.searchParams.get(INJECT_PARAMETER) || '').split(',').filter(Boolean);
  return ids.map((id) => '<script src="/' + INJECT_PARAMETER + '/' + Number(id) + '.js"></script>').join('');
}

// The text of injected script `pathname` (/gravenfold-test-scripts/N.js), or null.
function injectedScript(pathname) {
  const match = new RegExp('^/' + INJECT_PARAMETER + '/(\\d+)\\.js$').exec(pathname);
  return match ? injected.get(Number(match[1])) || null : null;
}

function freePort() {
  return new Promise(function (resolve, reject) {
    const probe = net.createServer();
    probe.on('error', reject);
    probe.listen(0, '127.0.0.1', function () {
      const port = probe.address().port;
      probe.close(() => resolve(port));
    });
  });
}

function sleep(ms) {
  return new Promise((resolve) => setTimeout(resolve, ms));
}

// A virtual X server of its own (MiniBrowser has no headless mode): resolves
// to { display, close() }. Large enough for the scenarios' biggest window.
function startXvfb() {
  return new Promise(function (resolve, reject) {
    const server = childProcess.spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '2560x1600x24', '-nolisten', 'tcp'],
                                      { stdio: ['ignore', 'ignore', 'ignore', 'pipe'] });
    let text = '';
    server.on('error', reject);
    server.on('exit', (code) => reject(new Error('Xvfb ended with status ' + code)));
    server.stdio[3].on('data', function (chunk) {
      text += chunk;
      if (text.endsWith('\n')) {
        resolve({
          display: ':' + text.trim(),
          close: () => new Promise(function (done) {
            server.removeAllListeners('exit');
            server.on('exit', done);
            server.kill();
          }),
        });
      }
    });
  });
}

class WebDriverError extends Error {}

// One WebDriver session: command(method, path, body) resolves to the
// answer's value.
class Session {
  constructor(origin) {
    this.origin = origin;
    this.id = null;
  }

  async command(method, pathname, body) {
    const url = this.origin + (this.id ? '/session/' + this.id : '') + pathname;
    const response = await fetch(url, {
      method,
      headers: { 'Content-Type': 'application/json; charset=utf-8' },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const answer = await response.json();
    if (!response.ok) {
      const value = answer.value || {};
      throw new WebDriverError(`WebKit: ${method} ${pathname}: ${value.error}: ${value.message}`);
    }
    return answer.value;
  }
}

// The subset of puppeteer's Page the scenarios use, on one top-level
// window of the session.
class WebKitPage {
  constructor(browser, handle) {
    this.browser = browser;
    this.handle = handle;
    this.engine = 'webkit';
    this.dialogs = [];
    this.errors = [];
    this.before = [];
    this.viewport = null;
    const page = this;
    this.keyboard = {
      down: (key) => page.#keys([{ type: 'keyDown', value: keyCode(key) }]),
      up: (key) => page.#keys([{ type: 'keyUp', value: keyCode(key) }]),
      press: (key) => page.#keys([{ type: 'keyDown', value: keyCode(key) }, { type: 'keyUp', value: keyCode(key) }]),
    };
    this.mouse = {
      move: (x, y) => page.#pointer([{ type: 'pointerMove', x: Math.round(x), y: Math.round(y), origin: 'viewport', duration: 0 }]),
      down: () => page.#pointer([{ type: 'pointerDown', button: 0 }]),
      up: () => page.#pointer([{ type: 'pointerUp', button: 0 }]),
    };
  }

  // Every command goes to this page's window.
  async #command(method, pathname, body) {
    await this.browser.focus(this.handle);
    return this.browser.session.command(method, pathname, body);
  }

  #keys(actions) {
    return this.#command('POST', '/actions', { actions: [{ type: 'key', id: 'keyboard', actions }] });
  }

  #pointer(actions) {
    return this.#command('POST', '/actions', {
      actions: [{ type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' }, actions }],
    });
  }

  evaluateOnNewDocument(fn, ...args) {
    this.before.push(keepScript(fn, args));
  }

  async goto(url) {
    const address = new URL(url);
    address.searchParams.set(INJECT_PARAMETER, [keepScript(recordErrorsAndDialogs, []), ...this.before].join(','));
    await this.#command('POST', '/url', { url: address.href });
  }

  // Runs `fn` in the page with `args` (JSON values); resolves to what it
  // returns or resolves to.
  async evaluate(fn, ...args) {
    const answer = await this.#command('POST', '/execute/async', {
      script: 'const done = arguments[arguments.length - 1];' +
              'const args = Array.prototype.slice.call(arguments, 0, -1);' +
              'Promise.resolve().then(() => (' + fn.toString() + ').apply(null, args)).then(' +
              '  (value) => done({ value: value === undefined ? null : value }),' +
              '  (error) => done({ error: String(error) + (error && error.stack ? \'\\n\' + error.stack : \'\') }));',
      args,
    });
    if (answer.error !== undefined) {
      throw new Error('WebKit: evaluation failed: ' + answer.error);
    }
    return answer.value;
  }

  // Polled from here: classic WebDriver has no wait of its own.
  async waitForFunction(fn, { timeout = 30000, polling = 100 } = {}, ...args) {
    const deadline = Date.now() + timeout;
    for (;;) {
      const value = await this.evaluate(fn, ...args);
      if (value) {
        return value;
      }
      if (Date.now() > deadline) {
        throw new Error(`WebKit: waiting for ${fn.toString()} failed: ${timeout} ms exceeded`);
      }
      await sleep(polling);
    }
  }

  $eval(selector, fn, ...args) {
    return this.evaluate(new Function('selector', 'args', 'return (' + fn.toString() + ')' +
                                      '(document.querySelector(selector), ...args);'), selector, args);
  }

  $$eval(selector, fn, ...args) {
    return this.evaluate(new Function('selector', 'args', 'return (' + fn.toString() + ')' +
                                      '(Array.from(document.querySelectorAll(selector)), ...args);'), selector, args);
  }

  async #element(selector) {
    const found = await this.#command('POST', '/element', { using: 'css selector', value: selector });
    return Object.values(found)[0];
  }

  async $(selector) {
    const id = await this.#element(selector);
    const page = this;
    return {
      screenshot: async () => Buffer.from(await page.#command('GET', '/element/' + id + '/screenshot'), 'base64'),
    };
  }

  async click(selector) {
    const id = await this.#element(selector);
    await this.#command('POST', '/element/' + id + '/click', {});
  }

  title() {
    return this.#command('GET', '/title');
  }

  async screenshot({ path: file } = {}) {
    const png = Buffer.from(await this.#command('GET', '/screenshot'), 'base64');
    if (file) {
      fs.writeFileSync(file, png);
    }
    return png;
  }

  // WebDriver sets the window's outer size, toolbar and all, and may answer
  // before a busy page has heard of the new size: each try waits for the
  // page's size to change, and takes the toolbar's share from a window and a
  // page that agree (read at once after the answer, the page's size was at
  // times the old one, and the window was sized by a wrong share). WebKitGTK
  // cannot emulate a device's pixel ratio or touch screen: scenarios that
  // need them are skipped here.
  async setViewport(viewport) {
    if ((viewport.deviceScaleFactor || 1) !== 1 || viewport.hasTouch) {
      throw new Error('WebKit: no device pixel ratio or touch screen can be emulated');
    }
    let inner = await this.evaluate(() => ({ width: window.innerWidth, height: window.innerHeight }));
    for (let attempt = 1; inner.width !== viewport.width || inner.height !== viewport.height; attempt++) {
      if (attempt > 5) {
        throw new Error(`WebKit: the page stays ${inner.width} x ${inner.height}, not ` +
                        `${viewport.width} x ${viewport.height}`);
      }
      const outer = await this.#command('GET', '/window/rect');
      await this.#command('POST', '/window/rect', {
        width: viewport.width + outer.width - inner.width,
        height: viewport.height + outer.height - inner.height,
      });
      inner = await this.waitForFunction(function (before) {
        const now = { width: window.innerWidth, height: window.innerHeight };
        return (now.width !== before.width || now.height !== before.height) && now;
      }, { timeout: 60000, polling: 50 }, inner);
    }
    this.viewport = viewport;
  }

  // A minimised window is hidden; setting its size again restores it.
  minimize() {
    return this.#command('POST', '/window/minimize', {});
  }

  async restore() {
    await this.#command('POST', '/window/rect', { width: this.viewport.width, height: this.viewport.height });
    await this.setViewport(this.viewport);
  }

  bringToFront() {
    return this.browser.focus(this.handle, true);
  }

  // The errors and dialogs the page recorded, added to this.errors and
  // this.dialogs.
  async collect() {
    const record = await this.evaluate(() => window.gravenfoldTestRecord || { errors: [], dialogs: [] });
    this.errors.push(...record.errors);
    this.dialogs.push(...record.dialogs);
  }

  // With `keepCopies`, the service worker and caches the page's origin
  // holds stay, for a later page to be served from (the start-up bench).
  async close({ keepCopies = false } = {}) {
    // Every window shares one profile here, where puppeteer gives each page a
    // context of its own: a service worker the page registered would serve
    // the next page of the same server from its copy, without the scripts
    // the test server puts into it.
    if (!keepCopies) {
      // A page that cannot (an error page, no secure context) has none.
      await this.evaluate(forgetCopies).catch(() => {});
    }
    await this.#command('DELETE', '/window');
    // WebDriver answers nothing, not even a new window, without a current one.
    this.browser.current = null;
    await this.browser.focus(this.browser.home);
  }
}

// Runs in a page: unregisters its origin's service workers and deletes its
// caches.
async function forgetCopies() {
  if (navigator.serviceWorker) {
    const registrations = await navigator.serviceWorker.getRegistrations();
    await Promise.all(registrations.map((registration) => registration.unregister()));
  }
  if (window.caches) {
    await Promise.all((await caches.keys()).map((name) => caches.delete(name)));
  }
}

function keyCode(key) {
  return KEY_CODES[key] || key;
}

// A MiniBrowser with a window of its own for every page; the first window
// stays blank so that closing the last page does not end the session.
class WebKitBrowser {
  constructor(session, home, driver, xvfb, profile) {
    this.session = session;
    this.home = home;
    this.engine = 'webkit';
    this.driver = driver;
    this.xvfb = xvfb;
    this.profile = profile;
    this.current = home;
  }

  async focus(handle, always = false) {
    if (this.current !== handle || always) {
      await this.session.command('POST', '/window', { handle });
      this.current = handle;
    }
  }

  async newPage() {
    const created = await this.session.command('POST', '/window/new', { type: 'window' });
    return new WebKitPage(this, created.handle);
  }

  async close() {
    await this.session.command('DELETE', '').catch(() => {});
    await new Promise((resolve) => {
      this.driver.once('exit', resolve);
      process.kill(-this.driver.pid, 'SIGTERM');
    });
    await this.xvfb.close();
    // The browser's last processes may still be writing their caches.
    fs.rmSync(this.profile, { recursive: true, force: true, maxRetries: 50, retryDelay: 100 });
  }
}

// Starts WebKitWebDriver on a free port; resolves to its process and session
// once it answers. A port taken between the probe and the start ends the
// driver at once: then it starts again on another.
async function startDriver(env) {
  for (let attempt = 1; ; ++attempt) {
    const port = await freePort();
    // A process group of its own, which the MiniBrowser it starts and that
    // browser's own processes join, so that closing ends them all.
    const driver = childProcess.spawn(WEBDRIVER, ['--port=' + port], { env, stdio: 'ignore', detached: true });
    let ended = null;
    driver.on('exit', (code) => { ended = code; });
    const session = new Session('http://127.0.0.1:' + port);
    for (;;) {
      if (ended !== null) {
        break;
      }
      try {
        await session.command('GET', '/status');
        return { driver, session };
      } catch (error) {
        await sleep(50);
      }
    }
    if (attempt === 3) {
      throw new Error('WebKitWebDriver ended with status ' + ended);
    }
  }
}

// Starts WebKitWebDriver and through it a MiniBrowser on a virtual X server
// of its own, with a profile (the XDG folders) of its own, every address
// but 127.0.0.1 sent to a proxy that is not there. `webgl` false switches
// WebGL off.
async function launchWebKit({ webgl = true, extraArgs = [] } = {}) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'gravenfold-webkit-'));
  const xvfb = await startXvfb();
  const env = { ...process.env, DISPLAY: xvfb.display };
  for (const [name, folder] of [['XDG_CONFIG_HOME', 'config'], ['XDG_CACHE_HOME', 'cache'], ['XDG_DATA_HOME', 'data']]) {
    env[name] = path.join(profile, folder);
  }
  delete env.XAUTHORITY;
  let started;
  try {
    started = await startDriver(env);
  } catch (error) {
    await xvfb.close();
    throw error;
  }
  const { driver, session } = started;
  const args = ['--automation', '--proxy=http://127.0.0.1:9', '--ignore-host=127.0.0.1', ...extraArgs];
  if (!webgl) {
    args.push('--enable-webgl=false');
  }
  const created = await session.command('POST', '/session', {
    capabilities: { alwaysMatch: { 'webkitgtk:browserOptions': { binary: MINIBROWSER, args } } },
  });
  session.id = created.sessionId;
  // Long evaluations (a round played to its end) are bounded by the
  // scenarios' own waits.
  await session.command('POST', '/timeouts', { script: 600000 });
  return new WebKitBrowser(session, await session.command('GET', '/window'), driver, xvfb, profile);
}

module.exports = { launchWebKit, injectedScripts, injectedScript, startXvfb, forgetCopies };
