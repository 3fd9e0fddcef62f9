// Starts the calculation. Where the browser runs WebAssembly, the module; where it has none
// (a JavaScript engine without its JIT, as hardened hospital browsers are set up) or refuses to
// compile it (a content policy without wasm-unsafe-eval), the same module translated to
// JavaScript by wasm2js, which gives the same doubles, only more slowly, and the page says so.
// The translation comes from tavolin-fallback.js beside the page, or, in the single-file page,
// from a gzip-compressed copy inside it; it is read only when it is needed.
// A classic script; under Node it is also a CommonJS module.
(function (root) {
    'use strict';

    const kFallbackScript = 'tavolin-fallback.js';
    const kPackedId = 'tavolin-fallback-packed';
    // What the page says here comes from its HTML: the module that holds the texts may be the
    // very thing that does not load.
    const text = (name, args) => root.TavolinCore.pageText(name, args);

    // The module imports a few WASI calls it never makes: one that is made fails loudly.
    function importStub(module, name) {
        return () => {
            throw new Error('the calculation module called ' + module + '.' + name);
        };
    }

    // The calculation from the translated module: TavolinScalar as tavolin-fallback.js defines it.
    function fromScalar(factory) {
        const calc = root.TavolinCore.fromExports(factory(importStub));
        calc.engine = 'javascript';
        return calc;
    }

    function runScript(text) {
        const script = document.createElement('script');
        script.textContent = text;
        document.head.appendChild(script);
        script.remove();
    }

    function loadScript(src) {
        return new Promise((resolve, reject) => {
            const script = document.createElement('script');
            script.src = src;
            script.onload = resolve;
            script.onerror = () => reject(new Error(text('Loader.ScriptFailed', { src })));
            document.head.appendChild(script);
        });
    }

    async function gunzip(bytes) {
        if (typeof DecompressionStream !== 'function')
            throw new Error(text('Loader.NoDecompression'));
        const stream = new Blob([bytes]).stream().pipeThrough(new DecompressionStream('gzip'));
        return new Response(stream).text();
    }

    async function scalarFactory() {
        if (typeof root.TavolinScalar !== 'function') {
            const packed = document.getElementById(kPackedId);
            if (packed)
                runScript(await gunzip(root.TavolinCore.decodeBase64(packed.textContent.trim())));
            else
                await loadScript(kFallbackScript);
        }
        if (typeof root.TavolinScalar !== 'function')
            throw new Error(text('Loader.NoModule', { src: kFallbackScript }));
        return root.TavolinScalar;
    }

    function showSlowNote() {
        const note = document.createElement('p');
        note.id = 'EngineNote';
        note.className = 'engine-note';
        note.setAttribute('role', 'note');
        note.textContent = text('Loader.SlowNote');
        document.body.prepend(note);
    }

    // The calculation, with `engine` "webassembly" or "javascript"; the engine also goes into
    // the document's data-engine, for whoever needs to tell them apart.
    async function start(wasmBytes) {
        let calc;
        if (typeof WebAssembly === 'object') {
            try {
                calc = await root.TavolinCore.create(wasmBytes);
                calc.engine = 'webassembly';
            } catch (e) {
                calc = null;
                root.console.warn('WebAssembly is not usable here (' + e.message + '); running the JavaScript translation');
            }
        }
        if (!calc) {
            calc = fromScalar(await scalarFactory());
            showSlowNote();
        }
        document.documentElement.dataset.engine = calc.engine;
        return calc;
    }

    const api = { start, fromScalar };
    root.TavolinLoader = api;
    if (typeof module === 'object' && module.exports)
        module.exports = api;
})(typeof globalThis !== 'undefined' ? globalThis : this);
