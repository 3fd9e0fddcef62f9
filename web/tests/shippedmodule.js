// The calculation module as the page ships it: the module and the data files are taken from
// the folder's embedded script, so that what is tested is what a browser gets.
'use strict';
const fs = require('fs');
const path = require('path');
const vm = require('vm');

async function loadShippedModule(webDir) {
    const sandbox = {};
    vm.runInNewContext(fs.readFileSync(path.join(webDir, 'tavolin-embedded.js'), 'utf8'), sandbox);
    const embedded = sandbox.TavolinEmbedded;
    const core = require(path.resolve(webDir, 'tavolin-core.js'));
    const calc = await core.create(core.decodeBase64(embedded.wasm));
    for (const [load, name] of [['loadAttenuation', 'Mus2018.dat'], ['loadOutput', 'default-output.op']]) {
        const r = calc[load](core.decodeBase64(embedded.files[name]), name);
        if (!r.ok)
            throw new Error('the shipped ' + name + ' does not load: ' + r.message);
    }
    return { core, calc, embedded };
}

// Runs one check; a failure is counted and described, and the run goes on.
class Checks {
    constructor() {
        this.failures = 0;
    }

    fail(what) {
        ++this.failures;
        if (this.failures <= 40)
            console.error('FAIL: ' + what);
    }

    equal(what, got, expected) {
        const g = JSON.stringify(got);
        const e = JSON.stringify(expected);
        if (g !== e)
            this.fail(what + ': got ' + g + ', expected ' + e);
    }

    finish(summary) {
        console.log(summary);
        if (this.failures) {
            console.error(this.failures + ' check(s) failed');
            process.exit(1);
        }
    }
}

module.exports = { loadShippedModule, Checks };
