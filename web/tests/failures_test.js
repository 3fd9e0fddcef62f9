// What the page does when something goes wrong, in Chromium. A refused data file, named unlike
// the good one in use, is never shown in use: the panel, the print record (with the good file's
// SHA-256), what the browser keeps and the results all stay those of the good one (its outputs
// doubled, so that its results are tavolin-calc's with it, twice the shipped table's). A file
// larger than the page can take (a 3 GB Blob made of one shared 1 MB part, so that no test
// machine needs the memory) is refused with the program's message at every file input, never
// with an uncaught rejection. A block the module cannot give (its malloc returning 0) gives the
// memory message and writes nothing at address 0; a fault that stops the module is said, and
// the page then takes no more actions. Every save that fails (the browser refusing the Blob's
// address, the chart giving no picture) says so, naming the file; a report the browser opens
// no window for is saved as a file instead. Through the browser's save dialog, a write or a
// close that fails says so, a cancel says nothing, and a dialog the browser will not show
// leaves the file to the downloads.
//   node failures_test.js WEB_DIR TAVOLIN_CALC
'use strict';
const { execFileSync } = require('child_process');
const crypto = require('crypto');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { launch, openPage } = require('./browser.js');
const { Checks } = require('./shippedmodule.js');

const [webDir, tavolinCalc] = process.argv.slice(2);
if (!tavolinCalc) {
    console.error('usage: node failures_test.js WEB_DIR TAVOLIN_CALC');
    process.exit(2);
}
const checks = new Checks();
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'tavolin-failures-'));
const dataDir = path.dirname(path.resolve(tavolinCalc));
const kResults = ['Label20', 'Label19', 'Label21', 'Label17', 'Label18'];
const kCliKeys = ['exposure', 'air_kerma', 'water_dose', 'fluence', 'energy_fluence'];

// The program's own texts, as its message table gives them.
const kTooLarge = (file) => 'ファイル "' + file + '" は大きすぎるため、このブラウザでは読み込めません（3,000,000,000 バイト。' +
    '読み込めるのは 2,147,483,647 バイトまでです）。使っているデータとファイルはそのままです。';
const kOutOfMemory = 'メモリが足りないため、この操作を中止しました（1,500,000 バイトを確保できませんでした）。' +
    '使っているデータと結果は操作の前のままです。';
const kStopped = '計算モジュールが途中で止まりました（RuntimeError: unreachable）。表示中の結果は信用せず、ページを読み込み直してください。';
const kSaveFailed = (file, reason) => '"' + file + '" を保存できませんでした（' + reason + '）。';

const results = (page) => page.evaluate((ids) => ids.map((id) => document.getElementById(id).textContent), kResults);
const settled = (page) => page.waitForFunction(() => !window.TavolinPage.busy);
const inUse = (page) => page.textContent('#DataFile-Output-InUse');

// The next warning's text, once it is up, dismissed with its OK; null when none comes.
async function nextWarning(page, shownBefore) {
    try {
        await page.waitForFunction((n) => Number(document.getElementById('Warning').dataset.shown || 0) > n &&
            document.getElementById('Warning').open, shownBefore, { timeout: 5000 });
    } catch (e) {
        return null;
    }
    const text = await page.textContent('#Warning-Text');
    await page.click('#Warning-OK');
    await settled(page);
    return text;
}

const shown = (page) => page.evaluate(() => Number(document.getElementById('Warning').dataset.shown || 0));

// Results of tavolin-calc at the defaults with the data files of `dir`.
function cliLabels(dir) {
    const r = JSON.parse(execFileSync(tavolinCalc, ['--json', '--data-dir', dir], { encoding: 'utf8' }));
    return kCliKeys.map((k) => r.labels[k]);
}

async function okAtDefaults(page) {
    await page.click('#Command5');
    await settled(page);
    return results(page);
}

