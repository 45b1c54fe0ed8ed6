#pragma once
#include "lookup/ColumnLookupDialog.h"

#include <QVariant>

// The lookup dialog: shows the rows of a caller's SELECT, lets the user narrow
// them by one column, re-sort them by a title click and accept one row, and
// returns one column of that row. One shared instance serves every caller; it
// keeps the case mode between calls, and the search text while the caller's
// statement stays the same.
class TF_PesquisaGlobal5 : public ColumnLookupDialog {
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

    QToolButton* B_Localiza = nullptr;
    QAction* Localizar1 = nullptr;  // F3, the command the style enables

public slots:
    void B_LocalizaClick();
    void Word_SearchChange();
    void Word_SearchEnter();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Localizar();
};

// The module-wide instance; empty before the start block and after LibExit.
extern TF_PesquisaGlobal5* F_PesquisaGlobal5;
