#include "reporting/ResumoPorPrazo.h"

#include <QStringList>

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

// Brackets 2 and up and the row of terms outside every bracket take their
// own rounded share; the first bracket takes what the others leave of 100.
void CalcularPercentuais(LinhaResumoPorPrazo& linha, bool restante, const TotaisPorPrazo& totais, SomaPercentuais& soma)
{
    if (!restante) {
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

// The bracket that holds a term, -1 for none. Searched from the last bracket
// down, so that where two brackets hold a term (one enclosing the other, which
// the overlap test lets pass) the later one takes it, as a walk from the
// highest bracket down would.
int FaixaDoPrazo(const std::vector<FaixaPrazo>& faixas, double dias)
{
    for (std::size_t k = faixas.size(); k >= 1; --k) {
        const FaixaPrazo& faixa = faixas[k - 1];
        if (ArredondarInteiroPar(faixa.ValorInicial) <= dias && dias <= ArredondarInteiroPar(faixa.ValorFinal))
            return static_cast<int>(k - 1);
    }
    return -1;
}

void Somar(LinhaResumoPorPrazo& linha, const ValorPorPrazo& prazo)
{
    linha.ValorAbate += prazo.ValorAbate;
    linha.ValorCompra += prazo.ValorCompra;
    linha.ValorResumo += prazo.ValorResumo;
}

bool SemValores(const LinhaResumoPorPrazo& linha)
{
    return linha.ValorAbate == 0 && linha.ValorCompra == 0 && linha.ValorResumo == 0;
}

// A bound as a whole number of days, kept within what a day count can hold.
long long DiaInteiro(double valor)
{
    constexpr double limite = 1e15;
    return static_cast<long long>(ArredondarInteiroPar(std::clamp(valor, -limite, limite)));
}

} // namespace

const QString DescricaoForaDasFaixas = QStringLiteral("Fora das faixas");

std::vector<LinhaResumoPorPrazo> GerarResumoPorPrazo(const std::vector<ValorPorPrazo>& prazos,
                                                     const std::vector<FaixaPrazo>& faixas,
                                                     const TotaisPorPrazo& totais)
{
    std::vector<LinhaResumoPorPrazo> linhas(faixas.size() + 1);
    for (std::size_t k = 0; k < linhas.size(); ++k) {
        linhas[k].Ordem = static_cast<int>(k + 1);
        linhas[k].Descricao = (k < faixas.size() ? faixas[k].Descricao : DescricaoForaDasFaixas).left(TamanhoDescricaoResumo);
    }
    for (const ValorPorPrazo& prazo : prazos) {
        const int faixa = FaixaDoPrazo(faixas, ArredondarInteiroPar(prazo.PrazoMedio));
        Somar(linhas[faixa < 0 ? faixas.size() : static_cast<std::size_t>(faixa)], prazo);
    }
    if (SemValores(linhas.back()))
        linhas.pop_back();
    // From the last row up: every share is known before the first bracket
    // takes the remainder.
    SomaPercentuais soma;
    for (std::size_t k = linhas.size(); k >= 1; --k)
        CalcularPercentuais(linhas[k - 1], k == 1 && !faixas.empty(), totais, soma);
    return linhas;
}

std::vector<DiasSemFaixa> DiasForaDasFaixas(const std::vector<FaixaPrazo>& faixas)
{
    std::vector<DiasSemFaixa> cobertos;
    for (const FaixaPrazo& f : faixas) {
        const DiasSemFaixa dias{std::max(0LL, DiaInteiro(f.ValorInicial)), DiaInteiro(f.ValorFinal)};
        if (dias.Inicio <= dias.Fim)
            cobertos.push_back(dias);
    }
    std::sort(cobertos.begin(), cobertos.end(),
              [](const DiasSemFaixa& a, const DiasSemFaixa& b) { return a.Inicio < b.Inicio; });
    std::vector<DiasSemFaixa> fora;
    long long proximo = 0;  // the first day not yet known to be held
    for (const DiasSemFaixa& c : cobertos) {
        if (c.Inicio > proximo)
            fora.push_back({proximo, c.Inicio - 1});
        proximo = std::max(proximo, c.Fim + 1);
    }
    return fora;
}

QString TextoDiasForaDasFaixas(const std::vector<DiasSemFaixa>& dias)
{
    QStringList partes;
    for (const DiasSemFaixa& d : dias) {
        partes << (d.Inicio == d.Fim ? QString::number(d.Inicio)
                                     : QStringLiteral("%1 a %2").arg(d.Inicio).arg(d.Fim));
    }
    return partes.join(QStringLiteral(", "));
}
