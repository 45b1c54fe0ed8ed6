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

// Walks the terms (descending) and the brackets (ascending, in the order the
// user keeps them) from the top down. Terms below the first bracket, in a gap
// between two brackets or above the last one land in no bracket; the totals
// still hold them. Percentages are whole numbers; the first bracket takes the
// rounding remainder so that a column adds up to 100 while it has a value.
// Rows come back in ascending Ordem.
std::vector<LinhaResumoPorPrazo> GerarResumoPorPrazo(const std::vector<ValorPorPrazo>& prazos,
                                                     const std::vector<FaixaPrazo>& faixas,
                                                     const TotaisPorPrazo& totais);
