// Pagination of the report engine, asserted on the laid-out display lists.
#include "main/QtPrinters.h"
#include "platform/report/MemoryPipeline.h"
#include "platform/report/Image.h"
#include "platform/report/Paginator.h"
#include "platform/report/Region.h"
#include "platform/report/ReportDefinition.h"
#include "platform/report/ReportError.h"
#include "platform/report/SubReport.h"
#include "platform/report/FontMeasure.h"

#include <QDateTime>
#include <QLocale>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace trep;

namespace {

// Tolerance in millimetres for positions that went through floating-point sums.
constexpr double kEps = 1e-3;
// A4 portrait, 10 mm margins, 10 mm page header and footer.
constexpr double kContentTop = 20;
// The 297 mm page less the 10 mm margin and the 10 mm footer. With content starting at 20, the
// body has 257 mm, the figure the row counts in these tests rest on.
constexpr double kFooterTop = 277;

// A text found in the layout, with its zero-based page index and a copy of its run, which holds
// the position.
struct Hit {
    int page;
    TextRun run;
    QString text;
};

// Walks the pages in order and the runs in the order the page stores them. Tests rely on this when
// they use front(), back() or neighbouring hits as print order.
std::vector<Hit> findTexts(const Document& doc, const std::function<bool(const QString&)>& match)
{
    std::vector<Hit> hits;
    for (int p = 0; p < doc.pageCount(); ++p) {
        const Page& page = doc.page(p);
        for (const TextRun& run : page.texts) {
            const QString text = page.text(run).toString();
            if (match(text))
                hits.push_back({p, run, text});
        }
    }
    return hits;
}

std::vector<Hit> withText(const Document& doc, const QString& text)
{
    // Compares the whole run, so searching for "2" does not also find "12".
    return findTexts(doc, [&](const QString& t) { return t == text; });
}

std::vector<Hit> startingWith(const Document& doc, const QString& prefix)
{
    return findTexts(doc, [&](const QString& t) { return t.startsWith(prefix); });
}

std::vector<int> pagesOf(const std::vector<Hit>& hits)
{
    std::vector<int> pages;
    // Turns the zero-based index into the page number a reader sees, so expected lists start at 1.
    for (const Hit& h : hits)
        pages.push_back(h.page + 1);
    return pages;
}

class LayoutTest : public ::testing::Test {
protected:
    // Gives the tests the same A4 frame: a header at 10 to 20 mm and a footer at 277 to 287 mm.
    // Its page number starts at 279 mm, and both texts appear in every list of a page's texts.
    void SetUp() override
    {
        def.page() = PageSetup::a4Portrait({10, 10, 10, 10});
        def.pageHeader().setHeight(10);
        def.pageHeader().addLabel({0, 0, 100, 5}, QStringLiteral("CABEÇALHO"), f8);
        def.pageFooter().setHeight(10);
        def.pageFooter().addSystemVariable({0, 2, 190, 4}, SystemValue::PageNofM, f8, Align::Right);
    }

    // Builds a new paginator for each call, so a test can change the definition and lay it out
    // again. The fixed print time keeps printed dates and times independent of the clock.
    Document layout()
    {
        Paginator paginator(def);
        paginator.setPrintTime(QDateTime(QDate(2026, 12, 14), QTime(9, 5)));
        return paginator.run();
    }

    // Rows GRUPO / NOME / VALOR: a new group every groupSize rows, VALOR = row + 1.
    void fillGroupedRows(int rows, int groupSize)
    {
        // Integer division numbers the groups: with groupSize 7, row index 7 gives GRUPO 1, NOME
        // "G2" and VALOR 8. A groupSize above the row count makes a single group.
        for (int r = 0; r < rows; ++r)
            pipeline.appendRow({r / groupSize, QStringLiteral("G%1").arg(r / groupSize + 1), r + 1});
    }

