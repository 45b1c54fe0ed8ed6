#pragma once
#include "forms/C_Form5.h"

class QFrame;
class QTableView;

// The base of consultation windows: find, details and print buttons on the
// toolbar, and re-sorting a grid by a click on a column title.
class TF_Consult_Form5 : public TF_Single_Form5 {
    Q_OBJECT
public:
    explicit TF_Consult_Form5(QWidget* parent = nullptr);

    QFrame* ToolButton1 = nullptr;
    TSpeedButton* B_Localiza = nullptr;
    TSpeedButton* b_detalhe = nullptr;
    TSpeedButton* b_imprime = nullptr;
    TSpeedButton* b_grafico = nullptr;

    // Sorts the grid's query ascending on the column's field and reopens it.
    // The grid's model must be a tdb::DataSetModel over a tdb::Query; the
    // query's text is rewritten from its ORDER BY marker line on. Errors of
    // the new statement are thrown; the query then stays closed with the new
    // text.
    void CliqueTitulo(QTableView* grid, int column);
    // Makes a click on a title of the grid run CliqueTitulo, through the
    // application's guard.
    void bindTitleClick(QTableView* grid);

    // The statement text after a title click on `field`, as CliqueTitulo
    // writes it.
    static QStringList sortedStatement(const QStringList& sql, const QString& field);

protected:
    // Takes the focus from the focused control, so that its exit handling
    // (a range check, a look-up) runs first; descendants call it first.
    virtual void B_LocalizaClick(QObject* sender);
};
