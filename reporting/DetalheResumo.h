#pragma once
#include "reporting/DadosAnalitico.h"
#include "reporting/FiltrosRelatorio.h"
#include "reporting/ResumoPorPrazo.h"

#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

namespace tdb {
class DataSet;
}

// Drill-down from the summary report to the analytical one. A line of the
// slaughter table, of the purchase table or of the split by bracket is a link
// in the summary's preview; its value says which analytical lines are behind
// it, for the same company and period:
//   - slaughter: the slaughter lines of every species with the line's sex,
//     species group and kind (the summary's "Espécie" prints the kind), so
//     the sex is part of the filter through the species;
//   - purchases: the purchase lines of the line's product;
//   - a bracket: the slaughter and purchase lines whose payment term the
//     split puts in the bracket's row (a row for the terms outside every
//     bracket has no analytical selection of its own).
// The window's own analytical filters (supplier, municipality, state, ...)
// play no part: the summary does not use them either.
struct VinculoAnalitico {
    enum class Tipo { Especie, Produto, Prazo };
    Tipo tipo = Tipo::Especie;

    // Especie: the key of the line and the texts it prints. Sexo "*" stands
    // for a species without sex.
    QString Sexo;
    double IdGrupoEspecie = 0;
    double IdGenero = 0;
    QString TipoSexo;
    QString DescricaoGenero;

    // Produto.
    QString CodigoProduto;
    QString DescricaoProduto;

    // Prazo: the bracket's description and its bounds as the split compares
    // them (whole days); the row's ORDEM and the brackets of the split it
    // belongs to, so that a drill-down puts a term where the split did.
    QString DescricaoFaixa;
    double PrazoInicial = 0;
    double PrazoFinal = 0;
    int OrdemFaixa = 0;
    std::vector<FaixaPrazo> Faixas;
    // The row after the last bracket: the terms no bracket holds.
    bool ForaDasFaixas = false;

    bool operator==(const VinculoAnalitico& o) const;
    bool operator!=(const VinculoAnalitico& o) const { return !(*this == o); }
};

Q_DECLARE_METATYPE(VinculoAnalitico)

// The link of a row of Q_Abate, Q_Compras or Q_ResumoPorPrazoPagamento; a
// null value when the row links nowhere (a product code that is not a plain
// positive number, a row the split does not know). The row after the last
// bracket (ORDEM n + 1) is the terms outside every bracket.
QVariant VinculoAbate(const tdb::DataSet& Q_Abate, int linha);
QVariant VinculoCompras(const tdb::DataSet& Q_Compras, int linha);
QVariant VinculoResumo(const tdb::DataSet& Q_ResumoPorPrazoPagamento, int linha, const std::vector<FaixaPrazo>& faixas);

// The row of the split (its ORDEM) that takes a term's value under the
// brackets `faixas`: the split itself is asked; 0 when no row takes it.
int OrdemDoPrazo(const std::vector<FaixaPrazo>& faixas, double prazoMedio);

// Whether a link has an analytical report of its own lines (the terms outside
// every bracket have none: the analytical filter is one range of days).
bool TemAnalitico(const VinculoAnalitico& vinculo);

// The analytical filters of a link: the summary run's company and period and
// what the link narrows.
FiltrosRelatorio FiltrosDetalhe(const FiltrosRelatorio& resumo, const VinculoAnalitico& vinculo);

// The analytical page header for a link: company and period as the window
// shows them (from `textos`), "all" for the filters the link does not set.
CabecalhoAnalitico CabecalhoDetalhe(TextosFiltroAnalitico textos, const VinculoAnalitico& vinculo);

// The tool tips of a summary line's link (to its drilled page) and of the
// drilled page's link (to the analytical report), in languages 1
// (Portuguese), 2 (Spanish), 3 (English).
QStringList TextosDetalharLinha();
QStringList TextosAbrirAnalitico();
// Where a drilled page has no link to the analytical report (a line outside
// the brackets), why, in language 1 to 3.
QString TextoSemAnalitico(int idioma);