    ReportDefinition def;
    const Font f8 = Font::arial(8);
    // Bands are given this object's address, so it has to live until layout() has finished; as a
    // fixture member it does.
    MemoryPipeline pipeline{{"GRUPO", "NOME", "VALOR"}, "ppRows"};
};

// --- group footers and the page footer ------------------------------------

struct FooterCase {
    int rows;
    int groupSize;
    double detailHeight;
    // Must be at least 5 mm, because the footer's texts start 1 mm down and are 4 mm high.
    double footerHeight;
};

class GroupFooterPlacement : public LayoutTest, public ::testing::WithParamInterface<FooterCase> {};

TEST_P(GroupFooterPlacement, NeverOverlapsThePageFooterAndEveryGroupGetsItsSum)
{
    const FooterCase c = GetParam();
    fillGroupedRows(c.rows, c.groupSize);
    def.body().setPipeline(&pipeline);
    def.body().detail().setHeight(c.detailHeight);
    // The text fills the full row height, so its bottom edge stands for the bottom of the band in
    // the overlap check.
    def.body().detail().addDBText({0, 0, 30, c.detailHeight}, "VALOR", f8, Align::Right);
    Group& group = def.body().addGroup("GRUPO");
    group.footer().setHeight(c.footerHeight);
    group.footer().addLabel({40, 1, 20, 4}, QStringLiteral("Soma"), f8.bold());
    group.footer().addDBCalc({60, 1, 30, 4}, CalcFunction::Sum, "VALOR", f8.bold(), Align::Right, "#,0");

    const Document doc = layout();

    for (int p = 0; p < doc.pageCount(); ++p) {
        for (const TextRun& run : doc.page(p).texts) {
            // Page footer text starts at 279 mm, below the limit, and is not body content.
            if (run.y >= kFooterTop)
                continue;  // the page footer itself
            EXPECT_LE(run.y + run.h, kFooterTop + kEps) << "page " << p + 1;
        }
    }
    // Rounds up to count a last, partly filled group: 200 rows by 7 give 206 / 7 = 29 groups, the
    // last with 4 rows.
    const int groups = (c.rows + c.groupSize - 1) / c.groupSize;
    const std::vector<Hit> labels = withText(doc, QStringLiteral("Soma"));
    // Stops here on a wrong count, because the loop below indexes the labels by group.
    ASSERT_EQ(static_cast<int>(labels.size()), groups);
    for (int g = 0; g < groups; ++g) {
        // VALOR runs 1, 2, 3 and so on, so a group's sum is that of consecutive integers. For 200
        // rows by 7, the last group holds 197 to 200: (197 + 200) * 4 / 2 = 794.
        const int first = g * c.groupSize + 1;
        const int last = std::min(c.rows, first + c.groupSize - 1);
        const int sum = (first + last) * (last - first + 1) / 2;
        // The Brazilian locale groups thousands with a point, as the mask does: 64 rows in one
        // group sum to 2080, printed "2.080".
        const QString expected = QLocale(QLocale::Portuguese, QLocale::Brazil).toString(sum);
        const auto sums = withText(doc, expected);
        // The text alone is not enough: the first group of 7 sums to 28, and row 28 prints the
        // same digits. Only a hit on the same page and at the same height as the group's "Soma"
        // label counts.
        EXPECT_TRUE(std::any_of(sums.begin(), sums.end(), [&](const Hit& h) {
            return h.page == labels[static_cast<size_t>(g)].page && std::abs(h.run.y - labels[static_cast<size_t>(g)].run.y) < kEps;
        })) << "sum of group " << g + 1;
    }
    // One page number per page shows that group footers neither displace the page footer nor make
    // it print twice.
    EXPECT_EQ(startingWith(doc, QStringLiteral("Página")).size(), static_cast<size_t>(doc.pageCount()));
}

// In the last case 64 rows of 4 mm take 256 of the 257 mm, so the 10 mm group footer finds no room
// below them and has to go to page 2.
INSTANTIATE_TEST_SUITE_P(Cases, GroupFooterPlacement,
                         ::testing::Values(FooterCase{200, 7, 4, 6}, FooterCase{150, 25, 5, 11},
                                           FooterCase{90, 3, 3.3, 7.7}, FooterCase{64, 64, 4, 10}));

// --- keep-together ---------------------------------------------------------

struct KeepCase {
    std::vector<int> groupSizes;
    bool keepTogether;
    // One page number per group, counted from 1, in group order.
    std::vector<int> headerPages;
};

class KeepTogether : public LayoutTest, public ::testing::WithParamInterface<KeepCase> {};

// Body height is 257 mm: a 10 mm header, n rows of 10 mm and a 10 mm footer.
TEST_P(KeepTogether, MovesAGroupThatDoesNotFitUnlessItIsTallerThanAPage)
{
    const KeepCase c = GetParam();
    int row = 0;
    // Unlike fillGroupedRows, this allows groups of different sizes, while the row value keeps
    // counting across them.
    for (size_t g = 0; g < c.groupSizes.size(); ++g)
        for (int i = 0; i < c.groupSizes[g]; ++i)
            pipeline.appendRow({static_cast<int>(g), QStringLiteral("G%1").arg(g + 1), ++row});
    def.body().setPipeline(&pipeline);
    def.body().detail().setHeight(10);
    def.body().detail().addDBText({0, 0, 30, 10}, "VALOR", f8);
    Group& group = def.body().addGroup("GRUPO");
    group.setKeepTogether(c.keepTogether);
    group.header().setHeight(10);
    group.header().addDBText({0, 0, 30, 10}, "NOME", f8.bold());
    group.footer().setHeight(10);

    const Document doc = layout();

    // Group names are the only texts here that begin with "G", so the hits are exactly the printed
    // group headers.
    const std::vector<Hit> headers = startingWith(doc, QStringLiteral("G"));
    EXPECT_EQ(pagesOf(headers), c.headerPages);
    // A group that was moved must open the new page directly below the page header, with no gap
    // carried over.
    if (c.keepTogether && c.headerPages.back() == 2) {
        EXPECT_NEAR(headers.back().run.y, kContentTop, kEps);
    }
}

// The first group takes 10 + 200 + 10 = 220 mm and leaves 37 mm. A group taller than the 257 mm
// body would not fit on a fresh page either, so moving it gains nothing and it starts where it is.
INSTANTIATE_TEST_SUITE_P(Cases, KeepTogether,
                         ::testing::Values(KeepCase{{20, 6}, true, {1, 2}},   // 80 mm left for 37 mm: next page
                                           KeepCase{{20, 6}, false, {1, 1}},  // without keep-together it starts at once
                                           KeepCase{{20, 1}, true, {1, 1}},   // 30 mm fits in 37 mm
                                           KeepCase{{20, 2}, true, {1, 2}},   // 40 mm does not
                                           KeepCase{{20, 30}, true, {1, 1}})); // 320 mm: taller than a page

// --- regions and sub-reports ----------------------------------------------

class RegionFlow : public LayoutTest {
protected:
    // Detail printed once (no main pipeline): region A at 5 mm holding a
    // sub-report (5 mm title, 4 mm rows, 4 mm summary), region B at 20 mm.
    void build(int subRows)
    {
        // The rows have to be in place before layout() runs, and each test calls this once, since
        // a second call would add the bands' contents again.
        for (int i = 0; i < subRows; ++i)
            sub.appendRow({QStringLiteral("item %1").arg(i + 1), i + 1});
        Band& detail = def.body().detail();
        detail.setHeight(30);
        // The address is kept so that a test's handler can show or hide the region during
        // printing.
        regionA = &detail.addRegion({0, 5, 190, 10});
        SubReport& report = regionA->addSubReport({15, 0, 150, 10}, &sub);
        report.body().title().setHeight(5);
        report.body().title().addLabel({0, 0, 40, 4}, QStringLiteral("Cab"), f8.bold());
        report.body().detail().setHeight(4);
        report.body().detail().addDBText({0, 0, 40, 4}, "ITEM", f8);
        report.body().summary().setHeight(4);
        // Count needs no field, so the name is left empty. The mask puts literal text before the
        // number, giving "Total:5" for five rows and "Total:0" for none.
        report.body().summary().addDBCalc({50, 0, 30, 4}, CalcFunction::Count, QString(), f8, Align::Right, "Total:,0");
        // Region A is designed to end at 15 mm, so there are 5 mm between the regions, a gap that
        // has to survive when A grows.
        regionB = &detail.addRegion({0, 20, 190, 8});
        regionB->addLabel({0, 0, 50, 4}, QStringLiteral("Depois"), f8);
    }

