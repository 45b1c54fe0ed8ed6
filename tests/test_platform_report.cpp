// Display masks and data pipelines of the report engine.
#include "main/QtPrinters.h"
#include "platform/report/DisplayMask.h"
#include "platform/report/MemoryPipeline.h"
#include "platform/report/ReportError.h"

#include <QDate>
#include <QDateTime>
#include <gtest/gtest.h>

#include <limits>

using trep::DisplayMask;
using trep::formatMask;

namespace {

struct MaskCase {
    // Read as UTF-8 by the test body, so a mask may hold accented text.
    const char* mask;
    QVariant value;
    const char* expected;
};

// GoogleTest finds this overload by argument-dependent lookup and names a failing case by its mask
// and value instead of dumping the struct's bytes.
void PrintTo(const MaskCase& c, std::ostream* os)
{
    *os << '"' << c.mask << "\" with " << c.value.toString().toStdString();
}

class MaskTable : public ::testing::TestWithParam<MaskCase> {};

TEST_P(MaskTable, FormatsWithProcessSeparators)
{
    const MaskCase& c = GetParam();
    // Both sides are compared as std::string so that a failure prints readable text.
    EXPECT_EQ(formatMask(QString::fromUtf8(c.mask), c.value).toStdString(), std::string(c.expected));
}

// Day 14 cannot be a month, so swapping day and month in a mask would show up at once.
const QDate kDay(2026, 12, 14);

// The double 1.005 is stored slightly below that value, so rounding its binary form would give
// 1,00; the expected 1,01 needs the decimal digits as written. The smallest qlonglong has no
// positive counterpart in its type, so its sign cannot be dropped by plain negation.
INSTANTIATE_TEST_SUITE_P(
    Numbers, MaskTable,
    ::testing::Values(
        MaskCase{"#,0.00;-#,0.00", 1234.5, "1.234,50"},
        MaskCase{"#,0.00;-#,0.00", -1234.5, "-1.234,50"},
        MaskCase{"#,0.00;-#,0.00", 0.0, "0,00"},
        MaskCase{"#,0.00;-#,0.00", 0.5, "0,50"},
        MaskCase{"#,0.00;-#,0.00", 1234567.891, "1.234.567,89"},
        MaskCase{"#,0.00;-#,0.00", 1.005, "1,01"},                // half away from zero on the written value
        MaskCase{"#,0.00;-#,0.00", -1.005, "-1,01"},
        MaskCase{"#,0.00;-#,0.00", -0.004, "0,00"},               // never "-0,00"
        MaskCase{"#,0.00;-#,0.00", 999.999, "1.000,00"},          // carry into a new thousands group
        MaskCase{"#,0;-#,0", 1234, "1.234"},
        MaskCase{"#,0;-#,0", 2.5, "3"},
        MaskCase{"#,0;-#,0", -2.5, "-3"},
        MaskCase{"#,0;-#,0", 0, "0"},
        MaskCase{"#,0;-#,0", 100, "100"},
        MaskCase{"#,0;-#,0", 1000, "1.000"},
        MaskCase{"#,0;-#,0", qlonglong(-9876543210LL), "-9.876.543.210"},
        MaskCase{"#,0;-#,0", std::numeric_limits<qlonglong>::min(), "-9.223.372.036.854.775.808"},
        MaskCase{"#,0.000;-#,0.000", 12.3456, "12,346"},
        MaskCase{"#,0.000;-#,0.000", -0.0005, "-0,001"},
        MaskCase{"#,0.000;-#,0.000", 1500, "1.500,000"},
        MaskCase{"Total:,0", 1234, "Total:1.234"},
        MaskCase{"Total:,0", 0, "Total:0"},
        MaskCase{"0.0#", 2.5, "2,5"},
        MaskCase{"0.0#", 2.567, "2,57"},
        MaskCase{"#.##", 0.5, ",5"},
        MaskCase{"000", 7, "007"},
        MaskCase{"#,0;(#,0);\"zero\"", -5, "(5)"},
        MaskCase{"#,0;(#,0);\"zero\"", 0.0, "zero"},
        MaskCase{"#,0;;\"zero\"", -5, "-5"},                       // empty negative section: positive with minus
        MaskCase{"#,0.00;-#,0.00", QString("1234.5"), "1.234,50"}, // exact decimals delivered as text
        MaskCase{"#,0.00;-#,0.00", QVariant(), ""},
        MaskCase{"DD/MM/YYYY", QString("2026"), "2026"},               // text under a date mask stays text
        MaskCase{"", 1234.5, "1234,5"},
        MaskCase{"", 42, "42"},
        MaskCase{"", QString("abc"), "abc"}));

// The same letters mean month or minutes depending on their neighbours: after hours, "HH:MM" at
// 09:05 gives 09:05, while in "DD/MM/YYYY" MM gives month 12. An empty mask leaves out the time
// when it is midnight and otherwise prints it with seconds.
INSTANTIATE_TEST_SUITE_P(
    Dates, MaskTable,
    ::testing::Values(
        MaskCase{"DD/MM/YYYY", kDay, "14/12/2026"},
        MaskCase{"DD/MM/YYYY", QDateTime(kDay, QTime(13, 45)), "14/12/2026"},
        MaskCase{"d/m/yy", QDate(2026, 3, 5), "5/3/26"},
        MaskCase{"HH:MM", QDateTime(kDay, QTime(9, 5)), "09:05"},
        MaskCase{"hh:nn:ss", QDateTime(kDay, QTime(23, 59, 59)), "23:59:59"},
        MaskCase{"dd/mm/yyyy hh:mm", QDateTime(kDay, QTime(7, 30)), "14/12/2026 07:30"},
        MaskCase{"", kDay, "14/12/2026"},
        MaskCase{"", QDateTime(kDay, QTime(0, 0)), "14/12/2026"},
        MaskCase{"", QDateTime(kDay, QTime(8, 1, 2)), "14/12/2026 08:01:02"}));

TEST(DisplayMaskSettings, UsesTheSeparatorsItIsGiven)
{
    // Separators passed to format() replace the process-wide ones. The comma, point and slash in a
    // mask are only placeholders, so the slashes of DD/MM/YYYY come out as hyphens here.
    tapp::FormatSettings us;
    us.decimalSeparator = QLatin1Char('.');
    us.thousandSeparator = QLatin1Char(',');
    us.dateSeparator = QLatin1Char('-');
    const DisplayMask money(QStringLiteral("#,0.00;-#,0.00"));
    EXPECT_EQ(money.format(1234567.5, us), QStringLiteral("1,234,567.50"));
    EXPECT_EQ(DisplayMask(QStringLiteral("DD/MM/YYYY")).format(kDay, us), QStringLiteral("14-12-2026"));
}

TEST(DisplayMaskSettings, CompiledMaskGivesTheSameTextAsTheOneOffFunction)
{
    const DisplayMask mask(QStringLiteral("#,0.000;-#,0.000"));
    // One compiled mask formats all six values in turn, so a result that leaked from one call into
    // the next would differ from the one-off function.
    for (double v : {0.0, 1.0, -1.0, 0.0005, 123456.7891, -98765.4321})
        EXPECT_EQ(mask.format(v), formatMask(mask.source(), v)) << v;
}

class MemoryPipelineTest : public ::testing::Test {
protected:
    // Two rows under three fields; the second row's VALOR is null, which the tests must be able to
    // tell from a row that does not exist.
    trep::MemoryPipeline rows{{"CODIGO", "Nome", "VALOR"}, {{1, "Ana", 10.5}, {2, "Bia", QVariant()}}, "ppRows"};
};

TEST_F(MemoryPipelineTest, FindsFieldsWhateverTheirCase)
{
    EXPECT_EQ(rows.fieldIndex("nome"), 1);
    EXPECT_EQ(rows.fieldIndex("NOME"), 1);
    EXPECT_EQ(rows.fieldIndex("valor"), 2);
    // Looking up an unknown name by index reports -1 and does not throw, unlike reading a value by
    // that name.
    EXPECT_EQ(rows.fieldIndex("OUTRO"), -1);
}

TEST_F(MemoryPipelineTest, ReadsByRowAndColumnOrName)
{
    EXPECT_EQ(rows.rowCount(), 2);
    EXPECT_EQ(rows.value(0, 1).toString(), QStringLiteral("Ana"));
    EXPECT_EQ(rows.value(1, "codigo").toInt(), 2);
    // A null inside an existing row is returned as null, whereas row 5, past the two rows, yields
    // an invalid variant without an exception.
    EXPECT_TRUE(rows.value(1, "VALOR").isNull());
    EXPECT_FALSE(rows.value(5, 0).isValid());
}

TEST_F(MemoryPipelineTest, RejectsUnknownFieldsAndShortRows)
{
    EXPECT_THROW(rows.value(0, "OUTRO"), trep::ReportError);
    // Two values for three fields are refused before anything is stored, which the unchanged row
    // count below confirms.
    EXPECT_THROW(rows.appendRow({3, "Cid"}), trep::ReportError);
    EXPECT_EQ(rows.rowCount(), 2);
}

} // namespace
