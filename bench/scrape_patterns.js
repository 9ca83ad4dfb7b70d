#!/usr/bin/env node
// The four board patterns in V8, as the scrapers run them: case-insensitive, "." not matching LF, global,
// every match with its groups, over the page text decoded from GBK (from UTF-8 for the re-saved film
// page, which the download would convert). Prints microseconds per run of all four patterns, to put
// beside bench/scrape_bench (FourPatterns/..., ScrapeBoth/...).
//
//     node bench/scrape_patterns.js [page ...]     (default: the fixture and the shared real pages)

'use strict';
const fs = require('fs');
const path = require('path');

const segments = [
    ['<span class="num-.*?">(.*?)</span>'], ['\r\n'], ['\t', 5], ['</td>'], ['\r\n'], [' ', 36], ['\t', 2],
    ['<td class="keyword">'], ['\r\n'], [' ', 12], ['\r\n'], [' ', 28],
    ['<a class="list-title" target="_blank" href=".*?" href_top=".*?">(.*?)</a>'], ['\r\n'], [' ', 12],
    ['\t', 3], ['(.*?)<a href=".*?</a>'],
];
const join = (parts) => parts.map(([text, n = 1]) => text.repeat(n)).join('');
const patterns = [
    join(segments),
    join(segments.slice(0, 13)),
    join(segments.slice(0, 12)) + '<a class="list-title" target="_blank" href=".*?">(.*?)</a>',
    '<span class="icon-(.*?)">(.*?)</span>',
];
if (patterns.map((p) => p.length).join() !== '261,223,208,37') throw new Error('pattern lengths');
const regexes = patterns.map((p) => new RegExp(p, 'gi'));

function runAll(text) {
    let groups = 0;
    for (const re of regexes) {
        for (const m of text.matchAll(re)) {
            for (let j = 1; j < m.length; ++j) groups += m[j] === undefined ? 0 : 1;
        }
    }
    return groups;
}

function measure(name, text) {
    const counts = regexes.map((re) => (text.match(re) || []).length);
    for (let k = 0; k < 200; ++k) runAll(text); // warm-up: let V8 tier up
    // Wall and CPU time, like Google Benchmark's Time and CPU columns (the CPU figure is steadier on a
    // busy machine).
    let runs = 0;
    const start = process.hrtime.bigint();
    const cpuStart = process.cpuUsage();
    let elapsed = 0n;
    while (elapsed < 1_500_000_000n) {
        runAll(text);
        ++runs;
        elapsed = process.hrtime.bigint() - start;
    }
    const cpu = process.cpuUsage(cpuStart);
    const us = Number(elapsed) / 1000 / runs;
    const cpuUs = (cpu.user + cpu.system) / runs;
    console.log(`${name.padEnd(34)} ${us.toFixed(1).padStart(8)} us wall ${cpuUs.toFixed(1).padStart(8)} us CPU` +
                ` per run of the four patterns  (matches ${counts.join('/')}, ${runs} runs)`);
}

const here = __dirname;
const shared = path.join(here, '..', '..', 'shared', 'pages');
const defaults = [
    path.join(here, '..', 'tests', 'fixtures', 'board-realistic.html'),
    path.join(shared, 'buzz-b1-realtime.html'),
    path.join(shared, 'top-home.html'),
    path.join(shared, 'buzz-b26-films-utf8-crlf.html'),
];
const files = process.argv.length > 2 ? process.argv.slice(2) : defaults;
console.log(`node ${process.version}, V8 ${process.versions.v8}`);
for (const file of files) {
    if (!fs.existsSync(file)) {
        console.log(`${path.basename(file).padEnd(34)} skipped (absent)`);
        continue;
    }
    const bytes = fs.readFileSync(file);
    const encoding = /utf8/.test(path.basename(file)) ? 'utf-8' : 'gbk';
    measure(path.basename(file), new TextDecoder(encoding).decode(bytes));
}
