// The preview window driven as a user drives it: real key and mouse events on
// a shown window, dialogs and errors answered by script.
#include "forms/NumEdit.h"
#include "forms/U_Preview.h"
#include "main/TestMain.h"
#include "platform/app/Application.h"
#include "platform/app/Beep.h"
#include "platform/app/Dialogs.h"
#include "platform/app/Error.h"
#include "platform/report/MemoryPipeline.h"
#include "platform/report/Report.h"
#include "platform/report/Viewer.h"

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPdfDocument>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <vector>

namespace {

using Zoom = trep::Viewer::ZoomSetting;

// Collects what reaches the application's error window.
class ErrorWindow {
public:
    // The handler holds a pointer to this object and appends each message in order of arrival, so
    // a test can check both the text and the count. Create it just before the step under test, or
    // earlier errors would be counted too.
    ErrorWindow()
    {
        tapp::Application::instance().setOnException(
            [this](QObject*, const std::exception& e) { messages.push_back(tapp::messageOf(e)); });
    }
    // Removes the handler before messages goes away; otherwise a later error would be written into
    // a destroyed object.
    ~ErrorWindow() { tapp::Application::instance().clearOnException(); }
    // A copy would not receive messages, since the handler points at the original, and destroying
    // the copy would remove the handler the original still needs.
    ErrorWindow(const ErrorWindow&) = delete;
    ErrorWindow& operator=(const ErrorWindow&) = delete;

    std::vector<QString> messages;
};

// Four pages of numbered rows, previewed in a window of a fixed size.
class PreviewTest : public ::testing::Test {
protected:
    // Lays down 200 detail rows 5 units high, 1000 units in all, which the tests expect to fill
    // exactly four pages. Changing the row count or either height changes the page numbers the
    // tests rely on.
    void SetUp() override
    {
        // The beep counter is shared by the whole program, so beeps from an earlier test would
        // otherwise carry over.
        tapp::resetBeepCount();
        for (int i = 1; i <= 200; ++i)
            rows.appendRow({i});
        trep::ReportDefinition& def = report.definition();
        def.body().setPipeline(&rows);
        def.body().detail().setHeight(5);
        // "N" has to match the column name given to rows, or the detail text would have no data to
        // show.
        def.body().detail().addDBText({0, 0, 40, 5}, "N", trep::Font::arial(10));
        def.pageFooter().setHeight(6);
        def.pageFooter().addSystemVariable({0, 1, 197, 5}, trep::SystemValue::PageNofM, trep::Font::arial(8),
                                           trep::Align::Right);
        report.setDeviceType(trep::Report::DeviceType::Screen);
    }

    // The report is handed over before the window is shown, because the layout happens on the way
    // in, when the page field gets the focus. A failed ASSERT in here ends only this helper, not
    // the test that called it.
    void open(QSize size = QSize(1000, 700))
    {
        form.ppViewer1->setReport(&report);
        // A maximised window would not keep the size set on the next line, and the scroll ranges
        // depend on that size.
        form.setWindowState(Qt::WindowNoState);
        form.resize(size);
        form.show();
        form.activateWindow();
        // QApplication::focusWidget() is null while no window of the program is active, so the
        // focus checks and press() depend on this wait.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    }

    static QWidget* focused() { return QApplication::focusWidget(); }

    // Looks up the focus for each key, so a sequence follows the focus as it moves from one
    // control to another. Without a focused widget the key goes to the form itself.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(focused() ? focused() : &form, key, modifiers);
    }

    int page() const { return form.ppViewer1->absolutePageNo(); }
    QScrollBar* vertical() const { return form.ppViewer1->verticalScrollBar(); }

