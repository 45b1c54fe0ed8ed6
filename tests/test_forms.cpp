// The window base classes driven as a user drives them: real widgets, real key
// and mouse events, dialogs answered by script.
#include "data/U_Datamodule_Library.h"
#include "forms/C_Consult_Form5.h"
#include "forms/C_Print_Form5.h"
#include "forms/NumEdit.h"
#include "forms/SpeedButton.h"
#include "forms/ToolBarPanel.h"
#include "platform/app/Application.h"
#include "platform/app/Beep.h"
#include "platform/app/Dialogs.h"
#include "platform/app/Error.h"
#include "platform/db/DataSetModel.h"
#include "platform/db/Query.h"
#include "platform/lang/LangDispatcher.h"
#include "support/TestDatabase.h"

#include <QApplication>
#include <QFrame>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Drives the TF_Single_Form5, TF_Consult_Form5 and TF_Print_Form5 base windows through synthetic
// input and checks what a user would notice: where the focus goes, what the toolbar looks like,
// which SQL a title click leaves, and which action runs in what order. Fixtures build a window
// with a few fields in its client area and show it; a test then sends keys or clicks and reads
// back focus, a log vector, the statement or the dialog history. Keyboard focus needs an active
// window, so activation comes before the key events that depend on it. Some state is process-wide
// (dialog history, beep count, exception handler, DataModule_Library), so fixtures and tests reset
// it to keep one test from affecting the next.
void activate(QWidget& window)
{
    window.show();
    window.activateWindow();
    // A gtest ASSERT leaves only the function it stands in. If activation fails, the failure is
    // recorded but the calling test still goes on.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
}

// Answers every dialog with OK and keeps what was asked.
class DialogScript {
public:
    // The history belongs to the Dialogs singleton, not to this object, so it is cleared at both
    // ends. A test that counts entries from zero depends on that.
    DialogScript() : m_scripted([](const tapp::DialogRequest&) { return tapp::mbOK; })
    {
        tapp::Dialogs::instance().clearHistory();
    }
    ~DialogScript() { tapp::Dialogs::instance().clearHistory(); }
    const std::vector<tapp::DialogRequest>& history() const { return tapp::Dialogs::instance().history(); }

private:
    tapp::ScriptedDialogs m_scripted;
};

// The literals are read as UTF-8, so accented text compares correctly with the QString values that
// come back from the query.
QStringList lines(std::initializer_list<const char*> texts)
{
    QStringList result;
    for (const char* t : texts)
        result << QString::fromUtf8(t);
    return result;
}

// ---------------------------------------------------------------------------
// Enter moves on: the same rule in both window families.

template <class Window>
class EnterRuleTest : public ::testing::Test {
protected:
    // The order in which the widgets enter the layout matters. addWidget makes them children of
    // the client area one by one, which gives the focus chain number, text, grid, memo that the
    // Enter tests walk along.
    void SetUp() override
    {
        // The counter is global, so a beep from an earlier test would otherwise break the check
        // for zero beeps.
        tapp::resetBeepCount();
        auto* layout = new QVBoxLayout(window.clientArea());
        number = new TNumEdit;
        number->setObjectName("number");
        number->SetDecimals(0);
        number->SetValue(7);
        text = new QLineEdit("ab");
        grid = new QTableView;
        model = new QStandardItemModel(2, 3, grid);
        grid->setModel(model);
        memo = new QPlainTextEdit;
        // The widgets are created without a parent; the layout hands them to the client area, so
        // the window deletes them and the fixture's raw pointers only borrow them.
        for (QWidget* w : std::initializer_list<QWidget*>{number, text, grid, memo})
            layout->addWidget(w);
        activate(window);
    }

    // The assertion makes a lost focus show up here, instead of as a puzzling failure after the
    // key press. It ends only this helper, not the test that called it.
    void focus(QWidget* w)
    {
        w->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(w->hasFocus());
    }

    Window window;
    TNumEdit* number = nullptr;
    QLineEdit* text = nullptr;
    QTableView* grid = nullptr;
    QStandardItemModel* model = nullptr;
    QPlainTextEdit* memo = nullptr;
};

using WindowTypes = ::testing::Types<TF_Single_Form5, TF_Print_Form5>;
TYPED_TEST_SUITE(EnterRuleTest, WindowTypes);

