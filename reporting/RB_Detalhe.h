#pragma once
#include "platform/report/Report.h"
#include "reporting/DataSetPipeline.h"
#include "reporting/DetalheResumo.h"

#include <QMetaType>

class DadosDetalhe;
namespace trep {
class Label;
class Region;
class Shape;
} // namespace trep

// What the drilled page's link asks for: the analytical report of the lines
// of the same summary line.
struct PedidoAnalitico {
    VinculoAnalitico vinculo;
    bool operator==(const PedidoAnalitico& o) const { return vinculo == o.vinculo; }
};
Q_DECLARE_METATYPE(PedidoAnalitico)

// The drilled page of a summary line, A4 portrait: which line it is, a link
// to the analytical report of the same selection ("Abrir o Analítico"), then
// the lots behind its slaughter figure and the invoice items behind its
// purchase figure, each with its value, its share and the block's totals,
// which are the summary's figures. `dados` must outlive it.
class RB_Detalhe {
public:
    explicit RB_Detalhe(DadosDetalhe& dados);
    RB_Detalhe(const RB_Detalhe&) = delete;
    RB_Detalhe& operator=(const RB_Detalhe&) = delete;

    trep::Report& report() { return m_report; }

    // The line drilled, the text of the link and, for a line that has no
    // analytical report, the text that says why, in the active language.
    void Definir(const VinculoAnalitico& vinculo, const QString& textoAnalitico, const QString& textoSemAnalitico);

    static const QString Titulo;

private:
    void MontarCabecalho();
    void MontarLink();
    void MontarAbate(trep::Region& regiao);
    void MontarCompras(trep::Region& regiao);
    void MontarRodape();

    DadosDetalhe& m_dados;
    DataSetPipeline ppCabecalho;
    DataSetPipeline ppAbate;
    DataSetPipeline ppCompras;
    trep::Report m_report;
    trep::Label* m_linha = nullptr;
    trep::Label* m_analitico = nullptr;
    trep::Region* m_regiaoAbate = nullptr;
    trep::Region* m_regiaoCompras = nullptr;
};