    // Members are destroyed in reverse order: the form goes first, then the report it shows, then
    // the rows the report reads through a plain pointer. Keep this order.
    trep::MemoryPipeline rows{{"N"}, "ppRows"};
    trep::Report report;
    TF_Preview form;
};

TEST_F(PreviewTest, OpensOnTheFirstPageAtPageWidthWithTheFocusInThePageField)
{
    open();
    ASSERT_EQ(form.ppViewer1->pageCount(), 4);
    EXPECT_TRUE(form.executed());
    EXPECT_EQ(form.ppViewer1->document(), report.document());
    EXPECT_EQ(page(), 1);
    EXPECT_EQ(form.ppViewer1->zoomSetting(), Zoom::PageWidth);
    EXPECT_EQ(form.BriselComboBox1->currentText(), QStringLiteral("Largura da Página"));
    EXPECT_EQ(focused(), form.NumEdit1);
    EXPECT_EQ(form.NumEdit1->Value(), 1);
    EXPECT_EQ(form.L_Status->text(), QStringLiteral("Página 1 de 4"));

    // Later visits of the page field do not lay the report out again.
    const auto shown = report.document();
    // The first key moves the focus away to the zoom list, so the second is a real new entry into
    // the page field. An unchanged document shows that the entry did not lay the report out again.
    press(Qt::Key_Z, Qt::ControlModifier);
    press(Qt::Key_G, Qt::ControlModifier);
    EXPECT_EQ(focused(), form.NumEdit1);
    EXPECT_EQ(report.document(), shown);
}

TEST_F(PreviewTest, ExecuteShowsTheReportModallyAndMaximisedUntilEscClosesIt)
{
    // Leaves only the entry made by Execute, so the history can be checked for exactly one.
    tapp::Dialogs::instance().clearHistory();
    bool active = false, modal = false, maximised = false, focusInField = false, closedByEsc = false;
    int shownPage = 0;
    // Execute does not return until the window closes, so the checks run from a timer that fires
    // inside its event loop. Results are kept in locals and compared after Execute has returned.
    QTimer::singleShot(0, &form, [&] {
        active = QTest::qWaitForWindowActive(&form);
        modal = form.isModal();
        maximised = form.windowState().testFlag(Qt::WindowMaximized);
        shownPage = page();
        focusInField = focused() == form.NumEdit1;
        // Without an active window there may be no focused widget to send the key to.
        if (active)
            QTest::keyClick(focused(), Qt::Key_Escape);
        closedByEsc = !form.isVisible();
        // Closes the window if Esc did not, so a failure is reported instead of the test hanging
        // in Execute. closedByEsc is read before this and so keeps the true result.
        if (form.isVisible())
            form.reject();
    });
    form.Execute(&report);

    EXPECT_TRUE(active);
    EXPECT_TRUE(modal);
    EXPECT_TRUE(maximised);
    EXPECT_EQ(shownPage, 1);
    EXPECT_TRUE(focusInField);
    EXPECT_TRUE(closedByEsc);
    const auto& history = tapp::Dialogs::instance().history();
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0].kind, tapp::DialogRequest::Modal);
    EXPECT_EQ(history[0].objectName, QStringLiteral("F_Preview"));
    EXPECT_EQ(history[0].caption, QStringLiteral("Visualização"));
}

TEST_F(PreviewTest, ATypedPageIsShownOnEnterAndOnLeavingTheField)
{
    struct Case {
        const char* name;
        Qt::Key finish;
        QWidget* focusAfter;
        int beeps;
    };
    open();
    // Enter is no character the field accepts: it beeps, and the focus stays.
    const std::vector<Case> cases{
        {"Enter", Qt::Key_Return, form.NumEdit1, 1},
        {"Tab", Qt::Key_Tab, form.BriselComboBox1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Returns to the same start for each case: focus in the field and page 1 shown, so that
        // page 3 can only come from the typed digit.
        form.NumEdit1->setFocus();
        form.ppViewer1->firstPage();
        tapp::resetBeepCount();
        // The field shows 1 at this point, and the value must become 3, not 13 or 31: typing
        // replaces the number instead of extending it.
        QTest::keyClicks(focused(), "3");
        press(c.finish);
        EXPECT_EQ(page(), 3);
        EXPECT_EQ(form.NumEdit1->Value(), 3);
        EXPECT_EQ(form.L_Status->text(), QStringLiteral("Página 3 de 4"));
        EXPECT_EQ(focused(), c.focusAfter);
        EXPECT_EQ(tapp::beepCount(), c.beeps);
    }
}

TEST_F(PreviewTest, PagingButtonsMoveWithinTheReportAndLeaveTheFocusInThePageField)
{
    open();
    struct Step {
        QToolButton* button;
        int page;
    };
    // Each step starts where the previous one ended, so the order matters: 1, 2, 3, 2, 4, then 4
    // again because there is no next page, then 1 and 1 again because there is no previous one.
    const std::vector<Step> steps{
        {form.SpeedButton5, 2}, {form.SpeedButton5, 3}, {form.SpeedButton4, 2}, {form.SpeedButton6, 4},
        {form.SpeedButton5, 4}, {form.SpeedButton3, 1}, {form.SpeedButton4, 1},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.button->objectName().toStdString());
        QTest::mouseClick(step.button, Qt::LeftButton);
        EXPECT_EQ(page(), step.page);
        EXPECT_EQ(form.NumEdit1->Value(), step.page);
        EXPECT_EQ(focused(), form.NumEdit1);
    }
}