// Starts each case in the line edit, whose successor in the focus chain is the grid, so "moves"
// can be read directly from the grid's focus. The text must still be "ab" afterwards, moved or
// not.
TYPED_TEST(EnterRuleTest, EnterInAFieldMovesToTheNextControlWithoutCharacterOrBeep)
{
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool moves;
    };
    const std::vector<Case> cases = {
        {Qt::Key_Return, Qt::NoModifier, true},
        {Qt::Key_Enter, Qt::KeypadModifier, true},
        {Qt::Key_Return, Qt::ShiftModifier, true},
        {Qt::Key_Return, Qt::ControlModifier, false},  // not the Enter character
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QKeySequence(c.key | c.modifiers).toString().toStdString());
        this->focus(this->text);
        QTest::keyClick(this->text, c.key, c.modifiers);
        EXPECT_EQ(c.moves, this->grid->hasFocus());
        EXPECT_EQ(QString("ab"), this->text->text());
    }

    // The numeric field refuses Enter with a beep when the key reaches it.
    this->focus(this->number);
    // Going from number to text is one step along the chain. A beep count of zero shows that the
    // key was taken before the field could refuse it.
    QTest::keyClick(this->number, Qt::Key_Return);
    EXPECT_TRUE(this->text->hasFocus());
    EXPECT_EQ(0, tapp::beepCount());
    EXPECT_EQ(7.0, this->number->Value());
}

// With the memo and the grid out of the focus chain, text becomes the last control. The next stop
// must then be number, which means the search wraps round and passes over the toolbar.
TYPED_TEST(EnterRuleTest, EnterInTheLastControlWrapsPastTheToolbarToTheFirst)
{
    this->memo->setFocusPolicy(Qt::NoFocus);
    this->grid->setFocusPolicy(Qt::NoFocus);
    this->focus(this->text);
    QTest::keyClick(this->text, Qt::Key_Return);
    EXPECT_TRUE(this->number->hasFocus()) << "toolbar buttons take no focus";
}

// The row stays at 1 while the column advances to the next visible one and wraps at the end. From
// column 0 with column 1 hidden the target is 2; from column 2 with column 0 hidden it is 1.
TYPED_TEST(EnterRuleTest, EnterInAGridSelectsTheNextColumnAndTheGridStillGetsTheKey)
{
    struct Case {
        int from;
        int hidden;  // -1: none
        int to;
    };
    const std::vector<Case> cases = {{0, -1, 1}, {1, -1, 2}, {2, -1, 0}, {0, 1, 2}, {2, 0, 1}};
    QSignalSpy activated(this->grid, &QAbstractItemView::activated);
    for (const Case& c : cases) {
        SCOPED_TRACE("from column " + std::to_string(c.from) + ", hidden " + std::to_string(c.hidden));
        // Sets the hidden state of all three columns in each round, so the column hidden by the
        // previous case comes back.
        for (int col = 0; col < 3; ++col)
            this->grid->setColumnHidden(col, col == c.hidden);
        this->grid->setCurrentIndex(this->model->index(1, c.from));
        this->focus(this->grid);
        // Drops whatever earlier rounds recorded, so the count of one below belongs to this key
        // press alone.
        activated.clear();
        QTest::keyClick(this->grid, Qt::Key_Return);
        EXPECT_EQ(this->model->index(1, c.to), this->grid->currentIndex());
        EXPECT_TRUE(this->grid->hasFocus());
        ASSERT_EQ(1, activated.count()) << "the grid received the Enter";
        // The activation carries the new column, not the old one: the current cell has to move
        // before the grid handles the key.
        EXPECT_EQ(this->model->index(1, c.to), activated.at(0).at(0).toModelIndex());
    }
}

// Column 2 is the last, so Enter has to do two things in one press: store the typed text in the
// cell and wrap to column 0 of the same row.
TYPED_TEST(EnterRuleTest, EnterInACellEditorKeepsTheValueAndMovesToTheNextColumn)
{
    this->grid->setCurrentIndex(this->model->index(0, 2));
    this->focus(this->grid);
    this->grid->edit(this->model->index(0, 2));
    // edit() opens the editor and gives it the focus, so the focus widget is the way to reach it.
    // If it were still the grid, no editor would have opened.
    QWidget* editor = QApplication::focusWidget();
    ASSERT_NE(this->grid, editor);
    QTest::keyClicks(editor, "boi");
    QTest::keyClick(editor, Qt::Key_Return);
    // Qt's standard item delegate commits on Enter through a queued call, so the event loop has to
    // run before the model can be expected to hold the text.
    QApplication::processEvents();
    EXPECT_EQ(QString("boi"), this->model->index(0, 2).data().toString());
    EXPECT_EQ(this->model->index(0, 0), this->grid->currentIndex());
    EXPECT_TRUE(this->grid->hasFocus());
}

