#!/usr/bin/env node
// Prints an .xlsx file as JSON so a test can compare what a real reader sees:
// every worksheet in order with its column widths and its cells (row and column
// from 0, type, value). Date-formatted numbers are reported as type "d" with the
// date as ISO text, the serial day number and the number format.
//
// Usage: node xlsx_dump.js <file.xlsx>
'use strict';

const XLSX = require('xlsx');

function pad(n, width) {
  return String(n).padStart(width, '0');
}

const MS_PER_DAY = 86400000;

// Serial day numbers of the 1900 date system, to the nearest second. Serial 60
// is the system's fictitious 1900-02-29; below it days count from 1899-12-31,
// from 61 on from 1899-12-30. Serial 0 (the zero date-time) reads "1900-01-00"
// as in a spreadsheet. Done here rather than with SSF.parse_date_code, which
// gives up on the last day of 9999.
function isoDate(serial) {
  const day = Math.floor(serial);
  const seconds = Math.round((serial - day) * 86400);
  const time = `${pad(Math.floor(seconds / 3600), 2)}:${pad(Math.floor(seconds / 60) % 60, 2)}:${pad(seconds % 60, 2)}`;
  if (day === 0) return `1900-01-00T${time}`;
  if (day === 60) return `1900-02-29T${time}`;
  const epoch = Date.UTC(1899, 11, day < 60 ? 31 : 30);
  const date = new Date(epoch + day * MS_PER_DAY);
  return `${pad(date.getUTCFullYear(), 4)}-${pad(date.getUTCMonth() + 1, 2)}-${pad(date.getUTCDate(), 2)}T${time}`;
}

function dumpCell(address, cell) {
  const { r, c } = XLSX.utils.decode_cell(address);
  const out = { row: r, col: c, type: cell.t, value: cell.v };
  if (cell.t === 'n' && cell.z && XLSX.SSF.is_date(cell.z)) {
    out.type = 'd';
    out.value = isoDate(cell.v);
    out.serial = cell.v;
    out.format = cell.z;
  }
  return out;
}

function dumpSheet(name, sheet) {
  const cells = Object.keys(sheet)
    .filter((key) => !key.startsWith('!'))
    .map((key) => dumpCell(key, sheet[key]))
    .sort((a, b) => a.row - b.row || a.col - b.col);
  const cols = [];
  (sheet['!cols'] || []).forEach((col, index) => {
    if (col) cols.push({ col: index, width: col.width, wch: col.wch });
  });
  return { name, cols, cells };
}

function main() {
  const file = process.argv[2];
  if (!file) {
    process.stderr.write('usage: xlsx_dump.js <file.xlsx>\n');
    process.exit(2);
  }
  const workbook = XLSX.readFile(file, { cellNF: true, cellStyles: true });
  const sheets = workbook.SheetNames.map((name) => dumpSheet(name, workbook.Sheets[name]));
  process.stdout.write(JSON.stringify({ sheets }, null, 1) + '\n');
}

main();