    MemoryPipeline sub{{"ITEM", "N"}, "ppSub"};
    Region* regionA = nullptr;
    Region* regionB = nullptr;
};

struct GrowthCase {
    int rows;
    // Title and summary make 9 mm: 5 rows need 9 + 20 = 29 mm, while 0 rows need only 9 and the
    // region keeps its designed 10.
    double regionHeight;  // at least the designed 10 mm; the sub-report needs 9 + 4 per row
};

class RegionGrowth : public RegionFlow, public ::testing::WithParamInterface<GrowthCase> {};

TEST_P(RegionGrowth, GrowingRegionPushesTheNextRegionDown)
{
    const GrowthCase c = GetParam();
    build(c.rows);
    const Document doc = layout();
    const std::vector<Hit> after = withText(doc, QStringLiteral("Depois"));
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0].page, 0);
    // Adds page top, region A's offset, its grown height and the 5 mm gap. With 5 rows this is 20
    // + 5 + 29 + 5 = 59 mm.
    EXPECT_NEAR(after[0].run.y, kContentTop + 5 + c.regionHeight + 5, kEps);
    const std::vector<Hit> items = startingWith(doc, QStringLiteral("item "));
    ASSERT_EQ(static_cast<int>(items.size()), c.rows);
    for (int i = 0; i < c.rows; ++i) {
        // Rows start below region A's 5 mm offset and the 5 mm title: the third row, i = 2, sits
        // at 20 + 10 + 8 = 38 mm.
        EXPECT_NEAR(items[static_cast<size_t>(i)].run.y, kContentTop + 5 + 5 + 4 * i, kEps);
        EXPECT_NEAR(items[static_cast<size_t>(i)].run.x, 10 + 15, kEps);  // margin + sub-report left
    }
    // Also holds for an empty sub-report, whose summary still prints with a count of 0.
    EXPECT_EQ(withText(doc, QStringLiteral("Total:%1").arg(c.rows)).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Cases, RegionGrowth,
                         ::testing::Values(GrowthCase{0, 10}, GrowthCase{1, 13}, GrowthCase{5, 29},
                                           GrowthCase{40, 169}));

TEST_F(RegionFlow, HiddenRegionLetsTheNextMoveUp)
{
    build(3);
    // The handler runs before the band is laid out, so the hidden state takes effect in the same
    // print. With three rows the condition is false and region A disappears.
    def.body().detail().setBeforePrint([this] { regionA->setVisible(sub.rowCount() == 0); });
    const Document doc = layout();
    EXPECT_TRUE(startingWith(doc, QStringLiteral("item ")).empty());
    const std::vector<Hit> after = withText(doc, QStringLiteral("Depois"));
    ASSERT_EQ(after.size(), 1u);
    // The next region rises by the hidden region's designed 10 mm, from 20 to 10 mm below the
    // band's top. The 5 mm space above region A and the 5 mm gap after it remain.
    EXPECT_NEAR(after[0].run.y, kContentTop + 20 - 10, kEps);
}

