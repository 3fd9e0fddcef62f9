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

    // The QA comparison's entries: id, caption, default text (the lists start empty, an example
    // shown in their place).
    const kQaEntries = [
        ['Qa-Hvl', '第1半価層の実測（管電圧:mmAl,…）', ''],
        ['Qa-Output', '空気カーマ / mAs の実測（管電圧:µGy/mAs,…）', ''],
        ['Qa-Distance', '出力を測った距離 (cm)', '100'],
        ['Qa-Al', '総濾過 (mmAl)', '2.5'],
        ['Qa-Cu', '付加銅 (mmCu)', '0'],
        ['Qa-Angle', 'ターゲット角度 (度)', '12'],
    ];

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
        download(state.table.csv, state.exams.name.replace(/\.[^.]*$/, '') + '-入射表面線量.csv');
    }

    // The report in a window of its own, where the browser's print prints it alone.
    function openReport() {
        if (!state.table)
            return;
        // A browser that opens no window (a blocked pop-up) gets the report as a file instead.
        const w = window.open('', '_blank');
        if (!w)
            return window.TavolinPage.save(state.exams.name.replace(/\.[^.]*$/, '') + '-report.html', [state.table.report],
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
        $('Qa-Rectifier').textContent = '整流方式: ' + (checked ? checked.parentElement.textContent.trim() : '') +
            '（主画面の選択）';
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
            for (const c of ['量'].concat(r.columns))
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

    function qaSection() {
        const section = element('section', 'Qa', undefined);
        section.style.marginTop = '12px';
        section.setAttribute('aria-labelledby', 'Qa-Heading');
        section.appendChild(element('h2', 'Qa-Heading', '品質管理の測定とモデルの比較'));
        const inputs = element('table', 'Qa-Inputs', undefined);
        for (const [id, caption, text] of kQaEntries) {
            const row = inputs.insertRow();
            const label = element('label', '', caption);
            label.htmlFor = id;
            row.insertCell().appendChild(label);
            const box = element('input', id, undefined);
            box.type = 'text';
            box.value = text;
            if (id === 'Qa-Hvl')
                box.placeholder = '例 80:3.1,100:3.9';
            else if (id === 'Qa-Output')
                box.placeholder = '例 80:98.7,100:151';
            box.size = 30;
            row.insertCell().appendChild(box);
        }
        section.appendChild(inputs);
        section.appendChild(element('p', 'Qa-Rectifier', ''));
        const buttons = element('div', '', undefined);
        const compare = element('button', 'Qa-Compare', '比較');
        const save = element('button', 'Qa-SaveCsv', '比較をCSVで保存');
        compare.type = save.type = 'button';
        save.disabled = true;
        compare.addEventListener('click', () => window.TavolinPage.guard(compareQa));
        save.addEventListener('click', () => state.qa && download(state.qa.csv, 'qa-比較.csv'));
        buttons.append(compare, save);
        section.appendChild(buttons);
        section.appendChild(element('p', 'Qa-Message', ''));
        section.appendChild(element('table', 'Qa-Table', undefined));
        return section;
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
        frame.style.height = '40em';
        frame.style.border = '1px solid #999';
        frame.hidden = true;
        section.appendChild(frame);
        // Inside the data files' box: it goes with the page's parts under the window, scaled to
        // the screen and hidden at END as they are.
        $('DataFiles').appendChild(section);
        $('DataFiles').appendChild(qaSection());
    }

    if (document.readyState === 'loading')
        document.addEventListener('DOMContentLoaded', start);
    else
        start();
    window.TavolinRoom = { compute, compareQa };
})();
