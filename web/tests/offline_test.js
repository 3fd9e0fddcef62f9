// The folder served over http, as from an intranet's server, in Chromium: the page announces its
// web app manifest (name, icons that load) and installs its service worker; with the network
// then gone (the server stopped, the browser offline) the page opens again and an OK gives
// tavolin-calc's results. Opened from file://, the page asks for neither.
//   node offline_test.js WEB_DIR TAVOLIN_CALC
'use strict';
const { execFileSync } = require('child_process');
const fs = require('fs');
const http = require('http');
const path = require('path');
const { launch, openPage } = require('./browser.js');
const { Checks } = require('./shippedmodule.js');

const [webDir, tavolinCalc] = process.argv.slice(2);
if (!tavolinCalc) {
    console.error('usage: node offline_test.js WEB_DIR TAVOLIN_CALC');
    process.exit(2);
}
const checks = new Checks();
const kTypes = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.png': 'image/png',
    '.svg': 'image/svg+xml', '.webmanifest': 'application/manifest+json' };

// A static server of the folder on a free port of the loopback interface.
function serve(dir) {
    const server = http.createServer((request, response) => {
        const name = decodeURIComponent(new URL(request.url, 'http://x').pathname).replace(/^\/+/, '') || 'index.html';
        const file = path.join(dir, path.basename(name));
        if (!fs.existsSync(file)) {
            response.writeHead(404);
            response.end();
            return;
        }
        response.writeHead(200, { 'Content-Type': kTypes[path.extname(file)] || 'application/octet-stream' });
        response.end(fs.readFileSync(file));
    });
    return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

function cliLabels() {
    const r = JSON.parse(execFileSync(tavolinCalc, ['--json'], { encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'] }));
    return [r.labels.exposure, r.labels.air_kerma, r.labels.water_dose, r.labels.fluence, r.labels.energy_fluence];
}

async function okLabels(page) {
    await page.click('#Command5');
    await page.waitForFunction(() => document.getElementById('Label20').textContent !== '');
    return page.evaluate(() => ['Label20', 'Label19', 'Label21', 'Label17', 'Label18'].map((id) => document.getElementById(id).textContent));
}

async function ready(page) {
    await page.waitForFunction(() => document.documentElement.dataset.ready !== undefined);
    return page.evaluate(() => document.documentElement.dataset.ready);
}

async function main() {
    const server = await serve(webDir);
    const url = 'http://127.0.0.1:' + server.address().port + '/index.html';
    const { browser, close } = await launch();
    try {
        const context = await browser.newContext({ viewport: { width: 1500, height: 1000 } });
        const page = await context.newPage();
        await page.goto(url);
        checks.equal('served: the page starts', await ready(page), 'true');
        const manifest = await page.evaluate(async () => {
            const link = document.querySelector('link[rel="manifest"]');
            const m = await (await fetch(link.href)).json();
            const icons = await Promise.all(m.icons.map(async (i) => (await fetch(new URL(i.src, link.href))).ok));
            return { name: m.short_name, display: m.display, start: m.start_url, icons };
        });
        checks.equal('the manifest', manifest, { name: 'Tavolin', display: 'standalone', start: './index.html', icons: [true, true] });
        await page.evaluate(() => navigator.serviceWorker.ready);
        // The worker takes over the page once it is active; a reload then goes through it.
        await page.reload();
        checks.equal('served again: the page starts', await ready(page), 'true');
        checks.equal('the worker controls the page', await page.evaluate(() => navigator.serviceWorker.controller !== null), true);

        await new Promise((resolve) => server.close(resolve));
        await context.setOffline(true);
        await page.reload();
        checks.equal('offline: the page starts', await ready(page), 'true');
        checks.equal('offline: results of an OK at the defaults', await okLabels(page), cliLabels());
        await context.close();

        // From the disk: no manifest, no worker.
        const local = await openPage(await browser.newPage(), webDir);
        checks.equal('from file://: neither manifest nor worker', await local.page.evaluate(() =>
            [document.querySelector('link[rel="manifest"]'), navigator.serviceWorker ? navigator.serviceWorker.controller : null]), [null, null]);
        checks.equal('from file://: page errors', local.errors, []);
    } finally {
        await close();
        server.close();
    }
    checks.finish('served, installed as an app, and opened offline');
}

main().catch((e) => {
    console.error(e);
    process.exit(1);
});
