#pragma once
#include "lookup/LookupStatement.h"

#include <QDialog>
#include <QVariant>

class LookupGrid;
class LookupToolBar;
class PopupMenuKeys;
class QAction;
class QComboBox;
class QFrame;
class QLineEdit;
class QMenu;
class QRadioButton;
class QToolButton;
namespace tdb {
class Query;
}

// Whether a lookup dialog offers its search panel.
enum pgStyle { pgSingle, pgWordSearch };

// The lookup dialog: shows the rows of a caller's SELECT, lets the user narrow
// them by one column, re-sort them by a title click and accept one row, and
// returns one column of that row. One shared instance serves every caller; it
// keeps the search text and the case mode between calls.
class TF_PesquisaGlobal5 : public QDialog {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal5(QWidget* parent = nullptr);

    // Shows the rows of SQL modally. Returns column ResultField (1-based) of the
    // accepted row, or a null QVariant when the user cancels or accepts an empty
    // grid. DefaultField counts the columns as the statement returns them,
    // ROWID included; DefaultOperator 1 is "Iniciado". A database error while
    // opening SQL is thrown before anything is shown.
    QVariant Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style,
                  const QString& OrderField);

    // 1 while the search panel is in use for the current call, 0 without it.
    int Tag = 0;

    tdb::Query* Query = nullptr;
    LookupToolBar* Panel_ToolBar = nullptr;
    QToolButton* B_OK = nullptr;
    QToolButton* B_Cancela = nullptr;
    QToolButton* B_Localiza = nullptr;
    QFrame* Panel1 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QComboBox* ComboBox2 = nullptr;
    QLineEdit* Word_Search = nullptr;
    QRadioButton* RadioMaiuscula = nullptr;
    QRadioButton* RadioMinuscula = nullptr;
    QRadioButton* RadioIdentico = nullptr;
    LookupGrid* DBGrid1 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QMenu* PopupMenu2 = nullptr;
    QAction* Localizar1 = nullptr;  // F3, the command the style enables
    PopupMenuKeys* Keys = nullptr;

public slots:
    void B_OKClick();
    void B_CancelaClick();
    void B_LocalizaClick();
    void Word_SearchChange();
    void Word_SearchEnter();
    void DBGrid1TitleClick(int column);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildToolBar();
    void buildSearchPanel();
    void buildMenus();
    void configureSearch(int DefaultField, int DefaultOperator, pgStyle Style);
    void Localizar();
    lookupsql::CaseMode caseMode() const;
};

// The module-wide instance; empty before the start block and after LibExit.
extern TF_PesquisaGlobal5* F_PesquisaGlobal5;
