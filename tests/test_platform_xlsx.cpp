// The worksheet writer, checked by reading the saved files back with openpyxl
// (tests/tools/xlsx_dump.py), so what is asserted is what a real spreadsheet
// reader sees.
#include "main/TestMain.h"
#include "platform/app/OutputFile.h"
#include "platform/xlsx/Workbook.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using txlsx::Workbook;

namespace {

// ---- Reading a file back -------------------------------------------------

struct ReadCell {
    QString type;  // "s" text, "n" number, "d" date-formatted number
    QJsonValue value;
    // Is 0 when the dump gives no number here, so a zero serial alone does not prove that a cell
    // exists.
    double serial = 0;
    QString format;
};

// Both maps use zero-based indexes, the same as the Workbook calls. Cells are keyed row first,
// while the write calls take the column first.
struct ReadSheet {
    QString name;
    std::map<std::pair<int, int>, ReadCell> cells;  // (row, column)
    std::map<int, double> widths;                   // column -> width in characters
};

// Debian's openpyxl, under the system's Python (RM_PYTHON names another one).
QString pythonProgram()
{
    return qEnvironmentVariable("RM_PYTHON", QStringLiteral("/usr/bin/python3"));
}

// Runs the dump script and turns its JSON into sheets, in file order. Any trouble with the process
// is recorded as a non-fatal failure and gives an empty list, so callers must assert the sheet
// count before they index the result.
std::vector<ReadSheet> readBack(const QString& path)
{
    QProcess reader;
    reader.start(pythonProgram(), {QStringLiteral(RM_SOURCE_DIR "/tests/tools/xlsx_dump.py"), path});
    // Waits up to 60 seconds. The result is also false when the program could not be started at
    // all.
    const bool finished = reader.waitForFinished(60000);
    const QByteArray errors = reader.readAllStandardError();
    // The exit code means something only after a normal exit, so a crash is tested for separately.
    if (!finished || reader.exitStatus() != QProcess::NormalExit || reader.exitCode() != 0) {
        ADD_FAILURE() << "xlsx_dump.py failed (" << pythonProgram().toStdString()
                      << " with python3-openpyxl?): exit code " << reader.exitCode() << ", "
                      << reader.errorString().toStdString() << "\n"
                      << errors.toStdString();
        return {};
    }
    // Output that is not valid JSON gives an empty document and therefore no sheets, which the
    // callers' size assertions catch.
    const QJsonDocument document = QJsonDocument::fromJson(reader.readAllStandardOutput());
    std::vector<ReadSheet> sheets;
    for (const QJsonValue& sheetValue : document.object().value(QStringLiteral("sheets")).toArray()) {
        const QJsonObject sheetObject = sheetValue.toObject();
        ReadSheet sheet;
        sheet.name = sheetObject.value(QStringLiteral("name")).toString();
        for (const QJsonValue& cellValue : sheetObject.value(QStringLiteral("cells")).toArray()) {
            const QJsonObject c = cellValue.toObject();
            sheet.cells[{c.value(QStringLiteral("row")).toInt(), c.value(QStringLiteral("col")).toInt()}] =
                ReadCell{c.value(QStringLiteral("type")).toString(), c.value(QStringLiteral("value")),
                         c.value(QStringLiteral("serial")).toDouble(), c.value(QStringLiteral("format")).toString()};
        }
        for (const QJsonValue& colValue : sheetObject.value(QStringLiteral("cols")).toArray()) {
            const QJsonObject c = colValue.toObject();
            sheet.widths[c.value(QStringLiteral("col")).toInt()] = c.value(QStringLiteral("wch")).toDouble();
        }
        sheets.push_back(std::move(sheet));
    }
    return sheets;
}

// The cell at (row, column), or one of type "none" when the reader found none.
ReadCell cellAt(const ReadSheet& sheet, int row, int column)
{
    // Looks the cell up without inserting it, so a missing cell turns into a failed comparison in
    // the test and not a crash.
    const auto found = sheet.cells.find({row, column});
    return found == sheet.cells.end() ? ReadCell{QStringLiteral("none"), {}, 0, {}} : found->second;
}

QStringList sheetNames(const std::vector<ReadSheet>& sheets)
{
    QStringList names;
    for (const ReadSheet& sheet : sheets)
        names << sheet.name;
    return names;
}

// A fresh, empty folder per test, so leftovers of a save are visible.
class XlsxFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Suite and test name together make the folder unique, so tests do not see each other's
        // files.
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_folder = testmain::scratchDir() + QStringLiteral("/xlsx-%1-%2").arg(info->test_suite_name(), info->name());
        // An earlier run may have left files here, and the checks on folder contents need an empty
        // start.
        QDir(m_folder).removeRecursively();
        // A fatal failure in SetUp makes googletest skip the test body, so no test runs without
        // its folder.
        ASSERT_TRUE(QDir().mkpath(m_folder));
    }

    QString path(const QString& name) const { return m_folder + QLatin1Char('/') + name; }
    QStringList folderEntries() const
    {
        // Hidden and system entries are listed too, so a temporary file with a leading dot cannot
        // go unnoticed. Sorting by name keeps comparisons stable.
        return QDir(m_folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                        QDir::Name);
    }

    QString m_folder;
};

