// The main window, the chart and the measured-exposure dialog of the browser version. The program
// itself is the C++ core (tavolin-core.js): Module1 and the model of the windows, as in the
// desktop program. This script hands it the user's actions and draws what it says.
(function () {
    'use strict';

    const $ = (id) => document.getElementById(id);

    // Picture3: every curve since the last reset, redrawn whenever the canvas's size in device
    // pixels changes (zoom, a move to a screen of another pixel ratio). Its geometry and colours
    // are the program's (`g`, from chartGeometry()): user coordinates over the drawing area, the
    // plot box, the grid, the axis texts and the curve's steps.
    class SpectrumChart {
        constructor(canvas, g) {
            this.canvas = canvas;
            this.g = g;
            // The chart's face is the canvas element's, as the layout table gives it.
            this.fontFamily = getComputedStyle(canvas).fontFamily;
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
        x(u, lineWidth) { return this.snap(u * this.canvas.width / this.g.width, lineWidth); }
        y(u, lineWidth) { return this.snap(u * this.canvas.height / this.g.height, lineWidth); }
        snap(v, lineWidth) { return Math.round(v - lineWidth / 2) + lineWidth / 2; }
        lineWidth(devicePixels) { return Math.max(1, Math.round(devicePixels * this.ratio)); }

        drawChartFrame() {
            this.curves = [];
            this.render();
        }

        // `imported` for a spectrum read from a file, drawn in the program's imported colour.
        plot(spectrum, peak, imported) {
            // The core refuses a spectrum without a positive finite peak; such a curve would have
            // no scale, so nothing is drawn.
            if (!(peak > 0) || !Number.isFinite(peak))
                return;
            this.curves.push({ spectrum, peak, imported: Boolean(imported) });
            this.paintCurve(this.curves[this.curves.length - 1]);
        }

        render() {
            const c = this.context;
            const g = this.g;
            c.setTransform(1, 0, 0, 1, 0, 0);
            c.fillStyle = g.background;
            c.fillRect(0, 0, this.canvas.width, this.canvas.height);
            c.lineCap = 'round';
            c.lineJoin = 'round';

            const thin = this.lineWidth(g.gridPen);
            c.strokeStyle = g.gridColour;
            c.lineWidth = thin;
            c.beginPath();
            const [x0, x1, dx] = g.gridX;
            for (let x = x0; x <= x1; x += dx) {
                c.moveTo(this.x(x, thin), this.y(g.top, thin));
                c.lineTo(this.x(x, thin), this.y(g.bottom, thin));
            }
            const [y0, y1, dy] = g.gridY;
            for (let y = y0; y <= y1; y += dy) {
                c.moveTo(this.x(g.left, thin), this.y(y, thin));
                c.lineTo(this.x(g.right, thin), this.y(y, thin));
            }
            c.stroke();

            // Each text placed by the top-left corner of its line.
            c.fillStyle = g.frameColour;
            c.font = Math.round(g.textPixels * this.ratio) + 'px ' + this.fontFamily;
            c.textBaseline = 'top';
            for (const [text, x, y] of g.texts)
                c.fillText(text, x * this.canvas.width / g.width, y * this.canvas.height / g.height);

            this.strokeFrame();
            for (const curve of this.curves)
                this.paintCurve(curve);
        }

        strokeFrame() {
            const c = this.context;
            const g = this.g;
            const w = this.lineWidth(g.framePen);
            c.strokeStyle = g.frameColour;
            c.lineWidth = w;
            const x0 = this.x(g.left, w);
            const y0 = this.y(g.top, w);
            c.strokeRect(x0, y0, this.x(g.right, w) - x0, this.y(g.bottom, w) - y0);
        }

        // The steps of the program's geometry from the starting point at the bottom left; the
        // frame is drawn again last so that the curve does not cover it.
        paintCurve({ spectrum, peak, imported }) {
            const c = this.context;
            const g = this.g;
            const w = this.lineWidth(g.curvePen);
            const half = g.binWidth / 2;
            c.fillStyle = g.frameColour;
            c.fillRect(this.x(g.left, w) - w / 2, this.y(g.bottom, w) - w / 2, w, w);
            c.strokeStyle = imported ? g.importedCurveColour : g.curveColour;
            c.lineWidth = w;
            c.beginPath();
            c.moveTo(this.x(g.left, w), this.y(g.bottom, w));
            for (let i = g.firstBin; i <= g.lastBin; ++i) {
                const y = this.y(g.bottom - (g.bottom - g.top) * (spectrum[i] / peak), w);
                c.lineTo(this.x(g.left + g.binWidth * (i - 1) + half, w), y);
                c.lineTo(this.x(g.left + g.binWidth * i + half, w), y);
            }
            c.stroke();
            this.strokeFrame();
        }
    }

    // The modal warning message. Warnings come one after another: each waits for the one
    // before it to be dismissed.
    let warnings = Promise.resolve();
    function showWarning(text) {
        warnings = warnings.then(() => showOneWarning(text));
        return warnings;
    }

    function showOneWarning(text) {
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

    // An option's tool tip, on the button and on its caption so that it shows over either.
    function setOptionTip(id, text) {
        const option = $(id);
        option.title = text;
        option.parentElement.title = text;
    }

    // A text box with part of its text selected: Ctrl+C there copies that part.
    function textBoxSelection() {
        const e = document.activeElement;
        return e instanceof HTMLInputElement && e.selectionStart !== null && e.selectionStart !== e.selectionEnd;
    }

    // Hands a file to the browser's downloads: the Blob of `parts` (or a Blob), saved as `name`.
    // Every step the page can see fail (the Blob, its address, the link) throws, so that the
    // caller says the file was not saved; what the browser does with the download after that is
    // no longer the page's to see.
    function download(name, parts, type) {
        const blob = parts instanceof Blob ? parts : new Blob(parts, { type });
        const href = URL.createObjectURL(blob);
        const a = document.createElement('a');
        a.href = href;
        a.download = name;
        document.body.appendChild(a);
        try {
            a.click();
        } finally {
            a.remove();
            setTimeout(() => URL.revokeObjectURL(href), 1000);
        }
    }

    // Writes a file the user picked in the browser's save dialog (the File System Access API).
    // The browser replaces the file only when the writer closes, so a write that fails leaves
    // the file as it was.
    async function writeTo(handle, parts, type) {
        const blob = parts instanceof Blob ? parts : new Blob(parts, { type });
        const writable = await handle.createWritable();
        try {
            await writable.write(blob);
        } catch (e) {
            await writable.abort().catch(() => {});
            throw e;
        }
        await writable.close();
    }

    // The save dialog's file type: the MIME type without its parameters, the name's extension.
    function fileTypes(name, type) {
        const extension = /\.[A-Za-z0-9]{1,15}$/.exec(name);
        return extension && type ? [{ accept: { [type.split(';')[0]]: [extension[0]] } }] : [];
    }

    // A number of bytes as the messages give it: 3,000,000,000.
    function grouped(n) {
        return String(n).replace(/\B(?=(\d{3})+(?!\d))/g, ',');
    }

    // Why a step failed, as the browser says it.
    function reasonOf(e) {
        return e && e.message ? (e.name && e.name !== 'Error' ? e.name + ': ' : '') + e.message : String(e);
    }

    // A dialog placed by its top left corner, kept whole inside the browser's window
    // (tavolin-fit.js); the page's own placing while that script is missing.
    function placeDialog(dialog, left, top) {
        if (window.TavolinFit) {
            window.TavolinFit.place(dialog, left, top);
            return;
        }
        dialog.style.margin = '0';
        dialog.style.left = Math.max(0, left) + 'px';
        dialog.style.top = Math.max(0, top) + 'px';
    }

    // A window that can be dragged by its caption bar, never out of the browser's window.
    function makeDraggable(dialog) {
        const bar = dialog.querySelector('.titlebar');
        // Dragging a window leaves the focus where it was.
        bar.addEventListener('mousedown', (e) => e.preventDefault());
        bar.addEventListener('pointerdown', (e) => {
            const box = dialog.getBoundingClientRect();
            const dx = e.clientX - box.left;
            const dy = e.clientY - box.top;
            bar.setPointerCapture(e.pointerId);
            const move = (m) => placeDialog(dialog, m.clientX - dx, m.clientY - dy);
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

    // The lines of the window calls escape backslashes and control characters as \\ and \xNN.
    function unescaped(text) {
        return text.replace(/\\(\\|x[0-9a-f]{2})/g, (m, g) => (g === '\\' ? '\\' : String.fromCharCode(parseInt(g.slice(1), 16))));
    }

    // The page's element of a control by its designer name: the dialog's are "Form9-…" here.
    function controlElement(name) {
        return $(name === 'BeamQuality' || name === 'EntranceDose' ? 'Show' + name : name.replace('.', '-'));
    }

    // The window of the page. The program (the WebAssembly module) holds Module1 and the model of
    // the two windows: each user action goes to it with the boxes as they stand, and the window
    // calls it made come back in order; this class only replays them on the page, each warning
    // waited for until it is dismissed, as the desktop window draws them.
    class Page {
        constructor(core) {
            this.core = core;
            this.busy = false;
            this.copying = null;
            this.chart = new SpectrumChart($('Picture3'), core.chartGeometry());
            this.inUse = { output: null, attenuation: null };
            this.wire();
            this.watchFaults();
            for (const [name, text] of Object.entries(core.toolTips()))
                controlElement(name).title = text;
            // The controls' captions are in the page's HTML, written from the layout table at
            // build time; these are for what the page makes itself (a heading, a menu entry).
            this.captions = core.layoutCaptions();
            this.setInUse('attenuation', 'Mus2018.dat', true);
            this.setInUse('output', 'default-output.op', true);
            $('DataFile-Shipped').disabled = true;
            this.replayNow(core.start(this.inUse.attenuation, this.inUse.output, 'default-output.op').calls);
        }

        box(name) { return $(name); }

        texts() {
            const t = {};
            for (const name of this.core.boxNames)
                t[name] = this.box(name).value;
            return t;
        }

        // The calls of one action, in order. Only a warning waits: the calls before it are drawn
        // at once, and those after it once it is dismissed, so that an action without a warning
        // is drawn before this returns. Further actions wait until the last call is drawn.
        replay(calls) {
            this.busy = true;
            let plotted = 0;
            const run = (from) => {
                for (let k = from; k < calls.length; ++k) {
                    const line = calls[k];
                    const space = line.indexOf(' ');
                    const verb = space < 0 ? line : line.slice(0, space);
                    const rest = space < 0 ? '' : line.slice(space + 1);
                    if (verb === 'warning')
                        return showWarning(unescaped(rest)).then(() => run(k + 1));
                    if (verb === 'copy') {
                        this.copyText(unescaped(rest));
                    } else if (verb === 'plot' || verb === 'plotimported') {
                        const p = this.core.plot(plotted++);
                        this.chart.plot(p.spectrum, p.peak, verb === 'plotimported');
                    } else {
                        const second = rest.indexOf(' ');
                        this.draw(verb, second < 0 ? rest : rest.slice(0, second), second < 0 ? '' : unescaped(rest.slice(second + 1)));
                    }
                }
                $('CopyResults').disabled = ['Label17', 'Label18', 'Label19', 'Label20', 'Label21'].every((id) => $(id).textContent === '');
                this.busy = false;
                return Promise.resolve();
            };
            try {
                return run(0);
            } catch (e) {
                this.busy = false;
                throw e;
            }
        }

        // A replay that has no warning to wait for (the start).
        replayNow(calls) {
            if (calls.some((line) => line.startsWith('warning ')))
                throw new Error('unexpected warning at start-up: ' + calls.join('\n'));
            this.replay(calls);
        }

        draw(verb, name, text) {
            switch (verb) {
            case 'settext':
                this.box(name).value = text;
                break;
            case 'result':
                $(name).textContent = text;
                break;
            case 'doevents':
                break;
            case 'chartframe':
                this.chart.drawChartFrame();
                break;
            case 'tooltip':
                if (name === 'Picture3')
                    $(name).title = text;
                else
                    setOptionTip(controlElement(name).id, text);
                break;
            case 'enabled':
                controlElement(name).disabled = text !== '1';
                break;
            case 'checked':
                controlElement(name).checked = true;
                break;
            case 'controltext': {
                const e = controlElement(name);
                if (e instanceof HTMLInputElement)
                    e.value = text;
                else
                    e.textContent = text;
                break;
            }
            case 'showdialog': {
                // Shown again while open, it comes back whole into the window wherever it
                // was left (dragged to an edge, the window made smaller since).
                const form9 = $(name);
                if (!form9.open)
                    form9.show();
                if (window.TavolinFit)
                    window.TavolinFit.fitDialog(form9);
                $(name + '-Command1').focus();
                break;
            }
            case 'hidedialog':
                $(name).close();
                break;
            default:
                throw new Error('unknown window call: ' + verb);
            }
        }

        copyText(text) {
            this.copying = text;
            try {
                document.execCommand('copy');
            } finally {
                this.copying = null;
            }
        }

        // One user action: the boxes as they stand go in first. An action while the calls of
        // the one before are being replayed (a warning is up) is ignored, and so is every one
        // after the module stopped.
        act(f) {
            if (this.busy || this.stopped)
                return Promise.resolve();
            let calls;
            try {
                this.core.type(this.texts());
                calls = f().calls;
            } catch (e) {
                return this.failed(e);
            }
            return this.replay(calls);
        }

        // A message of the page's own, shown and waited for as the program's warnings are;
        // actions wait until it is dismissed.
        warn(text) {
            this.busy = true;
            return showWarning(text).then(() => { this.busy = false; });
        }

        // The module could not take an action: memory it could not give (nothing was handed to
        // it, so everything is as it was), or a fault that stopped it part way (its state is no
        // longer to be trusted: the page takes no more actions). Anything else is a fault of
        // the page's and goes on.
        failed(e) {
            if (e instanceof window.TavolinCore.ModuleMemoryError)
                return this.warn(this.core.message('page_out_of_memory', { size: grouped(e.size) }));
            if (typeof WebAssembly === 'object' && e instanceof WebAssembly.RuntimeError) {
                this.stopped = true;
                let text;
                try {
                    text = this.core.message('module_stopped', { reason: reasonOf(e) });
                } catch (again) {
                    text = 'The calculation module stopped (' + reasonOf(e) + '): reload the page.';
                }
                return this.warn(text);
            }
            return Promise.reject(e);
        }

        // The bytes of a file the user picked, or null after a message: one larger than the
        // page hands the module, or one the browser cannot read (removed since, too large for
        // its memory). `dataFile` frames the message as the data-file loader's.
        async readFile(file, dataFile) {
            const max = window.TavolinCore.maxInputBytes;
            if (file.size > max) {
                await this.warn(this.core.message('file_too_large_for_page',
                    { file: file.name, size: grouped(file.size), limit: grouped(max) }));
                return null;
            }
            try {
                return new Uint8Array(await file.arrayBuffer());
            } catch (e) {
                const reason = this.core.message('file_cannot_read', { reason: reasonOf(e) });
                await this.warn(dataFile ? this.core.message('data_file_cannot_load', { file: file.name }) +
                    this.core.message('data_file_reason', { reason }) : file.name + ': ' + reason);
                return null;
            }
        }

        // A file the page saves, `content` its Blob's parts or a function that gives them (or
        // a Blob) and may throw. Where the browser has a save dialog for pages (the File System
        // Access API), the user picks the file there and the page writes it, so that a write
        // that fails (a full disk, no permission) is seen; closing the dialog saves nothing and
        // says nothing, as in the desktop window. Elsewhere, or where the browser will not show
        // the dialog now, the file goes to the downloads. A save that fails at any step the page
        // can see says so, naming the file and the reason; it is never taken for done. Must be
        // called from the user's click: the dialog opens before anything is awaited.
        async save(name, content, type) {
            let handle = null;
            if (typeof window.showSaveFilePicker === 'function') {
                try {
                    handle = await window.showSaveFilePicker({ suggestedName: name, types: fileTypes(name, type) });
                } catch (e) {
                    if (e.name === 'AbortError')
                        return false;
                }
            }
            try {
                const parts = typeof content === 'function' ? await content() : content;
                if (handle)
                    await writeTo(handle, parts, type);
                else
                    download(name, parts, type);
                return true;
            } catch (e) {
                await this.warn(this.core.message('save_failed', { file: handle ? handle.name : name, reason: reasonOf(e) }));
                return false;
            }
        }

        // Whether an error is the module's: memory it could not give, or a trap.
        static moduleFault(e) {
            return e instanceof window.TavolinCore.ModuleMemoryError ||
                (typeof WebAssembly === 'object' && e instanceof WebAssembly.RuntimeError);
        }

        // Runs `f` for a part of the page beside the window (the exam table, the QA comparison,
        // the export, the print record) so that a fault of the module's there is said as in an
        // action: a page opened from file:// never hears of an error its scripts left uncaught
        // (Chromium mutes them). Any other error goes on.
        guard(f) {
            const fault = (e) => {
                if (!Page.moduleFault(e))
                    throw e;
                return this.failed(e);
            };
            try {
                const r = f();
                return r && typeof r.then === 'function' ? r.catch(fault) : r;
            } catch (e) {
                fault(e);
                return undefined;
            }
        }

        // A fault of the module's that nothing caught, where the browser tells the page (a page
        // served over http): the same message as in an action.
        watchFaults() {
            addEventListener('unhandledrejection', (event) => {
                if (!Page.moduleFault(event.reason))
                    return;
                event.preventDefault();
                this.failed(event.reason);
            });
            addEventListener('error', (event) => {
                if (!Page.moduleFault(event.error))
                    return;
                event.preventDefault();
                this.failed(event.error);
            });
        }

        click(name) {
            return this.act(() => this.core.click(name, $('Form9-Text1').value));
        }

        command5Click() { return this.click('Command5'); }
        command3Click() { return this.click('Command3'); }

        wire() {
            for (const id of ['Command5', 'Command3', 'Option7', 'Option8', 'Option9', 'Option5',
                'Form9-Option1', 'Form9-Option2', 'Form9-Option3', 'Form9-Command1', 'Form9-Command2'])
                $(id).addEventListener('click', () => this.click(id.replace('-', '.')));
            // The click, not the change: clicking it again while selected opens the dialog again.
            $('Option4').addEventListener('click', () => this.click('Option4'));
            $('Command2').addEventListener('click', () => this.end());

            const warning = $('Warning');
            $('Warning-OK').addEventListener('click', () => warning.close());
            // Escape dismisses the message as its OK would.
            warning.addEventListener('cancel', (e) => {
                e.preventDefault();
                warning.close();
            });

            const form9 = $('Form9');
            makeDraggable(form9);
            // Escape anywhere in the dialog is its Cancel, as in the desktop window; a warning
            // over it keeps the key for itself.
            form9.addEventListener('keydown', (e) => {
                if (e.key !== 'Escape' || e.defaultPrevented || e.isComposing)
                    return;
                e.preventDefault();
                this.click('Form9.Command2');
            });
            form9.addEventListener('cancel', (e) => e.preventDefault());
            // Enter in the entry only moves the focus to OK; a second Enter then presses it.
            $('Form9-Text1').addEventListener('keydown', (e) => {
                if (e.key === 'Enter') {
                    e.preventDefault();
                    $('Form9-Command1').focus();
                }
            });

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
                if (this.copyResults())
                    e.preventDefault();
            });
            document.addEventListener('copy', (e) => {
                if (this.copying === null)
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

        // Ctrl+C and the copy button: whether the program had results to copy.
        copyResults() {
            if (this.busy)
                return false;
            const calls = this.core.copy().calls;
            this.replay(calls);
            return calls.length > 0;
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
            document.title = this.captions['Ended.Title'];
            window.close();
        }

        // The figures of the spectrum on the chart, with the OK they belong to and the data
        // files it was computed with.
        showBeamQuality() {
            return this.act(() => {
                const r = this.core.beamQuality();
                this.showBeamQualityView(r.view);
                return r;
            });
        }

        // The beam-quality dialog with a view's texts by their ids; nothing for none.
        showBeamQualityView(view) {
            if (!view)
                return;
            for (const [id, text] of Object.entries(view))
                $(id).textContent = text;
            for (const id of ['ConditionsText', 'DataFilesText'])
                $(id).hidden = !view[id];
            $('BeamQuality').showModal();
        }

        // The entrance dose of the spectrum on the chart: the dialog's boxes are made once from the
        // calculation's input table and keep what was typed between openings.
        showEntranceDose() {
            if ($('ShowEntranceDose').disabled)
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
            const entries = this.patientFields.inputs.map((f) => $('EntranceDose-' + f.key).value);
            const d = this.core.entranceDoseOfChart(entries);
            if (!d)
                return;
            $('EntranceDose-Conditions').textContent = this.captions['Conditions.Heading'] + '\n' + d.conditions;
            const values = new Map(d.rows.map((r) => [r.key, r.value]));
            for (const f of this.patientFields.figures)
                $('EntranceDose-Value-' + f.key).textContent = values.has(f.key) ? values.get(f.key) : '—';
            $('EntranceDose-Warnings').textContent = [d.refusal].concat(d.warnings).filter((t) => t).join('\n');
        }

        // UTF-8 with a byte-order mark: without one, a spreadsheet on Japanese Windows reads the
        // file as Shift_JIS and garbles the comment lines.
        saveCsv() {
            if (this.busy || this.stopped)
                return Promise.resolve(false);
            let csv;
            try {
                csv = this.core.spectrumCsv();
            } catch (e) {
                return this.failed(e);
            }
            if (csv === null)
                return Promise.resolve(false);
            return this.save('spectrum.csv', ['\uFEFF', csv], 'text/csv;charset=utf-8');
        }

        // The canvas gives no picture (null) when it cannot encode one, as when it is too large.
        saveImage() {
            if (this.busy)
                return Promise.resolve(false);
            return this.save('spectrum.png', () => new Promise((resolve, reject) => {
                $('Picture3').toBlob((blob) => (blob ? resolve(blob) : reject(new Error('the chart gave no PNG picture'))), 'image/png');
            }), 'image/png');
        }

        // A data file of the user's, read here and handed to the program, which refuses one
        // that does not parse with a warning and leaves the table in use as it was.
        async loadUserFile(kind, file) {
            if (this.busy || this.stopped)
                return;
            const bytes = await this.readFile(file, true);
            if (!bytes)
                return;
            const inUse = file.name + this.captions['DataFiles.Loaded'];
            let ok = false;
            await this.act(() => {
                const r = this.core.dataFile(kind, bytes, file.name, inUse);
                ok = r.ok;
                return r;
            });
            if (!ok)
                return;
            this.setInUse(kind, file.name, false);
            $('DataFile-Shipped').disabled = false;
        }

        async loadShippedFiles() {
            const files = window.TavolinEmbedded.files;
            const decode = window.TavolinCore.decodeBase64;
            for (const [kind, name] of [['attenuation', 'Mus2018.dat'], ['output', 'default-output.op']]) {
                const inUse = name + this.captions['DataFiles.Shipped'];
                let ok = false;
                await this.act(() => {
                    const r = this.core.dataFile(kind, decode(files[name]), name, inUse);
                    ok = r.ok;
                    return r;
                });
                if (!ok)
                    return;
                this.setInUse(kind, name, true);
            }
            $('DataFile-Shipped').disabled = true;
        }

        // The file's name with what it is after it; `shipped` also marks the element, for the
        // parts of the page that follow the files in use.
        setInUse(kind, name, shipped) {
            const text = name + this.captions[shipped ? 'DataFiles.Shipped' : 'DataFiles.Loaded'];
            this.inUse[kind] = text;
            const e = $(kind === 'output' ? 'DataFile-Output-InUse' : 'DataFile-Attenuation-InUse');
            e.dataset.shipped = String(shipped);
            e.dataset.file = name;
            e.textContent = text;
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
        p.textContent = window.TavolinCore.pageText('Loader.StartFailed', { reason: e.message });
        document.body.prepend(p);
    });
})();
