// The calculation: the WebAssembly module built from the C++ core, and a JavaScript face for
// its C interface. A classic script (pages opened from file:// may not load modules); under
// Node it is also a CommonJS module.
(function (root) {
    'use strict';

    const encoder = new TextEncoder();
    const decoder = new TextDecoder();
    const units = { 'C/kg': 1, R: 2, Gy: 3 };

    function decodeBase64(text) {
        if (typeof Uint8Array.fromBase64 === 'function')
            return Uint8Array.fromBase64(text);
        const binary = atob(text);
        const bytes = new Uint8Array(binary.length);
        for (let i = 0; i < binary.length; ++i)
            bytes[i] = binary.charCodeAt(i);
        return bytes;
    }

    function asBytes(value) {
        return typeof value === 'string' ? encoder.encode(value) : new Uint8Array(value);
    }

    // The largest file the page hands the module, in bytes: the browser gives no more in one
    // piece, and the module's 32-bit memory, which holds it next to everything else, could not
    // take much more.
    const maxInputBytes = 2 ** 31 - 1;

    // The module could not give a block of `size` bytes: nothing was handed to it.
    class ModuleMemoryError extends Error {
        constructor(size) {
            super('the calculation module could not allocate ' + size + ' bytes');
            this.name = 'ModuleMemoryError';
            this.size = size;
        }
    }

    class Calculation {
        constructor(instance) {
            this.x = instance.exports;
            this.x._initialize();
            // The main window's boxes by name, as the module's input table has them.
            this.boxNames = this.json(this.x.tavolin_box_names());
        }

        // A block of `size` bytes in the module's memory; the caller frees it. A block the
        // module cannot give (its malloc gave address 0) throws ModuleMemoryError, so that
        // nothing is ever written at address 0.
        alloc(size) {
            const p = size <= maxInputBytes ? this.x.tavolin_alloc(size) >>> 0 : 0;
            if (p === 0)
                throw new ModuleMemoryError(size);
            return p;
        }

        // Copies `bytes` into the module's memory; the caller frees the block.
        put(bytes) {
            const p = this.alloc(bytes.length);
            new Uint8Array(this.x.memory.buffer, p, bytes.length).set(bytes);
            return p;
        }

        text(pointer) {
            const size = this.x.tavolin_result_size();
            return decoder.decode(new Uint8Array(this.x.memory.buffer, pointer, size));
        }

        json(pointer) {
            return JSON.parse(this.text(pointer));
        }

        // Calls `f` with each value put into memory as (pointer, length), then frees them.
        withBytes(values, f) {
            const blocks = values.map((v) => asBytes(v));
            const pointers = [];
            try {
                for (const b of blocks)
                    pointers.push(this.put(b));
                return f(pointers, blocks.map((b) => b.length));
            } finally {
                pointers.forEach((p) => this.x.tavolin_free(p));
            }
        }

        load(exportName, bytes, fileName) {
            return this.withBytes([bytes, fileName], ([t, n], [tl, nl]) => this.json(this.x[exportName](t, tl, n, nl)));
        }

        // Replaces the attenuation table ("Mus2018.dat") with the file's bytes: {ok} or
        // {ok: false, message} with the loader's message; a refused file changes nothing.
        loadAttenuation(bytes, fileName) {
            return this.load('tavolin_load_attenuation', bytes, fileName);
        }

        // The same for the tube output table ("default-output.op").
        loadOutput(bytes, fileName) {
            return this.load('tavolin_load_output', bytes, fileName);
        }

        textToNumber(text) {
            return this.withBytes([text], ([p], [n]) => this.x.tavolin_text_to_number(p, n));
        }

        // The measured exposure in C/kg of an entry in unit "C/kg", "R" or "Gy", or null when
        // the dialog does not accept it.
        measuredExposure(text, unit) {
            const v = this.withBytes([text], ([p], [n]) => this.x.tavolin_measured_exposure(p, n, units[unit]));
            return Number.isNaN(v) ? null : v;
        }

        // Puts a table of (pointer, length) pairs of the blocks at `pointers` into memory and
        // calls `f` with it.
        withTable(pointers, lengths, f) {
            const table = this.alloc(4 * 2 * pointers.length);
            try {
                const words = new Uint32Array(this.x.memory.buffer, table, 2 * pointers.length);
                pointers.forEach((p, k) => {
                    words[2 * k] = p;
                    words[2 * k + 1] = lengths[k];
                });
                return f(table);
            } finally {
                this.x.tavolin_free(table);
            }
        }

        // One OK of the calculation alone, without the window (the module against the command
        // line): texts by box name, rectifier type 1..3, exposure source (1 measured, 2 output
        // table) and the exposure at 1 m in force (C/kg). Boxes, quantities and labels come back
        // by their input and result keys.
        ok(texts, rectifierType, exposureSource, exposureAt1m) {
            return this.withBytes(this.boxNames.map((b) => texts[b]), (pointers, lengths) => this.withTable(pointers, lengths, (table) => {
                const r = this.json(this.x.tavolin_ok(table, rectifierType, exposureSource, exposureAt1m));
                if (r.spectrum)
                    r.spectrum = Float64Array.from(r.spectrum);
                return r;
            }));
        }

        // The window, which the page draws: each call below hands in one user action and gives
        // the window calls the program made for it, in order, as lines ("settext Text1 150",
        // "warning ...", "plot ...", "tooltip Option4 ...").

        // The window starts on the data files loaded, named as the beam-quality view and the
        // output option's tool tip name them.
        start(attenuation, output, outputName) {
            return this.withBytes([attenuation, output, outputName], ([a, o, n], [al, ol, nl]) =>
                this.json(this.x.tavolin_start(a, al, o, ol, n, nl)));
        }

        // A data file the user loaded: kind 'output' or 'attenuation'; {ok, calls}.
        dataFile(kind, bytes, fileName, inUseText) {
            return this.withBytes([bytes, fileName, inUseText], ([t, n, u], [tl, nl, ul]) =>
                this.json(this.x.tavolin_data_file(kind === 'output' ? 1 : 0, t, tl, n, nl, u, ul)));
        }

        // The boxes as the user left them, by box name; no window call.
        type(texts) {
            this.boxNames.forEach((b, k) => this.withBytes([texts[b]], ([p], [n]) => this.x.tavolin_type(k + 1, p, n)));
        }

        // A click by the control's designer name, with the dialog's entry as it stands.
        click(name, entry) {
            return this.withBytes([name, entry || ''], ([n, e], [nl, el]) => this.json(this.x.tavolin_click(n, nl, e, el)));
        }

        // The entrance dose of an accepted OK's result (as ok() returns it) for the dialog's
        // entries, in the order of patientFields().inputs: rows of key, caption, value as shown
        // and unit, the warnings, the refusal (null when there is a dose) and the OK's inputs.
        entranceDose(result, rectifierType, exposureSource, entries) {
            const boxes = this.boxNames.length;
            return this.withBytes(this.boxNames.map((b) => result.texts[b]).concat(entries), (pointers, lengths) =>
                this.withTable(pointers.slice(0, boxes), lengths.slice(0, boxes), (table) =>
                    this.withTable(pointers.slice(boxes), lengths.slice(boxes), (entryTable) =>
                        this.json(this.x.tavolin_entrance_dose(table, rectifierType, exposureSource,
                            result.exposure_at_1m, entryTable)))));
        }

        // The entrance-dose dialog's inputs (key, caption, unit, default) and figures (key,
        // caption, unit) as the calculation names them.
        patientFields() {
            return this.json(this.x.tavolin_patient_fields());
        }

        // The entrance dose of the spectrum on the chart (the OK in force) for the dialog's
        // entries, as entranceDose gives it; null while the chart shows no spectrum.
        entranceDoseOfChart(entries) {
            return this.withBytes(entries, (pointers, lengths) => this.withTable(pointers, lengths, (entryTable) =>
                this.json(this.x.tavolin_entrance_dose_of_chart(entryTable))));
        }

        dialogClosed() {
            return this.json(this.x.tavolin_dialog_closed());
        }

        // Ctrl+C: a "copy" call with the results, or a warning while they are blank.
        copy() {
            return this.json(this.x.tavolin_copy());
        }

        // The spectrum and peak of the k-th "plot" call last returned.
        plot(k) {
            const p = this.x.tavolin_plot(k);
            return { spectrum: Float64Array.from(new Float64Array(this.x.memory.buffer, p, 301)), peak: this.x.tavolin_plot_peak(k) };
        }

        // The captions of the inputs' rows and of the options, by designer name.
        layoutCaptions() {
            return this.json(this.x.tavolin_layout_captions());
        }

        // The tool tips that never change, by their controls' designer names.
        toolTips() {
            return this.json(this.x.tavolin_tool_tips());
        }

        // The chart's geometry and colours, as the desktop window draws it.
        chartGeometry() {
            return this.json(this.x.tavolin_chart_geometry());
        }

        // The chart menu's CSV, or null while the menu is disabled.
        spectrumCsv() {
            const text = this.text(this.x.tavolin_spectrum_csv());
            return text === '' ? null : text;
        }

        // The chart menu's beam quality: {calls, view}, view null after a warning.
        beamQuality() {
            return this.json(this.x.tavolin_beam_quality());
        }

        // The Japanese text of the program's message `key` with its parameters ({name: value});
        // the empty text for a key that names none.
        message(key, args = {}) {
            const entries = Object.entries(args).flat().map((v) => String(v));
            return this.withBytes([key].concat(entries), ([k, ...pointers], [kl, ...lengths]) =>
                this.withTable(pointers, lengths, (table) => this.text(this.x.tavolin_message(k, kl, table, pointers.length / 2))));
        }

        // The QA dialog's entries as the window names them: [{key, caption, unit, text}].
        qaEntries() {
            return this.json(this.x.tavolin_qa_entries());
        }

        // The formats the spectrum can be written in: [{key, name, extension}].
        spectrumFormats() {
            return this.json(this.x.tavolin_spectrum_formats());
        }

        // The spectrum on the chart in the format of `key`, or null while the chart menu is
        // disabled or for an unknown key.
        spectrumExport(key) {
            const text = this.withBytes([key], ([p], [n]) => this.text(this.x.tavolin_spectrum_export(p, n)));
            return text === '' ? null : text;
        }

        // A spectrum file's bytes and name drawn over the chart: {calls, view} as beamQuality.
        importSpectrum(bytes, name) {
            return this.load('tavolin_import_spectrum', bytes, name);
        }
    }

    function stubImports(module) {
        const imports = {};
        for (const imp of WebAssembly.Module.imports(module)) {
            imports[imp.module] = imports[imp.module] || {};
            imports[imp.module][imp.name] = () => {
                throw new Error('the calculation module called ' + imp.module + '.' + imp.name);
            };
        }
        return imports;
    }

    // Instantiates the module from its bytes, at once: waiting for an asynchronous compile
    // would put the start behind the page's first layout and paint. A browser that refuses to
    // compile this size on its main thread compiles it asynchronously instead. The module
    // imports nothing; should a build ever import a system call, the call fails loudly instead
    // of the instantiation.
    async function create(wasmBytes) {
        let module;
        try {
            module = new WebAssembly.Module(wasmBytes);
        } catch (e) {
            if (!(e instanceof RangeError))
                throw e;
            module = await WebAssembly.compile(wasmBytes);
        }
        return new Calculation(new WebAssembly.Instance(module, stubImports(module)));
    }

    // The same calculation from exports that are not an instance's: the module translated to
    // JavaScript (tavolin-loader.js).
    function fromExports(exports) {
        return new Calculation({ exports });
    }

    // A text that the page's HTML holds for the scripts (its #PageTexts block, written from the
    // layout table at build time), with each {name} replaced by args[name]: what the page says
    // before the module runs. The name itself where the page has no such text.
    let pageTexts = null;
    function pageText(name, args = {}) {
        if (pageTexts === null) {
            const block = typeof document === 'object' && document.getElementById('PageTexts');
            pageTexts = block ? JSON.parse(block.textContent) : {};
        }
        const text = pageTexts[name];
        if (text === undefined)
            return name;
        return text.replace(/\{(\w+)\}/g, (whole, key) => (key in args ? String(args[key]) : whole));
    }

    // Calls `then(page)` with the page's window once it is ready to compute: at once when it is,
    // else when the page marks itself ready (never when it failed to start).
    function whenPageReady(then) {
        if (root.TavolinPage) {
            then(root.TavolinPage);
            return;
        }
        new MutationObserver((_, observer) => {
            if (document.documentElement.dataset.ready !== 'true')
                return;
            observer.disconnect();
            then(root.TavolinPage);
        }).observe(document.documentElement, { attributes: true, attributeFilter: ['data-ready'] });
    }

    const api = { create, fromExports, decodeBase64, maxInputBytes, ModuleMemoryError, pageText, whenPageReady };
    root.TavolinCore = api;
    if (typeof module === 'object' && module.exports)
        module.exports = api;
})(typeof globalThis !== 'undefined' ? globalThis : this);
