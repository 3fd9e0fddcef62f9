// The page remembers, in Chromium: the boxes, the rectifier, a measured exposure and a data file
// of one's own come back on the next visit (the same browser profile), and an OK then gives
// what tavolin-calc gives for them; the button forgets everything and the page starts with
// the shipped files and the defaults; a stored file that no longer loads is dropped with a
// message, the shipped one in use.
//   node storage_test.js WEB_DIR TAVOLIN_CALC
'use strict';
const { execFileSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { launch, openPage } = require('./browser.js');
const { Checks } = require('./shippedmodule.js');

const [webDir, tavolinCalc] = process.argv.slice(2);
if (!tavolinCalc) {
    console.error('usage: node storage_test.js WEB_DIR TAVOLIN_CALC');
    process.exit(2);
}
const checks = new Checks();
const dataDir = path.dirname(path.resolve(tavolinCalc));
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'tavolin-storage-'));
const kKey = 'tavolin.page.v1';

function calcLabels(options, dir) {
    const argv = ['--json'].concat(dir ? ['--data-dir', dir] : []);
    for (const [k, v] of Object.entries(options))
        argv.push('--' + k + '=' + v);
    const r = JSON.parse(execFileSync(tavolinCalc, argv, { encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'] }));
    return [r.labels.exposure, r.labels.air_kerma, r.labels.water_dose, r.labels.fluence, r.labels.energy_fluence];
}

async function state(page) {
    return page.evaluate(() => {
        const $ = (id) => document.getElementById(id);
        return {
            boxes: ['Text1', 'Text2', 'Text3', 'Text4', 'Text5', 'Text6'].map((id) => $(id).value),
            checked: ['Option7', 'Option8', 'Option9', 'Option4', 'Option5'].filter((id) => $(id).checked),
            output: $('DataFile-Output-InUse').textContent,
            dialogOpen: $('Form9').open,
        };
    });
}

async function labels(page) {
    return page.evaluate(() => ['Label20', 'Label19', 'Label21', 'Label17', 'Label18'].map((id) => document.getElementById(id).textContent));
}

async function pressOk(page) {
    await page.click('#Command5');
    await page.waitForFunction(() => !window.TavolinPage.busy && document.getElementById('Label20').textContent !== '');
}

// Opens the page in this context and waits until what was stored has been done again.
async function visit(context) {
    const { page } = await openPage(await context.newPage(), webDir);
    await page.waitForFunction(() => document.documentElement.dataset.restored !== undefined);
    checks.equal('stored state restored', await page.evaluate(() => document.documentElement.dataset.restored), 'true');
    return page;
}

async function main() {
    // A user's output table: every output doubled.
    const userDir = path.join(scratch, 'user');
    fs.mkdirSync(userDir);
    fs.copyFileSync(path.join(dataDir, 'Mus2018.dat'), path.join(userDir, 'Mus2018.dat'));
    const lines = fs.readFileSync(path.join(dataDir, 'default-output.op'), 'utf8').split('\n');
    for (let k = 2; k <= 4; ++k) {
        const f = lines[k].split(',');
        lines[k] = f.map((v, i) => (i < f.length - 2 ? String(2 * Number(v)) : v)).join(',');
    }
    fs.writeFileSync(path.join(userDir, 'default-output.op'), lines.join('\n'));

    const { browser } = await launch();
    try {
        const context = await browser.newContext({ viewport: { width: 1500, height: 1000 } });
        let page = await visit(context);
        const fresh = await state(page);
        await page.setInputFiles('#DataFile-Output', path.join(userDir, 'default-output.op'));
        await page.waitForFunction(() => /読み込んだ/.test(document.getElementById('DataFile-Output-InUse').textContent));
        await page.fill('#Text1', '80');
        await page.fill('#Text4', '0.1');
        await page.click('#Option9');
        await page.click('#Option4');
        await page.click('#Form9-Option2');
        await page.fill('#Form9-Text1', '1');
        await page.click('#Form9-Command1');
        await page.waitForFunction(() => !document.getElementById('Form9').open && !window.TavolinPage.busy);
        const before = await state(page);
        checks.equal('the line of what is kept', await page.textContent('#StoredLine'),
            'このブラウザに保存しています: 入力・整流方式・照射線量の出どころ、データファイル default-output.op（次に開いたときに戻します）');
        await page.close();

        // The next visit: the same inputs, options and table.
        page = await visit(context);
        checks.equal('restored inputs, options and table', await state(page), before);
        checks.equal('the table in use', before.output, 'default-output.op（読み込んだファイル）');
        await pressOk(page);
        checks.equal('results of the measured exposure after the visit', await labels(page),
            calcLabels({ kv: '80', cu: '0.1', rectifier: '3', measured: '1', unit: 'R' }, userDir));
        await page.click('#Option5');
        await pressOk(page);
        checks.equal('results of the stored table after the visit', await labels(page),
            calcLabels({ kv: '80', cu: '0.1', rectifier: '3' }, userDir));
        checks.equal('nothing but the page in storage', await page.evaluate(() => Object.keys(localStorage)), [kKey]);

        // Forgetting: a fresh start with the shipped files, and nothing kept.
        await Promise.all([page.waitForNavigation(), page.click('#ForgetStored')]);
        await page.waitForFunction(() => document.documentElement.dataset.restored !== undefined);
        checks.equal('after forgetting', await state(page), fresh);
        checks.equal('after forgetting: shipped table', fresh.output, 'default-output.op（同梱）');
        checks.equal('after forgetting: storage', await page.evaluate((k) => localStorage.getItem(k), kKey), null);

        // A stored file that no longer loads: the loader's message, then the page's, and the
        // file dropped.
        await page.evaluate((k) => localStorage.setItem(k, JSON.stringify({
            boxes: { Text1: '90', Text2: '2.5', Text3: '0', Text4: '0', Text5: '12', Text6: '1' },
            files: { output: { name: 'old-tube.op', data: btoa('an old table\\nnot,numbers\\n') } },
        })), kKey);
        const broken = await openPage(await context.newPage(), webDir);
        page = broken.page;
        await page.waitForFunction(() => document.getElementById('Warning').open);
        checks.equal('the loader names the stored file', (await page.textContent('#Warning-Text')).includes('old-tube.op'), true);
        await page.click('#Warning-OK');
        await page.waitForFunction(() => document.documentElement.dataset.restored !== undefined);
        checks.equal('the message of the dropped file', await page.textContent('#StoredDropped'),
            '保存していたデータファイル old-tube.op は読み込めなくなっていたため、保存から削除しました。同梱のファイルを使っています。');
        checks.equal('the shipped table after a dropped one', (await state(page)).output, 'default-output.op（同梱）');
        checks.equal('the other settings still restored', (await state(page)).boxes[0], '90');
        checks.equal('the dropped file gone from storage',
            await page.evaluate((k) => JSON.parse(localStorage.getItem(k)).files, kKey), {});
        await context.close();
    } finally {
        await browser.close();
        fs.rmSync(scratch, { recursive: true, force: true });
    }
    checks.finish('remembered, forgotten and dropped');
}

main().catch((e) => {
    console.error(e);
    process.exit(1);
});
