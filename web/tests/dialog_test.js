// The measured-exposure dialog of the page, in Chromium: it stays reachable (a drag keeps it
// whole inside the browser's window, however far the pointer goes; opened again it comes back
// inside after a drag to an edge or a smaller window; at 200 % zoom on a 1366 x 768 screen its
// caption, OK and Cancel are on screen and take clicks), Escape is its Cancel, and the option
// the main window shows is always the source in force (平均 clicked while the dialog is open,
// then the dialog's OK: the measured value is in force and shown, as in the desktop window).
//   node dialog_test.js WEB_DIR
'use strict';
const { launch, openPage } = require('./browser.js');
const { Checks } = require('./shippedmodule.js');

const [webDir] = process.argv.slice(2);
if (!webDir) {
    console.error('usage: node dialog_test.js WEB_DIR');
    process.exit(2);
}
const checks = new Checks();

const isOpen = (page, id) => page.evaluate((i) => document.getElementById(i).open, id);
const checked = (page, ids) => page.evaluate((list) => list.filter((i) => document.getElementById(i).checked), ids);
const settled = (page) => page.waitForFunction(() => !window.TavolinPage.busy);

// Where the dialog is and whether each of its parts to reach is whole in the window and is what
// a click at its centre hits.
async function reach(page) {
    return page.evaluate(() => {
        const width = document.documentElement.clientWidth;
        const height = document.documentElement.clientHeight;
        const inside = (r) => r.left >= -0.5 && r.top >= -0.5 && r.right <= width + 0.5 && r.bottom <= height + 0.5;
        const part = (selector) => {
            const e = document.querySelector(selector);
            const r = e.getBoundingClientRect();
            const hit = document.elementFromPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
            return { inside: inside(r), hit: hit === e || e.contains(hit) };
        };
        const box = document.getElementById('Form9').getBoundingClientRect();
        return {
            box: { left: box.left, top: box.top, right: box.right, bottom: box.bottom },
            window: { width, height },
            parts: { caption: part('#Form9 .titlebar'), ok: part('#Form9-Command1'), cancel: part('#Form9-Command2') },
        };
    });
}

function reachable(what, r) {
    for (const [name, p] of Object.entries(r.parts))
        checks.equal(what + ': ' + name + ' inside the window and hit by a click (box ' + JSON.stringify(r.box) +
            ' in ' + JSON.stringify(r.window) + ')', p, { inside: true, hit: true });
}

// Drags the dialog by its caption to the window point (x, y) of the pointer, in steps.
async function drag(page, x, y) {
    const bar = await page.locator('#Form9 .titlebar').boundingBox();
    await page.mouse.move(bar.x + 20, bar.y + bar.height / 2);
    await page.mouse.down();
    await page.mouse.move(x, y, { steps: 8 });
    await page.mouse.up();
}

async function reachAfterDragsAndResizes(browser) {
    const { page, errors } = await openPage(await browser.newPage({ viewport: { width: 1366, height: 768 } }), webDir);
    page.setDefaultTimeout(5000);
    await page.click('#Option4');
    checks.equal('dialog open', await isOpen(page, 'Form9'), true);
    reachable('dialog as opened', await reach(page));

    const corners = [['bottom right', 5000, 5000], ['top left', -400, -400], ['bottom left', -300, 2000], ['top right', 3000, -50]];
    for (const [name, x, y] of corners) {
        await drag(page, x, y);
        const r = await reach(page);
        reachable('dragged towards the ' + name, r);
        // Held at the edge it was dragged to, not put back in the middle.
        const atEdge = { 'bottom right': r.box.right > r.window.width - 2 && r.box.bottom > r.window.height - 2,
            'top left': r.box.left < 2 && r.box.top < 2,
            'bottom left': r.box.left < 2 && r.box.bottom > r.window.height - 2,
            'top right': r.box.right > r.window.width - 2 && r.box.top < 2 }[name];
        checks.equal('dragged towards the ' + name + ': at that edge ' + JSON.stringify(r.box), atEdge, true);
    }

    // At the bottom right, then the window made smaller: the open dialog comes along.
    await drag(page, 5000, 5000);
    await page.setViewportSize({ width: 900, height: 560 });
    await page.waitForTimeout(100);
    reachable('window made smaller with the dialog at its bottom right', await reach(page));

    // Moved out of the window behind the page's back (as a window made smaller while the page
    // slept may leave it): clicking 実測値を直接入力 again brings it back, whole.
    await page.evaluate(() => {
        const d = document.getElementById('Form9');
        d.style.margin = '0';
        d.style.left = '2000px';
        d.style.top = '1500px';
    });
    await page.click('#Option4');
    checks.equal('still open after a second click', await isOpen(page, 'Form9'), true);
    reachable('opened again while out of the window', await reach(page));

    // Closed at an edge, the window made smaller, opened again.
    await drag(page, 5000, 5000);
    await page.click('#Form9-Command2');
    checks.equal('closed by Cancel', await isOpen(page, 'Form9'), false);
    await page.setViewportSize({ width: 700, height: 500 });
    await page.waitForTimeout(100);
    await page.click('#Option4');
    reachable('opened again in a smaller window after a drag to the edge', await reach(page));
    checks.equal('no page errors (dragging)', errors, []);
    await page.context().close();
}

