#pragma once
#include <memory>

class DadosAnalitico;
class DadosGraficos;
class DadosSintetico;
struct CabecalhoAnalitico;
namespace trep {
class Report;
}

// The two report layouts of the reporting window, behind one interface: the
// window prepares the data, asks here for the report over it and sends that
// report to the preview or the printer. The object owns its reports and keeps
// them for the window's later runs; the window owns the object.
class IRelatoriosReporting {
public:
    virtual ~IRelatoriosReporting() = default;

    // RB_Relatorio over the data of a finished summary run, with the page of
    // charts over `graficos` when given.
    virtual trep::Report& RelatorioSintetico(DadosSintetico& dados, const DadosGraficos* graficos) = 0;
    // RB_Analitico over an opened analytical query, with the captions of its
    // page header.
    virtual trep::Report& RelatorioAnalitico(DadosAnalitico& dados, const CabecalhoAnalitico& cabecalho) = 0;
};

// The plant's layouts. The data handed in must outlive the object.
std::unique_ptr<IRelatoriosReporting> CriarRelatoriosReporting();