// ---- Cells ---------------------------------------------------------------

struct CellCase {
    // One value to write, with the type and value the reader must report for it. The write
    // function gets its position from the test, column before row.
    const char* label;
    std::function<void(Workbook&, int column, int row)> write;
    QString type;
    QJsonValue value;
};

// One second before midnight on a leap day: serial 45351 plus 86399/86400. A fraction rounded too
// coarsely would move it to 1 March.
const QDateTime kLeapDayEvening(QDate(2024, 2, 29), QTime(23, 59, 59));

const std::vector<CellCase>& cellCases()
{
    // The dates cover the edges of the 1900 system. 1900-01-01 is serial 1, while 1900-03-01 is 61
    // and not 60, because that system counts a 29 February 1900 that never existed.
    static const std::vector<CellCase> cases{
        {"accented text",
         [](Workbook& w, int c, int r) { w.writeText(0, c, r, QStringLiteral("Açougue São João – ½ carcaça")); },
         "s", QStringLiteral("Açougue São João – ½ carcaça")},
        {"digits as text stay text",
         [](Workbook& w, int c, int r) { w.writeText(0, c, r, QStringLiteral("00123")); }, "s",
         QStringLiteral("00123")},
        {"XML-special text", [](Workbook& w, int c, int r) { w.writeText(0, c, r, QStringLiteral("<a & \"b\">")); },
         "s", QStringLiteral("<a & \"b\">")},
        {"float", [](Workbook& w, int c, int r) { w.writeFloat(0, c, r, 1234.5678); }, "n", 1234.5678},
        {"negative float", [](Workbook& w, int c, int r) { w.writeFloat(0, c, r, -0.125); }, "n", -0.125},
        {"largest integer", [](Workbook& w, int c, int r) { w.writeInteger(0, c, r, 2147483647); }, "n",
         2147483647.0},
        {"smallest integer",
         [](Workbook& w, int c, int r) { w.writeInteger(0, c, r, std::numeric_limits<int>::min()); }, "n",
         -2147483648.0},
        {"date-time", [](Workbook& w, int c, int r) { w.writeDateTime(0, c, r, kLeapDayEvening); }, "d",
         QStringLiteral("2024-02-29T23:59:59")},
        {"first representable day",
         [](Workbook& w, int c, int r) { w.writeDateTime(0, c, r, QDateTime(QDate(1900, 1, 1), QTime(6, 0))); },
         "d", QStringLiteral("1900-01-01T06:00:00")},
        {"day after the fictitious 1900-02-29",
         [](Workbook& w, int c, int r) { w.writeDateTime(0, c, r, QDateTime(QDate(1900, 3, 1), QTime(0, 0))); },
         "d", QStringLiteral("1900-03-01T00:00:00")},
        {"last representable second",
         [](Workbook& w, int c, int r) {
             w.writeDateTime(0, c, r, QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59)));
         },
         "d", QStringLiteral("9999-12-31T23:59:59")},
    };
    return cases;
}

