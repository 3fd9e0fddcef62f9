// Starts the system's Chromium headless through playwright-core, with a fresh profile and
// nothing that talks to the network, and opens the page from file://.
'use strict';
const fs = require('fs');
const path = require('path');
const { pathToFileURL } = require('url');

function requirePlaywright() {
    try {
        return require('playwright-core');
    } catch (e) {
        throw new Error('playwright-core is not installed: run scripts/setup, or npm ci in web/ (' + e.message + ')');
    }
}

const kChromium = process.env.TAVOLIN_CHROMIUM || '/usr/bin/chromium';

// extraArgs: more Chromium switches, as ['--js-flags=--jitless'].
async function launch(extraArgs = []) {
    const { chromium } = requirePlaywright();
    if (!fs.existsSync(kChromium))
        throw new Error('no Chromium at ' + kChromium + ': install the Debian package chromium');
    // Each launch starts with a fresh temporary profile, removed at close. Playwright adds
    // --no-sandbox itself (its chromiumSandbox option is off by default), which Chromium needs
    // when it runs as root.
    const browser = await chromium.launch({
        executablePath: kChromium,
        headless: true,
        args: [
            '--headless', '--disable-gpu', '--disable-background-networking', '--disable-component-update',
            '--disable-sync', '--no-first-run', ...extraArgs,
        ],
    });
    const newPage = async (options = {}) => {
        const context = await browser.newContext({ viewport: { width: 1500, height: 1000 }, acceptDownloads: true, ...options });
        // Headless Chromium closes a page's save dialog at once, as a user cancelling it: the
        // pages save to the downloads here, as in browsers without that dialog. A test of the
        // dialog puts its own in place with a later init script.
        await context.addInitScript(() => {
            delete Window.prototype.showSaveFilePicker;
            delete window.showSaveFilePicker;
        });
        return context.newPage();
    };
    return { browser, newPage, close: () => browser.close() };
}

// Opens the page (index.html, or another file of that folder) and waits until the module is
// instantiated and the data are parsed. TAVOLIN_PAGE_FILE names the file when the caller does
// not: the single-file page runs the folder's tests that way.
async function openPage(page, webDir, fileName = process.env.TAVOLIN_PAGE_FILE || 'index.html') {
    const errors = [];
    page.on('pageerror', (e) => errors.push(e.message));
    page.on('console', (m) => {
        if (m.type() === 'error')
            errors.push(m.text());
    });
    await page.goto(pathToFileURL(path.join(webDir, fileName)).href);
    await page.waitForFunction(() => document.documentElement.dataset.ready !== undefined);
    const ready = await page.evaluate(() => document.documentElement.dataset.ready);
    if (ready !== 'true')
        throw new Error('the page did not start: ' + (await page.textContent('body')) + errors.join('\n'));
    return { page, errors };
}

module.exports = { launch, openPage };
