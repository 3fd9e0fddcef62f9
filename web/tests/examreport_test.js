// The exam report of tavolin-calc --exams --report printed to PDF in headless Chromium and read
// back: one A4 landscape page holding every exam with its figures as the CSV gives them, the
// data files and the date; a row above its DRL marked. With --keep DIR the PDF and a PNG of it
// are left there to be looked at.
//   node examreport_test.js TAVOLIN_CALC [--keep DIR]
'use strict';
const { execFileSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { pathToFileURL } = require('url');
const { launch } = require('./browser.js');
const { Checks } = require('./shippedmodule.js');

const args = process.argv.slice(2);
const tavolinCalc = args[0];
const keep = args.indexOf('--keep') >= 0 ? args[args.indexOf('--keep') + 1] : null;
if (!tavolinCalc) {
    console.error('usage: node examreport_test.js TAVOLIN_CALC [--keep DIR]');
    process.exit(2);
}

(async () => {
    const checks = new Checks();
    const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'tavolin-report-'));
    fs.writeFileSync(path.join(scratch, 'exams.csv'),
        'name,kv,mas,al,cu,rectifier,fsd,fdd,thickness,field_w,field_h,hvl1\n' +
        '胸部正面,120,3.2,1,0.1,1,,180,20,35,43,\n' +
        '腹部正面,80,20,1,0,1,,100,20,35,43,\n' +
        '頭部正面,75,16,0,0,2,80,,,24,30,2.9\n');
    fs.writeFileSync(path.join(scratch, 'drl.csv'), 'name,mGy\n胸部正面,0.3\n腹部正面,1.5\n');
    const report = path.join(scratch, 'report.html');
    const csv = execFileSync(tavolinCalc, ['--exams', path.join(scratch, 'exams.csv'), '--drl', path.join(scratch, 'drl.csv'),
        '--report', report, '--date', '2026-12-25'], { encoding: 'utf8' });
    const lines = csv.trim().split('\r\n');
    const header = lines[0].split(',');
    const rows = lines.slice(1).map((l) => Object.fromEntries(l.split(',').map((v, c) => [header[c], v])));

    const browser = await launch();
    try {
        const page = await browser.newPage();
        await page.goto(pathToFileURL(report).href);
        const pdf = path.join(scratch, 'report.pdf');
        await page.pdf({ path: pdf, preferCSSPageSize: true, printBackground: true });
        const info = execFileSync('pdfinfo', [pdf], { encoding: 'utf8' });
        checks.equal('pages', Number(info.match(/^Pages:\s+(\d+)/m)[1]), 1);
        const size = info.match(/^Page size:\s+([\d.]+) x ([\d.]+)/m);
        checks.equal('landscape', Number(size[1]) > Number(size[2]), true);
        const text = execFileSync('pdftotext', ['-layout', pdf, '-'], { encoding: 'utf8' }).replace(/[ \t]+/g, ' ');
        for (const s of ['入射表面線量 検査一覧', '2026-12-25', 'Mus2018.dat', 'default-output.op', 'drl.csv', '超過'])
            if (!text.includes(s))
                checks.fail('the PDF does not say ' + s);
        for (const r of rows) {
            if (!text.includes(r.name))
                checks.fail('the PDF has no row ' + r.name);
            // ESAK as the report formats it (4 significant digits).
            const esak = Number(r.esak_mgy).toPrecision(4).replace(/\.?0+$/, '');
            if (!text.includes(esak))
                checks.fail(r.name + ': ESAK ' + esak + ' not in the PDF');
        }
        // The abdomen is above its DRL, the chest below: one row marked.
        checks.equal('rows above their DRL', (text.match(/超過/g) || []).length, 1);
        checks.equal('abdomen above', rows[1].above_drl, '1');
        if (keep) {
            fs.mkdirSync(keep, { recursive: true });
            fs.copyFileSync(pdf, path.join(keep, 'exam-report.pdf'));
            execFileSync('pdftoppm', ['-r', '80', '-png', '-f', '1', '-l', '1', pdf, path.join(keep, 'exam-report')]);
        }
    } finally {
        await browser.close();
        if (!process.env.TAVOLIN_KEEP_SCRATCH) fs.rmSync(scratch, { recursive: true });
    }
    checks.finish('exam report: ' + rows.length + ' exams printed to PDF');
})().catch((e) => {
    console.error(e);
    process.exit(1);
});
