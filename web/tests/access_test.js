// Keyboard and screen-reader use of the page in Chromium: every stop of the Tab order, in the
// main window, under it and in the measured-exposure dialog, has an accessible name (as
// Chromium's accessibility tree computes it) and a focus mark that can be seen (a ring of at
// least two pixels); a long message without spaces (a binary file loaded as a data file) wraps
// inside its box.
//   node access_test.js WEB_DIR
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { launch, openPage } = require('./browser.js');
const { Checks } = require('./shippedmodule.js');

const [webDir] = process.argv.slice(2);
if (!webDir) {
    console.error('usage: node access_test.js WEB_DIR');
    process.exit(2);
}
const checks = new Checks();

// The focused element: its id, its accessible name and its focus ring.
async function focused(page, cdp) {
    const { nodes } = await cdp.send('Accessibility.getFullAXTree');
    // The document counts as focused too; the control is the other one.
    const node = nodes.find((n) => n.role.value !== 'RootWebArea' &&
        (n.properties || []).some((p) => p.name === 'focused' && p.value.value));
    const element = await page.evaluate(() => {
        const e = document.activeElement;
        const style = getComputedStyle(e);
        return { id: e.id || e.tagName, outline: style.outlineStyle, width: parseFloat(style.outlineWidth), body: e === document.body };
    });
    return { ...element, name: node && node.name ? node.name.value : '' };
}

// Tabs from the focus at start through the page until a stop comes round again.
async function tabStops(page, cdp, limit) {
    const stops = [];
    for (let k = 0; k < limit; ++k) {
        const f = await focused(page, cdp);
        if (f.body || stops.some((s) => s.id === f.id))
            break;
        stops.push(f);
        await page.keyboard.press('Tab');
    }
    return stops;
}

function checkStops(what, stops, mustInclude) {
    for (const id of mustInclude)
        if (!stops.some((s) => s.id === id))
            checks.fail(what + ': ' + id + ' is not in the Tab order: ' + stops.map((s) => s.id).join(' '));
    for (const s of stops) {
        if (!s.name.trim())
            checks.fail(what + ': the Tab stop ' + s.id + ' has no accessible name');
        if (s.outline === 'none' || !(s.width >= 2))
            checks.fail(what + ': the Tab stop ' + s.id + ' has a faint focus mark (' + s.outline + ' ' + s.width + 'px)');
    }
}

async function main() {
    const browser = await launch();
    const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'tavolin-access-'));
    try {
        const { page } = await openPage(await browser.newPage(), webDir);
        const cdp = await page.context().newCDPSession(page);
        await cdp.send('Accessibility.enable');
        await page.click('#Command5');
        await page.waitForFunction(() => document.getElementById('Label20').textContent !== '');
        await page.focus('#Picture3');
        // Focus moved by the keyboard, so that :focus-visible applies as it does for a user.
        await page.keyboard.press('Shift+Tab');
        await page.keyboard.press('Tab');
        const main = await tabStops(page, cdp, 60);
        checkStops('main window', main, ['Picture3', 'Text1', 'Text6', 'Option7', 'Command5', 'Command3', 'Command2',
            'Picture1', 'SaveCsv', 'DataFile-Output-Button']);

        await page.click('#Option4');
        await page.waitForFunction(() => document.getElementById('Form9').open);
        // The dialog's OK has the focus; once more by the keyboard.
        await page.keyboard.press('Shift+Tab');
        await page.keyboard.press('Tab');
        const dialog = await tabStops(page, cdp, 20);
        checkStops('measured-exposure dialog', dialog, ['Form9-Text1', 'Form9-Command1', 'Form9-Command2']);
        await page.click('#Form9-Command2');

        // A binary file as the output table: its message, however long, stays in its box.
        const binary = path.join(scratch, 'default-output.op');
        const bytes = Buffer.alloc(3000);
        for (let k = 0; k < bytes.length; ++k)
            bytes[k] = (k * 7919) % 256;
        fs.writeFileSync(binary, bytes);
        await page.setInputFiles('#DataFile-Output', binary);
        await page.waitForFunction(() => document.getElementById('Warning').open);
        const box = await page.evaluate(() => {
            const text = document.getElementById('Warning-Text');
            const r = document.getElementById('Warning').getBoundingClientRect();
            // The text box may itself stick out of the dialog, which then cuts it off.
            return { overflow: Math.max(text.scrollWidth - text.clientWidth, text.getBoundingClientRect().right - r.right),
                width: r.width, text: text.textContent,
                inside: r.left >= 0 && r.right <= document.documentElement.clientWidth };
        });
        checks.equal('long message wraps in its box (' + box.width + ' px wide: ' + box.text + ')', [box.overflow <= 1, box.inside], [true, true]);
        await page.click('#Warning-OK');
    } finally {
        await browser.close();
        fs.rmSync(scratch, { recursive: true, force: true });
    }
    checks.finish('Tab stops named and marked; long messages wrap');
}

main().catch((e) => {
    console.error(e);
    process.exit(1);
});
