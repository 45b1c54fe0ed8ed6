// The three lookup dialogs over a small SQLite table, driven with real keys and
// clicks inside their modal loops; the statement rules as tables of cases.
#include "lookup/C_PesquisaGlobal.h"
#include "lookup/C_PesquisaGlobal2.h"
#include "lookup/C_PesquisaGlobal5.h"
#include "lookup/GridTitleSort.h"
#include "lookup/LookupGrid.h"
#include "lookup/LookupStatement.h"
#include "platform/app/Dialogs.h"
#include "platform/db/DataSetModel.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/Query.h"
#include "platform/db/SearchKey.h"
#include "platform/db/SqliteDialect.h"
#include "support/TestDatabase.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

using tapp::DialogRequest;

// The quoted aliases, not the table's own column names, become the grid titles and the names
// quoted in the WHERE and ORDER BY lines. Without an ORDER BY here, the tests read the rows in the
// order they were inserted.
const QString kCaller = QStringLiteral("SELECT codigo AS \"Código\", descricao AS \"Descrição\" FROM especie");
// Spelled without the colon because param() takes the bare name; the expected WHERE lines carry
// the same name with the colon.
const QString kParam = QStringLiteral("PG_VALOR_PESQUISA");
// The codes in insertion order without 70, whose description is null. LIKE on a null gives null,
// which WHERE does not accept, so even a search for "%" drops that row.
const QStringList kNonNull = {"10", "20", "30", "40", "50", "60", "80", "90"};
// The WHERE lines of a search on "Descrição": either case mode compares search
// keys (case and accents do not count), the exact mode the column itself.
const QString kKeyWhere =
    QStringLiteral("WHERE chave_pesquisa(\"Descrição\") LIKE chave_pesquisa(:PG_VALOR_PESQUISA) ESCAPE '\\'");
const QString kExactWhere =
    QStringLiteral("WHERE CAST(\"Descrição\" AS VARCHAR(4000)) LIKE :PG_VALOR_PESQUISA ESCAPE '\\'");

// Runs the steps once the dialog's modal loop is running. Whatever the steps
// leave open is cancelled afterwards, so a failing test cannot hang.
class ModalScript {
public:
    // Must be constructed before the dialog is opened and stay in scope until the call returns.
    // The zero timer fires once an event loop runs, which is the dialog's own modal loop, and its
    // lambda holds this object by pointer.
    ModalScript(QDialog& dialog, std::function<void()> steps)
    {
        QTimer::singleShot(0, &dialog, [this, &dialog, steps] {
            m_ran = true;
            steps();
            // Visibility is read before reject(), so it records whether the steps themselves
            // closed the dialog. An ASSERT_ that fails inside the steps returns from their lambda
            // alone; control still comes back here and the dialog is still cancelled.
            m_leftOpen = dialog.isVisible();
            if (m_leftOpen)
                dialog.reject();
        });
    }
    bool ran() const { return m_ran; }
    // Meaningful once the dialog's Open has returned. True means the steps ended with the dialog
    // showing, so the result came from the forced cancel and not from anything the steps did.
    bool leftOpen() const { return m_leftOpen; }

private:
    bool m_ran = false;
    bool m_leftOpen = false;
};

// The values one grid column shows, top to bottom.
QStringList shown(const LookupGrid* grid, int column = 0)
{
    // Reads the model rather than the painted view, so a hidden column keeps its number and rows
    // scrolled out of sight are included. A null cell reads as an empty string.
    QStringList values;
    const QAbstractItemModel* model = grid->model();
    for (int r = 0; r < model->rowCount(); ++r)
        values << model->index(r, column).data().toString();
    return values;
}

void clickTitle(LookupGrid* grid, int column)
{
    QHeaderView* header = grid->horizontalHeader();
    // The viewport position allows for horizontal scrolling. Aiming at the middle of the section
    // keeps the click away from the edges, where a header takes a press as the start of a column
    // resize.
    const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
}

// A double click as a window system delivers it: press, release, press, double
// click, release (QTest's own sequence lacks the second press in Qt 6.4).
void doubleClick(QWidget* widget, const QPoint& at)
{
    QTest::mouseClick(widget, Qt::LeftButton, {}, at);
    QTest::mousePress(widget, Qt::LeftButton, {}, at);
    // Sent by hand with the left button both as the cause and as held down, which is the state
    // during a real double click. sendEvent delivers at once and does not take ownership, so the
    // event can live on the stack.
    QMouseEvent event(QEvent::MouseButtonDblClick, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, at);
}

// Replaces the field's content through key events instead of setText, so the dialog sees what a
// user's typing would cause. Selecting everything first makes one Delete enough, and on an empty
// field that Delete changes nothing.
void typeInto(QLineEdit* edit, const QString& text)
{
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    for (const QChar c : text) {
        // Letters beyond ASCII arrive as their key with the text they type.
        const auto key = static_cast<Qt::Key>(c.toUpper().unicode());
        QTest::sendKeyEvent(QTest::Click, edit, key, QString(c), Qt::NoModifier);
    }
}

// Copies the message boxes out of the shared dialog history in the order they appeared. The
// history holds other kinds of request too, such as Modal, which would upset the counts the tests
// make.
std::vector<DialogRequest> messages()
{
    std::vector<DialogRequest> out;
    for (const DialogRequest& r : tapp::Dialogs::instance().history()) {
        if (r.kind == DialogRequest::Message)
            out.push_back(r);
    }
    return out;
}

// Builds the expected statement: three lines around the caller's SQL, then the tail. With both
// marker comments and no clauses that makes 5 lines, and a WHERE line stands at index 4; later
// tests rely on both numbers.
QStringList wrapped(const QStringList& tail)
{
    return QStringList{"SELECT * FROM (", kCaller, ")"} + tail;
}

// The plant's cattle kinds in miniature: code order differs from description
// order, one description is null, one is lower case with an accent.
class LookupTest : public ::testing::Test {
protected:
    LookupTest()
    {
        // codigo is not a primary key, so SQLite keeps a separate rowid, numbered from 1 in order
        // of insertion: code 40 has rowid 4. The test that returns the RowId column depends on
        // this.
        db.exec("CREATE TABLE especie (codigo INTEGER, descricao TEXT)");
        db.exec("INSERT INTO especie VALUES (10, 'VACA'), (20, 'BOI MAGRO'), (30, 'BOI GORDO'), "
                "(40, 'VACA LEITEIRA'), (50, 'NOVILHA'), (60, 'O''BRIEN'), (70, NULL), (80, 'búfala'), "
                "(90, '100% NELORE')");
    }

    // As a member of the base fixture it is built before the dialog that a derived fixture
    // declares and destroyed after it, so the dialog's query has a database for its whole life.
    testsupport::TestDatabase db;
    // Answers OK to the requests it is handed, so an error message raised in the middle of a
    // script does not wait for a user.
    tapp::ScriptedDialogs scripted{[](const DialogRequest&) { return tapp::mbOK; }};
};

// ---------------------------------------------------------------------------
// Statement rules

