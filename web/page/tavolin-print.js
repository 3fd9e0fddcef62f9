// The paper record: what the browser prints (its own print, or the page's print button) is one A4 page
// of the spectrum on the chart and the OK it came from, as the program records it in the
// spectrum CSV's comment lines (the inputs, the rectifier, the exposure source with its value,
// the five results with units), its beam quality, the data files in use with their SHA-256,
// the program's version and the date, and the chart. The sheet is written just before printing
// from what the program holds then; on screen it is never shown.
(function () {
    'use strict';

    const $ = (id) => document.getElementById(id);
    const kKinds = [
        { kind: 'attenuation', input: 'DataFile-Attenuation', shipped: 'Mus2018.dat' },
        { kind: 'output', input: 'DataFile-Output', shipped: 'default-output.op' },
    ];
    const kQualityIds = ['Hvl1Value', 'Hvl2Value', 'HomogeneityValue', 'MeanEnergyValue', 'EffectiveEnergyValue'];

    // The bytes of each data file in use. A file the user picks is read here as well; it becomes
    // the one in use when the page says it is (the loader may refuse it).
    const picked = {};
    const inUse = {};

    function watchDataFiles() {
        const decode = window.TavolinCore.decodeBase64;
        for (const k of kKinds) {
            inUse[k.kind] = { name: k.shipped, bytes: decode(window.TavolinEmbedded.files[k.shipped]) };
            // The capture phase: the page empties the input once it has the file.
            document.addEventListener('change', (e) => {
                if (e.target.id !== k.input || !e.target.files[0])
                    return;
                const file = e.target.files[0];
                const entry = { name: file.name, bytes: null };
                picked[k.kind] = entry;
                // One the page cannot take is never in use; one the browser cannot read is
                // refused by the page with a message.
                if (file.size <= window.TavolinCore.maxInputBytes)
                    file.arrayBuffer().then((b) => { entry.bytes = new Uint8Array(b); }, () => {});
            }, true);
            const span = $(k.input + '-InUse');
            new MutationObserver(() => {
                if (span.dataset.shipped === 'true')
                    inUse[k.kind] = { name: k.shipped, bytes: decode(window.TavolinEmbedded.files[k.shipped]) };
                else if (picked[k.kind])
                    inUse[k.kind] = picked[k.kind];
            }).observe(span, { childList: true, characterData: true, subtree: true });
        }
    }

    function fixed(v, decimals) {
        return typeof v === 'number' && Number.isFinite(v) ? v.toFixed(decimals) : '—';
    }

    // The spectrum on the chart, if any: the CSV's comment lines and the beam quality's five
    // texts. Pages that keep the last OK themselves give it with its result; pages on the
    // program's model ask the program.
    function lastOk(page) {
        if ($('SaveCsv').disabled)
            return null;
        const core = page.core;
        if ('accepted' in page) {
            const a = page.accepted;
            if (!a)
                return null;
            const q = a.result.beam_quality;
            return {
                csv: core.spectrumCsv(a.result, a.rectifierType, a.exposureSource, a.measuredEntry),
                quality: q ? [fixed(q.hvl1_mm_al, 3), fixed(q.hvl2_mm_al, 3), fixed(q.homogeneity, 3),
                    fixed(q.mean_energy_kev, 2), q.effective_energy_kev === null ? '—' : fixed(q.effective_energy_kev, 2)] : null,
            };
        }
        const csv = core.spectrumCsv();
        if (csv === null)
            return null;
        const view = core.beamQuality().view;
        return { csv, quality: view ? kQualityIds.map((id) => view[id]) : null };
    }

    // "# key (caption) = value" lines; the first names the program and its version.
    function commentFields(csv) {
        const fields = {};
        let heading = '';
        for (const line of csv.split('\n')) {
            if (!line.startsWith('#'))
                break;
            const m = line.match(/^# ([a-z0-9_]+)(?: \((.*)\))? = (.*)$/);
            if (m)
                fields[m[1]] = { caption: m[2] || '', value: m[3] };
            else if (!heading)
                heading = line.slice(2);
        }
        return { heading, fields };
    }

    function element(tag, className, text) {
        const e = document.createElement(tag);
        if (className)
            e.className = className;
        if (text !== undefined)
            e.textContent = text;
        return e;
    }

    function table(rows, className) {
        const t = element('table', className);
        for (const cells of rows) {
            const tr = t.insertRow();
            cells.forEach((c, k) => tr.appendChild(element(k === 0 ? 'th' : 'td', '', c)));
        }
        return t;
    }

    function section(sheet, heading) {
        const s = element('section');
        s.appendChild(element('h2', '', heading));
        sheet.appendChild(s);
        return s;
    }

    function sha256(core, bytes) {
        return core.withBytes([bytes], ([p], [n]) => core.text(core.x.tavolin_sha256(p, n)));
    }

    function dateText(d) {
        const two = (n) => String(n).padStart(2, '0');
        return d.getFullYear() + '-' + two(d.getMonth() + 1) + '-' + two(d.getDate()) + ' ' + two(d.getHours()) + ':' + two(d.getMinutes());
    }

    // A value with its unit and, for a result, the label's text first: "2.58E-04 C/kg".
    function resultValue(field) {
        const m = field.value.match(/^(\S+) (.*) \((.*)\)$/);
        return m ? [m[3], m[2], m[1]] : [field.value, '', ''];
    }

    // Drops the number that leads a coded choice: "3 <name>" -> "<name>".
    function choiceText(value) {
        return value.replace(/^\d+ /, '');
    }

    function writeSheet() {
        const page = window.TavolinPage;
        let sheet = $('PrintSheet');
        if (!sheet) {
            sheet = element('article');
            sheet.id = 'PrintSheet';
            document.body.appendChild(sheet);
        }
        sheet.replaceChildren();
        if (!page)
            return;
        const core = page.core;
        const ok = lastOk(page);
        const version = core.text(core.x.tavolin_version());

        const head = element('header');
        head.appendChild(element('h1', '', core.message('print_title', { version })));
        head.appendChild(element('p', 'subtitle', $('Label11').textContent.trim()));
        head.appendChild(element('p', 'date', core.message('print_date', { date: dateText(new Date()) })));
        sheet.appendChild(head);

        if (!ok) {
            sheet.appendChild(element('p', 'none', page.captions['Print.None']));
        } else {
            const { fields } = commentFields(ok.csv);
            const row = (key, value) => (fields[key] ? [fields[key].caption || key, value(fields[key].value)] : null);
            const inputs = [
                ...['kv', 'angle', 'inherent', 'al', 'cu', 'mas'].map((key) => row(key, (v) => v)),
                row('rectifier', choiceText),
                row('exposure_source', choiceText),
                fields.exposure_at_1m ? [page.captions['Print.ExposureInUse'], fields.exposure_at_1m.value] : null,
            ].filter((r) => r !== null);
            section(sheet, $('Label1(2)').textContent.trim()).appendChild(table(inputs, 'inputs'));

            const quality = section(sheet, $('BeamQuality-Caption').textContent.trim());
            if (ok.quality) {
                const rows = [...document.querySelectorAll('#BeamQuality table tr')].map((tr, k) =>
                    [tr.cells[0].textContent, ok.quality[k] + (tr.cells[2].textContent ? ' ' + tr.cells[2].textContent : '')]);
                quality.appendChild(table(rows, 'quality'));
            } else {
                quality.appendChild(element('p', '', page.captions['BeamQuality.None']));
            }

            const results = section(sheet, $('Label23').textContent.trim());
            const fieldsOfResults = ['exposure', 'air_kerma', 'water_dose', 'fluence', 'energy_fluence'].filter((k) => fields[k]);
            const t = element('table', 'results');
            const captions = t.insertRow();
            const values = t.insertRow();
            const exact = t.insertRow();
            exact.className = 'exact';
            for (const key of fieldsOfResults) {
                const [shown, unit, full] = resultValue(fields[key]);
                captions.appendChild(element('th', '', fields[key].caption));
                values.appendChild(element('td', '', shown + ' ' + unit));
                exact.appendChild(element('td', '', full + ' ' + unit));
            }
            results.appendChild(t);

            const chart = element('img', 'chart');
            chart.alt = $('Picture3').getAttribute('aria-label');
            chart.src = $('Picture3').toDataURL('image/png');
            section(sheet, page.captions.Spectrum).appendChild(chart);
        }

        const files = kKinds.map((k) => {
            const f = inUse[k.kind];
            return [$(k.input + '-InUse').textContent, f.bytes ? 'SHA-256 ' + sha256(core, f.bytes) : ''];
        });
        section(sheet, $('DataFiles-Heading').textContent.trim()).appendChild(table(files, 'files'));
        sheet.appendChild(element('footer', '', core.message('print_edition', { version })));
    }

    function addButton() {
        const button = element('button', '', window.TavolinCore.pageText('Print') + '…');
        button.id = 'Print';
        button.type = 'button';
        button.addEventListener('click', () => window.print());
        $('Extras').appendChild(button);
    }

    function start() {
        watchDataFiles();
        addButton();
        // A fault of the module's while the sheet is written is said; the sheet then stays empty.
        addEventListener('beforeprint', () => (window.TavolinPage ? window.TavolinPage.guard(writeSheet) : writeSheet()));
    }

    if (document.readyState === 'loading')
        document.addEventListener('DOMContentLoaded', start);
    else
        start();
    window.TavolinPrint = { writeSheet };
})();
