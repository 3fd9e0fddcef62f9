// The page in a headless Chromium, opened from file:// as a user opens it: OK at the defaults
// and after typing, the warnings and the rewritten boxes, the measured-exposure dialog, reset,
// curves accumulating on the chart, user data files (a good and a broken one), the extras, END
// and the places of the controls. Values are compared with tavolin-calc.
//   node page_test.js WEB_DIR TAVOLIN_CALC [--screenshot PNG]
'use strict';
const { execFileSync, spawnSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { launch, openPage } = require('./browser.js');
const { Checks } = require('./shippedmodule.js');

const args = process.argv.slice(2);
const [webDir, tavolinCalc] = args;
const screenshotAt = args.indexOf('--screenshot') >= 0 ? args[args.indexOf('--screenshot') + 1] : null;
if (!tavolinCalc) {
    console.error('usage: node page_test.js WEB_DIR TAVOLIN_CALC [--screenshot PNG]');
    process.exit(2);
}
const dataDir = path.join(path.dirname(path.resolve(tavolinCalc)));
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'tavolin-page-'));
const checks = new Checks();

// tavolin-calc's result for options given as on its command line.
function calc(options, dir) {
    const argv = ['--json'].concat(dir ? ['--data-dir', dir] : []);
    for (const [k, v] of Object.entries(options))
        argv.push('--' + k + '=' + v);
    // Its warnings on stderr are the page's to check, not this log's.
    return JSON.parse(execFileSync(tavolinCalc, argv, { encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'] }));
}

const kLabelKeys = { Label20: 'exposure', Label19: 'air_kerma', Label21: 'water_dose', Label17: 'fluence', Label18: 'energy_fluence' };

async function labels(page) {
    return page.evaluate((ids) => Object.fromEntries(ids.map((id) => [id, document.getElementById(id).textContent])),
        Object.keys(kLabelKeys));
}

function expectedLabels(result) {
    return Object.fromEntries(Object.entries(kLabelKeys).map(([id, key]) => [id, result.labels[key]]));
}

// The result format, "0.00E+00", written out here from toExponential's rounding of the exact
// value.
function resultText(v) {
    const [mantissa, exponent] = v.toExponential(2).split('e');
    return mantissa + 'E' + (Number(exponent) < 0 ? '-' : '+') + String(Math.abs(Number(exponent))).padStart(2, '0');
}

// An option's tool tip, on the button and on its caption.
async function optionTip(page, id) {
    return page.evaluate((i) => {
        const option = document.getElementById(i);
        return [option.title, option.parentElement.title];
    }, id);
}

function exposureTip(value, origin) {
    const text = '現在の 1 m 照射線量: ' + value + ' C/kg（' + origin + '）';
    return [text, text];
}

function outputTip(name, shipped) {
    const text = '出力データ: ' + name + '\n' + (shipped
        ? '（プログラムに同梱の一般的な出力表です。お使いの X 線管の測定値ではありません）'
        : '（同梱の表ではなく、ご自身の出力表です）');
    return [text, text];
}

// The captions of the layout table as the module has them (the desktop windows take theirs from
// the same table), each on the element of its name in the page that the build wrote: a
// frame's or a dialog's on its caption, an option's after its button, a box's, the chart's and
// the icon's as what a screen reader names them by. Names of no element of the page (a file
// dialog's title, a heading the page makes itself) are left out.
async function testCaptions(page) {
    const { seen, wrong, note } = await page.evaluate(() => {
        const captions = window.TavolinPage.captions;
        const wrong = [];
        const seen = [];
        for (const [name, text] of Object.entries(captions)) {
            const id = name.replace('.', '-');
            const e = document.getElementById(id + '-Caption') || document.getElementById(id);
            if (!e)
                continue;
            seen.push(name);
            let shown = e.textContent;
            if (e instanceof HTMLInputElement)
                shown = e.type === 'radio' ? e.parentElement.textContent : e.getAttribute('aria-label');
            else if (e instanceof HTMLCanvasElement)
                shown = e.getAttribute('aria-label');
            else if (e instanceof HTMLImageElement)
                shown = e.alt;
            // An entry that opens a file dialog ends in "…", as on the desktop's menu.
            if (shown !== text && !(e instanceof HTMLButtonElement && shown === text + '…'))
                wrong.push([name, shown, text]);
        }
        const modelNote = document.getElementById('ModelNote').textContent;
        return { seen, wrong, note: [modelNote === captions['BeamQuality.ModelNote'], modelNote.includes('スペクトルモデル')] };
    });
    checks.equal('captions of the layout table that differ on the page', wrong, []);
    for (const name of ['Frame2', 'Option7', 'Label1(0)', 'Label16', 'Label23', 'Picture3', 'Form9', 'Form9.Option3',
        'Form9.Text1', 'BeamQuality.Heading', 'BeamQuality.Close', 'Hvl1Value', 'SaveCsv'])
        if (!seen.includes(name))
            checks.fail('the caption of ' + name + ' names no element of the page');
    checks.equal('the beam-quality model note is the table\'s', note, [true, true]);
}

async function boxes(page) {
    return page.evaluate(() => Object.fromEntries(['Text1', 'Text2', 'Text3', 'Text4', 'Text5', 'Text6']
        .map((id) => [id, document.getElementById(id).value])));
}

async function checked(page, ids) {
    return page.evaluate((list) => list.filter((id) => document.getElementById(id).checked), ids);
}

async function dialogOpen(page, id) {
    return page.evaluate((d) => document.getElementById(d).open, id);
}

// Clicks OK and dismisses each warning, returning their texts and the box texts seen while
// each one was shown.
async function pressOk(page) {
    const count = () => page.evaluate(() => Number(document.getElementById('Warning').dataset.shown || 0));
    let handled = await count();
    await page.click('#Command5');
    const seen = [];
    for (;;) {
        // The next message may open as soon as the one before closes.
        const shown = await page.waitForFunction((n) => {
            const w = document.getElementById('Warning');
            if (w.open && Number(w.dataset.shown) > n)
                return 'warning';
            return window.TavolinPage.busy ? false : 'done';
        }, handled).then((h) => h.jsonValue());
        if (shown === 'done')
            return seen;
        handled = await count();
        seen.push({ text: await page.textContent('#Warning-Text'), boxes: await boxes(page), labels: await labels(page) });
        await page.click('#Warning-OK');
    }
}

async function setBoxes(page, texts) {
    for (const [id, text] of Object.entries(texts))
        await page.fill('#' + id, text);
}

// The chart's pixels: which are red, and the distinct colours along one row of the plot box.
async function chartPixels(page) {
    return page.evaluate(() => {
        const canvas = document.getElementById('Picture3');
        const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
        const red = [];
        for (let k = 0; k < data.length; k += 4)
            if (data[k] === 255 && data[k + 1] === 0 && data[k + 2] === 0)
                red.push(k / 4);
        // A row halfway between two grid lines, across the plot box: only white, the grid's
        // grey and the frame's black when the lines are crisp.
        const y = Math.round(1000 * canvas.height / 2500);
        const colours = new Set();
        for (let x = Math.round(1000 * canvas.width / 6000); x <= Math.round(5500 * canvas.width / 6000); ++x) {
            const k = 4 * (y * canvas.width + x);
            colours.add(data[k] + ',' + data[k + 1] + ',' + data[k + 2]);
        }
        return { width: canvas.width, height: canvas.height, clientWidth: canvas.clientWidth, red, rowColours: [...colours].sort() };
    });
}

async function testComputation(page) {
    checks.equal('boxes at start-up', await boxes(page), { Text1: '100', Text2: '2.5', Text3: '0', Text4: '0', Text5: '12', Text6: '1' });
    checks.equal('options at start-up', await checked(page, ['Option4', 'Option5', 'Option7', 'Option8', 'Option9']), ['Option5', 'Option7']);
    checks.equal('results at start-up', await labels(page), { Label20: '', Label19: '', Label21: '', Label17: '', Label18: '' });
    checks.equal('focus at start-up', await page.evaluate(() => document.activeElement.id), 'Picture3');
    checks.equal('extras before an OK', await page.isDisabled('#SaveCsv'), true);
    // What the loader and the start say before the module runs is in the page's HTML, with the
    // file's name or the failure filled in; a name the page does not hold comes back as itself.
    checks.equal('texts before the module', await page.evaluate(() => [
        TavolinCore.pageText('Loader.NoModule', { src: 'tavolin-fallback.js' }),
        TavolinCore.pageText('Loader.StartFailed', { reason: 'x < y' }),
        TavolinCore.pageText('No.Such.Text')]),
    ['tavolin-fallback.js に計算モジュールがありません', 'Tavolin を開始できませんでした: x < y', 'No.Such.Text']);
    let pixels = await chartPixels(page);
    checks.equal('red pixels on the empty chart', pixels.red.length, 0);
    checks.equal('colours across the empty plot box', pixels.rowColours, ['0,0,0', '128,128,128', '255,255,255']);

    checks.equal('exposure tip at start-up', await optionTip(page, 'Option4'), exposureTip('0.00E+00', 'まだ値がありません'));
    checks.equal('output tip at start-up', await optionTip(page, 'Option5'), outputTip('default-output.op', true));
    checks.equal('chart tip', await page.getAttribute('#Picture3', 'title'),
        '下のボタンで、スペクトルの CSV 保存、グラフの画像保存、線質の表示ができます');

    checks.equal('warnings of an OK at the defaults', await pressOk(page), []);
    checks.equal('results at the defaults', await labels(page), expectedLabels(calc({})));
    checks.equal('exposure tip after an OK at the defaults', await optionTip(page, 'Option4'),
        exposureTip(resultText(calc({}).exposure_at_1m), '最後の OK で平均的出力データから算出'));
    const first = await chartPixels(page);
    checks.equal('a curve on the chart', first.red.length > 100, true);

    // Typed inputs, the single-phase rectifier.
    await setBoxes(page, { Text1: '80', Text3: '1', Text4: '0.1', Text5: '15', Text6: '20' });
    await page.click('#Option9');
    checks.equal('warnings of typed inputs', await pressOk(page), []);
    checks.equal('results of typed inputs', await labels(page),
        expectedLabels(calc({ kv: '80', al: '1', cu: '0.1', angle: '15', mas: '20', rectifier: '3' })));

    // Curves accumulate: every red pixel of the first curve is still red, and the second
    // curve adds its own.
    const second = await chartPixels(page);
    const redSet = new Set(second.red);
    checks.equal('first curve still on the chart', first.red.filter((p) => !redSet.has(p)).length, 0);
    checks.equal('second curve added', second.red.length > first.red.length, true);

    // 200 kV with 0.5 mm inherent filtration: the voltage warning first, then the filtration's;
    // each box is rewritten once its warning is dismissed, the results come after the last.
    const before = await labels(page);
    await setBoxes(page, { Text1: '200', Text2: '0.5' });
    const seen = await pressOk(page);
    checks.equal('warnings of 200 kV and 0.5 mm', seen.map((s) => s.text), ['最大管電圧は 150 kV です', '最小固有濾過は Al 1.0 mm です']);
    if (seen.length === 2) {
        checks.equal('boxes while the first warning is shown', [seen[0].boxes.Text1, seen[0].boxes.Text2], ['200', '0.5']);
        checks.equal('boxes while the second warning is shown', [seen[1].boxes.Text1, seen[1].boxes.Text2], ['150', '0.5']);
        checks.equal('results while the warnings are shown', seen[1].labels, before);
    }
    const corrected = await boxes(page);
    checks.equal('boxes after the warnings', [corrected.Text1, corrected.Text2], ['150', '1']);
    checks.equal('results after the warnings', await labels(page),
        expectedLabels(calc({ kv: '150', inherent: '1', al: '1', cu: '0.1', angle: '15', mas: '20', rectifier: '3' })));
    checks.equal('Escape dismisses a warning', await page.evaluate(async () => {
        document.getElementById('Text1').value = '10';
        document.getElementById('Command5').click();
        await new Promise((r) => setTimeout(r, 0));
        const open = document.getElementById('Warning').open;
        document.getElementById('Warning').dispatchEvent(new Event('cancel', { cancelable: true }));
        return [open, document.getElementById('Warning').open];
    }), [true, false]);
    await page.waitForFunction(() => !window.TavolinPage.busy);
    checks.equal('box after a warning dismissed with Escape', (await boxes(page)).Text1, '30');

    // A refusal: one warning, blank results, the chart and the state as they were.
    const chartBefore = await chartPixels(page);
    const tipOf30kV = exposureTip(resultText(calc({ kv: '30', inherent: '1', al: '1', cu: '0.1', angle: '15', mas: '20', rectifier: '3' })
        .exposure_at_1m), '最後の OK で平均的出力データから算出');
    await setBoxes(page, { Text1: '100', Text5: '0' });
    const refused = await pressOk(page);
    checks.equal('warnings of a refused OK', refused.map((s) => s.text), [calcRefusal({ angle: '0' })]);
    checks.equal('results after a refusal', await labels(page), { Label20: '', Label19: '', Label21: '', Label17: '', Label18: '' });
    checks.equal('chart after a refusal', (await chartPixels(page)).red.length, chartBefore.red.length);
    checks.equal('exposure tip after a refusal: that of the 30 kV OK', await optionTip(page, 'Option4'), tipOf30kV);

    // Reset: the defaults, the empty chart, the extras off until the next OK.
    await page.click('#Command3');
    checks.equal('boxes after reset', await boxes(page), { Text1: '100', Text2: '2.5', Text3: '0', Text4: '0', Text5: '12', Text6: '1' });
    checks.equal('options after reset', await checked(page, ['Option4', 'Option5', 'Option7', 'Option8', 'Option9']), ['Option5', 'Option7']);
    checks.equal('results after reset', await labels(page), { Label20: '', Label19: '', Label21: '', Label17: '', Label18: '' });
    pixels = await chartPixels(page);
    checks.equal('red pixels after reset', pixels.red.length, 0);
    checks.equal('extras after reset', await page.isDisabled('#SaveCsv'), true);
    checks.equal('exposure tip after reset', await optionTip(page, 'Option4'), tipOf30kV);
}

// The refusal message of tavolin-calc for options given as batch columns.
function calcRefusal(options) {
    const file = path.join(scratch, 'refusal.csv');
    fs.writeFileSync(file, Object.keys(options).join(',') + '\n' + Object.values(options).join(',') + '\n');
    const r = spawnSync(tavolinCalc, ['--batch', file, '--json'], { encoding: 'utf8' });
    return JSON.parse(r.stdout).error.ja;  // the page shows the Japanese text
}

// The loader's message of tavolin-calc for the data files in `dir`, without the program's
// name in front.
function calcDataError(dir) {
    const r = spawnSync(tavolinCalc, ['--data-dir', dir], { encoding: 'utf8' });
    return r.stderr.replace(/^tavolin-calc: /, '').trim();
}

// Drags the dialog by its caption bar off the main window's buttons, as a user would.
async function moveDialogAside(page) {
    const bar = await page.locator('#Form9 .titlebar').boundingBox();
    await page.mouse.move(bar.x + 20, bar.y + 10);
    await page.mouse.down();
    await page.mouse.move(1080, 200, { steps: 4 });
    await page.mouse.up();
    const box = await page.locator('#Form9').boundingBox();
    checks.equal('dialog dragged by its caption', Math.abs(box.x - 1060) <= 2 && Math.abs(box.y - 190) <= 2, true);
}

async function testDialog(page) {
    await page.click('#Option4');
    checks.equal('dialog open', await dialogOpen(page, 'Form9'), true);
    checks.equal('main window option while the dialog is open', await checked(page, ['Option4', 'Option5']), ['Option4']);
    checks.equal('dialog entry and unit when opened', await page.evaluate(() => [
        document.getElementById('Form9-Text1').value, document.getElementById('Form9-Option1').checked,
        document.getElementById('Form9-Label6').textContent, document.activeElement.id]), ['', true, 'C/kg', 'Form9-Command1']);
    await moveDialogAside(page);
    await page.click('#Form9-Option2');
    checks.equal('unit label for R', await page.textContent('#Form9-Label6'), 'R');
    await page.click('#Form9-Text1');
    await page.keyboard.type(' 1 ');
    await page.keyboard.press('Enter');
    checks.equal('Enter moves the focus to OK only', [await page.evaluate(() => document.activeElement.id), await dialogOpen(page, 'Form9')],
        ['Form9-Command1', true]);
    await page.click('#Form9-Command1');
    checks.equal('dialog closed by OK', await dialogOpen(page, 'Form9'), false);
    checks.equal('main window option after an accepted value', await checked(page, ['Option4', 'Option5']), ['Option4']);
    const tipOf1R = exposureTip('2.58E-04', '実測値入力: 1 R');
    checks.equal('exposure tip after " 1 " R accepted', await optionTip(page, 'Option4'), tipOf1R);
    await setBoxes(page, { Text1: '120', Text4: '0.2' });
    await pressOk(page);
    const measured = await labels(page);
    checks.equal('results of 1 R measured', measured, expectedLabels(calc({ kv: '120', cu: '0.2', measured: '1', unit: 'R' })));
    checks.equal('exposure and air kerma of 1 R', [measured.Label20, measured.Label19], ['2.58E-04', '8.76E-03']);
    const [csv] = await Promise.all([page.waitForEvent('download'), page.click('#SaveCsv')]);
    checks.equal('spectrum CSV names the measured entry', fs.readFileSync(await csv.path(), 'utf8').split('\n')
        .filter((l) => l.startsWith('# exposure_source')), ['# exposure_source (焦点から1mの距離の照射線量) = 1 実測値を直接入力 (1 R)']);

    // After a reset the exposure at 1 m stays: with the dialog left open (measured source), OK
    // uses it; the main window stays usable meanwhile.
    await page.click('#Command3');
    await page.click('#Option4');
    await pressOk(page);
    checks.equal('exposure tip after an OK of the measured value and a reset', await optionTip(page, 'Option4'), tipOf1R);
    checks.equal('results with the dialog open after a reset', await labels(page),
        expectedLabels(calc({ measured: '0.000258' })));
    // Cancel returns to the output table.
    await page.click('#Form9-Command2');
    checks.equal('after Cancel', [await dialogOpen(page, 'Form9'), await checked(page, ['Option4', 'Option5'])], [false, ['Option5']]);
    await pressOk(page);
    checks.equal('results after Cancel', await labels(page), expectedLabels(calc({})));
    const tipOfOutput = exposureTip(resultText(calc({}).exposure_at_1m), '最後の OK で平均的出力データから算出');
    checks.equal('exposure tip after an OK of the output table', await optionTip(page, 'Option4'), tipOfOutput);
    // The table's value is the one in force now: an OK on the measured source records the table.
    await page.click('#Option4');
    await pressOk(page);
    const [tableCsv] = await Promise.all([page.waitForEvent('download'), page.click('#SaveCsv')]);
    checks.equal('spectrum CSV after a table OK names the table', fs.readFileSync(await tableCsv.path(), 'utf8').split('\n')
        .filter((l) => l.startsWith('# exposure_source')), ['# exposure_source (焦点から1mの距離の照射線量) = 2 平均的出力データを利用']);
    await page.click('#Form9-Command2');

    // An entry that is not a positive number: the output table again, without a message.
    for (const entry of ['0', '-1', '', 'abc']) {
        await page.click('#Option4');
        await page.fill('#Form9-Text1', entry);
        await page.click('#Form9-Command1');
        checks.equal('after the entry ' + JSON.stringify(entry), [await dialogOpen(page, 'Form9'), await dialogOpen(page, 'Warning'),
            await checked(page, ['Option4', 'Option5'])], [false, false, ['Option5']]);
    }
    checks.equal('exposure tip after refused entries', await optionTip(page, 'Option4'), tipOfOutput);
    // Gy of air kerma.
    await page.click('#Option4');
    await page.click('#Form9-Option3');
    await page.fill('#Form9-Text1', '0.00876426');
    await page.click('#Form9-Command1');
    checks.equal('exposure tip after 0.00876426 Gy accepted', await optionTip(page, 'Option4'),
        exposureTip('2.58E-04', '実測値入力: 0.00876426 Gy'));
    await pressOk(page);
    checks.equal('results of 0.00876426 Gy measured', await labels(page), expectedLabels(calc({ measured: '0.00876426', unit: 'Gy' })));
}

async function testDataFiles(page) {
    // A user's output table with every output doubled: the results double.
    const userDir = path.join(scratch, 'user');
    fs.mkdirSync(userDir);
    fs.copyFileSync(path.join(dataDir, 'Mus2018.dat'), path.join(userDir, 'Mus2018.dat'));
    const lines = fs.readFileSync(path.join(dataDir, 'default-output.op'), 'utf8').split('\n');
    for (let k = 2; k <= 4; ++k) {
        const f = lines[k].split(',');
        lines[k] = f.map((v, i) => (i < f.length - 2 ? String(2 * Number(v)) : v)).join(',');
    }
    fs.writeFileSync(path.join(userDir, 'default-output.op'), lines.join('\n'));
    await page.click('#Command3');
    await page.setInputFiles('#DataFile-Output', path.join(userDir, 'default-output.op'));
    await page.waitForFunction(() => /読み込んだ/.test(document.getElementById('DataFile-Output-InUse').textContent));
    checks.equal('output file in use', await page.textContent('#DataFile-Output-InUse'), 'default-output.op（読み込んだファイル）');
    checks.equal('output tip of the user table', await optionTip(page, 'Option5'), outputTip('default-output.op', false));
    await pressOk(page);
    const doubled = expectedLabels(calc({}, userDir));
    checks.equal('results with the user output table', await labels(page), doubled);
    checks.equal('the user table doubles the exposure', doubled.Label20 !== expectedLabels(calc({})).Label20, true);

    // A broken file: the desktop loader's message, and the table in use stays.
    const brokenDir = path.join(scratch, 'broken');
    fs.mkdirSync(brokenDir);
    fs.copyFileSync(path.join(dataDir, 'Mus2018.dat'), path.join(brokenDir, 'Mus2018.dat'));
    lines[2] = lines[2].replace(',', ',xyz,');
    fs.writeFileSync(path.join(brokenDir, 'default-output.op'), lines.join('\n'));
    const native = calcDataError(brokenDir).split(path.join(brokenDir, 'default-output.op')).join('default-output.op');
    await page.setInputFiles('#DataFile-Output', path.join(brokenDir, 'default-output.op'));
    await page.waitForFunction(() => document.getElementById('Warning').open);
    checks.equal('message of a broken output file', await page.textContent('#Warning-Text'), native);
    checks.equal('the message names line and field', /場所: 3 行目、数値の第 \d+ 項目/.test(native), true);
    await page.click('#Warning-OK');
    checks.equal('output file in use after a broken one', await page.textContent('#DataFile-Output-InUse'), 'default-output.op（読み込んだファイル）');
    checks.equal('output tip after a broken file', await optionTip(page, 'Option5'), outputTip('default-output.op', false));
    await pressOk(page);
    checks.equal('results after a broken file', await labels(page), doubled);
    // The beam quality belongs to the last OK, made with the user's table.
    await page.click('#ShowBeamQuality');
    checks.equal('data files of the beam quality of the user table', await page.evaluate(() => document.getElementById('DataFilesText')?.textContent),
        'データファイル\nMus2018.dat（同梱）\ndefault-output.op（読み込んだファイル）');
    await page.click('#BeamQuality-Close');

    // A broken attenuation file, then the shipped files again.
    fs.writeFileSync(path.join(brokenDir, 'Mus2018.dat'), '1,2,3\n');
    await page.setInputFiles('#DataFile-Attenuation', path.join(brokenDir, 'Mus2018.dat'));
    await page.waitForFunction(() => document.getElementById('Warning').open);
    checks.equal('message of a broken attenuation file names it',
        (await page.textContent('#Warning-Text')).startsWith('データファイル "Mus2018.dat" を読み込めません。'), true);
    await page.click('#Warning-OK');
    checks.equal('attenuation file in use after a broken one', await page.textContent('#DataFile-Attenuation-InUse'), 'Mus2018.dat（同梱）');
    await page.click('#DataFile-Shipped');
    checks.equal('output file in use after going back', await page.textContent('#DataFile-Output-InUse'), 'default-output.op（同梱）');
    checks.equal('output tip after going back', await optionTip(page, 'Option5'), outputTip('default-output.op', true));
    // Files loaded after an OK blank its results and empty the chart, as a fresh start has none.
    checks.equal('results after the shipped files are loaded again', await labels(page),
        { Label20: '', Label19: '', Label21: '', Label17: '', Label18: '' });
    checks.equal('beam quality after the shipped files are loaded again', await page.isDisabled('#ShowBeamQuality'), true);
    // The shipped table under another name is still the shipped table.
    const copyOfShipped = path.join(scratch, 'shipped-copy.op');
    fs.copyFileSync(path.join(dataDir, 'default-output.op'), copyOfShipped);
    await page.setInputFiles('#DataFile-Output', copyOfShipped);
    await page.waitForFunction(() => /shipped-copy/.test(document.getElementById('DataFile-Output-InUse').textContent));
    checks.equal('output tip of a copy of the shipped table', await optionTip(page, 'Option5'), outputTip('shipped-copy.op', true));
    await page.click('#DataFile-Shipped');
    await pressOk(page);
    checks.equal('results with the shipped files again', await labels(page), expectedLabels(calc({})));
}

async function testExtras(page) {
    await page.click('#Command3');
    await setBoxes(page, { Text1: '90', Text3: '2' });
    await page.click('#Option8');
    await pressOk(page);
    const expected = calc({ kv: '90', al: '2', rectifier: '2' });

    // The boxes and the rectifier changed after the OK: the beam quality still names that OK.
    await setBoxes(page, { Text1: '50' });
    await page.click('#Option9');
    await page.click('#ShowBeamQuality');
    checks.equal('beam quality: the OK, the data files and the model note', await page.evaluate(() =>
        ['ConditionsText', 'DataFilesText', 'ModelNote'].map((id) => [document.getElementById(id)?.hidden, document.getElementById(id)?.textContent])),
    [[false, '計算条件\nＸ線管電圧 90 kV\nターゲット角度 12 degree\n固有ろ過（Al当量） 2.5 mmAl eq.\nアルミ付加フィルタ 2 mm\n' +
        '銅付加フィルタ 0 mm\n管電流・時間 積 1 mAs\n整流方式 三相12'],
    [false, 'データファイル\nMus2018.dat（同梱）\ndefault-output.op（同梱）'],
    [false, await page.evaluate(() => window.TavolinPage.captions['BeamQuality.ModelNote'])]]);
    checks.equal('beam quality', await page.evaluate(() => ['Hvl1Value', 'Hvl2Value', 'HomogeneityValue', 'MeanEnergyValue', 'EffectiveEnergyValue']
        .map((id) => document.getElementById(id).textContent)),
    [expected.hvl1_mm_al.toFixed(3), expected.hvl2_mm_al.toFixed(3), expected.homogeneity.toFixed(3),
        expected.mean_energy_kev.toFixed(2), expected.effective_energy_kev.toFixed(2)]);
    await page.click('#BeamQuality-Close');

    const csvFile = path.join(scratch, 'native.csv');
    execFileSync(tavolinCalc, ['--kv=90', '--al=2', '--rectifier=2', '--spectrum', csvFile, '--spectrum-comments']);
    const [csvDownload] = await Promise.all([page.waitForEvent('download'), page.click('#SaveCsv')]);
    checks.equal('spectrum CSV file name', csvDownload.suggestedFilename(), 'spectrum.csv');
    // The module's numbers agree with the native ones to rounding, not bit for bit: the text
    // around the numbers must be the same, the numbers within 1e-12.
    const number = /-?\d+(?:\.\d+)?(?:[eE][-+]?\d+)?/g;
    // The page's file is UTF-8 with a byte-order mark, for spreadsheets on Japanese Windows;
    // after it, the same text.
    const raw = fs.readFileSync(await csvDownload.path());
    checks.equal('spectrum CSV starts with a UTF-8 byte-order mark', [...raw.subarray(0, 3)], [0xef, 0xbb, 0xbf]);
    const got = raw.subarray(3).toString('utf8');
    const want = fs.readFileSync(csvFile, 'utf8');
    checks.equal('spectrum CSV starts with comment lines', want.startsWith('# Tavolin '), true);
    checks.equal('spectrum CSV text around the numbers', got.replace(number, '#'), want.replace(number, '#'));
    const gotNumbers = got.match(number).map(Number);
    const far = want.match(number).map(Number).filter((w, k) => !(Math.abs(gotNumbers[k] - w) <= 1e-12 * Math.abs(w)));
    checks.equal('spectrum CSV numbers beyond 1e-12 of the native ones', far, []);

    const [pngDownload] = await Promise.all([page.waitForEvent('download'), page.click('#SaveImage')]);
    const png = fs.readFileSync(await pngDownload.path());
    const size = await page.evaluate(() => [document.getElementById('Picture3').width, document.getElementById('Picture3').height]);
    checks.equal('chart PNG', [png.subarray(1, 4).toString(), png.readUInt32BE(16), png.readUInt32BE(20)], ['PNG', size[0], size[1]]);

    const copied = await page.evaluate(() => new Promise((resolve) => {
        document.addEventListener('copy', (e) => resolve(e.clipboardData.getData('text/plain')), { once: true });
        document.getElementById('CopyResults').click();
    }));
    const order = ['exposure', 'air_kerma', 'water_dose', 'fluence', 'energy_fluence'];
    const tsv = '照射線量 [C/kg]\t空気カーマ [Gy]\t水吸収線量 [Gy]\tフルエンス [cm^-2]\tエネルギーフルエンス [J/cm^2]\n' +
        order.map((k) => expected.labels[k]).join('\t') + '\n';
    checks.equal('copied results', copied, tsv);
    checks.equal('Ctrl+C: results, unless a text box or a dialog has a selection', await ctrlCCases(page), {
        chart: [tsv], 'text box, no selection': [tsv], 'text box with a selection': ['(its own)'], 'beam quality text selected': ['(its own)'],
    });
}

// What each Ctrl+C put on the clipboard: the text the page set, or "(its own)" for a copy the
// browser made of the selection.
async function ctrlCCases(page) {
    await page.evaluate(() => {
        window.copies = [];
        window.addEventListener('copy', (e) => window.copies.push(e.defaultPrevented ? e.clipboardData.getData('text/plain') : '(its own)'));
    });
    const press = async () => {
        await page.evaluate(() => { window.copies = []; });
        await page.keyboard.press('Control+C');
        return page.evaluate(() => window.copies);
    };
    const cases = {};
    await page.focus('#Picture3');
    cases.chart = await press();
    await page.click('#Text1');
    await page.evaluate(() => document.getElementById('Text1').setSelectionRange(1, 1));
    cases['text box, no selection'] = await press();
    await page.evaluate(() => document.getElementById('Text1').select());
    cases['text box with a selection'] = await press();
    await page.click('#ShowBeamQuality');
    await page.evaluate(() => getSelection().selectAllChildren(document.getElementById('Hvl1Value')));
    cases['beam quality text selected'] = await press();
    await page.click('#BeamQuality-Close');
    return cases;
}

// The places of the controls in the window: boxes within 3 px of twips / 15 from the client area.
async function testLayout(page) {
    const places = {
        Label22: [840, 840, 5055, 4695], Frame2: [1320, 1440, 4215, 855], Frame1: [840, 5760, 5055, 1575],
        Picture3: [6600, 840, 7575, 5895], Command5: [6600, 6840, 5415, 615], Command3: [12600, 6840, 1575, 615],
        Picture1: [9240, 10680, 480, 480], Command2: [13560, 10680, 1095, 465],
        Text5: [3480, 2400, 975, 420], Text2: [3480, 2880, 975, 390], Text3: [3480, 3360, 975, 405],
        Text4: [3480, 3840, 975, 405], Text1: [3480, 4320, 975, 405], Text6: [3480, 4800, 975, 405],
        Label20: [1080, 9960, 2175, 495], Label19: [3720, 9960, 2175, 495], Label21: [6360, 9960, 2175, 495],
        Label17: [9000, 9960, 2175, 495], Label18: [11640, 9960, 2175, 495],
        // Options inside their frames: the frame's place plus the option's.
        'Option7 label': [1320 + 240, 1440 + 360, 1335, 255], 'Option8 label': [1320 + 1440, 1440 + 360, 1215, 255],
        'Option9 label': [1320 + 2760, 1440 + 360, 1335, 255], 'Option4 label': [840 + 480, 5760 + 480, 2895, 360],
        'Option5 label': [840 + 480, 5760 + 1080, 3975, 300],
        Line1: [840, 7800, 13335, 15],
        // Labels sized to their text: only the top-left corner.
        Label11: [600, 240], Label23: [2040, 8040], Label12: [1320, 8760], Label24: [11640, 8520], Label30: [10245, 9360],
        'Label1(0)': [1560, 2520], Label16: [4500, 4920], Label80: [840 + 3360, 5760 + 480], Label35: [11280, 9960],
    };
    const rects = await page.evaluate((names) => {
        const origin = document.getElementById('Form2').getBoundingClientRect();
        return Object.fromEntries(names.map((name) => {
            const [id, part] = name.split(' ');
            let e = document.getElementById(id);
            if (part === 'label')
                e = e.parentElement;
            const r = e.getBoundingClientRect();
            return [name, [r.left - origin.left, r.top - origin.top, r.width, r.height]];
        }));
    }, Object.keys(places));
    let worst = 0;
    for (const [name, twips] of Object.entries(places)) {
        const want = twips.map((t) => Math.round(t / 15));
        const got = rects[name];
        for (let k = 0; k < want.length; ++k) {
            const d = Math.abs(got[k] - want[k]);
            worst = Math.max(worst, d);
            if (d > 3)
                checks.fail('place of ' + name + ': ' + got.map((v) => v.toFixed(1)).join(',') + ' px, expected ' + want.join(','));
        }
    }
    const form = await page.evaluate(() => {
        const r = document.getElementById('Form2').getBoundingClientRect();
        return [r.width, r.height];
    });
    checks.equal('client area of the window', form, [1005, 751]);
    return worst;
}

async function testHighDpi(newPage) {
    const page = await newPage({ deviceScaleFactor: 2 });
    await openPage(page, webDir);
    const empty = await chartPixels(page);
    checks.equal('chart at pixel ratio 2: device pixels', [empty.width, empty.height], [2 * 501, 2 * 389]);
    checks.equal('chart at pixel ratio 2: crisp grid', empty.rowColours, ['0,0,0', '128,128,128', '255,255,255']);
    await pressOk(page);
    checks.equal('chart at pixel ratio 2: a curve', (await chartPixels(page)).red.length > 200, true);
    await page.context().close();
}

async function testEnd(page) {
    await page.click('#Option4');
    await page.click('#Command2');
    checks.equal('after END', await page.evaluate(() => [document.getElementById('Form2').hidden, document.getElementById('Ended').hidden,
        document.getElementById('Form9').open]), [true, false, false]);
}

async function main() {
    const { newPage, close } = await launch();
    try {
        const page = await newPage();
        const { errors } = await openPage(page, webDir);
        const worst = await testLayout(page);
        await testCaptions(page);
        await testComputation(page);
        await testDialog(page);
        await testDataFiles(page);
        await testExtras(page);
        if (screenshotAt) {
            await page.click('#Command3');
            await pressOk(page);
            await page.locator('#Form2').screenshot({ path: screenshotAt });
        }
        await testEnd(page);
        await testHighDpi(newPage);
        checks.equal('errors on the page', errors, []);
        checks.finish('page checks done; controls within ' + worst.toFixed(1) + ' px of their places');
    } finally {
        await close();
        fs.rmSync(scratch, { recursive: true, force: true });
    }
}

main().catch((e) => {
    console.error(e);
    process.exit(1);
});
