// The single-file page copied alone into an empty folder and opened from file://: it asks for
// nothing but itself, its styles, icons and scripts are all there, an OK gives tavolin-calc's
// results, and with the JIT off it runs on its packed JavaScript fallback, which must be the
// folder's tavolin-fallback.js byte for byte; and the folder's index.html beside it. The install
// test runs this on the installed files. (The folder's page tests also run on the single file.)
//   node singlefile_test.js SINGLE_FILE WEB_DIR TAVOLIN_CALC
'use strict';
const { execFileSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const { launch, openPage } = require('./browser.js');
const { Checks } = require('./shippedmodule.js');

const [singleFile, webDir, tavolinCalc] = process.argv.slice(2);
if (!tavolinCalc) {
    console.error('usage: node singlefile_test.js SINGLE_FILE WEB_DIR TAVOLIN_CALC');
    process.exit(2);
}
const checks = new Checks();

function cliLabels() {
    const r = JSON.parse(execFileSync(tavolinCalc, ['--json'], { encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'] }));
    return { Label20: r.labels.exposure, Label19: r.labels.air_kerma, Label21: r.labels.water_dose,
        Label17: r.labels.fluence, Label18: r.labels.energy_fluence };
}

async function okAtDefaults(page) {
    await page.click('#Command5');
    await page.waitForFunction(() => document.getElementById('Label20').textContent !== '');
    return page.evaluate(() => Object.fromEntries(['Label20', 'Label19', 'Label21', 'Label17', 'Label18']
        .map((id) => [id, document.getElementById(id).textContent])));
}

// What the page `file` in `dir` shows, with the browser started with `args`.
async function open(dir, file, args, what, engine) {
    const browser = await launch(args);
    try {
        const page = await browser.newPage();
        const requests = [];
        page.on('request', (r) => {
            if (!r.url().startsWith('data:'))
                requests.push(r.url());
        });
        const { errors } = await openPage(page, dir, file);
        const state = await page.evaluate(() => {
            const style = getComputedStyle(document.getElementById('Form2'));
            const icon = document.querySelector('link[rel="icon"]');
            return {
                engine: document.documentElement.dataset.engine,
                styled: [style.width, style.height, style.backgroundColor],
                picture: document.getElementById('Picture1').complete && document.getElementById('Picture1').naturalWidth > 0,
                favicon: icon.href.startsWith('data:image/png;base64,'),
                note: !!document.getElementById('EngineNote'),
            };
        });
        checks.equal(what + ': engine', state.engine, engine);
        checks.equal(what + ': the slower mode noted', state.note, engine === 'javascript');
        checks.equal(what + ': the window styled', state.styled, ['1005px', '751px', 'rgb(239, 239, 239)']);
        checks.equal(what + ': the picture shown', state.picture, true);
        checks.equal(what + ': results of an OK at the defaults', await okAtDefaults(page), cliLabels());
        if (file === 'tavolin.html') {
            checks.equal(what + ': the icon inside', state.favicon, true);
            checks.equal(what + ': files asked for', requests, [require('url').pathToFileURL(path.join(dir, file)).href]);
        }
        checks.equal(what + ': page errors', errors, []);
    } finally {
        await browser.close();
    }
}

async function main() {
    const html = fs.readFileSync(singleFile, 'utf8');
    const packed = html.match(/<script type="application\/gzip" id="tavolin-fallback-packed">([^<]*)<\/script>/);
    checks.equal('the packed fallback is the folder\'s tavolin-fallback.js',
        packed && zlib.gunzipSync(Buffer.from(packed[1], 'base64')).equals(fs.readFileSync(path.join(webDir, 'tavolin-fallback.js'))), true);

    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'tavolin-single-'));
    try {
        fs.copyFileSync(singleFile, path.join(dir, 'tavolin.html'));
        await open(dir, 'tavolin.html', [], 'single file', 'webassembly');
        await open(dir, 'tavolin.html', ['--js-flags=--jitless'], 'single file, JIT off', 'javascript');
    } finally {
        fs.rmSync(dir, { recursive: true, force: true });
    }
    await open(webDir, 'index.html', [], 'folder', 'webassembly');
    checks.finish('single file of ' + Math.round(fs.statSync(singleFile).size / 1024) + ' KiB opened alone, with and without WebAssembly');
}

main().catch((e) => {
    console.error(e);
    process.exit(1);
});
