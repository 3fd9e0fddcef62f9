// The text-to-number rule in the WebAssembly module against the native build, bit for bit:
// the module's standard library reads decimal text with another routine than the native one.
// The texts are a table of cases at the edges of double precision and of the rule, the fuzzing
// seeds of the rule (whole files), and every line of the computation seeds (box texts).
//   node textnumber.js WEB_DIR NATIVE_HELPER CORPUS_DIR
'use strict';
const { execFileSync } = require('child_process');
const fs = require('fs');
const path = require('path');
const { loadShippedModule, Checks } = require('./shippedmodule.js');

const [webDir, helper, corpusDir] = process.argv.slice(2);
if (!corpusDir) {
    console.error('usage: node textnumber.js WEB_DIR NATIVE_HELPER CORPUS_DIR');
    process.exit(2);
}

const kCases = [
    '', ' ', 'abc', '0', '-0', '+0', '0.0', '-0.0e5', '100', ' 100', '1 5', '1\t5', '12abc', '.5', '5.', '.',
    '-.5e-3', '+', '-', 'e5', '1e', '1e+', '1e-', '1E5x', '1.5.5', '--1', '+-1', '1e5e5', '0x1p3', 'inf', 'nan',
    '2.58E-04', '25.8e-5', '0.000258', '0.00876426', '3.14159', '33.97', '1.602e-16',
    // The edges of double range: the largest finite value, just past it, the smallest normal
    // and subnormal values, a halfway case between them and zero, and values that vanish.
    '1.7976931348623157e308', '1.7976931348623158e308', '1.7976931348623159e308', '1e309', '-1e309', '1e400',
    '2.2250738585072014e-308', '2.2250738585072011e-308', '4.9406564584124654e-324', '4.9e-324',
    '2.4703282292062327e-324', '2.4703282292062328e-324', '2.4703282292062329e-324', '1e-324', '1e-400', '-1e-400',
    // Rounding: halfway between neighbouring doubles, and just either side of it.
    '9007199254740993', '9007199254740993.0000000001', '9007199254740992.9999999999', '9007199254740995',
    '0.1', '0.2', '0.3', '123456789012345678901234567890', '1' + '0'.repeat(400), '0.' + '0'.repeat(330) + '1',
    '1.' + '0'.repeat(900) + '1', '0.' + '9'.repeat(900), '1e999999999999', '1e-999999999999',
    '7.2057594037927933e16', '2.5e-1', '８０', '－１２．５', '１Ｅ３', '１ｅ－３', '\u3000１２', '1\u30002', '１２ｋＶ',
];

function hex(bytes) {
    return Buffer.from(bytes).toString('hex');
}

function texts() {
    const list = kCases.map((t) => Buffer.from(t, 'utf8'));
    const seeds = path.join(corpusDir, 'textnumber');
    for (const name of fs.readdirSync(seeds).sort())
        list.push(fs.readFileSync(path.join(seeds, name)));
    const boxes = path.join(corpusDir, 'computation');
    for (const name of fs.readdirSync(boxes).sort())
        for (const line of fs.readFileSync(path.join(boxes, name), 'utf8').split('\n'))
            list.push(Buffer.from(line, 'utf8'));
    return list;
}

async function main() {
    const { calc } = await loadShippedModule(webDir);
    const list = texts();
    const native = execFileSync(helper, { input: list.map(hex).join('\n') + '\n', encoding: 'utf8' }).trim().split('\n');
    const checks = new Checks();
    checks.equal('native results', native.length, list.length);
    const view = new DataView(new ArrayBuffer(8));
    for (let k = 0; k < list.length; ++k) {
        view.setFloat64(0, calc.textToNumber(list[k]));
        const bits = view.getBigUint64(0).toString(16).padStart(16, '0');
        if (bits !== native[k])
            checks.fail(JSON.stringify(list[k].toString('utf8').slice(0, 80)) + ': module ' + bits + ', native ' + native[k]);
    }
    checks.finish(list.length + ' texts read bit for bit alike');
}

main().catch((e) => {
    console.error(e);
    process.exit(1);
});