TEST_F(PreviewTest, KeysInThePageFieldScrollAndTurnPages)
{
    enum class At { Top, Bottom, Steps };
    struct Step {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int page;
        At at;
        int steps;  // scroll-bar increments from the top, for At::Steps
    };
    open();
    const int increment = vertical()->singleStep();
    ASSERT_GT(increment, 0);
    // The steps below go as far as 11 increments down. With a shorter range the scroll bar would
    // stop at its end and the expected positions would be wrong.
    ASSERT_GT(vertical()->maximum(), 12 * increment);
    // Starting on a middle page leaves room to turn both ways.
    form.ppViewer1->gotoPage(2);

    // The rows form one chain, each starting from the state the last one left. Down gives 1,
    // PageDown adds ten increments for 11, Up gives 10 and PageUp returns to 0. Only at an edge
    // does a paging key turn the page: forward lands at the top of page 3, back lands at the
    // bottom of page 2. Ctrl+End shows the top of the last page, not its end. With Shift added,
    // End acts as plain End and stays on page 1, which also leaves the view scrolled down for the
    // last row.
    const std::vector<Step> steps{
        {"Down", Qt::Key_Down, Qt::NoModifier, 2, At::Steps, 1},
        {"PageDown inside the page", Qt::Key_PageDown, Qt::NoModifier, 2, At::Steps, 11},
        {"Up", Qt::Key_Up, Qt::NoModifier, 2, At::Steps, 10},
        {"PageUp inside the page", Qt::Key_PageUp, Qt::NoModifier, 2, At::Top, 0},
        {"End", Qt::Key_End, Qt::NoModifier, 2, At::Bottom, 0},
        {"PageDown at the bottom", Qt::Key_PageDown, Qt::NoModifier, 3, At::Top, 0},
        {"PageUp at the top", Qt::Key_PageUp, Qt::NoModifier, 2, At::Bottom, 0},
        {"Home", Qt::Key_Home, Qt::NoModifier, 2, At::Top, 0},
        {"Ctrl+End", Qt::Key_End, Qt::ControlModifier, 4, At::Top, 0},
        {"End on the last page", Qt::Key_End, Qt::NoModifier, 4, At::Bottom, 0},
        {"PageDown at the end of the report", Qt::Key_PageDown, Qt::NoModifier, 4, At::Bottom, 0},
        {"Ctrl+Home", Qt::Key_Home, Qt::ControlModifier, 1, At::Top, 0},
        {"PageUp at the start of the report", Qt::Key_PageUp, Qt::NoModifier, 1, At::Top, 0},
        {"Ctrl+Shift+End is not Ctrl alone", Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier, 1, At::Bottom, 0},
        {"Ctrl+Home on the first page scrolled down", Qt::Key_Home, Qt::ControlModifier, 1, At::Top, 0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        press(step.key, step.modifiers);
        // Worked out after the key press, so that Bottom uses the scroll range of the page now
        // shown.
        const int expected = step.at == At::Top      ? 0
                             : step.at == At::Bottom ? vertical()->maximum()
                                                     : step.steps * increment;
        EXPECT_EQ(page(), step.page);
        EXPECT_EQ(form.NumEdit1->Value(), step.page);
        EXPECT_EQ(vertical()->value(), expected);
        EXPECT_EQ(focused(), form.NumEdit1);
    }
}

TEST_F(PreviewTest, EveryZoomChoiceReachesTheViewerAndHandsTheFocusBack)
{
    struct Case {
        const char* text;
        Zoom setting;
        int percent;
    };
    // The order is that of the list in the window, since the test reaches each entry with one Down
    // from the one before. It starts from the page width entry at index 0, which is why that entry
    // comes last here. A percent of 0 is a filler that is not compared.
    const std::vector<Case> cases{
        {"Página Inteira", Zoom::WholePage, 0}, {"Tamanho Normal", Zoom::Percentage, 100},
        {"10%", Zoom::Percentage, 10},          {"25%", Zoom::Percentage, 25},
        {"50%", Zoom::Percentage, 50},          {"75%", Zoom::Percentage, 75},
        {"100%", Zoom::Percentage, 100},        {"150%", Zoom::Percentage, 150},
        {"Largura da Página", Zoom::PageWidth, 0},
    };
    open();
    std::vector<double> scales;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Needed in each round, because making a choice sends the focus back to the page field.
        press(Qt::Key_Z, Qt::ControlModifier);
        ASSERT_EQ(focused(), form.BriselComboBox1);
        // Down walks the list; Home wraps back to its first item.
        press(c.setting == Zoom::PageWidth ? Qt::Key_Home : Qt::Key_Down);
        EXPECT_EQ(form.BriselComboBox1->currentText(), QString::fromUtf8(c.text));
        EXPECT_EQ(form.ppViewer1->zoomSetting(), c.setting);
        if (c.setting == Zoom::Percentage) {
            EXPECT_EQ(form.ppViewer1->zoomPercentage(), c.percent);
        }
        EXPECT_EQ(focused(), form.NumEdit1);
        // Stored for all cases, so that the indexes used after the loop match those of cases.
        scales.push_back(form.ppViewer1->pixelsPerMm());
    }
    EXPECT_DOUBLE_EQ(scales[1], scales[6]);  // "Tamanho Normal" is "100%"
    // Index 4 is "50%" and index 6 is "100%", so doubling the first must give the second.
    EXPECT_DOUBLE_EQ(scales[4] * 2, scales[6]);
}