TEST_F(XlsxFileTest, EveryCellReadsBackWithItsTypeAndValue)
{
    Workbook workbook;
    const auto& cases = cellCases();
    // Spread over rows and columns, with a gap, to catch swapped coordinates.
    auto position = [](size_t i) { return std::pair<int, int>{static_cast<int>(i % 3) * 2, static_cast<int>(i)}; };
    // Case 2 goes to column 4, row 2 and case 4 to column 2, row 4, so with swapped coordinates
    // each would find the other's value. Each case has its own row, so none overwrites another.
    for (size_t i = 0; i < cases.size(); ++i)
        cases[i].write(workbook, position(i).first, position(i).second);
    workbook.save(path(QStringLiteral("cells.xlsx")));

    const auto sheets = readBack(path(QStringLiteral("cells.xlsx")));
    ASSERT_EQ(1u, sheets.size());
    EXPECT_EQ(QStringLiteral("Sheet1"), sheets[0].name);
    // The equal count shows that the empty cells in the gaps were not written as cells.
    EXPECT_EQ(cases.size(), sheets[0].cells.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].label);
        const auto [column, row] = position(i);
        const auto found = sheets[0].cells.find({row, column});
        // Fatal, because the lines below dereference the iterator.
        ASSERT_NE(sheets[0].cells.end(), found);
        EXPECT_EQ(cases[i].type, found->second.type);
        EXPECT_EQ(cases[i].value, found->second.value);
        if (cases[i].type == QLatin1String("d")) {
            EXPECT_EQ(QStringLiteral("dd/mm/yyyy hh:mm:ss"), found->second.format);
        }
    }
}

TEST_F(XlsxFileTest, NullDateTimeIsTheZeroSerialAndTimeOfDayIsAFraction)
{
    Workbook workbook;
    // A null date-time is accepted and stored as 0, unlike a real date before 1900, which is
    // refused.
    workbook.writeDateTime(0, 0, 0, QDateTime());
    workbook.writeDateTime(0, 0, 1, QDateTime(QDate(2024, 1, 15), QTime(18, 0)));
    workbook.save(path(QStringLiteral("zero.xlsx")));

    const auto sheets = readBack(path(QStringLiteral("zero.xlsx")));
    ASSERT_EQ(1u, sheets.size());
    // The type check matters here: cellAt() also returns serial 0 for a missing cell, but with
    // type "none".
    EXPECT_EQ(QStringLiteral("d"), cellAt(sheets[0], 0, 0).type);
    EXPECT_EQ(0.0, cellAt(sheets[0], 0, 0).serial);
    // 2024-01-15 is day 45306 of the 1900 system; 18:00 is three quarters of a day.
    EXPECT_DOUBLE_EQ(45306.75, cellAt(sheets[0], 1, 0).serial);
}

TEST_F(XlsxFileTest, RewritingACellKeepsOnlyTheLastValue)
{
    Workbook workbook;
    workbook.writeText(0, 1, 1, QStringLiteral("antes"));
    // The second write changes the type as well, so neither the old text nor its text type may
    // survive.
    workbook.writeFloat(0, 1, 1, 2.5);
    workbook.save(path(QStringLiteral("rewrite.xlsx")));

    const auto sheets = readBack(path(QStringLiteral("rewrite.xlsx")));
    ASSERT_EQ(1u, sheets.size());
    ASSERT_EQ(1u, sheets[0].cells.size());
    EXPECT_EQ(QStringLiteral("n"), cellAt(sheets[0], 1, 1).type);
    EXPECT_EQ(QJsonValue(2.5), cellAt(sheets[0], 1, 1).value);
}

// ---- Sheets --------------------------------------------------------------

// The export's sequence: clear sheet 0, append a sheet, rename sheet 0, write the
// rows. Repeated on the same workbook, old rows go and one more empty sheet comes.
void exportRows(Workbook& workbook, const QString& file, const QStringList& titles)
{
    // Drops the rows and column widths of the previous export but not the sheets appended by it.
    workbook.clearSheet(0);
    workbook.setFileName(file);
    // Appended while sheet 0 still has its old name, so the first export yields Sheet2 and the
    // second Sheet3.
    workbook.appendSheet();
    // On the second export sheet 0 already has this name, so renaming a sheet to its own name has
    // to be accepted.
    workbook.renameSheet(0, QStringLiteral("Relatório"));
    for (int column = 0; column < titles.size(); ++column)
        workbook.writeText(0, column, 0, titles[column]);
    // Saves to the name given to setFileName() above; without one, save() throws.
    workbook.save();
}

