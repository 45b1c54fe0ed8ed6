#pragma once
#include "platform/db/Query.h"
#include "reporting/FiltrosRelatorio.h"
#include "reporting/TotaisNasLinhas.h"

#include <QString>

// The data of the analytical report ("Analítico"): one line per slaughtered
// cattle purchase and per received raw-material invoice item, in the blocks
// "FÊMEAS ABATIDAS", "MACHOS ABATIDOS" and "COMPRAS", with totals per block
// and overall. Runs without any window.
class DadosAnalitico {
public:
    DadosAnalitico();
    DadosAnalitico(const DadosAnalitico&) = delete;
    DadosAnalitico& operator=(const DadosAnalitico&) = delete;

    tdb::Query Q_Analitico;

    // Reopens Q_Analitico with every filter. An empty result is not an error:
    // the report then prints its headings and empty totals.
    void Executar(const FiltrosRelatorio& filtros);

private:
    TotaisNasLinhas m_totais;  // puts the totals on the lines Q_Analitico reads
};

// The texts the window shows for its selections, as the report's page header
// repeats them.
struct TextosFiltroAnalitico {
    QString Empresa;      // as the company list shows it
    QString DataInicial;  // as the date fields show them
    QString DataFinal;
    QString Fornecedor;   // the description labels of the code fields
    QString Especie;
    QString Municipio;
    QString UF;           // as the state list shows it
    QString CodigoProduto = QStringLiteral("0");  // digits; "0": none chosen
    QString Produto;
};

// The captions of the seven page-header labels.
struct CabecalhoAnalitico {
    QString ppEmpresa;
    QString ppPeriodo;
    QString ppFornecedor;
    QString ppEspecie;
    QString ppMunicipio;
    QString ppUF;
    QString ppProdutos;
    // Only a drill-down from a bracket of the summary sets it; empty, the
    // line does not print.
    QString ppPrazo;
};

// Supplier, species and municipality print as their description only; a
// chosen product prints as its code and description.
CabecalhoAnalitico ComporCabecalhoAnalitico(const TextosFiltroAnalitico& textos);
