/*
 * Runs a modal search over a statement passed to Open, using the column, operator and value
 * controls of its base class. Open first opens the list, then shows or hides the search controls
 * by style, and last runs the dialog. Searches go through the base class's search, and the show
 * event only centres the window and picks the focus.
 */
#include "lookup/C_PesquisaGlobal2.h"

#include "lookup/LookupGrid.h"
#include "lookup/LookupToolBar.h"
#include "lookup/PopupMenuKeys.h"
#include "platform/app/Application.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QShowEvent>
#include <QToolButton>

TF_PesquisaGlobal2* F_PesquisaGlobal2 = nullptr;

TF_PesquisaGlobal2::TF_PesquisaGlobal2(QWidget* parent)
    : ColumnLookupDialog(QStringLiteral("F_PesquisaGlobal2"), QSize(705, 440), 51,
                         {QStringLiteral("Contendo"), QStringLiteral("Iniciado"), QStringLiteral("Finalizado"),
                          QStringLiteral("="), QStringLiteral("<"), QStringLiteral("<="), QStringLiteral(">"),
                          QStringLiteral(">="), QStringLiteral("<>")},
                         29, parent)
{
    QFont bold = ComboBox2->font();
    bold.setBold(true);
    ComboBox2->setFont(bold);
    placeSearchRow(8, 3, 180, 95, 300);
    B_Pesquisa = createSpeedButton(Panel1, QStringLiteral("B_Pesquisa"), QStringLiteral("&Pesquisar"));
    B_Pesquisa->setIcon(searchGlyph());
    // Takes its left edge from Word_Search, so it has to come after placeSearchRow.
    B_Pesquisa->setGeometry(Word_Search->x(), 27, 110, 23);

    const SearchCommands commands = buildMenus({QStringLiteral("Pesquisar1"), QStringLiteral("&Pesquisar")},
                                               {QStringLiteral("Localizar1"), QStringLiteral("&Localizar")});
    Pesquisar1 = commands.grid;
    connect(Pesquisar1, &QAction::triggered, this, &TF_PesquisaGlobal2::B_PesquisaClick);
    connect(commands.panel, &QAction::triggered, this, &TF_PesquisaGlobal2::Panel1Enter);
    // The form shares the grid's menu, so these keys are not tied to the grid alone; the panel has
    // its own menu, whose command also moves the focus.
    Keys->assign(this, PopupMenu1);
    Keys->assign(DBGrid1, PopupMenu1);
    Keys->assign(Panel1, PopupMenu2);
    Keys->watch();

    connect(B_Pesquisa, &QToolButton::clicked, this, &TF_PesquisaGlobal2::B_PesquisaClick);
}

QVariant TF_PesquisaGlobal2::Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator,
                                  pgStyle Style)
{
    lookupsql::QueryCloser closing(*Query);
    // Comes before any control is changed, so an error thrown here reaches the caller with the
    // dialog still closed and its controls as they were.
    openList(SQL, QString());
    const bool search = Style == pgWordSearch;
    B_Pesquisa->setVisible(search);
    Panel1->setVisible(search);
    // Hiding the panel does not switch off the menu command, so the action is disabled as well.
    Pesquisar1->setEnabled(search);
    if (search)
        fillSearchChoices(DefaultField, DefaultOperator, true);
    return runModal(ResultField);
}

void TF_PesquisaGlobal2::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    centreOnScreen();
    // Asks whether Open hid the panel. isHidden reports just that, while isVisible would also
    // depend on the parent windows being shown. Focus then goes to a control the user can see.
    if (!Panel1->isHidden())
        Word_Search->setFocus();
    else
        DBGrid1->setFocus();
}

void TF_PesquisaGlobal2::B_PesquisaClick()
{
    tapp::guarded(this, [this] { search(); });
}

void TF_PesquisaGlobal2::Panel1Enter()
{
    // Both steps share one guard, so a failed search skips the move to the grid and leaves the
    // user in the panel.
    tapp::guarded(this, [this] {
        search();
        DBGrid1->setFocus();
    });
}
