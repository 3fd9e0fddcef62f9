// The main window, the chart and the measured-exposure dialog of the browser version. The
// calculation is the C++ core (tavolin-core.js); this script keeps what the desktop program
// keeps between presses of OK (rectifier type, exposure source, exposure at 1 m, the last
// accepted spectrum) and draws the window.
(function () {
    'use strict';

    const $ = (id) => document.getElementById(id);

    // The chart's user coordinates: the drawing area is 6000 x 2500 units, the plot box runs
    // from x 1000 (0 keV) to 5500 (150 keV), 30 units a keV, and from y 100 (the peak) down to
    // 2100 (0).
    const kUserWidth = 6000;
    const kUserHeight = 2500;
    const kLeft = 1000;
    const kRight = 5500;
    const kTop = 100;
    const kBottom = 2100;
    const kBlack = 'rgb(0, 0, 0)';
    const kGrey = 'rgb(128, 128, 128)';
    const kRed = 'rgb(255, 0, 0)';
    const kChartFont = '"Times New Roman", "Liberation Serif", "IPAMincho", "Noto Serif CJK JP", serif';
    const kChartTexts = [
        ['0', 1000, 2120], ['50', 2450, 2120], ['100', 3900, 2120], ['150', 5400, 2120],
        ['Photon energy (E) in keV', 2800, 2250],
        ['Relative', 50, 300], ['Photon', 80, 500], ['Fluence', 80, 700],
    ];

    // Picture3: every curve since the last reset, redrawn whenever the canvas's size in device
    // pixels changes (zoom, a move to a screen of another pixel ratio).
    class SpectrumChart {
        constructor(canvas) {
            this.canvas = canvas;
            this.context = canvas.getContext('2d');
            this.curves = [];
            this.ratio = 0;
            new ResizeObserver(() => this.fit()).observe(canvas);
            this.fit();
        }

        // A change of the pixel ratio alone (a move to another screen) resizes nothing, so it
        // is watched for separately, one ratio at a time.
        watchRatio() {
            const query = matchMedia('(resolution: ' + this.ratio + 'dppx)');
            query.addEventListener('change', () => this.fit(), { once: true });
        }

        fit() {
            const ratio = window.devicePixelRatio || 1;
            const style = getComputedStyle(this.canvas);
            const inset = (side) => parseFloat(style['border' + side + 'Width']) + parseFloat(style['padding' + side]);
            const w = this.canvas.offsetWidth - inset('Left') - inset('Right');
            const h = this.canvas.offsetHeight - inset('Top') - inset('Bottom');
            const width = Math.max(1, Math.round(w * ratio));
            const height = Math.max(1, Math.round(h * ratio));
            if (width === this.canvas.width && height === this.canvas.height && ratio === this.ratio)
                return;
            if (ratio !== this.ratio) {
                this.ratio = ratio;
                this.watchRatio();
            }
            this.canvas.width = width;
            this.canvas.height = height;
            this.render();
        }

        // Device coordinates of a user point; lines of a whole device width lie on whole
        // device pixels so that they are drawn crisp.
        x(u, lineWidth) { return this.snap(u * this.canvas.width / kUserWidth, lineWidth); }
        y(u, lineWidth) { return this.snap(u * this.canvas.height / kUserHeight, lineWidth); }
        snap(v, lineWidth) { return Math.round(v - lineWidth / 2) + lineWidth / 2; }
        lineWidth(cssPixels) { return Math.max(1, Math.round(cssPixels * this.ratio)); }

        drawChartFrame() {
            this.curves = [];
            this.render();
        }

        plot(spectrum, peak) {
            // The core refuses a spectrum without a positive finite peak; such a curve would have
            // no scale, so nothing is drawn.
            if (!(peak > 0) || !Number.isFinite(peak))
                return;
            this.curves.push({ spectrum, peak });
            this.paintCurve(this.curves[this.curves.length - 1]);
        }

        render() {
            const c = this.context;
            c.setTransform(1, 0, 0, 1, 0, 0);
            c.fillStyle = '#fff';
            c.fillRect(0, 0, this.canvas.width, this.canvas.height);
            c.lineCap = 'round';
            c.lineJoin = 'round';

            const thin = this.lineWidth(1);
            c.strokeStyle = kGrey;
            c.lineWidth = thin;
            c.beginPath();
            for (let x = 1300; x <= 5200; x += 300) {  // every 10 keV from 10 to 140 keV
                c.moveTo(this.x(x, thin), this.y(kTop, thin));
                c.lineTo(this.x(x, thin), this.y(kBottom, thin));
            }
            for (let y = 300; y <= 1900; y += 200) {  // every tenth of the height
                c.moveTo(this.x(kLeft, thin), this.y(y, thin));
                c.lineTo(this.x(kRight, thin), this.y(y, thin));
            }
            c.stroke();

            // Times New Roman 15.75 pt, each text placed by the top-left corner of its line.
            c.fillStyle = kBlack;
            c.font = Math.round(21 * this.ratio) + 'px ' + kChartFont;
            c.textBaseline = 'top';
            for (const [text, x, y] of kChartTexts)
                c.fillText(text, x * this.canvas.width / kUserWidth, y * this.canvas.height / kUserHeight);

            this.strokeFrame();
            for (const curve of this.curves)
                this.paintCurve(curve);
        }

        strokeFrame() {
            const c = this.context;
            const w = this.lineWidth(2);
            c.strokeStyle = kBlack;
            c.lineWidth = w;
            const x0 = this.x(kLeft, w);
            const y0 = this.y(kTop, w);
            c.strokeRect(x0, y0, this.x(kRight, w) - x0, this.y(kBottom, w) - y0);
        }

        // Bin i is a horizontal step 15 units (0.5 keV) wide centred on x = 1000 + 15 i, joined
        // to its neighbours by risers. Bin 1 is not drawn: the first line runs from the black
        // starting point (1000, 2100) to the left end of bin 2. The frame is drawn again last
        // so that the curve does not cover it.
        paintCurve({ spectrum, peak }) {
            const c = this.context;
            const w = this.lineWidth(2);
            c.fillStyle = kBlack;
            c.fillRect(this.x(kLeft, w) - w / 2, this.y(kBottom, w) - w / 2, w, w);
            c.strokeStyle = kRed;
            c.lineWidth = w;
            c.beginPath();
            c.moveTo(this.x(kLeft, w), this.y(kBottom, w));
            for (let i = 2; i <= 300; ++i) {
                const y = this.y(kBottom - 2000 * (spectrum[i] / peak), w);
                c.lineTo(this.x(kLeft + 15 * (i - 1) + 7.5, w), y);
                c.lineTo(this.x(kLeft + 15 * i + 7.5, w), y);
            }
            c.stroke();
            this.strokeFrame();
        }
    }

    // The modal warning message. Warnings come one after another: each waits for the one
    // before it to be dismissed.
    function showWarning(text) {
        const dialog = $('Warning');
        $('Warning-Text').textContent = text;
        // Counts the messages shown, for whoever needs to tell one from the next.
        dialog.dataset.shown = String(Number(dialog.dataset.shown || 0) + 1);
        return new Promise((resolve) => {
            const done = () => {
                dialog.removeEventListener('close', done);
                resolve();
            };
            dialog.addEventListener('close', done);
            dialog.showModal();
            $('Warning-OK').focus();
        });
    }

    // The white space the desktop dialog trims from an entry before naming it: tab to carriage
    // return, the space, U+0085 and the Unicode space, line and paragraph separators. Not
    // U+FEFF, which String.prototype.trim would also take.
    const kOuterSpace = /^[\t-\r \u0085\u00a0\u1680\u2000-\u200a\u2028\u2029\u202f\u205f\u3000]+|[\t-\r \u0085\u00a0\u1680\u2000-\u200a\u2028\u2029\u202f\u205f\u3000]+$/g;

    function trimmed(text) {
        return text.replace(kOuterSpace, '');
    }

    // An option's tool tip, on the button and on its caption so that it shows over either.
    function setOptionTip(id, text) {
        const option = $(id);
        option.title = text;
        option.parentElement.title = text;
    }

    function sameBytes(a, b) {
        return a.length === b.length && a.every((v, k) => v === b[k]);
    }

    // A text box with part of its text selected: Ctrl+C there copies that part.
    function textBoxSelection() {
        const e = document.activeElement;
        return e instanceof HTMLInputElement && e.selectionStart !== null && e.selectionStart !== e.selectionEnd;
    }

    function fixedText(v, decimals) {
        return Number.isFinite(v) ? v.toFixed(decimals) : '—';
    }

    function download(name, blob) {
        const a = document.createElement('a');
        a.href = URL.createObjectURL(blob);
        a.download = name;
        document.body.appendChild(a);
        a.click();
        a.remove();
        setTimeout(() => URL.revokeObjectURL(a.href), 1000);
    }

    // A window that can be dragged by its caption bar.
    function makeDraggable(dialog) {
        const bar = dialog.querySelector('.titlebar');
        // Dragging a window leaves the focus where it was.
        bar.addEventListener('mousedown', (e) => e.preventDefault());
        bar.addEventListener('pointerdown', (e) => {
            const box = dialog.getBoundingClientRect();
            const dx = e.clientX - box.left;
            const dy = e.clientY - box.top;
            bar.setPointerCapture(e.pointerId);
            const move = (m) => {
                dialog.style.margin = '0';
                dialog.style.left = Math.max(0, m.clientX - dx) + 'px';
                dialog.style.top = Math.max(0, m.clientY - dy) + 'px';
            };
            const up = () => {
                bar.removeEventListener('pointermove', move);
                bar.removeEventListener('pointerup', up);
            };
            bar.addEventListener('pointermove', move);
            bar.addEventListener('pointerup', up);
        });
    }

    // The data files built into the page, as the desktop program reads them at start-up.
    function loadShippedFiles(core) {
        const files = window.TavolinEmbedded.files;
        const decode = window.TavolinCore.decodeBase64;
        for (const r of [core.loadAttenuation(decode(files['Mus2018.dat']), 'Mus2018.dat'),
            core.loadOutput(decode(files['default-output.op']), 'default-output.op')])
            if (!r.ok)
                throw new Error(r.message);
    }

    class Page {
        constructor(core) {
            this.core = core;
            this.defaults = core.defaultTexts();
            this.resultFields = core.resultFields();
            this.rectifierType = 1;
            this.exposureSource = 2;
            this.exposureAt1m = 0;  // C/kg; kept across resets, as the desktop program keeps it
            this.accepted = null;   // the last accepted OK: its result and what it was computed from
            this.measuredEntry = '';  // the dialog's last accepted entry and unit, "2 R"
            this.busy = false;
            this.chart = new SpectrumChart($('Picture3'));
            this.inUse = { output: null, attenuation: null };
            this.shippedOutput = window.TavolinCore.decodeBase64(window.TavolinEmbedded.files['default-output.op']);
            this.wire();
            this.applyDefaults();
            this.showShippedInUse();
            this.showExposureAt1m('まだ値がありません');
        }

        box(name) { return $(name); }

        texts() {
            const t = {};
            for (const name of window.TavolinCore.boxNames)
                t[name] = this.box(name).value;
            return t;
        }

        // Defaults in the window's order: Text1, Text6, Text2, Text3, Text4, Text5; constant
        // potential; the output table; empty results.
        applyDefaults() {
            for (const name of ['Text1', 'Text6', 'Text2', 'Text3', 'Text4', 'Text5'])
                this.box(name).value = this.defaults[name];
            $('Option7').checked = true;
            this.rectifierType = 1;
            this.selectOption5();
            this.setLabels(null);
        }

        selectOption5() {
            $('Option5').checked = true;
            this.exposureSource = 2;
        }

        setLabels(labels) {
            for (const f of this.resultFields)
                $(f.label).textContent = labels ? labels[f.label] : '';
            $('CopyResults').disabled = !labels;
        }

        setExtrasEnabled(enabled) {
            for (const id of ['ShowBeamQuality', 'ShowEntranceDose', 'SaveCsv', 'SaveImage'])
                $(id).disabled = !enabled;
        }

        wire() {
            $('Command5').addEventListener('click', () => this.command5Click());
            $('Command3').addEventListener('click', () => this.command3Click());
            $('Command2').addEventListener('click', () => this.end());
            $('Option7').addEventListener('click', () => { this.rectifierType = 1; });
            $('Option8').addEventListener('click', () => { this.rectifierType = 2; });
            $('Option9').addEventListener('click', () => { this.rectifierType = 3; });
            $('Option5').addEventListener('click', () => { this.exposureSource = 2; });
            // The click, not the change: clicking it again while selected opens the dialog again.
            $('Option4').addEventListener('click', () => this.option4Click());

            const warning = $('Warning');
            $('Warning-OK').addEventListener('click', () => warning.close());
            // Escape dismisses the message as its OK would.
            warning.addEventListener('cancel', (e) => {
                e.preventDefault();
                warning.close();
            });

            const form9 = $('Form9');
            makeDraggable(form9);
            for (const [id, unit] of [['Form9-Option1', 'C/kg'], ['Form9-Option2', 'R'], ['Form9-Option3', 'Gy']])
                $(id).addEventListener('click', () => { $('Form9-Label6').textContent = unit; });
            // Enter in the entry only moves the focus to OK; a second Enter then presses it.
            $('Form9-Text1').addEventListener('keydown', (e) => {
                if (e.key === 'Enter') {
                    e.preventDefault();
                    $('Form9-Command1').focus();
                }
            });
            $('Form9-Command1').addEventListener('click', () => this.form9Command1Click());
            $('Form9-Command2').addEventListener('click', () => this.form9Command2Click());

            const beamQuality = $('BeamQuality');
            $('BeamQuality-Close').addEventListener('click', () => beamQuality.close());
            $('ShowBeamQuality').addEventListener('click', () => this.showBeamQuality());
            const entranceDose = $('EntranceDose');
            $('EntranceDose-Close').addEventListener('click', () => entranceDose.close());
            $('EntranceDose-Compute').addEventListener('click', () => this.computeEntranceDose());
            $('ShowEntranceDose').addEventListener('click', () => this.showEntranceDose());
            $('SaveCsv').addEventListener('click', () => this.saveCsv());
            $('SaveImage').addEventListener('click', () => this.saveImage());
            $('CopyResults').addEventListener('click', () => this.copyResults());
            // Ctrl+C anywhere in the main window copies the results, unless a text box has a
            // selection of its own; the dialogs keep the key for their own text.
            document.addEventListener('keydown', (e) => {
                if (e.key.toLowerCase() !== 'c' || !(e.ctrlKey || e.metaKey) || e.altKey || e.shiftKey || e.defaultPrevented)
                    return;
                if ($('Form2').hidden || $('Warning').open || $('BeamQuality').open || $('EntranceDose').open ||
                    (e.target instanceof Element && e.target.closest('dialog')) || textBoxSelection())
                    return;
                if (this.resultsText() === null)
                    return;
                e.preventDefault();
                this.copyResults();
            });
            document.addEventListener('copy', (e) => {
                if (!this.copying)
                    return;
                e.clipboardData.setData('text/plain', this.copying);
                e.preventDefault();
            });

            for (const [kind, id] of [['output', 'DataFile-Output'], ['attenuation', 'DataFile-Attenuation']]) {
                const input = $(id);
                $(id + '-Button').addEventListener('click', () => input.click());
                input.addEventListener('change', () => {
                    const file = input.files[0];
                    input.value = '';
                    if (file)
                        this.loadUserFile(kind, file);
                });
            }
            $('DataFile-Shipped').addEventListener('click', () => this.loadShippedFiles());
            $('Restart').addEventListener('click', () => location.reload());
        }

        // OK: the core computes everything at once; the warnings are then shown in order, each
        // box rewritten once its warning is dismissed, and only after the last one do the
        // results and the curve appear. A refused OK blanks the results and keeps everything
        // else as it was.
        async command5Click() {
            if (this.busy)
                return;
            this.busy = true;
            try {
                const rectifierType = this.rectifierType;
                const exposureSource = this.exposureSource;
                const r = this.core.ok(this.texts(), rectifierType, exposureSource, this.exposureAt1m);
                for (let k = 0; k < r.warnings.length; ++k) {
                    await showWarning(r.warnings[k]);
                    if (k < r.corrections.length)
                        this.box(r.corrections[k].box).value = r.corrections[k].text;
                }
                // A refused OK leaves the exposure at 1 m, its tool tip and the last accepted OK
                // as they were.
                if (r.refusal) {
                    this.setLabels(null);
                    return;
                }
                this.exposureAt1m = r.exposure_at_1m;
                if (exposureSource === 2) {
                    // The table's value is in force now, not the entry the dialog once accepted.
                    this.measuredEntry = '';
                    this.showExposureAt1m('最後の OK で平均的出力データから算出');
                }
                this.accepted = { result: r, rectifierType, exposureSource,
                    measuredEntry: exposureSource === 1 ? this.measuredEntry : '',
                    dataFiles: this.inUse.attenuation + '\n' + this.inUse.output };
                this.chart.plot(r.spectrum, r.spectrum_peak);
                this.setLabels(r.labels);
                this.setExtrasEnabled(true);
            } finally {
                this.busy = false;
            }
        }

        // Reset: the empty chart and the defaults. The data tables, the exposure at 1 m and the
        // last results stay; the spectrum is no longer on the chart, so the extras that work
        // on it wait for the next OK.
        command3Click() {
            this.chart.drawChartFrame();
            this.setExtrasEnabled(false);
            this.applyDefaults();
        }

        option4Click() {
            // The source switches at once: an OK while the dialog is open uses the exposure at
            // 1 m last received.
            this.exposureSource = 1;
            $('Form9-Text1').value = '';
            $('Form9-Option1').checked = true;
            $('Form9-Label6').textContent = 'C/kg';
            const form9 = $('Form9');
            if (!form9.open)
                form9.show();
            $('Form9-Command1').focus();
        }

        // The dialog's OK: an accepted value becomes the exposure at 1 m and the main window
        // shows the measured source; anything else returns to the output table.
        form9Command1Click() {
            const unit = $('Form9-Option1').checked ? 'C/kg' : $('Form9-Option2').checked ? 'R' : 'Gy';
            const exposure = this.core.measuredExposure($('Form9-Text1').value, unit);
            if (exposure === null) {
                this.selectOption5();
            } else {
                this.exposureAt1m = exposure;
                this.measuredEntry = trimmed($('Form9-Text1').value) + ' ' + unit;
                this.exposureSource = 1;
                $('Option4').checked = true;
                this.showExposureAt1m('実測値入力: ' + this.measuredEntry);
            }
            $('Form9').close();
        }

        // Option4's tool tip: the exposure at 1 m in force and where it came from.
        showExposureAt1m(origin) {
            setOptionTip('Option4', '現在の 1 m 照射線量: ' + this.core.formatResult(this.exposureAt1m) + ' C/kg（' + origin + '）');
        }

        // Option5's tool tip: the output table in use, and whether it is the typical one the
        // program ships with rather than measurements of one's own tube.
        describeOutput(name, shipped) {
            setOptionTip('Option5', '出力データ: ' + name + '\n' + (shipped
                ? '（プログラムに同梱の一般的な出力表です。お使いの X 線管の測定値ではありません）'
                : '（同梱の表ではなく、ご自身の出力表です）'));
        }

        form9Command2Click() {
            this.selectOption5();
            $('Form9').close();
        }

        // END: the program ends at once, the dialog with it and without its cancel. A page may
        // close only a tab that a script opened, so otherwise it says that it has ended.
        end() {
            for (const d of document.querySelectorAll('dialog'))
                if (d.open)
                    d.close();
            for (const id of ['Form2', 'Extras', 'DataFiles'])
                $(id).hidden = true;
            $('Ended').hidden = false;
            document.title = 'Tavolin（終了）';
            window.close();
        }

        // The figures come with the OK they belong to: its inputs and data files as they were
        // then, whatever the boxes and the loaders show now.
        showBeamQuality() {
            const a = this.accepted;
            const q = a && a.result.beam_quality;
            if (!q) {
                showWarning('このスペクトルからは線質を求められません。');
                return;
            }
            $('Hvl1Value').textContent = fixedText(q.hvl1_mm_al, 3);
            $('Hvl2Value').textContent = fixedText(q.hvl2_mm_al, 3);
            $('HomogeneityValue').textContent = fixedText(q.homogeneity, 3);
            $('MeanEnergyValue').textContent = fixedText(q.mean_energy_kev, 2);
            $('EffectiveEnergyValue').textContent =
                q.effective_energy_kev === null ? '—' : fixedText(q.effective_energy_kev, 2);
            for (const [id, heading, text] of [['ConditionsText', '計算条件', a.result.conditions],
                ['DataFilesText', 'データファイル', a.dataFiles]]) {
                $(id).textContent = text ? heading + '\n' + text : '';
                $(id).hidden = !text;
            }
            $('BeamQuality').showModal();
        }

        // The entrance dose of the accepted OK: the dialog's boxes are made once from the
        // calculation's input table and keep what was typed between openings.
        showEntranceDose() {
            if (!this.accepted)
                return;
            if (!this.patientFields) {
                this.patientFields = this.core.patientFields();
                const inputs = $('EntranceDose-Inputs');
                for (const f of this.patientFields.inputs) {
                    const row = inputs.insertRow();
                    row.insertCell().textContent = f.caption;
                    const box = document.createElement('input');
                    box.id = 'EntranceDose-' + f.key;
                    box.value = f.default;
                    box.autocomplete = 'off';
                    box.size = 8;
                    box.setAttribute('aria-label', f.caption);
                    box.addEventListener('keydown', (e) => {
                        if (e.key === 'Enter') {
                            e.preventDefault();
                            this.computeEntranceDose();
                        }
                    });
                    row.insertCell().appendChild(box);
                    row.insertCell().textContent = f.unit;
                }
                const figures = $('EntranceDose-Figures');
                for (const f of this.patientFields.figures) {
                    const row = figures.insertRow();
                    const caption = document.createElement('th');
                    caption.textContent = f.caption;
                    row.appendChild(caption);
                    row.insertCell().id = 'EntranceDose-Value-' + f.key;
                    row.insertCell().textContent = f.unit;
                }
            }
            this.computeEntranceDose();
            $('EntranceDose').showModal();
        }

        computeEntranceDose() {
            const a = this.accepted;
            const entries = this.patientFields.inputs.map((f) => $('EntranceDose-' + f.key).value);
            const d = this.core.entranceDose(a.result, a.rectifierType, a.exposureSource, entries);
            $('EntranceDose-Conditions').textContent = '計算条件\n' + d.conditions;
            const values = new Map(d.rows.map((r) => [r.key, r.value]));
            for (const f of this.patientFields.figures)
                $('EntranceDose-Value-' + f.key).textContent = values.has(f.key) ? values.get(f.key) : '—';
            $('EntranceDose-Warnings').textContent = [d.refusal].concat(d.warnings).filter((t) => t).join('\n');
        }

        saveCsv() {
            const a = this.accepted;
            const csv = this.core.spectrumCsv(a.result, a.rectifierType, a.exposureSource, a.measuredEntry);
            download('spectrum.csv', new Blob([csv], { type: 'text/csv' }));
        }

        saveImage() {
            $('Picture3').toBlob((blob) => download('spectrum.png', blob), 'image/png');
        }

        // The results as the labels show them, two tab-separated rows with the captions and
        // units; nothing while the labels are blank.
        resultsText() {
            const labels = {};
            for (const f of this.resultFields)
                labels[f.label] = $(f.label).textContent;
            return Object.values(labels).some((t) => t !== '') ? this.core.resultsTsv(labels) : null;
        }

        copyResults() {
            this.copying = this.resultsText();
            if (!this.copying)
                return;
            try {
                document.execCommand('copy');
            } finally {
                this.copying = null;
            }
        }

        // A data file of the user's, read here and handed to the core's loader. A refused file
        // leaves the table in use as it was.
        async loadUserFile(kind, file) {
            const bytes = new Uint8Array(await file.arrayBuffer());
            const r = kind === 'output' ? this.core.loadOutput(bytes, file.name) : this.core.loadAttenuation(bytes, file.name);
            if (!r.ok) {
                await showWarning(r.message);
                return;
            }
            this.setInUse(kind, file.name + '（読み込んだファイル）');
            if (kind === 'output')
                this.describeOutput(file.name, sameBytes(bytes, this.shippedOutput));
            $('DataFile-Shipped').disabled = false;
        }

        loadShippedFiles() {
            loadShippedFiles(this.core);
            this.showShippedInUse();
        }

        showShippedInUse() {
            this.setInUse('attenuation', 'Mus2018.dat（同梱）');
            this.setInUse('output', 'default-output.op（同梱）');
            this.describeOutput('default-output.op', true);
            $('DataFile-Shipped').disabled = true;
        }

        setInUse(kind, text) {
            this.inUse[kind] = text;
            $(kind === 'output' ? 'DataFile-Output-InUse' : 'DataFile-Attenuation-InUse').textContent = text;
        }
    }

    // Ready to compute as soon as the module is instantiated and the shipped data are parsed;
    // the window is built after that (its first layout loads the fonts).
    async function start() {
        performance.mark('tavolin-start');
        const core = await window.TavolinLoader.start(window.TavolinCore.decodeBase64(window.TavolinEmbedded.wasm));
        loadShippedFiles(core);
        performance.mark('tavolin-ready');
        const page = new Page(core);
        window.TavolinPage = page;
        performance.mark('tavolin-interactive');
        document.documentElement.dataset.ready = 'true';
        // The first stop of the Tab order has the focus at start-up.
        $('Picture3').focus();
    }

    start().catch((e) => {
        document.documentElement.dataset.ready = 'failed';
        const p = document.createElement('p');
        p.className = 'ended';
        p.textContent = 'Tavolin を開始できませんでした: ' + e.message;
        document.body.prepend(p);
    });
})();
