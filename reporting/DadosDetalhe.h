#pragma once
#include "platform/db/DataSet.h"
#include "reporting/DetalheResumo.h"
#include "reporting/FiltrosRelatorio.h"

#include <QString>
#include <QtGlobal>

namespace trep {
class ReportProgress;
}

// The lines behind one figure of the summary report: the lots (with their
// order and settlement) and the invoice items that the summary's own
// statements summed into a line of the slaughter table, of the purchase table
// or of the split by bracket, each with its share of the figure. The rows come
// from the summary's statements themselves (SqlLinhasAbateSintetico,
// SqlAbateAgrupadoSintetico and the summary's conditions on the raw-material
// rows), so the drilled totals are the summary's figures to the cent:
//   - slaughter: the summary rounds the value of each group of lines (company,
//     lot date, kind, sex, slaughter date, term) to cents before it adds the
//     groups up; a group's cents are split over its lots in proportion to
//     their unrounded value, the rounding cents going to the largest
//     fractions;
//   - purchases: the summary adds unrounded invoice values and prints the
//     sum rounded; its cents are split over the invoice items likewise.
class DadosDetalhe {
public:
    DadosDetalhe();
    DadosDetalhe(const DadosDetalhe&) = delete;
    DadosDetalhe& operator=(const DadosDetalhe&) = delete;

    // One row per lot and settlement: CODIGO_EMPRESA, DATA (the lot's),
    // DATA_ABATE, NUMERO_ORDEM, NUMERO_LOTE, ID_ACERTO, FORNECEDOR,
    // PRAZO_MEDIO, CABECAS, PESO_VIVO, PESO_MORTO, VALOR, PERCENTUAL.
    tdb::DataSet Q_DetalheAbate;
    // One row per received invoice item: CODIGO_EMPRESA, DATA_RECEPCAO,
    // NUMERO_NOTA_ENTRADA, FORNECEDOR, CODIGO_PRODUTO, DESCRICAO_PRODUTO,
    // PRAZO_MEDIO, QTDE_NOTA, PESO_NOTA, VALOR, PERCENTUAL.
    tdb::DataSet Q_DetalheCompras;
    // One row for the page header: P_EMPRESA, P_PERIODO, P_LINHA (what the
    // line is: "Abate: VACA (FÊMEAS)", "Compras: ...", "Prazo: ...").
    tdb::DataSet Q_Cabecalho;

    // The run's totals in cents, as the figure clicked prints them.
    qint64 CentavosAbate() const { return m_centavosAbate; }
    qint64 CentavosCompras() const { return m_centavosCompras; }

    // Reads the lines of the link's figure for the summary run's company and
    // period (`resumo`); both datasets are left open, empty when the line has
    // no part of that kind. `empresa` is the company as the summary's header
    // printed it. The rows read go to `andamento` when given, which may
    // cancel the run (trep::ReportCancelled).
    void Executar(const FiltrosRelatorio& resumo, const VinculoAnalitico& vinculo,
                  const QString& empresa = QString(), trep::ReportProgress* andamento = nullptr);

    // A title for what was drilled: "VACA (FÊMEAS)", "1001 - CARCAÇA BOVINA",
    // "28 Dias (15 a 28 dias)".
    static QString Descricao(const VinculoAnalitico& vinculo);

private:
    void LerAbate(const FiltrosRelatorio& resumo, const VinculoAnalitico& vinculo, trep::ReportProgress* andamento);
    void LerCompras(const FiltrosRelatorio& resumo, const VinculoAnalitico& vinculo, trep::ReportProgress* andamento);

    qint64 m_centavosAbate = 0;
    qint64 m_centavosCompras = 0;
};
