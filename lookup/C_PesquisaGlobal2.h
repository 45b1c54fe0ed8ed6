#pragma once
#include "lookup/ColumnLookupDialog.h"

#include <QVariant>

// The lookup dialog with operators: the same search by column, operator word,
// value and case mode as TF_PesquisaGlobal5, without its initial order, its
// ROWID hiding and its single-match acceptance; a search always leaves the
// rows to the user. Its operator list starts with "Contendo".
class TF_PesquisaGlobal2 : public ColumnLookupDialog {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal2(QWidget* parent = nullptr);

    // Shows the rows of SQL modally. Returns column ResultField (1-based) of the
    // accepted row, or a null QVariant when the user cancels or accepts an empty
    // grid. DefaultOperator 1 is "Contendo". A database error while opening SQL
    // is thrown before anything is shown.
    QVariant Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style);

    QToolButton* B_Pesquisa = nullptr;
    QAction* Pesquisar1 = nullptr;  // F3, the command the style enables

public slots:
    void B_PesquisaClick();
    void Panel1Enter();

protected:
    void showEvent(QShowEvent* event) override;
};

// The module-wide instance; empty before the start block and after LibExit.
extern TF_PesquisaGlobal2* F_PesquisaGlobal2;
