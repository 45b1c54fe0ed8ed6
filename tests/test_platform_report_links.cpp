// Links of the report engine: a band carries a value, the laid-out page keeps
// the area it printed with that value, painting ignores it, and the viewer
// turns it into something to click or to reach with the keyboard.
#include "main/QtPrinters.h"
#include "platform/report/MemoryPipeline.h"
#include "platform/report/PagePainter.h"
#include "platform/report/Report.h"
#include "platform/report/Viewer.h"

#include <QApplication>
#include <QHelpEvent>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace trep;

namespace {

// The centre of the first text run that reads `text`, in millimetres.
QPointF CentreOf(const Page& page, const QString& text)
{
    // A miss is recorded as a failure without stopping the test, since ASSERT macros only work in
    // functions returning void. The caller then gets a point left of and above the page, and the
    // index -1 is never used on the vector.
    const int i = page.find(text);
    EXPECT_GE(i, 0) << text.toStdString();
    return i < 0 ? QPointF(-1, -1) : page.texts.at(static_cast<size_t>(i)).frame().center();
}

// Renders one page for comparison pixel by pixel. With 2 pixels to the millimetre, 420 by 594 is
// an A4 sheet of 210 by 297 mm.
QImage Painted(const Document& doc, int page)
{
    QImage image(420, 594, QImage::Format_ARGB32);
    // A new QImage has undefined contents. Without the fill, unprinted areas could differ between
    // two paintings of the same page.
    image.fill(Qt::white);
    QPainter painter(&image);
    PagePainter(doc, painter, 2.0).paint(page);
    return image;
}

// Sixty numbered rows, two pages; a row whose number ends in 1 links to "n<number>".
class LinkedRows : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Sixty rows of 5 mm need 300 mm, more than the height of an A4 sheet. Row 51 still falls
        // on the first page, so all six links are there and the second page has none.
        for (int i = 1; i <= 60; ++i)
            rows.appendRow({i});
        ReportDefinition& def = report.definition();
        def.body().setPipeline(&rows);
        Band& detail = def.body().detail();
        detail.setHeight(5);
        detail.addDBText({10, 0, 30, 5}, "N", Font::arial(10));
        // The rule starts left of the text and ends right of it, so a test can tell the area of
        // the whole row from the frame of its text.
        detail.addHLine(5, 4.8, 60, 0.5);
        // Runs for each row before it prints; `row` is the index into `rows`, so index 10 holds
        // number 11 and links to "n11". Rows without a link get an empty QVariant, so a value set
        // for an earlier row is not carried on.
        detail.setBeforePrint([this, &detail](int row) {
            const int n = rows.value(row, 0).toInt();
            detail.setLink(withLinks && n % 10 == 1 ? QVariant(QStringLiteral("n%1").arg(n)) : QVariant());
        });
        def.pageFooter().setHeight(6);
        def.pageFooter().addSystemVariable({0, 1, 197, 5}, SystemValue::PageNofM, Font::arial(8), Align::Right);
    }

    // Declared before `report`, which was given its address: members are destroyed in reverse
    // order, so the rows outlive the report that points to them.
    MemoryPipeline rows{{"N"}, "ppRows"};
    Report report;
    // Read by the hook while the rows print, so a change takes effect at the next layout and not
    // in a document already prepared.
    bool withLinks = true;
};

TEST_F(LinkedRows, HitTestingADrawnRowGivesItsValue)
{
    const auto doc = report.prepare();
    ASSERT_EQ(doc->pageCount(), 2);
    int found = 0;
    for (int p = 0; p < doc->pageCount(); ++p) {
        const Page& page = doc->page(p);
        for (const QString& text : page.allTexts()) {
            bool number = false;
            const int n = text.toInt(&number);
            // The footer also puts text on the page, but it does not read as a plain number.
            if (!number)
                continue;
            SCOPED_TRACE(text.toStdString());
            const int link = page.linkAt(CentreOf(page, text));
            if (n % 10 == 1) {
                ASSERT_GE(link, 0);
                EXPECT_EQ(page.links.at(static_cast<size_t>(link)).target, QVariant(QStringLiteral("n%1").arg(n)));
                ++found;
            } else {
                EXPECT_EQ(link, -1);
            }
        }
    }
    // Rows 1, 11, 21, 31, 41 and 51. The count keeps the test from passing when no linked row was
    // met.
    EXPECT_EQ(found, 6);
}