TYPED_TEST(EnterRuleTest, EnterInAMemoIsALineBreak)
{
    this->memo->setPlainText("ab");
    this->focus(this->memo);
    // setPlainText leaves the cursor at the start. Without this move the line break would land in
    // front of "ab".
    this->memo->moveCursor(QTextCursor::End);
    QTest::keyClick(this->memo, Qt::Key_Return);
    QTest::keyClicks(this->memo, "c");
    EXPECT_EQ(QString("ab\nc"), this->memo->toPlainText());
    EXPECT_TRUE(this->memo->hasFocus());
}

// ---------------------------------------------------------------------------
// Esc and the exit button

class CountingExit : public TF_Single_Form5 {
public:
    int exits = 0;

protected:
    // Does not call the base handler, so the window stays open and the test can tell that the
    // override ran in place of the closing. The expected sender is the button even when Esc was
    // the trigger.
    void B_SairClick(QObject* sender) override
    {
        EXPECT_EQ(B_Sair, sender);
        ++exits;
    }
};

TEST(SingleFormEsc, EscRunsWhatTheExitButtonIsBoundTo)
{
    CountingExit overridden;
    activate(overridden);
    QTest::keyClick(&overridden, Qt::Key_Escape);
    EXPECT_EQ(1, overridden.exits);
    EXPECT_TRUE(overridden.isVisible());

    // A window that connects the button to another handler gets that one.
    TF_Single_Form5 rebound;
    int reboundExits = 0;
    // A null receiver and a null slot remove whatever is connected to the signal, including the
    // base window's own handler. Only the lambda is left, so a count of one with the window still
    // visible shows that Esc goes through the button's signal rather than straight to the virtual
    // method.
    QObject::disconnect(rebound.B_Sair, &QAbstractButton::clicked, nullptr, nullptr);
    QObject::connect(rebound.B_Sair, &QAbstractButton::clicked, [&] { ++reboundExits; });
    activate(rebound);
    QTest::keyClick(&rebound, Qt::Key_Escape);
    EXPECT_EQ(1, reboundExits);
    EXPECT_TRUE(rebound.isVisible());

    TF_Single_Form5 plain;
    auto* edit = new QLineEdit(plain.clientArea());
    activate(plain);
    // Esc is sent to a child field here, not to the window, to cover the usual case of a user in
    // the middle of typing.
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_FALSE(plain.isVisible()) << "the base exit closes";
}

// Tries Esc both from a focused field and on the window itself, since the key arrives by a
// different route in each. The click at the end shows that closing as such still works.
TEST(PrintFormEsc, EscDoesNotCloseButTheExitButtonDoes)
{
    TF_Print_Form5 window;
    auto* edit = new QLineEdit(window.clientArea());
    activate(window);
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Escape);
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_TRUE(window.isVisible());

    QTest::mouseClick(window.B_Sair, Qt::LeftButton);
    EXPECT_FALSE(window.isVisible());
}

// ---------------------------------------------------------------------------
// Toolbars: items at the places the windows were designed with

struct Placement {
    const char* name;
    // Horizontal position within the item's parent. It is compared only for visible items; hidden
    // ones carry 0 as a filler.
    int left;
    bool visible;
};

// Items are looked up by object name, so renaming a widget breaks these tests even if its position
// is unchanged. The events are processed first so that the layout has settled before x() is read.
void expectPlacements(QWidget& window, const std::vector<Placement>& expected)
{
    window.show();
    QApplication::processEvents();
    for (const Placement& p : expected) {
        SCOPED_TRACE(p.name);
        auto* item = window.findChild<QWidget*>(p.name);
        ASSERT_NE(nullptr, item);
        EXPECT_EQ(p.visible, item->isVisible());
        if (p.visible) {
            EXPECT_EQ(p.left, item->x());
        }
    }
}

// The positions build on each other: B_Localiza, b_detalhe and b_imprime follow at steps of 65
// (74, 139, 204), and ToolButton1 takes the 8 pixels from 66 to 74. A change in one width shifts
// the items to its right.
TEST(ToolBars, ConsultationToolbarLayout)
{
    TF_Consult_Form5 window;
    EXPECT_EQ(QString("<Inserir um Título>"), window.windowTitle());
    EXPECT_EQ(QString("Fechar a janela"), window.B_Sair->toolTip());
    expectPlacements(window, {{"Panel_Separator_1", 0, true},
                              {"B_Sair", 1, true},
                              {"ToolButton1", 66, true},
                              {"B_Localiza", 74, true},
                              {"b_detalhe", 139, true},
                              {"b_imprime", 204, true},
                              {"b_grafico", 0, false}});
    EXPECT_EQ(QString("&Localizar"), window.B_Localiza->text());
    EXPECT_EQ(QString("Exibir detalhes do item selecionado"), window.b_detalhe->toolTip());
    EXPECT_EQ(37, window.Panel_ToolBar->height());
}