async function refusedFileNotInUse(browser) {
    // my-tube.op: the shipped table with every output doubled, filtrations as they are.
    const own = path.join(scratch, 'own');
    fs.mkdirSync(own);
    fs.copyFileSync(path.join(dataDir, 'Mus2018.dat'), path.join(own, 'Mus2018.dat'));
    const lines = fs.readFileSync(path.join(dataDir, 'default-output.op'), 'utf8').split('\n');
    const doubled = lines.map((line, k) => (k < 2 || line === '' ? line : line.split(',').map((v, m, all) =>
        (m < all.length - 2 ? (2 * Number(v)).toExponential(4) : v)).join(',')));
    fs.writeFileSync(path.join(own, 'default-output.op'), doubled.join('\n'));
    const myTube = path.join(scratch, 'my-tube.op');
    fs.copyFileSync(path.join(own, 'default-output.op'), myTube);
    const broken = path.join(scratch, 'broken.op');
    fs.writeFileSync(broken, doubled.join('\n').replace(/^([^\n]*\n[^\n]*\n)[^,]*/, '$1abc'));

    const { page, errors } = await openPage(await browser.newPage(), webDir);
    const shipped = await okAtDefaults(page);
    checks.equal('shipped table: results as tavolin-calc', shipped, cliLabels(dataDir));
    // The shipped table saved with Windows line ends is still the typical table, not one's own.
    const tipOfShipped = await page.getAttribute('#Option5', 'title');
    const crlf = path.join(scratch, 'crlf.op');
    fs.writeFileSync(crlf, fs.readFileSync(path.join(dataDir, 'default-output.op'), 'utf8').replace(/\r?\n/g, '\r\n'));
    await page.setInputFiles('#DataFile-Output', crlf);
    await page.waitForFunction(() => document.getElementById('DataFile-Output-InUse').textContent.startsWith('crlf.op'));
    checks.equal('crlf.op: 平均\'s tip calls it the shipped table', await page.getAttribute('#Option5', 'title'),
        tipOfShipped.replace('default-output.op', 'crlf.op'));
    await page.setInputFiles('#DataFile-Output', myTube);
    await page.waitForFunction(() => document.getElementById('DataFile-Output-InUse').textContent.startsWith('my-tube.op'));
    const ofOwn = await okAtDefaults(page);
    checks.equal('own table: results as tavolin-calc with it', ofOwn, cliLabels(own));
    const ratio = Number(ofOwn[0]) / Number(shipped[0]);
    if (!(Math.abs(ratio - 2) <= 0.01))
        checks.fail('own table: exposure ' + ofOwn[0] + ' over the shipped ' + shipped[0] + ' is ' + ratio + ', expected 2 within 0.01');
    const panel = await inUse(page);

    const before = await shown(page);
    await page.setInputFiles('#DataFile-Output', broken);
    const refusal = await nextWarning(page, before);
    checks.equal('broken.op refused with the loader\'s message naming it', refusal !== null && refusal.includes('"broken.op"') &&
        refusal.includes('abc'), true);
    checks.equal('after broken.op: the panel names my-tube.op', await inUse(page), panel);
    checks.equal('after broken.op: the shipped button', await page.isDisabled('#DataFile-Shipped'), false);
    checks.equal('after broken.op: results still of my-tube.op', await okAtDefaults(page), ofOwn);
    checks.equal('after broken.op: 平均\'s tip names my-tube.op', (await page.getAttribute('#Option5', 'title')).includes('my-tube.op'), true);
    const sheet = await page.evaluate(() => {
        window.TavolinPrint.writeSheet();
        return document.getElementById('PrintSheet').textContent;
    });
    const sha = crypto.createHash('sha256').update(fs.readFileSync(myTube)).digest('hex');
    checks.equal('after broken.op: the print record names my-tube.op by its SHA-256',
        [sheet.includes(panel + 'SHA-256 ' + sha), sheet.includes('broken.op')], [true, false]);
    const stored = await page.evaluate(() => JSON.parse(localStorage.getItem('tavolin.page.v1')).files.output.name);
    checks.equal('after broken.op: the browser keeps my-tube.op', stored, 'my-tube.op');
    const view = await page.evaluate(() => window.TavolinPage.core.beamQuality().view.DataFilesText);
    checks.equal('after broken.op: the beam quality names my-tube.op, not broken.op',
        [view.includes('my-tube.op'), view.includes('broken.op')], [true, false]);
    checks.equal('page errors (refused file)', errors, []);
    await page.context().close();
}

