//# allFunctionsCalledOnLoad
// (For Chromium, which then compiles the whole file at once: web/compile_hint.js.)
// Keeps a copy of the site in the browser, so that the page starts without
// the network once it has been played: a service worker (service-worker.js)
// holds this build's files in a cache named after their content and serves
// them before the network. Where a browser offers no service worker (a page
// opened from a file, a plain-http address other than this machine's, some
// private windows) the page loads from the host as it always did.
'use strict';
const GravenfoldOffline = (function () {
  const WORKER = 'service-worker.js';
  // How long a visit served from the copy waits for the host to say whether
  // a new build has come before it plays the copy: a host that cannot be
  // reached answers at once, a bad network may not answer at all.
  const UPDATE_CHECK_MS = 3000;

  function available() {
    return 'serviceWorker' in navigator && window.isSecureContext;
  }

  // Asks for the copy. Called once the game has shown its first picture (or
  // ended its round): the worker downloads the site again to fill its cache,
  // which must not slow the first visit's start.
  let asked = false;
  function keepSite() {
    if (asked || !available()) {
      return;
    }
    asked = true;
    navigator.serviceWorker.register(WORKER).catch(function () {
      // A browser may refuse (a private window, storage switched off); the
      // page simply needs the network next time.
    });
  }

  function withTimeout(promise, milliseconds) {
    return Promise.race([promise, new Promise(function (resolve, reject) {
      setTimeout(function () { reject(new Error('no answer in time')); }, milliseconds);
    })]);
  }

  // Resolves once `worker` has its files (or has failed to get them).
  function installed(worker) {
    return new Promise(function (resolve) {
      function look() {
        if (worker.state !== 'installing') {
          worker.removeEventListener('statechange', look);
          resolve();
        }
      }
      worker.addEventListener('statechange', look);
      look();
    });
  }

  // On a visit the copy serves: resolves to true once a newer build the host
  // now serves has taken over (the page must then load again to play it),
  // false when there is none or the host cannot say. `onFound` is called
  // when one is found, before its files have downloaded.
  async function newBuildTookOver(onFound) {
    if (!available() || !navigator.serviceWorker.controller) {
      return false;
    }
    try {
      const registration = await navigator.serviceWorker.getRegistration();
      if (!registration) {
        return false;
      }
      if (!registration.waiting) {
        await withTimeout(registration.update(), UPDATE_CHECK_MS);
        if (registration.installing) {
          onFound();
          await installed(registration.installing);
        }
      }
      const waiting = registration.waiting;
      if (!waiting) {
        return false;
      }
      onFound();
      const controlled = new Promise(function (resolve) {
        navigator.serviceWorker.addEventListener('controllerchange', resolve, { once: true });
      });
      // A new build waits until no page of the old one is open; this page
      // has loaded nothing of the old build's game yet, so it lets it in.
      waiting.postMessage('take-over');
      await controlled;
      return true;
    } catch (error) {
      // Offline, or the host did not answer in time: the copy plays, and a
      // new build that arrives meanwhile takes over at the next visit.
      return false;
    }
  }

  return { keepSite: keepSite, newBuildTookOver: newBuildTookOver };
})();