// Hidden buttons must take up no room. B_Imprime starts at 65 and is 65 wide, so B_Sair comes at
// 130 although B_Exportar and B_Envia are listed between them.
TEST(ToolBars, ReportToolbarLayoutSkipsTheHiddenButtons)
{
    TF_Print_Form5 window;
    EXPECT_EQ(QString("Relatorio"), window.windowTitle());
    EXPECT_EQ(QSize(481, 199), window.size());
    expectPlacements(window, {{"B_Visualiza", 0, true},
                              {"B_Imprime", 65, true},
                              {"B_Exportar", 0, false},
                              {"B_Envia", 0, false},
                              {"B_Sair", 130, true},
                              {"ToolButton1", 195, true}});
    for (TSpeedButton* b : {window.B_Visualiza, window.B_Imprime, window.B_Sair}) {
        EXPECT_EQ(QSize(65, 26), b->size());
        EXPECT_EQ(Qt::NoFocus, b->focusPolicy()) << "clicking keeps the focus in the field";
    }
}

// Renders a window and checks the look: a white strip, bold navy captions.
// With RM_SCREENSHOT_DIR set, the images are also written there.
bool hasNavyPixel(const QImage& image, const QRect& area)
{
    // QRect's bottom() and right() are the last row and column inside the area, hence the
    // inclusive comparisons.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // The limits accept dark blue and its darker blends but not neutral colours: (0, 0,
            // 128) passes, while black fails on blue and white or mid grey fails on red and green.
            if (c.blue() > 90 && c.red() < 70 && c.green() < 70)
                return true;
        }
    return false;
}

void expectFinishedLook(QWidget& window, TSpeedButton* button, const QString& file)
{
    window.show();
    QApplication::processEvents();
    const QImage image = window.grab().toImage();
    if (!qEnvironmentVariableIsEmpty("RM_SCREENSHOT_DIR"))
        image.save(qEnvironmentVariable("RM_SCREENSHOT_DIR") + "/" + file);
    // Samples near the right edge, beyond the last button, so the pixel shows the bare strip. In
    // the 420 pixel wide consultation window that is x = 416, while b_imprime starts at 204.
    const int stripRight = window.width() - 4;
    EXPECT_EQ(QColor(Qt::white), image.pixelColor(stripRight, 2));
    EXPECT_EQ(QColor(Qt::white), image.pixelColor(stripRight, 20));
    // Covers the lower part of the button, rows 13 to 24, over its full width. mapTo converts to
    // window coordinates, which are the ones the grabbed image uses.
    const QRect caption(button->mapTo(&window, QPoint(0, 13)), QSize(button->width(), 12));
    EXPECT_TRUE(hasNavyPixel(image, caption)) << "navy caption under the glyph";
    // A 12 by 12 square around the middle of a 65 pixel wide button, above the caption rows. One
    // pixel that is not grey is enough to show that a coloured glyph was painted.
    const QRect glyph(button->mapTo(&window, QPoint(26, 1)), QSize(12, 12));
    EXPECT_FALSE(image.copy(glyph).allGray()) << "a coloured glyph above the caption";
}

TEST(ToolBars, WindowsLookFinished)
{
    TF_Consult_Form5 consult;
    consult.setWindowTitle("Consulta de Pecuaristas");
    auto* grid = new QTableView(consult.clientArea());
    auto* model = new QStandardItemModel(3, 2, grid);
    model->setHorizontalHeaderLabels({"Código", "Razão Social"});
    grid->setModel(model);
    auto* layout = new QVBoxLayout(consult.clientArea());
    layout->addWidget(grid);
    // Wide enough to leave empty strip to the right of the buttons, which the white samples rely
    // on.
    consult.resize(420, 240);
    expectFinishedLook(consult, consult.B_Localiza, "consult_form.png");

    TF_Print_Form5 report;
    expectFinishedLook(report, report.B_Visualiza, "print_form.png");
}

// ---------------------------------------------------------------------------
// Title click sort

