#pragma once
#include <QDateTime>
#include <QString>

#include <map>
#include <utility>
#include <variant>

namespace txlsx {

// A date-time cell. A null QDateTime stands for the zero date-time, which is
// what a null date field exports as.
struct DateTimeValue {
    QDateTime value;
};

using CellValue = std::variant<QString, double, int, DateTimeValue>;

// How a cell shows its value: a spreadsheet number format ("#,##0.00"; empty
// for the general format, or the date-time format on date-time cells) and
// bold type.
struct CellFormat {
    QString numberFormat;
    bool bold = false;

    bool isDefault() const { return numberFormat.isEmpty() && !bold; }
    friend bool operator<(const CellFormat& a, const CellFormat& b)
    {
        return a.bold != b.bold ? a.bold < b.bold : a.numberFormat < b.numberFormat;
    }
    friend bool operator==(const CellFormat& a, const CellFormat& b)
    {
        return a.bold == b.bold && a.numberFormat == b.numberFormat;
    }
};

// Grid limits of an .xlsx worksheet, counted from 0.
constexpr int kMaxRows = 1048576;
constexpr int kMaxColumns = 16384;
constexpr int kMaxTextLength = 32767;
constexpr double kDefaultColumnWidth = 8.43;

// One worksheet held in memory until the workbook is saved: its name, its cells
// keyed by (row, column) so they come out in row order, and its column widths.
class Sheet {
public:
    explicit Sheet(QString name) : m_name(std::move(name)) {}

    const QString& name() const { return m_name; }
    void setName(QString name) { m_name = std::move(name); }

    // Cells, formats, column widths and frozen panes go; the name stays.
    void clear();

    void setCell(int column, int row, CellValue value);
    const CellValue* cell(int column, int row) const;
    const std::map<std::pair<int, int>, CellValue>& cells() const { return m_cells; }

    void setColumnWidth(int column, double width);
    double columnWidth(int column) const;
    const std::map<int, double>& columnWidths() const { return m_columnWidths; }

    void setCellFormat(int column, int row, const CellFormat& format);
    // The format set for the cell, else nullptr.
    const CellFormat* cellFormat(int column, int row) const;

    // Rows above `rows` and columns left of `columns` stay in view while the
    // rest scrolls; 0 and 0 freeze nothing.
    void freezePanes(int rows, int columns);
    int frozenRows() const { return m_frozenRows; }
    int frozenColumns() const { return m_frozenColumns; }

private:
    QString m_name;
    std::map<std::pair<int, int>, CellValue> m_cells;
    std::map<int, double> m_columnWidths;
    std::map<std::pair<int, int>, CellFormat> m_formats;
    int m_frozenRows = 0;
    int m_frozenColumns = 0;
};

} // namespace txlsx
