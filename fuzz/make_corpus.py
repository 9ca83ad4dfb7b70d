#!/usr/bin/env python3
"""Writes the seed corpus of every fuzz target into corpus/<target>/.

The board page seeds are cut down from the scraper tests' generated pages (tests/fixtures): the head, the
first rows and the end of the table, a few KB each. The other seeds are small inputs in each target's
format: control bytes first, then texts separated by the byte 0xFF, then the rest of the input.

Run from anywhere: python3 fuzz/make_corpus.py (replaces the seed files it writes, keeps nothing else).
"""

import os
import re
import shutil

HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURES = os.path.join(HERE, "..", "tests", "fixtures")
SEP = b"\xff"
CRLF = b"\r\n"
PLACEHOLDER = "#引号".encode("gbk")


def gbk(text):
    return text.encode("gbk")


def fixture(name):
    with open(os.path.join(FIXTURES, name), "rb") as f:
        return f.read()


def cut_page(page, rows):
    """The page with only its first `rows` ranking rows (each a <tr> holding a num- span) and its end."""
    spans = [m.start() for m in re.finditer(rb'<span class="num-|<SPAN CLASS="NUM-', page)]
    table_end = page.rfind(b"</table>")
    if table_end < 0:
        table_end = page.rfind(b"</TABLE>")
    if len(spans) <= rows or table_end < 0:
        return page
    cut = page.rfind(b"<tr", 0, spans[rows])
    if cut < 0:
        cut = page.rfind(b"<TR", 0, spans[rows])
    return page[:cut] + page[table_end:]


def row_pattern(first_segment_count=17, href_top=True):
    # The markup of one row as the pages write it, for the regex target's seeds.
    segments = [
        '<span class="num-.*?">(.*?)</span>', "\r\n", "\t" * 5, "</td>", "\r\n", " " * 36, "\t" * 2,
        '<td class="keyword">', "\r\n", " " * 12, "\r\n", " " * 28,
        '<a class="list-title" target="_blank" href=".*?" href_top=".*?">(.*?)</a>' if href_top
        else '<a class="list-title" target="_blank" href=".*?">(.*?)</a>',
        "\r\n", " " * 12, "\t" * 3, '(.*?)<a href=".*?</a>',
    ]
    return "".join(segments[:first_segment_count]).encode("ascii")


def utf16le(text, terminator=True):
    return text.encode("utf-16-le") + (b"\0\0" if terminator else b"")


