#include "XlsxFileWriter.h"

#include "Workbook.h"

#include <QDir>
#include <QFile>

#include <xlsxwriter.h>

#include <cerrno>
#include <cstdio>
#include <memory>

#include <fcntl.h>
#include <unistd.h>

namespace txlsx {

namespace {

struct WorkbookDeleter {
    void operator()(lxw_workbook* workbook) const { lxw_workbook_free(workbook); }
};
using WorkbookHandle = std::unique_ptr<lxw_workbook, WorkbookDeleter>;

// Serial day number of the zero date-time; the epoch is the one the workbook's
// reader expects (1900 system, with its fictitious 1900-02-29).
constexpr double kZeroDateTime = 0.0;

double excelDateTime(const QDateTime& value)
{
    if (value.isNull())
        return kZeroDateTime;
    const QDate date = value.date();
    const QTime time = value.time();
    lxw_datetime parts{date.year(), date.month(), date.day(), time.hour(), time.minute(),
                       time.second() + time.msec() / 1000.0};
    return lxw_datetime_to_excel_datetime(&parts);
}

// One libxlsxwriter format per distinct cell format, shared by every sheet
// (the library keeps them with the workbook).
class FormatCache {
public:
    explicit FormatCache(lxw_workbook* workbook) : m_workbook(workbook) {}

    // The format of a cell; date-time cells without a number format of their
    // own show Workbook::kDateTimeFormat. nullptr for the general format.
    lxw_format* get(const CellFormat* format, bool dateTime)
    {
        CellFormat key = format ? *format : CellFormat();
        if (dateTime && key.numberFormat.isEmpty())
            key.numberFormat = QString::fromLatin1(Workbook::kDateTimeFormat);
        if (key.isDefault())
            return nullptr;
        auto it = m_formats.find(key);
        if (it != m_formats.end())
            return it->second;
        lxw_format* made = workbook_add_format(m_workbook);
        if (!made)
            throw Error(QStringLiteral("Cannot add a cell format"));
        if (!key.numberFormat.isEmpty())
            format_set_num_format(made, key.numberFormat.toUtf8().constData());
        if (key.bold)
            format_set_bold(made);
        m_formats.emplace(key, made);
        return made;
    }

private:
    lxw_workbook* m_workbook;
    std::map<CellFormat, lxw_format*> m_formats;
};

class SheetWriter {
public:
    SheetWriter(lxw_worksheet* worksheet, FormatCache& formats, const Sheet& sheet)
        : m_worksheet(worksheet), m_formats(formats), m_sheet(sheet), m_name(sheet.name()) {}

    void writeColumns(const std::map<int, double>& widths) const
    {
        for (const auto& [column, width] : widths) {
            const auto col = static_cast<lxw_col_t>(column);
            check(worksheet_set_column(m_worksheet, col, col, width, nullptr), column, -1);
        }
    }

    void writeCells(const std::map<std::pair<int, int>, CellValue>& cells) const
    {
        for (const auto& [position, value] : cells)
            writeCell(position.second, position.first, value);
    }

    void writePanes() const
    {
        if (m_sheet.frozenRows() > 0 || m_sheet.frozenColumns() > 0)
            worksheet_freeze_panes(m_worksheet, static_cast<lxw_row_t>(m_sheet.frozenRows()),
                                   static_cast<lxw_col_t>(m_sheet.frozenColumns()));
    }

private:
    void writeCell(int column, int row, const CellValue& value) const
    {
        const auto r = static_cast<lxw_row_t>(row);
        const auto c = static_cast<lxw_col_t>(column);
        const auto* dateTime = std::get_if<DateTimeValue>(&value);
        lxw_format* format = m_formats.get(m_sheet.cellFormat(column, row), dateTime != nullptr);
        lxw_error result = LXW_NO_ERROR;
        if (const auto* text = std::get_if<QString>(&value))
            result = worksheet_write_string(m_worksheet, r, c, text->toUtf8().constData(), format);
        else if (const auto* number = std::get_if<double>(&value))
            result = worksheet_write_number(m_worksheet, r, c, *number, format);
        else if (const auto* integer = std::get_if<int>(&value))
            result = worksheet_write_number(m_worksheet, r, c, *integer, format);
        else if (dateTime)
            result = worksheet_write_number(m_worksheet, r, c, excelDateTime(dateTime->value), format);
        check(result, column, row);
    }