class TitleClickTest : public ::testing::Test {
protected:
    // The rows are chosen so that the two sort orders differ: by codigo the names run Zebu,
    // Nelore, Angus, Brahman, while by nome they start with Angus. A click that sorted by the
    // wrong column would therefore show.
    void SetUp() override
    {
        db.exec(QStringList{"CREATE TABLE gado (codigo INTEGER, nome TEXT)",
                            "INSERT INTO gado VALUES (1, 'Zebu'), (2, 'Nelore'), (3, 'Angus'), (4, 'Brahman')"});
        query = new tdb::Query("Data_Base", &window);
        model = new tdb::DataSetModel(query, &window);
        grid = new QTableView(window.clientArea());
        grid->setModel(model);
        auto* layout = new QVBoxLayout(window.clientArea());
        layout->addWidget(grid);
        window.bindTitleClick(grid);
    }

    // Binds "minimo" to 1 only when the statement uses it, so the same helper serves statements
    // with and without a parameter. The window is shown and events are processed so that the
    // header has its sections laid out before a click is aimed at them.
    void open(const QStringList& sql)
    {
        query->setSql(sql);
        if (query->hasParam("minimo"))
            query->setParam("minimo", 1);
        query->open();
        window.show();
        QApplication::processEvents();
    }

    void clickTitle(int column)
    {
        QHeaderView* header = grid->horizontalHeader();
        // Aims a few pixels inside the section's left edge and at half its height. The viewport is
        // the target because a Qt header view receives its mouse events there.
        const QPoint at(header->sectionViewportPosition(column) + 4, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    }

    // Reads from the query rather than the grid, so it shows the order the database returned.
    QStringList column(int c) const
    {
        QStringList values;
        for (int r = 0; r < query->rowCount(); ++r)
            values << query->value(r, c).toString();
        return values;
    }

    // Declared before the window, and so destroyed after it: the database object outlives the
    // queries and views that work on it.
    testsupport::TestDatabase db;
    DialogScript dialogs;
    TF_Consult_Form5 window;
    tdb::Query* query = nullptr;
    tdb::DataSetModel* model = nullptr;
    QTableView* grid = nullptr;
};

// Each case gives a statement, the clicked column and the exact lines expected afterwards. A
// marker with blanks around it still counts and is written back without them, and no WHERE marker
// is added when an ORDER BY marker already exists. In the last case the marker text inside the
// first line stays untouched, because the cut is made at the later one.
TEST_F(TitleClickTest, ClicksRewriteTheTailOfTheStatement)
{
    struct Case {
        const char* what;
        QStringList sql;
        int column;
        QStringList expected;
    };
    const QStringList select = lines({"SELECT codigo, nome FROM gado", "WHERE codigo > :minimo"});
    const std::vector<Case> cases = {
        {"no marker: three lines appended", select, 1,
         select + lines({"/* Clausula WHERE */", "/* Clausula ORDER BY */", "ORDER BY \"nome\""})},
        {"markers present: from the ORDER BY marker on replaced",
         select + lines({"/* Clausula WHERE */", "/* Clausula ORDER BY */", "ORDER BY \"nome\""}), 0,
         select + lines({"/* Clausula WHERE */", "/* Clausula ORDER BY */", "ORDER BY \"codigo\""})},
        {"lines after the marker deleted",
         select + lines({"  /* Clausula ORDER BY */  ", "ORDER BY codigo DESC", "", "-- fim"}), 1,
         select + lines({"/* Clausula ORDER BY */", "ORDER BY \"nome\""})},
        {"the last marker line is the cut",
         lines({"SELECT codigo, nome /* Clausula ORDER BY */", "FROM gado WHERE codigo > :minimo",
                "/* Clausula ORDER BY */", "ORDER BY codigo"}),
         1,
         lines({"SELECT codigo, nome /* Clausula ORDER BY */", "FROM gado WHERE codigo > :minimo",
                "/* Clausula ORDER BY */", "ORDER BY \"nome\""})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        open(c.sql);
        clickTitle(c.column);
        EXPECT_EQ(c.expected, query->sql());
        EXPECT_TRUE(query->active());
        // The parameter kept its value: codigo 1 is still filtered out.
        const QStringList sorted = c.column == 1 ? lines({"Angus", "Brahman", "Nelore"}) : lines({"2", "3", "4"});
        EXPECT_EQ(sorted, column(c.column));
    }
    EXPECT_TRUE(dialogs.history().empty());
}

// The first click adds three lines and the second finds them already there, so the statement stays
// at four lines in total instead of growing with each click.
TEST_F(TitleClickTest, SecondClickReplacesTheOrderAndKeepsTheWhereMarker)
{
    open(lines({"SELECT codigo, nome FROM gado"}));
    clickTitle(1);
    clickTitle(0);
    EXPECT_EQ(lines({"SELECT codigo, nome FROM gado", "/* Clausula WHERE */", "/* Clausula ORDER BY */",
                     "ORDER BY \"codigo\""}),
              query->sql());
    EXPECT_EQ(lines({"1", "2", "3", "4"}), column(0));
}

// An alias with spaces is valid in ORDER BY only as a quoted identifier, so this runs against the
// real database. For names that contain quotes, each inner quote is doubled: a"b becomes "a""b",
// and "x" with its own quotes ends up with three on either side.
TEST_F(TitleClickTest, FieldNamesAreQuotedWithInnerQuotesDoubled)
{
    open(lines({"SELECT nome AS \"raça do gado\", codigo FROM gado"}));
    clickTitle(0);
    EXPECT_EQ(QString("ORDER BY \"raça do gado\""), query->sql().last());
    EXPECT_EQ(lines({"Angus", "Brahman", "Nelore", "Zebu"}), column(0));

    // The SQLite driver drops quotes from column names, so names with quotes
    // are checked on the statement alone.
    struct Case {
        QString field;
        QString orderBy;
    };
    const std::vector<Case> cases = {
        {"a\"b", "ORDER BY \"a\"\"b\""},
        {"\"x\"", "ORDER BY \"\"\"x\"\"\""},
        {"VALOR_INICIAL", "ORDER BY \"VALOR_INICIAL\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.orderBy, TF_Consult_Form5::sortedStatement({"SELECT 1"}, c.field).last());
}

TEST_F(TitleClickTest, DatabaseErrorLeavesTheQueryClosedWithTheNewTextAndTheCursorRestored)
{
    open(lines({"SELECT codigo, nome FROM gado"}));
    // The table goes away after a successful open, so the failure comes from the reopening that
    // the title click causes. The new ORDER BY is already in the statement by then and stays
    // there.
    db.exec("DROP TABLE gado");
    clickTitle(1);
    EXPECT_FALSE(query->active());
    EXPECT_EQ(QString("ORDER BY \"nome\""), query->sql().last());
    // A null override cursor means that no busy cursor is left on the application after the error
    // path.
    EXPECT_EQ(nullptr, QApplication::overrideCursor());
    ASSERT_EQ(1u, dialogs.history().size());
    EXPECT_EQ(tapp::MsgType::Error, dialogs.history()[0].type);
    EXPECT_TRUE(dialogs.history()[0].text.contains("gado")) << dialogs.history()[0].text.toStdString();
}

TEST_F(TitleClickTest, AGridWithoutAQueryIsRefusedWithAMessage)
{
    // This model is a local and dies before the grid does; a Qt view whose model is destroyed
    // falls back to an empty one.
    QStandardItemModel plain(1, 1);
    grid->setModel(&plain);
    window.show();
    QApplication::processEvents();
    clickTitle(0);
    ASSERT_EQ(1u, dialogs.history().size());
    EXPECT_EQ(tapp::MsgType::Error, dialogs.history()[0].type);
    EXPECT_EQ(nullptr, QApplication::overrideCursor());
}

// ---------------------------------------------------------------------------
// Leaving the focused field before an action

// A numeric field that holds a value outside its range refuses to be left;
// the log shows that its check ran before the action.
struct OutOfRangeField {
    // The log is captured by reference and must live as long as the field can emit. The parent
    // owns the edit, while this struct only keeps a pointer to it. With the range 1 to 10, "50" is
    // refused and "5" is accepted.
    explicit OutOfRangeField(QWidget* parent, std::vector<QString>& log) : edit(new TNumEdit(parent))
    {
        edit->SetDecimals(0);
        edit->SetMinValue(1);
        edit->SetMaxValue(10);
        QObject::connect(edit, &TNumEdit::OnOutOfRange, edit, [&log](QObject*) { log.push_back("range check"); });
        edit->show();  // the window may be on screen already
    }
    void enter(const char* digits)
    {
        edit->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(edit->hasFocus());
        // Selecting the content first makes the typed digits replace what is left from an earlier
        // call, instead of being added to it.
        edit->selectAll();
        QTest::keyClicks(edit, digits);
    }
    TNumEdit* edit;
};

class LoggingConsult : public TF_Consult_Form5 {
public:
    std::vector<QString> log;

protected:
    // Logs after the base handler has returned, so an exit check that runs inside the base call
    // also appears before "localiza".
    void B_LocalizaClick(QObject* sender) override
    {
        TF_Consult_Form5::B_LocalizaClick(sender);
        log.push_back("localiza");
    }
};

// A refused exit does not stop the action: with "50" both entries appear in order and the field
// keeps the focus. With "5" there is no range check entry and the focus leaves the field.
TEST(ConsultFind, FindLetsTheFocusedFieldFinishItsExitFirst)
{
    LoggingConsult window;
    OutOfRangeField field(window.clientArea(), window.log);
    activate(window);
    field.enter("50");
    QTest::mouseClick(window.B_Localiza, Qt::LeftButton);
    EXPECT_EQ((std::vector<QString>{"range check", "localiza"}), window.log);
    EXPECT_TRUE(field.edit->hasFocus()) << "the refused exit keeps the focus";

    window.log.clear();
    field.enter("5");
    QTest::mouseClick(window.B_Localiza, Qt::LeftButton);
    EXPECT_EQ(std::vector<QString>{"localiza"}, window.log);
    EXPECT_FALSE(field.edit->hasFocus());
}

// ---------------------------------------------------------------------------
// The report window's guard

class GuardedReport : public TF_Print_Form5 {
public:
    // The sender is passed on unchanged, so the shared handler can still tell which of the two
    // buttons was used.
    GuardedReport()
    {
        // As the reporting window does: both buttons to one handler.
        bindImprime([this](QObject* sender) { B_VisualizaClick(sender); });
    }

    std::vector<QString> log;
    std::vector<QObject*> senders;
    std::function<void()> during;  // runs inside the handler

protected:
    // Writes the log and the sender before the hook runs, so a run whose hook throws is still
    // counted.
    void B_VisualizaClick(QObject* sender) override
    {
        TF_Print_Form5::B_VisualizaClick(sender);
        log.push_back("handler");
        senders.push_back(sender);
        EXPECT_TRUE(running());
        if (during) {
            // The hook is taken out and cleared before it is called. It therefore runs once even
            // if it throws or triggers the handler again, and later clicks find no hook.
            auto once = std::move(during);
            during = nullptr;
            once();
        }
    }
};

class PrintGuardTest : public ::testing::Test {
protected:
    void SetUp() override { activate(window); }

    // Declared before the window so that the scripted answers are in place for the window's whole
    // life; a real dialog would leave the test waiting for a user.
    DialogScript dialogs;
    GuardedReport window;
};

TEST_F(PrintGuardTest, ButtonsAndAcceleratorsReachTheHandlerWithTheirSender)
{
    QTest::mouseClick(window.B_Visualiza, Qt::LeftButton);
    QTest::mouseClick(window.B_Imprime, Qt::LeftButton);
    // An accelerator clicks its button once the press animation ends.
    QTest::keyClick(&window, Qt::Key_I, Qt::AltModifier);
    // Waits for the third call before sending the next accelerator. Otherwise the two delayed
    // clicks could overlap and the sender order would not be certain.
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.senders.size() == 3; }));
    QTest::keyClick(&window, Qt::Key_V, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.senders.size() == 4; }));
    EXPECT_EQ((std::vector<QObject*>{window.B_Visualiza, window.B_Imprime, window.B_Imprime, window.B_Visualiza}),
              window.senders);
    EXPECT_FALSE(window.running());
}

