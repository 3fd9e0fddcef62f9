// Writes the browser version as one self-contained HTML file, for copying alone (a shared
// drive, an e-mail attachment): the folder's index.html with its style sheets inlined, its
// scripts inlined at the end of the body in their order (an inline script cannot wait for the
// document as a deferred one does), the icons as data: URLs, and the JavaScript fallback as a
// gzip-compressed base64 block that tavolin-loader.js unpacks only where WebAssembly is missing.
// Anything else the page would still fetch from beside it stops the build.
//   node singlefile.js WEB_DIR OUT_FILE
'use strict';
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');

const [webDir, outFile] = process.argv.slice(2);
if (!outFile) {
    console.error('usage: node singlefile.js WEB_DIR OUT_FILE');
    process.exit(2);
}

const read = (name) => fs.readFileSync(path.join(webDir, name));
const kTypes = { '.png': 'image/png', '.svg': 'image/svg+xml' };

function dataUrl(name) {
    const type = kTypes[path.extname(name)];
    if (!type)
        throw new Error('no data: type for ' + name);
    return 'data:' + type + ';base64,' + read(name).toString('base64');
}

// A text that goes inside <script> or <style> must not end the element early nor open an
// escaped section of the HTML parser; none of the page's files do, and one that starts to
// stops the build here rather than the page in a browser.
function inlineText(name, closing) {
    const text = read(name).toString('utf8');
    const bad = text.match(new RegExp('</' + closing + '|<!--|<script', 'i'));
    if (bad)
        throw new Error(name + ' holds "' + bad[0] + '", which cannot be inlined');
    return text;
}

let html = read('index.html').toString('utf8');
const scripts = [];
html = html.replace(/<script src="([^"]+)" defer><\/script>\n/g, (tag, src) => {
    scripts.push(src);
    return '';
});
html = html.replace(/<link rel="stylesheet" href="([^"]+)">/g, (tag, href) => '<style>\n' + inlineText(href, 'style') + '</style>');
html = html.replace(/<link rel="icon" href="([^"]+)">/g, (tag, href) => '<link rel="icon" href="' + dataUrl(href) + '">');
html = html.replace(/<img ([^>]*)src="([^":]+)"/g, (tag, before, src) => '<img ' + before + 'src="' + dataUrl(src) + '"');
if (scripts.length === 0)
    throw new Error('index.html has no deferred scripts');

const left = html.match(/\s(?:src|href)="(?!data:|#)[^"]*"/);
if (left)
    throw new Error('index.html still refers to a file beside it:' + left[0]);

const packed = zlib.gzipSync(read('tavolin-fallback.js'), { level: 9 }).toString('base64');
const body = '<script type="application/gzip" id="tavolin-fallback-packed">' + packed + '</script>\n' +
    scripts.map((src) => '<script>\n' + inlineText(src, 'script') + '</script>\n').join('');
if (html.split('</body>').length !== 2)
    throw new Error('index.html should have one </body>');
html = html.replace('</body>', body + '</body>');

fs.mkdirSync(path.dirname(outFile), { recursive: true });
fs.writeFileSync(outFile + '.tmp', html);
fs.renameSync(outFile + '.tmp', outFile);