// 200 % on 1366 x 768: the page sees a window of 683 x 384 CSS pixels at 2 device pixels each,
// the same as a page zoom of 200 %.
async function reachAtZoom(browser) {
    const { page, errors } = await openPage(await browser.newPage({ viewport: { width: 683, height: 384 }, deviceScaleFactor: 2 }), webDir);
    await page.click('#Option4');
    reachable('200 % zoom', await reach(page));
    await drag(page, 2000, 2000);
    reachable('200 % zoom, dragged to the bottom right', await reach(page));
    // A real click on OK at its place on screen: the dialog takes it (the value is accepted).
    await page.click('#Form9-Option2');
    await page.fill('#Form9-Text1', '1');
    const ok = await page.locator('#Form9-Command1').boundingBox();
    await page.mouse.click(ok.x + ok.width / 2, ok.y + ok.height / 2);
    await settled(page);
    checks.equal('200 % zoom: OK clicked on screen closes the dialog with the value in force',
        [await isOpen(page, 'Form9'), await checked(page, ['Option4', 'Option5'])], [false, ['Option4']]);
    checks.equal('no page errors (200 %)', errors, []);
    await page.context().close();
}

async function escapeAndSource(browser) {
    const { page, errors } = await openPage(await browser.newPage(), webDir);
    const results = () => page.evaluate(() => ['Label20', 'Label17', 'Label18', 'Label19', 'Label21'].map((id) => document.getElementById(id).textContent));
    const pressOk = async () => {
        await page.click('#Command5');
        await settled(page);
    };

    // Escape from the entry and from a unit option: Cancel, the output table in force again.
    for (const focus of ['#Form9-Text1', '#Form9-Option3']) {
        await page.click('#Option4');
        await page.click('#Form9-Option2');
        await page.fill('#Form9-Text1', '3');
        await page.focus(focus);
        await page.keyboard.press('Escape');
        await settled(page);
        checks.equal('Escape in ' + focus + ': dialog closed, 平均 selected',
            [await isOpen(page, 'Form9'), await checked(page, ['Option4', 'Option5'])], [false, ['Option5']]);
    }
    await pressOk();
    const ofOutput = await results();
    checks.equal('after Escape an OK uses the output table: results shown', ofOutput.every((t) => t !== ''), true);

    // 平均 clicked while the dialog is open, then the dialog's OK: the measured value is in force
    // and 実測値 is what the window shows (the desktop window's sequence, okSelectsTheMeasuredSource).
    for (const between of ['Option5', 'Command3']) {
        await page.click('#Command3');
        await settled(page);
        await page.click('#Option4');
        await page.click('#Form9-Option2');
        await page.fill('#Form9-Text1', '2');
        await page.click('#' + between);
        await settled(page);
        checks.equal(between + ' with the dialog open: 平均 shown, dialog still open',
            [await checked(page, ['Option4', 'Option5']), await isOpen(page, 'Form9')], [['Option5'], true]);
        await page.click('#Form9-Command1');
        await settled(page);
        checks.equal(between + ', then the dialog\'s OK: dialog closed, 実測値 shown',
            [await isOpen(page, 'Form9'), await checked(page, ['Option4', 'Option5'])], [false, ['Option4']]);
        checks.equal(between + ', then the dialog\'s OK: the entry kept', await page.evaluate(() =>
            [document.getElementById('Form9-Text1').value, document.getElementById('Form9-Option2').checked]), ['2', true]);
        await pressOk();
        // 2 R at 2.58E-04 C/kg per R: the exposure of the OK is the measured one.
        checks.equal(between + ', then the dialog\'s OK, then OK: exposure of 2 R', (await results())[0], '5.16E-04');
        checks.equal(between + ': no warning', await isOpen(page, 'Warning'), false);
    }
    checks.equal('no page errors (Escape, source)', errors, []);
    await page.context().close();
}

async function main() {
    const browser = await launch();
    try {
        await reachAfterDragsAndResizes(browser);
        await reachAtZoom(browser);
        await escapeAndSource(browser);
    } finally {
        await browser.close();
    }
    checks.finish('measured dialog: reach, Escape and the source in force');
}

main().catch((e) => {
    console.error(e);
    process.exit(1);
});
