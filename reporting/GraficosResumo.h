#pragma once
#include "platform/report/Chart.h"

#include <QString>

class DadosGraficos;
class DadosSintetico;
namespace tdb {
class DataSet;
}
namespace trep {
class Region;
class Report;
}

// The optional page of charts after the summary report ("Gráficos"): the
// split by payment-term bracket as bars, slaughter and purchases side by side
// with their percentages; then, over the twelve months up to the period's
// end, the slaughter's value per arroba by kind as lines and the purchases'
// value by month as bars. Black title bars, Arial and the report's masks, as
// on the report's other pages.
//
// The page sits in the summary band below the bracket table and is as tall
// as a page's body, so it always starts a page of its own; the page header
// and footer print on it as on every page. Hidden, it takes no room.
class GraficosResumo {
public:
    // Adds the page, hidden, to the summary report `relatorio` over `dados`;
    // both must outlive this object.
    GraficosResumo(trep::Report& relatorio, const DadosSintetico& dados);
    GraficosResumo(const GraficosResumo&) = delete;
    GraficosResumo& operator=(const GraficosResumo&) = delete;

    // The months to chart, opened; nullptr leaves the page out.
    void Definir(const DadosGraficos* graficos);
    bool ativo() const;

    static const QString TituloPrazo;
    static const QString TituloArroba;
    static const QString TituloCompras;
    // The units of the value axes: money, and money per arroba.
    static const QString UnidadeValor;
    static const QString UnidadeArroba;

    static QColor CorAbate();
    static QColor CorCompras();

private:
    const DadosSintetico& m_dados;
    const DadosGraficos* m_graficos = nullptr;
    trep::Region* m_pagina = nullptr;
};

// The data of each chart as it prints.
// Brackets of the split; "Abate" and "Compra" with the bracket's value and
// its percentage ("34%") over the bar.
trep::ChartData GraficoPrazo(const tdb::DataSet& resumoPorPrazo);
// One line per kind over the months ("MM/yyyy"); the value of the kind's
// latest month printed over its point.
trep::ChartData GraficoArroba(const DadosGraficos& graficos);
// The value of each month's purchases, printed over its bar.
trep::ChartData GraficoCompras(const DadosGraficos& graficos);
