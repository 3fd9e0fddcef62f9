// Fits the window to the browser's: the main window, with the parts of the page under it, is
// scaled as one picture (its layout stays as designed) so that the whole of it, results
// included, is visible without scrolling on a 1366 x 768 screen or a 1920 x 1080 one at 150 %;
// it is never enlarged. On a touch screen (a phone) it is scaled to the width only, and the page
// scrolls. Every dialog that opens is scaled down, about its centre, to fit as well.
(function () {
    'use strict';

    const kMargin = 8;     // px kept free at the right and the bottom
    const kScaled = ['Form2', 'Extras', 'DataFiles', 'EngineNote'];

    function scale() {
        const form = document.getElementById('Form2');
        const width = document.documentElement.clientWidth;
        const height = document.documentElement.clientHeight;
        // The window's client area as the layout table sizes it (a transform leaves it as it is).
        const byWidth = (width - 2 * kMargin) / form.offsetWidth;
        if (matchMedia('(pointer: coarse)').matches)
            return Math.min(1, byWidth);
        // The window's top with nothing scaled, which is no higher than it is scaled.
        const top = form.getBoundingClientRect().top + window.scrollY;
        return Math.max(0.1, Math.min(1, byWidth, (height - top - kMargin) / form.offsetHeight));
    }

    // Scales an element about its top centre and takes back the room the scaling frees, so that
    // what follows moves up with it; a page narrower than the element centres it all the same.
    function scaleElement(e, s) {
        const width = document.documentElement.clientWidth;
        if (s === 1) {
            for (const p of ['transform', 'transform-origin', 'margin-bottom', 'margin-left', 'margin-right'])
                e.style.removeProperty(p);
            return;
        }
        const below = parseFloat(getComputedStyle(e).marginBottom);
        e.style.transform = 'scale(' + s + ')';
        e.style.transformOrigin = 'top center';
        e.style.marginBottom = (below + (s - 1) * e.offsetHeight) + 'px';
        const side = (width - e.offsetWidth) / 2;
        e.style.marginLeft = e.style.marginRight = side < 0 ? side + 'px' : 'auto';
    }

    function fit() {
        const form = document.getElementById('Form2');
        if (!form)
            return;
        for (const id of kScaled) {
            const e = document.getElementById(id);
            if (e)
                scaleElement(e, 1);
        }
        const s = scale();
        for (const id of kScaled) {
            const e = document.getElementById(id);
            if (e)
                scaleElement(e, s);
        }
        document.documentElement.dataset.fit = String(s);
        for (const d of document.querySelectorAll('dialog[open]'))
            fitDialog(d);
    }

    // A dialog larger than the browser's window is shown smaller, whole, and centred: placed by
    // its top left corner, as a dragged dialog is, since a centred box wider than the window
    // would start at its left edge. One placed by its corner (dragged, or fitted before the
    // window changed) is moved back inside the window, so that no part of it is ever out of
    // reach: its caption to drag it by, its OK and Cancel.
    function fitDialog(dialog) {
        const width = document.documentElement.clientWidth;
        const height = document.documentElement.clientHeight;
        dialog.style.removeProperty('--dialog-fit');
        const s = Math.min(1, (width - 2 * kMargin) / dialog.offsetWidth, (height - 2 * kMargin) / dialog.offsetHeight);
        if (s >= 1) {
            if (dialog.style.left)
                place(dialog, parseFloat(dialog.style.left), parseFloat(dialog.style.top));
            return;
        }
        dialog.style.setProperty('--dialog-fit', String(s));
        dialog.style.margin = '0';
        dialog.style.left = Math.max(0, (width - s * dialog.offsetWidth) / 2) + 'px';
        dialog.style.top = Math.max(0, (height - s * dialog.offsetHeight) / 2) + 'px';
    }

    // Places a dialog by its top left corner (px in the window), as near there as the whole
    // dialog, at its scale, stays inside the window.
    function place(dialog, left, top) {
        const s = parseFloat(dialog.style.getPropertyValue('--dialog-fit')) || 1;
        const right = document.documentElement.clientWidth - s * dialog.offsetWidth;
        const bottom = document.documentElement.clientHeight - s * dialog.offsetHeight;
        dialog.style.margin = '0';
        dialog.style.left = Math.max(0, Math.min(left, right)) + 'px';
        dialog.style.top = Math.max(0, Math.min(top, bottom)) + 'px';
    }

    function watchDialogs() {
        const observer = new MutationObserver((records) => {
            for (const r of records)
                if (r.target.open)
                    fitDialog(r.target);
        });
        for (const d of document.querySelectorAll('dialog'))
            observer.observe(d, { attributes: true, attributeFilter: ['open'] });
    }

    // The note of the slower mode comes in later, above the window, and moves it down.
    function watchBody() {
        new MutationObserver(fit).observe(document.body, { childList: true });
    }

    function start() {
        fit();
        watchDialogs();
        watchBody();
        addEventListener('resize', fit);
    }

    if (document.readyState === 'loading')
        document.addEventListener('DOMContentLoaded', start);
    else
        start();
    window.TavolinFit = { fit, fitDialog, place };
})();
