// The page's exam table against tavolin-calc --exams on the same files: an exam CSV (one exam
// with a quoted name, one without any distance) and a DRL CSV loaded through the page's file
// inputs give the CSV the command line writes, byte for byte, and the report's table as the
// command line's --report has it; the figures hold together (inverse square from 1 m, times
// the backscatter factor, times the μen ratio, over the DRL), the report names the shipped
// output table by its SHA-256, and the report opens in a window of its own. The QA comparison
// beside it against tavolin-calc --qa.
//   node examtable_test.js WEB_DIR TAVOLIN_CALC DATA_DIR
'use strict';
const { execFileSync } = require('child_process');
const crypto = require('crypto');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { launch, openPage } = require('./browser.js');
const { Checks } = require('./shippedmodule.js');

const [webDir, tavolinCalc, dataDir] = process.argv.slice(2);
if (!dataDir) {
    console.error('usage: node examtable_test.js WEB_DIR TAVOLIN_CALC DATA_DIR');
    process.exit(2);
}

const kExams =
    'name,kv,mas,al,cu,rectifier,fsd,fdd,thickness,field_w,field_h,hvl1\n' +
    '胸部正面,120,3.2,1,0.1,1,,180,20,35,43,\n' +
    '腹部正面,80,20,1,0,1,,100,20,35,43,\n' +
    '"頭部, 正面",75,16,0,0,2,80,,,24,30,2.9\n' +
    '距離なし,90,40,1,0,1,,,,20,20,\n';
const kDrl = 'name,mGy\n胸部正面,0.3\n腹部正面,1.5\n';

function near(checks, what, got, expected, relative) {
    if (!(Math.abs(got - expected) <= relative * Math.abs(expected)))
        checks.fail(what + ': got ' + got + ', expected ' + expected + ' (relative ' + relative + ')');
}

function tbody(html) {
    const m = html.match(/<tbody>([\s\S]*)<\/tbody>/);
    return m ? m[1] : null;
}

