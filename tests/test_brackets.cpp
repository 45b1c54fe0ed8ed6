// The overlap rule of the payment-term brackets and the list it works on,
// and which bracket the split gives a term that two brackets hold, without
// any window or database.
#include "platform/db/DataSet.h"
#include "reporting/FaixasPrazo.h"
#include "reporting/ResumoPorPrazo.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

struct Faixa {
    QVariant linha;
    QVariant inicio;
    QVariant fim;
};

// The five default brackets as the database may hand them back: LINHA numbers
// the rows in retrieval order, which need not be the order of their starts.
std::vector<Faixa> Padrao()
{
    return {{3, 0.0, 0.0}, {1, 1.0, 5.0}, {5, 6.0, 10.0}, {2, 11.0, 28.0}, {4, 29.0, 9999.0}};
}

// A bracket dataset with the rows given, opened on its first row.
void Preencher(tdb::DataSet& prazos, const std::vector<Faixa>& faixas)
{
    prazos.setFields({{QStringLiteral("DESCRICAO"), tdb::FieldType::String, QString(), 30},
                      {QStringLiteral("VALOR_INICIAL"), tdb::FieldType::Float, QString(), 0},
                      {QStringLiteral("VALOR_FINAL"), tdb::FieldType::Float, QString(), 0},
                      {QStringLiteral("LINHA"), tdb::FieldType::Integer, QString(), 0}});
    std::vector<std::vector<QVariant>> linhas;
    for (const Faixa& f : faixas)
        linhas.push_back({QStringLiteral("faixa"), f.inicio, f.fim, f.linha});
    prazos.setRows(std::move(linhas));
    prazos.open();
}

ListaValores Lista(const std::vector<Faixa>& faixas)
{
    tdb::DataSet prazos;
    Preencher(prazos, faixas);
    ListaValores lista;
    CarregarListaValores(lista, prazos);
    return lista;
}

TEST(ListaValores, FollowsTheDatasetRowsWithEmptyBoundsAsZero)
{
    tdb::DataSet prazos;
    Preencher(prazos, {{7, 0.0, 0.0}, {2, 1.0, QVariant()}, {QVariant(), QVariant(), 12.5}});
    ListaValores lista;
    lista.Adicionar(QStringLiteral("old"), {1, 2});  // replaced, not kept
    CarregarListaValores(lista, prazos);

    ASSERT_EQ(lista.Count(), 3);
    EXPECT_EQ(lista.Linha(0), QStringLiteral("7"));
    EXPECT_EQ(lista.Linha(1), QStringLiteral("2"));
    EXPECT_EQ(lista.Linha(2), QString());
    EXPECT_EQ(lista.Valores(1).ValorInicial, 1.0);
    EXPECT_EQ(lista.Valores(1).ValorFinal, 0.0);
    EXPECT_EQ(lista.Valores(2).ValorInicial, 0.0);
    EXPECT_EQ(lista.Valores(2).ValorFinal, 12.5);
    EXPECT_EQ(lista.IndexOf(QStringLiteral("2")), 1);
    EXPECT_EQ(lista.IndexOf(QStringLiteral("9")), -1);
}

TEST(ListaValores, ReadsPostedValuesAndLeavesAPendingEditAlone)
{
    tdb::DataSet prazos;
    Preencher(prazos, Padrao());
    prazos.moveTo(2);
    prazos.setValue(QStringLiteral("VALOR_FINAL"), 12.0);

    ListaValores lista;
    CarregarListaValores(lista, prazos);

    EXPECT_EQ(lista.Valores(2).ValorFinal, 10.0);
    EXPECT_EQ(prazos.state(), tdb::DataSet::State::Edit);
    EXPECT_EQ(prazos.recNo(), 2);
}

// A row being posted, against the list built from the rows as last posted.
struct CasoSobreposicao {
    const char* nome;
    std::vector<Faixa> faixas;
    QString linha;     // LINHA of the row being posted
    int posicao;       // its row in the dataset
    bool nova;         // inserted, never posted
    double inicio, fim;
    bool sobreposta;
};

std::vector<Faixa> Com(std::vector<Faixa> faixas, const std::vector<std::pair<int, Faixa>>& trocas,
                       const std::vector<Faixa>& acrescimos = {})
{
    for (const auto& [row, faixa] : trocas)
        faixas[row] = faixa;
    faixas.insert(faixas.end(), acrescimos.begin(), acrescimos.end());
    return faixas;
}

