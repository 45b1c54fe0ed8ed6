/*
 * Checks what goes into the in-memory worksheets and saves them as an .xlsx file. Cell methods
 * pass through cellSheet(), which turns a bad sheet, column or row into an Error, and then check
 * the value, so a refused call leaves the sheet unchanged. save() has XlsxFileWriter build the
 * workbook in a scratch file, then copies that to the output file and commits it. Sheets, rows and
 * columns count from 0.
 */
#include "Workbook.h"

#include "XlsxFileWriter.h"

#include "platform/app/OutputFile.h"
#include "platform/app/ScratchFile.h"

#include <QDate>

#include <algorithm>
#include <memory>
#include <cmath>

namespace txlsx {

namespace {

constexpr int kMaxSheetNameLength = 31;
constexpr double kMaxColumnWidth = 255.0;

// Throws at the first rule broken. The length is in UTF-16 units, so a character stored as a
// surrogate pair uses two of the 31.
void checkSheetName(const QString& name)
{
    if (name.isEmpty())
        throw Error(QStringLiteral("A worksheet name cannot be empty"));
    if (name.size() > kMaxSheetNameLength)
        throw Error(QStringLiteral("Worksheet name \"%1\" is longer than %2 characters")
                        .arg(name).arg(kMaxSheetNameLength));
    static const QString forbidden = QStringLiteral(":\\/?*[]");
    for (QChar c : name) {
        if (forbidden.contains(c))
            throw Error(QStringLiteral("Worksheet name \"%1\" contains the character '%2'").arg(name, c));
    }
    if (name.startsWith(QLatin1Char('\'')) || name.endsWith(QLatin1Char('\'')))
        throw Error(QStringLiteral("Worksheet name \"%1\" begins or ends with an apostrophe").arg(name));
}

} // namespace

Workbook::Workbook()
{
    m_sheets.emplace_back(QStringLiteral("Sheet1"));
}

const Sheet& Workbook::sheet(int index) const
{
    if (index < 0 || index >= sheetCount())
        throw Error(QStringLiteral("No worksheet %1 (the workbook has %2)").arg(index).arg(sheetCount()));
    return m_sheets[static_cast<size_t>(index)];
}

Sheet& Workbook::sheetAt(int index)
{
    // The range check stays in sheet() alone; the cast only gives back the write access this
    // non-const method already has.
    return const_cast<Sheet&>(static_cast<const Workbook*>(this)->sheet(index));
}

Sheet& Workbook::cellSheet(int sheet, int column, int row)
{
    Sheet& target = sheetAt(sheet);
    // The limits are exclusive: the last valid row is 1048575 and the last valid column 16383.
    if (column < 0 || column >= kMaxColumns || row < 0 || row >= kMaxRows)
        throw Error(QStringLiteral("Cell (column %1, row %2) is outside a worksheet").arg(column).arg(row));
    return target;
}

// Case is ignored, so "data" clashes with "Data". exceptIndex leaves one sheet out, which lets a
// sheet take its own name in another case; -1 leaves none out.
bool Workbook::nameInUse(const QString& name, int exceptIndex) const
{
    for (int i = 0; i < sheetCount(); ++i) {
        if (i != exceptIndex && m_sheets[static_cast<size_t>(i)].name().compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

void Workbook::clearSheet(int index)
{
    sheetAt(index).clear();
}

int Workbook::appendSheet()
{
    // Starts from the new count and climbs past taken names: with "Sheet1" and "Sheet3" present, 3
    // is in use, so the new sheet is "Sheet4" at index 2.
    int number = sheetCount() + 1;
    while (nameInUse(QStringLiteral("Sheet%1").arg(number), -1))
        ++number;
    m_sheets.emplace_back(QStringLiteral("Sheet%1").arg(number));
    return sheetCount() - 1;
}

void Workbook::renameSheet(int index, const QString& name)
{
    Sheet& target = sheetAt(index);
    checkSheetName(name);
    if (nameInUse(name, index))
        throw Error(QStringLiteral("Another worksheet is already named \"%1\"").arg(name));
    target.setName(name);
}

void Workbook::writeText(int sheet, int column, int row, const QString& text)
{
    Sheet& target = cellSheet(sheet, column, row);
    // Counts code points: an emoji stored as a surrogate pair is one character here, where size()
    // would count two.
    if (text.toUcs4().size() > kMaxTextLength)
        throw Error(QStringLiteral("Text of cell (column %1, row %2) is longer than %3 characters")
                        .arg(column).arg(row).arg(kMaxTextLength));
    target.setCell(column, row, text);
}

void Workbook::writeFloat(int sheet, int column, int row, double value)
{
    Sheet& target = cellSheet(sheet, column, row);
    // NaN and the infinities are refused because a number cell in the file has no form for them.
    if (!std::isfinite(value))
        throw Error(QStringLiteral("Cell (column %1, row %2) cannot hold %3").arg(column).arg(row).arg(value));
    target.setCell(column, row, value);
}

void Workbook::writeInteger(int sheet, int column, int row, int value)
{
    cellSheet(sheet, column, row).setCell(column, row, value);
}

void Workbook::writeDateTime(int sheet, int column, int row, const QDateTime& value)
{
    Sheet& target = cellSheet(sheet, column, row);
    // A null value skips the check and is stored as it is. For others only the date is compared,
    // so 23:59 on 9999-12-31 still passes.
    if (!value.isNull()) {
        const QDate date = value.date();
        if (!value.isValid() || date < QDate(1900, 1, 1) || date > QDate(9999, 12, 31))
            throw Error(QStringLiteral("Date-time %1 of cell (column %2, row %3) is outside 1900-01-01 to 9999-12-31")
                            .arg(value.toString(Qt::ISODate)).arg(column).arg(row));
    }
    target.setCell(column, row, DateTimeValue{value});
}

void Workbook::setColumnWidth(int sheet, int column, double width)
{
    // Row 0 is valid in every sheet, so cellSheet() serves here as a check of the sheet and column
    // alone.
    Sheet& target = cellSheet(sheet, column, 0);
    // Written as a negation so that NaN, which fails the comparison, is refused too. A width of
    // 300 is accepted and cut to 255 below.
    if (!(width >= 0.0))
        throw Error(QStringLiteral("Column width %1 is negative").arg(width));
    target.setColumnWidth(column, std::min(width, kMaxColumnWidth));
}

double Workbook::columnWidth(int sheet, int column) const
{
    // The parameter hides the method of the same name, hence this->. The column is not checked:
    // one outside the grid simply gets the default width.
    return this->sheet(sheet).columnWidth(column);
}

void Workbook::setCellFormat(int sheet, int column, int row, const CellFormat& format)
{
    Sheet& target = cellSheet(sheet, column, row);
    constexpr int kMaxNumberFormatLength = 255;
    if (format.numberFormat.size() > kMaxNumberFormatLength)
        throw Error(QStringLiteral("Number format of cell (column %1, row %2) is longer than %3 characters")
                        .arg(column).arg(row).arg(kMaxNumberFormatLength));
    target.setCellFormat(column, row, format);
}

void Workbook::freezePanes(int sheet, int rows, int columns)
{
    Sheet& target = sheetAt(sheet);
    if (rows < 0 || rows >= kMaxRows || columns < 0 || columns >= kMaxColumns)
        throw Error(QStringLiteral("Cannot freeze %1 rows and %2 columns").arg(rows).arg(columns));
    target.freezePanes(rows, columns);
}

// libxlsxwriter builds the file by name in one go, so it writes a scratch
// file that vanishes with the process; the output file then takes it whole,
// beside the target or in place.
void Workbook::save() const
{
    if (m_fileName.isEmpty())
        throw Error(QStringLiteral("No file name to save the workbook to"));
    try {
        // Comes before the build, so an error raised here ends the save before the workbook is
        // written out.
        tapp::OutputFile file(m_fileName);
        // Declared outside the inner try so that the scratch file lives until copyFrom() has read
        // it.
        std::unique_ptr<tapp::ScratchFile> scratch;
        try {
            scratch = std::make_unique<tapp::ScratchFile>();
        } catch (const tapp::Error& e) {
            throw Error(QStringLiteral("Cannot save \"%1\": %2").arg(m_fileName, e.message()));
        }
        const QString built = scratch->path();
        try {
            XlsxFileWriter::write(*this, built);
        } catch (const Error& e) {
            throw Error(QStringLiteral("Cannot save \"%1\": %2").arg(m_fileName, e.message()));
        }
        file.copyFrom(built);
        // Reached only when both the build and the copy succeeded; an exception from either skips
        // it.
        file.commit();
    } catch (const tapp::OutputFileError& e) {
        throw Error(e.message());
    }
}

void Workbook::save(const QString& path)
{
    // The name is set before saving, and a failed save does not put the previous one back.
    setFileName(path);
    save();
}

} // namespace txlsx
