// The page where WebAssembly is not to be had: Chromium with its JIT off (--js-flags=--jitless
// leaves no WebAssembly object at all), and Chromium whose WebAssembly refuses to compile (as
// under a content policy without wasm-unsafe-eval). Either way the page must start on the
// module translated to JavaScript, say that it runs in the slower mode, and give what the
// module gives bit for bit: the grid of module_vs_cli.js is run through the page's calculation
// and compared, every double by its bits, with the WebAssembly module under Node; one OK
// through the window is compared with tavolin-calc.
//   node fallback_test.js WEB_DIR TAVOLIN_CALC [PAGE_FILE]
'use strict';
const { execFileSync } = require('child_process');
const { launch, openPage } = require('./browser.js');
const { loadShippedModule, Checks } = require('./shippedmodule.js');
const { cases } = require('./module_vs_cli.js');

const [webDir, tavolinCalc, pageFile = 'index.html'] = process.argv.slice(2);
if (!tavolinCalc) {
    console.error('usage: node fallback_test.js WEB_DIR TAVOLIN_CALC [PAGE_FILE]');
    process.exit(2);
}
const checks = new Checks();
const kSlowNote = 'このブラウザでは WebAssembly が使えないため、低速モード（JavaScript）で計算しています。結果は同じです。';

// Runs the grid through a fresh calculation with the shipped files loaded: every row through the
// OK computation, and every eighth row without a measured value also as the window's actions
// (the boxes typed, the rectifier clicked, OK clicked) with the calls they give, the spectrum
// CSV and the beam quality that follow. One text per row holds every double as its 64 bits, so
// that -0, NaN and the last bit all count. Self-contained: the page gets it as source text.
function runGrid(rows, calc) {
    const bits = new DataView(new ArrayBuffer(8));
    const hex = (v) => {
        bits.setFloat64(0, v);
        return bits.getUint32(0).toString(16).padStart(8, '0') + bits.getUint32(4).toString(16).padStart(8, '0');
    };
    const exact = (key, value) => (typeof value === 'number' ? 'f' + hex(value)
        : value instanceof Float64Array ? Array.from(value, hex) : value);
    calc.start('Mus2018.dat（同梱）', 'default-output.op（同梱）', 'default-output.op');
    const out = [];
    let computeMs = 0;
    let computed = 0;
    rows.forEach((row, k) => {
        const texts = { Text1: row.kv, Text2: row.inherent, Text3: row.al, Text4: row.cu, Text5: row.angle, Text6: row.mas };
        // tavolin-calc's rule: a measured value the dialog does not accept leaves the output table.
        const measured = row.measured === '' ? null : calc.measuredExposure(row.measured, row.unit);
        const source = measured === null ? 2 : 1;
        const t0 = performance.now();
        const r = calc.ok(texts, Number(row.rectifier), source, measured === null ? 0 : measured);
        if (!r.refusal) {
            computeMs += performance.now() - t0;
            ++computed;
        }
        let window = null;
        if (k % 8 === 0 && row.measured === '') {
            calc.type(texts);
            const calls = [calc.click(['Option7', 'Option8', 'Option9'][Number(row.rectifier) - 1], ''), calc.click('Command5', '')];
            window = { calls, csv: calc.spectrumCsv(), beamQuality: calc.beamQuality() };
        }
        out.push(JSON.stringify({ measured, r, window }, exact));
    });
    return { out, computeMs, computed };
}

// The calculation of a page without WebAssembly, fresh: the translated module, the shipped files.
function freshFallback() {
    const calc = window.TavolinLoader.fromScalar(window.TavolinScalar);
    const files = window.TavolinEmbedded.files;
    calc.loadAttenuation(window.TavolinCore.decodeBase64(files['Mus2018.dat']), 'Mus2018.dat');
    calc.loadOutput(window.TavolinCore.decodeBase64(files['default-output.op']), 'default-output.op');
    return calc;
}

