/*
 * Keeps one worksheet's sparse contents in ordered maps, storing what it is given unchecked and
 * answering lookups of unset entries with nullptr or the default width.
 */
#include "Sheet.h"

namespace txlsx {

void Sheet::clear()
{
    m_cells.clear();
    m_columnWidths.clear();
    m_formats.clear();
    m_frozenRows = 0;
    m_frozenColumns = 0;
}

void Sheet::setCell(int column, int row, CellValue value)
{
    // The row leads the key: column 2, row 5 is stored under (5, 2). An earlier value is
    // overwritten.
    m_cells[{row, column}] = std::move(value);
}

const CellValue* Sheet::cell(int column, int row) const
{
    auto it = m_cells.find({row, column});
    return it == m_cells.end() ? nullptr : &it->second;
}

void Sheet::setColumnWidth(int column, double width)
{
    m_columnWidths[column] = width;
}

double Sheet::columnWidth(int column) const
{
    auto it = m_columnWidths.find(column);
    return it == m_columnWidths.end() ? kDefaultColumnWidth : it->second;
}

void Sheet::setCellFormat(int column, int row, const CellFormat& format)
{
    // A default format removes the entry, so cellFormat() then returns nullptr, as for a cell that
    // was never formatted.
    if (format.isDefault())
        m_formats.erase({row, column});
    else
        m_formats[{row, column}] = format;
}

const CellFormat* Sheet::cellFormat(int column, int row) const
{
    auto it = m_formats.find({row, column});
    return it == m_formats.end() ? nullptr : &it->second;
}

void Sheet::freezePanes(int rows, int columns)
{
    m_frozenRows = rows;
    m_frozenColumns = columns;
}

} // namespace txlsx