TEST(LookupStatement, PredicadoPerOperatorWordTrimsTheValueAndEscapesPatterns)
{
    struct Case {
        QString word, value, comparison, bound;
    };
    // Typed %, _ and \\ stand for themselves in a pattern; a comparison takes
    // the value as it stands.
    const std::vector<Case> cases = {
        {"Contendo", " boi ", "LIKE", "%boi%"},  {"Iniciado", "boi ", "LIKE", "boi%"},
        {"Finalizado", " boi", "LIKE", "%boi"},  {"=", " 5 ", "=", "5"},
        {"<>", "x", "<>", "x"},                  {">=", "", ">=", ""},
        {"Contendo", "100%", "LIKE", "%100\\%%"}, {"Iniciado", "a_b", "LIKE", "a\\_b%"},
        {"Finalizado", "c:\\", "LIKE", "%c:\\\\"}, {"=", "a%_\\", "=", "a%_\\"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.word + " " + c.value).toStdString());
        const lookupsql::Predicate p = Predicado(c.word, c.value);
        EXPECT_EQ(c.comparison, p.comparison);
        EXPECT_EQ(c.bound, p.value);
    }
}

TEST(LookupStatement, OperatorWordsAreExactAndNothingElseReachesTheStatement)
{
    // An operator cannot be bound as a parameter; it becomes part of the statement text. Hence
    // words are matched exactly, including their case, and an unknown one throws instead of
    // falling back to a default. A null string counts as unknown too.
    for (const QString& word : {QString("contendo"), QString("LIKE"), QString("= 1 OR 1"), QString()}) {
        SCOPED_TRACE(word.toStdString());
        EXPECT_THROW(Predicado(word, "x"), tapp::Error);
    }
}

TEST(LookupStatement, SearchKeysDropCaseAndAccents)
{
    EXPECT_EQ(QString("BUFALA CAO EOU SAO JOAO 1-Z"), tdb::searchKey("búfala çÃo éôü São João 1-z"));
    EXPECT_EQ(QString("ABATEDOURO CACERES"), tdb::searchKey("Abatedouro Cáceres"));
    // The WHERE line passes the whole pattern through the key function, wildcards and escapes
    // included. Percent, underscore and backslash must come out unchanged, or ESCAPE would no
    // longer find its character and a typed % would turn into a wildcard.
    EXPECT_EQ(QString("100%_\\ ß Æ"), tdb::searchKey("100%_\\ ß Æ")) << "no letter of the table";
    // Keyword searches in SQL text keep their positions.
    EXPECT_EQ(QString("bÚfala çÃo"), lookupsql::lowerAscii("BÚFALA çÃO"));
}

TEST(LookupStatement, WhereLinesQuoteTheColumnAndBindTheValue)
{
    using lookupsql::CaseMode;
    const tdb::SqliteDialect d;
    const lookupsql::Predicate like = Predicado("Contendo", "x");
    const lookupsql::Predicate less = Predicado("<", "x");
    // Upper and Lower give the identical line because the key already removes case; the two modes
    // differ in the dialog's buttons, not in the SQL.
    EXPECT_EQ(kKeyWhere, lookupsql::whereLine(d, "Descrição", like, CaseMode::Upper));
    EXPECT_EQ(kKeyWhere, lookupsql::whereLine(d, "Descrição", like, CaseMode::Lower));
    EXPECT_EQ(kExactWhere, lookupsql::whereLine(d, "Descrição", like, CaseMode::AsTyped));
    // A quote inside a column name is doubled, which keeps the name one identifier. A comparison
    // has no ESCAPE clause, as its value is not a pattern, but it still compares search keys on
    // both sides.
    EXPECT_EQ(QString("WHERE chave_pesquisa(\"a\"\"b\") < chave_pesquisa(:PG_VALOR_PESQUISA)"),
              lookupsql::whereLine(d, "a\"b", less, CaseMode::Lower));
    // The quote after x is doubled, so the OR and the comment dashes remain part of the column's
    // name. With the exact mode and a comparison the column also appears without the CAST that
    // LIKE gets.
    EXPECT_EQ(QString("WHERE \"x\"\" OR 1=1 --\" < :PG_VALOR_PESQUISA"),
              lookupsql::whereLine(d, "x\" OR 1=1 --", less, CaseMode::AsTyped));
}

TEST(LookupStatement, WhereAndOrderByLinesReplaceTheirPredecessors)
{
    // The order field is trimmed before it is quoted; with its blanks left in, the quoted name
    // would match no column.
    QStringList lines = lookupsql::wrap(kCaller, "  Descrição ");
    EXPECT_EQ(wrapped({"/* Clausula WHERE */", "/* Clausula ORDER BY */", "ORDER BY \"Descrição\""}), lines);
    // Setting a clause twice leaves one line of it: "WHERE a" gives way to "WHERE b", and the
    // repeated ORDER BY appears once. The result is the three wrapping lines, two markers and two
    // clauses, 7 in all, however often the user searches or sorts.
    lines = lookupsql::withWhere(lines, "WHERE a");
    lines = lookupsql::withWhere(lines, "WHERE b");
    lines = lookupsql::withOrderBy(lines, "Código");
    lines = lookupsql::withOrderBy(lines, "Código");
    EXPECT_EQ(wrapped({"/* Clausula WHERE */", "WHERE b", "/* Clausula ORDER BY */", "ORDER BY \"Código\""}), lines);
}

// The operator list shows every operator word whole, in the style and font
// it is drawn with, and the search field starts after it.
TEST(LookupPanel, OperatorListsShowTheirWordsWhole)
{
    testsupport::TestDatabase db;
    TF_PesquisaGlobal5 five;
    TF_PesquisaGlobal2 two;
    for (ColumnLookupDialog* dlg : std::initializer_list<ColumnLookupDialog*>{&five, &two}) {
        SCOPED_TRACE(dlg->objectName().toStdString());
        QComboBox* box = dlg->ComboBox2;
        QStyleOptionComboBox option;
        option.initFrom(box);
        option.rect = QRect(QPoint(0, 0), box->size());
        // Asks the style for the part of the box left to the text once frame and arrow are taken
        // off. Comparing the words with the full width of the box would pass even where the arrow
        // covers their last letters.
        const QRect field = box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box);
        for (int i = 0; i < box->count(); ++i)
            EXPECT_GE(field.width(), box->fontMetrics().horizontalAdvance(box->itemText(i))) << box->itemText(i).toStdString();
        // right() of a QRect is the last pixel inside it, x + width - 1, so a strictly greater x
        // means the two controls do not overlap.
        EXPECT_GT(dlg->Word_Search->x(), box->geometry().right());
        EXPECT_GT(box->x(), dlg->ComboBox1->geometry().right());
        EXPECT_LE(dlg->Word_Search->geometry().right(), dlg->width());
        // Pictures of both dialogs are written when this variable names a folder. Otherwise
        // nothing is saved, and the outcome of the saving has no effect on the test.
        const QString folder = qEnvironmentVariable("RM_SCREENSHOT_DIR");
        if (!folder.isEmpty())
            dlg->grab().save(QDir(folder).filePath(dlg->objectName() + QStringLiteral(".png")));
    }
}

// ---------------------------------------------------------------------------
// TF_PesquisaGlobal5

class PesquisaGlobal5Test : public LookupTest {
protected:
    // Field numbers count from 1: by default the result is "Código" and the search starts on
    // "Descrição". The fixed 1 passed on is the default operator, which in this dialog means
    // "Iniciado", so searches here match the start of a description unless a test changes it.
    QVariant open(const QString& sql = kCaller, int resultField = 1, int defaultField = 2, pgStyle style = pgWordSearch,
                  const QString& orderField = QString())
    {
        return dlg.Open(sql, resultField, defaultField, 1, style, orderField);
    }

