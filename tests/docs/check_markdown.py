#!/usr/bin/env python3
"""Renders Markdown documents as GitHub would show them (python3-markdown with
tables and fenced code) and checks what a reader would see:

- every table row of the source is a row of a rendered table: a row that
  falls out of its table (a paragraph in the middle of it) shows as plain
  text with its pipes;
- every table has as many cells in each row as in its heading;
- every picture and link to a file of the repository names a file that
  exists.

Usage: check_markdown.py FILE.md...   (exit status 1 on any fault, listed)
"""
import html.parser
import os
import re
import sys

import markdown


class Reader(html.parser.HTMLParser):
    """Collects the rendered tables (rows of cells) and the text of
    paragraphs and list items outside tables, and every link and picture."""

    def __init__(self):
        super().__init__()
        self.tables = []
        self.loose_text = []
        self.targets = []
        self._in_table = 0
        self._in_code = 0
        self._row = None
        self._cell = None

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        if tag == "table":
            self._in_table += 1
            self.tables.append([])
        elif tag == "tr" and self._in_table:
            self._row = []
        elif tag in ("td", "th") and self._row is not None:
            self._cell = ""
        elif tag in ("code", "pre"):
            self._in_code += 1
        elif tag == "a" and "href" in attrs:
            self.targets.append(attrs["href"])
        elif tag == "img" and "src" in attrs:
            self.targets.append(attrs["src"])

    def handle_endtag(self, tag):
        if tag == "table":
            self._in_table -= 1
        elif tag == "tr" and self._row is not None:
            self.tables[-1].append(self._row)
            self._row = None
        elif tag in ("td", "th") and self._cell is not None:
            self._row.append(self._cell.strip())
            self._cell = None
        elif tag in ("code", "pre"):
            self._in_code -= 1

    def handle_data(self, data):
        if self._cell is not None:
            self._cell += data
        elif not self._in_table and not self._in_code:
            self.loose_text.append(data)


def source_rows(text):
    """Table rows of the source outside fenced code: lines that start with a
    pipe, less the heading rules."""
    rows = []
    fenced = False
    for line in text.splitlines():
        stripped = line.strip()
        if stripped.startswith("```"):
            fenced = not fenced
            continue
        if not fenced and stripped.startswith("|") and not re.match(r"^\|[-:| ]+\|$", stripped):
            rows.append(stripped)
    return rows


def check(path):
    faults = []
    text = open(path, encoding="utf-8").read()
    rendered = markdown.markdown(text, extensions=["tables", "fenced_code"])
    reader = Reader()
    reader.feed(rendered)

    rendered_rows = sum(len(table) for table in reader.tables)
    expected_rows = len(source_rows(text))
    if rendered_rows != expected_rows:
        faults.append(f"{expected_rows} table rows in the source, {rendered_rows} rendered")
    for line in "".join(reader.loose_text).splitlines():
        if re.match(r"^\s*\|.*\|\s*$", line):
            faults.append(f"a table row shows as text: {line.strip()}")
    for table in reader.tables:
        width = len(table[0])
        for row in table[1:]:
            if len(row) != width:
                faults.append(f"a row of {len(row)} cells in a table of {width}: {row}")
    folder = os.path.dirname(os.path.abspath(path))
    for target in reader.targets:
        if re.match(r"^[a-z]+:", target) or target.startswith("#"):
            continue
        if not os.path.exists(os.path.join(folder, target.split("#")[0])):
            faults.append(f"links to {target}, which does not exist")
    return faults


def main(paths):
    status = 0
    for path in paths:
        faults = check(path)
        for fault in faults:
            print(f"{path}: {fault}")
        if faults:
            status = 1
        else:
            print(f"{path}: ok")
    return status


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