TEST_F(PrintGuardTest, ASecondRunWhileTheHandlerRunsDoesNothing)
{
    // Runs inside the handler, while the guard is held. The spy proves that the clicks really were
    // emitted, so a log with a single entry means they were dropped by the guard and not lost
    // earlier.
    window.during = [this] {
        QSignalSpy clicks(window.B_Visualiza, &QAbstractButton::clicked);
        QTest::mouseClick(window.B_Visualiza, Qt::LeftButton);
        QTest::mouseClick(window.B_Imprime, Qt::LeftButton);
        // The accelerator clicks after its press animation, in this event loop.
        QTest::keyClick(&window, Qt::Key_V, Qt::AltModifier);
        // The mouse click has been counted by now; wait() runs an event loop until the
        // accelerator's delayed click arrives. Together they make the 2 below, as the click on
        // B_Imprime is not part of this spy.
        EXPECT_TRUE(clicks.wait());
        EXPECT_EQ(2, clicks.count());
    };
    QTest::mouseClick(window.B_Visualiza, Qt::LeftButton);
    EXPECT_EQ(std::vector<QString>{"handler"}, window.log);
    EXPECT_TRUE(dialogs.history().empty()) << "dropped without a message";
    EXPECT_FALSE(window.running());

    // A further click must get through, which shows that the guard lets go after a normal run.
    QTest::mouseClick(window.B_Visualiza, Qt::LeftButton);
    EXPECT_EQ(2u, window.log.size());
}

