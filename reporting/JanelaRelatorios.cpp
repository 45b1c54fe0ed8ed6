#include "reporting/JanelaRelatorios.h"

#include "reporting/DadosAnalitico.h"
#include "reporting/RB_Analitico.h"
#include "reporting/RB_Relatorio.h"

namespace {

// Each layout is built on its first run and serves every later one: it reads
// the rows its datasets hold when it is laid out.
class RelatoriosReporting : public IRelatoriosReporting {
public:
    trep::Report& RelatorioSintetico(DadosSintetico& dados, const DadosGraficos* graficos) override
    {
        if (!m_sintetico)
            m_sintetico = std::make_unique<RB_Relatorio>(dados);
        m_sintetico->DefinirGraficos(graficos);
        return m_sintetico->report();
    }

    trep::Report& RelatorioAnalitico(DadosAnalitico& dados, const CabecalhoAnalitico& cabecalho) override
    {
        if (!m_analitico)
            m_analitico = std::make_unique<RB_Analitico>(dados, cabecalho);
        else
            m_analitico->DefinirCabecalho(cabecalho);
        return m_analitico->report();
    }

private:
    std::unique_ptr<RB_Relatorio> m_sintetico;
    std::unique_ptr<RB_Analitico> m_analitico;
};

} // namespace

std::unique_ptr<IRelatoriosReporting> CriarRelatoriosReporting()
{
    return std::make_unique<RelatoriosReporting>();
}
