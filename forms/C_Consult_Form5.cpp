/*
 * Adds the consultation buttons to the exit-button window and sorts a grid by rewriting its query.
 * A title click comes in through bindTitleClick and the application's guard, CliqueTitulo finds
 * the query behind the grid and the column's field, and sortedStatement builds the new text. The
 * sort state is kept in the query text itself: its ORDER BY marker line tells the next click where
 * to cut.
 */
#include "forms/C_Consult_Form5.h"

#include "forms/ActiveControl.h"
#include "forms/SpeedButton.h"
#include "forms/ToolBarPanel.h"
#include "platform/app/Application.h"
#include "platform/db/DataSetModel.h"
#include "platform/db/Query.h"

#include <QFrame>
#include <QHeaderView>
#include <QTableView>

#include <stdexcept>

namespace {

const QString kWhereMarker = QStringLiteral("/* Clausula WHERE */");
const QString kOrderByMarker = QStringLiteral("/* Clausula ORDER BY */");

} // namespace

TF_Consult_Form5::TF_Consult_Form5(QWidget* parent) : TF_Single_Form5(parent)
{
    setObjectName(QStringLiteral("F_Consult_Form5"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    B_Sair->setToolTip(QStringLiteral("Fechar a janela"));

    ToolButton1 = Panel_ToolBar->addDivider(QStringLiteral("ToolButton1"));
    QWidget* bar = Panel_ToolBar->toolBar();
    B_Localiza = new TSpeedButton(QStringLiteral("B_Localiza"), QStringLiteral("&Localizar"),
                                  QStringLiteral("Localiza um registro"), glyphs::Glyph::Find, bar);
    b_detalhe = new TSpeedButton(QStringLiteral("b_detalhe"), QStringLiteral("&Detalhes"),
                                 QStringLiteral("Exibir detalhes do item selecionado"), glyphs::Glyph::Details, bar);
    b_imprime = new TSpeedButton(QStringLiteral("b_imprime"), QStringLiteral("&Imprime"),
                                 QStringLiteral("Imprimir os dados da consulta"), glyphs::Glyph::Print, bar);
    b_grafico = new TSpeedButton(QStringLiteral("b_grafico"), QStringLiteral("&Gráfico"),
                                 QStringLiteral("Exibir o gráfico da consulta"), glyphs::Glyph::Chart, bar);
    for (TSpeedButton* button : {B_Localiza, b_detalhe, b_imprime, b_grafico})
        Panel_ToolBar->addItem(button);
    b_grafico->hide();

    connect(B_Localiza, &QAbstractButton::clicked, this,
            [this] { tapp::guarded(this, [&] { B_LocalizaClick(B_Localiza); }); });
}

void TF_Consult_Form5::B_LocalizaClick(QObject*) { clearActiveControl(this); }

QStringList TF_Consult_Form5::sortedStatement(const QStringList& sql, const QString& field)
{
    // The last line holding the marker wins; it and everything after it are cut, so sorts do not
    // pile up. For example, the lines SELECT, marker, ORDER BY "A" with field B give cut = 1 and
    // become SELECT, marker, ORDER BY "B".
    int cut = -1;
    for (int i = 0; i < sql.size(); ++i) {
        if (sql.at(i).contains(kOrderByMarker))
            cut = i;
    }
    QStringList result = sql;
    // A text without the marker is kept whole and gets both marker lines, so the next click finds
    // one to cut at.
    if (cut >= 0)
        result.erase(result.begin() + cut, result.end());
    else
        result.append(kWhereMarker);
    result.append(kOrderByMarker);
    QString quoted = field;
    // A quote inside a quoted identifier is written twice: a"b becomes "a""b".
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    result.append(QStringLiteral("ORDER BY \"%1\"").arg(quoted));
    return result;
}

void TF_Consult_Form5::CliqueTitulo(QTableView* grid, int column)
{
    tapp::HourglassCursor hourglass;
    auto* model = qobject_cast<tdb::DataSetModel*>(grid->model());
    auto* query = model ? qobject_cast<tdb::Query*>(model->dataSet()) : nullptr;
    // A grid without a model, or with another kind of model or data set, ends up here as a null
    // query.
    if (!query)
        throw std::logic_error("CliqueTitulo: the grid does not show a query");
    const QString field = model->fieldName(column);
    // Checked before the text is touched, so a column without a field leaves the query as it was.
    if (field.isEmpty())
        throw std::logic_error("CliqueTitulo: the column shows no field");

    // Changing the text closes the query; the parameters keep their values,
    // so the same rows come back in the new order.
    query->setSql(sortedStatement(query->sql(), field));
    query->open();
}

void TF_Consult_Form5::bindTitleClick(QTableView* grid)
{
    // Each call adds a connection, so bind a grid once; a second call would reopen the query twice
    // per click.
    connect(grid->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this, grid](int column) { tapp::guarded(this, [&] { CliqueTitulo(grid, column); }); });
}
