// The files the page gives and takes, in Chromium. The spectrum CSV is UTF-8 with a byte-order
// mark (so that a spreadsheet on Japanese Windows does not take it for Shift_JIS) and still
// reads with pandas.read_csv(path, comment="#") and with the README's numpy recipe, giving
// tavolin-calc's spectrum within 1e-12. A data file loaded after an OK blanks that OK's results,
// curve and extras, as a fresh start has none, and leaves the boxes as they are.
//   node files_test.js WEB_DIR TAVOLIN_CALC
'use strict';
const { execFileSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { launch, openPage } = require('./browser.js');
const { Checks } = require('./shippedmodule.js');

const [webDir, tavolinCalc] = process.argv.slice(2);
if (!tavolinCalc) {
    console.error('usage: node files_test.js WEB_DIR TAVOLIN_CALC');
    process.exit(2);
}
const checks = new Checks();
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'tavolin-files-'));
const dataDir = path.dirname(path.resolve(tavolinCalc));

// The two readers a user would take, as README gives them: the relative fluence column.
const kReaders = `
import json, sys, warnings
import numpy, pandas
path = sys.argv[1]
frame = pandas.read_csv(path, comment="#")
table = numpy.loadtxt(path, delimiter=",", comments=["#", "energy_keV"], encoding="utf-8-sig")
print(json.dumps({"columns": list(frame.columns), "pandas": frame["relative_fluence"].tolist(),
                  "numpy": table[:, 1].tolist(), "energies": table[:, 0].tolist()}))
`;

function readers(file) {
    return JSON.parse(execFileSync('/usr/bin/python3', ['-c', kReaders, file], { encoding: 'utf8' }));
}

function within(what, got, want) {
    checks.equal(what + ': values', got.length, want.length);
    const far = want.map((w, k) => [k, got[k], w]).filter(([, g, w]) => !(Math.abs(g - w) <= 1e-12 * Math.abs(w)));
    if (far.length)
        checks.fail(what + ': ' + far.length + ' values beyond 1e-12, first at ' + far[0][0] + ': got ' + far[0][1] + ', expected ' + far[0][2]);
}

async function main() {
    const native = path.join(scratch, 'native.csv');
    execFileSync(tavolinCalc, ['--kv=90', '--al=2', '--rectifier=2', '--spectrum', native, '--spectrum-comments']);
    const want = readers(native);

    const browser = await launch();
    try {
        const { page, errors } = await openPage(await browser.newPage(), webDir);
        await page.fill('#Text1', '90');
        await page.fill('#Text3', '2');
        await page.click('#Option8');
        await page.click('#Command5');
        await page.waitForFunction(() => !window.TavolinPage.busy && !document.getElementById('SaveCsv').disabled);

        const [download] = await Promise.all([page.waitForEvent('download'), page.click('#SaveCsv')]);
        const saved = path.join(scratch, 'spectrum.csv');
        await download.saveAs(saved);
        const bytes = fs.readFileSync(saved);
        checks.equal('CSV: a UTF-8 byte-order mark first', [...bytes.subarray(0, 3)], [0xef, 0xbb, 0xbf]);
        const text = new TextDecoder('utf-8', { fatal: true }).decode(bytes.subarray(3));
        checks.equal('CSV: the comment lines in Japanese, as UTF-8', text.split('\n')[1], '# kv (Ｘ線管電圧) = 90 kV');
        const got = readers(saved);
        checks.equal('CSV: pandas columns', got.columns, ['energy_keV', 'relative_fluence']);
        within('CSV read by pandas', got.pandas, want.pandas);
        within('CSV read by numpy', got.numpy, want.numpy);
        checks.equal('CSV: energies by numpy', got.energies, want.energies);

        // A new output table after that OK: nothing of the OK stays on screen.
        const boxes = () => page.evaluate(() => ['Text1', 'Text2', 'Text3', 'Text4', 'Text5', 'Text6'].map((id) => document.getElementById(id).value));
        const before = await boxes();
        const userDir = path.join(scratch, 'user');
        fs.mkdirSync(userDir);
        fs.copyFileSync(path.join(dataDir, 'default-output.op'), path.join(userDir, 'my-tube.op'));
        await page.setInputFiles('#DataFile-Output', path.join(userDir, 'my-tube.op'));
        await page.waitForFunction(() => /読み込んだ/.test(document.getElementById('DataFile-Output-InUse').textContent));
        const after = await page.evaluate(() => {
            const canvas = document.getElementById('Picture3');
            const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
            let red = 0;
            for (let k = 0; k < data.length; k += 4)
                if (data[k] === 255 && data[k + 1] === 0 && data[k + 2] === 0)
                    ++red;
            return {
                labels: ['Label20', 'Label19', 'Label21', 'Label17', 'Label18'].map((id) => document.getElementById(id).textContent),
                red,
                extras: ['ShowBeamQuality', 'SaveCsv', 'SaveImage', 'CopyResults'].map((id) => document.getElementById(id).disabled),
            };
        });
        checks.equal('a new table: results blank', after.labels, ['', '', '', '', '']);
        checks.equal('a new table: no curve left', after.red, 0);
        checks.equal('a new table: extras wait for an OK', after.extras, [true, true, true, true]);
        checks.equal('a new table: the boxes stay', await boxes(), before);
        checks.equal('page errors', errors, []);
    } finally {
        await browser.close();
        fs.rmSync(scratch, { recursive: true, force: true });
    }
    checks.finish('CSV read three ways; a new table blanks the results');
}

main().catch((e) => {
    console.error(e);
    process.exit(1);
});
