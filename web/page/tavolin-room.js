// The room's exam table: the user loads the room's exam CSV (and, if they keep one, their DRL
// list as a second CSV); the module computes every exam with the data files in use, as
// tavolin-calc --exams does, and gives the table as CSV and as the printable Japanese report.
// The page shows the report, saves the CSV and opens the report in a window of its own for the
// browser's print. Beside it, the room's QA measurements (HVL1, output per mAs) against the
// model's HVL1 and the typical output table, shown and saved as CSV. Nothing is computed or
// formatted here.
(function () {
    'use strict';

    const $ = (id) => document.getElementById(id);

    const state = { exams: null, drl: null, table: null, qa: null };

    // The page's boxes of the QA comparison by the keys of the window's QA entries (their captions,
    // units and first texts come from the module); the lists start empty, an example shown in
    // their place. The room's name and date go only into the window's written output table.
    const kQaBoxes = { hvl: 'Qa-Hvl', output: 'Qa-Output', distance: 'Qa-Distance', inherent: 'Qa-Al', cu: 'Qa-Cu',
        angle: 'Qa-Angle' };
    const kQaExamples = { hvl: 'QaDialog.HvlExample', output: 'QaDialog.OutputExample' };
    const kEllipsis = '…';

    function element(tag, id, text) {
        const e = document.createElement(tag);
        if (id)
            e.id = id;
        if (text !== undefined)
            e.textContent = text;
        return e;
    }

    // A button that opens the hidden file input beside it; `onFile` gets {name, text}.
    function fileButton(id, caption, onFile) {
        const div = element('div', '', undefined);
        div.className = 'datafile';
        const button = element('button', id + '-Button', caption);
        button.type = 'button';
        const input = element('input', id, undefined);
        input.type = 'file';
        input.accept = '.csv,.txt,text/csv,text/plain';
        input.hidden = true;
        const name = element('span', id + '-Name', '');
        button.addEventListener('click', () => input.click());
        input.addEventListener('change', async () => {
            const file = input.files[0];
            if (!file)
                return;
            input.value = '';
            const bytes = await window.TavolinPage.readFile(file, false);
            if (!bytes)
                return;
            const text = new TextDecoder().decode(bytes);
            name.textContent = file.name;
            window.TavolinPage.guard(() => onFile({ name: file.name, text }));
        });
        div.append(button, input, name);
        return div;
    }

    // Today as the report dates itself, YYYY-MM-DD in local time.
    function today() {
        const d = new Date();
        const two = (n) => String(n).padStart(2, '0');
        return d.getFullYear() + '-' + two(d.getMonth() + 1) + '-' + two(d.getDate());
    }

    function compute() {
        const page = window.TavolinPage;
        if (!state.exams || !page)
            return;
        const core = page.core;
        const drl = state.drl || { name: '', text: '' };
        const texts = [state.exams.text, state.exams.name, drl.text, drl.name, today()];
        const r = core.withBytes(texts, (pointers, lengths) =>
            core.withTable(pointers, lengths, (table) => core.json(core.x.tavolin_exam_table(table))));
        const message = $('Room-Message');
        const frame = $('Room-Report');
        if (r.refusal !== null) {
            state.table = null;
            message.textContent = r.refusal;
            frame.hidden = true;
        } else {
            state.table = r;
            message.textContent = r.summary;
            frame.srcdoc = r.report;
            frame.hidden = false;
        }
        $('Room-SaveCsv').disabled = state.table === null;
        $('Room-OpenReport').disabled = state.table === null;
    }

    // The CSV as the core writes it, with a byte-order mark for spreadsheets on Japanese Windows
    // as the page's other CSV files.
    function saveCsv() {
        if (!state.table)
            return;
        download(state.table.csv, state.table.csvName);
    }

    // The report in a window of its own, where the browser's print prints it alone.
    function openReport() {
        if (!state.table)
            return;
        // A browser that opens no window (a blocked pop-up) gets the report as a file instead.
        const w = window.open('', '_blank');
        if (!w)
            return window.TavolinPage.save(state.table.reportName, [state.table.report],
                'text/html;charset=utf-8');
        w.document.open();
        w.document.write(state.table.report);
        w.document.close();
        w.focus();
    }

    // The model's HVL1 and the typical output table beside the room's measurements, with the
    // rectifier chosen in the main window.
    function compareQa() {
        const page = window.TavolinPage;
        if (!page)
            return;
        const core = page.core;
        const checked = document.querySelector('#Frame2 input:checked');
        const rectifier = checked ? checked.value : '1';
        const captions = page.captions;
        $('Qa-Rectifier').textContent = captions.Frame2 + ': ' + (checked ? checked.parentElement.textContent.trim() : '') +
            captions['QaDialog.MainWindowChoice'];
        const value = (id) => $(id).value.trim();
        const texts = [rectifier, value('Qa-Angle'), value('Qa-Al'), value('Qa-Cu'), value('Qa-Distance'),
            value('Qa-Hvl'), value('Qa-Output')];
        const r = core.withBytes(texts, (pointers, lengths) =>
            core.withTable(pointers, lengths, (table) => core.json(core.x.tavolin_qa(table))));
        const t = $('Qa-Table');
        t.replaceChildren();
        if (r.refusal !== null) {
            state.qa = null;
            $('Qa-Message').textContent = r.refusal;
        } else {
            state.qa = r;
            $('Qa-Message').textContent = '';
            const head = t.insertRow();
            for (const c of [captions['QaDialog.Quantity']].concat(r.columns))
                head.appendChild(element('th', '', c));
            for (const row of r.rows) {
                const tr = t.insertRow();
                tr.dataset.key = row.key;
                tr.appendChild(element('th', '', row.caption));
                for (const c of row.cells)
                    tr.insertCell().textContent = c;
            }
        }
        $('Qa-SaveCsv').disabled = state.qa === null;
    }

    // The page saves it, and says so when the save fails.
    function download(text, name) {
        return window.TavolinPage.save(name, ['\ufeff' + text], 'text/csv;charset=utf-8');
    }

    function qaSection(section, page) {
        const captions = page.captions;
        section.appendChild(element('h2', 'Qa-Heading', captions.QaDialog));
        const inputs = element('table', 'Qa-Inputs', undefined);
        for (const entry of page.core.qaEntries().filter((e) => kQaBoxes[e.key])) {
            const id = kQaBoxes[entry.key];
            const row = inputs.insertRow();
            const label = element('label', '', entry.caption);
            label.htmlFor = id;
            row.insertCell().appendChild(label);
            const box = element('input', id, undefined);
            box.type = 'text';
            box.value = entry.text;
            if (kQaExamples[entry.key])
                box.placeholder = captions[kQaExamples[entry.key]];
            box.size = 30;
            row.insertCell().appendChild(box);
            row.insertCell().textContent = entry.unit;
        }
        section.appendChild(inputs);
        section.appendChild(element('p', 'Qa-Rectifier', ''));
        const buttons = element('div', '', undefined);
        const compare = element('button', 'Qa-Compare', captions['QaDialog.Compare']);
        const save = element('button', 'Qa-SaveCsv', captions['QaDialog.SaveCsv']);
        compare.type = save.type = 'button';
        save.disabled = true;
        compare.addEventListener('click', () => window.TavolinPage.guard(compareQa));
        save.addEventListener('click', () => state.qa && download(state.qa.csv, state.qa.csvName));
        buttons.append(compare, save);
        section.appendChild(buttons);
        section.appendChild(element('p', 'Qa-Message', ''));
        section.appendChild(element('table', 'Qa-Table', undefined));
    }

    // The exam table's section, worded as the window's exam-table dialog.
    function roomSection(section, page) {
        const captions = page.captions;
        section.appendChild(element('h2', 'Room-Heading', captions.ExamTable));
        const note = element('p', '', captions['ExamTable.OpenFirst']);
        note.className = 'note';
        section.appendChild(note);
        section.appendChild(fileButton('Room-Exams', captions['ExamTable.OpenExams'] + kEllipsis,
            (f) => { state.exams = f; compute(); }));
        section.appendChild(fileButton('Room-Drl', captions['ExamTable.OpenDrl'] + kEllipsis,
            (f) => { state.drl = f; compute(); }));
        const buttons = element('div', '', undefined);
        const save = element('button', 'Room-SaveCsv', captions['ExamTable.SaveCsv']);
        const open = element('button', 'Room-OpenReport', captions['ExamTable.OpenReport'] + kEllipsis);
        for (const b of [save, open]) {
            b.type = 'button';
            b.disabled = true;
            buttons.appendChild(b);
        }
        save.addEventListener('click', saveCsv);
        open.addEventListener('click', openReport);
        section.appendChild(buttons);
        section.appendChild(element('p', 'Room-Message', ''));
        const frame = element('iframe', 'Room-Report', undefined);
        frame.title = captions['ExamTable.ReportTitle'];
        frame.style.width = '100%';
        frame.style.height = '40em';
        frame.style.border = '1px solid #999';
        frame.hidden = true;
        section.appendChild(frame);
    }

    // An empty section in its place now; its contents once the page (and with it the captions)
    // is there.
    function emptySection(id) {
        const section = element('section', id, undefined);
        section.style.marginTop = '12px';
        section.setAttribute('aria-labelledby', id + '-Heading');
        return section;
    }

    function start() {
        // Inside the data files' box: it goes with the page's parts under the window, scaled to
        // the screen and hidden at END as they are.
        const room = emptySection('Room');
        const qa = emptySection('Qa');
        $('DataFiles').append(room, qa);
        const build = (page) => {
            roomSection(room, page);
            qaSection(qa, page);
        };
        window.TavolinCore.whenPageReady(build);
    }

    if (document.readyState === 'loading')
        document.addEventListener('DOMContentLoaded', start);
    else
        start();
    window.TavolinRoom = { compute, compareQa };
})();
