// Timings of the browser version in headless Chromium, the page opened from file://, for the
// folder (index.html) and the single file (build/web-single/tavolin.html), each with
// WebAssembly and with the JIT off (--js-flags=--jitless, the JavaScript fallback):
//   - start-up: from the start of navigation, and from the start of the page's script, until
//     the module is instantiated and both data files are parsed (ready to compute);
//   - one OK at 150 kVp single-phase full-wave: the core's computation alone (module call and
//     reading its result), and the whole OK handler (results in the labels, curve drawn).
// Medians over the runs, with the quartiles. The runs without the JIT are fewer (--slow-oks).
//   node bench/web/web_bench.js build/web [--single build/web-single/tavolin.html]
//        [--loads N] [--oks N] [--slow-oks N]
'use strict';
const path = require('path');
const { launch, openPage } = require(path.join(__dirname, '..', '..', 'web', 'tests', 'browser.js'));

const args = process.argv.slice(2);
const webDir = args[0];
const option = (name, fallback) => (args.indexOf(name) >= 0 ? Number(args[args.indexOf(name) + 1]) : fallback);
const loads = option('--loads', 20);
const oks = option('--oks', 300);
const slowOks = option('--slow-oks', 20);
const singleFile = args.indexOf('--single') >= 0 ? args[args.indexOf('--single') + 1]
    : path.join(path.dirname(path.resolve(webDir || '.')), 'web-single', 'tavolin.html');
if (!webDir) {
    console.error('usage: node bench/web/web_bench.js WEB_DIR [--loads N] [--oks N]');
    process.exit(2);
}

function quantiles(values) {
    const v = [...values].sort((a, b) => a - b);
    const at = (q) => v[Math.min(v.length - 1, Math.floor(q * (v.length - 1) + 0.5))];
    return { median: at(0.5), q1: at(0.25), q3: at(0.75), n: v.length };
}

function line(name, values) {
    const q = quantiles(values);
    console.log(name.padEnd(56) + q.median.toFixed(3).padStart(9) + ' ms  (quartiles ' + q.q1.toFixed(3) + ' - ' +
        q.q3.toFixed(3) + ', n ' + q.n + ')');
}

async function measure(what, jitArgs, dir, file, okRuns) {
    const { newPage, close } = await launch(jitArgs);
    try {
        const fromNavigation = [];
        const fromScript = [];
        const afterLoadEvent = [];
        const interactive = [];
        let engine = '';
        for (let k = 0; k < loads + 2; ++k) {
            const page = await newPage();
            await openPage(page, dir, file);
            await page.waitForFunction(() => performance.getEntriesByType('navigation')[0].loadEventEnd > 0);
            const t = await page.evaluate(() => {
                const mark = (name) => performance.getEntriesByName(name)[0].startTime;
                return {
                    start: mark('tavolin-start'), ready: mark('tavolin-ready'), interactive: mark('tavolin-interactive'),
                    load: performance.getEntriesByType('navigation')[0].loadEventStart,
                    engine: document.documentElement.dataset.engine,
                };
            });
            await page.context().close();
            engine = t.engine;
            if (k < 2)
                continue;  // the first loads warm up the browser's caches
            fromNavigation.push(t.ready);
            fromScript.push(t.ready - t.start);
            afterLoadEvent.push(t.ready - t.load);
            interactive.push(t.interactive);
        }

        const page = await newPage();
        await openPage(page, dir, file);
        const timings = await page.evaluate(async (n) => {
            const p = window.TavolinPage;
            document.getElementById('Text1').value = '150';
            document.getElementById('Option9').click();
            const texts = p.texts();
            const compute = [];
            const handler = [];
            const warm = Math.min(20, n);
            for (let k = 0; k < n + warm; ++k) {
                const t0 = performance.now();
                const r = p.core.ok(texts, 3, 2, 0);
                const t1 = performance.now();
                if (r.refusal || r.warnings.length)
                    throw new Error('unexpected warnings: ' + r.warnings.join(' '));
                const h0 = performance.now();
                await p.command5Click();
                const h1 = performance.now();
                if (k >= warm) {
                    compute.push(t1 - t0);
                    handler.push(h1 - h0);
                }
                if (k % 50 === 0)
                    p.command3Click();
                document.getElementById('Text1').value = '150';
                document.getElementById('Option9').click();
            }
            return { compute, handler, browser: navigator.userAgent.match(/Chrome\/[\d.]+/)[0] };
        }, okRuns);
        await page.context().close();

        console.log('\n' + what + ' (' + engine + '), ' + timings.browser + ', pixel ratio 1');
        line('ready to compute, from the start of navigation', fromNavigation);
        line('ready to compute, from the start of the page script', fromScript);
        line('ready to compute, after the load event', afterLoadEvent);
        line('window built and usable, from the start of navigation', interactive);
        line('OK 150 kVp single-phase: computation (module + result)', timings.compute);
        line('OK 150 kVp single-phase: whole handler (labels, curve)', timings.handler);
    } finally {
        await close();
    }
}

async function main() {
    const single = [path.dirname(singleFile), path.basename(singleFile)];
    await measure('folder', [], webDir, 'index.html', oks);
    await measure('single file', [], single[0], single[1], oks);
    await measure('folder, JIT off', ['--js-flags=--jitless'], webDir, 'index.html', slowOks);
    await measure('single file, JIT off', ['--js-flags=--jitless'], single[0], single[1], slowOks);
}

main().catch((e) => {
    console.error(e);
    process.exit(1);
});