TEST_F(RegionFlow, SubReportRunsOverPagesAndTheNextRegionFollowsIt)
{
    build(150);  // 9 + 600 mm: three pages
    const Document doc = layout();
    // The first page offers 252 mm below region A's offset and the second 257, together 509 of the
    // 609 needed, so the rest goes to a third page.
    ASSERT_EQ(doc.pageCount(), 3);
    const std::vector<Hit> items = startingWith(doc, QStringLiteral("item "));
    ASSERT_EQ(items.size(), 150u);
    for (size_t i = 0; i < items.size(); ++i) {
        // Comparing each hit with its index shows that no row is lost, repeated or out of order at
        // a page break.
        EXPECT_EQ(items[i].text, QStringLiteral("item %1").arg(i + 1));
        EXPECT_LE(items[i].run.y + items[i].run.h, kFooterTop + kEps);
    }
    EXPECT_EQ(withText(doc, QStringLiteral("CABEÇALHO")).size(), 3u);
    const Hit& lastItem = items.back();
    const std::vector<Hit> total = withText(doc, QStringLiteral("Total:150"));
    ASSERT_EQ(total.size(), 1u);
    EXPECT_EQ(total[0].page, lastItem.page);
    // The summary follows the last 4 mm row directly, on the page where the rows end.
    EXPECT_NEAR(total[0].run.y, lastItem.run.y + 4, kEps);
    const std::vector<Hit> after = withText(doc, QStringLiteral("Depois"));
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0].page, 2);
    EXPECT_NEAR(after[0].run.y, total[0].run.y + 4 + 5, kEps);  // below the summary, same 5 mm gap
}

// --- memos -----------------------------------------------------------------

class MemoLayout : public LayoutTest {
protected:
    void SetUp() override
    {
        // The base has to run first, as it sets up the page, header and footer. memoWidth is read
        // here, after construction, so a derived fixture can still change it in its constructor.
        LayoutTest::SetUp();
        def.body().setPipeline(&rows);
        Band& detail = def.body().detail();
        detail.setHeight(3.7);
        detail.addDBText({0, 0, 10, 3.7}, "CODIGO", f8, Align::Right);
        detail.addMemo({20, 0, memoWidth, 3.7}, "DESCRICAO", f8);
    }

    static QString words(int count)
    {
        QStringList w;
        // Padding to three digits makes each word 10 characters long and unique, so 40 words with
        // their spaces give 439 characters and a lost or swapped word can be spotted.
        for (int i = 1; i <= count; ++i)
            w << QStringLiteral("palavra%1").arg(i, 3, 10, QLatin1Char('0'));
        return w.join(QLatin1Char(' '));
    }

    double memoWidth = 60;
    MemoryPipeline rows{{"CODIGO", "DESCRICAO"}, "ppInconsistencia"};
};

TEST_F(MemoLayout, GrowsItsBandAndKeepsEmptyLines)
{
    // Two line breaks in a row make a blank middle line, which must take up height like the
    // others.
    rows.appendRow({1, QStringLiteral("primeira\n\nterceira")});
    rows.appendRow({2, QStringLiteral("curta")});
    const Document doc = layout();
    // Taken from the font and not written as a number, so the expected positions follow the
    // metrics the engine measures with.
    const double line = FontMeasure(f8).lineSpacingMm();
    const std::vector<Hit> third = withText(doc, QStringLiteral("terceira"));
    ASSERT_EQ(third.size(), 1u);
    EXPECT_NEAR(third[0].run.y, kContentTop + 2 * line, kEps);
    // Matches the second row's CODIGO, whose height shows where its band starts.
    const std::vector<Hit> next = withText(doc, QStringLiteral("2"));
    ASSERT_EQ(next.size(), 1u);
    EXPECT_NEAR(next[0].run.y, kContentTop + 3 * line, kEps);  // band grew to three lines
}

TEST_F(MemoLayout, LongDescriptionThatFitsAPageMovesWholeToTheNextPage)
{
    const double line = FontMeasure(f8).lineSpacingMm();
    // Fills the page with 3.7 mm rows until there is room for at least two more lines, but less
    // than 3.7 mm beyond that. The description could start there yet not finish, which is what
    // forces the choice to move it whole.
    const int fillers = static_cast<int>((kFooterTop - kContentTop - 2 * line) / 3.7);
    for (int i = 0; i < fillers; ++i)
        rows.appendRow({i + 1, QStringLiteral("linha")});
    const QString description = words(40);  // about 440 characters
    ASSERT_GT(description.size(), 250);
    rows.appendRow({999, description});
    const Document doc = layout();

    const std::vector<Hit> code = withText(doc, QStringLiteral("999"));
    ASSERT_EQ(code.size(), 1u);
    EXPECT_EQ(code[0].page, 1);
    // The code sits in the same band as the memo, so it has to move with it to the top of the next
    // page.
    EXPECT_NEAR(code[0].run.y, kContentTop, kEps);
    QStringList printed;
    for (const Hit& h : startingWith(doc, QStringLiteral("palavra"))) {
        EXPECT_EQ(h.page, 1);
        printed << h.text;
    }
    // Each hit is one wrapped line, and wrapping uses up the space at the break. Joining the lines
    // with one space therefore gives back the full description only if nothing was dropped or
    // printed twice.
    EXPECT_EQ(printed.join(QLatin1Char(' ')), description);
}

class NarrowMemoLayout : public MemoLayout {
protected:
    // Set in the constructor because SetUp(), which GoogleTest calls afterwards, copies the width
    // into the memo.
    NarrowMemoLayout() { memoWidth = 17; }  // one word per line
};