TEST_F(LinkedRows, TheAreaIsTheRowAcrossItsComponents)
{
    const auto doc = report.prepare();
    const Page& page = doc->page(0);
    ASSERT_FALSE(page.links.empty());
    const QRectF text = page.texts.at(static_cast<size_t>(page.find(QStringLiteral("11")))).frame();
    const QRectF area = page.links.at(1).rect;
    EXPECT_EQ(page.links.at(1).target, QVariant(QStringLiteral("n11")));
    // The rule starts at 5 mm and ends at 65 mm; the text runs from 10 to 40.
    const double margin = text.left() - 10;
    // The text sits 10 mm inside the band, so its left edge less 10 is where the band starts on
    // the page, and the rule gives the outer edges at 5 and 65.
    EXPECT_NEAR(area.left(), margin + 5, 1e-4);
    EXPECT_NEAR(area.right(), margin + 65, 1e-4);
    EXPECT_NEAR(area.top(), text.top(), 1e-4);
    EXPECT_NEAR(area.height(), 5, 1e-4);
    // Beside the row and in the next row there is no link.
    EXPECT_EQ(page.linkAt({margin + 66, area.center().y()}), -1);
    EXPECT_EQ(page.linkAt({area.center().x(), area.bottom() + 0.01}), -1);
    // The top left corner itself belongs to the area. The result is 1, the index of row 11's link,
    // not its number.
    EXPECT_EQ(page.linkAt({margin + 5, area.top()}), 1);
}

TEST_F(LinkedRows, PaintingIsTheSameWithAndWithoutLinks)
{
    // Both layouts get the same print time, so the links are the only thing that differs between
    // them.
    report.setPrintTime(QDateTime(QDate(2024, 3, 1), QTime(8, 0)));
    const auto linked = report.prepare();
    withLinks = false;
    const auto plain = report.prepare();
    ASSERT_EQ(linked->pageCount(), plain->pageCount());
    // If the two layouts did not differ in their links, equal images would prove nothing.
    EXPECT_EQ(linked->page(0).links.size(), 6u);
    EXPECT_TRUE(plain->page(0).links.empty());
    for (int p = 0; p < plain->pageCount(); ++p)
        EXPECT_EQ(Painted(*linked, p), Painted(*plain, p)) << "page " << p + 1;
}

TEST(Links, ABandRunningOverAPageBreakLinksOnEachPage)
{
    MemoryPipeline one({"TEXTO"}, "ppOne");
    QStringList words;
    for (int i = 0; i < 900; ++i)
        words << QStringLiteral("palavra%1").arg(i);
    one.appendRow({words.join(QLatin1Char(' '))});
    Report report;
    ReportDefinition& def = report.definition();
    def.body().setPipeline(&one);
    Band& detail = def.body().detail();
    detail.setHeight(10);
    // The stretch lets the memo grow past its 5 mm to hold all 900 words, which is what takes the
    // band over the page break.
    detail.addMemo({0, 0, 120, 5}, "TEXTO", Font::arial(10)).setStretch(true);
    detail.setLink(QStringLiteral("memo"));
    // A summary that is not visible must leave no link. If it did, the count of one link per page
    // below would fail.
    Band& hidden = def.body().summary();
    hidden.setHeight(5);
    hidden.addLabel({0, 0, 50, 5}, QStringLiteral("oculto"));
    hidden.setLink(QStringLiteral("oculto"));
    hidden.setVisible(false);

    const auto doc = report.prepare();
    ASSERT_GE(doc->pageCount(), 2);
    for (int p = 0; p < doc->pageCount(); ++p) {
        SCOPED_TRACE(p);
        const Page& page = doc->page(p);
        ASSERT_EQ(page.links.size(), 1u);
        EXPECT_EQ(page.links[0].target, QVariant(QStringLiteral("memo")));
        // Every line of the memo on this page lies in the area.
        for (const TextRun& run : page.texts)
            EXPECT_EQ(page.linkAt(run.frame().center()), 0) << page.text(run).toString().toStdString();
    }
}