// The guard has to be released when the handler throws as well; otherwise the window would ignore
// its buttons from then on. The second click brings the log to two entries.
TEST_F(PrintGuardTest, AfterTheHandlerFailsTheErrorIsShownAndTheNextClickWorks)
{
    window.during = [] { throw tapp::Error("Falha ao gerar o relatório"); };
    QTest::mouseClick(window.B_Imprime, Qt::LeftButton);
    ASSERT_EQ(1u, dialogs.history().size());
    EXPECT_EQ(tapp::MsgType::Error, dialogs.history()[0].type);
    EXPECT_EQ(QString("Falha ao gerar o relatório"), dialogs.history()[0].text);
    EXPECT_FALSE(window.running());

    QTest::mouseClick(window.B_Imprime, Qt::LeftButton);
    EXPECT_EQ(2u, window.log.size());

    // The installed exception handler gets it when there is one.
    std::vector<QObject*> handled;
    // The lambda refers to a local vector in a process-wide handler, so it must be cleared again
    // before the test ends.
    tapp::Application::instance().setOnException([&](QObject* sender, const std::exception&) {
        handled.push_back(sender);
    });
    window.during = [] { throw tapp::Error("outra"); };
    QTest::mouseClick(window.B_Visualiza, Qt::LeftButton);
    tapp::Application::instance().clearOnException();
    // The handler is given the window as sender, not the button that was clicked. The dialog count
    // stays at one, so the installed handler takes the place of the message box.
    EXPECT_EQ(std::vector<QObject*>{&window}, handled);
    EXPECT_EQ(1u, dialogs.history().size());
}

