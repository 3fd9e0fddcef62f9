// The paper record, printed to PDF by headless Chromium (A4, the page's own print style): one
// page holding the inputs, the rectifier, the exposure source with its value, the five results
// with units, the beam quality, the data files in use with their SHA-256, the version, the date
// and the chart, checked against tavolin-calc's JSON for the same OK: once with a measured
// exposure and the shipped files, once on a user's output table. The text is read back with
// pdftotext, the page drawn with pdftoppm (the chart's red curve must be on it).
//   node print_test.js WEB_DIR TAVOLIN_CALC [--keep DIR]
'use strict';
const { execFileSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { launch, openPage } = require('./browser.js');
const { Checks } = require('./shippedmodule.js');

const args = process.argv.slice(2);
const [webDir, tavolinCalc] = args;
const keep = args.indexOf('--keep') >= 0 ? args[args.indexOf('--keep') + 1] : null;
if (!tavolinCalc) {
    console.error('usage: node print_test.js WEB_DIR TAVOLIN_CALC [--keep DIR]');
    process.exit(2);
}
const checks = new Checks();
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'tavolin-print-'));
const dataDir = path.dirname(path.resolve(tavolinCalc));

function calc(options, dir) {
    const argv = ['--json'].concat(dir ? ['--data-dir', dir] : []);
    for (const [k, v] of Object.entries(options))
        argv.push('--' + k + '=' + v);
    return JSON.parse(execFileSync(tavolinCalc, argv, { encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'] }));
}

// The red pixels of a PPM that pdftoppm wrote.
function redPixels(ppmFile) {
    const data = fs.readFileSync(ppmFile);
    const header = data.toString('latin1', 0, 64).match(/^P6\s+(\d+)\s+(\d+)\s+255\s/);
    if (!header)
        throw new Error(ppmFile + ' is not a PPM');
    let red = 0;
    for (let k = header[0].length; k + 2 < data.length; k += 3)
        if (data[k] > 200 && data[k + 1] < 90 && data[k + 2] < 90)
            ++red;
    return red;
}

// Prints the page to PDF and gives its page count, its text (blanks squeezed) and the red
// pixels of its first page.
async function print(page, name) {
    const pdf = path.join(scratch, name + '.pdf');
    await page.pdf({ path: pdf, format: 'A4', preferCSSPageSize: true, printBackground: true });
    const pages = Number(execFileSync('pdfinfo', [pdf], { encoding: 'utf8' }).match(/^Pages:\s+(\d+)/m)[1]);
    const text = execFileSync('pdftotext', ['-layout', pdf, '-'], { encoding: 'utf8' }).replace(/[ \t]+/g, ' ');
    execFileSync('pdftoppm', ['-r', '50', '-f', '1', '-l', '1', pdf, path.join(scratch, name)]);
    const ppm = fs.readdirSync(scratch).find((f) => f.startsWith(name + '-') && f.endsWith('.ppm'));
    if (keep) {
        fs.mkdirSync(keep, { recursive: true });
        fs.copyFileSync(pdf, path.join(keep, name + '.pdf'));
        execFileSync('pdftoppm', ['-r', '80', '-png', '-f', '1', '-l', '1', pdf, path.join(keep, name)]);
    }
    return { pages, text, red: redPixels(path.join(scratch, ppm)) };
}

function checkRecord(what, printed, expected, lines) {
    checks.equal(what + ': pages', printed.pages, 1);
    for (const line of lines)
        if (!printed.text.includes(line))
            checks.fail(what + ': the record lacks "' + line + '"');
    if (!(printed.red > 150))
        checks.fail(what + ': no chart curve on the page (' + printed.red + ' red pixels)');
    const today = new Date();
    const date = today.getFullYear() + '-' + String(today.getMonth() + 1).padStart(2, '0') + '-' + String(today.getDate()).padStart(2, '0');
    if (!printed.text.includes('印刷日時 ' + date))
        checks.fail(what + ': no date ' + date);
    // The heading and the footer name the program's edition.
    for (const words of ['計算記録', '（ブラウザ版）'])
        if (!printed.text.includes(words))
            checks.fail(what + ': the record lacks "' + words + '"');
    // The five results with their units, and the beam quality, as tavolin-calc gives them.
    const units = { exposure: 'C/kg', air_kerma: 'Gy', water_dose: 'Gy', fluence: 'cm^-2', energy_fluence: 'J/cm^2' };
    for (const [key, unit] of Object.entries(units))
        if (!printed.text.includes(expected.labels[key] + ' ' + unit))
            checks.fail(what + ': the record lacks ' + key + ' "' + expected.labels[key] + ' ' + unit + '"');
    for (const [caption, value] of [['第1半価層 (HVL1)', expected.hvl1_mm_al.toFixed(3) + ' mm Al'],
        ['第2半価層 (HVL2)', expected.hvl2_mm_al.toFixed(3) + ' mm Al'], ['平均エネルギー', expected.mean_energy_kev.toFixed(2) + ' keV']])
        if (!printed.text.includes(caption + ' ' + value))
            checks.fail(what + ': the record lacks "' + caption + ' ' + value + '"');
    if (!printed.text.includes('Tavolin ' + expected.version))
        checks.fail(what + ': no version ' + expected.version);
}

async function pressOk(page) {
    await page.click('#Command5');
    await page.waitForFunction(() => !window.TavolinPage.busy && document.getElementById('Label20').textContent !== '');
}

async function main() {
    const browser = await launch();
    try {
        const { page, errors } = await openPage(await browser.newPage(), webDir);

        // Before any OK: the files and the version, no results.
        const empty = await print(page, 'empty');
        checks.equal('before an OK: pages', empty.pages, 1);
        checks.equal('before an OK: no results', /グラフにスペクトルがありません/.test(empty.text), true);

        // Single-phase 80 kV with a measured 1 R, the shipped files.
        await page.fill('#Text1', '80');
        await page.click('#Option9');
        await page.click('#Option4');
        await page.click('#Form9-Option2');
        await page.fill('#Form9-Text1', '1');
        await page.click('#Form9-Command1');
        await pressOk(page);
        const measured = calc({ kv: '80', rectifier: '3', measured: '1', unit: 'R' });
        const shipped = measured.data_files;
        checkRecord('measured 1 R', await print(page, 'measured'), measured, [
            'Ｘ線管電圧 80 kV', 'ターゲット角度 12 degree', '固有ろ過（Al当量） 2.5 mmAl eq.', 'アルミ付加フィルタ 0 mm',
            '銅付加フィルタ 0 mm', '管電流・時間 積 1 mAs', '整流方式 単相全波', '実測値を直接入力 (1 R)',
            'Mus2018.dat（同梱） SHA-256 ' + shipped['Mus2018.dat'].sha256,
            'default-output.op（同梱） SHA-256 ' + shipped['default-output.op'].sha256,
        ]);

        // A user's output table (every output doubled), the table as the source.
        const userDir = path.join(scratch, 'user');
        fs.mkdirSync(userDir);
        fs.copyFileSync(path.join(dataDir, 'Mus2018.dat'), path.join(userDir, 'Mus2018.dat'));
        const lines = fs.readFileSync(path.join(dataDir, 'default-output.op'), 'utf8').split('\n');
        for (let k = 2; k <= 4; ++k) {
            const f = lines[k].split(',');
            lines[k] = f.map((v, i) => (i < f.length - 2 ? String(2 * Number(v)) : v)).join(',');
        }
        fs.writeFileSync(path.join(userDir, 'default-output.op'), lines.join('\n'));
        await page.setInputFiles('#DataFile-Output', path.join(userDir, 'default-output.op'));
        await page.waitForFunction(() => /読み込んだ/.test(document.getElementById('DataFile-Output-InUse').textContent));
        await page.click('#Option5');
        await page.fill('#Text4', '0.1');
        await pressOk(page);
        const user = calc({ kv: '80', cu: '0.1', rectifier: '3' }, userDir);
        checkRecord('user table', await print(page, 'user'), user, [
            'Ｘ線管電圧 80 kV', '銅付加フィルタ 0.1 mm', '整流方式 単相全波', '平均的出力データを利用',
            'Mus2018.dat（同梱） SHA-256 ' + user.data_files['Mus2018.dat'].sha256,
            'default-output.op（読み込んだファイル） SHA-256 ' + user.data_files['default-output.op'].sha256,
        ]);
        checks.equal('page errors', errors, []);
        // The sheet is for paper only.
        checks.equal('the sheet on screen', await page.evaluate(() => getComputedStyle(document.getElementById('PrintSheet')).display), 'none');
    } finally {
        await browser.close();
        fs.rmSync(scratch, { recursive: true, force: true });
    }
    checks.finish('printed records checked');
}

main().catch((e) => {
    console.error(e);
    process.exit(1);
});
