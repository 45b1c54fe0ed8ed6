#pragma once
#include <QString>

namespace txlsx {

class Workbook;

// Writes a workbook model to an .xlsx file through libxlsxwriter, which builds
// the whole file in one go. Throws txlsx::Error when the file cannot be written;
// its message gives the reason, not the path, which the caller knows better.
class XlsxFileWriter {
public:
    static void write(const Workbook& workbook, const QString& path);
};

} // namespace txlsx
