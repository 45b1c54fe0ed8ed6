/*
 * Builds the common frame of a lookup: tool bar, search panel and grid from top to bottom, with
 * the grid bound to one Query, so the current grid row is the row read after OK. The constructor
 * leaves the menus out; a derived constructor must call buildMenus before it uses PopupMenu1 or
 * PopupMenu2, which are null until then. OK and cancel each end in one slot, whichever control
 * sent them. The object can be shown again, and startList decides whether the search text carries
 * over.
 */
#include "lookup/LookupDialog.h"

#include "lookup/LookupGrid.h"
#include "lookup/LookupToolBar.h"
#include "lookup/PopupMenuKeys.h"
#include "platform/db/Query.h"

#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

LookupDialog::LookupDialog(const QString& objectName, const QSize& clientSize, int searchPanelHeight, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(objectName);
    setWindowTitle(QStringLiteral("Pesquisa "));
    resize(clientSize);

    Query = new tdb::Query(QStringLiteral("Data_Base"), this);
    Query->setObjectName(QStringLiteral("Query"));

    Panel_ToolBar = new LookupToolBar(QStringLiteral("Panel_ToolBar"), 37, this);
    B_OK = Panel_ToolBar->addButton(QStringLiteral("B_OK"), QStringLiteral("&OK"));
    B_Cancela = Panel_ToolBar->addButton(QStringLiteral("B_Cancela"), QStringLiteral("&Cancela"));

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(searchPanelHeight);
    Word_Search = new QLineEdit(Panel1);
    Word_Search->setObjectName(QStringLiteral("Word_Search"));

    // The grid connects to the query while it is being built, so Query has to exist by now.
    DBGrid1 = new LookupGrid(Query, this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Panel_ToolBar);
    layout->addWidget(Panel1);
    layout->addWidget(DBGrid1, 1);

    Keys = new PopupMenuKeys(this);

    connect(B_OK, &QToolButton::clicked, this, &LookupDialog::B_OKClick);
    connect(B_Cancela, &QToolButton::clicked, this, &LookupDialog::B_CancelaClick);
    connect(DBGrid1, &LookupGrid::rowDoubleClicked, this, &LookupDialog::B_OKClick);
}

LookupDialog::SearchCommands LookupDialog::buildMenus(const MenuItem& gridSearch, const MenuItem& panelSearch)
{
    SearchCommands commands;
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    commands.grid = PopupMenuKeys::addItem(PopupMenu1, gridSearch.objectName, gridSearch.text, QKeySequence(Qt::Key_F3));
    PopupMenu1->addSeparator();
    QAction* ok = PopupMenuKeys::addItem(PopupMenu1, QStringLiteral("OK1"), QStringLiteral("OK"), QKeySequence(Qt::Key_Return));
    QAction* cancel = PopupMenuKeys::addItem(PopupMenu1, QStringLiteral("Cancela1"), QStringLiteral("Cancela"),
                                             QKeySequence(Qt::Key_Escape));
    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    // Enter is on both menus with different meanings: search here, OK in PopupMenu1. Which one
    // applies depends on the controls the derived class assigns each menu to.
    commands.panel = PopupMenuKeys::addItem(PopupMenu2, panelSearch.objectName, panelSearch.text, QKeySequence(Qt::Key_Return));

    connect(ok, &QAction::triggered, this, &LookupDialog::B_OKClick);
    connect(cancel, &QAction::triggered, this, &LookupDialog::B_CancelaClick);
    return commands;
}

void LookupDialog::startList(const QString& list)
{
    // The comparison is exact, so even a change of spacing or letter case counts as a different
    // list.
    if (list != m_lastList)
        Word_Search->clear();
    m_lastList = list;
}

void LookupDialog::centreOnScreen()
{
    // Centres within the area left free by task bars. An area of 1920 by 1080 at the origin has
    // its centre at 959, 539 and a 540 by 438 dialog at 269, 218, so the dialog moves to 690, 321.
    if (QScreen* s = screen())
        move(s->availableGeometry().center() - rect().center());
}

void LookupDialog::B_OKClick()
{
    accept();
}

void LookupDialog::B_CancelaClick()
{
    reject();
}