TEST_F(XlsxFileTest, RepeatedExportRenamesFirstSheetAndAppendsEmptySheets)
{
    Workbook workbook;
    // Set before the first export so that clearSheet() has a width to remove.
    workbook.setColumnWidth(0, 4, 30);
    exportRows(workbook, path(QStringLiteral("first.xlsx")), {QStringLiteral("Código"), QStringLiteral("Descrição"),
                                                              QStringLiteral("Peso")});
    exportRows(workbook, path(QStringLiteral("second.xlsx")), {QStringLiteral("Fornecedor")});

    const auto first = readBack(path(QStringLiteral("first.xlsx")));
    EXPECT_EQ(QStringList({QStringLiteral("Relatório"), QStringLiteral("Sheet2")}), sheetNames(first));
    ASSERT_EQ(2u, first.size());
    EXPECT_EQ(3u, first[0].cells.size());
    EXPECT_TRUE(first[1].cells.empty());

    const auto second = readBack(path(QStringLiteral("second.xlsx")));
    EXPECT_EQ(QStringList({QStringLiteral("Relatório"), QStringLiteral("Sheet2"), QStringLiteral("Sheet3")}),
              sheetNames(second));
    ASSERT_EQ(3u, second.size());
    ASSERT_EQ(1u, second[0].cells.size());
    // Three titles were written the first time and one the second, so this single cell shows that
    // the old row is gone.
    EXPECT_EQ(QJsonValue(QStringLiteral("Fornecedor")), cellAt(second[0], 0, 0).value);
    EXPECT_TRUE(second[0].widths.empty()) << "clearSheet keeps no column widths";
    EXPECT_TRUE(second[1].cells.empty());
    EXPECT_TRUE(second[2].cells.empty());
    EXPECT_EQ(QStringLiteral("second.xlsx"), QFileInfo(workbook.fileName()).fileName());
}

TEST(XlsxSheets, AppendedSheetTakesTheFirstFreeDefaultName)
{
    Workbook workbook;
    workbook.renameSheet(0, QStringLiteral("sheet2"));
    // The name "sheet2" blocks Sheet2 because case is ignored, so the new sheet becomes Sheet3 and
    // the next one Sheet4. Sheet1 is unused by now but is not handed out again.
    EXPECT_EQ(1, workbook.appendSheet());
    EXPECT_EQ(2, workbook.appendSheet());
    EXPECT_EQ(QStringLiteral("Sheet3"), workbook.sheetName(1));
    EXPECT_EQ(QStringLiteral("Sheet4"), workbook.sheetName(2));
}

TEST(XlsxSheets, InvalidNamesAreRefusedAndTheNameStays)
{
    const struct {
        const char* label;
        QString name;
    } cases[] = {
        {"empty", QString()},
        {"32 characters", QString(32, QLatin1Char('x'))},
        {"slash", QStringLiteral("Abate/Compras")},
        {"backslash", QStringLiteral("Abate\\Compras")},
        {"colon", QStringLiteral("Abate:Compras")},
        {"question mark", QStringLiteral("Abate?")},
        {"asterisk", QStringLiteral("Abate*")},
        {"bracket", QStringLiteral("[Abate]")},
        {"leading apostrophe", QStringLiteral("'Abate")},
        {"trailing apostrophe", QStringLiteral("Abate'")},
        {"name of another sheet, other case", QStringLiteral("SHEET2")},
    };
    Workbook workbook;
    workbook.appendSheet();
    // All cases share one workbook, so the name is checked after each refusal; one that slipped
    // through shows up under its own label.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_THROW(workbook.renameSheet(0, c.name), txlsx::Error);
        EXPECT_EQ(QStringLiteral("Sheet1"), workbook.sheetName(0));
    }
    const QString longest = QStringLiteral("Relatório de Matéria-Prima 2024");
    // Holds the literal to exactly the longest permitted length, one below the refused 32
    // characters. Edit the text and this catches a changed length.
    ASSERT_EQ(31, longest.size());
    workbook.renameSheet(0, longest);
    EXPECT_EQ(longest, workbook.sheetName(0));
    workbook.renameSheet(1, QStringLiteral("Sheet2"));  // its own name, in any case, is no clash
}

// ---- Arguments -------------------------------------------------------------

