#include "reporting/ResumoPorPrazo.h"

#include <algorithm>
#include <cfenv>
#include <cmath>

double ArredondarInteiroPar(double valor)
{
    // nearbyint follows the current rounding mode; pin it to the default
    // (to nearest, ties to even) for the duration of the call.
    const int modo = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double arredondado = std::nearbyint(valor);
    std::fesetround(modo);
    return arredondado;
}

namespace {

// Share of a bracket in one column; the first bracket is handled apart.
// Multiplied before divided: 0.35 of 10.00 is 3.5 %, while 0.35 / 10 * 100
// comes out as 3.4999999999999996 in binary and would round to 3, not 4.
double Percentual(double valor, double total)
{
    if (valor <= 0 || total == 0)
        return 0;
    return ArredondarInteiroPar(valor * 100 / total);
}

double PercentualRestante(double valor, double somaDosOutros)
{
    return valor <= 0 ? 0 : 100 - somaDosOutros;
}

struct SomaPercentuais {
    double Abate = 0;
    double Compra = 0;
    double Resumo = 0;
};

void CalcularPercentuais(LinhaResumoPorPrazo& linha, const TotaisPorPrazo& totais, SomaPercentuais& soma)
{
    if (linha.Ordem >= 2) {
        linha.PercentualAbate = Percentual(linha.ValorAbate, totais.Abate);
        linha.PercentualCompra = Percentual(linha.ValorCompra, totais.Compra);
        linha.PercentualResumo = Percentual(linha.ValorResumo, totais.Resumo);
        soma.Abate += linha.PercentualAbate;
        soma.Compra += linha.PercentualCompra;
        soma.Resumo += linha.PercentualResumo;
    } else {
        linha.PercentualAbate = PercentualRestante(linha.ValorAbate, soma.Abate);
        linha.PercentualCompra = PercentualRestante(linha.ValorCompra, soma.Compra);
        linha.PercentualResumo = PercentualRestante(linha.ValorResumo, soma.Resumo);
    }
}

// Consumes from `proximo` on every term that belongs to the bracket, and
// every term above it (a gap, or above the last bracket), which belongs to
// none. Stops at the first term below the bracket's start.
void SomarFaixa(const std::vector<ValorPorPrazo>& prazos, std::size_t& proximo, const FaixaPrazo& faixa,
                LinhaResumoPorPrazo& linha)
{
    const double inicio = ArredondarInteiroPar(faixa.ValorInicial);
    const double fim = ArredondarInteiroPar(faixa.ValorFinal);
    for (; proximo < prazos.size(); ++proximo) {
        const ValorPorPrazo& prazo = prazos[proximo];
        const double dias = ArredondarInteiroPar(prazo.PrazoMedio);
        if (dias < inicio)
            return;
        if (dias <= fim) {
            linha.ValorAbate += prazo.ValorAbate;
            linha.ValorCompra += prazo.ValorCompra;
            linha.ValorResumo += prazo.ValorResumo;
        }
    }
}

} // namespace

std::vector<LinhaResumoPorPrazo> GerarResumoPorPrazo(const std::vector<ValorPorPrazo>& prazos,
                                                     const std::vector<FaixaPrazo>& faixas,
                                                     const TotaisPorPrazo& totais)
{
    std::vector<LinhaResumoPorPrazo> linhas;
    linhas.reserve(faixas.size());
    SomaPercentuais soma;
    std::size_t proximo = 0;
    for (std::size_t k = faixas.size(); k >= 1; --k) {
        const FaixaPrazo& faixa = faixas[k - 1];
        LinhaResumoPorPrazo linha;
        linha.Ordem = static_cast<int>(k);
        linha.Descricao = faixa.Descricao.left(TamanhoDescricaoResumo);
        SomarFaixa(prazos, proximo, faixa, linha);
        CalcularPercentuais(linha, totais, soma);
        linhas.push_back(linha);
    }
    std::reverse(linhas.begin(), linhas.end());
    return linhas;
}
