#!/usr/bin/env node
// The board scrapers' work in V8, to put beside scrape_bench:
//   decide  what the two scrapers run on the page, with the same decisions: RowPattern1; RowPattern2 and 3
//           only while no pattern has found a row for every line with a rank span (so on the real-time page
//           only RowPattern1); the pattern with the most rows wins, its rows get their "新" mark (from
//           RowPattern1's match of the same rank and keyword when another pattern won); then the trend
//           pattern, each span's index and mark beside the row of the same position. The result is the rows.
//   four    all four patterns over the page, every match with its groups (the engine alone).
// Both run case-insensitively and globally, "." not matching LF, over the whole page text as the download
// hands it to the scrapers, already decoded: a page whose meta tag declares UTF-8 from UTF-8, any other
// from GBK. Each figure is the median over batches of about 20 ms in 1.5 s, after a warm-up that lets V8
// tier up; wall and process CPU time per page.
//
//     node bench/scrape/scrape_patterns.js [--json] [page ...]     (default: the fixture and the shared real pages)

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
const [row1, row2, row3, trend] = regexes;
// No row pattern finds more rows than there are lines holding a rank span's opening. Counted as the scraper
// counts them: look for each hyphen, then at what stands before it (a case-insensitive regular expression
// would scan the page character by character, slower than all the rest).
const rankOpening = '<span class="num';
function isRankOpeningBefore(text, at) {
    if (at < rankOpening.length) return false;
    for (let k = 0, from = at - rankOpening.length; k < rankOpening.length; ++k) {
        let c = text.charCodeAt(from + k);
        if (c >= 65 && c <= 90) c += 32; // ASCII letters in either case, as the patterns match them
        if (c !== rankOpening.charCodeAt(k)) return false;
    }
    return true;
}
function countRankOpeningLines(text) {
    let lines = 0;
    for (let at = text.indexOf('-'); at !== -1; at = text.indexOf('-', at + 1)) {
        if (!isRankOpeningBefore(text, at)) continue;
        ++lines;
        at = text.indexOf('\n', at); // one count per line
        if (at === -1) break;
    }
    return lines;
}
const trendMarks = new Map([['fair', '-'], ['rise', '▲'], ['fall', '▼']]);

function runFour(text) {
    let groups = 0;
    for (const re of regexes) {
        for (const m of text.matchAll(re)) {
            for (let j = 1; j < m.length; ++j) groups += m[j] === undefined ? 0 : 1;
        }
    }
    return groups;
}

function decide(text) {
    const openingLines = countRankOpeningLines(text);
    const found = [[...text.matchAll(row1)], [], []];
    if (found[0].length < openingLines) found[1] = [...text.matchAll(row2)];
    if (Math.max(found[0].length, found[1].length) < openingLines) found[2] = [...text.matchAll(row3)];
    let winner = 0;
    for (let k = 1; k < 3; ++k) if (found[k].length > found[winner].length) winner = k;
    let markerTexts = null;
    if (winner !== 0) {
        markerTexts = new Map();
        for (const m of found[0]) {
            const key = m[1] + '\0' + m[2];
            if (!markerTexts.has(key)) markerTexts.set(key, []);
            markerTexts.get(key).push(m[3]);
        }
    }
    const rows = [];
    for (const m of found[winner]) {
        let after = m[3];
        if (markerTexts) {
            const texts = markerTexts.get(m[1] + '\0' + m[2]);
            after = texts && texts.length ? texts.shift() : '';
        }
        rows.push([m[1], m[2], after.includes('icon icon-new') ? '新' : '-', '', '']);
    }
    let i = 0;
    for (const m of text.matchAll(trend)) {
        if (i < rows.length) {
            rows[i][3] = m[2];
            const mark = trendMarks.get(m[1]);
            if (mark !== undefined) rows[i][4] = mark;
        }
        ++i;
    }
    return rows;
}

function median(values) {
    const sorted = [...values].sort((a, b) => a - b);
    return sorted[Math.floor((sorted.length - 1) / 2)];
}

// Median over batches of about 20 ms: wall and process CPU microseconds per run.
function measure(run, text) {
    for (let k = 0; k < 200; ++k) run(text); // warm-up: let V8 tier up
    let perBatch = 1;
    for (let start = process.hrtime.bigint(); process.hrtime.bigint() - start < 20_000_000n; ++perBatch) run(text);
    const walls = [];
    const cpus = [];
    const begin = process.hrtime.bigint();
    while (process.hrtime.bigint() - begin < 1_500_000_000n) {
        const cpuStart = process.cpuUsage();
        const start = process.hrtime.bigint();
        for (let k = 0; k < perBatch; ++k) run(text);
        walls.push(Number(process.hrtime.bigint() - start) / 1000 / perBatch);
        const cpu = process.cpuUsage(cpuStart);
        cpus.push((cpu.user + cpu.system) / perBatch);
    }
    return {wall_us: median(walls), cpu_us: median(cpus), batches: walls.length};
}

const args = process.argv.slice(2);
const json = args[0] === '--json';
if (json) args.shift();
const here = __dirname;
const repo = path.join(here, '..', '..');
const shared = path.join(repo, '..', 'shared', 'pages');
const files = args.length ? args : [
    path.join(repo, 'tests', 'fixtures', 'board-realistic.html'),
    path.join(shared, 'buzz-b1-realtime.html'),
    path.join(shared, 'buzz-b26-films-utf8-crlf.html'),
    path.join(shared, 'top-home.html'),
    path.join(shared, 'category-c1-films-utf8-crlf.html'),
];
const results = [];
if (!json) console.log(`node ${process.version}, V8 ${process.versions.v8}`);
for (const file of files) {
    const name = path.basename(file);
    if (!fs.existsSync(file)) {
        if (!json) console.log(`${name.padEnd(34)} skipped (absent)`);
        continue;
    }
    const bytes = fs.readFileSync(file);
    const meta = /<meta[^>]*charset=["']?([-\w]+)/i.exec(bytes.subarray(0, 1024).toString('latin1'));
    const encoding = meta && meta[1].toLowerCase() === 'utf-8' ? 'utf-8' : 'gbk';
    const text = new TextDecoder(encoding).decode(bytes);
    const rows = decide(text).length;
    const counts = regexes.map((re) => (text.match(re) || []).length).join('/');
    for (const [what, run] of [['decide', decide], ['four', runFour]]) {
        const figure = measure(run, text);
        results.push({engine: 'v8', page: name, measure: what, rows, ...figure});
        if (!json)
            console.log(`${name.padEnd(34)} ${what.padEnd(6)} ${figure.wall_us.toFixed(1).padStart(8)} us wall` +
                        ` ${figure.cpu_us.toFixed(1).padStart(8)} us CPU  (rows ${rows}, matches ${counts})`);
    }
}
if (json) console.log(JSON.stringify({engine: `node ${process.version}, V8 ${process.versions.v8}`, results}));
