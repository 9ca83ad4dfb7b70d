#!/usr/bin/env node
// Today's ranking site read into rows in V8: JSON.parse and the program's mapping (the pinned items first as
// "置顶", rank = index + 1, the mark from hotTag, the search index, the trend from hotChange, the mobile
// layout one level deeper), on the endpoint's JSON and on its island inside a 400 KB board page built as
// today_bench builds it. Prints microseconds per read, to put beside today_bench's Today/simdjson/...
// "string" starts from a JS string (V8's best case); "bytes" decodes the UTF-8 bytes first, as the C++
// reader starts from the bytes that arrived.
//
//     node bench/today/today_board.js

'use strict';
const fs = require('fs');
const path = require('path');

function textOf(item, key) {
    const value = item[key];
    if (typeof value === 'string') return value;
    if (typeof value === 'number' && Number.isInteger(value)) return String(value);
    return '';
}

function rankOf(item) {
    const index = textOf(item, 'index');
    if (index === '' || index.length > 18 || !/^[0-9]+$/.test(index)) return '';
    return String(BigInt(index) + 1n);
}

function trendOf(item) {
    const change = item.hotChange;
    if (typeof change !== 'string') return 'none';
    if (change === 'up' || change === 'rise') return 'up';
    if (change === 'down' || change === 'fall') return 'down';
    return 'same';
}

function appendRows(list, pinned, rows, outer) {
    if (!Array.isArray(list)) return;
    for (const item of list) {
        if (item === null || typeof item !== 'object' || Array.isArray(item)) continue;
        if (outer && !('word' in item) && Array.isArray(item.content)) {
            appendRows(item.content, pinned, rows, false);
            continue;
        }
        const tag = textOf(item, 'hotTag');
        rows.push({
            rank: pinned ? '置顶' : rankOf(item),
            keyword: textOf(item, 'word'),
            mark: tag === '1' ? 'new' : tag === '3' ? 'hot' : 'none',
            index: textOf(item, 'hotScore'),
            trend: trendOf(item),
            pinned,
        });
    }
}

function readTodayBoard(json) {
    let root;
    try {
        root = JSON.parse(json);
    } catch (e) {
        return null;
    }
    const card = root && root.data && Array.isArray(root.data.cards) ? root.data.cards[0] : undefined;
    if (card === null || typeof card !== 'object' || Array.isArray(card)) return null;
    const board = { tab: textOf(card, 'typeName'), updateTime: textOf(card, 'updateTime'), rows: [] };
    appendRows(card.topContent, true, board.rows, true);
    appendRows(card.content, false, board.rows, true);
    return board;
}

function findDataIsland(page) {
    const start = page.indexOf('<!--s-data:');
    if (start < 0) return null;
    const from = start + '<!--s-data:'.length;
    const end = page.indexOf('-->', from);
    return page.slice(from, end < 0 ? page.length : end);
}

// The same page as today_bench's PageAround, byte for byte.
function pageAround(json) {
    const head = Buffer.from('<!DOCTYPE html><html><head><meta charset="utf-8"><title>百度热搜</title></head><body>\n');
    const filler = Buffer.from('<div class="c-single-text-ellipsis"><a href="https://www.baidu.com/s?wd=x">' +
                               '今日热点 示例文字</a></div>\n');
    const target = 400 * 1024;
    const fill = target > json.length + head.length ? target - json.length - head.length : 0;
    const units = Math.floor(fill / 2 / filler.length) + 1;
    const fillers = Buffer.concat(Array(units).fill(filler));
    return Buffer.concat([head, fillers, Buffer.from('<!--s-data:'), json, Buffer.from('-->\n'), fillers,
                          Buffer.from('</body></html>\n')]);
}

function measure(name, run) {
    let rows = 0;
    for (let k = 0; k < 300; ++k) rows = run(); // warm-up: let V8 tier up
    let runs = 0;
    const start = process.hrtime.bigint();
    const cpuStart = process.cpuUsage();
    let elapsed = 0n;
    while (elapsed < 1_500_000_000n) {
        run();
        ++runs;
        elapsed = process.hrtime.bigint() - start;
    }
    const cpu = process.cpuUsage(cpuStart);
    const us = Number(elapsed) / 1000 / runs;
    const cpuUs = (cpu.user + cpu.system) / runs;
    console.log(`${name.padEnd(48)} ${us.toFixed(1).padStart(8)} us wall ${cpuUs.toFixed(1).padStart(8)} us CPU` +
                `  (${rows} rows, ${runs} runs)`);
}

const repo = path.join(__dirname, '..', '..');
const inputs = [['fixture', path.join(repo, 'tests', 'fixtures', 'today-realtime.json')]];
for (const date of ['2024-01-13', '2026-03-16']) {
    inputs.push([`capture-${date}`, path.join(repo, '..', 'shared', 'pages', 'today',
                                              `baidu-api-board-platform-web-realtime-${date}.json`)]);
}
console.log(`node ${process.version}, V8 ${process.versions.v8}`);
for (const [name, file] of inputs) {
    if (!fs.existsSync(file)) {
        console.log(`${name.padEnd(48)} skipped (absent)`);
        continue;
    }
    const json = fs.readFileSync(file);
    const page = pageAround(json);
    const jsonText = json.toString('utf8');
    const pageText = page.toString('utf8');
    const count = (board) => (board ? board.rows.length : 0);
    measure(`V8/string/${name}`, () => count(readTodayBoard(jsonText)));
    measure(`V8/bytes/${name}`, () => count(readTodayBoard(json.toString('utf8'))));
    measure(`V8/string/${name}-in-400KB-page`, () => count(readTodayBoard(findDataIsland(pageText))));
    measure(`V8/bytes/${name}-in-400KB-page`, () => count(readTodayBoard(findDataIsland(page.toString('utf8')))));
}
