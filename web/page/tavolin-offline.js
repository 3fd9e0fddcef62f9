// Served over http(s), from an intranet's server say, the folder is an installable web app that
// keeps working offline: its manifest is announced and a service worker (tavolin-sw.js) keeps a
// copy of the page's files. Opened from file://, or as the single file, nothing of this applies.
(function () {
    'use strict';

    if (!/^https?:$/.test(location.protocol) || !('serviceWorker' in navigator) ||
        document.getElementById('tavolin-fallback-packed'))
        return;
    const manifest = document.createElement('link');
    manifest.rel = 'manifest';
    manifest.href = 'tavolin.webmanifest';
    document.head.appendChild(manifest);
    navigator.serviceWorker.register('tavolin-sw.js').catch((e) => {
        console.warn('Tavolin works online only here: ' + e.message);
    });
})();