    void check(lxw_error result, int column, int row) const
    {
        if (result == LXW_NO_ERROR)
            return;
        const QString where = row < 0 ? QStringLiteral("column %1").arg(column)
                                      : QStringLiteral("cell (column %1, row %2)").arg(column).arg(row);
        throw Error(QStringLiteral("Cannot write %1 of worksheet \"%2\": %3")
                        .arg(where, m_name, QString::fromUtf8(lxw_strerror(result))));
    }

    lxw_worksheet* m_worksheet;
    FormatCache& m_formats;
    const Sheet& m_sheet;
    QString m_name;
};

// libxlsxwriter prints "[ERROR][file:line]" lines of its own on standard
// error besides returning its error, naming its scratch files; the caller
// reports the failure in its own words. Standard error goes to /dev/null
// meanwhile (and stays as it was where it cannot be moved).
class LibraryLinesMuted {
public:
    LibraryLinesMuted()
    {
        std::fflush(stderr);
        m_saved = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (m_saved >= 0 && (null < 0 || ::dup2(null, STDERR_FILENO) < 0)) {
            ::close(m_saved);
            m_saved = -1;
        }
        if (null >= 0)
            ::close(null);
    }
    ~LibraryLinesMuted()
    {
        if (m_saved < 0)
            return;
        std::fflush(stderr);
        ::dup2(m_saved, STDERR_FILENO);
        ::close(m_saved);
    }
    LibraryLinesMuted(const LibraryLinesMuted&) = delete;
    LibraryLinesMuted& operator=(const LibraryLinesMuted&) = delete;

private:
    int m_saved = -1;
};

// Why workbook_close failed, `error` being errno as it returned. The
// library builds the file from scratch files in the temporary folder: a full
// one is what a user can act on, so it is named.
QString closeFailure(lxw_error result, int error)
{
    const QString folder = QDir::tempPath();
    if (error == ENOSPC || error == EDQUOT)
        return QStringLiteral("no room left in the temporary folder \"%1\" where the workbook is built (%2)")
            .arg(folder, qt_error_string(error));
    QString why = QString::fromUtf8(lxw_strerror(result));
    if (error != 0)
        why += QStringLiteral(" (%1)").arg(qt_error_string(error));
    return why;
}

// The zip library does not always pass a failed write on; a whole file ends
// with the end-of-central-directory record (no archive comment is written).
void checkComplete(const QString& path)
{
    QFile file(path);
    const qint64 size = file.size();
    constexpr qint64 kEndRecord = 22;
    if (!file.open(QIODevice::ReadOnly) || size < kEndRecord || !file.seek(size - kEndRecord)
        || !file.read(4).startsWith("PK\x05\x06"))
        throw Error(QStringLiteral("the workbook file came out incomplete (%1 bytes)").arg(size));
}

} // namespace

void XlsxFileWriter::write(const Workbook& workbook, const QString& path)
{
    // The library's scratch files go to the temporary folder the program
    // uses, not to /tmp whatever TMPDIR says.
    QByteArray tmpdir = QFile::encodeName(QDir::tempPath());
    lxw_workbook_options options{};
    options.tmpdir = tmpdir.data();
    WorkbookHandle handle(workbook_new_opt(QFile::encodeName(path).constData(), &options));
    if (!handle)
        throw Error(QStringLiteral("Cannot start a workbook"));

    FormatCache formats(handle.get());
    for (int i = 0; i < workbook.sheetCount(); ++i) {
        const Sheet& sheet = workbook.sheet(i);
        lxw_worksheet* worksheet = workbook_add_worksheet(handle.get(), sheet.name().toUtf8().constData());
        if (!worksheet)
            throw Error(QStringLiteral("Cannot add worksheet \"%1\"").arg(sheet.name()));
        const SheetWriter writer(worksheet, formats, sheet);
        writer.writeColumns(sheet.columnWidths());
        writer.writeCells(sheet.cells());
        writer.writePanes();
    }

    // workbook_close frees the workbook whatever it returns.
    lxw_error result = LXW_NO_ERROR;
    int error = 0;
    {
        const LibraryLinesMuted muted;
        errno = 0;
        result = workbook_close(handle.release());
        error = errno;
    }
    if (result != LXW_NO_ERROR)
        throw Error(closeFailure(result, error));
    checkComplete(path);
}

} // namespace txlsx
