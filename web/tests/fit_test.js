// The page fitted to the browser's window, in Chromium: in a maximised browser on a 1366 x 768
// screen at 100 % and on a 1920 x 1080 one at 150 % (viewports of 1366 x 625 and 1280 x 580 CSS
// pixels: the screen less the taskbar, the tabs, the address and bookmarks bars), also with the
// note of the slower mode above it, the whole window, results included, is inside the viewport
// with nothing to scroll sideways, and nothing covers the results; where there is room it stays
// at its own size. On a phone (390 x 844, touch) it is scaled to the width, and the measured-
// exposure dialog and a warning fit and work by touch.
//   node fit_test.js WEB_DIR
'use strict';
const { launch, openPage } = require('./browser.js');
const { Checks } = require('./shippedmodule.js');

const [webDir] = process.argv.slice(2);
if (!webDir) {
    console.error('usage: node fit_test.js WEB_DIR');
    process.exit(2);
}
const checks = new Checks();
const kResults = ['Label20', 'Label19', 'Label21', 'Label17', 'Label18'];

// Boxes of the window, the results and the open dialogs, and whether the page scrolls sideways.
async function geometry(page) {
    return page.evaluate((results) => {
        const box = (e) => {
            const r = e.getBoundingClientRect();
            return { left: r.left, top: r.top, right: r.right, bottom: r.bottom };
        };
        const uncovered = (id) => {
            const r = document.getElementById(id).getBoundingClientRect();
            const hit = document.elementFromPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
            return hit !== null && (hit.id === id || hit.closest('#' + id) !== null);
        };
        return {
            width: document.documentElement.clientWidth,
            height: document.documentElement.clientHeight,
            sideways: document.documentElement.scrollWidth > document.documentElement.clientWidth,
            fit: Number(document.documentElement.dataset.fit),
            form: box(document.getElementById('Form2')),
            results: results.map((id) => box(document.getElementById(id))),
            uncovered: results.filter(uncovered),
            dialogs: [...document.querySelectorAll('dialog[open]')].map((d) => ({ id: d.id, ...box(d) })),
        };
    }, kResults);
}

function inside(b, g) {
    return b.left >= 0 && b.top >= 0 && b.right <= g.width + 0.5 && b.bottom <= g.height + 0.5;
}

async function desktop(browser, what, options, minimumScale) {
    const { page } = await openPage(await browser.newPage(options), webDir);
    await page.click('#Command5');
    await page.waitForFunction(() => document.getElementById('Label20').textContent !== '');
    const g = await geometry(page);
    checks.equal(what + ': window inside the viewport', inside(g.form, g), true);
    checks.equal(what + ': results inside the viewport', g.results.every((b) => inside(b, g)), true);
    checks.equal(what + ': results not covered', g.uncovered, kResults);
    checks.equal(what + ': nothing to scroll sideways', g.sideways, false);
    // Scaled as one picture: the window keeps its proportions (1005 x 751).
    const ratio = (g.form.right - g.form.left) / (g.form.bottom - g.form.top);
    if (Math.abs(ratio - 1005 / 751) > 0.002)
        checks.fail(what + ': the window is out of proportion: ' + ratio + ' against ' + 1005 / 751);
    if (!(g.fit >= minimumScale && g.fit <= 1))
        checks.fail(what + ': scale ' + g.fit + ', expected between ' + minimumScale + ' and 1');
    if (g.fit < 1 && !(g.form.bottom >= g.height - 30))
        checks.fail(what + ': the window could be larger: its bottom at ' + g.form.bottom + ' of ' + g.height);
    await page.context().close();
    return g;
}

async function phone(browser) {
    const what = 'phone';
    const { page } = await openPage(await browser.newPage({
        viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true,
    }), webDir);
    let g = await geometry(page);
    checks.equal(what + ': window across the width', [g.form.left >= 0, g.form.right <= g.width, g.form.right - g.form.left >= g.width - 20], [true, true, true]);
    checks.equal(what + ': nothing to scroll sideways', g.sideways, false);

    await page.tap('#Option4');
    await page.waitForFunction(() => document.getElementById('Form9').open);
    g = await geometry(page);
    checks.equal(what + ': the dialog inside the screen', g.dialogs.length === 1 && inside(g.dialogs[0], g), true);
    await page.tap('#Form9-Option2');
    await page.tap('#Form9-Text1');
    await page.keyboard.type('1');
    await page.tap('#Form9-Command1');
    await page.waitForFunction(() => !document.getElementById('Form9').open);
    checks.equal(what + ': the measured value in force', await page.evaluate(() => [document.getElementById('Option4').checked,
        document.getElementById('Option4').title.includes('1 R')]), [true, true]);

    // A warning, larger than a narrow screen, fits as well and is dismissed by touch.
    await page.fill('#Text1', '200');
    await page.tap('#Command5');
    await page.waitForFunction(() => document.getElementById('Warning').open);
    g = await geometry(page);
    checks.equal(what + ': the warning inside the screen', g.dialogs.length === 1 && inside(g.dialogs[0], g), true);
    await page.tap('#Warning-OK');
    await page.waitForFunction(() => document.getElementById('Label20').textContent !== '');
    await page.context().close();
}

async function main() {
    const browser = await launch();
    let small;
    try {
        small = await desktop(browser, '1366 x 768 at 100 %', { viewport: { width: 1366, height: 625 } }, 0.7);
        await desktop(browser, '1920 x 1080 at 150 %', { viewport: { width: 1280, height: 580 }, deviceScaleFactor: 1.5 }, 0.7);
        const large = await desktop(browser, 'a large window', { viewport: { width: 1500, height: 1000 } }, 1);
        checks.equal('a large window: at its own size', [large.form.right - large.form.left, large.form.bottom - large.form.top], [1005, 751]);
        await phone(browser);
    } finally {
        await browser.close();
    }
    // With the note of the slower mode above the window.
    const jitless = await launch(['--js-flags=--jitless']);
    try {
        await desktop(jitless, '1366 x 768 at 100 %, slower mode', { viewport: { width: 1366, height: 625 } }, 0.7);
    } finally {
        await jitless.close();
    }
    checks.finish('fitted: scale ' + small.fit.toFixed(3) + ' at 1366 x 768');
}

main().catch((e) => {
    console.error(e);
    process.exit(1);
});
