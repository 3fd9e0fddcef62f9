// The page's spectrum export and import against the command line on the same inputs: the files
// "スペクトルを書き出す…" saves in two formats (different comment syntax, notes before and after
// the data) are the ones tavolin-calc --export writes, line for line but for the lines naming
// where the data files lie, under the format's extension; and an exported file read back with
// "スペクトルを読み込んで重ねる…" is drawn over the chart in blue and gives the beam quality
// tavolin-calc --beam-quality-of gives for it.
//   node spectrumexport_test.js WEB_DIR TAVOLIN_CALC
'use strict';
const { execFileSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { launch, openPage } = require('./browser.js');
const { Checks } = require('./shippedmodule.js');

const [webDir, tavolinCalc] = process.argv.slice(2);
if (!tavolinCalc) {
    console.error('usage: node spectrumexport_test.js WEB_DIR TAVOLIN_CALC');
    process.exit(2);
}

const kBoxes = { Text1: '80', Text2: '2.5', Text3: '1', Text4: '0.1', Text5: '12', Text6: '4' };
const kArgs = ['--kv', '80', '--inherent', '2.5', '--al', '1', '--cu', '0.1', '--angle', '12', '--mas', '4'];
// [format key, extension]
const kFormats = [['egsnrc', 'spectrum'], ['spekpy', 'spk']];

// The lines that must be equal: all but those giving a data file's path, which differ between
// a program on disk and a page.
function comparable(text) {
    return text.split('\n').filter((line) => !/^\s*[#!%:/]*\s*path /.test(line));
}

// Two lines alike: the same words, the numbers the same to 1e-12 relative (the module's libm
// may round a last digit otherwise); the page names a data file as it shows it in use ("…（同梱）").
function same(checks, what, got, expected) {
    if (got === expected)
        return;
    if (/^\S*\s*data file /.test(expected) && got !== undefined && got.startsWith(expected))
        return;
    const number = /[-+]?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?/g;
    const words = (line) => (line || '').replace(number, '#');
    const numbers = (line) => ((line || '').match(number) || []).map(Number);
    if (words(got) !== words(expected))
        return checks.fail(what + ': got "' + got + '", expected "' + expected + '"');
    const g = numbers(got);
    numbers(expected).forEach((e, k) => {
        if (!(Math.abs(g[k] - e) <= 1e-12 * Math.abs(e)))
            checks.fail(what + ': got "' + got + '", expected "' + expected + '" (relative 1e-12)');
    });
}

(async () => {
    const checks = new Checks();
    const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'tavolin-export-'));
    const browser = await launch();
    try {
        const { page, errors } = await openPage(await browser.newPage(), webDir);
        checks.equal('export disabled before an OK', await page.isDisabled('#ExportSpectrum'), true);
        checks.equal('export caption', await page.textContent('#ExportSpectrum'), 'スペクトルを書き出す…');
        checks.equal('import caption', await page.textContent('#ImportSpectrum'), 'スペクトルを読み込んで重ねる…');
        const options = await page.$$eval('#SpectrumFormat option', (os) => os.map((o) => o.value));
        checks.equal('formats offered', options, ['egsnrc', 'mcnp', 'mcnp-lines', 'geant4-user', 'geant4-arb', 'gate',
            'gate-spectrum', 'gate10', 'penelope', 'peneasy', 'topas', 'spekpy']);

        for (const [id, text] of Object.entries(kBoxes))
            await page.fill('#' + id, text);
        await page.click('#Command5');
        await page.waitForFunction(() => !document.getElementById('ExportSpectrum').disabled && !window.TavolinPage.busy);

        const saved = {};
        for (const [key, extension] of kFormats) {
            await page.selectOption('#SpectrumFormat', key);
            const [download] = await Promise.all([page.waitForEvent('download'), page.click('#ExportSpectrum')]);
            checks.equal(key + ' file name', download.suggestedFilename(), 'spectrum.' + extension);
            saved[key] = fs.readFileSync(await download.path(), 'utf8');
            const cliFile = path.join(scratch, 'cli.' + extension);
            execFileSync(tavolinCalc, kArgs.concat(['--export', key, cliFile]), { stdio: 'ignore' });
            const cli = comparable(fs.readFileSync(cliFile, 'utf8'));
            const got = comparable(saved[key]);
            checks.equal(key + ' line count', got.length, cli.length);
            cli.forEach((line, k) => same(checks, key + ' line ' + (k + 1), got[k], line));
            checks.equal(key + ' has data lines', cli.filter((l) => /^\s*[0-9]/.test(l)).length > 100, true);
        }

        // Read back: the SpekPy text as the page saved it.
        const file = path.join(scratch, 'page.spk');
        fs.writeFileSync(file, saved.spekpy);
        await page.setInputFiles('#ImportSpectrum-File', file);
        await page.waitForFunction(() => document.getElementById('BeamQuality').open);
        const cliQuality = execFileSync(tavolinCalc, ['--beam-quality-of', file], { encoding: 'utf8' }).trim().split('\n');
        const ids = ['Hvl1Value', 'Hvl2Value', 'HomogeneityValue', 'MeanEnergyValue', 'EffectiveEnergyValue'];
        for (const [k, id] of ids.entries()) {
            const shown = parseFloat(await page.textContent('#' + id));
            const line = cliQuality[k + 1] || '';
            const expected = parseFloat(line.split(/\s+/)[1]);
            if (!(Math.abs(shown - expected) <= 1e-9 + 1e-3 * Math.abs(expected)))
                checks.fail(id + ': page ' + shown + ', tavolin-calc "' + line + '"');
        }
        // The curves on the chart: the OK's, then the file's in the imported colour, pure blue.
        const curves = await page.evaluate(() => window.TavolinPage.chart.curves.map((c) => c.imported));
        checks.equal('curves', curves, [false, true]);
        const blue = await page.evaluate(() => {
            const canvas = document.getElementById('Picture3');
            const d = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
            let n = 0;
            for (let i = 0; i < d.length; i += 4)
                n += d[i] === 0 && d[i + 1] === 0 && d[i + 2] === 255 ? 1 : 0;
            return n;
        });
        checks.equal('blue pixels drawn', blue > 50, true);

        // A file that is no spectrum: one warning, nothing drawn over the chart.
        const bad = path.join(scratch, 'bad.txt');
        fs.writeFileSync(bad, 'no numbers here\n');
        await page.click('#BeamQuality-Close');
        await page.setInputFiles('#ImportSpectrum-File', bad);
        await page.waitForFunction(() => document.getElementById('Warning').open);
        checks.equal('warning names the file', (await page.textContent('#Warning-Text')).includes('bad.txt'), true);
        await page.click('#Warning-OK');
        checks.equal('curves after a bad file',
            await page.evaluate(() => window.TavolinPage.chart.curves.length), 2);
        checks.equal('page errors', errors, []);
    } finally {
        await browser.close();
        fs.rmSync(scratch, { recursive: true });
    }
    checks.finish('spectrum export and import: ' + kFormats.length + ' formats');
})().catch((e) => {
    console.error(e);
    process.exit(1);
});