    // One dialog serves all the open() calls of a test, which is what lets tests observe the state
    // that carries over from one call to the next.
    TF_PesquisaGlobal5 dlg;
};

TEST_F(PesquisaGlobal5Test, ComponentsAndDefaults)
{
    EXPECT_EQ(QString("F_PesquisaGlobal5"), dlg.objectName());
    EXPECT_EQ(QString("Pesquisa "), dlg.windowTitle());
    EXPECT_EQ(QSize(540, 438), dlg.size());
    EXPECT_EQ(QString("Localiza um registro"), dlg.B_Localiza->toolTip());
    EXPECT_FALSE(dlg.B_Localiza->isEnabled());
    EXPECT_TRUE(dlg.RadioMaiuscula->isChecked());
    // The order of this list matters as well as its words, because callers choose the default
    // operator by its position, with 1 standing for the first entry.
    const QStringList operators = {"Iniciado", "Finalizado", "Contendo", "=", "<", "<=", ">", ">=", "<>"};
    for (int i = 0; i < operators.size(); ++i)
        EXPECT_EQ(operators[i], dlg.ComboBox2->itemText(i));
    // Finding the same object by name proves that the component is a child of the dialog and
    // carries its object name, not merely that the member is set.
    EXPECT_EQ(dlg.Query, dlg.findChild<tdb::Query*>("Query"));
    EXPECT_EQ(dlg.DBGrid1, dlg.findChild<LookupGrid*>("DBGrid1"));
}

TEST_F(PesquisaGlobal5Test, SearchFindingOneRowClosesAndReturnsIt)
{
    struct Case {
        QString typed, bound;
        QVariant code;
    };
    // The value goes to the database as typed; the search key there drops
    // case and accents on both sides.
    const std::vector<Case> cases = {
        {"nov", "nov%", 50}, {"o'b", "o'b%", 60}, {"BUF", "BUF%", 80}, {"100%", "100\\%%", 90}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // Enter in the search field runs the search, and a single match is accepted at once, so no
        // further key is needed. "nov" matches NOVILHA alone and the call returns 50.
        ModalScript script(dlg, [&] {
            typeInto(dlg.Word_Search, c.typed);
            QTest::keyClick(dlg.Word_Search, Qt::Key_Return);
        });
        EXPECT_EQ(c.code, open());
        EXPECT_FALSE(script.leftOpen());
        // Statement and parameters can still be read after the dialog has closed, although the
        // query itself is no longer active. No order field was given, so the ORDER BY marker has
        // no line beneath it.
        EXPECT_EQ(wrapped({"/* Clausula WHERE */", kKeyWhere, "/* Clausula ORDER BY */"}),
                  dlg.Query->sql());
        EXPECT_EQ(QVariant(c.bound), dlg.Query->param(kParam));
        EXPECT_FALSE(dlg.Query->active());
    }
}

TEST_F(PesquisaGlobal5Test, SearchFindingTwoRowsStaysOpenOnTheFirst)
{
    ModalScript script(dlg, [&] {
        typeInto(dlg.Word_Search, "boi");
        QTest::keyClick(dlg.Word_Search, Qt::Key_Return);
        EXPECT_TRUE(dlg.isVisible());
        EXPECT_EQ(QStringList({"20", "30"}), shown(dlg.DBGrid1));
        // recNo() counts from 0 and moves with the grid's current row. After Down it stands on the
        // second match, which is why Enter then returns 30 and not 20.
        EXPECT_EQ(0, dlg.Query->recNo());
        EXPECT_EQ(0, dlg.DBGrid1->currentIndex().row());
        EXPECT_EQ(dlg.DBGrid1, dlg.focusWidget());
        QTest::keyClick(dlg.DBGrid1, Qt::Key_Down);
        QTest::keyClick(dlg.DBGrid1, Qt::Key_Return);
    });
    EXPECT_EQ(QVariant(30), open());
    EXPECT_FALSE(script.leftOpen());
}

TEST_F(PesquisaGlobal5Test, SecondSearchReplacesTheFirst)
{
    ModalScript script(dlg, [&] {
        typeInto(dlg.Word_Search, "boi");
        QTest::mouseClick(dlg.B_Localiza, Qt::LeftButton);
        typeInto(dlg.Word_Search, "vaca");
        QTest::mouseClick(dlg.B_Localiza, Qt::LeftButton);
        // Were the second condition added to the first, no description could begin with both "boi"
        // and "vaca" and the grid would be empty. One WHERE line and the rows 10 and 40 show that
        // it was replaced.
        EXPECT_EQ(wrapped({"/* Clausula WHERE */", kKeyWhere, "/* Clausula ORDER BY */"}),
                  dlg.Query->sql());
        EXPECT_EQ(QStringList({"10", "40"}), shown(dlg.DBGrid1));
    });
    open();
    EXPECT_TRUE(script.leftOpen());
}

TEST_F(PesquisaGlobal5Test, TitleClickKeepsTheFilterAndSearchKeepsTheOrder)
{
    ModalScript script(dlg, [&] {
        // Grid columns count from 0, unlike the field numbers given to Open, so 1 is "Descrição"
        // here. The null description comes first, then "100% NELORE", as digits sort before
        // letters.
        clickTitle(dlg.DBGrid1, 1);
        EXPECT_EQ(QStringList({"70", "90", "30", "20", "80", "50", "60", "10", "40"}), shown(dlg.DBGrid1))
            << "names in Brazilian order: búfala among the B's";
        typeInto(dlg.Word_Search, "boi");
        QTest::keyClick(dlg.Word_Search, Qt::Key_Return);
        EXPECT_EQ(QStringList({"30", "20"}), shown(dlg.DBGrid1)) << "GORDO before MAGRO";
        // Changing the order must keep both the WHERE line and its bound value; otherwise the
        // seven other rows would come back into the grid.
        clickTitle(dlg.DBGrid1, 0);
        EXPECT_EQ(QStringList({"20", "30"}), shown(dlg.DBGrid1));
        clickTitle(dlg.DBGrid1, 0);
        EXPECT_EQ(QStringList({"20", "30"}), shown(dlg.DBGrid1)) << "always ascending";
        EXPECT_EQ(wrapped({"/* Clausula WHERE */", kKeyWhere, "/* Clausula ORDER BY */",
                           "ORDER BY \"Código\""}),
                  dlg.Query->sql());
    });
    open();
    EXPECT_TRUE(script.leftOpen());
}

TEST_F(PesquisaGlobal5Test, OrderFieldOrdersUntilTheFirstTitleClick)
{
    // The caller's own ORDER BY ends up inside the parentheses. It asks for descending codes,
    // which would put 90 first, so the expected rows prove that the outer order decides.
    const QString byCode = QStringLiteral("SELECT codigo AS \"Código\", descricao AS \"Descrição\" FROM especie ORDER BY codigo DESC");
    ModalScript script(dlg, [&] {
        EXPECT_EQ(QString("ORDER BY \"Descrição\""), dlg.Query->sql().last());
        EXPECT_EQ(QString("70"), shown(dlg.DBGrid1).first()) << "null first";
        // The opening order places the lower-case "búfala" after VACA LEITEIRA, since a plain
        // character comparison ranks small letters above capitals. Clicking the title of the same
        // column lists it among the B's instead, so the two orders are not interchangeable.
        EXPECT_EQ(QString("80"), shown(dlg.DBGrid1).last());
        clickTitle(dlg.DBGrid1, 0);
        EXPECT_EQ(QString("ORDER BY \"Código\""), dlg.Query->sql().last());
        EXPECT_EQ(QString("10"), shown(dlg.DBGrid1).first());
    });
    open(byCode, 1, 2, pgWordSearch, " Descrição ");
}

