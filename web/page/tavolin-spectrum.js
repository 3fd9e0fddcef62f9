// The chart menu's spectrum export and import, beside the CSV save: the export saves
// the spectrum on the chart in a format the module lists, as the module's exporter writes it
// (tavolin-calc --export), under the format's extension; the import hands a
// file to the module, replays what it makes the window do (the curve over the chart in the
// imported colour, or a warning) and shows the file's beam quality. The export follows the CSV
// save's enabled state, as the desktop window's menu entry does.
(function () {
    'use strict';

    const $ = (id) => document.getElementById(id);
    // The menu entries' captions are the core's; an entry that opens a file dialog ends in it.
    const kEllipsis = '…';

    // The page saves it, and says so when the save fails.
    function exportSpectrum(page) {
        const select = $('SpectrumFormat');
        const format = page.core.spectrumFormats()[select.selectedIndex];
        const text = format && page.core.spectrumExport(format.key);
        if (text)
            return page.save('spectrum.' + format.extension, [text], 'text/plain;charset=utf-8');
        return Promise.resolve(false);
    }

    // A file too large for the page, or one the browser cannot read, is refused with a message.
    async function importSpectrum(page, file) {
        if (page.busy || page.stopped)
            return;
        const bytes = await page.readFile(file, false);
        if (!bytes)
            return;
        let view = null;
        await page.act(() => {
            const r = page.core.importSpectrum(bytes, file.name);
            view = r.view;
            return r;
        });
        page.showBeamQualityView(view);
    }

    function build(page) {
        const save = $('SaveCsv');
        const select = document.createElement('select');
        select.id = 'SpectrumFormat';
        select.setAttribute('aria-label', page.captions['ExportSpectrum.Format']);
        for (const f of page.core.spectrumFormats()) {
            const option = document.createElement('option');
            option.value = f.key;
            option.textContent = f.name + ' (*.' + f.extension + ')';
            select.appendChild(option);
        }
        const exportButton = document.createElement('button');
        exportButton.id = 'ExportSpectrum';
        exportButton.type = 'button';
        exportButton.textContent = page.captions.ExportSpectrum + kEllipsis;
        exportButton.addEventListener('click', () => page.guard(() => exportSpectrum(page)));
        const follow = () => { exportButton.disabled = save.disabled; select.disabled = save.disabled; };
        new MutationObserver(follow).observe(save, { attributes: true, attributeFilter: ['disabled'] });
        follow();

        const input = document.createElement('input');
        input.id = 'ImportSpectrum-File';
        input.type = 'file';
        input.accept = '.csv,.txt,.dat,.spk,text/plain';
        input.hidden = true;
        input.addEventListener('change', () => {
            const file = input.files[0];
            input.value = '';
            if (file)
                importSpectrum(page, file);
        });
        const importButton = document.createElement('button');
        importButton.id = 'ImportSpectrum';
        importButton.type = 'button';
        importButton.textContent = page.captions.ImportSpectrum + kEllipsis;
        importButton.addEventListener('click', () => input.click());
        save.after(select, exportButton, importButton, input);
    }

    // The page is made once the module is ready.
    function start() {
        window.TavolinCore.whenPageReady(build);
    }

    if (document.readyState === 'loading')
        document.addEventListener('DOMContentLoaded', start);
    else
        start();
})();
