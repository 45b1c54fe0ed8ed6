#pragma once
#include <QString>

#include <vector>

namespace tdb {
class DataSet;
}

// The overlap rule of the payment-term brackets the user edits in the grid,
// kept apart from any widget so it can be tested by itself.

// One bracket's bounds, in days, both inclusive.
struct TValoresFormaPgto {
    double ValorInicial = 0;
    double ValorFinal = 0;
};

// One entry per row of the bracket dataset, in the dataset's order: the row's
// LINHA as text (empty for rows added in the grid) and its bounds as they were
// last posted.
class ListaValores {
public:
    void Adicionar(const QString& linha, const TValoresFormaPgto& valores);
    void Limpar() { m_entradas.clear(); }

    int Count() const { return static_cast<int>(m_entradas.size()); }
    // The first entry with that LINHA text, -1 when none.
    int IndexOf(const QString& linha) const;
    const QString& Linha(int indice) const { return m_entradas.at(indice).linha; }
    const TValoresFormaPgto& Valores(int indice) const { return m_entradas.at(indice).valores; }

private:
    struct Entrada {
        QString linha;
        TValoresFormaPgto valores;
    };
    std::vector<Entrada> m_entradas;
};

// Rebuilds the list from the posted rows of a bracket dataset (fields LINHA,
// VALOR_INICIAL, VALOR_FINAL); an empty bound reads as 0. The current row does
// not move, so a pending edit is neither posted nor read.
void CarregarListaValores(ListaValores& lista, const tdb::DataSet& prazos);

// The entry a row being posted must not be compared with, -1 for none. A new
// row has no entry yet. A loaded row is found by its LINHA; a row added in the
// grid and posted before has an empty LINHA, like every other added row, so it
// is found by its position, which the list shares with the dataset.
int EntradaPropria(const ListaValores& lista, const QString& linha, int posicao, bool linhaNova);

// True when the start or the end of the bracket lies inside another entry's
// bounds (compared exactly, both bounds inclusive). Only the two ends are
// tested: a bracket that encloses another one passes.
bool FaixaSobreposta(const ListaValores& lista, int entradaIgnorada, double inicio, double fim);