TEST_F(PesquisaGlobal5Test, EveryWayOfCancellingReturnsNullEvenWithARowCurrent)
{
    const std::vector<std::pair<const char*, std::function<void()>>> cancels = {
        {"button", [&] { QTest::mouseClick(dlg.B_Cancela, Qt::LeftButton); }},
        {"Esc in grid", [&] { QTest::keyClick(dlg.DBGrid1, Qt::Key_Escape); }},
        {"Esc in search field", [&] { QTest::keyClick(dlg.Word_Search, Qt::Key_Escape); }},
        {"close box", [&] { dlg.close(); }},
    };
    for (const auto& [name, cancel] : cancels) {
        SCOPED_TRACE(name);
        ModalScript script(dlg, [&] {
            // Makes the third row current before cancelling. A null result then comes from the
            // cancel itself and not from a lack of anything to return.
            dlg.DBGrid1->setCurrentIndex(dlg.DBGrid1->model()->index(2, 1));
            EXPECT_EQ(2, dlg.Query->recNo());
            cancel();
        });
        EXPECT_TRUE(open().isNull());
        EXPECT_FALSE(script.leftOpen());
    }
}

TEST_F(PesquisaGlobal5Test, AcceptingFollowsTheRowTheUserPicks)
{
    ModalScript dclick(dlg, [&] {
        // visualRect() gives viewport coordinates, so the mouse events have to go to the viewport
        // and not to the grid. Row 3 counted from 0 is the fourth row, code 40.
        const QRect cell = dlg.DBGrid1->visualRect(dlg.DBGrid1->model()->index(3, 1));
        doubleClick(dlg.DBGrid1->viewport(), cell.center());
    });
    EXPECT_EQ(QVariant(40), open());
    EXPECT_FALSE(dclick.leftOpen());

    // Created after the first open() has returned; made earlier, its timer would fire inside the
    // first modal loop as well. A search without matches leaves the dialog open, and OK on the
    // empty grid closes it with a null result.
    ModalScript empty(dlg, [&] {
        typeInto(dlg.Word_Search, "zzz");
        QTest::keyClick(dlg.Word_Search, Qt::Key_F3);
        EXPECT_EQ(0, dlg.DBGrid1->model()->rowCount());
        EXPECT_TRUE(dlg.isVisible());
        QTest::mouseClick(dlg.B_OK, Qt::LeftButton);
    });
    EXPECT_TRUE(open().isNull()) << "accepting an empty grid";
    EXPECT_FALSE(empty.leftOpen());
}

TEST_F(PesquisaGlobal5Test, EnterInTheOperatorListAccepts)
{
    ModalScript script(dlg, [&] {
        dlg.Word_Search->setText("boi");
        // Enter on this list takes the current row and ignores the text waiting in the search
        // field, hence 10. In TF_PesquisaGlobal2 the same key runs the search.
        QTest::keyClick(dlg.ComboBox2, Qt::Key_Return);
    });
    EXPECT_EQ(QVariant(10), open()) << "the current row, unfiltered";
    EXPECT_FALSE(script.leftOpen());
}

TEST_F(PesquisaGlobal5Test, RowIdIsNeitherOfferedNorShownButCanBeReturned)
{
    // Three numberings meet here. Open counts the statement's fields from 1 with RowId included,
    // the column list leaves RowId out, and the grid hides it without renumbering. Default field 3
    // is thus the second entry of the list and grid column 2.
    const QString sql = QStringLiteral("SELECT codigo AS \"Código\", rowid AS \"RowId\", descricao AS \"Descrição\" FROM especie");
    ModalScript script(dlg, [&] {
        EXPECT_EQ(QStringList({"Código", "Descrição"}),
                  QStringList({dlg.ComboBox1->itemText(0), dlg.ComboBox1->itemText(1)}));
        EXPECT_EQ(2, dlg.ComboBox1->count());
        EXPECT_EQ(QString("Descrição"), dlg.ComboBox1->currentText()) << "default counts the RowId column";
        EXPECT_TRUE(dlg.DBGrid1->isColumnHidden(1));
        EXPECT_FALSE(dlg.DBGrid1->isColumnHidden(2));
        typeInto(dlg.Word_Search, "vaca l");
        QTest::keyClick(dlg.Word_Search, Qt::Key_Return);
        EXPECT_TRUE(dlg.DBGrid1->isColumnHidden(1)) << "still hidden after the search";
    });
    // "vaca l" matches VACA LEITEIRA alone, so the dialog closes by itself and returns field 2,
    // the row's rowid. It was the fourth row inserted, hence 4 and not its code 40.
    EXPECT_EQ(QVariant(4), open(sql, 2, 3));
}

TEST_F(PesquisaGlobal5Test, WithoutTheSearchPanelOnlyBrowsing)
{
    ModalScript script(dlg, [&] {
        EXPECT_EQ(0, dlg.Tag);
        EXPECT_TRUE(dlg.Panel1->isHidden());
        EXPECT_TRUE(dlg.B_Localiza->isHidden());
        EXPECT_EQ(dlg.DBGrid1, dlg.focusWidget());
        QTest::keyClick(dlg.DBGrid1, Qt::Key_F3);
        // Five lines are the three that wrap the caller's statement plus the two markers; a search
        // would have added a sixth.
        EXPECT_EQ(5, dlg.Query->sql().size()) << "F3 is off: no WHERE line";
        QTest::keyClick(dlg.DBGrid1, Qt::Key_Down);
        QTest::keyClick(dlg.DBGrid1, Qt::Key_Return);
    });
    // Result field 2 returns the description, and one Down from the first row leads to code 20,
    // BOI MAGRO.
    EXPECT_EQ(QVariant("BOI MAGRO"), open(kCaller, 2, 2, pgSingle));
    EXPECT_FALSE(script.leftOpen());
}

