#pragma once
#include "lookup/LookupDialog.h"

#include <QVariant>
#include <QVector>

class QLabel;
class QRadioButton;

// The lookup dialog over a statement the caller prepares in Query. With
// WordSearch the statement's string parameter WordSearch receives an upper-case
// LIKE pattern built from the search field and the search mode. On acceptance
// Open returns one column and the whole row stays readable through GetResults.
// A title click re-sorts the grid, toggling ascending and descending.
class TF_PesquisaGlobal : public LookupDialog {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal(QWidget* parent = nullptr);

    // Shows the dialog modally. Returns column ResultField (1-based) of the
    // accepted row, or a null QVariant when the user cancels or accepts an empty
    // grid; a cancel leaves the previously accepted row in GetResults.
    QVariant Open();
    // A column (1-based) of the last accepted row; null outside 1..columns or
    // before any accepted Open.
    QVariant GetResults(int index) const;

    int ResultField = 1;
    bool WordSearch = false;

    QLabel* Label1 = nullptr;
    QRadioButton* RadioButton1 = nullptr;
    QRadioButton* RadioButton2 = nullptr;
    QRadioButton* RadioButton3 = nullptr;
    QToolButton* B_Pesquisa = nullptr;
    QAction* Pesquisar1 = nullptr;  // F3, enabled with WordSearch

public slots:
    void B_PesquisaClick();
    void Panel1Enter();
    void DBGrid1TitleClick(int column);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildSearchPanel();
    void prepareShow();
    void Pesquisar();
    // The LIKE pattern of the selected mode for a search text.
    QString pattern(const QString& text) const;

    QVector<QVariant> Results;
};

// The module-wide instance; empty before the start block and after LibExit.
extern TF_PesquisaGlobal* F_PesquisaGlobal;