TEST_F(NarrowMemoLayout, DescriptionTallerThanAPageContinuesOnTheNextPage)
{
    rows.appendRow({1, QStringLiteral("curta")});
    const QString description = words(120);
    rows.appendRow({2, description});
    rows.appendRow({3, QStringLiteral("depois")});
    const Document doc = layout();

    const std::vector<Hit> parts = startingWith(doc, QStringLiteral("palavra"));
    QStringList printed;
    for (const Hit& h : parts)
        printed << h.text;
    // The comparison covers both sides of the page break, so a line lost or repeated there fails
    // the test.
    EXPECT_EQ(printed.join(QLatin1Char(' ')), description);
    const double line = FontMeasure(f8).lineSpacingMm();
    // Starts right after row 1, runs to the footer, continues under the header.
    ASSERT_EQ(parts.front().page, 0);
    // Also protects the search below, which looks one element ahead and ends only on reaching a
    // part on a later page.
    ASSERT_GT(parts.back().page, 0);
    EXPECT_NEAR(parts.front().run.y, kContentTop + 3.7, kEps);
    // Becomes the index of the last memo line on the first page; the element after it opens the
    // next page.
    int lastOnFirst = 0;
    while (parts[static_cast<size_t>(lastOnFirst + 1)].page == 0)
        ++lastOnFirst;
    EXPECT_LE(parts[static_cast<size_t>(lastOnFirst)].run.y + line, kFooterTop + kEps);
    // Together with the check above, this shows that the page is filled: the last line fits above
    // the footer, but one more would cross it.
    EXPECT_GT(parts[static_cast<size_t>(lastOnFirst)].run.y + 2 * line, kFooterTop);
    EXPECT_EQ(parts[static_cast<size_t>(lastOnFirst + 1)].page, 1);
    EXPECT_NEAR(parts[static_cast<size_t>(lastOnFirst + 1)].run.y, kContentTop, kEps);
    // The code prints once, beside the first line; the next row follows the memo.
    EXPECT_EQ(withText(doc, QStringLiteral("2")).size(), 1u);
    const std::vector<Hit> next = withText(doc, QStringLiteral("3"));
    ASSERT_EQ(next.size(), 1u);
    EXPECT_EQ(next[0].page, parts.back().page);
    // The band's remainder on the second page is only as high as its remaining lines, so the next
    // row starts one line below the last one.
    EXPECT_NEAR(next[0].run.y, parts.back().run.y + line, kEps);
}

// --- page numbers ----------------------------------------------------------

TEST_F(LayoutTest, PageNofMShowsTheFinalCountRightAlignedOnEveryPage)
{
    // No group is defined in the report, so the group size has no effect and the 200 rows run on
    // without breaks.
    fillGroupedRows(200, 1000);
    def.body().setPipeline(&pipeline);
    def.body().detail().setHeight(4);
    def.body().detail().addDBText({0, 0, 30, 4}, "VALOR", f8);
    const Document doc = layout();
    ASSERT_EQ(doc.pageCount(), 4);  // 64 rows of 4 mm per page
    FontMeasure measure(f8);
    for (int p = 0; p < doc.pageCount(); ++p) {
        // The total is known only once the last page is laid out, yet page 1 must already show it.
        const QString expected = QStringLiteral("Página %1 de 4").arg(p + 1);
        const int i = doc.page(p).find(expected);
        // find() gives a negative value when the text is absent, which must not reach the index
        // below.
        ASSERT_GE(i, 0) << expected.toStdString();
        const TextRun& run = doc.page(p).texts[static_cast<size_t>(i)];
        // textX is where the glyphs begin, so adding the measured width gives their right edge,
        // expected at the margin plus the 190 mm frame. The width changes with the page number,
        // but the edge must not.
        EXPECT_NEAR(run.textX + measure.width(expected), 10 + 190, kEps);
        EXPECT_NEAR(run.y, kFooterTop + 2, kEps);
    }
}

TEST_F(LayoutTest, SystemVariablesShowPageDateAndTime)
{
    Band& footer = def.pageFooter();
    footer.addSystemVariable({0, 2, 30, 4}, SystemValue::PrintDate, f8);
    footer.addSystemVariable({30, 2, 30, 4}, SystemValue::PrintTime, f8);
    footer.addSystemVariable({60, 2, 30, 4}, SystemValue::PageNumber, f8);
    footer.addSystemVariable({90, 2, 30, 4}, SystemValue::PageCount, f8);
    const Document doc = layout();
    // Texts come in the order the components were added, so the fixture's page number precedes the
    // four added here. The report has no rows and still produces one page.
    EXPECT_EQ(doc.page(0).allTexts(),
              (std::vector<QString>{"CABEÇALHO", "Página 1 de 1", "14/12/2026", "09:05", "1", "1"}));
}

// --- DB text behaviours --------------------------------------------------------

TEST_F(LayoutTest, PrintOnlyWhenChangedStartsAgainWithEachGroupAndPage)
{
    MemoryPipeline animals{{"SEXO", "TIPO_SEXO", "N"}, "ppAbate"};
    const QStringList sexes{"F", "F", "F", "M", "M", "X", "X"};
    // MACHOS spans the groups M and X, so the value stays the same while the group changes; only a
    // reset at the group start prints it again.
    const QStringList types{"FÊMEAS", "FÊMEAS", "FÊMEAS", "MACHOS", "MACHOS", "MACHOS", "MACHOS"};
    for (int i = 0; i < sexes.size(); ++i)
        animals.appendRow({sexes[i], types[i], i + 1});
    // Seven rows come before these, making 77. At 64 rows of 4 mm per page, 57 of the long group
    // fit on page 1 and 13 follow on page 2.
    for (int i = 0; i < 70; ++i)  // a long group running onto page 2
        animals.appendRow({"Z", "OUTROS", 100 + i});
    def.body().setPipeline(&animals);
    def.body().addGroup("SEXO");
    def.body().detail().setHeight(4);
    def.body().detail().addDBText({0, 0, 30, 4}, "TIPO_SEXO", f8).setPrintOnlyWhenChanged();
    def.body().detail().addDBText({40, 0, 30, 4}, "N", f8);
    const Document doc = layout();

    // First row of each group: 1 (F), 4 (M), 6 (X: same text, new group).
    const std::vector<Hit> shown = findTexts(doc, [](const QString& t) { return t == "FÊMEAS" || t == "MACHOS"; });
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_NEAR(shown[0].run.y, kContentTop, kEps);
    // The group M starts at the fourth row, three bands of 4 mm down. Rows with a suppressed text
    // still take their height.
    EXPECT_NEAR(shown[1].run.y, kContentTop + 3 * 4, kEps);
    EXPECT_NEAR(shown[2].run.y, kContentTop + 5 * 4, kEps);
    // One hit on each page: the text stays blank within a page but is repeated at the top of the
    // next, where a reader could not see the earlier one.
    EXPECT_EQ(pagesOf(withText(doc, QStringLiteral("OUTROS"))), (std::vector<int>{1, 2}));
}

