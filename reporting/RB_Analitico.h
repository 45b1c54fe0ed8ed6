#pragma once
#include "platform/report/Report.h"
#include "reporting/DataSetPipeline.h"

#include <QImage>

#include <functional>
#include <optional>

class DadosAnalitico;
struct CabecalhoAnalitico;
namespace tdb {
class DataSet;
}
namespace trep {
class Image;
class Label;
} // namespace trep

// The analytical report ("Analítico"), A4 landscape: one line per slaughtered
// cattle purchase and per raw-material invoice item, in blocks by sex with the
// block's totals, and the report's totals. It prints the rows Q_Analitico
// holds when it is laid out; `dados` must outlive it.
class RB_Analitico {
public:
    // Where the page header takes the logo from on every page.
    using FonteLogotipo = std::function<std::optional<QImage>()>;

    RB_Analitico(DadosAnalitico& dados, const CabecalhoAnalitico& cabecalho);
    RB_Analitico(DadosAnalitico& dados, const CabecalhoAnalitico& cabecalho, FonteLogotipo logotipo);
    RB_Analitico(const RB_Analitico&) = delete;
    RB_Analitico& operator=(const RB_Analitico&) = delete;

    trep::Report& report() { return m_report; }

    // The captions of the filter lines, as the run sets them.
    void DefinirCabecalho(const CabecalhoAnalitico& cabecalho);

    // Before each page header prints: the logo of the session's company, or an
    // empty frame when it has none.
    void ppHeaderBand2BeforePrint();

    // Every field of the analytical data as an export shows it: the report's
    // columns first, in its order, under its captions and with its display
    // masks; then the other fields under labels a clerk reads (the totals
    // named after their columns), numbers with their column's mask. Set them
    // again after every run.
    static void RotularCampos(tdb::DataSet& analitico);

    static const QString Titulo;
    static const QString Rodape;

private:
    void MontarCabecalho();
    void MontarFiltros(trep::Band& cabecalho, double topo);
    void MontarTitulosColunas(trep::Band& cabecalho, double topo);
    void MontarGrupoSexo();
    void MontarSumario();
    void MontarRodape();

    DataSetPipeline ppAnalitico;
    FonteLogotipo m_logotipo;
    trep::Report m_report;
    trep::Image* m_logo = nullptr;
    trep::Label* ppEmpresa = nullptr;
    trep::Label* ppPeriodo = nullptr;
    trep::Label* ppFornecedor = nullptr;
    trep::Label* ppEspecie = nullptr;
    trep::Label* ppProdutos = nullptr;
    trep::Label* ppMunicipio = nullptr;
    trep::Label* ppUF = nullptr;
    trep::Label* ppPrazo = nullptr;
    trep::Label* m_rotuloPrazo = nullptr;
};
