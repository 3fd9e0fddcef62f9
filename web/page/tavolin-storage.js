// Remembers the page for the next visit, in this browser's localStorage only (nothing is sent
// anywhere): the six boxes, the rectifier, the exposure source with the measured entry, and the
// data files of one's own that are in use. A visit starts as a fresh one and then does again what
// the user did: loads the stored files, types the boxes, clicks the options and enters the
// measured value in the dialog, so that the program applies its own rules to each step exactly as
// before. A stored file the program no longer loads is dropped with a message. A button forgets
// everything and starts afresh with the shipped files.
(function () {
    'use strict';

    const $ = (id) => document.getElementById(id);
    const kKey = 'tavolin.page.v1';
    const kRectifiers = ['Option7', 'Option8', 'Option9'];
    const kUnits = { 'C/kg': 'Form9-Option1', R: 'Form9-Option2', Gy: 'Form9-Option3' };
    const kKinds = [
        { kind: 'output', input: 'DataFile-Output' },
        { kind: 'attenuation', input: 'DataFile-Attenuation' },
    ];
    const kMaxFileBytes = 1 << 20;  // a data file larger than this is used but not kept

    // The program's message `code`: everything here that says something runs once the page
    // (and with it the module) is there.
    const message = (code, args) => window.TavolinPage.core.message(code, args);
    const list = (names) => names.join(window.TavolinPage.captions['List.Separator']);

    let restoring = true;
    let lastEntry = null;   // the dialog's entry at its last OK: { text, unit }
    const picked = {};      // the file last picked for each kind, until the page says it is in use

    function read() {
        try {
            const stored = JSON.parse(localStorage.getItem(kKey) || 'null');
            return stored && typeof stored === 'object' ? stored : {};
        } catch (e) {
            return {};
        }
    }

    function write(stored) {
        try {
            localStorage.setItem(kKey, JSON.stringify(stored));
        } catch (e) {
            showNote(message('page_store_failed', { reason: e.message }));
        }
    }

    function bytesToBase64(bytes) {
        let binary = '';
        for (let k = 0; k < bytes.length; k += 0x8000)
            binary += String.fromCharCode.apply(null, bytes.subarray(k, k + 0x8000));
        return btoa(binary);
    }

    function page() {
        return window.TavolinPage;
    }

    // The main window's boxes by name, as the module's input table has them.
    function boxNames() {
        return page().core.boxNames;
    }

    // Resolves once the page has finished the action in hand (a warning waits for the user).
    function settled() {
        return new Promise((resolve) => {
            const poll = () => {
                if (page() && !page().busy)
                    resolve();
                else
                    setTimeout(poll, 20);
            };
            setTimeout(poll, 0);
        });
    }

    // The settings as the window shows them now.
    function saveSettings() {
        if (restoring || !page() || $('Form2').hidden)
            return;
        const stored = read();
        stored.boxes = Object.fromEntries(boxNames().map((id) => [id, $(id).value]));
        stored.rectifier = kRectifiers.find((id) => $(id).checked) || null;
        stored.measured = $('Option4').checked && lastEntry ? lastEntry : null;
        write(stored);
        showStored(stored);
    }

    function scheduleSave() {
        if (!restoring)
            settled().then(saveSettings);
    }

    // The shipped file in use drops the stored one, but not while the page starts: it starts on
    // the shipped files, and the stored ones come after.
    function fileInUse(kind, entry) {
        if (restoring && !entry)
            return;
        const stored = read();
        stored.files = stored.files || {};
        if (entry && entry.bytes && entry.bytes.length <= kMaxFileBytes)
            stored.files[kind] = { name: entry.name, data: bytesToBase64(entry.bytes) };
        else
            delete stored.files[kind];
        write(stored);
        showStored(stored);
    }

    function watch() {
        for (const type of ['input', 'click', 'change', 'keyup'])
            document.addEventListener(type, scheduleSave, true);
        // The dialog's entry, read before the page acts on its OK.
        $('Form9-Command1').addEventListener('click', () => {
            const unit = Object.keys(kUnits).find((u) => $(kUnits[u]).checked) || 'C/kg';
            lastEntry = { text: $('Form9-Text1').value, unit };
        }, true);
        for (const k of kKinds) {
            document.addEventListener('change', (e) => {
                if (e.target.id !== k.input || !e.target.files[0])
                    return;
                const file = e.target.files[0];
                const entry = { name: file.name, bytes: null };
                picked[k.kind] = entry;
                // Only a file that is kept is read here; the page says what it makes of one it
                // cannot read.
                entry.ready = file.size > kMaxFileBytes ? Promise.resolve()
                    : file.arrayBuffer().then((b) => { entry.bytes = new Uint8Array(b); }, () => {});
            }, true);
            const span = $(k.input + '-InUse');
            new MutationObserver(() => {
                // The page marks the element with the file in use and whether it is the shipped one.
                if (span.dataset.shipped === 'true') {
                    fileInUse(k.kind, null);
                } else if (span.dataset.shipped === 'false' && picked[k.kind] && span.dataset.file === picked[k.kind].name) {
                    const entry = picked[k.kind];
                    entry.ready.then(() => fileInUse(k.kind, entry));
                }
            }).observe(span, { childList: true, characterData: true, subtree: true });
        }
    }

    function showNote(text) {
        const note = $('StoredDropped');
        note.textContent = text;
        note.hidden = false;
    }

    // The line that says what this browser keeps, and the button that forgets it.
    function showStored(stored) {
        const files = Object.values(stored.files || {}).map((f) => f.name);
        $('StoredLine').textContent = files.length ? message('page_stored_with_files', { files: list(files) })
            : message('page_stored');
    }

    function addControls() {
        const box = document.createElement('div');
        box.id = 'Stored';
        box.className = 'stored';
        const line = document.createElement('p');
        line.id = 'StoredLine';
        const dropped = document.createElement('p');
        dropped.id = 'StoredDropped';
        dropped.setAttribute('role', 'alert');
        dropped.hidden = true;
        const forget = document.createElement('button');
        forget.id = 'ForgetStored';
        forget.type = 'button';
        forget.textContent = window.TavolinCore.pageText('Storage.Forget');
        forget.addEventListener('click', () => {
            // Nothing more is written before the page goes.
            restoring = true;
            localStorage.removeItem(kKey);
            location.reload();
        });
        box.append(line, dropped, forget);
        $('DataFiles').appendChild(box);
    }

    async function click(id) {
        $(id).click();
        await settled();
    }

    // Loads a stored file as the user once did, through the file input; true if the page took it.
    async function restoreFile(k, file) {
        let bytes;
        try {
            bytes = window.TavolinCore.decodeBase64(file.data);
        } catch (e) {
            return false;
        }
        const input = $(k.input);
        const transfer = new DataTransfer();
        transfer.items.add(new File([bytes], file.name));
        input.files = transfer.files;
        const warning = $('Warning');
        const shown = Number(warning.dataset.shown || 0);
        const span = $(k.input + '-InUse');
        input.dispatchEvent(new Event('change', { bubbles: true }));
        // The page reads the file and then either says it is in use or shows the loader's
        // message; it is done once that message is dismissed.
        const taken = () => span.dataset.shipped === 'false' && span.dataset.file === file.name;
        await new Promise((resolve) => {
            const poll = () => {
                const refused = Number(warning.dataset.shown || 0) > shown && !warning.open && !page().busy;
                if (taken() || refused)
                    resolve();
                else
                    setTimeout(poll, 20);
            };
            poll();
        });
        await settled();
        return taken();
    }

    async function restore() {
        const stored = read();
        const dropped = [];
        for (const k of kKinds) {
            const file = stored.files && stored.files[k.kind];
            if (file && !(await restoreFile(k, file))) {
                dropped.push(file.name);
                delete stored.files[k.kind];
            }
        }
        if (stored.boxes)
            for (const id of boxNames())
                if (typeof stored.boxes[id] === 'string')
                    $(id).value = stored.boxes[id];
        if (kRectifiers.includes(stored.rectifier) && !$(stored.rectifier).checked)
            await click(stored.rectifier);
        const m = stored.measured;
        if (m && typeof m.text === 'string' && kUnits[m.unit]) {
            await click('Option4');
            await click(kUnits[m.unit]);
            $('Form9-Text1').value = m.text;
            await click('Form9-Command1');
        }
        restoring = false;
        if (dropped.length)
            write(stored);
        showStored(stored);
        if (dropped.length)
            showNote(message('page_stored_files_dropped', { files: list(dropped) }));
        $('Picture3').focus();
        document.documentElement.dataset.restored = 'true';
    }

    function start() {
        addControls();
        watch();
        const begin = () => restore().catch((e) => {
            restoring = false;
            showNote(message('page_restore_failed', { reason: e.message }));
            document.documentElement.dataset.restored = 'failed';
        });
        if (document.documentElement.dataset.ready === 'true') {
            begin();
            return;
        }
        const observer = new MutationObserver(() => {
            if (document.documentElement.dataset.ready === undefined)
                return;
            observer.disconnect();
            if (document.documentElement.dataset.ready === 'true')
                begin();
        });
        observer.observe(document.documentElement, { attributes: true, attributeFilter: ['data-ready'] });
    }

    if (document.readyState === 'loading')
        document.addEventListener('DOMContentLoaded', start);
    else
        start();
})();
