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
            }
    json.dump(out, sys.stdout)


if __name__ == "__main__":
    main(sys.argv[1])
