#include "Sheet.h"

namespace txlsx {

void Sheet::clear()
{
    m_cells.clear();
    m_columnWidths.clear();
}

void Sheet::setCell(int column, int row, CellValue value)
{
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

} // namespace txlsx