(async () => {
    const checks = new Checks();
    const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'tavolin-exams-'));
    const examFile = path.join(scratch, 'exams.csv');
    const drlFile = path.join(scratch, 'drl.csv');
    fs.writeFileSync(examFile, kExams);
    fs.writeFileSync(drlFile, kDrl);
    const cliReport = path.join(scratch, 'cli-report.html');
    let cliCsv;
    try {
        cliCsv = execFileSync(tavolinCalc, ['--exams', examFile, '--drl', drlFile, '--report', cliReport],
            { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] });
        checks.fail('tavolin-calc --exams: status 0 with an exam without a distance');
    } catch (e) {
        checks.equal('tavolin-calc --exams status', e.status, 3);
        cliCsv = e.stdout;
    }

    const browser = await launch();
    try {
        const { page, errors } = await openPage(await browser.newPage(), webDir);
        checks.equal('save disabled before a table', await page.isDisabled('#Room-SaveCsv'), true);
        await page.setInputFiles('#Room-Exams', examFile);
        await page.setInputFiles('#Room-Drl', drlFile);
        await page.waitForFunction(() => !document.getElementById('Room-Report').hidden &&
            document.getElementById('Room-Message').textContent.includes('DRL'));
        const message = await page.textContent('#Room-Message');
        for (const s of ['検査の数: 4', '計算できない検査: 1', 'DRL を超える検査: 1', '5 行目 (距離なし): '])
            checks.equal('message has ' + s, message.includes(s), true);

        const [download] = await Promise.all([page.waitForEvent('download'), page.click('#Room-SaveCsv')]);
        checks.equal('file name', download.suggestedFilename(), 'exams-入射表面線量.csv');
        const saved = fs.readFileSync(await download.path(), 'utf8');
        checks.equal('byte-order mark', saved.charCodeAt(0), 0xfeff);
        // As tavolin-calc --exams writes it: the same records and texts; the figures the same to
        // 1e-12 relative (the module's libm may round a last digit otherwise).
        const records = (csv) => csv.trim().split('\r\n').map((line) =>
            line.match(/("([^"]|"")*"|[^,]*)(,|$)/g).slice(0, -1).map((v) => v.replace(/,$/, '')));
        const pageRecords = records(saved.slice(1));
        const cliRecords = records(cliCsv);
        checks.equal('CSV line ends', saved.slice(1).split('\r\n').length, cliCsv.split('\r\n').length);
        checks.equal('CSV records', pageRecords.length, cliRecords.length);
        checks.equal('CSV header', pageRecords[0], cliRecords[0]);
        pageRecords.forEach((r, k) => r.forEach((got, c) => {
            const expected = (cliRecords[k] || [])[c];
            const what = 'CSV record ' + k + ' ' + cliRecords[0][c];
            if (got !== '' && expected !== '' && Number.isFinite(Number(got)) && Number.isFinite(Number(expected)))
                near(checks, what, Number(got), Number(expected), 1e-12);
            else
                checks.equal(what, got, expected);
        }));

        // The figures of the saved table hold together as the entrance dose is defined.
        const header = pageRecords[0];
        const column = (name) => header.indexOf(name);
        const drlOf = { '胸部正面': 0.3, '腹部正面': 1.5 };
        for (const f of pageRecords.slice(1)) {
            const name = f[0].replace(/^"|"$/g, '');
            if (name === '距離なし') {
                checks.equal('no distance: figures', f[column('esak_mgy')], '');
                checks.equal('no distance: error', f[column('error')].length > 0, true);
                continue;
            }
            const v = (k) => Number(f[column(k)]);
            near(checks, name + ' incident air kerma', v('incident_air_kerma_mgy'),
                v('air_kerma_1m_mgy') * (100 / v('fsd_used')) ** 2, 1e-12);
            near(checks, name + ' ESAK', v('esak_mgy'), v('incident_air_kerma_mgy') * v('backscatter'), 1e-12);
            near(checks, name + ' ESD', v('esd_mgy'), v('esak_mgy') * v('muen_ratio'), 1e-12);
            if (drlOf[name]) {
                near(checks, name + ' DRL ratio', v('drl_ratio'), v('esak_mgy') / drlOf[name], 1e-12);
                checks.equal(name + ' above DRL', f[column('above_drl')], v('esak_mgy') > drlOf[name] ? '1' : '0');
            }
        }
        checks.equal('chest FSD from FDD - thickness', pageRecords[1][column('fsd_used')], '160');

        const shown = await page.frameLocator('#Room-Report').locator('html').evaluate((e) => e.outerHTML);
        checks.equal('report table as tavolin-calc --report writes it', tbody(shown), tbody(fs.readFileSync(cliReport, 'utf8')));
        const sha = crypto.createHash('sha256').update(fs.readFileSync(path.join(dataDir, 'default-output.op')))
            .digest('hex');
        checks.equal('report names the output table by SHA-256', shown.includes('SHA-256 ' + sha), true);
        for (const s of ['exams.csv', 'drl.csv', 'default-output.op（同梱', 'Mus2018.dat', '超過'])
            checks.equal('report names ' + s, shown.includes(s), true);

        const [popup] = await Promise.all([page.waitForEvent('popup'), page.click('#Room-OpenReport')]);
        await popup.waitForLoadState();
        checks.equal('report window title', await popup.title(), '入射表面線量 検査一覧');
        checks.equal('report window table', tbody(await popup.content()), tbody(shown));

        // A DRL list that does not read is refused with the file's name, and nothing is saved.
        fs.writeFileSync(drlFile, 'name,mGy\n胸部正面,-1\n');
        await page.setInputFiles('#Room-Drl', drlFile);
        await page.waitForFunction(() => document.getElementById('Room-Report').hidden);
        checks.equal('bad DRL refused', (await page.textContent('#Room-Message')).startsWith('drl.csv: 2 行目'), true);
        checks.equal('save disabled after a refusal', await page.isDisabled('#Room-SaveCsv'), true);

        // The QA comparison of the rectifier chosen in the main window (three-phase) against
        // tavolin-calc --qa with the same measurements; the model's HVL1 at 100 kV as an OK of
        // the command line gives it, Δ and the ratio as defined.
        await page.check('#Option8');
        // The boxes as the window's QA dialog words them: caption, box (with its first text), unit.
        const qaRows = await page.$$eval('#Qa-Inputs tr', (trs) => trs.map((tr) =>
            [tr.cells[0].textContent, tr.cells[1].querySelector('input').id, tr.cells[1].querySelector('input').value,
                tr.cells[2].textContent]));
        checks.equal('QA boxes', qaRows, [
            ['第1半価層の実測', 'Qa-Hvl', '', 'kV:mmAl, …'],
            ['空気カーマ / mAs の実測', 'Qa-Output', '', 'kV:µGy/mAs, …'],
            ['出力を測った焦点からの距離', 'Qa-Distance', '100', 'cm'],
            ['測定時の総濾過（Al、固有ろ過の欄の意味）', 'Qa-Al', '2.5', 'mmAl'],
            ['測定時の付加銅フィルタ', 'Qa-Cu', '0', 'mmCu'],
            ['ターゲット角度', 'Qa-Angle', '12', 'degree']]);
        await page.fill('#Qa-Hvl', '60:2.4,100:4.2');
        await page.fill('#Qa-Output', '80:150');
        await page.fill('#Qa-Distance', '50');
        await page.click('#Qa-Compare');
        checks.equal('QA message', await page.textContent('#Qa-Message'), '');
        const [qaDownload] = await Promise.all([page.waitForEvent('download'), page.click('#Qa-SaveCsv')]);
        const qaSaved = fs.readFileSync(await qaDownload.path(), 'utf8');
        const qaCli = execFileSync(tavolinCalc, ['--qa', '--rectifier', '2', '--hvl', '60:2.4,100:4.2', '--output', '80:150',
            '--distance', '50', '--inherent', '2.5', '--cu', '0', '--angle', '12'], { encoding: 'utf8' });
        checks.equal('QA CSV as tavolin-calc --qa writes it', qaSaved.slice(1), qaCli);
        const shownQa = await page.$$eval('#Qa-Table tr', (trs) => trs.map((tr) => [...tr.cells].map((c) => c.textContent)));
        checks.equal('QA rows shown', shownQa.length, 4);
        const ok = JSON.parse(execFileSync(tavolinCalc, ['--kv', '100', '--rectifier', '2', '--json'], { encoding: 'utf8' }));
        near(checks, 'model HVL1 at 100 kV', Number(shownQa[2][3]), ok.hvl1_mm_al, 1e-4);
        for (const row of shownQa.slice(1, 3))
            near(checks, 'Δ % at ' + row[1] + ' kV', Number(row[4]), (Number(row[3]) - Number(row[2])) / Number(row[2]) * 100, 1e-3);
        near(checks, 'output ratio', Number(shownQa[3][5]), Number(shownQa[3][2]) / Number(shownQa[3][3]), 1e-3);
        await page.fill('#Qa-Hvl', '60:2,4');
        await page.click('#Qa-Compare');
        checks.equal('QA bad list refused', (await page.textContent('#Qa-Message')).startsWith('第1半価層は'), true);
        checks.equal('QA save disabled after a refusal', await page.isDisabled('#Qa-SaveCsv'), true);
        checks.equal('page errors', errors, []);
    } finally {
        await browser.close();
        fs.rmSync(scratch, { recursive: true });
    }
    checks.finish('exam table and QA comparison in the page against tavolin-calc --exams and --qa');
})().catch((e) => {
    console.error(e);
    process.exit(1);
});