TEST_F(PrintGuardTest, TheFocusedFieldFinishesItsExitBeforeTheHandler)
{
    OutOfRangeField field(window.clientArea(), window.log);
    field.enter("50");
    QTest::mouseClick(window.B_Visualiza, Qt::LeftButton);
    EXPECT_EQ((std::vector<QString>{"range check", "handler"}), window.log);
    EXPECT_TRUE(field.edit->hasFocus()) << "the refused exit keeps the focus";

    window.log.clear();
    field.enter("99");
    // Alt+V goes to the field itself, as it would for someone still typing. The range check must
    // come first by this route too, although the button's click follows only later.
    QTest::keyClick(field.edit, Qt::Key_V, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.log.size() == 2; }));
    EXPECT_EQ((std::vector<QString>{"range check", "handler"}), window.log);
}

// ---------------------------------------------------------------------------
// Languages

class LanguageTest : public ::testing::Test {
protected:
    // The global points to a member of this fixture, so it has to be set back to null before that
    // member is destroyed. The windows are locals of the test body and are gone by then.
    void SetUp() override { DataModule_Library = &dataModule; }
    void TearDown() override { DataModule_Library = nullptr; }

    TDataModule_Library dataModule;
};

TEST_F(LanguageTest, CaptionsAndHintsFollowTheModuleLanguage)
{
    struct Case {
        int language;
        const char* title;
        const char* visualiza;
        const char* sair;
        const char* sairHint;
        const char* imprimeHint;
    };
    // Language 1 comes last on purpose of coverage: the captions must also change back from a
    // translation, not only away from the texts the window starts with.
    const std::vector<Case> cases = {
        {2, "Reporte", "&Ver", "&Salir", "Cierre la ventana", "Imprimir el informe"},
        {3, "Report", "&View", "E&xit", "Close the window", "Print the report"},
        {1, "Relatorio", "&Visualiza", "&Sair", "Fechar a janela", "Imprimir o relatório"},
    };
    TF_Print_Form5 window;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        // Nothing refreshes the window between this call and the checks, so an open window has to
        // take over the new texts within the call itself.
        dataModule.siLangDispatcher_Main->setActiveLanguage(c.language);
        EXPECT_EQ(QString::fromUtf8(c.title), window.windowTitle());
        EXPECT_EQ(QString::fromUtf8(c.visualiza), window.B_Visualiza->text());
        EXPECT_EQ(QString::fromUtf8(c.sair), window.B_Sair->text());
        EXPECT_EQ(QString::fromUtf8(c.sairHint), window.B_Sair->toolTip());
        EXPECT_EQ(QString::fromUtf8(c.imprimeHint), window.B_Imprime->toolTip());
    }

    // A window opened later starts in the language already chosen.
    dataModule.siLangDispatcher_Main->setActiveLanguage(3);
    TF_Print_Form5 later;
    EXPECT_EQ(QString("&Send"), later.B_Envia->text());
    EXPECT_EQ(QString("Send E-mail"), later.B_Envia->toolTip());
}

} // namespace
