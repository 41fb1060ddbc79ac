// The site's copy in the browser (offline.js registers this worker): this
// build's files in a cache named after their content, served before the
// network, so that the page starts without it.
//
// tools/build-web.sh writes the site's service-worker.js from this file, with
// BUILD (the name of the build's content) and FILES (each file of the site and
// its SHA-256, as a subresource integrity value) in front of it. A new build
// is a new worker: it fills its own cache, waits until no page of the old
// build is open (or a page that has not started the game lets it in), and
// then drops the caches of older builds.
'use strict';

// The caches belong to the whole origin, which may hold several sites, one
// per folder: each name carries the worker's scope.
const PREFIX = 'gravenfold ' + self.registration.scope + ' ';
const CACHE = PREFIX + BUILD;
const SCOPE = new URL(self.registration.scope);

self.addEventListener('install', function (event) {
  event.waitUntil(caches.open(CACHE).then(function (cache) {
    return Promise.all(Object.keys(FILES).map(function (file) {
      // Asked of the host, not of the HTTP cache, and checked against this
      // build's sums: a host caught between two builds must not fill this
      // build's cache with another's files. The install then fails, and the
      // next visit tries again.
      return fetch(new Request(file, { cache: 'no-cache', integrity: FILES[file] })).then(function (response) {
        if (!response.ok) {
          throw new Error(file + ': ' + response.status);
        }
        return cache.put(file, response);
      });
    }));
  }).catch(function (error) {
    return caches.delete(CACHE).then(function () { throw error; });
  }));
});

self.addEventListener('message', function (event) {
  if (event.data === 'take-over') {
    self.skipWaiting();
  }
});

self.addEventListener('activate', function (event) {
  event.waitUntil(caches.keys().then(function (names) {
    return Promise.all(names.filter(function (name) {
      return name.startsWith(PREFIX) && name !== CACHE;
    }).map(function (name) {
      return caches.delete(name);
    }));
  }));
});

self.addEventListener('fetch', function (event) {
  const url = new URL(event.request.url);
  if (event.request.method !== 'GET' || url.origin !== SCOPE.origin || !url.pathname.startsWith(SCOPE.pathname)) {
    return;
  }
  const file = url.pathname.slice(SCOPE.pathname.length) || 'index.html';
  if (!Object.hasOwn(FILES, file)) {
    return; // not the site's: the network's as usual
  }
  event.respondWith(caches.open(CACHE).then(function (cache) {
    return cache.match(file);
  }).then(function (response) {
    return response || fetch(event.request);
  }));
});