// A file of 3,000,000,000 bytes without the memory: one 1 MB part, 3000 times.
async function pickHugeFile(page, input, name) {
    await page.evaluate(([id, fileName]) => {
        const part = new Blob([new Uint8Array(1000000)]);
        const transfer = new DataTransfer();
        transfer.items.add(new File(new Array(3000).fill(part), fileName));
        const e = document.getElementById(id);
        e.files = transfer.files;
        e.dispatchEvent(new Event('change', { bubbles: true }));
    }, [input, name]);
}

async function tooLargeAndMemory(browser) {
    const { page, errors } = await openPage(await browser.newPage(), webDir);
    const rejections = [];
    page.on('pageerror', (e) => rejections.push(e.message));
    const ofShipped = await okAtDefaults(page);
    const panel = await inUse(page);

    for (const [input, name] of [['DataFile-Output', 'huge.op'], ['DataFile-Attenuation', 'huge.dat'],
        ['ImportSpectrum-File', 'huge.csv'], ['Room-Exams', 'huge-exams.csv']]) {
        const before = await shown(page);
        await pickHugeFile(page, input, name);
        checks.equal(input + ': a 3 GB file refused with the program\'s message', await nextWarning(page, before), kTooLarge(name));
        checks.equal(input + ': the panel as it was', await inUse(page), panel);
        checks.equal(input + ': the results as they were', await results(page), ofShipped);
    }

    // The module's malloc gives nothing for 1 MB or more: the memory message, nothing written at
    // address 0, everything as it was, and the page works on once there is memory again.
    const big = path.join(scratch, 'big-tube.op');
    fs.writeFileSync(big, Buffer.alloc(1500000, 0x20));
    const lowMemory = await page.evaluate(() => {
        const core = window.TavolinPage.core;
        const real = core.x;
        window.realExports = real;
        core.x = Object.assign({}, real, { tavolin_alloc: (n) => (n >= 1000000 ? 0 : real.tavolin_alloc(n)) });
        const zero = Array.from(new Uint8Array(real.memory.buffer, 0, 64));
        let thrown = null;
        try {
            core.put(new Uint8Array(1000000).fill(0xab));
        } catch (e) {
            thrown = e.name;
        }
        window.zeroBefore = zero;
        return thrown;
    });
    checks.equal('put of a block malloc cannot give throws', lowMemory, 'ModuleMemoryError');
    const before = await shown(page);
    await page.setInputFiles('#DataFile-Output', big);
    checks.equal('a file malloc cannot take: the memory message', await nextWarning(page, before), kOutOfMemory);
    checks.equal('nothing written at address 0', await page.evaluate(() =>
        JSON.stringify(Array.from(new Uint8Array(window.realExports.memory.buffer, 0, 64))) === JSON.stringify(window.zeroBefore)), true);
    checks.equal('after the memory message: the panel as it was', await inUse(page), panel);
    // The same from the exam table, which computes outside the window's actions.
    const bigExams = path.join(scratch, 'big-exams.csv');
    fs.writeFileSync(bigExams, Buffer.alloc(1500000, 0x20));
    const beforeExams = await shown(page);
    await page.setInputFiles('#Room-Exams', bigExams);
    checks.equal('an exam file malloc cannot take: the memory message', await nextWarning(page, beforeExams), kOutOfMemory);
    await page.evaluate(() => { window.TavolinPage.core.x = window.realExports; });
    checks.equal('after the memory message: an OK as before', await okAtDefaults(page), ofShipped);

    // A trap in the module (as its abort on memory it cannot give is): said, and no more actions.
    await page.evaluate(() => {
        const core = window.TavolinPage.core;
        core.x = Object.assign({}, core.x, { tavolin_click: () => { throw new WebAssembly.RuntimeError('unreachable'); } });
    });
    const beforeStop = await shown(page);
    await page.click('#Command3');
    checks.equal('a module stopped part way: said', await nextWarning(page, beforeStop), kStopped);
    await page.evaluate(() => { window.TavolinPage.core.x = window.realExports; });
    await page.click('#Command5');
    checks.equal('after the module stopped: no more warnings', await shown(page), beforeStop + 1);
    checks.equal('no uncaught errors or rejections', [errors, rejections], [[], []]);
    await page.context().close();
}