def seeds():
    mixed = cut_page(fixture("board-mixed.html"), 3)
    capitals = cut_page(fixture("board-capitals.html"), 2)
    pattern2 = cut_page(fixture("board-pattern2-only.html"), 2)
    pattern3 = cut_page(fixture("board-pattern3-only.html"), 2)
    fewer = cut_page(fixture("board-fewer-trends.html"), 3)
    error = fixture("board-error.html")
    head = mixed[:mixed.find(b"<table")]
    row = mixed[mixed.find(b'\t<tr class="hideline">'):mixed.find(b"\t\t<tr >")]

    yield "fuzz_scrapers", {
        "mixed": b"\0" + mixed,
        "capitals": b"\0" + capitals,
        "pattern2-only": b"\0" + pattern2,
        "pattern3-only": b"\0" + pattern3,
        "fewer-trends": b"\0" + fewer,
        "failing-list": b"\7" + cut_page(fixture("board-mixed.html"), 1),
        "error-page": b"\0" + error,
        "empty": b"\0",
    }

    header = (b"HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nSet-Cookie: a=1; path=/\r\n"
              b"Set-Cookie: b=2\r\nset-cookie: c=deleted; expires=Thu, 01 Jan 1970 00:00:00 GMT\r\n\r\n")
    redirect = b"HTTP/1.1 302 Found\r\nLocation: /first\r\nlocation: /next\r\nContent-Length: 0\r\n\r\n"
    # flags: 1 cookies passed, 2 merge, then the block's reading (0 UTF-16LE, 1 GBK, 2 one unit per byte) << 2
    yield "fuzz_response_headers", {
        "gbk-merge": bytes([1 | 2 | 1 << 2]) + b"a=1; b=2" + SEP + header,
        "gbk-no-merge": bytes([1 | 1 << 2]) + b"b=5" + SEP + header,
        "gbk-no-cookies": bytes([2 | 1 << 2]) + SEP + redirect,
        "utf16": bytes([1 | 2]) + b"x=1" + SEP + utf16le(header.decode("ascii")),
        "bytes": bytes([2 << 2]) + SEP + b"HTTP/1.1 404 Not Found\r\nSet-Cookie:\r\nSet-Cookie: " + gbk("名=值")
                 + b"\r\n\r\n",
        "short": bytes([1 << 2]) + SEP + b"HTTP/1.1\r\n",
    }

    utf8_page = "<html><head><title>热搜</title></head><body>你好，世界 ☃ €</body></html>"
    # choice indexes Declarations in fuzz_decode_page_charset.cpp; 200 takes the name from the input;
    # 255 adds no tag of its own
    yield "fuzz_decode_page_charset", {
        "utf-8": bytes([4, 0]) + SEP + utf8_page.encode("utf-8"),
        "gb2312": bytes([1, 1]) + SEP + head + row,
        "capital-gbk": bytes([2, 2]) + SEP + gbk("你好，世界"),
        "utf-16le": bytes([14, 0]) + SEP + "热搜榜".encode("utf-16-le"),
        "big5": bytes([6, 1]) + SEP + "熱搜榜".encode("big5"),
        "own-name": bytes([200, 0]) + b"windows-1251" + SEP + "Привет".encode("cp1251"),
        "own-name-quoted": bytes([200, 2]) + b"'utf-8'" + SEP + "€".encode("utf-8"),
        "page-tag": bytes([255, 0]) + SEP + b'<META CHARSET="UTF-8">' + "中文\0after".encode("utf-8"),
        "unknown": bytes([20, 1]) + SEP + gbk("未知"),
    }

    yield "fuzz_code_page", {
        "gbk": gbk("排名 关键词 新 搜索指数 升降　全角空格 ▲▼ ") + b"\x80",
        "ascii": b"HTTP/1.1 200 OK\r\n",
        "utf16le": utf16le("Set-Cookie: 名=值"),
        "invalid": b"\x81\x7f\xff\x80\xfe\x00\x20\xa1\xa1\xa1",
        "combining": utf16le("e\u0301 u\u0308\u0300 \u304b\u3099", terminator=False),
    }

    # flags: 1 caseSensitive, 2 multiline, 4 global, 8 expand the placeholder, 16 insert one at the next byte
    yield "fuzz_regex", {
        "row-pattern-1": bytes([4 | 8, 0]) + row_pattern() + SEP + mixed[mixed.find(b"<table"):][:2500],
        "row-pattern-3": bytes([4 | 8, 0]) + row_pattern(13, href_top=False) + SEP + pattern3[-2500:],
        "trend-pattern": bytes([4 | 8, 0]) + b'<span class="icon-(.*?)">(.*?)</span>' + SEP + fewer[-1500:],
        "meta-pattern": bytes([2 | 4, 0]) + rb"<meta.+?charset=[^\w]?([-\w]+)" + SEP + head,
        "placeholder": bytes([4 | 8 | 16, 5]) + b"href=(.*?)>" + SEP + b'<a href="x">y</a>',
        "chinese-dot": bytes([1 | 4, 0]) + gbk("新(.)(.)?") + SEP + gbk("新闻 新型列车"),
        "backtracking": bytes([1, 0]) + b"(a+)+$" + SEP + b"a" * 40 + b"b",
        "groups": bytes([4, 0]) + rb"(?<=x)(\w)|(b)\1|(?=(c))" + SEP + b"xab bb c",
        "empty-matches": bytes([2 | 4, 0]) + b"^|$|" + SEP + b"a\r\nb\n" + gbk("中"),
    }

    # flags byte 1: ignore case; byte 2: start position + 2
    yield "fuzz_text_rules", {
        "cookies": b"\0\3" + b"a=1; b=2; c=3" + SEP + b"b=5;c=deleted" + SEP + b"; " + SEP + b"a; b; a; b; c",
        "placeholder": b"\0\1" + b"href=" + PLACEHOLDER + SEP + PLACEHOLDER + SEP + SEP + b'<a href="x">',
        "set-cookie": b"\1\0" + b"Set-Cookie:" + SEP + b";" + SEP + b";" + SEP + b"set-cookie: a=1; path=/",
        "trail-bytes": b"\0\2" + b"\xfd\xba" + SEP + b"\xba" + SEP + b"\xd2" + SEP + gbk("#引号 引号") + b"\xd2",
        "spaces": b"\0\4" + gbk("　") + SEP + b" " + SEP + b"=" + SEP + gbk("　 键 = 值 　") + b" ",
        "row": b"\1\2" + b"</span>" + SEP + b"\t" + SEP + b"\r\n" + SEP + row,
    }
    # control byte: bit 0 reads the input as a page holding a data island; else it is the JSON itself
    realtime = fixture("today-realtime.json")
    item = (b'{"word":"' + "笑哭了😂".encode() + b'","index":0,"hotScore":"4821007","hotTag":"1",'
            b'"hotChange":"up","desc":"d","url":"u","show":[]}')
    card = b'{"typeName":"realtime","updateTime":"1718000000","content":[%s],"topContent":[%s]}'
    yield "fuzz_today_board", {
        "endpoint": b"\0" + fixture("today-movie.json"),
        "endpoint-cut": b"\0" + realtime[:700],
        "small": b"\0" + b'{"data":{"cards":[' + card % (item, item) + b"]}}",
        "mobile": b"\0" + b'{"data":{"cards":[' + card % (b'{"content":[' + item + b"]}", b"") + b"]}}",
        "odd-fields": b"\0" + b'{"data":{"cards":[{"content":[{"word":null,"index":-1,"hotScore":2.5},'
                      b'{"word":"\\ud83d\\ude00","index":"7","hotTag":3},1,[]]}]}}',
        "island": b"\1" + "<html><body>热搜<!--s-data:".encode() + b'{"data":{"cards":[' + card % (item, b"") +
                  b"]}}-->\n</body></html>",
        "island-open": b"\1" + b'<p><!--s-data:{"data":{"cards":[{"content":[' + item,
    }


def main():
    for target, files in seeds():
        folder = os.path.join(HERE, "corpus", target)
        shutil.rmtree(folder, ignore_errors=True)
        os.makedirs(folder)
        for name, data in files.items():
            with open(os.path.join(folder, name), "wb") as f:
                f.write(data)


if __name__ == "__main__":
    main()