// ---- The viewer -------------------------------------------------------------

// A field, the viewer and another field, in that tab order, over the linked rows.
class ViewerLinks : public LinkedRows {
protected:
    void SetUp() override
    {
        // The base fixture fills the rows and the definition first; the report printed below has
        // nothing to show without them.
        LinkedRows::SetUp();
        auto* layout = new QVBoxLayout(&window);
        // Qt's tab order follows the order in which the widgets are created, so these three lines
        // must stay in this sequence.
        before = new QLineEdit(&window);
        viewer = new Viewer(&window);
        after = new QLineEdit(&window);
        layout->addWidget(before);
        layout->addWidget(viewer, 1);
        layout->addWidget(after);
        window.resize(700, 900);
        viewer->setLinkToolTip(QStringLiteral("Abrir"));
        viewer->setReport(&report);
        report.setDeviceType(Report::DeviceType::Screen);
        report.print();
        window.show();
        // Focus, mouse events and painting depend on a window that is really on screen. The focus
        // then starts in the first field, where the keyboard tests begin.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        before->setFocus();
    }

    // In the viewport's coordinates, which is why the mouse events go to viewport() and not to the
    // viewer itself.
    QPoint Centre(int link) const { return viewer->linkRect(link).center(); }
    QWidget* Focused() const { return QApplication::focusWidget(); }

    // Owns the three widgets below through Qt's parent relation. As a member of the derived
    // fixture it is destroyed before the base's report, so the viewer never outlives the report it
    // shows.
    QWidget window;
    QLineEdit* before = nullptr;
    Viewer* viewer = nullptr;
    QLineEdit* after = nullptr;
};

TEST_F(ViewerLinks, LinksShowAHandAndATipWhereTheRowsAre)
{
    ASSERT_EQ(viewer->linkCount(), 6);
    // Links count from 0 in print order: 0 is row 1, 1 is row 11 and 2 is row 21.
    const QPoint row21 = Centre(2);
    EXPECT_EQ(viewer->linkTarget(viewer->linkAt(row21)), QVariant(QStringLiteral("n21")));
    // The row as the screen shows it: the number's own text lies inside.
    QTest::mouseMove(viewer->viewport(), row21);
    EXPECT_EQ(viewer->viewport()->cursor().shape(), Qt::PointingHandCursor);

    // Sent directly, so the test does not have to wait for the hover delay that precedes a real
    // tooltip event.
    QHelpEvent tip(QEvent::ToolTip, row21, viewer->viewport()->mapToGlobal(row21));
    QApplication::sendEvent(viewer->viewport(), &tip);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), QStringLiteral("Abrir"));

    // A link is one row high, so moving down by its height lands in the middle of row 22, which
    // has no link.
    const QPoint between = Centre(2) + QPoint(0, viewer->linkRect(2).height());
    EXPECT_EQ(viewer->linkAt(between), -1);
    QTest::mouseMove(viewer->viewport(), between);
    EXPECT_EQ(viewer->viewport()->cursor().shape(), Qt::ArrowCursor);
    QHelpEvent none(QEvent::ToolTip, between, viewer->viewport()->mapToGlobal(between));
    QApplication::sendEvent(viewer->viewport(), &none);
    // The tip fades out on a timer.
    EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 2000));
}

TEST_F(ViewerLinks, AClickOnALinkSignalsItsValueAndLeavesTheFocus)
{
    QSignalSpy activated(viewer, &Viewer::linkActivated);
    QTest::mouseClick(viewer->viewport(), Qt::LeftButton, {}, Centre(3));
    ASSERT_EQ(activated.count(), 1);
    EXPECT_EQ(activated.at(0).at(0), QVariant(QStringLiteral("n31")));
    EXPECT_EQ(viewer->currentLink(), 3);
    // The click makes the link current but the keyboard stays in the field, in line with the
    // viewer's focus policy of TabFocus, which excludes clicks.
    EXPECT_EQ(Focused(), before);

    // Beside a link, or pressed on one and released on another: nothing.
    QTest::mouseClick(viewer->viewport(), Qt::LeftButton, {}, Centre(3) + QPoint(0, viewer->linkRect(3).height()));
    QTest::mousePress(viewer->viewport(), Qt::LeftButton, {}, Centre(0));
    QTest::mouseRelease(viewer->viewport(), Qt::LeftButton, {}, Centre(1));
    QTest::mouseClick(viewer->viewport(), Qt::RightButton, {}, Centre(1));
    EXPECT_EQ(activated.count(), 1);
}

