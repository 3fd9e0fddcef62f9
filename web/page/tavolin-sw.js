// The service worker of the folder served over http(s): it keeps the page's files, so that the
// page opens and computes with the network gone. Each build names its own cache (the version
// below is the folder's content digest, written in by web/tools/bundle.js), so that a new build
// replaces the old files as a whole once the page has been opened online.
'use strict';

const kCache = 'tavolin-@CONTENT_DIGEST@';
const kFiles = @FILES@;

self.addEventListener('install', (event) => {
    event.waitUntil(caches.open(kCache).then((cache) => cache.addAll(kFiles)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
    event.waitUntil(caches.keys()
        .then((keys) => Promise.all(keys.filter((k) => k.startsWith('tavolin-') && k !== kCache).map((k) => caches.delete(k))))
        .then(() => self.clients.claim()));
});

// The kept copy first: the page is the same wherever it comes from, and offline it must open.
self.addEventListener('fetch', (event) => {
    if (event.request.method !== 'GET')
        return;
    event.respondWith(caches.open(kCache).then((cache) =>
        cache.match(event.request, { ignoreSearch: true }).then((hit) => hit || fetch(event.request))));
});
