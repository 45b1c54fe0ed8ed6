#pragma once
#include <QString>
#include <QStringList>

#include <map>
#include <vector>

namespace testsupport {

// One sheet as LibreOffice Calc shows it: rows of cell texts as displayed.
using CalcSheet = std::vector<QStringList>;
// Per workbook (its path as given), per sheet name, the sheet.
using CalcWorkbooks = std::map<QString, std::map<QString, CalcSheet>>;

// Opens the workbooks in LibreOffice Calc, headless, as a clerk's spreadsheet
// program would, and reads back every sheet as CSV (comma, double quotes,
// UTF-8, cells as shown). Calc starts once for all the files (it takes tens of
// seconds), with a profile of its own in `folder`, where the CSV files go. A
// missing Calc or a failed conversion is a test failure.
// `locale` ("pt-BR") is the one Calc formats the cells in; empty for the
// system's.
CalcWorkbooks openInCalc(const QStringList& workbooks, const QString& folder, const QString& locale = QString());

// A CSV line's fields (RFC 4180 quoting); a quoted field may not span lines.
QStringList csvFields(const QString& line);

} // namespace testsupport
