// The room's exam table: the user loads the room's exam CSV (and, if they keep one, their DRL
// list as a second CSV); the module computes every exam with the data files in use, as
// tavolin-calc --exams does, and gives the table as CSV and as the printable Japanese report.
// The page shows the report, saves the CSV and opens the report in a window of its own for the
// browser's print. Nothing is computed or formatted here.
(function () {
    'use strict';

    const $ = (id) => document.getElementById(id);

    const state = { exams: null, drl: null, table: null };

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
            const text = await file.text();
            input.value = '';
            name.textContent = file.name;
            onFile({ name: file.name, text });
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
            const errors = r.rows.filter((row) => row.error !== null);
            const above = r.rows.filter((row) => row.aboveDrl);
            message.textContent = r.rows.length + ' 件の検査' +
                (errors.length ? '（計算できない検査 ' + errors.length + ' 件: ' +
                    errors.map((row) => row.line + ' 行目 ' + row.name + ': ' + row.error).join('; ') + '）' : '') +
                (above.length ? '。DRL を超える検査 ' + above.length + ' 件' : '');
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
        const blob = new Blob(['\ufeff' + state.table.csv], { type: 'text/csv;charset=utf-8' });
        const a = element('a', '', undefined);
        a.href = URL.createObjectURL(blob);
        a.download = state.exams.name.replace(/\.[^.]*$/, '') + '-入射表面線量.csv';
        document.body.appendChild(a);
        a.click();
        a.remove();
        setTimeout(() => URL.revokeObjectURL(a.href), 0);
    }

    // The report in a window of its own, where the browser's print prints it alone.
    function openReport() {
        if (!state.table)
            return;
        const w = window.open('', '_blank');
        if (!w)
            return;
        w.document.open();
        w.document.write(state.table.report);
        w.document.close();
        w.focus();
    }

    function start() {
        const section = element('section', 'Room', undefined);
        section.style.marginTop = '12px';
        section.setAttribute('aria-labelledby', 'Room-Heading');
        section.appendChild(element('h2', 'Room-Heading', '検査一覧の入射表面線量'));
        const note = element('p', '', '検査一覧（name, kv, mas, fsd または fdd と thickness, field_w, field_h, ' +
            'al, cu, rectifier, hvl1 の列）の CSV から、使用中のデータファイルで検査ごとの入射表面線量を計算します。' +
            'DRL の CSV（検査名, mGy）を読み込むと入射表面空気カーマと比べます。');
        note.className = 'note';
        section.appendChild(note);
        section.appendChild(fileButton('Room-Exams', '検査一覧 CSV を読み込む…', (f) => { state.exams = f; compute(); }));
        section.appendChild(fileButton('Room-Drl', 'DRL CSV を読み込む…', (f) => { state.drl = f; compute(); }));
        const buttons = element('div', '', undefined);
        const save = element('button', 'Room-SaveCsv', '結果をCSVで保存');
        const open = element('button', 'Room-OpenReport', '印刷用の報告を開く…');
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
        frame.title = '入射表面線量 検査一覧';
        frame.style.width = '100%';
        frame.style.height = '28em';
        frame.style.border = '1px solid #999';
        frame.hidden = true;
        section.appendChild(frame);
        // Inside the data files' box: it goes with the page's parts under the window, scaled to
        // the screen and hidden at END as they are.
        $('DataFiles').appendChild(section);
    }

    if (document.readyState === 'loading')
        document.addEventListener('DOMContentLoaded', start);
    else
        start();
    window.TavolinRoom = { compute };
})();
