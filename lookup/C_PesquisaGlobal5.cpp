/*
 * Runs one lookup from start to finish: Open opens the caller's statement, sets up the panel for
 * the style, shows the dialog modally and hands back one column of the chosen row. While the
 * dialog is up, the button, F3 and Enter in the search field all end in Localizar, which filters
 * the same Query that the grid shows. The constructor has to build the menus before it assigns
 * them to controls.
 */
#include "lookup/C_PesquisaGlobal5.h"

#include "lookup/LookupGrid.h"
#include "lookup/LookupToolBar.h"
#include "lookup/PopupMenuKeys.h"
#include "platform/app/Application.h"
#include "platform/db/Query.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QShowEvent>
#include <QToolButton>

TF_PesquisaGlobal5* F_PesquisaGlobal5 = nullptr;

TF_PesquisaGlobal5::TF_PesquisaGlobal5(QWidget* parent)
    : ColumnLookupDialog(QStringLiteral("F_PesquisaGlobal5"), QSize(540, 438), 54,
                         {QStringLiteral("Iniciado"), QStringLiteral("Finalizado"), QStringLiteral("Contendo"),
                          QStringLiteral("="), QStringLiteral("<"), QStringLiteral("<="), QStringLiteral(">"),
                          QStringLiteral(">="), QStringLiteral("<>")},
                         31, parent)
{
    B_Localiza = Panel_ToolBar->addButton(QStringLiteral("B_Localiza"), QStringLiteral("&Localizar"));
    B_Localiza->setToolTip(QStringLiteral("Localiza um registro"));
    B_Localiza->setIcon(searchGlyph());
    // Starts disabled because the search field is empty; Word_SearchChange switches it from then
    // on.
    B_Localiza->setEnabled(false);

    placeSearchRow(8, 4, 145, 81, 196);
    // A ROWID column serves the caller, not the user.
    DBGrid1->setHiddenFieldNames({QStringLiteral("ROWID")});

    const SearchCommands commands = buildMenus({QStringLiteral("Localizar1"), QStringLiteral("&Localizar")},
                                               {QStringLiteral("Localizar2"), QStringLiteral("Localizar")});
    Localizar1 = commands.grid;
    connect(Localizar1, &QAction::triggered, this, &TF_PesquisaGlobal5::B_LocalizaClick);
    connect(commands.panel, &QAction::triggered, this, &TF_PesquisaGlobal5::Word_SearchEnter);
    Keys->assign(this, PopupMenu1);
    Keys->assign(DBGrid1, PopupMenu1);
    Keys->assign(Word_Search, PopupMenu2);
    Keys->watch();

    connect(B_Localiza, &QToolButton::clicked, this, &TF_PesquisaGlobal5::B_LocalizaClick);
    connect(Word_Search, &QLineEdit::textChanged, this, &TF_PesquisaGlobal5::Word_SearchChange);
}

QVariant TF_PesquisaGlobal5::Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator,
                                  pgStyle Style, const QString& OrderField)
{
    // Declared first so that it closes the query on a thrown error too, and otherwise only after
    // runModal has read the result from the open row.
    lookupsql::QueryCloser closing(*Query);
    openList(SQL, OrderField);
    const bool search = Style == pgWordSearch;
    B_Localiza->setVisible(search);
    Panel1->setVisible(search);
    Localizar1->setEnabled(search);
    // showEvent reads Tag to choose the focus, so it has to be set before runModal shows the
    // dialog.
    Tag = search ? 1 : 0;
    if (search)
        fillSearchChoices(DefaultField, DefaultOperator, false);
    return runModal(ResultField);
}

void TF_PesquisaGlobal5::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, such as restoring a minimised window, and
    // must not move the user's focus.
    if (event->spontaneous())
        return;
    if (Tag == 1) {
        Word_Search->setFocus();
        Word_Search->selectAll();
    } else {
        DBGrid1->setFocus();
    }
}

void TF_PesquisaGlobal5::Localizar()
{
    search();
    if (Query->rowCount() == 1) {
        // One row is the answer: take it without asking.
        B_OKClick();
        return;
    }
    Query->first();
}

void TF_PesquisaGlobal5::B_LocalizaClick()
{
    tapp::guarded(this, [this] { Localizar(); });
}

void TF_PesquisaGlobal5::Word_SearchEnter()
{
    tapp::guarded(this, [this] {
        Localizar();
        // A search with exactly one row has already accepted and hidden the dialog. Otherwise
        // focus moves to the grid, where the next Enter means OK.
        if (isVisible())
            DBGrid1->setFocus();
    });
}

void TF_PesquisaGlobal5::Word_SearchChange()
{
    B_Localiza->setEnabled(!Word_Search->text().isEmpty());
}