async function failedSaves(browser) {
    const { page, errors } = await openPage(await browser.newPage(), webDir);
    await okAtDefaults(page);
    const examFile = path.join(scratch, 'exams.csv');
    fs.writeFileSync(examFile, 'name,kv,mas,al,cu,rectifier,fsd,fdd,thickness,field_w,field_h,hvl1\n胸部正面,120,3.2,1,0.1,1,,180,20,35,43,\n');
    await page.setInputFiles('#Room-Exams', examFile);
    await page.waitForFunction(() => !document.getElementById('Room-SaveCsv').disabled);
    await page.fill('#Qa-Hvl', '60:2.4,100:4.2');
    await page.click('#Qa-Compare');
    await page.waitForFunction(() => !document.getElementById('Qa-SaveCsv').disabled);
    const extension = await page.evaluate(() => window.TavolinPage.core.spectrumFormats()[0].extension);

    let downloads = 0;
    page.on('download', () => ++downloads);
    await page.evaluate(() => {
        window.realCreateObjectURL = URL.createObjectURL;
        URL.createObjectURL = () => { throw new DOMException('refused by the test', 'SecurityError'); };
    });
    const reason = 'SecurityError: refused by the test';
    for (const [button, file] of [['SaveCsv', 'spectrum.csv'], ['SaveImage', 'spectrum.png'], ['ExportSpectrum', 'spectrum.' + extension],
        ['Room-SaveCsv', 'exams-入射表面線量.csv'], ['Qa-SaveCsv', 'qa.csv']]) {
        const before = await shown(page);
        await page.click('#' + button);
        checks.equal(button + ': a refused save says so', await nextWarning(page, before), kSaveFailed(file, reason));
    }
    await page.evaluate(() => {
        URL.createObjectURL = window.realCreateObjectURL;
        HTMLCanvasElement.prototype.toBlob = function (callback) { setTimeout(() => callback(null), 0); };
    });
    const before = await shown(page);
    await page.click('#SaveImage');
    checks.equal('SaveImage: a chart that gives no picture says so', await nextWarning(page, before),
        kSaveFailed('spectrum.png', 'the chart gave no PNG picture'));
    checks.equal('no download from a failed save', downloads, 0);

    // No window for the report (a blocked pop-up): the report saved as a file.
    await page.evaluate(() => { window.open = () => null; });
    const [report] = await Promise.all([page.waitForEvent('download'), page.click('#Room-OpenReport')]);
    checks.equal('report without a window: saved as', report.suggestedFilename(), 'exams-報告.html');
    const html = fs.readFileSync(await report.path(), 'utf8');
    checks.equal('report without a window: the report', html.startsWith('<!DOCTYPE html>') && html.includes('胸部正面'), true);
    checks.equal('page errors (saves)', errors, []);
    await page.context().close();
}