TEST(XlsxArguments, OutOfRangeWritesThrowAndLeaveTheSheetUnchanged)
{
    // Noon on the day before the first representable one.
    const QDateTime tooEarly(QDate(1899, 12, 31), QTime(12, 0));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    const struct {
        const char* label;
        std::function<void(Workbook&)> write;
    } cases[] = {
        {"sheet -1", [](Workbook& w) { w.writeInteger(-1, 0, 0, 1); }},
        {"sheet past the end", [](Workbook& w) { w.writeInteger(1, 0, 0, 1); }},
        {"column -1", [](Workbook& w) { w.writeInteger(0, -1, 0, 1); }},
        {"column 16384", [](Workbook& w) { w.writeInteger(0, 16384, 0, 1); }},
        {"row -1", [](Workbook& w) { w.writeInteger(0, 0, -1, 1); }},
        {"row 1048576", [](Workbook& w) { w.writeInteger(0, 0, 1048576, 1); }},
        {"NaN", [nan](Workbook& w) { w.writeFloat(0, 0, 0, nan); }},
        {"infinity", [infinity](Workbook& w) { w.writeFloat(0, 0, 0, -infinity); }},
        {"date before 1900", [tooEarly](Workbook& w) { w.writeDateTime(0, 0, 0, tooEarly); }},
        {"text of 32768 characters", [](Workbook& w) { w.writeText(0, 0, 0, QString(32768, QLatin1Char('a'))); }},
        {"negative width", [](Workbook& w) { w.setColumnWidth(0, 0, -1); }},
        {"clear sheet past the end", [](Workbook& w) { w.clearSheet(1); }},
        {"rename sheet past the end", [](Workbook& w) { w.renameSheet(1, QStringLiteral("X")); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case gets a new workbook, which has a single sheet; index 1 is therefore already
        // past the end.
        Workbook workbook;
        EXPECT_THROW(c.write(workbook), txlsx::Error);
        EXPECT_TRUE(workbook.sheet(0).cells().empty());
        // Mainly for the negative width: a refused value must not be stored before the exception
        // is thrown.
        EXPECT_EQ(txlsx::kDefaultColumnWidth, workbook.columnWidth(0, 0));
    }
    Workbook workbook;
    workbook.writeInteger(0, 16383, 1048575, 7);  // the last cell is still in range
    // Indexes are zero-based, so 16384 columns and 1048576 rows end at 16383 and 1048575. Like the
    // write calls, cell() takes the column first.
    EXPECT_NE(nullptr, workbook.sheet(0).cell(16383, 1048575));
}

TEST_F(XlsxFileTest, ColumnWidthsAreWrittenAndCappedAt255)
{
    Workbook workbook;
    workbook.setColumnWidth(0, 0, 20);
    workbook.setColumnWidth(0, 2, 35.5);
    workbook.setColumnWidth(0, 3, 400);
    EXPECT_EQ(20.0, workbook.columnWidth(0, 0));
    EXPECT_EQ(txlsx::kDefaultColumnWidth, workbook.columnWidth(0, 1));
    // The cap applies when the width is set, not when the file is saved: 400 already reads back as
    // 255 here.
    EXPECT_EQ(255.0, workbook.columnWidth(0, 3));
    workbook.writeText(0, 0, 0, QStringLiteral("Código"));
    workbook.save(path(QStringLiteral("widths.xlsx")));

    const auto sheets = readBack(path(QStringLiteral("widths.xlsx")));
    ASSERT_EQ(1u, sheets.size());
    // Only columns 0, 2 and 3 were given a width; column 1 keeps the default and gets no entry in
    // the file.
    ASSERT_EQ(3u, sheets[0].widths.size());
    // Widths are stored in whole pixels of a 7-pixel character: within 1/7.
    const double pixel = 1.0 / 7.0;
    EXPECT_NEAR(20.0, sheets[0].widths.at(0), pixel);
    // 35.5 characters are 248.5 pixels, which cannot be stored exactly: 248 pixels give 35.43 and
    // 249 give 35.57, both within the tolerance.
    EXPECT_NEAR(35.5, sheets[0].widths.at(2), pixel);
    EXPECT_NEAR(255.0, sheets[0].widths.at(3), pixel);
}

// ---- Saving ------------------------------------------------------------------

TEST_F(XlsxFileTest, PathWithAccentsAndSpacesWorks)
{
    const QString folder = path(QStringLiteral("Relatórios de Matéria-Prima"));
    // The folder has to exist first, since save() fails on a missing one.
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString file = folder + QStringLiteral("/Abate São Paulo – março.xlsx");
    Workbook workbook;
    workbook.writeText(0, 0, 0, QStringLiteral("ok"));
    workbook.save(file);

    EXPECT_TRUE(QFileInfo(file).isFile());
    // Checks the exact name on disk and, with hidden files listed, that no temporary file stays
    // beside it.
    EXPECT_EQ(QStringList({QStringLiteral("Abate São Paulo – março.xlsx")}),
              QDir(folder).entryList(QDir::Files | QDir::Hidden));
    const auto sheets = readBack(file);
    ASSERT_EQ(1u, sheets.size());
    EXPECT_EQ(QJsonValue(QStringLiteral("ok")), cellAt(sheets[0], 0, 0).value);
}

TEST_F(XlsxFileTest, SavingOverAnExistingFileReplacesItAndLeavesNothingElse)
{
    const QString file = path(QStringLiteral("relatorio.xlsx"));
    Workbook first;
    first.writeText(0, 0, 0, QStringLiteral("primeiro"));
    // The extra row makes the first file's content larger, so any remainder of it would show up as
    // a second cell.
    first.writeText(0, 0, 1, QStringLiteral("linha a mais"));
    first.save(file);
    // Sets known permissions that do not depend on the umask. The replacement file must take them
    // over.
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);

    Workbook second;
    second.writeText(0, 0, 0, QStringLiteral("segundo"));
    second.save(file);

    const auto sheets = readBack(file);
    ASSERT_EQ(1u, sheets.size());
    ASSERT_EQ(1u, sheets[0].cells.size());
    EXPECT_EQ(QJsonValue(QStringLiteral("segundo")), cellAt(sheets[0], 0, 0).value);
    EXPECT_EQ(QStringList({QStringLiteral("relatorio.xlsx")}), folderEntries());
    // The mask keeps the owner, group and other bits only, because permissions() also reports the
    // current user's rights.
    EXPECT_EQ(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup,
              QFile::permissions(file) & (QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                          QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                                          QFile::WriteOther | QFile::ExeOther));
}

TEST_F(XlsxFileTest, SavingThroughALinkReplacesTheFileItPointsTo)
{
    const QString file = path(QStringLiteral("real.xlsx"));
    const QString link = path(QStringLiteral("link.xlsx"));
    Workbook first;
    // Saved without any cell, so the 42 found later can only come from the second save.
    first.save(file);
    ASSERT_TRUE(QFile::link(file, link));

    Workbook second;
    second.writeInteger(0, 0, 0, 42);
    second.save(link);

    // Moving a new file over the link's own path would turn the link into a regular file and leave
    // the real file stale.
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    const auto sheets = readBack(file);
    ASSERT_EQ(1u, sheets.size());
    EXPECT_EQ(QJsonValue(42.0), cellAt(sheets[0], 0, 0).value);
}

TEST_F(XlsxFileTest, FailedSaveThrowsAndWritesNothing)
{
    // Three ways to fail: the parent folder is missing, the file system takes no new files, and
    // the target is itself a folder.
    const struct {
        const char* label;
        QString path;
    } cases[] = {
        {"missing folder", path(QStringLiteral("não existe/relatório.xlsx"))},
        {"under /proc", QStringLiteral("/proc/txlsx-relatorio.xlsx")},
        {"a folder", m_folder},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Workbook workbook;
        workbook.writeText(0, 0, 0, QStringLiteral("nada"));
        // Caught by hand and not with EXPECT_THROW, because the message has to be examined too: it
        // must name the folder that holds the target.
        try {
            workbook.save(c.path);
            ADD_FAILURE() << "save did not throw";
        } catch (const txlsx::Error& e) {
            EXPECT_TRUE(e.message().contains(QFileInfo(c.path).absolutePath())) << e.what();
        }
        // isFile() is false both for a path that does not exist and for the folder case, so one
        // check serves all three.
        EXPECT_FALSE(QFileInfo(c.path).isFile());
    }
    // Catches temporary files left by a failed save. It also shows that the missing folder was not
    // created along the way.
    EXPECT_TRUE(folderEntries().isEmpty()) << folderEntries().join(QLatin1Char(' ')).toStdString();

    Workbook unnamed;
    // With no path given and no file name set earlier, there is nowhere to save to.
    EXPECT_THROW(unnamed.save(), txlsx::Error);
}

TEST_F(XlsxFileTest, UncommittedReplacementLeavesTheTargetAsItWas)
{
    const QString file = path(QStringLiteral("bom.xlsx"));
    Workbook good;
    good.writeText(0, 0, 0, QStringLiteral("bom"));
    good.save(file);
    {
        // The inner scope is needed: the destructor has to run before the folder and the file are
        // checked.
        tapp::OutputFile replacement(file);
        // Begins with the signature of a zip file, the container of xlsx, but is no complete
        // archive. If it reached the target, readBack() would fail.
        replacement.write("PK\x03\x04 truncated");
        // Leaving the scope without commit() stands for a writer that failed midway.
    }
    // The uncommitted data must be gone as well, not just kept out of the target.
    EXPECT_EQ(QStringList({QStringLiteral("bom.xlsx")}), folderEntries());
    const auto sheets = readBack(file);
    ASSERT_EQ(1u, sheets.size());
    EXPECT_EQ(QJsonValue(QStringLiteral("bom")), cellAt(sheets[0], 0, 0).value);
}

} // namespace
