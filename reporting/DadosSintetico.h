#pragma once
#include "platform/db/DataSet.h"
#include "platform/db/Query.h"
#include "reporting/FiltrosRelatorio.h"
#include "reporting/ResumoPorPrazo.h"

#include <QDate>
#include <QString>

#include <vector>

// The data of the summary report ("Sintético"): the page header, the cattle
// slaughtered by sex and kind, the raw material bought by product, the values
// by payment term and their split by bracket. Runs without any window, so the
// window, the batch command and the tests share it.
class DadosSintetico {
public:
    DadosSintetico();
    DadosSintetico(const DadosSintetico&) = delete;
    DadosSintetico& operator=(const DadosSintetico&) = delete;

    tdb::Query Q_Relatorio;       // one row: P_EMPRESA, P_PERIODO, P_USUARIO
    // Reads the slaughter table and the values per term at once (their rows
    // and sets are nearly the same); Q_Abate and Q_ValorPorPrazo get its
    // rows and columns, each its own.
    tdb::Query Q_AbateEValores;
    tdb::DataSet Q_Abate;
    tdb::Query Q_Compras;
    tdb::DataSet Q_ValorPorPrazo;  // one row per term, highest first
    tdb::DataSet Q_ResumoPorPrazoPagamento;  // in memory, one row per bracket

    // The whole run: opens the three report queries, warns and aborts
    // silently when the period has neither slaughter nor purchases, then
    // splits the values by the brackets the user currently has (unsaved
    // edits included).
    void Executar(const FiltrosRelatorio& filtros, tdb::DataSet& Q_PrazoPagamento);

    // Opens Q_Relatorio, Q_Abate (with Q_ValorPorPrazo) and Q_Compras; the
    // no-data check.
    void AbrirDados(const FiltrosRelatorio& filtros);
    bool SemDados() const { return Q_Abate.isEmpty() && Q_Compras.isEmpty(); }

    // Splits Q_ValorPorPrazo by the brackets into Q_ResumoPorPrazoPagamento.
    // Walks the brackets from the last row to the first and leaves them on
    // the first.
    void GerarResumoPorPrazo(tdb::DataSet& Q_PrazoPagamento);
    // The brackets of the last split, in ORDEM order (the first is ORDEM 1).
    const std::vector<FaixaPrazo>& FaixasResumo() const { return m_faixasResumo; }

    static const QString MensagemSemDados;
    // "DD/MM/YYYY a DD/MM/YYYY".
    static QString TextoPeriodo(const QDate& inicial, const QDate& final);

private:
    std::vector<ValorPorPrazo> LerValoresPorPrazo(TotaisPorPrazo& totais);
    void PreencherResumo(const std::vector<LinhaResumoPorPrazo>& linhas);

    std::vector<FaixaPrazo> m_faixasResumo;
};

// The brackets of a bracket dataset (DESCRICAO, VALOR_INICIAL, VALOR_FINAL) in
// row order, read from the last row to the first; an empty bound reads as 0.
// Leaves the dataset on its first row.
std::vector<FaixaPrazo> LerFaixasPrazo(tdb::DataSet& Q_PrazoPagamento);

namespace tdb {
class Dialect;
}

// The slaughter lines of the summary summed per company, lot date, species
// group, kind, sex, slaughter date and term (the first level of Q_Abate), for
// the lines that pass `filtroPeriodo`. Binds :CODIGO_EMPRESA and the names
// the filter uses. Summaries of the same lines over other buckets (the
// charts' months) start from it, so they price a line as the report does.
QStringList SqlAbateAgrupadoSintetico(const tdb::Dialect& d, const QString& filtroPeriodo);

// The single lines of the summary's slaughter (one per priced weighing line
// of a lot of a settlement, with its share of the settlement's value), before
// SqlAbateAgrupadoSintetico sums them. A drill-down reads them to show which
// lots make up a figure.
QStringList SqlLinhasAbateSintetico(const tdb::Dialect& d, const QString& filtroPeriodo);

// Where a part of the summary takes its rows from: the slaughter period
// (for SqlLinhasAbateSintetico and SqlAbateAgrupadoSintetico) and the
// conditions on the raw-material rows, alias RM of
// TALVO_PEC.V_RELACAO_MATERIAPRIMA. The slaughter and purchase tables and
// the split by bracket date their rows differently.
struct OrigemResumo {
    QString PeriodoAbate;
    QStringList CondicoesCompras;
};
OrigemResumo OrigemTabelas(const tdb::Dialect& d);
OrigemResumo OrigemDivisaoPorPrazo();

// Binds the run's company and period to the names a statement uses.
void DefinirParametrosSintetico(tdb::Query& q, const FiltrosRelatorio& filtros);