struct BlankCase {
    QVariant value;
    QString mask;
    QString expected;  // empty: nothing printed
};

class BlankWhenZero : public LayoutTest, public ::testing::WithParamInterface<BlankCase> {};

TEST_P(BlankWhenZero, PrintsNothingForAZeroValue)
{
    const BlankCase c = GetParam();
    MemoryPipeline one{{"QTDE_NOTA"}, {{c.value}}, "ppCompras"};
    def.body().setPipeline(&one);
    def.body().detail().setHeight(4);
    def.body().detail().addDBText({0, 0, 30, 4}, "QTDE_NOTA", f8, Align::Right, c.mask).setBlankWhenZero();
    const Document doc = layout();
    // Header and page number are printed in every case, so a blank value has to leave no entry at
    // all, not even an empty text.
    std::vector<QString> expected{"CABEÇALHO"};
    if (!c.expected.isEmpty())
        expected.push_back(c.expected);
    expected.push_back("Página 1 de 1");
    EXPECT_EQ(doc.page(0).allTexts(), expected);
}

// The stored value decides, not the formatted text: 0.001 is not zero and prints as "0,00", while
// a null is left blank like a zero.
INSTANTIATE_TEST_SUITE_P(Cases, BlankWhenZero,
                         ::testing::Values(BlankCase{0, "#,0;-#,0", ""}, BlankCase{0.0, "#,0.000;-#,0.000", ""},
                                           BlankCase{QVariant(), "#,0;-#,0", ""},
                                           BlankCase{0.001, "#,0.00;-#,0.00", "0,00"},
                                           BlankCase{1500, "#,0;-#,0", "1.500"}));

TEST_F(LayoutTest, TextIsCutAtTheComponentsEdgeAndAlignedWhenItFits)
{
    const QString longName = QStringLiteral("Agropecuária Fornecedora de Gado do Pantanal Ltda");
    MemoryPipeline one{{"NOME", "UF"}, {{longName, "MS"}}, "ppAnalitico"};
    def.body().setPipeline(&one);
    Band& detail = def.body().detail();
    detail.setHeight(4);
    detail.addDBText({0, 0, 25, 4}, "NOME", f8);
    detail.addDBText({30, 0, 20, 4}, "UF", f8, Align::Right);
    detail.addDBText({60, 0, 20, 4}, "UF", f8, Align::Center);
    // Auto size lifts the cutting that applies to the first column, so the same long name appears
    // once cut and once whole.
    detail.addLabel({100, 0, 20, 4}, longName, f8, Align::Right).setAutoSize(true);
    const Document doc = layout();
    FontMeasure measure(f8);

    const std::vector<Hit> cut = startingWith(doc, QStringLiteral("Agro"));
    // The database text comes first and the label second, in the order they were added.
    ASSERT_EQ(cut.size(), 2u);
    EXPECT_TRUE(longName.startsWith(cut[0].text));
    EXPECT_LT(cut[0].text.size(), longName.size());
    EXPECT_TRUE(cut[0].run.flags & TextRun::Cut);
    EXPECT_LE(measure.width(cut[0].text), 25 + kEps);
    // One more character would exceed the 25 mm, so the printed part is the longest beginning that
    // fits and not just a short one.
    EXPECT_GT(measure.width(longName.left(cut[0].text.size() + 1)), 25);
    // Auto size: whole, ending at the right edge, running out to the left.
    EXPECT_EQ(cut[1].text, longName);
    EXPECT_NEAR(cut[1].run.textX + measure.width(longName), 10 + 120, kEps);

    const std::vector<Hit> uf = withText(doc, QStringLiteral("MS"));
    ASSERT_EQ(uf.size(), 2u);
    // The frame starts at 30 mm and is 20 mm wide, so its right edge is 50 mm from the margin.
    EXPECT_NEAR(uf[0].run.textX + measure.width(QStringLiteral("MS")), 10 + 50, kEps);
    // Centring puts half of the unused width on the left of the text.
    EXPECT_NEAR(uf[1].run.textX, 10 + 60 + (20 - measure.width(QStringLiteral("MS"))) / 2, kEps);
}

// --- totals ----------------------------------------------------------------

