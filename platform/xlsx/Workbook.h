#pragma once
#include "Sheet.h"
#include "XlsxError.h"

#include <QDateTime>
#include <QString>

#include <vector>

namespace txlsx {

// An .xlsx workbook built in memory and written in one go by save(). Sheets,
// columns and rows are counted from 0; a new workbook holds one empty sheet
// named "Sheet1". Every call that gets a bad sheet, cell, name or width throws
// txlsx::Error and changes nothing.
class Workbook {
public:
    // Number format of date-time cells.
    static constexpr const char* kDateTimeFormat = "dd/mm/yyyy hh:mm:ss";

    Workbook();

    int sheetCount() const { return static_cast<int>(m_sheets.size()); }
    const Sheet& sheet(int index) const;
    QString sheetName(int index) const { return sheet(index).name(); }

    // Empties a sheet (cells and column widths); its name stays.
    void clearSheet(int index);
    // Adds an empty sheet at the end, named "Sheet<n>" after the first free
    // number from the new sheet count on; returns its index.
    int appendSheet();
    // Names a sheet. The name must be 1 to 31 characters without : \ / ? * [ ],
    // must not begin or end with an apostrophe and must differ (ignoring case)
    // from the name of every other sheet.
    void renameSheet(int index, const QString& name);

    void setFileName(const QString& path) { m_fileName = path; }
    const QString& fileName() const { return m_fileName; }

    void writeText(int sheet, int column, int row, const QString& text);
    // Finite values only: a worksheet cannot hold NaN or infinity.
    void writeFloat(int sheet, int column, int row, double value);
    void writeInteger(int sheet, int column, int row, int value);
    // Dates from 1900-01-01 to 9999-12-31, shown with kDateTimeFormat; a null
    // QDateTime writes the zero date-time. The time of day is taken as it reads,
    // with no time-zone conversion.
    void writeDateTime(int sheet, int column, int row, const QDateTime& value);

    // Width in characters of the default font. A width above 255, the widest a
    // worksheet can show, is stored as 255.
    void setColumnWidth(int sheet, int column, double width);
    // The width set for the column, else the default width of 8.43.
    double columnWidth(int sheet, int column) const;

    // Number format and weight of a cell, whatever its value (set before or
    // after it). A number format is a spreadsheet's own ("#,##0.00;-#,##0.00",
    // an empty third section hides zeros), up to 255 characters.
    void setCellFormat(int sheet, int column, int row, const CellFormat& format);
    // Keeps the first `rows` rows and `columns` columns in view (titles).
    void freezePanes(int sheet, int rows, int columns);

    // Writes the workbook to fileName(). The file is written beside the target
    // under a temporary name and only then renamed over it, so a failure leaves
    // an existing file as it was and no partial file behind.
    void save() const;
    // Sets the file name, then saves.
    void save(const QString& path);

private:
    Sheet& sheetAt(int index);
    Sheet& cellSheet(int sheet, int column, int row);
    bool nameInUse(const QString& name, int exceptIndex) const;

    std::vector<Sheet> m_sheets;
    QString m_fileName;
};

} // namespace txlsx
