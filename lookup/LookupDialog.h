#pragma once
#include <QDialog>
#include <QString>

class LookupGrid;
class LookupToolBar;
class PopupMenuKeys;
class QAction;
class QFrame;
class QLineEdit;
class QMenu;
class QToolButton;
namespace tdb {
class Query;
}

// What the three lookup dialogs share: the caption, the query on "Data_Base",
// the white tool bar with "&OK" and "&Cancela", the search panel below it with
// its search field, the read-only grid filling the rest, and the two pop-up
// menus: the grid's (search on F3, OK on Enter, Cancela on Esc) and the
// search panel's (search on Enter). Each dialog fills the panel, names its
// search commands and decides which controls get which menu.
class LookupDialog : public QDialog {
    Q_OBJECT
public:
    tdb::Query* Query = nullptr;
    LookupToolBar* Panel_ToolBar = nullptr;
    QToolButton* B_OK = nullptr;
    QToolButton* B_Cancela = nullptr;
    QFrame* Panel1 = nullptr;
    QLineEdit* Word_Search = nullptr;
    LookupGrid* DBGrid1 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QMenu* PopupMenu2 = nullptr;
    PopupMenuKeys* Keys = nullptr;

public slots:
    void B_OKClick();
    void B_CancelaClick();

protected:
    LookupDialog(const QString& objectName, const QSize& clientSize, int searchPanelHeight, QWidget* parent);

    struct MenuItem {
        QString objectName;
        QString text;
    };
    struct SearchCommands {
        QAction* grid = nullptr;   // F3 in PopupMenu1
        QAction* panel = nullptr;  // Enter in PopupMenu2
    };
    // Builds both pop-up menus; OK and Cancela are connected here, the two
    // search items are the caller's to connect.
    SearchCommands buildMenus(const MenuItem& gridSearch, const MenuItem& panelSearch);

    // Empties the search field when the list differs from the previous call's:
    // a search typed for one list means nothing for another, while reopening
    // the same list offers the last search again.
    void startList(const QString& list);

    void centreOnScreen();

private:
    QString m_lastList;
};
