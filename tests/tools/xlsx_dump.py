#!/usr/bin/python3
"""Prints an .xlsx file as JSON so a test can compare what a real reader sees.

Every worksheet in order with its column widths and its cells (row and column
from 0, type, value). openpyxl's types: "s" text, "n" number, "b" boolean,
"e" error, "f" formula; a number shown with a date format is type "d" with the
date as ISO text, the serial day number and the number format; a number with
a number format of its own carries it too.

Usage: /usr/bin/python3 xlsx_dump.py <file.xlsx>
"""
import datetime
import json
import math
import sys

import openpyxl
from openpyxl.utils.datetime import to_excel

# The maximum digit width of the default font (Calibri 11) in pixels: column
# widths are stored as characters of this width plus 5 pixels of padding.
MAX_DIGIT_WIDTH = 7


def width_in_characters(width):
    """The stored width as the characters a spreadsheet shows, to 1/100."""
    pixels = math.floor((width + round(128 / MAX_DIGIT_WIDTH) / 256) * MAX_DIGIT_WIDTH)
    return math.floor((pixels - 5) / MAX_DIGIT_WIDTH * 100 + 0.5) / 100


def iso_date(value, serial):
    """The date of a date-formatted cell, to the nearest second. Serials below 1
    (openpyxl gives a time of day) read "1900-01-00" as in a spreadsheet."""
    if isinstance(value, datetime.time):
        seconds = round(serial * 86400)
        return "1900-01-00T%02d:%02d:%02d" % (seconds // 3600, seconds // 60 % 60, seconds % 60)
    if value.microsecond >= 500000:
        value += datetime.timedelta(seconds=1)
    return "%04d-%02d-%02dT%02d:%02d:%02d" % (value.year, value.month, value.day,
                                              value.hour, value.minute, value.second)


def dump_cell(cell):
    out = {"row": cell.row - 1, "col": cell.column - 1, "type": cell.data_type, "value": cell.value}
    if cell.data_type == "d":
        serial = to_excel(cell.value)
        out["value"] = iso_date(cell.value, serial)
        out["serial"] = serial
        out["format"] = cell.number_format
    elif cell.data_type == "n" and cell.number_format != "General":
        out["format"] = cell.number_format
    return out


def dump_sheet(sheet):
    cells = [dump_cell(cell) for row in sheet.iter_rows() for cell in row if cell.value is not None]
    cells.sort(key=lambda c: (c["row"], c["col"]))
    cols = []
    for dimension in sheet.column_dimensions.values():
        if not dimension.customWidth or dimension.width is None:
            continue
        for index in range(dimension.min, dimension.max + 1):
            cols.append({"col": index - 1, "width": dimension.width,
                         "wch": width_in_characters(dimension.width)})
    cols.sort(key=lambda c: c["col"])
    return {"name": sheet.title, "cols": cols, "cells": cells}


def main():
    if len(sys.argv) != 2:
        sys.stderr.write("usage: xlsx_dump.py <file.xlsx>\n")
        return 2
    # Opened as a stream: openpyxl refuses a path by its extension, and the
    # module writes whatever name the user typed.
    with open(sys.argv[1], "rb") as stream:
        workbook = openpyxl.load_workbook(stream)
    sheets = [dump_sheet(sheet) for sheet in workbook.worksheets]
    sys.stdout.write(json.dumps({"sheets": sheets}, indent=1, ensure_ascii=False) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