TEST_F(PesquisaGlobal5Test, SearchTextAndCaseModeSurviveToTheNextCall)
{
    ModalScript first(dlg, [&] {
        EXPECT_EQ(1, dlg.Tag);
        typeInto(dlg.Word_Search, "BOI");
        EXPECT_TRUE(dlg.B_Localiza->isEnabled());
        QTest::mouseClick(dlg.RadioMinuscula, Qt::LeftButton);
        QTest::mouseClick(dlg.B_Cancela, Qt::LeftButton);
    });
    open();
    ModalScript second(dlg, [&] {
        // The remembered text comes back fully selected, so it can be reused with Enter or
        // overwritten by simply typing.
        EXPECT_EQ(QString("BOI"), dlg.Word_Search->selectedText());
        EXPECT_EQ(dlg.Word_Search, dlg.focusWidget());
        EXPECT_TRUE(dlg.RadioMinuscula->isChecked());
        EXPECT_TRUE(dlg.B_Localiza->isEnabled());
        // What carries over is the text and the case mode, not the filter: the statement is built
        // anew on opening and the grid shows all rows until a search runs.
        EXPECT_EQ(5, dlg.Query->sql().size()) << "the statement starts afresh";
        QTest::keyClick(dlg.Word_Search, Qt::Key_Return);
        EXPECT_EQ(kKeyWhere, dlg.Query->sql().at(4));
        EXPECT_EQ(QVariant("BOI%"), dlg.Query->param(kParam)) << "the database drops case and accents";
        // With an empty field "Iniciado" binds a lone "%", which matches any description that is
        // not null. The disabled button does not hold back F3.
        dlg.Word_Search->clear();
        EXPECT_FALSE(dlg.B_Localiza->isEnabled());
        QTest::keyClick(dlg.Word_Search, Qt::Key_F3);
        EXPECT_EQ(kNonNull, shown(dlg.DBGrid1)) << "F3 searches whatever the button's state";
    });
    open();
    EXPECT_TRUE(second.leftOpen());
}

// A search typed for one list means nothing for the next, unrelated one: both
// column-search dialogs start another list with an empty field, and offer the
// text again only when the same list comes back.
TEST_F(PesquisaGlobal5Test, AnotherListStartsWithAnEmptySearch)
{
    const QString other = "SELECT codigo AS \"Código\", descricao AS \"Município\" FROM especie WHERE codigo > 40";
    struct Step {
        QString sql;
        QString offered;
    };
    // One list is remembered, the last one opened. The fifth step returns to kCaller but finds the
    // field empty because another list came between. Cancelling does not discard the text, as the
    // second and fourth steps show.
    const std::vector<Step> steps = {{kCaller, ""}, {kCaller, "BOI"}, {other, ""}, {other, "BOI"}, {kCaller, ""}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.sql.toStdString());
        ModalScript script(dlg, [&] {
            EXPECT_EQ(step.offered, dlg.Word_Search->text());
            EXPECT_EQ(!step.offered.isEmpty(), dlg.B_Localiza->isEnabled());
            typeInto(dlg.Word_Search, "BOI");
            QTest::mouseClick(dlg.RadioMinuscula, Qt::LeftButton);
            QTest::mouseClick(dlg.B_Cancela, Qt::LeftButton);
        });
        open(step.sql);
        EXPECT_TRUE(dlg.RadioMinuscula->isChecked()) << "the case mode stays whatever the list";
    }
}

TEST_F(PesquisaGlobal5Test, DatabaseErrorInSearchOrTitleClickLeavesTheDialogUsable)
{
    ModalScript script(dlg, [&] {
        // Renaming the table while the dialog is open makes the next statement fail in the
        // database, which tests the error path without a broken statement from the caller.
        db.exec("ALTER TABLE especie RENAME TO especie_fora");
        typeInto(dlg.Word_Search, "boi");
        QTest::keyClick(dlg.Word_Search, Qt::Key_Return);
        clickTitle(dlg.DBGrid1, 1);
        // One message for the search and one for the title click. The count is asserted because
        // the lines below index into the list.
        ASSERT_EQ(2u, messages().size());
        EXPECT_EQ(tapp::MsgType::Error, messages()[0].type);
        EXPECT_TRUE(messages()[0].text.contains("especie")) << messages()[0].text.toStdString();
        EXPECT_TRUE(dlg.isVisible());
        EXPECT_FALSE(dlg.Query->active());
        EXPECT_EQ(0, dlg.DBGrid1->model()->rowCount());
        // A cursor changed for the duration of the query has to be restored on the failing path
        // too, or the whole application would keep it.
        EXPECT_EQ(nullptr, QApplication::overrideCursor());

        db.exec("ALTER TABLE especie_fora RENAME TO especie");
        QTest::keyClick(dlg.Word_Search, Qt::Key_Return);
        // The failed click had already changed the statement's order, and that change stays. Once
        // the table is back, the search for "boi" therefore gives GORDO before MAGRO, 30 before
        // 20.
        EXPECT_EQ(QStringList({"30", "20"}), shown(dlg.DBGrid1)) << "rebuilt with the order of the failed click";
    });
    open();
    EXPECT_TRUE(script.leftOpen());
}

TEST_F(PesquisaGlobal5Test, FailingStatementThrowsBeforeShowing)
{
    // The error goes to the caller as an exception, not to the user as a message. No script is
    // needed, because the modal loop is not reached; the absence of a Modal entry in the history
    // confirms it.
    EXPECT_THROW(open("SELECT * FROM nao_existe"), tdb::DatabaseError);
    for (const DialogRequest& r : tapp::Dialogs::instance().history())
        EXPECT_NE(DialogRequest::Modal, r.kind);
    EXPECT_FALSE(dlg.Query->active());
}

// ---------------------------------------------------------------------------
// TF_PesquisaGlobal2

class PesquisaGlobal2Test : public LookupTest {
protected:
    // Field numbers count from 1 as in the other fixture, but the default operator is a parameter,
    // and 1 selects "Contendo" in this dialog.
    QVariant open(const QString& sql = kCaller, int resultField = 1, int defaultField = 2, int defaultOperator = 1,
                  pgStyle style = pgWordSearch)
    {
        return dlg.Open(sql, resultField, defaultField, defaultOperator, style);
    }

    // The rows a search with these settings leaves in the grid.
    QStringList search(int column, QRadioButton* mode, const QString& operatorWord, const QString& value)
    {
        // Positions in the column list count from 0, one less than the field numbers taken by
        // Open. Column, operator, mode and text are set before the click, since the search takes
        // all four as they stand at that moment.
        dlg.ComboBox1->setCurrentIndex(column);
        // On a list that cannot be edited, setCurrentText selects the matching entry and leaves
        // the selection alone if there is none. A misspelt word in a table of cases would silently
        // repeat the previous operator.
        dlg.ComboBox2->setCurrentText(operatorWord);
        QTest::mouseClick(mode, Qt::LeftButton);
        dlg.Word_Search->setText(value);
        QTest::mouseClick(dlg.B_Pesquisa, Qt::LeftButton);
        return shown(dlg.DBGrid1);
    }

    TF_PesquisaGlobal2 dlg;
};

TEST_F(PesquisaGlobal2Test, ComponentsAndDefaults)
{
    EXPECT_EQ(QString("F_PesquisaGlobal2"), dlg.objectName());
    EXPECT_EQ(QSize(705, 440), dlg.size());
    // Enabled with nothing typed, unlike B_Localiza in TF_PesquisaGlobal5. An empty search is
    // allowed here and lists the rows whose searched column is not null.
    EXPECT_TRUE(dlg.B_Pesquisa->isEnabled());
    EXPECT_EQ(nullptr, dlg.findChild<QToolButton*>("B_Localiza"));
    EXPECT_TRUE(dlg.ComboBox2->font().bold());
    // As a child of the panel the button disappears with it when the dialog is opened for browsing
    // alone.
    EXPECT_EQ(dlg.Panel1, dlg.B_Pesquisa->parentWidget());
}

