#!/usr/bin/python3
"""Reads an .xlsx workbook with openpyxl and prints what a spreadsheet
program would show of its first sheet as JSON: title, frozen cell,
selections, column widths, tables and every cell with its type and format."""
import json
import sys

import openpyxl


def colour(c):
    """ "FFRRGGBB", "theme:N" for a colour of the theme, or None."""
    if c is None:
        return None
    if c.type == "theme":
        return "theme:%d" % c.theme
    return c.rgb if isinstance(c.rgb, str) else None


def summary(path):
    """ --summary: for a large workbook, read as a stream: the number of
    rows, the header row, and per column the kinds of its values and, for
    a column of at most 40 distinct texts, how often each stands there."""
    wb = openpyxl.load_workbook(path, read_only=True)
    ws = wb.worksheets[0]
    rows = ws.iter_rows(values_only=True)
    header = list(next(rows, ()))
    kinds = [dict() for _ in header]
    counts = [dict() for _ in header]
    n = 0
    for row in rows:
        n += 1
        for i, v in enumerate(row[: len(header)]):
            kind = type(v).__name__
            kinds[i][kind] = kinds[i].get(kind, 0) + 1
            if isinstance(v, str) and counts[i] is not None:
                counts[i][v] = counts[i].get(v, 0) + 1
                if len(counts[i]) > 40:
                    counts[i] = None
    json.dump({"rows": n, "header": header, "kinds": dict(zip(header, kinds)),
               "counts": {h: c for h, c in zip(header, counts) if c}}, sys.stdout)


def main(path):
    wb = openpyxl.load_workbook(path)
    ws = wb.worksheets[0]
    out = {
        "sheets": wb.sheetnames,
        "title": ws.title,
        "freeze": ws.freeze_panes,
        "selection": [s.sqref for s in ws.sheet_view.selection],
        "active": [s.activeCell for s in ws.sheet_view.selection],
        "widths": {k: v.width for k, v in ws.column_dimensions.items() if v.width},
        "tables": {t.name: t.ref for t in ws.tables.values()},
        "headers": {t.name: [c.name for c in t.tableColumns] for t in ws.tables.values()},
        "cells": {},
    }
    for row in ws.iter_rows():
        for c in row:
            if c.value is None and not c.has_style:
                continue
            out["cells"][c.coordinate] = {
                "value": c.value,
                "type": c.data_type,
                "bold": bool(c.font.b),
                "font": colour(c.font.color),
                "fill": colour(c.fill.fgColor) if c.fill.fill_type == "solid" else None,
                "border": c.border.left.style,
                "h": c.alignment.horizontal,
                "v": c.alignment.vertical,
                "format": c.number_format,
            }
    # Dates and times as ISO texts.
    json.dump(out, sys.stdout, default=lambda v: v.isoformat())


if __name__ == "__main__":
    if sys.argv[1] == "--summary":
        summary(sys.argv[2])
    else:
        main(sys.argv[1])
