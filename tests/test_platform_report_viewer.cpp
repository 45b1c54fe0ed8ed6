// The report viewer: paging, zoom, scroll bars, status and printing.
#include "main/QtPrinters.h"
#include "platform/report/MemoryPipeline.h"
#include "platform/report/Report.h"
#include "platform/report/Viewer.h"

#include <QImage>
#include <QScrollBar>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace trep;

namespace {

// Three pages of numbered rows; the viewer is the report's screen.
class ViewerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A 297 mm page less two 6.35 mm margins and the 6 mm footer leaves 278.3 mm, which is 55
        // rows of 5 mm, so 150 rows fill three pages (55, 55 and 40). The page numbers expected in
        // the tests depend on this count.
        for (int i = 1; i <= 150; ++i)
            rows.appendRow({i});
        ReportDefinition& def = report.definition();
        def.body().setPipeline(&rows);
        def.body().detail().setHeight(5);
        def.body().detail().addDBText({0, 0, 40, 5}, "N", Font::arial(10).bold());
        def.pageFooter().setHeight(6);
        def.pageFooter().addSystemVariable({0, 1, 197, 5}, SystemValue::PageNofM, Font::arial(8), Align::Right);
        // The zoom and scroll tests derive their limits from this size, so it must be fixed before
        // anything is measured.
        viewer.resize(800, 600);
        viewer.setReport(&report);
        report.setDeviceType(Report::DeviceType::Screen);
    }

    // Destruction runs in reverse order: viewer, report, then rows. SetUp hands out plain pointers
    // to the rows and the report, so both have to outlive the objects that received them.
    MemoryPipeline rows{{"N"}, "ppRows"};
    Report report;
    Viewer viewer;
};

TEST_F(ViewerTest, PrintingToTheScreenShowsTheFirstPage)
{
    // Both spies are attached before print(), because the signals counted below are the ones
    // printing itself causes.
    QSignalSpy pages(&viewer, &Viewer::pageChanged);
    QSignalSpy status(&viewer, &Viewer::statusChanged);
    EXPECT_EQ(viewer.absolutePageNo(), 0);
    report.print();
    ASSERT_EQ(viewer.pageCount(), 3);
    // The pointers are compared, so the viewer must show the report's own document and not a copy.
    EXPECT_EQ(viewer.document(), report.document());
    EXPECT_EQ(viewer.absolutePageNo(), 1);
    EXPECT_EQ(viewer.statusText(), QStringLiteral("Página 1 de 3"));
    ASSERT_EQ(pages.count(), 1);
    EXPECT_EQ(pages.at(0).at(0).toInt(), 1);
    ASSERT_EQ(status.count(), 1);
    EXPECT_EQ(status.at(0).at(0).toString(), QStringLiteral("Página 1 de 3"));
}

TEST_F(ViewerTest, PagingStaysWithinTheDocument)
{
    report.print();
    // Attached after print(), so the change from no page to page 1 is not among the recorded
    // signals.
    QSignalSpy pages(&viewer, &Viewer::pageChanged);
    struct Step {
        std::function<void()> action;
        int page;
    };
    const std::vector<Step> steps{
        {[&] { viewer.nextPage(); }, 2},     {[&] { viewer.nextPage(); }, 3},
        {[&] { viewer.nextPage(); }, 3},     {[&] { viewer.priorPage(); }, 2},
        {[&] { viewer.firstPage(); }, 1},    {[&] { viewer.priorPage(); }, 1},
        {[&] { viewer.lastPage(); }, 3},     {[&] { viewer.gotoPage(2); }, 2},
        {[&] { viewer.gotoPage(0); }, 1},    {[&] { viewer.gotoPage(99); }, 3},
        {[&] { viewer.gotoPage(-5); }, 1},
    };
    std::vector<int> seen;
    for (const Step& step : steps) {
        step.action();
        seen.push_back(viewer.absolutePageNo());
    }
    // Moves past either end are clamped: nextPage() on 3 stays on 3, gotoPage(99) gives 3, and
    // gotoPage(0) and gotoPage(-5) give 1.
    EXPECT_EQ(seen, (std::vector<int>{2, 3, 3, 2, 1, 1, 3, 2, 1, 3, 1}));
    // Signals only for real changes.
    std::vector<int> signalled;
    for (const auto& args : pages)
        signalled.push_back(args.at(0).toInt());
    // Eleven steps give nine signals; the third (3 to 3) and the sixth (1 to 1) change nothing and
    // stay silent.
    EXPECT_EQ(signalled, (std::vector<int>{2, 3, 2, 1, 3, 2, 1, 3, 1}));
    EXPECT_EQ(viewer.statusText(), QStringLiteral("Página 1 de 3"));
}