TEST(FaixaSobreposta, EndsInsideAnotherBracketAreRefused)
{
    const Faixa adicionada{QVariant(), 100.0, 200.0};
    const Faixa outraAdicionada{QVariant(), 300.0, 400.0};
    const std::vector<Faixa> comAdicionadas = Com(Padrao(), {{4, {4, 29.0, 60.0}}}, {adicionada, outraAdicionada});
    const CasoSobreposicao casos[] = {
        {"new 3-7: its start lies in 1-5", Padrao(), QString(), 5, true, 3, 7, true},
        {"new 30-40: both ends lie in 29-9999", Padrao(), QString(), 5, true, 30, 40, true},
        {"new 61-90 once 29-9999 became 29-60", Com(Padrao(), {{4, {4, 29.0, 60.0}}}), QString(), 5, true, 61, 90, false},
        {"6-10 edited to 6-12 hits 11-28 with its end", Padrao(), QStringLiteral("5"), 2, false, 6, 12, true},
        {"6-10 edited to 7-9 skips its own old entry", Padrao(), QStringLiteral("5"), 2, false, 7, 9, false},
        {"bounds are inclusive: new 5-5", Padrao(), QString(), 5, true, 5, 5, true},
        {"compared exactly: new 28.5-28.9 falls between brackets", Padrao(), QString(), 5, true, 28.5, 28.9, false},
        {"a bracket enclosing 6-10 with both ends outside passes", Padrao(), QString(), 5, true, 5.5, 10.5, false},
        {"a new row is compared with every entry, added ones too", comAdicionadas, QString(), 7, true, 150, 160, true},
        {"an added row edited again is kept apart from the other added row",
         comAdicionadas, QString(), 6, false, 150, 250, true},
        {"an added row edited again skips only its own entry", comAdicionadas, QString(), 6, false, 300, 450, false},
    };
    for (const CasoSobreposicao& c : casos) {
        const ListaValores lista = Lista(c.faixas);
        const int propria = EntradaPropria(lista, c.linha, c.posicao, c.nova);
        EXPECT_EQ(FaixaSobreposta(lista, propria, c.inicio, c.fim), c.sobreposta) << c.nome;
    }
}

// The overlap test lets a bracket that encloses another pass, and a table
// another tool wrote may hold brackets that overlap: the split walks the
// brackets from the last one up, so a term two brackets hold goes to the
// later one in the grid's order, whichever is the wider.
TEST(GerarResumoPorPrazo, ATermTwoBracketsHoldGoesToTheLaterBracket)
{
    const struct {
        const char* caso;
        std::vector<FaixaPrazo> faixas;
        std::vector<double> valores;  // per bracket, of the terms 3 (1), 8 (10) and 20 (100)
    } casos[] = {
        {"a narrow bracket after the one enclosing it", {{"Largo", 0, 30}, {"Estreito", 6, 10}}, {101, 10}},
        {"a wide bracket after the one it encloses", {{"Estreito", 6, 10}, {"Largo", 0, 30}}, {0, 111}},
        {"two brackets that cross", {{"A", 0, 10}, {"B", 5, 30}}, {1, 110}},
        {"nested three deep", {{"A", 0, 30}, {"B", 2, 20}, {"C", 7, 9}}, {0, 101, 10}},
    };
    const std::vector<ValorPorPrazo> prazos = {{20, 100, 0, 100}, {8, 10, 0, 10}, {3, 1, 0, 1}};
    const TotaisPorPrazo totais{111, 0, 111};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        std::vector<double> valores;
        for (const LinhaResumoPorPrazo& l : GerarResumoPorPrazo(prazos, c.faixas, totais))
            valores.push_back(l.ValorAbate);
        EXPECT_EQ(valores, c.valores);
    }
}

TEST(EntradaPropria, LoadedRowsByLinhaAddedRowsByPositionNewRowsNone)
{
    const ListaValores lista = Lista(Com(Padrao(), {}, {{QVariant(), 100.0, 200.0}}));
    const struct {
        QString linha;
        int posicao;
        bool nova;
        int esperada;
    } casos[] = {
        {QStringLiteral("5"), 2, false, 2},
        {QStringLiteral("5"), 0, false, 2},   // LINHA wins over a stale position
        {QString(), 5, false, 5},             // the added row itself
        {QString(), 5, true, -1},             // inserted, not in the list yet
        {QStringLiteral("9"), 1, false, -1},  // no such loaded row
        {QString(), 9, false, -1},
    };
    for (const auto& c : casos)
        EXPECT_EQ(EntradaPropria(lista, c.linha, c.posicao, c.nova), c.esperada) << c.linha.toStdString() << '@' << c.posicao;
}

} // namespace
