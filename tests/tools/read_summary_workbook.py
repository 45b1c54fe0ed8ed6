#!/usr/bin/python3
"""Prints an .xlsx file as JSON, as openpyxl (a real reader) sees it, so a
test can compare it with what it wrote: every worksheet in order with its
frozen cell, its column widths and its cells (row and column from 0, value,
type, number format, bold).

Usage: read_summary_workbook.py <file.xlsx>
"""
import json
import sys

import openpyxl
from openpyxl.utils import column_index_from_string


def cell_json(cell):
    value = cell.value
    kind = "n" if isinstance(value, (int, float)) and not isinstance(value, bool) else "s"
    return {
        "row": cell.row - 1,
        "col": cell.column - 1,
        "value": value,
        "type": kind,
        "format": cell.number_format,
        "bold": bool(cell.font and cell.font.b),
    }


def sheet_json(sheet):
    widths = {}
    for letter, dimension in sheet.column_dimensions.items():
        if dimension.width is not None and dimension.customWidth:
            widths[column_index_from_string(letter) - 1] = dimension.width
    cells = [cell_json(c) for row in sheet.iter_rows() for c in row if c.value is not None]
    return {
        "name": sheet.title,
        "freeze": sheet.freeze_panes,
        "widths": {str(k): v for k, v in sorted(widths.items())},
        "cells": cells,
    }


def main():
    if len(sys.argv) != 2:
        sys.stderr.write("usage: read_summary_workbook.py <file.xlsx>\n")
        return 2
    book = openpyxl.load_workbook(sys.argv[1])
    json.dump({"sheets": [sheet_json(s) for s in book.worksheets]}, sys.stdout, ensure_ascii=False, indent=1)
    sys.stdout.write("\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