TEST_F(PesquisaGlobal2Test, DefaultOperatorOneIsContendoWhereTheOtherDialogSaysIniciado)
{
    TF_PesquisaGlobal5 other;
    QString here, there;
    // The script only reads the list and leaves the dialog open, so ModalScript cancels it and the
    // second dialog can be opened in turn.
    ModalScript a(dlg, [&] { here = dlg.ComboBox2->currentText(); });
    open();
    ModalScript b(other, [&] { there = other.ComboBox2->currentText(); });
    other.Open(kCaller, 1, 2, 1, pgWordSearch, QString());
    EXPECT_EQ(QString("Contendo"), here);
    EXPECT_EQ(QString("Iniciado"), there);
}

TEST_F(PesquisaGlobal2Test, SearchesByColumnOperatorAndCaseMode)
{
    struct Case {
        int column;
        QRadioButton* mode;
        QString operatorWord, value;
        QStringList codes;
    };
    // The case modes show in the two "=" rows: the exact mode finds VACA but nothing for "vaca".
    // For ">=" the keys are compared, so "v" becomes V and admits VACA and VACA LEITEIRA, while
    // búfala sorts below it. Empty text gives "%" or "%%", which drops just the null.
    const std::vector<Case> cases = {
        {1, dlg.RadioMaiuscula, "Iniciado", "boi", {"20", "30"}},
        {1, dlg.RadioMinuscula, "Iniciado", "BOI", {"20", "30"}},
        {1, dlg.RadioMaiuscula, "Finalizado", "gordo ", {"30"}},
        {1, dlg.RadioMaiuscula, "Contendo", "vaca", {"10", "40"}},
        {1, dlg.RadioIdentico, "=", "VACA", {"10"}},
        {1, dlg.RadioIdentico, "=", "vaca", {}},
        {1, dlg.RadioMaiuscula, ">=", "v", {"10", "40"}},
        {0, dlg.RadioMaiuscula, "=", "50", {"50"}},
        {1, dlg.RadioMaiuscula, "Iniciado", "", kNonNull},
        {1, dlg.RadioMaiuscula, "Contendo", "", kNonNull},
        {1, dlg.RadioMaiuscula, "Finalizado", "", kNonNull},
    };
    ModalScript script(dlg, [&] {
        for (const Case& c : cases) {
            SCOPED_TRACE((c.operatorWord + " '" + c.value + "' " + c.mode->objectName()).toStdString());
            EXPECT_EQ(c.codes, search(c.column, c.mode, c.operatorWord, c.value));
            EXPECT_TRUE(dlg.isVisible()) << "a single row is never taken on its own";
        }
        EXPECT_TRUE(messages().empty());
    });
    open();
    EXPECT_TRUE(script.leftOpen());
}

TEST_F(PesquisaGlobal2Test, OddValuesAreBoundNeverSpliced)
{
    struct Case {
        const char* name;
        QString value;
        QStringList codes;
    };
    // Each case uses "Contendo", so a typed "%" is bound as %\%% and finds the one description
    // that contains a percent sign, code 90. The closing search for "boi" shows that the table and
    // the dialog still work after the values before it.
    const std::vector<Case> cases = {
        {"quote", "O'Brien", {"60"}},
        // Typed wildcards and the escape character stand for themselves.
        {"percent", "%", {"90"}},
        {"underscore", "_", {}},
        {"percent inside", "0%", {"90"}},
        {"backslash", "\\", {}},
        {"trailing backslash", "100\\", {}},
        {"or true", "' OR 1=1 --", {}},
        {"double quote", "\" OR \"\"=\"", {}},
        {"statement", "'; DROP TABLE especie; --", {}},
        {"parameter", ":PG_VALOR_PESQUISA", {}},
        {"10000 characters", QString(10000, 'x'), {}},
        {"after all that", "boi", {"20", "30"}},
    };
    ModalScript script(dlg, [&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            EXPECT_EQ(c.codes, search(1, dlg.RadioMaiuscula, "Contendo", c.value));
            EXPECT_TRUE(dlg.Query->active());
        }
        EXPECT_TRUE(messages().empty());
    });
    open();
}

TEST_F(PesquisaGlobal2Test, EnterInTheSearchPanelSearchesAndMovesToTheGrid)
{
    ModalScript script(dlg, [&] {
        EXPECT_EQ(dlg.Word_Search, dlg.focusWidget());
        dlg.Word_Search->setText("nov");
        // Enter on a control of the search panel searches instead of accepting, and a single match
        // does not close the dialog. Focus moves to the grid, so the next Enter there accepts.
        QTest::keyClick(dlg.ComboBox2, Qt::Key_Return);
        EXPECT_EQ(QStringList({"50"}), shown(dlg.DBGrid1)) << "one row, still open";
        EXPECT_TRUE(dlg.isVisible());
        EXPECT_EQ(dlg.DBGrid1, dlg.focusWidget());
        dlg.Word_Search->setText("vaca");
        QTest::mouseClick(dlg.RadioIdentico, Qt::LeftButton);
        QTest::keyClick(dlg.RadioIdentico, Qt::Key_Return);
        // Index 4 is the place of the WHERE line. The exact mode compares the column itself, yet
        // the value is bound the same way, as "%vaca%".
        EXPECT_EQ(kExactWhere, dlg.Query->sql().at(4)) << "Enter on a case option searches too";
        EXPECT_EQ(QVariant("%vaca%"), dlg.Query->param(kParam));
        dlg.RadioMaiuscula->setChecked(true);
        QTest::keyClick(dlg.Word_Search, Qt::Key_Return);
        EXPECT_EQ(QStringList({"10", "40"}), shown(dlg.DBGrid1));
        QTest::keyClick(dlg.DBGrid1, Qt::Key_Down);
        QTest::keyClick(dlg.DBGrid1, Qt::Key_Return);
    });
    EXPECT_EQ(QVariant(40), open());
    EXPECT_FALSE(script.leftOpen());
}

TEST_F(PesquisaGlobal2Test, AnotherListStartsWithAnEmptySearch)
{
    // This list has one column while open() still asks for default field 2, so a default beyond
    // the last column must not make the call fail.
    const QString other = "SELECT descricao AS \"Descrição\" FROM especie";
    const std::vector<std::pair<QString, QString>> steps = {{kCaller, ""}, {kCaller, "vaca"}, {other, ""}};
    for (const auto& [sql, offered] : steps) {
        SCOPED_TRACE(sql.toStdString());
        ModalScript script(dlg, [&] {
            EXPECT_EQ(offered, dlg.Word_Search->text());
            // No search is run. Text merely standing in the field when the dialog is cancelled is
            // enough to be offered again for the same list.
            dlg.Word_Search->setText("vaca");
        });
        open(sql);
    }
}

TEST_F(PesquisaGlobal2Test, RowIdIsOfferedAndShown)
{
    const QString sql = QStringLiteral("SELECT rowid AS ROWID, codigo AS \"Código\" FROM especie");
    ModalScript script(dlg, [&] {
        EXPECT_EQ(2, dlg.ComboBox1->count());
        // The row id counts as an ordinary column here: default field 1 selects it and the grid
        // shows it, whereas TF_PesquisaGlobal5 leaves it out of both.
        EXPECT_EQ(QString("ROWID"), dlg.ComboBox1->currentText());
        EXPECT_FALSE(dlg.DBGrid1->isColumnHidden(0));
        clickTitle(dlg.DBGrid1, 1);
        EXPECT_EQ(QString("ORDER BY \"Código\""), dlg.Query->sql().last());
        QTest::mouseClick(dlg.B_OK, Qt::LeftButton);
    });
    EXPECT_EQ(QVariant(10), open(sql, 2, 1));
}

