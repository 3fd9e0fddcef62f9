// The same user actions through the page as through the desktop window: every case of
// tests/golden/actions.tsv is replayed in Chromium, and the window calls the program made for
// each action must be those the desktop window got (tests/golden/calls.golden, written by the
// window's replay). Cases the page cannot take the same way are named and left out: an own
// output table found at start-up (the page starts on its built-in files) and the window system
// closing the dialog (the page's dialog has no close box). The spectra of the plots are compared
// by their peaks only (see kPeakTolerance).
//
//   node actions_test.js WEB_DIR ACTIONS CALLS_GOLDEN
'use strict';
const fs = require('fs');
const { launch, openPage } = require('./browser');
const { Checks } = require('./shippedmodule');

const [webDir, actionsPath, goldenPath] = process.argv.slice(2);
if (!goldenPath) {
    console.error('usage: node actions_test.js WEB_DIR ACTIONS CALLS_GOLDEN');
    process.exit(2);
}

// The cases of the action table: id, own output table, actions (tab-separated fields).
function readCases(text) {
    const cases = [];
    for (const line of text.split('\n')) {
        if (line === '' || line.startsWith('#'))
            continue;
        const f = line.split('\t');
        if (f[0] === 'case')
            cases.push({ id: f[1], own: f[2] === 'own-output', actions: [] });
        else
            cases[cases.length - 1].actions.push(f);
    }
    return cases;
}

// The record of each case by its id: its lines from "case" up to the next.
function readRecord(text) {
    const record = new Map();
    let id = null;
    for (const line of text.split('\n')) {
        if (line.startsWith('case ')) {
            id = line.slice(5);
            record.set(id, []);
        }
        if (id !== null && line !== '')
            record.get(id).push(line);
    }
    return record;
}

// Each result the module gives the page, with its window calls, is written down before the page
// sees it.
function recordCalls() {
    window.tavolinCalls = [];
    let core;
    Object.defineProperty(window, 'TavolinCore', {
        configurable: true,
        get: () => core,
        set: (api) => {
            const create = api.create;
            api.create = async (...args) => {
                const calc = await create(...args);
                const json = calc.json.bind(calc);
                calc.json = (pointer) => {
                    const r = json(pointer);
                    if (r && Array.isArray(r.calls))
                        window.tavolinCalls.push(...r.calls);
                    return r;
                };
                return calc;
            };
            core = api;
        },
    });
}

// Waits until the page has drawn every call of the last action, dismissing each warning.
async function settle(page) {
    for (;;) {
        const state = await page.waitForFunction(() => {
            if (document.getElementById('Warning').open)
                return 'warning';
            return window.TavolinPage.busy ? false : 'done';
        }).then((h) => h.jsonValue());
        if (state === 'done')
            return;
        await page.click('#Warning-OK');
    }
}

// A double as C's %a writes it ("0x1.6cddf6dc8c264p-6").
function hexFloat(text) {
    const m = /^(-?)0x([0-9a-f])(?:\.([0-9a-f]*))?p([+-]\d+)$/.exec(text);
    if (!m)
        return NaN;
    const digits = m[3] || '';
    const mantissa = parseInt(m[2], 16) + (digits ? parseInt(digits, 16) / 16 ** digits.length : 0);
    return (m[1] ? -1 : 1) * mantissa * 2 ** Number(m[4]);
}

// The WebAssembly build's emission kernel rounds the last bits otherwise than the native one's
// (as web_module_vs_cli allows for): a plot is the same call when its peak agrees within this
// relative difference; the hash of its spectrum's bits is not compared.
const kPeakTolerance = 1e-12;

function sameCall(page, desktop) {
    if (page === desktop)
        return true;
    const p = /^  plot (\S+) [0-9a-f]{16}$/.exec(page || '');
    const d = /^  plot (\S+) [0-9a-f]{16}$/.exec(desktop || '');
    if (!p || !d)
        return false;
    const a = hexFloat(p[1]);
    const b = hexFloat(d[1]);
    return Math.abs(a - b) <= kPeakTolerance * Math.max(Math.abs(a), Math.abs(b));
}

async function takeCalls(page) {
    return page.evaluate(() => window.tavolinCalls.splice(0));
}

// One case through the page: its record in the golden's form.
async function runCase(newPage, c) {
    const page = await newPage();
    await page.addInitScript(recordCalls);
    const { errors } = await openPage(page, webDir);
    const lines = ['case ' + c.id, 'step load'];
    const calls = async () => {
        for (const call of await takeCalls(page))
            if (!call.startsWith('tooltip Picture3 '))
                lines.push('  ' + call);
    };
    await calls();
    for (const f of c.actions) {
        const [what, a, b] = f;
        if (what === 'type') {
            await page.fill('#Text' + a, b);
            continue;
        }
        if (what === 'entry') {
            await page.fill('#Form9-Text1', a);
            continue;
        }
        lines.push('step ' + f.join('\t'));
        if (what === 'click') {
            // The element's own click: the page's dialog may lie over the main window's controls,
            // where the desktop's is a window of its own.
            await page.evaluate((id) => document.getElementById(id).click(), a.replace('.', '-'));
        } else if (what === 'copy') {
            await page.focus('#Picture3');
            await page.keyboard.press('Control+c');
        } else if (what === 'csv') {
            // The CSV is the module's text, which the desktop test compares with its file; the
            // save makes no window call in either.
            await page.evaluate(() => window.TavolinPage.core.spectrumCsv());
        } else if (what === 'quality') {
            await page.evaluate(() => document.getElementById('ShowBeamQuality').click());
            await settle(page);
            await page.evaluate(() => {
                const d = document.getElementById('BeamQuality');
                if (d.open)
                    d.close();
            });
        } else {
            throw new Error('case ' + c.id + ': unknown action ' + what);
        }
        await settle(page);
        await calls();
    }
    await page.context().close();
    return { lines, errors };
}

async function main() {
    const cases = readCases(fs.readFileSync(actionsPath, 'utf8'));
    const golden = readRecord(fs.readFileSync(goldenPath, 'utf8'));
    const checks = new Checks();
    const { newPage, close } = await launch();
    const left = [];
    let compared = 0;
    let steps = 0;
    try {
        for (const c of cases) {
            if (c.own || c.actions.some((f) => f[0] === 'close')) {
                left.push(c.id);
                continue;
            }
            const { lines, errors } = await runCase(newPage, c);
            const want = golden.get(c.id);
            if (!want) {
                checks.fail('case ' + c.id + ' is not in ' + goldenPath);
                continue;
            }
            const n = Math.max(lines.length, want.length);
            for (let k = 0; k < n; ++k)
                if (!sameCall(lines[k], want[k])) {
                    checks.fail('case ' + c.id + ', line ' + (k + 1) + ': page ' + JSON.stringify(lines[k]) +
                        ', desktop ' + JSON.stringify(want[k]));
                    break;
                }
            checks.equal('errors on the page in case ' + c.id, errors, []);
            ++compared;
            steps += c.actions.length;
        }
    } finally {
        await close();
    }
    if (compared < 15)
        checks.fail('only ' + compared + ' cases compared');
    checks.finish(compared + ' cases (' + steps + ' actions) made the same window calls in the page as in the desktop window; ' +
        'left out: ' + left.join(', '));
}

main().catch((e) => {
    console.error(e);
    process.exit(1);
});