function tavolinCalcLabels() {
    const r = JSON.parse(execFileSync(tavolinCalc, ['--json'], { encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'] }));
    return { Label20: r.labels.exposure, Label19: r.labels.air_kerma, Label21: r.labels.water_dose,
        Label17: r.labels.fluence, Label18: r.labels.energy_fluence };
}

// The state a page in the slower mode must be in: no WebAssembly in use, the note shown.
async function checkSlowMode(page, what, webAssemblyPresent) {
    const state = await page.evaluate(() => ({
        engine: document.documentElement.dataset.engine,
        webAssembly: typeof WebAssembly,
        note: document.getElementById('EngineNote') ? document.getElementById('EngineNote').textContent : null,
        noteVisible: !!document.getElementById('EngineNote') && document.getElementById('EngineNote').getBoundingClientRect().height > 0,
    }));
    checks.equal(what + ': engine', state.engine, 'javascript');
    checks.equal(what + ': WebAssembly', state.webAssembly, webAssemblyPresent ? 'object' : 'undefined');
    checks.equal(what + ': the note', [state.note, state.noteVisible], [kSlowNote, true]);
}

async function okAtDefaults(page) {
    await page.click('#Command5');
    await page.waitForFunction(() => document.getElementById('Label20').textContent !== '');
    return page.evaluate(() => Object.fromEntries(['Label20', 'Label19', 'Label21', 'Label17', 'Label18']
        .map((id) => [id, document.getElementById(id).textContent])));
}

async function main() {
    const rows = cases();
    const { calc } = await loadShippedModule(webDir);
    const expected = runGrid(rows, calc).out;
    const cliLabels = tavolinCalcLabels();

    const jitless = await launch(['--js-flags=--jitless']);
    let timing;
    try {
        const { page, errors } = await openPage(await jitless.newPage(), webDir, pageFile);
        await checkSlowMode(page, 'JIT off', false);
        checks.equal('JIT off: the page runs the translated module', await page.evaluate(() => window.TavolinPage.core.engine), 'javascript');
        const got = await page.evaluate(([source, fresh, grid]) =>
            new Function('return ' + source)()(grid, new Function('return ' + fresh)()()), [runGrid.toString(), freshFallback.toString(), rows]);
        checks.equal('rows run in the page', got.out.length, expected.length);
        let differing = 0;
        for (let k = 0; k < expected.length; ++k) {
            if (got.out[k] === expected[k] || ++differing > 3)
                continue;
            // Where the two texts part, with some of what comes before.
            let at = 0;
            while (got.out[k][at] === expected[k][at])
                ++at;
            const around = (t) => t.slice(Math.max(0, at - 120), at + 60);
            checks.fail('row ' + (k + 1) + ' ' + JSON.stringify(rows[k]) + ' differs from the WebAssembly module:\n  got      …' +
                around(got.out[k]) + '\n  expected …' + around(expected[k]));
        }
        checks.equal('rows differing from the WebAssembly module', differing, 0);
        checks.equal('results of an OK at the defaults, JIT off', await okAtDefaults(page), cliLabels);
        checks.equal('page errors, JIT off', errors, []);
        timing = got.computeMs / got.computed;
    } finally {
        await jitless.close();
    }

    // WebAssembly present but refusing to compile anything.
    const refusing = await launch();
    try {
        const page = await refusing.newPage();
        await page.addInitScript(() => {
            const refuse = () => {
                throw new WebAssembly.CompileError('WebAssembly.Module(): Wasm code generation disallowed by embedder');
            };
            WebAssembly.Module = refuse;
            WebAssembly.compile = async () => refuse();
            WebAssembly.instantiate = async () => refuse();
        });
        await openPage(page, webDir, pageFile);
        await checkSlowMode(page, 'WebAssembly refused', true);
        checks.equal('results of an OK at the defaults, WebAssembly refused', await okAtDefaults(page), cliLabels);
    } finally {
        await refusing.close();
    }
    checks.finish(rows.length + ' rows, JIT off, identical to the WebAssembly module; ' +
        timing.toFixed(1) + ' ms a computed row without the JIT');
}

main().catch((e) => {
    console.error(e);
    process.exit(1);
});