TEST_F(PesquisaGlobal2Test, WithoutTheSearchPanelF3DoesNothing)
{
    ModalScript script(dlg, [&] {
        EXPECT_TRUE(dlg.Panel1->isHidden());
        EXPECT_EQ(dlg.DBGrid1, dlg.focusWidget());
        QTest::keyClick(dlg.DBGrid1, Qt::Key_F3);
        EXPECT_EQ(5, dlg.Query->sql().size());
        QTest::keyClick(dlg.DBGrid1, Qt::Key_Escape);
    });
    EXPECT_TRUE(open(kCaller, 1, 2, 1, pgSingle).isNull());
    EXPECT_FALSE(script.leftOpen());
}

// ---------------------------------------------------------------------------
// The title-click sort of TF_PesquisaGlobal

TEST(GridTitleSort, RebuildsTheStatementFromItsFirstWhereAndOrderBy)
{
    struct Case {
        const char* name;
        QString text, field, rebuilt;
    };
    // The sort direction is kept in the statement text itself. A text ending in ASC for the
    // clicked column comes back with DESC and the reverse, while another column starts with ASC.
    const QString asc = " ASC /* ORDER ASC */";
    const QString desc = " DESC /* ORDER DESC */";
    // In "where and order" the old tail "ORDER BY b" is cut off, both keywords are rewritten in
    // lower case and the quoted column is appended with ASC. The added blanks, as in the two
    // spaces before "where", are part of the expected text, and a final line break is dropped.
    const std::vector<Case> cases = {
        {"neither", "select * from t\n", "A", "select * from t\n order by \"A\"" + asc},
        {"where", "select * from t\nwhere a = :x\n", "A", "select * from t\n where a = :x order by \"A\"" + asc},
        {"where and order", "select * from t WHERE a = 1 ORDER BY b\n", "B",
         "select * from t  where a = 1 order by \"B\"" + asc},
        {"ascending turns descending", "select * from t where a = 1 order by \"B\"" + asc + "\n", "B",
         "select * from t  where a = 1 order by \"B\"" + desc},
        {"descending turns ascending", "select * from t order by \"B\"" + desc + "\n", "B",
         "select * from t  order by \"B\"" + asc},
        {"other column ascending", "select * from t order by \"B\"" + asc + "\n", "C",
         "select * from t  order by \"C\"" + asc},
        {"order by of exactly that column goes", "select * from t order by \"B\"\n", "B", "select * from t "},
        {"order by before where", "select * from (select a from t order by a) x where a > 1\n", "A",
         "select * from (select a from t order by a) x  order by \"A\"" + asc},
        {"where inside a word", "select nowhere from t\n", "A", "select no where from t order by \"A\"" + asc},
        {"quote in the name", "select * from t\n", "a\"b", "select * from t\n order by \"a\"\"b\"" + asc},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.rebuilt, gridsort::sortedText(c.text, c.field));
    }
}

// ---------------------------------------------------------------------------
// TF_PesquisaGlobal

class PesquisaGlobalTest : public LookupTest {
protected:
    PesquisaGlobalTest()
    {
        // This dialog takes its statement through its Query instead of as arguments to Open. The
        // filter compares Upper(descricao), so the value bound to WordSearch has to be in upper
        // case to match.
        dlg.Query->setSql(QStringList{"SELECT codigo AS \"Código\", descricao AS \"Descrição\"", "FROM especie",
                                      "WHERE Upper(descricao) LIKE :WordSearch"});
        dlg.WordSearch = true;
        dlg.ResultField = 1;
    }

    TF_PesquisaGlobal dlg;
};

TEST_F(PesquisaGlobalTest, ComponentsAndDefaults)
{
    EXPECT_EQ(QString("F_PesquisaGlobal"), dlg.objectName());
    EXPECT_EQ(QSize(426, 336), dlg.size());
    EXPECT_TRUE(dlg.RadioButton1->isChecked());
    EXPECT_EQ(QString("Considera o início do campo para executar a pesquisa"), dlg.RadioButton2->toolTip());
    EXPECT_EQ(QString("Modo de Pesquisa:"), dlg.Label1->text());
}

TEST_F(PesquisaGlobalTest, ShowingEmptiesTheFieldAndMatchesEveryNonNullRow)
{
    // Unlike the other two dialogs, this one does not offer earlier text again. The emptied field
    // in the default mode gives the pattern "%%", which runs on showing and leaves out the null
    // description.
    dlg.Word_Search->setText("left over");
    ModalScript script(dlg, [&] {
        EXPECT_TRUE(dlg.Word_Search->text().isEmpty());
        EXPECT_EQ(dlg.Word_Search, dlg.focusWidget());
        EXPECT_EQ(QVariant("%%"), dlg.Query->param("WordSearch"));
        EXPECT_EQ(kNonNull, shown(dlg.DBGrid1));
    });
    EXPECT_TRUE(dlg.Open().isNull());
    EXPECT_FALSE(dlg.Query->active());
}

TEST_F(PesquisaGlobalTest, SearchModesBuildUpperCasePatterns)
{
    struct Case {
        QRadioButton* mode;
        QString typed, pattern;
        QStringList codes;
    };
    // The three buttons stand for contains, begins with and ends with, in that order. The text is
    // trimmed and put in upper case before the percent signs are added: " vaca " becomes %VACA%.
    // The other dialogs bind the text in the case typed and leave case to the database.
    const std::vector<Case> cases = {
        {dlg.RadioButton1, " vaca ", "%VACA%", {"10", "40"}},
        {dlg.RadioButton2, "boi", "BOI%", {"20", "30"}},
        {dlg.RadioButton3, "gordo", "%GORDO", {"30"}},
        {dlg.RadioButton1, "o'brien", "%O'BRIEN%", {"60"}},
        {dlg.RadioButton1, "' or 1=1 --", "%' OR 1=1 --%", {}},
    };
    ModalScript script(dlg, [&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.typed.toStdString());
            QTest::mouseClick(c.mode, Qt::LeftButton);
            typeInto(dlg.Word_Search, c.typed);
            QTest::mouseClick(dlg.B_Pesquisa, Qt::LeftButton);
            EXPECT_EQ(QVariant(c.pattern), dlg.Query->param("WordSearch"));
            EXPECT_EQ(c.codes, shown(dlg.DBGrid1));
        }
    });
    dlg.Open();
}

TEST_F(PesquisaGlobalTest, KeysActThroughTheGridAndTheSearchPanel)
{
    ModalScript script(dlg, [&] {
        dlg.Word_Search->setText("boi");
        QTest::keyClick(dlg.Word_Search, Qt::Key_Return);
        EXPECT_EQ(QStringList({"20", "30"}), shown(dlg.DBGrid1));
        EXPECT_EQ(dlg.DBGrid1, dlg.focusWidget());
        dlg.Word_Search->setText("vaca");
        // F3 pressed in the grid searches with the text in the panel, so the user need not return
        // to the field. Down then leads to the second match, code 40.
        QTest::keyClick(dlg.DBGrid1, Qt::Key_F3);
        EXPECT_EQ(QStringList({"10", "40"}), shown(dlg.DBGrid1));
        QTest::keyClick(dlg.DBGrid1, Qt::Key_Down);
        QTest::keyClick(dlg.DBGrid1, Qt::Key_Return);
    });
    // ResultField has to be set before Open, which returns that field of the accepted row; 2 is
    // the description.
    dlg.ResultField = 2;
    EXPECT_EQ(QVariant("VACA LEITEIRA"), dlg.Open());
    EXPECT_FALSE(script.leftOpen());
}

