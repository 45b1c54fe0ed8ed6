/*
 * Runs a modal search over a query that the caller has prepared. Showing the dialog resets the
 * search field and opens the query; the button, the menu commands and the panel then run it again
 * with a new pattern. The caller sets the statement, WordSearch and ResultField before Open,
 * because the show event already uses the first two. On acceptance Open copies the current row,
 * which outlives the query's result.
 */
#include "lookup/C_PesquisaGlobal.h"

#include "lookup/GridTitleSort.h"
#include "lookup/LookupGrid.h"
#include "lookup/LookupStatement.h"
#include "lookup/LookupToolBar.h"
#include "lookup/PopupMenuKeys.h"
#include "platform/app/Application.h"
#include "platform/app/Dialogs.h"
#include "platform/db/Query.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QShowEvent>
#include <QToolButton>

TF_PesquisaGlobal* F_PesquisaGlobal = nullptr;

namespace {
// Must match the parameter name in the caller's statement; it is set only when the WordSearch flag
// is on.
const QString kWordSearch = QStringLiteral("WordSearch");
}

TF_PesquisaGlobal::TF_PesquisaGlobal(QWidget* parent)
    : LookupDialog(QStringLiteral("F_PesquisaGlobal"), QSize(426, 336), 62, parent)
{
    buildSearchPanel();
    const SearchCommands commands = buildMenus({QStringLiteral("Pesquisar1"), QStringLiteral("&Pesquisar")},
                                               {QStringLiteral("Localizar1"), QStringLiteral("&Localizar")});
    Pesquisar1 = commands.grid;
    connect(Pesquisar1, &QAction::triggered, this, &TF_PesquisaGlobal::B_PesquisaClick);
    connect(commands.panel, &QAction::triggered, this, &TF_PesquisaGlobal::Panel1Enter);
    // The form has no menu of its own: the grid's keys act only in the grid.
    Keys->assign(DBGrid1, PopupMenu1);
    // The panel gets a menu of its own, so its command leads to Panel1Enter, which also moves the
    // focus to the grid after the search.
    Keys->assign(Panel1, PopupMenu2);
    Keys->watch();

    connect(B_Pesquisa, &QToolButton::clicked, this, &TF_PesquisaGlobal::B_PesquisaClick);
    connect(DBGrid1, &LookupGrid::titleClicked, this, &TF_PesquisaGlobal::DBGrid1TitleClick);
}

void TF_PesquisaGlobal::buildSearchPanel()
{
    Label1 = new QLabel(QStringLiteral("Modo de Pesquisa:"), Panel1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(8, 8, 110, 17);

    RadioButton1 = new QRadioButton(QStringLiteral("Conteúdo"), Panel1);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    RadioButton1->setGeometry(122, 7, 85, 19);
    RadioButton1->setToolTip(QStringLiteral("Considera o conteúdo do campo para executar a pesquisa"));
    // One mode has to be checked from the start: pattern tests the other two buttons and treats
    // everything else as a content search.
    RadioButton1->setChecked(true);
    RadioButton2 = new QRadioButton(QStringLiteral("Iniciado por"), Panel1);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    RadioButton2->setGeometry(209, 7, 93, 19);
    RadioButton2->setToolTip(QStringLiteral("Considera o início do campo para executar a pesquisa"));
    RadioButton3 = new QRadioButton(QStringLiteral("Finalizado por"), Panel1);
    RadioButton3->setObjectName(QStringLiteral("RadioButton3"));
    RadioButton3->setGeometry(304, 7, 110, 19);
    RadioButton3->setToolTip(QStringLiteral("Considera o final do campo para executar a pesquisa"));

    Word_Search->setGeometry(8, 33, 311, 23);
    setTabOrder(RadioButton3, Word_Search);

    B_Pesquisa = createSpeedButton(Panel1, QStringLiteral("B_Pesquisa"), QStringLiteral("&Pesquisar"));
    B_Pesquisa->setIcon(searchGlyph());
    B_Pesquisa->setGeometry(322, 32, 100, 25);
}

QVariant TF_PesquisaGlobal::Open()
{
    // Lives until Open returns, after the return value has been computed, so the reads of the
    // current row below come before its destructor.
    lookupsql::QueryCloser closing(*Query);
    if (tapp::Dialogs::instance().showModal(*this) != QDialog::Accepted)
        return QVariant();
    // Reached on acceptance only, which is why a cancel keeps the older row. The resize also drops
    // columns left from a wider statement.
    Results.resize(Query->fieldCount());
    for (int i = 0; i < Results.size(); ++i)
        Results[i] = Query->currentValue(i);
    return Query->currentValue(ResultField - 1);
}

QVariant TF_PesquisaGlobal::GetResults(int index) const
{
    // Checks the 1-based index before shifting it. With four columns, 4 reads element 3, while 0
    // and 5 give a null value; before the first accepted row the vector is empty and every index
    // does.
    if (index < 1 || index > Results.size())
        return QVariant();
    return Results.at(index - 1);
}

void TF_PesquisaGlobal::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A spontaneous event comes from the window system, for example when a minimised window is
    // restored. Without this return it would clear the user's search and reopen the query.
    if (event->spontaneous())
        return;
    centreOnScreen();
    tapp::guarded(this, [this] { prepareShow(); });
}

// Brings the dialog into its starting state for the current WordSearch value. The mode buttons are
// left alone, so the instance keeps the mode last chosen.
void TF_PesquisaGlobal::prepareShow()
{
    Pesquisar1->setEnabled(WordSearch);
    Word_Search->clear();
    Panel1->setVisible(WordSearch);
    if (WordSearch) {
        Word_Search->setFocus();
        // An empty text gives "%%" or "%", which lets through every value that is not null, so the
        // list starts unfiltered. The parameter is set before the query opens, because the rows
        // are fetched with the value it has then.
        Query->setParam(kWordSearch, pattern(QString()));
    } else {
        DBGrid1->setFocus();
    }
    Query->close();
    Query->open();
}

QString TF_PesquisaGlobal::pattern(const QString& text) const
{
    // Trimming comes before the wildcards are added, so outer blanks do not count. From " abc "
    // the modes make "ABC%" for the start, "%ABC" for the end and "%ABC%" for the content.
    const QString value = text.toUpper().trimmed();
    if (RadioButton2->isChecked())
        return value + QLatin1Char('%');
    if (RadioButton3->isChecked())
        return QLatin1Char('%') + value;
    return QLatin1Char('%') + value + QLatin1Char('%');
}

void TF_PesquisaGlobal::Pesquisar()
{
    tapp::HourglassCursor hourglass;
    Query->setParam(kWordSearch, pattern(Word_Search->text()));
    // The query may still be open from the last search; closing it first makes the open run the
    // statement with the new pattern.
    Query->close();
    Query->open();
}

void TF_PesquisaGlobal::B_PesquisaClick()
{
    tapp::guarded(this, [this] { Pesquisar(); });
}

void TF_PesquisaGlobal::Panel1Enter()
{
    // The focus moves to the grid only if the search did not throw; after an error it stays where
    // it was.
    tapp::guarded(this, [this] {
        Pesquisar();
        DBGrid1->setFocus();
    });
}

void TF_PesquisaGlobal::DBGrid1TitleClick(int column)
{
    tapp::guarded(this, [this, column] { gridsort::sortByTitle(*DBGrid1, column); });
}