TEST_F(PreviewTest, ArrowsScrollSidewaysOneIncrementWhenThePageIsWiderThanTheWindow)
{
    open();
    // At this zoom the page is wider than the 1000 pixel window, which gives the horizontal bar a
    // range to move in.
    form.ppViewer1->setZoomPercentage(150);
    QScrollBar* horizontal = form.ppViewer1->horizontalScrollBar();
    // Two steps must fit short of the end, or the second Right would be cut off and the position
    // would not be two full steps.
    ASSERT_GT(horizontal->maximum(), 2 * horizontal->singleStep());
    // The focus is still in the page field, so the arrows must scroll the viewer and not just move
    // the text cursor.
    press(Qt::Key_Right);
    press(Qt::Key_Right);
    EXPECT_EQ(horizontal->value(), 2 * horizontal->singleStep());
    press(Qt::Key_Left);
    EXPECT_EQ(horizontal->value(), horizontal->singleStep());
}

TEST_F(PreviewTest, ThePageFieldTakesDigitsOnlyAndMinusFlipsTheSign)
{
    open();
    form.ppViewer1->gotoPage(3);
    tapp::resetBeepCount();
    QTest::keyClicks(focused(), "2");
    QTest::keyClicks(focused(), ",");
    EXPECT_EQ(form.NumEdit1->text(), QStringLiteral("2"));
    // Checked before Enter is pressed, because Enter in this field beeps as well.
    EXPECT_EQ(tapp::beepCount(), 1);
    // The minus is typed after the digit and still ends up in front: it changes the sign of the
    // number instead of being inserted at the cursor.
    QTest::keyClicks(focused(), "-");
    EXPECT_EQ(form.NumEdit1->text(), QStringLiteral("-2"));
    // A negative page goes to the viewer as it is; the viewer stops at the first.
    press(Qt::Key_Return);
    EXPECT_EQ(page(), 1);
    EXPECT_EQ(form.NumEdit1->Value(), 1);
}

TEST_F(PreviewTest, APageNumberBeyond32BitsIsAnErrorAndThePageStays)
{
    open();
    form.ppViewer1->gotoPage(2);
    ErrorWindow errors;
    // Sets the value directly, without typing. 5000000000 is above 2147483647, the largest 32-bit
    // integer, so Enter must report an error and not show a wrapped page number.
    form.NumEdit1->SetValue(5e9);
    press(Qt::Key_Return);
    ASSERT_EQ(errors.messages.size(), 1u);
    // The message must give the number in full digits, not in a form such as 5e+09.
    EXPECT_TRUE(errors.messages[0].contains(QStringLiteral("5000000000"))) << errors.messages[0].toStdString();
    EXPECT_EQ(page(), 2);
    EXPECT_EQ(focused(), form.NumEdit1);
}