// The browser's save dialog (the File System Access API), played by the test: each pick in
// turn gives a file, the user's cancel, or the browser's refusal to show the dialog now.
function saveDialog() {
    window.picks = [];
    window.pickerCalls = [];
    window.showSaveFilePicker = async (options) => {
        window.pickerCalls.push(options);
        const pick = window.picks.shift();
        if (pick.refuse)
            throw new DOMException(pick.refuse === 'AbortError' ? 'The user aborted a request.' : 'not now', pick.refuse);
        const file = { name: pick.name, text: null, closed: false, aborted: false };
        pick.file = file;
        return {
            name: pick.name,
            createWritable: async () => ({
                write: async (blob) => {
                    if (pick.fail === 'write')
                        throw new DOMException('the disk is full', 'QuotaExceededError');
                    // As the bytes are, the byte-order mark kept.
                    file.text = new TextDecoder('utf-8', { ignoreBOM: true }).decode(await blob.arrayBuffer());
                },
                close: async () => {
                    if (pick.fail === 'close')
                        throw new DOMException('the file could not be replaced', 'InvalidStateError');
                    file.closed = true;
                },
                abort: async () => { file.aborted = true; },
            }),
        };
    };
}

async function savesThroughTheDialog(browser) {
    const fresh = await browser.newPage();
    await fresh.context().addInitScript(saveDialog);
    const { page, errors } = await openPage(fresh, webDir);
    await okAtDefaults(page);
    let downloads = 0;
    page.on('download', () => ++downloads);
    const csv = '\uFEFF' + await page.evaluate(() => window.TavolinPage.core.spectrumCsv());
    const cases = [
        // pick, expected message (null for none), the file as the dialog's writer holds it
        [{ name: 'mine.csv' }, null, { name: 'mine.csv', text: csv, closed: true, aborted: false }],
        [{ name: 'full.csv', fail: 'write' }, kSaveFailed('full.csv', 'QuotaExceededError: the disk is full'),
            { name: 'full.csv', text: null, closed: false, aborted: true }],
        [{ name: 'late.csv', fail: 'close' }, kSaveFailed('late.csv', 'InvalidStateError: the file could not be replaced'),
            { name: 'late.csv', text: csv, closed: false, aborted: false }],
        [{ refuse: 'AbortError' }, null, undefined],
    ];
    for (const [pick, message, file] of cases) {
        const what = 'save dialog ' + JSON.stringify(pick);
        await page.evaluate((p) => { window.picks.push(p); window.lastPick = p; }, pick);
        const before = await shown(page);
        await page.click('#SaveCsv');
        await page.waitForFunction(() => window.picks.length === 0);
        checks.equal(what + ': message', message === null ? (await page.waitForTimeout(300), await shown(page)) - before
            : await nextWarning(page, before), message === null ? 0 : message);
        await settled(page);
        // The text compared as a whole, and said only by its length.
        const written = await page.evaluate(() => window.lastPick.file);
        const brief = (f) => (f ? { ...f, text: f.text === null ? null : f.text.length + ' characters' + (f.text === csv ? ', the CSV' : '') } : f);
        checks.equal(what + ': the file written', brief(written), brief(file));
    }
    checks.equal('save dialog: suggested name and type', await page.evaluate(() =>
        [window.pickerCalls[0].suggestedName, window.pickerCalls[0].types]), ['spectrum.csv', [{ accept: { 'text/csv': ['.csv'] } }]]);
    checks.equal('save dialog: nothing downloaded', downloads, 0);
    // The dialog refused by the browser: the downloads, with the same file.
    await page.evaluate(() => window.picks.push({ refuse: 'SecurityError' }));
    const [download] = await Promise.all([page.waitForEvent('download'), page.click('#SaveCsv')]);
    checks.equal('save dialog refused: downloaded instead', [download.suggestedFilename(), fs.readFileSync(await download.path(), 'utf8')],
        ['spectrum.csv', csv]);
    checks.equal('page errors (save dialog)', errors, []);
    await page.context().close();
}

async function main() {
    const browser = await launch();
    try {
        await refusedFileNotInUse(browser);
        await tooLargeAndMemory(browser);
        await failedSaves(browser);
        await savesThroughTheDialog(browser);
    } finally {
        await browser.close();
        fs.rmSync(scratch, { recursive: true, force: true });
    }
    checks.finish('refused files, files too large, memory, a stopped module and failed saves');
}

main().catch((e) => {
    console.error(e);
    process.exit(1);
});