TEST_F(ViewerLinks, TabAndArrowsWalkTheLinksAndEnterOpensOne)
{
    QSignalSpy activated(viewer, &Viewer::linkActivated);
    struct Step {
        const char* name;
        Qt::Key key;
        QWidget* focus;
        int current;
    };
    // The steps build on each other: the current link goes 0, 1, 2, 1, 2, 1. Tab and Backtab move
    // between links while there is one to go to in that direction.
    const std::vector<Step> steps{
        {"Tab into the viewer", Qt::Key_Tab, viewer, 0},
        {"Down", Qt::Key_Down, viewer, 1},
        {"Down", Qt::Key_Down, viewer, 2},
        {"Up", Qt::Key_Up, viewer, 1},
        {"Tab", Qt::Key_Tab, viewer, 2},
        {"Backtab", Qt::Key_Backtab, viewer, 1},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        // Goes to whichever widget has the focus: the first Tab to the field, the later keys to
        // the viewer.
        QTest::keyClick(Focused(), s.key);
        EXPECT_EQ(Focused(), s.focus);
        EXPECT_EQ(viewer->currentLink(), s.current);
    }
    // Moving between links must not open them; only Return and Space below do, starting with link
    // 1, which is row 11.
    EXPECT_EQ(activated.count(), 0);
    QTest::keyClick(viewer, Qt::Key_Return);
    ASSERT_EQ(activated.count(), 1);
    EXPECT_EQ(activated.at(0).at(0), QVariant(QStringLiteral("n11")));

    // Down stops at the last link; Tab then leaves the viewer.
    for (int i = 0; i < 10; ++i)
        QTest::keyClick(viewer, Qt::Key_Down);
    EXPECT_EQ(viewer->currentLink(), 5);
    QTest::keyClick(viewer, Qt::Key_Tab);
    EXPECT_EQ(Focused(), after);
    // Shift+Tab comes back in at the last link.
    QTest::keyClick(after, Qt::Key_Backtab);
    EXPECT_EQ(Focused(), viewer);
    EXPECT_EQ(viewer->currentLink(), 5);
    QTest::keyClick(viewer, Qt::Key_Space);
    ASSERT_EQ(activated.count(), 2);
    EXPECT_EQ(activated.at(1).at(0), QVariant(QStringLiteral("n51")));
}

TEST_F(ViewerLinks, APageWithoutLinksTakesNoFocus)
{
    EXPECT_EQ(viewer->focusPolicy(), Qt::TabFocus);
    // Makes a link current so that the page change has something to reset; an index kept from the
    // old page would point at no link on the new one.
    viewer->setCurrentLink(2);
    viewer->nextPage();
    EXPECT_EQ(viewer->linkCount(), 0);
    EXPECT_EQ(viewer->currentLink(), -1);
    EXPECT_EQ(viewer->focusPolicy(), Qt::NoFocus);
    // Without links the viewer drops out of the tab order, so one Tab goes from the first field
    // straight to the last.
    QTest::keyClick(before, Qt::Key_Tab);
    EXPECT_EQ(Focused(), after);
    viewer->firstPage();
    EXPECT_EQ(viewer->focusPolicy(), Qt::TabFocus);
}

TEST_F(ViewerLinks, TheCurrentLinkIsMarkedOnTheScreenOnly)
{
    // Lets pending events finish before the first picture, so that the mark is the only change
    // between the two.
    QCoreApplication::processEvents();
    const QImage plain = viewer->viewport()->grab().toImage();
    viewer->setCurrentLink(1);
    const QImage marked = viewer->viewport()->grab().toImage();
    const QRect r = viewer->linkRect(1);
    EXPECT_NE(plain.copy(r), marked.copy(r));
    // Away from the link nothing changed.
    const QRect other = viewer->linkRect(4);
    EXPECT_EQ(plain.copy(other), marked.copy(other));
}

} // namespace