TEST(PreviewPageNumber, IsTheValueReadBackAsA32BitInteger)
{
    struct Case {
        double value;
        bool valid;
        int page;
    };
    // Covers both ends of the 32-bit range and the first value above it. The lowest value is
    // written as a subtraction because 2147483648 does not fit an int literal. 2.5 is refused, not
    // rounded, and zero and negative numbers pass, since limiting the page to the report is left
    // to the viewer. For invalid rows page is not used.
    const std::vector<Case> cases{
        {1, true, 1},
        {0, true, 0},
        {-3, true, -3},
        {2147483647.0, true, 2147483647},
        {-2147483648.0, true, -2147483647 - 1},
        {2147483648.0, false, 0},
        {1e20, false, 0},
        {2.5, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        if (c.valid)
            EXPECT_EQ(TF_Preview::PageNumberFromValue(c.value), c.page);
        else
            EXPECT_THROW(TF_Preview::PageNumberFromValue(c.value), tapp::Error);
    }
}

TEST_F(PreviewTest, ShortcutsReachThePageFieldAndTheZoomListFromEitherOne)
{
    open();
    press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(focused(), form.BriselComboBox1);
    press(Qt::Key_G, Qt::ControlModifier);
    EXPECT_EQ(focused(), form.NumEdit1);
    // The selected text is what lets the next digit typed replace the old page number.
    EXPECT_TRUE(form.NumEdit1->hasSelectedText());
    press(Qt::Key_Escape);
    EXPECT_FALSE(form.isVisible());
}

TEST_F(PreviewTest, ARightClickOnThePageOpensThePopupMenu)
{
    open();
    QWidget* page = form.ppViewer1->viewport();
    const QPoint at = page->rect().center();
    // Sent to the viewport, the widget that receives mouse events in a scroll area, with the same
    // point in local and in screen coordinates.
    QContextMenuEvent click(QContextMenuEvent::Mouse, at, page->mapToGlobal(at));
    QApplication::sendEvent(page, &click);
    EXPECT_TRUE(form.PopupMenu1->isVisible());
    form.PopupMenu1->close();
}

TEST_F(PreviewTest, CtrlPPrintsTheShownReportThroughThePrintDialog)
{
    struct Case {
        const char* name;
        int answer;
        bool printed;
    };
    const QString file = QDir(testmain::scratchDir()).filePath("preview.pdf");
    report.setAllowPrintToFile(true);
    report.setOutputFileName(file);
    open();
    const std::vector<Case> cases{{"cancelled", tapp::mbCancel, false}, {"accepted", tapp::mbOK, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the output of an earlier run or round, so that the file's existence shows
        // whether this round printed.
        QFile::remove(file);
        // Lives for one round, so each case is answered with its own button and no real dialog
        // waits for a user.
        tapp::ScriptedDialogs dialogs([&](const tapp::DialogRequest&) { return c.answer; });
        press(Qt::Key_P, Qt::ControlModifier);
        const auto& history = tapp::Dialogs::instance().history();
        ASSERT_EQ(history.size(), 1u);
        EXPECT_EQ(history[0].kind, tapp::DialogRequest::Print);
        ASSERT_EQ(QFile::exists(file), c.printed);
        if (c.printed) {
            QPdfDocument pdf;
            // Loading the file shows that it is a complete PDF, and the page count must match the
            // four pages of the preview.
            ASSERT_EQ(pdf.load(file), QPdfDocument::Error::None);
            EXPECT_EQ(pdf.pageCount(), 4);
        }
    }
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(focused(), form.NumEdit1);
}

TEST_F(PreviewTest, ARenderingErrorGoesToTheErrorWindowAndTheNextVisitOfThePageFieldRetries)
{
    bool failing = true;
    // Reads failing by reference at each layout, so clearing the flag later lets the same report
    // succeed.
    report.definition().setBeforePrint([&] {
        if (failing)
            throw tapp::Error(QStringLiteral("Falha ao preparar o relatório."));
    });
    // Must exist before open(), because the failing layout already runs while the window is being
    // shown.
    ErrorWindow errors;
    open();
    ASSERT_EQ(errors.messages.size(), 1u);
    EXPECT_EQ(errors.messages[0], QStringLiteral("Falha ao preparar o relatório."));
    EXPECT_FALSE(form.executed());
    EXPECT_EQ(form.ppViewer1->pageCount(), 0);
    EXPECT_EQ(form.L_Status->text(), QStringLiteral("..."));

    failing = false;
    // Leaving the field and coming back triggers the second attempt. As executed() stayed false
    // after the error, this entry lays the report out, unlike a later visit after a success.
    press(Qt::Key_Z, Qt::ControlModifier);
    press(Qt::Key_G, Qt::ControlModifier);
    EXPECT_TRUE(form.executed());
    EXPECT_EQ(form.ppViewer1->pageCount(), 4);
    // Still the one message from the first attempt: the retry added none.
    EXPECT_EQ(errors.messages.size(), 1u);
}

TEST_F(PreviewTest, ShowingAgainStartsAfreshAtPageWidth)
{
    open();
    press(Qt::Key_Z, Qt::ControlModifier);
    // Moves away from the opening state, as does the jump to the last page below, so that the
    // checks after reopening cannot pass on leftovers.
    press(Qt::Key_End);  // "150%"
    ASSERT_EQ(form.ppViewer1->zoomSetting(), Zoom::Percentage);
    form.ppViewer1->lastPage();
    const auto first = report.document();
    form.hide();
    // Back in the window that opened the preview, then previewing again.
    QWidget caller;
    // Takes the activation away from the preview, so that the second open() gives it the focus
    // anew.
    caller.show();
    caller.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&caller));

    open();
    EXPECT_EQ(form.BriselComboBox1->currentIndex(), 0);
    EXPECT_EQ(form.ppViewer1->zoomSetting(), Zoom::PageWidth);
    EXPECT_TRUE(form.executed());
    // A different document shows that the report was laid out again, whereas returning to the page
    // field in an open window keeps the old one.
    EXPECT_NE(report.document(), first);
    EXPECT_EQ(page(), 1);
    EXPECT_EQ(focused(), form.NumEdit1);
}