TEST_F(ViewerTest, ZoomSetsTheScaleAndTheScrollRanges)
{
    report.print();
    const int dead = viewer.deadSpace();
    const int clientH = viewer.clientHeight();
    EXPECT_EQ(clientH, viewer.viewport()->height());

    viewer.setZoomPercentage(100);
    EXPECT_EQ(viewer.zoomSetting(), Viewer::ZoomSetting::Percentage);
    // 100 % is life size: dots per inch over 25.4 mm per inch, for example 96 / 25.4 = 3.78 pixels
    // per mm.
    const double normal = viewer.logicalDpiX() / 25.4;
    EXPECT_DOUBLE_EQ(viewer.pixelsPerMm(), normal);
    viewer.setZoomPercentage(50);
    EXPECT_DOUBLE_EQ(viewer.pixelsPerMm(), normal / 2);

    viewer.setZoomSetting(Viewer::ZoomSetting::WholePage);
    // The page with its dead space on both sides must fit the viewport in each direction; the
    // extra pixel allows for rounding.
    EXPECT_LE(210 * viewer.pixelsPerMm() + 2 * dead, viewer.viewport()->width() + 1);
    EXPECT_LE(297 * viewer.pixelsPerMm() + 2 * dead, viewer.viewport()->height() + 1);
    EXPECT_EQ(viewer.verticalScrollBar()->maximum(), 0);

    viewer.setZoomSetting(Viewer::ZoomSetting::PageWidth);
    const QScrollBar* v = viewer.verticalScrollBar();
    EXPECT_NEAR(210 * viewer.pixelsPerMm() + 2 * dead, viewer.viewport()->width(), 1);
    // The scroll range is only the part that does not fit: page height plus both dead spaces, less
    // the visible height.
    EXPECT_NEAR(v->maximum(), 297 * viewer.pixelsPerMm() + 2 * dead - viewer.clientHeight(), 1);
    EXPECT_GT(v->singleStep(), 0);
    EXPECT_EQ(viewer.horizontalScrollBar()->maximum(), 0);
}

TEST_F(ViewerTest, ScrollPositionIsTheCallersAndANewPageStartsAtTheTop)
{
    report.print();
    viewer.setZoomPercentage(150);
    QScrollBar* v = viewer.verticalScrollBar();
    QScrollBar* h = viewer.horizontalScrollBar();
    // Without a range setValue() would clamp to 0, and the final check for the top of the page
    // would pass without proving anything.
    ASSERT_GT(v->maximum(), 0);
    ASSERT_GT(h->maximum(), 0);
    v->setValue(v->maximum() - viewer.clientHeight() / 2);
    h->setValue(h->singleStep());
    EXPECT_EQ(h->value(), h->singleStep());
    viewer.nextPage();
    EXPECT_EQ(v->value(), 0);
}

TEST_F(ViewerTest, PaintsTheCurrentPageOnItsSurround)
{
    report.print();
    viewer.setZoomSetting(Viewer::ZoomSetting::WholePage);
    const QImage first = viewer.viewport()->grab().toImage();
    viewer.nextPage();
    const QImage second = viewer.viewport()->grab().toImage();
    EXPECT_NE(first, second);

    const QColor surround = viewer.palette().color(QPalette::Dark);
    // Pixel (2, 2) lies in the dead space outside the page, so it shows the surround colour and
    // not paper.
    EXPECT_EQ(first.pixelColor(2, 2).rgb(), surround.rgb());
    const double scale = viewer.pixelsPerMm();
    // The page is centred horizontally, so half of the unused viewport width lies to its left.
    const int left = qRound((viewer.viewport()->width() - 210 * scale) / 2);
    // Some dark text in the first row's frame (6.35 mm margins, 10 pt bold).
    int dark = 0;
    for (int y = qRound(viewer.deadSpace() + 6.35 * scale); y < viewer.deadSpace() + 11.35 * scale; ++y)
        for (int x = qRound(left + 6.35 * scale); x < left + 20 * scale; ++x)
            if (first.pixelColor(x, y).lightness() < 128)
                ++dark;
    EXPECT_GT(dark, 5);
}

TEST_F(ViewerTest, PrintSignalsAndSendsTheShownDocumentToThePrinter)
{
    report.print();
    const auto shown = viewer.document();
    int printed = 0;
    // The hook compares addresses, so it also fails if an equal but newly rendered document is
    // sent instead of the one on screen.
    report.setPrintHook([&](Report&, const Document& doc) {
        ++printed;
        EXPECT_EQ(&doc, shown.get());
    });
    QSignalSpy requested(&viewer, &Viewer::printRequested);
    viewer.print();
    EXPECT_EQ(requested.count(), 1);
    EXPECT_EQ(printed, 1);
    EXPECT_EQ(report.document(), shown);
}

} // namespace
