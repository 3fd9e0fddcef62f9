// The module's entrance dose against the command line's exam table, row by row, and against
// the backscatter factor of the fit's check values: the same OK, distance, field and HVL1 give
// the same shown figures.
//   node entrancedose_test.js WEB_DIR TAVOLIN_CALC
'use strict';
const { execFileSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { loadShippedModule, Checks } = require('./shippedmodule.js');

const [webDir, tavolinCalc] = process.argv.slice(2);
if (!tavolinCalc) {
    console.error('usage: node entrancedose_test.js WEB_DIR TAVOLIN_CALC');
    process.exit(2);
}

const rows = [
    // kv, mas, al, rectifier, fsd, fdd, thickness, field_w, field_h, hvl1
    ['80', '20', '1', '1', '80', '', '', '20', '20', '3.01'],
    ['120', '3.2', '1', '2', '', '180', '20', '35', '43', ''],
    ['60', '10', '0', '3', '100', '', '', '4', '4', ''],
    ['90', '40', '1', '1', '', '', '', '20', '20', ''],
];

(async () => {
    const checks = new Checks();
    const { calc } = await loadShippedModule(webDir);
    const fields = calc.patientFields();
    checks.equal('input keys', fields.inputs.map((f) => f.key),
        ['fsd', 'fdd', 'thickness', 'field_w', 'field_h', 'field_at', 'hvl1']);

    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'tavolin-dose-'));
    const csv = ['name,kv,mas,al,rectifier,fsd,fdd,thickness,field_w,field_h,hvl1']
        .concat(rows.map((r, k) => ['row' + k].concat(r).join(','))).join('\n') + '\n';
    fs.writeFileSync(path.join(dir, 'exams.csv'), csv);
    let out;
    try {
        out = execFileSync(tavolinCalc, ['--exams', path.join(dir, 'exams.csv')],
            { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] });
    } catch (e) {
        out = e.stdout;  // status 3: the last row has no distance
    }
    fs.rmSync(dir, { recursive: true });
    const lines = out.trim().split('\r\n');
    const header = lines[0].split(',');

    rows.forEach((r, k) => {
        const [kv, mas, al, rectifier] = r;
        const texts = { Text1: kv, Text2: '2.5', Text3: al, Text4: '0', Text5: '12', Text6: mas };
        const ok = calc.ok(texts, Number(rectifier), 2, 0);
        const d = calc.entranceDose(ok, Number(rectifier), 2, [r[4], r[5], r[6], r[7], r[8], '', r[9]]);
        const cli = Object.fromEntries(lines[k + 1].split(',').map((v, c) => [header[c], v]));
        if (cli.error) {
            checks.equal('row ' + k + ' refused', d.rows.length, 0);
            checks.equal('row ' + k + ' refusal', d.refusal, cli.error);
            return;
        }
        checks.equal('row ' + k + ' refusal', d.refusal, null);
        for (const row of d.rows) {
            const value = Number(cli[row.key]);
            const shown = parseFloat(row.value);
            // Within half a unit of the last digit shown.
            const digits = /^-?\d*\.?(\d*)/.exec(row.value)[1].length;
            if (!(Math.abs(shown - value) <= 0.5001 * Math.pow(10, -digits)))
                checks.fail('row ' + k + ' ' + row.key + ': shown ' + row.value + ', tavolin-calc ' + value);
        }
    });
    const first = calc.entranceDose(calc.ok({ Text1: '80', Text2: '2.5', Text3: '0', Text4: '0', Text5: '12', Text6: '1' }, 1, 2, 0),
        1, 2, ['100', '', '', '20', '20', '', '3.01']);
    checks.equal('B(80 kV, 3.01 mm Al, 20 cm)', first.rows.find((r) => r.key === 'backscatter').value, '1.382');
    checks.finish('entrance dose: ' + rows.length + ' exams against tavolin-calc');
})().catch((e) => {
    console.error(e);
    process.exit(1);
});