TEST_F(PesquisaGlobalTest, GetResultsHoldsTheLastAcceptedRow)
{
    ModalScript accepted(dlg, [&] {
        dlg.DBGrid1->setCurrentIndex(dlg.DBGrid1->model()->index(2, 0));
        QTest::mouseClick(dlg.B_OK, Qt::LeftButton);
    });
    EXPECT_EQ(QVariant(30), dlg.Open());
    ModalScript cancelled(dlg, [&] { QTest::keyClick(dlg.DBGrid1, Qt::Key_Escape); });
    EXPECT_TRUE(dlg.Open().isNull());
    EXPECT_FALSE(cancelled.leftOpen());
    // Cancelling the second call does not clear the row accepted by the first, so its values
    // remain available. Fields count from 1, and with two columns both 0 and 3 give a null value
    // instead of an error.
    EXPECT_EQ(QVariant(30), dlg.GetResults(1));
    EXPECT_EQ(QVariant("BOI GORDO"), dlg.GetResults(2));
    EXPECT_TRUE(dlg.GetResults(0).isNull());
    EXPECT_TRUE(dlg.GetResults(3).isNull());
}

TEST_F(PesquisaGlobalTest, ThreeClicksOnOneTitleGoAscendingDescendingAscending)
{
    ModalScript script(dlg, [&] {
        typeInto(dlg.Word_Search, "a");
        QTest::mouseClick(dlg.B_Pesquisa, Qt::LeftButton);
        // The codes whose description contains an A: VACA, BOI MAGRO, VACA LEITEIRA, NOVILHA and
        // búfala. BOI GORDO, O'BRIEN and 100% NELORE have none, and the null is excluded.
        const QStringList filtered = {"10", "20", "40", "50", "80"};
        ASSERT_EQ(filtered, shown(dlg.DBGrid1));
        QStringList reversed = filtered;
        std::reverse(reversed.begin(), reversed.end());
        const std::vector<std::pair<QString, QStringList>> clicks = {
            {" ASC /* ORDER ASC */", filtered}, {" DESC /* ORDER DESC */", reversed}, {" ASC /* ORDER ASC */", filtered}};
        for (const auto& [direction, codes] : clicks) {
            clickTitle(dlg.DBGrid1, 0);
            // The rebuild joins the three lines set by the fixture into one. The parameter must
            // keep both its name and its value, or the sorted grid would lose the filter.
            ASSERT_EQ(1, dlg.Query->sql().size());
            EXPECT_TRUE(dlg.Query->sql().first().endsWith("order by \"Código\"" + direction)) << dlg.Query->sqlText().toStdString();
            EXPECT_EQ(codes, shown(dlg.DBGrid1));
            EXPECT_EQ(QStringList({"WordSearch"}), dlg.Query->paramNames());
            EXPECT_EQ(QVariant("%A%"), dlg.Query->param("WordSearch"));
        }
        EXPECT_TRUE(messages().empty());
    });
    dlg.Open();
}

TEST_F(PesquisaGlobalTest, RejectedRebuildSaysSoAndRestoresTheStatement)
{
    struct Case {
        const char* name;
        QStringList statement;
    };
    const std::vector<Case> cases = {
        // The first "where" stands inside an alias; the rebuilt text is no SQL.
        {"where inside a word",
         {"SELECT codigo AS \"Código\", descricao AS somewhere FROM especie", "WHERE Upper(descricao) LIKE :WordSearch"}},
        // The first "order by" precedes the filter, which the rebuilt text
        // would drop together with its parameter.
        {"parameter lost",
         {"SELECT * FROM (SELECT codigo AS \"Código\", descricao FROM especie ORDER BY codigo)",
          "WHERE Upper(descricao) LIKE :WordSearch"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The history outlasts one pass of the loop, and messages() is expected to hold exactly
        // one entry for this statement.
        tapp::Dialogs::instance().clearHistory();
        dlg.Query->setSql(c.statement);
        ModalScript script(dlg, [&] {
            typeInto(dlg.Word_Search, "boi");
            QTest::mouseClick(dlg.B_Pesquisa, Qt::LeftButton);
            clickTitle(dlg.DBGrid1, 0);
            ASSERT_EQ(1u, messages().size());
            EXPECT_EQ(QString("Erro no filtro!"), messages()[0].text);
            EXPECT_EQ(tapp::MsgType::Error, messages()[0].type);
            EXPECT_EQ(tapp::MsgButtons(tapp::mbOK), messages()[0].buttons);
            // After a rejected rebuild the statement returns with its original division into
            // lines, the query is open again and the bound pattern is in place. The user sees the
            // message over the same two rows as before the click.
            EXPECT_EQ(c.statement, dlg.Query->sql());
            EXPECT_TRUE(dlg.Query->active());
            EXPECT_EQ(QVariant("%BOI%"), dlg.Query->param("WordSearch"));
            EXPECT_EQ(QStringList({"20", "30"}), shown(dlg.DBGrid1));
        });
        dlg.Open();
        EXPECT_TRUE(script.leftOpen());
    }
}

TEST_F(PesquisaGlobalTest, WithoutWordSearchThePanelHidesAndTheParameterIsLeftAlone)
{
    dlg.WordSearch = false;
    dlg.Query->setSql(QStringLiteral("SELECT codigo FROM especie WHERE codigo > :minimo"));
    // The parameter belongs to the caller. With the panel hidden neither showing the dialog nor F3
    // sets a search value, so 45 stays bound and the grid holds 50 to 90, including 70, since the
    // null description is not filtered here.
    dlg.Query->setParam("minimo", 45);
    ModalScript script(dlg, [&] {
        EXPECT_TRUE(dlg.Panel1->isHidden());
        QTest::keyClick(dlg.DBGrid1, Qt::Key_F3);
        EXPECT_EQ(QStringList({"50", "60", "70", "80", "90"}), shown(dlg.DBGrid1));
        QTest::keyClick(dlg.DBGrid1, Qt::Key_Return);
    });
    EXPECT_EQ(QVariant(50), dlg.Open());
    EXPECT_TRUE(messages().empty());
}

TEST_F(PesquisaGlobalTest, StatementWithoutTheSearchParameterReportsIt)
{
    dlg.Query->setSql(QStringLiteral("SELECT codigo FROM especie"));
    ModalScript script(dlg, [&] {
        // WordSearch is still true from the fixture, so showing the dialog tries to set a
        // parameter this statement lacks. The message is already there when the steps begin, and
        // the dialog stays open until it is cancelled.
        ASSERT_EQ(1u, messages().size());
        EXPECT_TRUE(messages()[0].text.contains("Parameter 'WordSearch' not found")) << messages()[0].text.toStdString();
        EXPECT_TRUE(dlg.isVisible());
        QTest::mouseClick(dlg.B_Cancela, Qt::LeftButton);
    });
    EXPECT_TRUE(dlg.Open().isNull());
}

} // namespace
