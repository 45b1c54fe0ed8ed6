#pragma once
#include "platform/report/Report.h"
#include "reporting/DataSetPipeline.h"

#include <memory>

class DadosGraficos;
class DadosSintetico;
class GraficosResumo;
namespace trep {
class Region;
class Shape;
} // namespace trep

// The summary report ("Sintético"), A4 portrait: per company the cattle
// slaughtered by sex and kind ("Abate") and the raw material bought by product
// ("Compras"), then the values split by payment-term bracket. It prints the
// rows the datasets of `dados` hold when it is laid out, so one layout serves
// every run of its window; `dados` must outlive it.
class RB_Relatorio {
public:
    explicit RB_Relatorio(DadosSintetico& dados);
    ~RB_Relatorio();
    RB_Relatorio(const RB_Relatorio&) = delete;
    RB_Relatorio& operator=(const RB_Relatorio&) = delete;

    trep::Report& report() { return m_report; }

    // The page of charts after the summary, over the months opened in
    // `graficos`; nullptr (the default) prints no chart page.
    void DefinirGraficos(const DadosGraficos* graficos);

    // Before the company's group header prints: a section without rows takes
    // no room. The white "Abate" caption stays; without its bar it cannot be
    // seen on paper.
    void ppGroupHeaderBand1BeforePrint();

    static const QString Titulo;
    static const QString Rodape;

private:
    void MontarCabecalho();
    void MontarRodape();
    void MontarGrupoEmpresa();
    void MontarAbate(trep::Region& regiao);
    void MontarCompras(trep::Region& regiao);
    void MontarResumo();

    DadosSintetico& m_dados;
    DataSetPipeline ppBDEPipeline1;
    DataSetPipeline ppAbate;
    DataSetPipeline ppCompras;
    DataSetPipeline ppResumo;
    trep::Report m_report;
    trep::Shape* m_barraAbate = nullptr;
    trep::Region* m_regiaoAbate = nullptr;
    trep::Region* m_regiaoCompras = nullptr;
    std::unique_ptr<GraficosResumo> m_graficos;
};