TEST_F(LayoutTest, TotalsPerGroupAndWholeReportComeFromThePrintedRows)
{
    // The null PRAZO_MEDIO tells an average that skips nulls, (10 + 20) / 2 = 15, from one that
    // counts them as zero, 30 / 3 = 10. TOTAL_SEXO differs in each row to reveal which row a
    // footer reads.
    MemoryPipeline rows{{"SEXO", "PRAZO_MEDIO", "VALOR", "TOTAL_SEXO"},
                        {{"F", 10, 100.5, 111}, {"F", 20, 200, 222}, {"F", QVariant(), 50, 333}, {"M", 30, 1000, 444}},
                        "ppAnalitico"};
    def.body().setPipeline(&rows);
    def.body().detail().setHeight(4);
    Group& bySex = def.body().addGroup("SEXO");
    Band& footer = bySex.footer();
    footer.setHeight(5);
    const QString money = QStringLiteral("#,0.00;-#,0.00");
    footer.addDBCalc({0, 0, 30, 4}, CalcFunction::Sum, "VALOR", f8, Align::Right, money);
    footer.addDBCalc({40, 0, 20, 4}, CalcFunction::Average, "PRAZO_MEDIO", f8, Align::Right, "#,0;-#,0");
    // Counts rows and not values, so the row with the null PRAZO_MEDIO is included and group F
    // gives 3.
    footer.addDBCalc({70, 0, 20, 4}, CalcFunction::Count, QString(), f8, Align::Right, "#,0");
    footer.addDBText({100, 0, 20, 4}, "TOTAL_SEXO", f8, Align::Right);  // the group's last row
    Band& summary = def.body().summary();
    summary.setHeight(5);
    summary.addDBCalc({0, 0, 30, 4}, CalcFunction::Sum, "VALOR", f8, Align::Right, money);
    // Averages the rows of the whole report, (10 + 20 + 30) / 3 = 20. Averaging the two group
    // results, 15 and 30, would wrongly give 22.5.
    summary.addDBCalc({40, 0, 20, 4}, CalcFunction::Average, "PRAZO_MEDIO", f8, Align::Right, "#,0.0");
    summary.addDBCalc({70, 0, 20, 4}, CalcFunction::Count, QString(), f8, Align::Right, "#,0");
    const Document doc = layout();

    EXPECT_EQ(doc.page(0).allTexts(),
              (std::vector<QString>{"CABEÇALHO",
                                    "350,50", "15", "3", "333",   // F: the average leaves the null out
                                    "1.000,00", "30", "1", "444",  // M
                                    "1.350,50", "20,0", "4",       // whole report
                                    "Página 1 de 1"}));
}

TEST_F(LayoutTest, HandlersRunAtPrintTimeAndMayChangeComponents)
{
    fillGroupedRows(130, 1000);
    def.body().setPipeline(&pipeline);
    def.body().detail().setHeight(4);
    // The reference lets the report's handler replace the placeholder text before the first header
    // is printed.
    Label& company = def.pageHeader().addLabel({100, 0, 90, 5}, QStringLiteral("-"), f8);
    int headers = 0;
    def.setBeforePrint([&] { company.setText(QStringLiteral("EMPRESA TESTE")); });
    def.pageHeader().setBeforePrint([&] { ++headers; });
    DBText& value = def.body().detail().addDBText({0, 0, 30, 4}, "VALOR", f8);
    // Receives the row index about to print. Visibility is assigned for each row, both ways,
    // because it stays on the component: hiding it for value 2 would otherwise hide value 3 too.
    def.body().detail().setBeforePrint([&](int row) { value.setVisible(pipeline.value(row, "VALOR").toInt() % 2 == 1); });
    const Document doc = layout();
    // The header's handler has to run exactly once for each page.
    EXPECT_EQ(headers, doc.pageCount());
    EXPECT_EQ(withText(doc, QStringLiteral("EMPRESA TESTE")).size(), static_cast<size_t>(doc.pageCount()));
    // Only the VALOR texts convert to an integer, which leaves out the header and page number
    // texts.
    const auto values = findTexts(doc, [](const QString& t) { bool ok; t.toInt(&ok); return ok; });
    ASSERT_EQ(values.size(), 65u);  // only the odd values
    EXPECT_EQ(values.front().text, QStringLiteral("1"));
    EXPECT_EQ(values.back().text, QStringLiteral("129"));
    EXPECT_NEAR(values[1].run.y - values[0].run.y, 8, kEps);  // the hidden rows keep their band
}

TEST_F(LayoutTest, GroupHeaderReprintsOnEachPageTheGroupRunsOnto)
{
    // G1 has 140 rows and G2 the last 10. With a 6 mm header on each page, 62 rows fit in 257 mm,
    // so G1 covers pages 1 and 2 and ends on page 3 after 16 rows, where G2 still has room.
    fillGroupedRows(150, 140);
    def.body().setPipeline(&pipeline);
    def.body().detail().setHeight(4);
    def.body().detail().addDBText({0, 0, 30, 4}, "VALOR", f8);
    Group& group = def.body().addGroup("GRUPO");
    group.setReprintHeaderOnNewPage();
    group.header().setHeight(6);
    group.header().addDBText({0, 0, 30, 5}, "NOME", f8.bold());
    const Document doc = layout();
    ASSERT_EQ(doc.pageCount(), 3);
    EXPECT_EQ(pagesOf(withText(doc, QStringLiteral("G1"))), (std::vector<int>{1, 2, 3}));
    const std::vector<Hit> g2 = withText(doc, QStringLiteral("G2"));
    EXPECT_EQ(pagesOf(g2), (std::vector<int>{3}));
    const std::vector<Hit> g1 = withText(doc, QStringLiteral("G1"));
    EXPECT_NEAR(g1[1].run.y, kContentTop, kEps);
    // The row printed after the reprint sits below it.
    const auto rowsOnPage2 = findTexts(doc, [](const QString& t) { bool ok; t.toInt(&ok); return ok; });
    // The list holds the numbers of all pages, so this picks the first one on page index 1, the
    // row right after the repeated header.
    const auto it = std::find_if(rowsOnPage2.begin(), rowsOnPage2.end(), [](const Hit& h) { return h.page == 1; });
    ASSERT_NE(it, rowsOnPage2.end());
    EXPECT_NEAR(it->run.y, kContentTop + 6, kEps);
}