// The page sits on the dark surround, 30 pixels in, between the toolbar and
// the status line. With RM_SCREENSHOT_DIR set the window is also saved there.
TEST_F(PreviewTest, ThePageIsPaintedBetweenToolBarAndStatusLineOnTheDarkSurround)
{
    open(QSize(1280, 800));
    const QRect viewer = form.ppViewer1->geometry();
    EXPECT_EQ(viewer.top(), TF_Preview::kToolBarHeight);
    // QRect::bottom() is the last row inside the rectangle, one less than top plus height, hence
    // the added 1.
    EXPECT_EQ(viewer.bottom() + 1, form.height() - TF_Preview::kStatusHeight);
    EXPECT_EQ(viewer.width(), form.width());

    // Renders the form into an image without reading the screen. The checks below use widget
    // coordinates as pixel positions, which agree at a device pixel ratio of 1.
    const QImage shot = form.grab().toImage();
    const QString dir = qEnvironmentVariable("RM_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        shot.save(QDir(dir).filePath("preview.png"));
    const QColor surround = form.ppViewer1->palette().color(QPalette::Dark);
    const QColor paper = form.ppViewer1->palette().color(QPalette::Base);
    const int middle = viewer.center().x();
    // Samples halfway into the surround, 15 pixels below the viewer's top, while the next check
    // looks at 32 pixels, just past the paper's edge.
    EXPECT_EQ(shot.pixelColor(middle, viewer.top() + TF_Preview::kDeadSpace / 2).rgb(), surround.rgb());
    EXPECT_EQ(shot.pixelColor(middle, viewer.top() + TF_Preview::kDeadSpace + 2).rgb(), paper.rgb());
    // The same halfway point on the left side, at mid-height, shows that the page does not touch
    // the window's edge.
    EXPECT_EQ(shot.pixelColor(TF_Preview::kDeadSpace / 2, viewer.center().y()).rgb(), surround.rgb());
}

} // namespace
