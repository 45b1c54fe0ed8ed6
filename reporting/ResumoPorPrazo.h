#pragma once
#include <QString>

#include <vector>

// The split of the summary report's values by payment-term bracket, as plain
// data in and out: no dataset, no SQL.

// One row of the values by term, highest term first.
struct ValorPorPrazo {
    double PrazoMedio = 0;
    double ValorAbate = 0;
    double ValorCompra = 0;
    double ValorResumo = 0;
};

// One payment-term bracket; both bounds are inclusive days.
struct FaixaPrazo {
    QString Descricao;
    double ValorInicial = 0;
    double ValorFinal = 0;
};

struct TotaisPorPrazo {
    double Abate = 0;
    double Compra = 0;
    double Resumo = 0;
};

struct LinhaResumoPorPrazo {
    int Ordem = 0;  // 1 for the first bracket
    QString Descricao;
    double ValorAbate = 0;
    double ValorCompra = 0;
    double ValorResumo = 0;
    double PercentualAbate = 0;
    double PercentualCompra = 0;
    double PercentualResumo = 0;
};

// Widest bracket description the summary prints.
constexpr int TamanhoDescricaoResumo = 30;

// Nearest whole number, an exact half going to the even neighbour.
double ArredondarInteiroPar(double valor);

// The row that gathers the terms no bracket holds.
extern const QString DescricaoForaDasFaixas;  // "Fora das faixas"

// One row per bracket, in ascending Ordem, each holding the terms (whole days,
// halves to even) that lie within its bounds (also whole days); a term two
// brackets hold goes to the later one. Terms that no bracket holds (in a gap,
// above the last end, below the first start) go to one more row after the
// last bracket, Ordem n + 1, "Fora das faixas", left out when its values are
// all 0: every value lands in some row, so each column adds up to its total.
// Percentages are whole numbers; the first bracket takes the rounding
// remainder of every other row, so that a column adds up to 100 while it has
// a value.
std::vector<LinhaResumoPorPrazo> GerarResumoPorPrazo(const std::vector<ValorPorPrazo>& prazos,
                                                     const std::vector<FaixaPrazo>& faixas,
                                                     const TotaisPorPrazo& totais);

// A run of whole days, both ends included.
struct DiasSemFaixa {
    long long Inicio = 0;
    long long Fim = 0;
    bool operator==(const DiasSemFaixa& o) const { return Inicio == o.Inicio && Fim == o.Fim; }
};

// The whole days from 0 to the highest end that no bracket holds, bounds
// taken as the split takes them (whole days, halves to even), in ascending
// runs.
std::vector<DiasSemFaixa> DiasForaDasFaixas(const std::vector<FaixaPrazo>& faixas);
// "9 a 10, 15": the runs as the clerk reads them.
QString TextoDiasForaDasFaixas(const std::vector<DiasSemFaixa>& dias);
