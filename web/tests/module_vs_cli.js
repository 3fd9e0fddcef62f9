// The WebAssembly module against the native command line over a grid of cases: every
// rectifier, the limits of the voltage and the inherent filtration, filters, measured values in
// every unit, refusals and texts a user might type. Warnings, corrected texts and labels must be
// identical, every number within 1e-12 relative.
//   node module_vs_cli.js WEB_DIR TAVOLIN_CALC
'use strict';
const { execFileSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { loadShippedModule, Checks } = require('./shippedmodule.js');

const [webDir, tavolinCalc] = process.argv.slice(2);
if (require.main === module && !tavolinCalc) {
    console.error('usage: node module_vs_cli.js WEB_DIR TAVOLIN_CALC');
    process.exit(2);
}

const kTolerance = 1e-12;

// A small deterministic generator, so that a failure can be run again.
function generator(seed) {
    let s = seed >>> 0;
    return (list) => {
        s = (Math.imul(s, 1664525) + 1013904223) >>> 0;
        return list[s % list.length];
    };
}

function csvField(text) {
    return /[",\n\r]/.test(text) ? '"' + text.replace(/"/g, '""') + '"' : text;
}

function cases() {
    const rows = [];
    const add = (kv, angle, inherent, al, cu, mas, rectifier, measured = '', unit = 'C/kg') =>
        rows.push({ kv, angle, inherent, al, cu, mas, rectifier, measured, unit });

    // The limits and their neighbours, for every rectifier.
    for (const rectifier of ['1', '2', '3']) {
        for (const kv of ['30', '30.5', '31', '40', '60', '80', '100', '120', '149.9', '150', '150.5', '200', '0', '-5', '', 'abc'])
            add(kv, '12', '2.5', '0', '0', '1', rectifier);
        for (const inherent of ['1', '0.99', '0', '', '-2', '1.5', '4'])
            add('100', '12', inherent, '0', '0', '1', rectifier);
        add('200', '12', '0.5', '0', '0', '1', rectifier);  // both warnings, voltage first
        add('10', '12', '', '0', '0', '1', rectifier);
    }
    // Refusals: no cotangent, filters that absorb everything or grow past double range.
    add('100', '0', '2.5', '0', '0', '1', '1');
    add('100', '180', '2.5', '0', '0', '1', '2');
    add('100', 'abc', '2.5', '0', '0', '1', '3');
    add('100', '12', '2.5', '-2000', '0', '1', '1');
    add('100', '12', '2.5', '0', '500', '1', '1');
    add('100', '12', '2.5', '0', '-100', '1', '3');
    add('150', '12', '2.5', '0', '0', '1e308', '1');
    // Measured values in every unit, accepted or falling back to the output table.
    for (const [measured, unit] of [
        ['2.58E-04', 'C/kg'], ['25.8e-5', 'C/kg'], ['0.000258', 'C/kg'], ['1', 'R'], ['0.00876426', 'Gy'],
        ['0', 'C/kg'], ['-1', 'R'], ['abc', 'Gy'], [' 1 5', 'R'], ['１．５', 'C/kg'], ['1e400', 'C/kg'],
    ])
        add('80', '12', '2.5', '1', '0', '2', '2', measured, unit);
    // Texts as users type them: blanks inside, full-width digits, trailing letters, commas.
    add('1 00', '1 2', '2 .5', '0', '0', '1', '1');
    add('１２０', '１２', '２．５', '０', '０．１', '５', '3');
    add('\u3000100', '12', '2.5', '1mm', '0', '1', '2');
    add('80kV', '12deg', '2.5mm', '', '', '', '1');
    add('1,20', '12', '2,5', '0', '0', '1', '1');
    add('+90', '+45', '+3', '+1', '+0.1', '+2', '3');
    add('9e1', '1.2E1', '25e-1', '0', '0', '1E0', '2');
    add('100', '12', '2.5', '0', '0', '-1', '1');
    add('100', '90', '2.5', '0', '0', '1', '1');
    add('100', '1', '2.5', '0', '0', '1', '1');
    add('100', '89', '2.5', '0', '0', '1', '3');

    // A seeded mixture of everything above, for the interactions.
    const pick = generator(20240521);
    const kvs = ['35', '45', '50', '57.5', '69.9', '70', '75', '90', '99.99', '110', '125', '133.3', '140', '150', '151', '20'];
    const angles = ['6', '8', '10', '12', '15', '17.5', '20', '30', '45', '60', '90'];
    const inherents = ['1', '1.5', '2', '2.5', '3', '3.5', '0.8'];
    const als = ['0', '0.5', '1', '2', '3', '5', '10', '-0.5'];
    const cus = ['0', '0', '0.05', '0.1', '0.2', '0.3', '0.5', '1'];
    const mass = ['1', '0.5', '2', '10', '32', '100', '0.01'];
    const measureds = [['', 'C/kg'], ['', 'C/kg'], ['3.1e-5', 'C/kg'], ['0.12', 'R'], ['0.0021', 'Gy'], ['0', 'Gy']];
    for (let k = 0; k < 320; ++k) {
        const [measured, unit] = pick(measureds);
        add(pick(kvs), pick(angles), pick(inherents), pick(als), pick(cus), pick(mass), pick(['1', '2', '3']), measured, unit);
    }
    return rows;
}

function relativeDifference(a, b) {
    if (a === b)
        return 0;
    return Math.abs(a - b) / Math.max(Math.abs(a), Math.abs(b));
}

async function main() {
    const rows = cases();
    const columns = ['kv', 'angle', 'inherent', 'al', 'cu', 'mas', 'rectifier', 'measured', 'unit'];
    const csv = [columns.join(',')].concat(rows.map((r) => columns.map((c) => csvField(r[c])).join(','))).join('\n') + '\n';
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'tavolin-web-'));
    const csvFile = path.join(dir, 'cases.csv');
    fs.writeFileSync(csvFile, csv);
    let output;
    try {
        output = execFileSync(tavolinCalc, ['--batch', csvFile, '--json'], { encoding: 'utf8', maxBuffer: 1 << 28 });
    } catch (e) {
        // Status 3: some rows were refused, which the grid means to include.
        if (e.status !== 3)
            throw e;
        output = e.stdout;
    } finally {
        fs.rmSync(dir, { recursive: true, force: true });
    }
    const expected = output.trim().split('\n').map((line) => JSON.parse(line));

    const { calc } = await loadShippedModule(webDir);
    const checks = new Checks();
    checks.equal('rows computed by the command line', expected.length, rows.length);
    let worst = { diff: 0, what: '' };
    let refused = 0;
    let warned = 0;
    const number = (what, got, want) => {
        if (want === null || got === null || got === undefined) {
            checks.equal(what, got === undefined ? null : got, want);
            return;
        }
        const d = relativeDifference(got, want);
        if (d > worst.diff)
            worst = { diff: d, what };
        if (!(d <= kTolerance))
            checks.fail(what + ': got ' + got + ', expected ' + want + ' (relative difference ' + d + ')');
    };

    for (const e of expected) {
        const where = 'row ' + e.row + ' ' + JSON.stringify(e.inputs);
        const i = e.inputs;
        // The command line's rule: a measured value that is not accepted leaves the output table.
        let source = 2;
        let exposureAt1m = 0;
        if (i.measured !== null) {
            const v = calc.measuredExposure(i.measured, i.unit);
            if (v !== null) {
                source = 1;
                exposureAt1m = v;
            }
        }
        const texts = { Text1: i.kv, Text2: i.inherent, Text3: i.al, Text4: i.cu, Text5: i.angle, Text6: i.mas };
        const r = calc.ok(texts, i.rectifier, source, exposureAt1m);

        // The command line gives each message with its code and both texts; the page shows the
        // Japanese.
        checks.equal(where + ' warnings', r.warnings, e.warnings.map((w) => w.ja));
        checks.equal(where + ' refusal', r.refusal, e.error === null ? null : e.error.ja);
        if (r.warnings.length)
            ++warned;
        if (e.error !== null) {
            ++refused;
            continue;
        }
        checks.equal(where + ' exposure source', source, e.exposure_source);
        checks.equal(where + ' corrected texts', { kv: r.texts.Text1, inherent: r.texts.Text2 }, e.corrected_texts);
        checks.equal(where + ' result keys', Object.keys(r.labels).sort(), Object.keys(e.labels).sort());
        for (const key of Object.keys(e.labels)) {
            checks.equal(where + ' ' + key + ' label', r.labels[key], e.labels[key]);
            number(where + ' ' + key, r.quantities[key], e[key]);
        }
        number(where + ' exposure_at_1m', r.exposure_at_1m, e.exposure_at_1m);
        number(where + ' filter_correction', r.filter_correction, e.filter_correction);
        number(where + ' spectrum_peak', r.spectrum_peak, e.spectrum_peak);
        for (const key of ['hvl1_mm_al', 'hvl2_mm_al', 'homogeneity', 'mean_energy_kev', 'effective_energy_kev'])
            number(where + ' ' + key, r.beam_quality ? r.beam_quality[key] : null, e[key]);
        checks.equal(where + ' spectrum length', r.spectrum.length, e.spectrum.length);
        for (let k = 0; k < e.spectrum.length; ++k)
            number(where + ' spectrum[' + k + ']', r.spectrum[k], e.spectrum[k]);
    }
    if (refused < 5 || warned < 20)
        checks.fail('the grid should hold refusals and warnings: ' + refused + ' refused, ' + warned + ' warned');
    checks.finish(expected.length + ' cases (' + refused + ' refused, ' + warned + ' with warnings); ' +
        'largest relative difference ' + worst.diff.toExponential(2) + (worst.what ? ' (' + worst.what + ')' : ''));
}

// The grid is also run through the module translated to JavaScript (fallback_test.js).
module.exports = { cases };

if (require.main === module) {
    main().catch((e) => {
        console.error(e);
        process.exit(1);
    });
}