TEST_F(LayoutTest, GroupCanStartEachOnANewPage)
{
    fillGroupedRows(9, 3);
    def.body().setPipeline(&pipeline);
    def.body().detail().setHeight(4);
    Group& group = def.body().addGroup("GRUPO");
    group.setStartNewPage();
    group.header().setHeight(5);
    group.header().addDBText({0, 0, 30, 5}, "NOME", f8);
    const Document doc = layout();
    // The first group stays on page 1, so the setting must not leave an empty page in front of it.
    EXPECT_EQ(pagesOf(startingWith(doc, QStringLiteral("G"))), (std::vector<int>{1, 2, 3}));
}

TEST_F(LayoutTest, PictureIsStretchedToItsFrameAndStoredOnce)
{
    fillGroupedRows(200, 1000);
    def.body().setPipeline(&pipeline);
    def.body().detail().setHeight(4);
    // The frame's 40 by 9 mm does not match the picture's 4 to 1 shape, so a picture scaled in
    // proportion would not fill it.
    Image& logo = def.pageHeader().addImage({150, 0, 40, 9});
    QImage picture(64, 16, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    // Each page loads its own copy, as a handler reading the logo does.
    def.pageHeader().setBeforePrint([&] { logo.setPicture(picture.copy()); });
    Document doc = layout();
    ASSERT_GT(doc.pageCount(), 1);
    // Each header print sets a separate copy of the pixels, and the document must still hold a
    // single image that all its pages use.
    ASSERT_EQ(doc.images().size(), 1u);
    for (int p = 0; p < doc.pageCount(); ++p) {
        ASSERT_EQ(doc.page(p).images.size(), 1u);
        const ImageRun& run = doc.page(p).images[0];
        // The frame's own offset of 150 and 0 mm, shifted by the 10 mm margins.
        EXPECT_EQ(QRectF(run.x, run.y, run.w, run.h), QRectF(160, 10, 40, 9));
    }
    // Takes the place of the loading handler. The picture from the first layout is still on the
    // component, so it has to be cleared before the header prints again.
    def.pageHeader().setBeforePrint([&] { logo.clearPicture(); });
    doc = layout();
    EXPECT_TRUE(doc.page(0).images.empty());
}

TEST_F(LayoutTest, ColumnRulesFollowTheBandAsItGrows)
{
    // One row needs a single line and the other three, so the same band prints once at its
    // designed height and once grown.
    MemoryPipeline rows{{"DESCRICAO"}, {{QStringLiteral("uma")}, {QStringLiteral("um\ndois\ntres")}}, "ppRows"};
    def.body().setPipeline(&rows);
    Band& detail = def.body().detail();
    detail.setHeight(4);
    detail.addMemo({2, 0, 60, 4}, "DESCRICAO", f8);
    // Designed for 4 mm like the band, and stretched with it so that the rules of neighbouring
    // rows join without gaps.
    detail.addVLine(0, 0, 4).setStretchWithBand();
    detail.addShape({70, 0, 5, 4}, Qt::black).setStretchWithBand();
    const Document doc = layout();
    const double line = FontMeasure(f8).lineSpacingMm();
    const Page& page = doc.page(0);
    ASSERT_EQ(page.lines.size(), 2u);
    EXPECT_NEAR(page.lines[0].y1, kContentTop, kEps);
    EXPECT_NEAR(page.lines[0].y2, kContentTop + 4, kEps);           // one line: the designed height
    EXPECT_NEAR(page.lines[1].y1, kContentTop + 4, kEps);
    // The second rule begins where the first ended and runs the full height of the memo's three
    // lines.
    EXPECT_NEAR(page.lines[1].y2, kContentTop + 4 + 3 * line, kEps);  // three lines
    ASSERT_EQ(page.boxes.size(), 2u);
    EXPECT_NEAR(page.boxes[1].h, 3 * line, kEps);
    EXPECT_EQ(page.boxes[1].fill, QColor(Qt::black).rgba());
}

TEST_F(LayoutTest, UnknownFieldStopsTheLayoutWithItsName)
{
    fillGroupedRows(3, 1);
    def.body().setPipeline(&pipeline);
    def.body().detail().addDBText({0, 0, 30, 4}, "NAO_EXISTE", f8);
    // A try block is used because the message is checked too: it has to name both the missing
    // field and the pipeline that was searched.
    try {
        layout();
        // Reached only if layout() returns normally, which makes a silently ignored field name a
        // failure.
        FAIL() << "no error";
    } catch (const ReportError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("NAO_EXISTE")));
        EXPECT_TRUE(e.message().contains(QStringLiteral("ppRows")));
    }
}

} // namespace
