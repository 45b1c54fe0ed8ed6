// The data behind the raw-material reports: the split of values by payment
// term bracket (plain computation), the summary and analytical datasets over
// a small hand-made plant, the bracket table, the JSON of the datasets and the
// batch command.
#include "main/TestMain.h"
#include "plantdb/PlantDb.h"
#include "platform/app/Dialogs.h"
#include "platform/app/Error.h"
#include "platform/app/WallClock.h"
#include "platform/db/DataSet.h"
#include "platform/db/Query.h"
#include "reporting/DadosAnalitico.h"
#include "reporting/DadosSintetico.h"
#include "reporting/PrazoPagamento.h"
#include "reporting/ReportJson.h"
#include "reporting/ResumoPorPrazo.h"
#include "support/PgCluster.h"
#include "support/PlantFixture.h"
#include "support/SqliteLockHolder.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <map>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <set>

namespace {

// ---- The split by bracket, without any database ------------------------------

// The five default brackets: À Vista 0-0, 5 Dias 1-5, 10 Dias 6-10,
// 28 Dias 11-28, Acima de 28 Dias 29-9999.
const std::vector<FaixaPrazo>& Padrao() { return PrazosPadrao(); }

TotaisPorPrazo Totais(const std::vector<ValorPorPrazo>& prazos)
{
    TotaisPorPrazo t;
    for (const ValorPorPrazo& p : prazos) {
        t.Abate += p.ValorAbate;
        t.Compra += p.ValorCompra;
        t.Resumo += p.ValorResumo;
    }
    return t;
}

ValorPorPrazo SoAbate(double prazo, double valor) { return {prazo, valor, 0, valor}; }

std::vector<double> ValoresAbate(const std::vector<LinhaResumoPorPrazo>& linhas)
{
    std::vector<double> v;
    for (const auto& l : linhas)
        v.push_back(l.ValorAbate);
    return v;
}

std::vector<double> PercentuaisAbate(const std::vector<LinhaResumoPorPrazo>& linhas)
{
    std::vector<double> v;
    for (const auto& l : linhas)
        v.push_back(l.PercentualAbate);
    return v;
}

TEST(ArredondarInteiroPar, HalvesGoToTheEvenNeighbour)
{
    const struct {
        double valor, esperado;
    } casos[] = {{0.5, 0}, {1.5, 2}, {2.5, 2}, {3.5, 4}, {12.5, 12}, {13.5, 14}, {-1.5, -2}, {-2.5, -2}, {2.4, 2}, {2.6, 3}, {7, 7}};
    for (const auto& c : casos)
        EXPECT_EQ(ArredondarInteiroPar(c.valor), c.esperado) << c.valor;
}

TEST(GerarResumoPorPrazo, EachTermLandsInItsDefaultBracket)
{
    // One term of value 100 at a time; its bracket (1 = À Vista ... 5 = Acima
    // de 28 Dias) holds the 100 and every other bracket 0.
    const struct {
        double prazo;
        int ordem;
    } casos[] = {{0, 1}, {3, 2}, {5, 2}, {6, 3}, {10, 3}, {15, 4}, {28, 4}, {29, 5}, {45, 5}, {9999, 5},
                 // terms and bounds are whole numbers, halves to even
                 {0.5, 1}, {1.5, 2}, {5.5, 3}, {10.5, 3}, {28.5, 4}};
    for (const auto& c : casos) {
        const std::vector<ValorPorPrazo> prazos = {SoAbate(c.prazo, 100)};
        const auto linhas = GerarResumoPorPrazo(prazos, Padrao(), Totais(prazos));
        ASSERT_EQ(linhas.size(), 5u);
        for (int k = 1; k <= 5; ++k)
            EXPECT_EQ(linhas[k - 1].ValorAbate, k == c.ordem ? 100 : 0) << "term " << c.prazo << " bracket " << k;
    }
}

TEST(GerarResumoPorPrazo, DefaultCaseOfFiveTermsFillsTheFiveBracketsWithAllMeasures)
{
    // Terms 45, 15, 10, 3, 0 (highest first), each with its own figures.
    const std::vector<ValorPorPrazo> prazos = {
        {45, 500, 50, 550}, {15, 400, 40, 440}, {10, 300, 30, 330}, {3, 200, 20, 220}, {0, 100, 10, 110}};
    const auto linhas = GerarResumoPorPrazo(prazos, Padrao(), Totais(prazos));
    ASSERT_EQ(linhas.size(), 5u);
    const char* descricoes[] = {"À Vista", "5 Dias", "10 Dias", "28 Dias", "Acima de 28 Dias"};
    for (int k = 1; k <= 5; ++k) {
        const LinhaResumoPorPrazo& l = linhas[k - 1];
        EXPECT_EQ(l.Ordem, k);
        EXPECT_EQ(l.Descricao, QString::fromUtf8(descricoes[k - 1]));
        EXPECT_EQ(l.ValorAbate, 100.0 * k);
        EXPECT_EQ(l.ValorCompra, 10.0 * k);
        EXPECT_EQ(l.ValorResumo, 110.0 * k);
    }
    // Totals 1500 / 150 / 1650: bracket k holds k/15 of each = 6.67 %, 13.33 %,
    // 20 %, 26.67 %, 33.33 % -> 7, 13, 20, 27, 33 for k = 2..5; the first
    // takes 100 - (13 + 20 + 27 + 33) = 7.
    EXPECT_EQ(PercentuaisAbate(linhas), (std::vector<double>{7, 13, 20, 27, 33}));
    EXPECT_EQ(linhas[0].PercentualCompra, 7);
    EXPECT_EQ(linhas[0].PercentualResumo, 7);
}

TEST(GerarResumoPorPrazo, FirstBracketTakesTheRoundingRemainder)
{
    // Three equal values in brackets 1, 2 and 5: 33.33 % each; 2 and 5 print
    // 33, the first 100 - 66 = 34.
    const std::vector<ValorPorPrazo> prazos = {SoAbate(45, 10), SoAbate(3, 10), SoAbate(0, 10)};
    const auto linhas = GerarResumoPorPrazo(prazos, Padrao(), Totais(prazos));
    EXPECT_EQ(PercentuaisAbate(linhas), (std::vector<double>{34, 33, 0, 0, 33}));
}

TEST(GerarResumoPorPrazo, ExactHalfPercentRoundsToEven)
{
    // Total 200: 25 is 12.5 % -> 12, 27 is 13.5 % -> 14, the first bracket
    // (148) takes 100 - 26 = 74.
    const std::vector<ValorPorPrazo> prazos = {SoAbate(10, 27), SoAbate(3, 25), SoAbate(0, 148)};
    const auto linhas = GerarResumoPorPrazo(prazos, Padrao(), Totais(prazos));
    EXPECT_EQ(PercentuaisAbate(linhas), (std::vector<double>{74, 12, 14, 0, 0}));

    // Amounts in cents of a total of 10.00: 0.35 is exactly 3.5 % (-> 4) and
    // 1.05 exactly 10.5 % (-> 10), though 0.35 / 10 * 100 is 3.4999999999999996
    // and 1.05 / 10 * 100 is 10.500000000000002 in binary.
    const std::vector<ValorPorPrazo> centavos = {SoAbate(10, 1.05), SoAbate(3, 0.35), SoAbate(0, 8.6)};
    TotaisPorPrazo dez;
    dez.Abate = dez.Resumo = 10;
    EXPECT_EQ(PercentuaisAbate(GerarResumoPorPrazo(centavos, Padrao(), dez)), (std::vector<double>{86, 4, 10, 0, 0}));
}

TEST(GerarResumoPorPrazo, FirstBracketWithoutValuePrintsZeroAndTheColumnNeedNotAddUp)
{
    // 100 in brackets 2, 3 and 5: 33.33 % -> 33 each; the first bracket has
    // nothing and prints 0, so the column adds up to 99.
    const std::vector<ValorPorPrazo> prazos = {SoAbate(45, 100), SoAbate(10, 100), SoAbate(3, 100)};
    const auto linhas = GerarResumoPorPrazo(prazos, Padrao(), Totais(prazos));
    EXPECT_EQ(PercentuaisAbate(linhas), (std::vector<double>{0, 33, 33, 0, 33}));
}

TEST(GerarResumoPorPrazo, TermsNoBracketHoldsGoToOneRowAfterTheLastBracket)
{
    const std::vector<FaixaPrazo> buraco = {{"A", 0, 0}, {"B", 1, 5}, {"C", 10, 20}};
    const std::vector<FaixaPrazo> duas = {{"A", 0, 0}, {"B", 1, 5}};
    const struct {
        const char* caso;
        std::vector<FaixaPrazo> faixas;
        std::vector<ValorPorPrazo> prazos;
        std::vector<double> valores;      // per row, the last one "Fora das faixas" when expected
        std::vector<double> percentuais;
    } casos[] = {
        // 7 lies in the gap 6-9. Total 11110: C 0.09 % -> 0, outside 0.9 % -> 1,
        // B 9.0 % -> 9; A takes 100 - 10.
        {"gap", buraco, {SoAbate(15, 10), SoAbate(7, 100), SoAbate(3, 1000), SoAbate(0, 10000)},
         {10000, 1000, 10, 100}, {90, 9, 0, 1}},
        {"above the last end", duas, {SoAbate(45, 50), SoAbate(3, 30), SoAbate(0, 20)}, {20, 30, 50}, {20, 30, 50}},
        {"below the first start", Padrao(), {SoAbate(0, 60), SoAbate(-5, 40)}, {60, 0, 0, 0, 0, 40}, {60, 0, 0, 0, 0, 40}},
        // The term -0.5 is day 0 (half to even), inside "À Vista".
        {"covered", Padrao(), {SoAbate(45, 10), SoAbate(3, 10), SoAbate(-0.5, 10)}, {10, 10, 0, 0, 10}, {34, 33, 0, 0, 33}},
        // Outside values that cancel out leave no row; the columns still add up.
        {"outside summing to 0", duas, {SoAbate(30, 10), SoAbate(3, 5), SoAbate(-1, -10)}, {0, 5}, {0, 100}},
        // No brackets at all: every value is outside and keeps its own share.
        {"no brackets", {}, {SoAbate(3, 1), SoAbate(0, 2)}, {3}, {100}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        const TotaisPorPrazo totais = Totais(c.prazos);
        const auto linhas = GerarResumoPorPrazo(c.prazos, c.faixas, totais);
        EXPECT_EQ(ValoresAbate(linhas), c.valores);
        EXPECT_EQ(PercentuaisAbate(linhas), c.percentuais);
        ASSERT_EQ(linhas.size(), c.valores.size());
        const bool fora = linhas.size() > c.faixas.size();
        if (fora) {
            EXPECT_EQ(linhas.back().Ordem, static_cast<int>(c.faixas.size()) + 1);
            EXPECT_EQ(linhas.back().Descricao, QStringLiteral("Fora das faixas"));
        }
        double abate = 0, compra = 0, resumo = 0;
        for (const auto& l : linhas) {
            abate += l.ValorAbate;
            compra += l.ValorCompra;
            resumo += l.ValorResumo;
        }
        EXPECT_EQ(abate, totais.Abate);
        EXPECT_EQ(compra, totais.Compra);
        EXPECT_EQ(resumo, totais.Resumo);
    }
}

TEST(GerarResumoPorPrazo, EachMeasureOfTheOutsideRowFollowsTheRuleOfTheUpperBrackets)
{
    // Outside: slaughter 0, purchases 25 of 200 (12.5 % -> 12), combined
    // 25 of 300 (8.33 % -> 8); the first bracket takes the rest.
    const std::vector<FaixaPrazo> faixas = {{"A", 0, 10}};
    const std::vector<ValorPorPrazo> prazos = {{40, 0, 25, 25}, {5, 100, 175, 275}};
    const auto linhas = GerarResumoPorPrazo(prazos, faixas, Totais(prazos));
    ASSERT_EQ(linhas.size(), 2u);
    EXPECT_EQ(linhas[1].PercentualAbate, 0);
    EXPECT_EQ(linhas[1].PercentualCompra, 12);
    EXPECT_EQ(linhas[1].PercentualResumo, 8);
    EXPECT_EQ(linhas[0].PercentualAbate, 100);
    EXPECT_EQ(linhas[0].PercentualCompra, 88);
    EXPECT_EQ(linhas[0].PercentualResumo, 92);
}

TEST(DiasForaDasFaixas, NamesTheWholeDaysNoBracketHoldsUpToTheHighestEnd)
{
    const struct {
        const char* caso;
        std::vector<FaixaPrazo> faixas;
        const char* texto;
    } casos[] = {
        {"defaults", Padrao(), ""},
        {"10 Dias ending at 8", {{"À Vista", 0, 0}, {"5 Dias", 1, 5}, {"10 Dias", 6, 8}, {"28 Dias", 11, 28}, {"Acima", 29, 9999}}, "9 a 10"},
        {"two gaps, one a single day", {{"A", 0, 0}, {"B", 2, 5}, {"C", 10, 20}}, "1, 6 a 9"},
        {"nothing from 0", {{"A", 3, 5}}, "0 a 2"},
        {"in the grid's order", {{"C", 10, 20}, {"A", 0, 5}}, "6 a 9"},
        {"bounds rounded half to even", {{"A", 0, 2.5}, {"B", 3.5, 10}}, "3"},
        {"a negative start", {{"A", -5, 3}, {"B", 5, 9}}, "4"},
        {"one bracket enclosing another", {{"A", 0, 100}, {"B", 5, 10}}, ""},
        {"an end below its start holds nothing", {{"A", 0, 3}, {"B", 9, 4}, {"C", 6, 8}}, "4 a 5"},
        {"no brackets", {}, ""},
    };
    for (const auto& c : casos)
        EXPECT_EQ(TextoDiasForaDasFaixas(DiasForaDasFaixas(c.faixas)), QString::fromUtf8(c.texto)) << c.caso;
}

TEST(GerarResumoPorPrazo, BracketBoundsAreRoundedHalfToEven)
{
    // 0-2.5 becomes 0-2 and 3.5-10 becomes 4-10: term 2.5 (-> 2) is in the
    // first, 3 falls between them, 3.5 (-> 4) is in the second.
    const std::vector<FaixaPrazo> faixas = {{"A", 0, 2.5}, {"B", 3.5, 10}};
    const std::vector<ValorPorPrazo> prazos = {SoAbate(3.5, 1), SoAbate(3, 10), SoAbate(2.5, 100)};
    const auto linhas = GerarResumoPorPrazo(prazos, faixas, Totais(prazos));
    EXPECT_EQ(ValoresAbate(linhas), (std::vector<double>{100, 1, 10}));
}

TEST(GerarResumoPorPrazo, LongDescriptionsAreCutTo30Characters)
{
    const std::vector<FaixaPrazo> faixas = {{"Prazo acima de dez dias corridos", 0, 10}};
    const auto linhas = GerarResumoPorPrazo({}, faixas, {});
    ASSERT_EQ(linhas.size(), 1u);
    EXPECT_EQ(linhas[0].Descricao, QStringLiteral("Prazo acima de dez dias corrid"));
}

TEST(GerarResumoPorPrazo, NoTermsGiveZeroRowsForEveryBracket)
{
    const auto linhas = GerarResumoPorPrazo({}, Padrao(), {});
    ASSERT_EQ(linhas.size(), 5u);
    for (const auto& l : linhas) {
        EXPECT_EQ(l.ValorResumo, 0);
        EXPECT_EQ(l.PercentualAbate, 0);
        EXPECT_EQ(l.PercentualCompra, 0);
        EXPECT_EQ(l.PercentualResumo, 0);
    }
}

// ---- A small plant ------------------------------------------------------------
//
// March 2024. Company 1 buys cattle by the arroba (gross = kg / 15 x price),
// company 2 by the kilogram. Orders (OC), their lots (LA, lot date) and priced
// lines (LO: class, weight type, heads, kg, price):
//
// OC1 co.1 rancher 10, carcass-priced, slaughter 03-05, freight 1500, 10/head commission
//   LA1 03-05 08:00: LO1 BOI V 10 5000 0 | LO2 BOI M 10 3000 300 (gross 60000) | LO3 VACA M 5 1200 250 (gross 20000)
//   settlements A1 cancelled (99999) and A2 84000; quartering: BOI 1400+1500, VACA 1150
// OC2 co.1 rancher 11 (state "ms"), live-priced, slaughter 03-10, freight 800, ICMS 12 %
//   LA2 03-10 09:00: LO4 VACA V 8 3600 150 (gross 36000) | LO5 VACA M 8 1800 0; A3 36000; quartering VACA 1750
// OC3 co.2 rancher 10, carcass-priced, slaughter 03-31 00:00
//   LA3 03-31 10:00: LO6 BUFALO (sex "X") M 2 800 10 (gross 8000); A4 8400
// OC4 co.1, slaughter 04-02 (after the period), LA4 03-30: LO7 BOI M 4 1200 300; A5 total 0
// OC5 co.1 rancher 11, slaughter 03-20, LA5 02-28 (before the period): LO8 BOI M 1 300 150 (gross 3000); A6 3000
// OC6 co.1 rancher 12 (postal code without municipality), slaughter 03-12,
//   LA6 03-12: LO9 BOI M 3 900 0 (no gross value); A7 5000
// OC7 co.2 rancher 10, live-priced, slaughter 03-31 00:00, LA7 03-31 00:00:
//   LO11 NOVILHA M 1 200 0 | LO12 GARROTE V 1 400 10 (gross 4000); A8 4000
//
// Terms of the summary (first choice: payables, due date as first set minus
// issue date, or the payment form's days for an entry without payable, over
// all settlements of the order, cancelled ones included; second: planned
// forms with days <> 0; else 0):
//   OC1 avg(60 [A1 payable], 30 [A2 payable], 0 [A2 entry without payable]) = 30
//   OC2 no entries; planned forms 0, 15, 30 -> avg(15, 30) = 22.5 -> 23
//   OC3 planned form of 0 days only -> 0    OC4 5    OC5 10    OC6 3    OC7 0
//
// Raw material (invoice / item: product, qty, kg, price, value, freight; reception type and time):
//   N1 co.1 supplier 20 (state SP), payables of 15 and 30 days -> term 22.5 -> 23
//     item 1 SEBO 10 1000 2.50 = 2500, ICMS 100, freight 50; R 03-03 10:00 received 10 / 990
//     item 2 OSSO  5  500 1.00 =  500, freight 10;              X 03-03 10:00 (cancelled)
//   N2 co.2 supplier 21 (state PR, municipality code 300, id 301), form of 0 days -> 0
//     item 1 SEBO 4 400 3.00 = 1200; C 03-31 23:59 received 4 / 380
//     item 2 COURO 2 100 5.00 = 500;  M 03-31 00:00
//   N3 co.1 supplier 20, form of 7 days -> 7
//     item 1 OSSO 20 2000 0.50 = 1000, freight 20; R 03-15 08:00
//     item 2 COURO 0 0 5.00 = 0;                     R 03-15 08:00
//   N4 co.1 supplier 21: SEBO 1 100 2.00, R 02-11 (before the period)
const QStringList kPlanta = {
    "INSERT INTO talvo_fis.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (1, 'FRIGORIFICO UM LTDA'), (2, 'FRIGORIFICO DOIS SA')",
    "INSERT INTO talvo_pec.PARAM_ORDEM_COMPRA_GADO VALUES (1, '@'), (2, 'KG')",
    "INSERT INTO talvo_pec.GRUPO_ESPECIE VALUES (1, 'BOVINOS')",
    "INSERT INTO talvo_pec.GENERO VALUES (1, 'BOI'), (2, 'VACA'), (3, 'BUFALO'), (4, 'NOVILHA'), (5, 'GARROTE')",
    "INSERT INTO talvo_pec.ESPECIE_GADO (ID_ESPECIE_GADO, DESCRICAO, SEXO, ID_GENERO, ID_GRUPO_ESPECIE) VALUES "
    "(1, 'BOI GORDO', 'M', 1, 1), (2, 'VACA GORDA', 'F', 2, 1), (3, 'BUFALO', 'X', 3, 1), (4, 'NOVILHA', 'F', 4, 1), (5, 'GARROTE', 'M', 5, 1)",
    "INSERT INTO talvo_pec.CLASSIFICACAO_PESAGEM (ID_CLASSIFICACAO_PESAGEM, ID_ESPECIE_GADO, DESCRICAO) VALUES "
    "(1, 1, 'BOI'), (2, 2, 'VACA'), (3, 3, 'BUFALO'), (4, 4, 'NOVILHA'), (5, 5, 'GARROTE')",
    "INSERT INTO talvo_pec.ASSESSOR (ID_ASSESSOR, NOME, VALOR_COMISSAO_CABECA) VALUES (1, 'JOAO CORRETOR', 10)",
    "INSERT INTO talvo_mat.ESTADO VALUES ('SP', 'SAO PAULO'), ('MS', 'MATO GROSSO DO SUL'), ('PR', 'PARANA'), ('GO', 'GOIAS')",
    "INSERT INTO talvo_fin.CIDADE (ID_CIDADE, CODIGO, DESCRICAO, UF) VALUES "
    "(100, 100, 'ARACATUBA', 'SP'), (200, 200, 'CAMPO GRANDE', 'MS'), (301, 300, 'CURITIBA', 'PR')",
    "INSERT INTO talvo_fin.CEP (CEP, CODIGO_CIDADE) VALUES ('01000000', 100), ('02000000', 200), ('03000000', 300), ('09999999', NULL)",
    "INSERT INTO talvo_mat.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL, CEP, CIDADE, UF, PECUARISTA) VALUES "
    "(10, 'PECUARISTA ALFA', '01000000', 'ARACATUBA', 'SP', 1), (11, 'PECUARISTA BETA', '02000000', 'CAMPO GRANDE', 'ms', 1), "
    "(12, 'PECUARISTA GAMA', '09999999', 'SEM CIDADE', 'GO', 1), (20, 'FORNECEDOR MP UM', '01000000', 'ARACATUBA', 'SP', 0), "
    "(21, 'FORNECEDOR MP DOIS', '03000000', 'CURITIBA', 'PR', 0)",
    "INSERT INTO talvo_mat.FORMA_PAGAMENTO VALUES (1, 'A VISTA', 0), (2, '30 DIAS', 30), (3, '15 DIAS', 15), (4, '7 DIAS', 7)",
    "INSERT INTO talvo_pec.ORDEM_COMPRA_GADO (ID_ORDEM_COMPRA_GADO, CODIGO_EMPRESA, NUMERO_ORDEM, CODIGO_PECUARISTA, DATA, DATA_ABATE, "
    "PESO_MORTO, RASTREADO, ID_ASSESSOR, VALOR_COMISSAO_CABECA, KM_NEGOCIADO, VALOR_FRETE, ALIQUOTA_ICMS) VALUES "
    "(1, 1, 1, 10, '2024-02-25 00:00:00', '2024-03-05 00:00:00', 1, 1, 1, 10, 120, 1500, 0), "
    "(2, 1, 2, 11, '2024-03-01 00:00:00', '2024-03-10 00:00:00', 0, 0, NULL, 0, 80, 800, 12), "
    "(3, 2, 1, 10, '2024-03-20 00:00:00', '2024-03-31 00:00:00', 1, 0, NULL, 0, 0, 0, 0), "
    "(4, 1, 3, 10, '2024-03-25 00:00:00', '2024-04-02 00:00:00', 1, 0, NULL, 0, 0, 0, 0), "
    "(5, 1, 4, 11, '2024-02-20 00:00:00', '2024-03-20 00:00:00', 1, 0, NULL, 0, 0, 0, 0), "
    "(6, 1, 5, 12, '2024-03-08 00:00:00', '2024-03-12 00:00:00', 1, 0, NULL, 0, 0, 0, 0), "
    "(7, 2, 2, 10, '2024-03-25 00:00:00', '2024-03-31 00:00:00', 0, 0, NULL, 0, 0, 0, 0)",
    "INSERT INTO talvo_pec.FORMA_PAGAMENTO_ORDEM_COMPRA VALUES (2, 1, 20), (2, 3, 40), (2, 2, 40), (3, 1, 100)",
    "INSERT INTO talvo_pec.LOTE_ABATE (ID_LOTE_ABATE, ID_ORDEM_COMPRA_GADO, NUMERO_LOTE, DATA, QUANTIDADE) VALUES "
    "(1, 1, 1, '2024-03-05 08:00:00', 15), (2, 2, 1, '2024-03-10 09:00:00', 8), (3, 3, 1, '2024-03-31 10:00:00', 2), "
    "(4, 4, 1, '2024-03-30 07:00:00', 4), (5, 5, 1, '2024-02-28 07:00:00', 1), (6, 6, 1, '2024-03-12 07:00:00', 3), "
    "(7, 7, 1, '2024-03-31 00:00:00', 2)",
    "INSERT INTO talvo_pec.LOTE_ABATE_PRECO (ID_LOTE_ABATE_PRECO, ID_LOTE_ABATE, ID_CLASSIFICACAO_PESAGEM, TIPO_PESO, QUANTIDADE, PESO, VALOR_UNITARIO) VALUES "
    "(1, 1, 1, 'V', 10, 5000, 0), (2, 1, 1, 'M', 10, 3000, 300), (3, 1, 2, 'M', 5, 1200, 250), "
    "(4, 2, 2, 'V', 8, 3600, 150), (5, 2, 2, 'M', 8, 1800, 0), (6, 3, 3, 'M', 2, 800, 10), (7, 4, 1, 'M', 4, 1200, 300), "
    "(8, 5, 1, 'M', 1, 300, 150), (9, 6, 1, 'M', 3, 900, 0), (11, 7, 4, 'M', 1, 200, 0), (12, 7, 5, 'V', 1, 400, 10)",
    "INSERT INTO talvo_pec.ACERTO (ID_ACERTO, ID_ORDEM_COMPRA_GADO, CODIGO_EMPRESA, DATA, VALOR_BRUTO, VALOR_TOTAL, CANCELADO) VALUES "
    "(1, 1, 1, '2024-03-06 00:00:00', 80000, 99999, 1), (2, 1, 1, '2024-03-07 00:00:00', 80000, 84000, 0), "
    "(3, 2, 1, '2024-03-11 00:00:00', 36000, 36000, 0), (4, 3, 2, '2024-03-31 00:00:00', 8000, 8400, 0), "
    "(5, 4, 1, '2024-03-30 00:00:00', 24000, 0, 0), (6, 5, 1, '2024-03-20 00:00:00', 3000, 3000, 0), "
    "(7, 6, 1, '2024-03-12 00:00:00', 0, 5000, 0), (8, 7, 2, '2024-03-31 00:00:00', 4000, 4000, 0)",
    "INSERT INTO talvo_pec.ACERTO_LOTE VALUES (1, 1), (2, 1), (3, 2), (4, 3), (5, 4), (6, 5), (7, 6), (8, 7)",
    "INSERT INTO talvo_pec.REGISTRO_ABATE (ID_REGISTRO_ABATE, ID_LOTE_ABATE, ID_CLASSIFICACAO_PESAGEM, DATA, QUANTIDADE, PESO_QUENTE) VALUES "
    "(1, 1, 1, '2024-03-05 10:00:00', 10, 3000), (2, 1, 2, '2024-03-05 10:00:00', 5, 1200), (3, 2, 2, '2024-03-10 10:00:00', 8, 1800)",
    "INSERT INTO talvo_pcp.QUARTEIO (ID_QUARTEIO, ID_REGISTRO_ABATE, TIPO_PECA, PESO, DATA) VALUES "
    "(1, 1, 'DIANTEIRO', 1400, '2024-03-06 00:00:00'), (2, 1, 'TRASEIRO', 1500, '2024-03-06 00:00:00'), "
    "(3, 2, 'CARCACA', 1150, '2024-03-06 00:00:00'), (4, 3, 'CARCACA', 1750, '2024-03-11 00:00:00')",
    "INSERT INTO talvo_ven.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, DESCRICAO, TIPO_PRODUTO) VALUES "
    "(1, '101', 'SEBO BOVINO', 'MP'), (2, '202', 'OSSO BOVINO', 'MP'), (3, '303', 'COURO VERDE', 'MP')",
    "INSERT INTO talvo_mat.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, CODIGO_FORNECEDOR, NUMERO_NOTA_ENTRADA, DATA_EMISSAO, "
    "DATA_ENTRADA, CODIGO_FORMA_PAGAMENTO) VALUES "
    "(1, 1, 20, 5001, '2024-03-02 00:00:00', '2024-03-02 00:00:00', 2), (2, 2, 21, 7001, '2024-03-31 00:00:00', '2024-03-31 00:00:00', 1), "
    "(3, 1, 20, 5002, '2024-02-20 00:00:00', '2024-02-20 00:00:00', 4), (4, 1, 21, 7000, '2024-02-10 00:00:00', '2024-02-10 00:00:00', 1)",
    "INSERT INTO talvo_mat.NOTA_ENTRADA_ITEM (SEQUENCIAL_NOTA_ENTRADA, SEQUENCIAL_ITEM, SEQUENCIAL_PRODUTO, QUANTIDADE, PESO, "
    "VALOR_UNITARIO, VALOR_TOTAL, VALOR_ICMS, VALOR_FRETE) VALUES "
    "(1, 1, 1, 10, 1000, 2.5, 2500, 100, 50), (1, 2, 2, 5, 500, 1, 500, 0, 10), (2, 1, 1, 4, 400, 3, 1200, 0, 0), "
    "(2, 2, 3, 2, 100, 5, 500, 0, 0), (3, 1, 2, 20, 2000, 0.5, 1000, 0, 20), (3, 2, 3, 0, 0, 5, 0, 0, 0), (4, 1, 1, 1, 100, 2, 200, 0, 0)",
    // The due date of payable 2 was extended later: the term uses the first one.
    "INSERT INTO talvo_fin.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPRESA, CODIGO_FORNECEDOR, NUMERO_DOCUMENTO, ORIGEM, "
    "SEQUENCIAL_NOTA_ENTRADA, DATA_EMISSAO, DATA_VENCIMENTO_ORIGINAL, DATA_VENCIMENTO, VALOR) VALUES "
    "(1, 1, 10, 'AC1', 'ACERTO', NULL, '2024-03-05 00:00:00', '2024-05-04 00:00:00', '2024-05-04 00:00:00', 99999), "
    "(2, 1, 10, 'AC2', 'ACERTO', NULL, '2024-03-05 00:00:00', '2024-04-04 00:00:00', '2024-05-20 00:00:00', 42000), "
    "(3, 1, 10, 'AC5', 'ACERTO', NULL, '2024-03-30 00:00:00', '2024-04-04 00:00:00', '2024-04-04 00:00:00', 0), "
    "(4, 1, 11, 'AC6', 'ACERTO', NULL, '2024-03-20 00:00:00', '2024-03-30 00:00:00', '2024-03-30 00:00:00', 3000), "
    "(5, 1, 12, 'AC7', 'ACERTO', NULL, '2024-03-12 00:00:00', '2024-03-15 00:00:00', '2024-03-15 00:00:00', 5000), "
    "(6, 1, 20, 'NF5001-1', 'NOTA', 1, '2024-03-02 00:00:00', '2024-03-17 00:00:00', '2024-03-17 00:00:00', 1500), "
    "(7, 1, 20, 'NF5001-2', 'NOTA', 1, '2024-03-02 00:00:00', '2024-04-01 00:00:00', '2024-04-01 00:00:00', 1500)",
    // Entries with a payable use it, whatever their form says (15 days here).
    "INSERT INTO talvo_pec.ACERTO_FORMA_PAGAMENTO (ID_ACERTO_FORMA_PAGAMENTO, ID_ACERTO, CODIGO_FORMA_PAGAMENTO, VALOR, SEQUENCIAL_TITULO_PAGAR) VALUES "
    "(1, 1, 3, 99999, 1), (2, 2, 3, 42000, 2), (3, 2, 1, 42000, NULL), (4, 5, 2, 0, 3), (5, 6, 2, 3000, 4), (6, 7, 2, 5000, 5)",
    "INSERT INTO talvo_pcp.RECEPCAO_MATERIA_PRIMA (SEQUENCIAL_RECEPCAO, SEQUENCIAL_NOTA_ENTRADA, SEQUENCIAL_ITEM, TIPO_RECEPCAO, "
    "DATA_RECEPCAO, QUANTIDADE, PESO) VALUES "
    "(1, 1, 1, 'R', '2024-03-03 10:00:00', 10, 990), (2, 1, 2, 'X', '2024-03-03 10:00:00', 5, 500), "
    "(3, 2, 1, 'C', '2024-03-31 23:59:00', 4, 380), (4, 2, 2, 'M', '2024-03-31 00:00:00', 2, 100), "
    "(5, 3, 1, 'R', '2024-03-15 08:00:00', 20, 2000), (6, 3, 2, 'R', '2024-03-15 08:00:00', 0, 0), "
    "(7, 4, 1, 'R', '2024-02-11 08:00:00', 1, 100)",
};

// March 2028: terms that average exactly half a day more than a whole number
// of days, each on a slaughter (through its settlement's payables) and on a
// purchase (through its invoice's payables).
//   company 1: issued 03-01 00:00 due 03-06 04:00 and issued 03-01 08:00 due
//     03-07 04:00: 5 d 4 h and 5 d 20 h, average 5.5 days -> 6
//   company 2: issued 03-01 00:00, due 03-01 11:21:58 and 04-06 12:38:02:
//     0.47 and 36.53 days, average 18.5 -> 19
//   OC8 co.1 LA8 03-02: LO13 BOI M 2 600 300 (gross 12000); A9 12000
//   OC9 co.2 LA9 03-02: LO14 BOI M 1 500 20 (gross 10000); A10 10000
//   N5 co.1 supplier 20, N6 co.2 supplier 21: SEBO 10 100 10.00 = 1000, R 03-01
const QStringList kPrazosDeMeioDia = {
    "INSERT INTO talvo_pec.ORDEM_COMPRA_GADO (ID_ORDEM_COMPRA_GADO, CODIGO_EMPRESA, NUMERO_ORDEM, CODIGO_PECUARISTA, DATA, DATA_ABATE, "
    "PESO_MORTO, RASTREADO, ID_ASSESSOR, VALOR_COMISSAO_CABECA, KM_NEGOCIADO, VALOR_FRETE, ALIQUOTA_ICMS) VALUES "
    "(8, 1, 8, 10, '2028-02-25 00:00:00', '2028-03-02 00:00:00', 1, 0, NULL, 0, 0, 0, 0), "
    "(9, 2, 9, 10, '2028-02-25 00:00:00', '2028-03-02 00:00:00', 1, 0, NULL, 0, 0, 0, 0)",
    "INSERT INTO talvo_pec.LOTE_ABATE (ID_LOTE_ABATE, ID_ORDEM_COMPRA_GADO, NUMERO_LOTE, DATA, QUANTIDADE) VALUES "
    "(8, 8, 1, '2028-03-02 08:00:00', 2), (9, 9, 1, '2028-03-02 08:00:00', 1)",
    "INSERT INTO talvo_pec.LOTE_ABATE_PRECO (ID_LOTE_ABATE_PRECO, ID_LOTE_ABATE, ID_CLASSIFICACAO_PESAGEM, TIPO_PESO, QUANTIDADE, PESO, VALOR_UNITARIO) VALUES "
    "(13, 8, 1, 'M', 2, 600, 300), (14, 9, 1, 'M', 1, 500, 20)",
    "INSERT INTO talvo_pec.ACERTO (ID_ACERTO, ID_ORDEM_COMPRA_GADO, CODIGO_EMPRESA, DATA, VALOR_BRUTO, VALOR_TOTAL, CANCELADO) VALUES "
    "(9, 8, 1, '2028-03-02 00:00:00', 12000, 12000, 0), (10, 9, 2, '2028-03-02 00:00:00', 10000, 10000, 0)",
    "INSERT INTO talvo_pec.ACERTO_LOTE VALUES (9, 8), (10, 9)",
    "INSERT INTO talvo_mat.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, CODIGO_FORNECEDOR, NUMERO_NOTA_ENTRADA, DATA_EMISSAO, "
    "DATA_ENTRADA, CODIGO_FORMA_PAGAMENTO) VALUES "
    "(5, 1, 20, 5005, '2028-03-01 00:00:00', '2028-03-01 00:00:00', 1), (6, 2, 21, 7006, '2028-03-01 00:00:00', '2028-03-01 00:00:00', 1)",
    "INSERT INTO talvo_mat.NOTA_ENTRADA_ITEM (SEQUENCIAL_NOTA_ENTRADA, SEQUENCIAL_ITEM, SEQUENCIAL_PRODUTO, QUANTIDADE, PESO, "
    "VALOR_UNITARIO, VALOR_TOTAL, VALOR_ICMS, VALOR_FRETE) VALUES (5, 1, 1, 10, 100, 10, 1000, 0, 0), (6, 1, 1, 10, 100, 10, 1000, 0, 0)",
    "INSERT INTO talvo_fin.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPRESA, CODIGO_FORNECEDOR, NUMERO_DOCUMENTO, ORIGEM, "
    "SEQUENCIAL_NOTA_ENTRADA, DATA_EMISSAO, DATA_VENCIMENTO_ORIGINAL, DATA_VENCIMENTO, VALOR) VALUES "
    "(8, 1, 10, 'AC9-1', 'ACERTO', NULL, '2028-03-01 00:00:00', '2028-03-06 04:00:00', '2028-03-06 04:00:00', 6000), "
    "(9, 1, 10, 'AC9-2', 'ACERTO', NULL, '2028-03-01 08:00:00', '2028-03-07 04:00:00', '2028-03-07 04:00:00', 6000), "
    "(10, 2, 10, 'AC10-1', 'ACERTO', NULL, '2028-03-01 00:00:00', '2028-03-01 11:21:58', '2028-03-01 11:21:58', 5000), "
    "(11, 2, 10, 'AC10-2', 'ACERTO', NULL, '2028-03-01 00:00:00', '2028-04-06 12:38:02', '2028-04-06 12:38:02', 5000), "
    "(12, 1, 20, 'NF5005-1', 'NOTA', 5, '2028-03-01 00:00:00', '2028-03-06 04:00:00', '2028-03-06 04:00:00', 500), "
    "(13, 1, 20, 'NF5005-2', 'NOTA', 5, '2028-03-01 08:00:00', '2028-03-07 04:00:00', '2028-03-07 04:00:00', 500), "
    "(14, 2, 21, 'NF7006-1', 'NOTA', 6, '2028-03-01 00:00:00', '2028-03-01 11:21:58', '2028-03-01 11:21:58', 500), "
    "(15, 2, 21, 'NF7006-2', 'NOTA', 6, '2028-03-01 00:00:00', '2028-04-06 12:38:02', '2028-04-06 12:38:02', 500)",
    "INSERT INTO talvo_pec.ACERTO_FORMA_PAGAMENTO (ID_ACERTO_FORMA_PAGAMENTO, ID_ACERTO, CODIGO_FORMA_PAGAMENTO, VALOR, SEQUENCIAL_TITULO_PAGAR) VALUES "
    "(7, 9, 3, 6000, 8), (8, 9, 3, 6000, 9), (9, 10, 3, 5000, 10), (10, 10, 3, 5000, 11)",
    "INSERT INTO talvo_pcp.RECEPCAO_MATERIA_PRIMA (SEQUENCIAL_RECEPCAO, SEQUENCIAL_NOTA_ENTRADA, SEQUENCIAL_ITEM, TIPO_RECEPCAO, "
    "DATA_RECEPCAO, QUANTIDADE, PESO) VALUES (8, 5, 1, 'R', '2028-03-01 00:00:00', 10, 100), (9, 6, 1, 'R', '2028-03-01 00:00:00', 10, 100)",
};

// One plant for the whole program; tests only read it, except the bracket
// table, which each test that uses it sets up itself.
class Planta : public ::testing::Environment {
public:
    void SetUp() override
    {
        s_planta = std::make_unique<testsupport::PlantFixture>();
        s_planta->exec(kPlanta);
        s_planta->exec(kPrazosDeMeioDia);
    }
    void TearDown() override { s_planta.reset(); }
    static testsupport::PlantFixture& planta() { return *s_planta; }

private:
    static inline std::unique_ptr<testsupport::PlantFixture> s_planta;
};

// The shared server cluster, when used, must be set up before the plant and
// torn down after it (test environments are torn down in reverse order).
const auto* const g_planta = (testsupport::PlantFixture::postgresRequested() ? (void)testsupport::PgCluster::shared() : (void)0,
                              ::testing::AddGlobalTestEnvironment(new Planta));

FiltrosRelatorio Periodo(double empresa, const QDate& inicial, const QDate& final)
{
    FiltrosRelatorio f;
    f.CodigoEmpresa = empresa;
    f.DataInicial = inicial;
    f.DataFinal = final;
    return f;
}

FiltrosRelatorio Marco2024(double empresa = 0)
{
    return Periodo(empresa, QDate(2024, 3, 1), QDate(2024, 3, 31));
}

QVariant Valor(const tdb::DataSet& ds, int linha, const char* coluna)
{
    const int c = ds.fieldIndex(QString::fromLatin1(coluna));
    EXPECT_GE(c, 0) << coluna;
    return ds.value(linha, c);
}

double Numero(const tdb::DataSet& ds, int linha, const char* coluna) { return Valor(ds, linha, coluna).toDouble(); }
QString Texto(const tdb::DataSet& ds, int linha, const char* coluna) { return Valor(ds, linha, coluna).toString(); }

// A bracket grid's rows as the window holds them (saved or not).
std::unique_ptr<tdb::DataSet> GradePrazos(const std::vector<FaixaPrazo>& faixas)
{
    auto ds = std::make_unique<tdb::DataSet>();
    ds->setObjectName(QStringLiteral("Q_PrazoPagamento"));
    ds->setFields({tdb::FieldDef{"DESCRICAO", tdb::FieldType::String, QString(), 0},
                   tdb::FieldDef{"VALOR_INICIAL", tdb::FieldType::Float, QString(), 0},
                   tdb::FieldDef{"VALOR_FINAL", tdb::FieldType::Float, QString(), 0},
                   tdb::FieldDef{"LINHA", tdb::FieldType::Float, QString(), 0}});
    std::vector<std::vector<QVariant>> rows;
    for (const FaixaPrazo& f : faixas)
        rows.push_back({f.Descricao, f.ValorInicial, f.ValorFinal, QVariant()});
    ds->setRows(std::move(rows));
    ds->open();
    return ds;
}

// Answers every message with OK and keeps what was asked.
class DialogosGravados {
public:
    DialogosGravados()
        : m_script([this](const tapp::DialogRequest& r) {
              m_pedidos.push_back(r);
              return int(tapp::mbOK);
          })
    {
    }
    const std::vector<tapp::DialogRequest>& pedidos() const { return m_pedidos; }

private:
    std::vector<tapp::DialogRequest> m_pedidos;
    tapp::ScriptedDialogs m_script;
};

// Runs the summary of a period with the default brackets as the grid has them.
struct Sintetico {
    DadosSintetico dados;
    std::unique_ptr<tdb::DataSet> prazos = GradePrazos(PrazosPadrao());
    explicit Sintetico(const FiltrosRelatorio& f) { dados.Executar(f, *prazos); }
};

// ---- Summary: header, slaughter, purchases ----------------------------------

TEST(DadosSintetico, HeaderShowsCompanyPeriodAndUser)
{
    const struct {
        double empresa;
        const char* texto;
    } casos[] = {{0, "0 - Todas"}, {1, "1 - FRIGORIFICO UM LTDA"}, {2, "2 - FRIGORIFICO DOIS SA"}};
    for (const auto& c : casos) {
        Sintetico s(Marco2024(c.empresa));
        const tdb::DataSet& r = s.dados.Q_Relatorio;
        ASSERT_EQ(r.rowCount(), 1);
        EXPECT_EQ(Texto(r, 0, "P_EMPRESA"), QString::fromUtf8(c.texto));
        EXPECT_EQ(Texto(r, 0, "P_PERIODO"), QStringLiteral("01/03/2024 a 31/03/2024"));
        EXPECT_EQ(Texto(r, 0, "P_USUARIO"), Planta::planta().settings().user.toUpper());
    }
}

TEST(DadosSintetico, SlaughterBySexAndKind)
{
    // Lots dated 03-01 .. 03-31 23:59:59: LA1, LA2, LA3 (03-31 10:00), LA4, LA6,
    // LA7; not LA5 (02-28). Settlement A1 is cancelled, so LA1 counts once.
    // Heads come from the weighing of the order's pricing basis only.
    struct Esperado {
        const char* sexo;
        const char* genero;
        double cabecas, pesoVivo, pesoMorto, quebra, valor, quebraFrio;
        double pesoCabeca, arrobaCabeca, valorCabeca, valorArroba, valorPeso, percentualQuebraFrio;
        const char* tipoSexo;
        double totalSexo;
    };
    const Esperado esperado[] = {
        // VACA: LO3 (5 heads, 1200 kg carcass, 20000/80000 x 84000 = 21000) +
        // LO4 (live order: 8 heads from the V line, 3600 kg live, 36000) + LO5
        // (M line of a live order: no heads, 1800 kg carcass).
        // Yield loss: OC1 has no live weight -> 0; OC2 1800 - 3600 = -1800.
        // Cold weight 1150 + 1750 = 2900. Per head 3000 / 13 = 230.769;
        // arrobas 230.769 / 15 = 15.38; value 57000 / 13 = 4384.62; per arroba
        // 57000 / 200 = 285; per kg 57000 / 3000 = 19; cold loss
        // (3000 - 2900) x 100 / 3000 = 3.33 -> 3.
        {"F", "VACA", 13, 3600, 3000, -1800, 57000, 2900, 230.769, 15.38, 4384.62, 285, 19, 3, "FÊMEAS", 13},
        // NOVILHA: LO11, a carcass line of a live order: no heads, so the
        // per-head figures are 0; no value, so per arroba and kg 0; no cold
        // weight: (200 - 0) x 100 / 200 = 100.
        {"F", "NOVILHA", 0, 0, 200, 0, 0, 0, 0, 0, 0, 0, 0, 100, "FÊMEAS", 13},
        // BOI: LO2 10 heads (LO1 is the V line of a carcass order) + LO7 4 +
        // LO9 3 = 17; live 5000 (LO1); carcass 3000 + 1200 + 900 = 5100; loss
        // 3000 - 5000 = -2000 on OC1 only; value 63000 (60000/80000 x 84000)
        // + 0 (A5 total 0) + 0 (A7 without gross value). 5100 / 17 = 300;
        // 300 / 15 = 20; 63000 / 17 = 3705.88; 63000 / 340 = 185.29;
        // 63000 / 5100 = 12.35; (5100 - 2900) x 100 / 5100 = 43.1 -> 43.
        {"M", "BOI", 17, 5000, 5100, -2000, 63000, 2900, 300, 20, 3705.88, 185.29, 12.35, 43, "MACHOS", 18},
        // GARROTE: LO12, the V line of a live order: 1 head, 400 kg live, no
        // carcass; loss 0 - 400; value 4000; per head 4000; no carcass
        // weight, so per-kg figures are 0.
        {"M", "GARROTE", 1, 400, 0, -400, 4000, 0, 0, 0, 4000, 0, 0, 0, "MACHOS", 18},
        // BUFALO, sex "X": 2 heads, 800 kg, 8400 (KG company: 800 x 10 = 8000
        // gross, the whole of A4). 400 kg/head; 26.67 @/head; 4200/head;
        // 8400 / 53.33 = 157.5 per arroba; 10.5 per kg.
        {"X", "BUFALO", 2, 0, 800, 0, 8400, 0, 400, 26.67, 4200, 157.5, 10.5, 100, "", 2},
    };
    Sintetico s(Marco2024());
    const tdb::DataSet& a = s.dados.Q_Abate;
    ASSERT_EQ(a.rowCount(), 5);
    for (int i = 0; i < 5; ++i) {
        const Esperado& e = esperado[i];
        SCOPED_TRACE(e.genero);
        EXPECT_EQ(Texto(a, i, "SEXO"), QString::fromLatin1(e.sexo));
        EXPECT_EQ(Texto(a, i, "DESCRICAO_GENERO"), QString::fromLatin1(e.genero));
        EXPECT_EQ(Texto(a, i, "DESCRICAO_GRUPO_ESPECIE"), QStringLiteral("BOVINOS"));
        EXPECT_DOUBLE_EQ(Numero(a, i, "CABECAS"), e.cabecas);
        EXPECT_DOUBLE_EQ(Numero(a, i, "PESO_VIVO"), e.pesoVivo);
        EXPECT_DOUBLE_EQ(Numero(a, i, "PESO_MORTO"), e.pesoMorto);
        EXPECT_DOUBLE_EQ(Numero(a, i, "QUEBRA_RENDIMENTO"), e.quebra);
        EXPECT_NEAR(Numero(a, i, "VALOR_TOTAL"), e.valor, 1e-6);
        EXPECT_DOUBLE_EQ(Numero(a, i, "PESO_QUEBRA_FRIO"), e.quebraFrio);
        EXPECT_DOUBLE_EQ(Numero(a, i, "PESO_CABECA"), e.pesoCabeca);
        EXPECT_DOUBLE_EQ(Numero(a, i, "ARROBA_CABECA"), e.arrobaCabeca);
        EXPECT_DOUBLE_EQ(Numero(a, i, "VALOR_CABECA"), e.valorCabeca);
        EXPECT_DOUBLE_EQ(Numero(a, i, "VALOR_ARROBA"), e.valorArroba);
        EXPECT_DOUBLE_EQ(Numero(a, i, "VALOR_PESO"), e.valorPeso);
        EXPECT_DOUBLE_EQ(Numero(a, i, "PERCENTUAL_QUEBRA_FRIO"), e.percentualQuebraFrio);
        EXPECT_EQ(Texto(a, i, "TIPO_SEXO"), QString::fromUtf8(e.tipoSexo));
        EXPECT_DOUBLE_EQ(Numero(a, i, "TOTAL_CABECAS_SEXO"), e.totalSexo);
    }
    EXPECT_TRUE(Valor(a, 4, "TIPO_SEXO").isNull());
}

TEST(DadosSintetico, SlaughterFollowsTheLotDateAndTheCompany)
{
    // Company 2 in March: OC3 (BUFALO) and OC7 (NOVILHA, GARROTE).
    Sintetico empresa2(Marco2024(2));
    std::vector<QString> generos;
    for (int i = 0; i < empresa2.dados.Q_Abate.rowCount(); ++i)
        generos.push_back(Texto(empresa2.dados.Q_Abate, i, "DESCRICAO_GENERO"));
    EXPECT_EQ(generos, (std::vector<QString>{"NOVILHA", "GARROTE", "BUFALO"}));

    // 02-28 holds only LA5 (07:00, lot date inside the day): OC5's BOI,
    // 1 head, 300 kg, its whole settlement A6 of 3000.
    Sintetico dia(Periodo(0, QDate(2024, 2, 28), QDate(2024, 2, 28)));
    const tdb::DataSet& a = dia.dados.Q_Abate;
    ASSERT_EQ(a.rowCount(), 1);
    EXPECT_EQ(Texto(a, 0, "DESCRICAO_GENERO"), QStringLiteral("BOI"));
    EXPECT_DOUBLE_EQ(Numero(a, 0, "CABECAS"), 1);
    EXPECT_DOUBLE_EQ(Numero(a, 0, "VALOR_TOTAL"), 3000);
    EXPECT_TRUE(dia.dados.Q_Compras.isEmpty());
}

TEST(DadosSintetico, PurchasesByProductIncludeTheLastDayUntilItsEnd)
{
    // R, C and M receptions from 03-01 to 03-31 23:59:59; the X reception of
    // N1 item 2 and N4 (February) stay out. Value = price x invoiced kg;
    // received value = price x received kg.
    struct Esperado {
        const char* codigo;
        const char* descricao;
        double qtde, peso, valor, qtdeRec, pesoRec, valorRec, pesoDif, valorDif;
    };
    const Esperado esperado[] = {
        // N2 item 2 (2, 100 kg x 5) + N3 item 2 (nothing invoiced)
        {"303", "COURO VERDE", 2, 100, 500, 2, 100, 500, 0, 0},
        // N3 item 1: 20, 2000 kg x 0.50
        {"202", "OSSO BOVINO", 20, 2000, 1000, 20, 2000, 1000, 0, 0},
        // N1 item 1 (10, 1000 x 2.50 = 2500; received 990 x 2.50 = 2475) +
        // N2 item 1 at 23:59 of the last day (4, 400 x 3 = 1200; 380 x 3 = 1140)
        {"101", "SEBO BOVINO", 14, 1400, 3700, 14, 1370, 3615, 30, 85},
    };
    Sintetico s(Marco2024());
    const tdb::DataSet& c = s.dados.Q_Compras;
    ASSERT_EQ(c.rowCount(), 3);
    for (int i = 0; i < 3; ++i) {
        const Esperado& e = esperado[i];
        SCOPED_TRACE(e.descricao);
        EXPECT_EQ(Texto(c, i, "CODIGO_PRODUTO"), QString::fromLatin1(e.codigo));
        EXPECT_EQ(Texto(c, i, "DESCRICAO_PRODUTO"), QString::fromLatin1(e.descricao));
        EXPECT_DOUBLE_EQ(Numero(c, i, "QTDE_NOTA"), e.qtde);
        EXPECT_DOUBLE_EQ(Numero(c, i, "PESO_NOTA"), e.peso);
        EXPECT_NEAR(Numero(c, i, "VALOR_NOTA"), e.valor, 1e-9);
        EXPECT_DOUBLE_EQ(Numero(c, i, "QTDE_RECEPCAO"), e.qtdeRec);
        EXPECT_DOUBLE_EQ(Numero(c, i, "PESO_RECEPCAO"), e.pesoRec);
        EXPECT_NEAR(Numero(c, i, "VALOR_RECEPCAO"), e.valorRec, 1e-9);
        EXPECT_DOUBLE_EQ(Numero(c, i, "QTDE_DIFERENCA"), 0);
        EXPECT_DOUBLE_EQ(Numero(c, i, "PESO_DIFERENCA"), e.pesoDif);
        EXPECT_NEAR(Numero(c, i, "VALOR_DIFERENCA"), e.valorDif, 1e-9);
    }
}

TEST(DadosSintetico, PeriodWithoutSlaughterOrPurchasesWarnsAndStopsSilently)
{
    DialogosGravados dialogos;
    DadosSintetico dados;
    auto prazos = GradePrazos(PrazosPadrao());
    EXPECT_THROW(dados.Executar(Periodo(0, QDate(2023, 1, 1), QDate(2023, 1, 31)), *prazos), tapp::SilentAbort);
    ASSERT_EQ(dialogos.pedidos().size(), 1u);
    EXPECT_EQ(dialogos.pedidos()[0].type, tapp::MsgType::Warning);
    EXPECT_EQ(dialogos.pedidos()[0].buttons, tapp::MsgButtons(tapp::mbOK));
    EXPECT_EQ(dialogos.pedidos()[0].text, QStringLiteral("Não Existem Dados para o Período Informado!"));
    EXPECT_FALSE(dados.Q_ResumoPorPrazoPagamento.active());
}

// ---- Summary: values by term and the split ----------------------------------

TEST(DadosSintetico, ValuesByTermComeFromSlaughterDateAndUnextendedReceptions)
{
    // Slaughter by the order's slaughter date 03-01 .. 03-31 00:00: OC1 (30
    // days: 63000 + 21000), OC2 (23: 36000), OC3 (0: 8400), OC5 (10: 3000,
    // its lot is of February), OC6 (3: no gross value, 0), OC7 (0: 4000 + 0);
    // not OC4 (04-02). Purchases by reception 03-01 .. 03-31 00:00, any type:
    // N1 items 1 and 2 (23: 2500 + 500, the X one too), N3 (7: 1000 + 0),
    // N2 item 2 (0: 500); not N2 item 1 (23:59 of the last day).
    const struct {
        double prazo, abate, compra;
    } esperado[] = {{30, 84000, 0}, {23, 36000, 3000}, {10, 3000, 0}, {7, 0, 1000}, {3, 0, 0}, {0, 12400, 500}};
    Sintetico s(Marco2024());
    const tdb::DataSet& v = s.dados.Q_ValorPorPrazo;
    ASSERT_EQ(v.rowCount(), 6);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(esperado[i].prazo);
        EXPECT_DOUBLE_EQ(Numero(v, i, "PRAZO_MEDIO"), esperado[i].prazo);
        EXPECT_NEAR(Numero(v, i, "VALOR_ABATE"), esperado[i].abate, 1e-6);
        EXPECT_NEAR(Numero(v, i, "VALOR_COMPRA"), esperado[i].compra, 1e-6);
        EXPECT_NEAR(Numero(v, i, "VALOR_RESUMO"), esperado[i].abate + esperado[i].compra, 1e-6);
        // 84000 + 36000 + 3000 + 12400; 3000 + 1000 + 500; their sum
        EXPECT_NEAR(Numero(v, i, "VALOR_TOTAL_ABATE"), 135400, 1e-6);
        EXPECT_NEAR(Numero(v, i, "VALOR_TOTAL_COMPRA"), 4500, 1e-6);
        EXPECT_NEAR(Numero(v, i, "VALOR_TOTAL_RESUMO"), 139900, 1e-6);
    }
}

struct LinhaResumoEsperada {
    const char* descricao;
    double abate, compra, resumo, pAbate, pCompra, pResumo;
};

void ConferirResumo(const tdb::DataSet& r, const std::vector<LinhaResumoEsperada>& esperado)
{
    ASSERT_EQ(r.rowCount(), int(esperado.size()));
    for (int i = 0; i < r.rowCount(); ++i) {
        const LinhaResumoEsperada& e = esperado[i];
        SCOPED_TRACE(e.descricao);
        EXPECT_DOUBLE_EQ(Numero(r, i, "ORDEM"), i + 1);
        EXPECT_EQ(Texto(r, i, "DESCRICAO"), QString::fromUtf8(e.descricao));
        EXPECT_NEAR(Numero(r, i, "VALOR_ABATE"), e.abate, 1e-6);
        EXPECT_NEAR(Numero(r, i, "VALOR_COMPRA"), e.compra, 1e-6);
        EXPECT_NEAR(Numero(r, i, "VALOR_RESUMO"), e.resumo, 1e-6);
        EXPECT_DOUBLE_EQ(Numero(r, i, "PERCENTUAL_ABATE"), e.pAbate);
        EXPECT_DOUBLE_EQ(Numero(r, i, "PERCENTUAL_COMPRA"), e.pCompra);
        EXPECT_DOUBLE_EQ(Numero(r, i, "PERCENTUAL_RESUMO"), e.pResumo);
    }
}

TEST(DadosSintetico, SplitByTheDefaultBrackets)
{
    // Totals 135400 / 4500 / 139900.
    // Acima de 28: 84000 -> 62.04 % -> 62; 0; 84000 / 139900 = 60.04 -> 60
    // 28 Dias: 36000 -> 26.59 -> 27; 3000 -> 66.67 -> 67; 39000 -> 27.88 -> 28
    // 10 Dias (terms 10 and 7): 3000 -> 2.22 -> 2; 1000 -> 22.2 -> 22; 4000 -> 2.86 -> 3
    // 5 Dias (term 3): nothing
    // À Vista: 12400, 500, 12900 -> 100 - 91 = 9, 100 - 89 = 11, 100 - 91 = 9
    Sintetico s(Marco2024());
    ConferirResumo(s.dados.Q_ResumoPorPrazoPagamento, {
                                                          {"À Vista", 12400, 500, 12900, 9, 11, 9},
                                                          {"5 Dias", 0, 0, 0, 0, 0, 0},
                                                          {"10 Dias", 3000, 1000, 4000, 2, 22, 3},
                                                          {"28 Dias", 36000, 3000, 39000, 27, 67, 28},
                                                          {"Acima de 28 Dias", 84000, 0, 84000, 62, 0, 60},
                                                      });
    EXPECT_EQ(s.dados.Q_ResumoPorPrazoPagamento.fieldByName("DESCRICAO").type(), tdb::FieldType::String);
    EXPECT_EQ(s.dados.Q_ResumoPorPrazoPagamento.fieldDef(1).size, 30);
}

TEST(DadosSintetico, TermsNoBracketHoldsGoToTheirOwnRowAndEveryColumnAddsUp)
{
    // "10 Dias" ends at 8 and nothing lies above 28: term 10 (OC5, 3000) falls
    // in the gap 9-10 and term 30 (OC1, 84000) above the last end.
    // Outside: 87000 of 135400 -> 64.25 % -> 64; 0; 87000 of 139900 -> 62
    // 28 Dias: 27, 67, 28 as with the defaults; 10 Dias (term 7): 0, 22, 1
    // À Vista: 100 - 91 = 9, 100 - 89 = 11, 100 - 91 = 9
    auto prazos = GradePrazos({{"À Vista", 0, 0}, {"5 Dias", 1, 5}, {"10 Dias", 6, 8}, {"28 Dias", 11, 28}});
    DadosSintetico dados;
    dados.Executar(Marco2024(), *prazos);
    const tdb::DataSet& r = dados.Q_ResumoPorPrazoPagamento;
    ConferirResumo(r, {
                          {"À Vista", 12400, 500, 12900, 9, 11, 9},
                          {"5 Dias", 0, 0, 0, 0, 0, 0},
                          {"10 Dias", 0, 1000, 1000, 0, 22, 1},
                          {"28 Dias", 36000, 3000, 39000, 27, 67, 28},
                          {"Fora das faixas", 87000, 0, 87000, 64, 0, 62},
                      });
    const tdb::DataSet& v = dados.Q_ValorPorPrazo;
    for (const char* coluna : {"ABATE", "COMPRA", "RESUMO"}) {
        double soma = 0;
        for (int i = 0; i < r.rowCount(); ++i)
            soma += Numero(r, i, ("VALOR_" + std::string(coluna)).c_str());
        EXPECT_NEAR(soma, Numero(v, 0, ("VALOR_TOTAL_" + std::string(coluna)).c_str()), 1e-6) << coluna;
    }
}

TEST(PrazoMedio, AnExactHalfDayRoundsAsTheDatabaseRoundsAHalf)
{
    // Each term is an average of two payables whose day differences are not
    // whole (see kPrazosDeMeioDia); taken per value as a fraction of a day,
    // their average lands just below the half and rounds down.
    const struct {
        double empresa, prazo;
        int faixa;  // ORDEM of the default bracket that holds it
    } casos[] = {{1, 6, 3}, {2, 19, 4}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.empresa);
        const FiltrosRelatorio f = Periodo(c.empresa, QDate(2028, 3, 1), QDate(2028, 3, 31));
        Sintetico s(f);
        const tdb::DataSet& v = s.dados.Q_ValorPorPrazo;
        ASSERT_EQ(v.rowCount(), 1);
        EXPECT_EQ(Numero(v, 0, "PRAZO_MEDIO"), c.prazo);
        EXPECT_EQ(Numero(v, 0, "VALOR_COMPRA"), 1000);
        const tdb::DataSet& r = s.dados.Q_ResumoPorPrazoPagamento;
        ASSERT_EQ(r.rowCount(), 5);
        EXPECT_EQ(Numero(r, c.faixa - 1, "VALOR_RESUMO"), Numero(v, 0, "VALOR_TOTAL_RESUMO"));

        DadosAnalitico analitico;
        analitico.Executar(f);
        const tdb::DataSet& a = analitico.Q_Analitico;
        ASSERT_EQ(a.rowCount(), 2);
        for (int i = 0; i < a.rowCount(); ++i)
            EXPECT_EQ(Numero(a, i, "PRAZO_MEDIO"), c.prazo) << Texto(a, i, "TIPO").toStdString();
    }
}

TEST(DadosSintetico, UnsavedBracketEditsChangeTheSplitAndTheGridEndsOnItsFirstRow)
{
    // The grid holds two brackets that were never saved. 0-10 takes terms
    // 10, 7, 3, 0: 3000 + 12400 = 15400, 1000 + 500 = 1500, 16900; 11-9999
    // takes 30 and 23: 120000, 3000, 123000 -> 88.63 % -> 89, 66.67 -> 67,
    // 87.92 -> 88; the first takes 11, 33 and 12.
    auto prazos = GradePrazos({{"Até 10", 0, 10}, {"Prazo acima de dez dias corridos", 11, 9999}});
    prazos->moveTo(1);
    DadosSintetico dados;
    dados.Executar(Marco2024(), *prazos);
    ConferirResumo(dados.Q_ResumoPorPrazoPagamento, {
                                                        {"Até 10", 15400, 1500, 16900, 11, 33, 12},
                                                        {"Prazo acima de dez dias corrid", 120000, 3000, 123000, 89, 67, 88},
                                                    });
    EXPECT_EQ(prazos->recNo(), 0);
    EXPECT_FALSE(prazos->controlsDisabled());
}

TEST(DadosSintetico, SlaughterWithoutTermRowsGivesABracketTableOfZeros)
{
    // 02-28: LA5 is in "Abate", but no order was slaughtered and nothing
    // received that day, so Q_ValorPorPrazo is empty and every bracket is 0.
    Sintetico s(Periodo(0, QDate(2024, 2, 28), QDate(2024, 2, 28)));
    EXPECT_TRUE(s.dados.Q_ValorPorPrazo.isEmpty());
    ConferirResumo(s.dados.Q_ResumoPorPrazoPagamento, {
                                                          {"À Vista", 0, 0, 0, 0, 0, 0},
                                                          {"5 Dias", 0, 0, 0, 0, 0, 0},
                                                          {"10 Dias", 0, 0, 0, 0, 0, 0},
                                                          {"28 Dias", 0, 0, 0, 0, 0, 0},
                                                          {"Acima de 28 Dias", 0, 0, 0, 0, 0, 0},
                                                      });
}

// ---- Analytical ---------------------------------------------------------------

FiltrosRelatorio AnaliticoMarco(double empresa = 0)
{
    return Marco2024(empresa);
}

std::unique_ptr<DadosAnalitico> Analitico(const FiltrosRelatorio& f)
{
    auto dados = std::make_unique<DadosAnalitico>();
    dados->Executar(f);
    return dados;
}

TEST(DadosAnalitico, RowsComeBySexDateSupplierProductAndInvoiceUnderTheirHeadings)
{
    // Slaughter rows are the view's rows (one per order and species) with the
    // slaughter date 03-01 .. 03-31 00:00; OC6 is left out although no filter
    // is set, as its rancher's postal code leads to no municipality. Purchase
    // rows are R/C/M receptions 03-01 .. 03-31 00:00 (N2 item 1 at 23:59 is
    // out). Females, males, the species of sex "X", then purchases.
    const struct {
        const char* quebra;
        const char* tipo;
        double nota;
        const char* produto;
        const char* fornecedor;
    } esperado[] = {
        {"FÊMEAS ABATIDAS", "A", 1, "VACA GORDA", "PECUARISTA ALFA"},
        {"FÊMEAS ABATIDAS", "A", 2, "VACA GORDA", "PECUARISTA BETA"},
        {"MACHOS ABATIDOS", "A", 1, "BOI GORDO", "PECUARISTA ALFA"},
        {"MACHOS ABATIDOS", "A", 5, "BOI GORDO", "PECUARISTA BETA"},
        {"MACHOS ABATIDOS", "A", 7, "GARROTE", "PECUARISTA ALFA"},
        {"COMPRAS", "A", 3, "BUFALO", "PECUARISTA ALFA"},
        {"COMPRAS", "C", 1, "SEBO BOVINO", "FORNECEDOR MP UM"},
        {"COMPRAS", "C", 3, "COURO VERDE", "FORNECEDOR MP UM"},
        {"COMPRAS", "C", 3, "OSSO BOVINO", "FORNECEDOR MP UM"},
        {"COMPRAS", "C", 2, "COURO VERDE", "FORNECEDOR MP DOIS"},
    };
    auto dados = Analitico(AnaliticoMarco());
    const tdb::DataSet& q = dados->Q_Analitico;
    ASSERT_EQ(q.rowCount(), 10);
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Texto(q, i, "QUEBRA"), QString::fromUtf8(esperado[i].quebra));
        EXPECT_EQ(Texto(q, i, "TIPO"), QString::fromLatin1(esperado[i].tipo));
        EXPECT_DOUBLE_EQ(Numero(q, i, "NOTA"), esperado[i].nota);
        EXPECT_EQ(Texto(q, i, "DESCRICAO_PRODUTO"), QString::fromLatin1(esperado[i].produto));
        EXPECT_EQ(Texto(q, i, "NOME_FORNECEDOR"), QString::fromLatin1(esperado[i].fornecedor));
        EXPECT_EQ(Texto(q, i, "P_USUARIO"), Planta::planta().settings().user.toUpper());
    }
    EXPECT_EQ(Texto(q, 5, "SEXO"), QStringLiteral("X"));
    EXPECT_TRUE(Valor(q, 6, "SEXO").isNull());
    // The slaughter date as the date, and the supplier's own state as typed.
    EXPECT_EQ(Valor(q, 0, "DATA").toDateTime(), tapp::wallClock(QDate(2024, 3, 5)));
    EXPECT_EQ(Texto(q, 1, "UF_FORNECEDOR"), QStringLiteral("ms"));
    EXPECT_EQ(Valor(q, 9, "DATA").toDateTime(), tapp::wallClock(QDate(2024, 3, 31)));
}

TEST(DadosAnalitico, PurchaseRowsCarryTheirOwnPricesAndZerosWithoutQuantity)
{
    auto dados = Analitico(AnaliticoMarco());
    const tdb::DataSet& q = dados->Q_Analitico;
    const struct {
        int linha;
        double qtde, peso, total, frete, cabeca, arroba, kg, bruto, prazo;
        const char* codigo;
    } casos[] = {
        // N1 item 1: (2500 + 50 + 0) / 10 = 255; / (1000 / 15) = 38.25; / 1000 = 2.55;
        // gross ROUND(2.5 x 1000, 2); term of the payables 22.5 -> 23
        {6, 10, 1000, 2500, 50, 255, 38.25, 2.55, 2500, 23, "101"},
        // N3 item 2: nothing invoiced, so the three prices are 0
        {7, 0, 0, 0, 0, 0, 0, 0, 0, 7, "303"},
        // N3 item 1: 1020 / 20 = 51; 1020 / 133.33 = 7.65; 1020 / 2000 = 0.51
        {8, 20, 2000, 1000, 20, 51, 7.65, 0.51, 1000, 7, "202"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.linha);
        EXPECT_DOUBLE_EQ(Numero(q, c.linha, "QTDE_NOTA"), c.qtde);
        EXPECT_DOUBLE_EQ(Numero(q, c.linha, "PESO_NOTA"), c.peso);
        EXPECT_DOUBLE_EQ(Numero(q, c.linha, "TOTAL"), c.total);
        EXPECT_DOUBLE_EQ(Numero(q, c.linha, "VALOR_FRETE"), c.frete);
        EXPECT_NEAR(Numero(q, c.linha, "VALOR_CABECA"), c.cabeca, 1e-9);
        EXPECT_NEAR(Numero(q, c.linha, "VALOR_ARROBA"), c.arroba, 1e-9);
        EXPECT_NEAR(Numero(q, c.linha, "VALOR_KG"), c.kg, 1e-9);
        EXPECT_DOUBLE_EQ(Numero(q, c.linha, "VALOR_COMPRA_BRUTO"), c.bruto);
        EXPECT_DOUBLE_EQ(Numero(q, c.linha, "PRAZO_MEDIO"), c.prazo);
        EXPECT_EQ(Texto(q, c.linha, "CODIGO_PRODUTO"), QString::fromLatin1(c.codigo));
        EXPECT_DOUBLE_EQ(Numero(q, c.linha, "ARROBA_CABECA"), 0);
        EXPECT_DOUBLE_EQ(Numero(q, c.linha, "COMISSAO"), 0);
    }
    // A slaughter row: 3000 kg / 10 heads / 15 = 20 arrobas per head; the
    // product code of slaughter rows is the text "0".
    EXPECT_DOUBLE_EQ(Numero(q, 2, "ARROBA_CABECA"), 20);
    EXPECT_EQ(Texto(q, 2, "CODIGO_PRODUTO"), QStringLiteral("0"));
    EXPECT_EQ(Texto(q, 2, "ASSESSOR"), QStringLiteral("JOAO CORRETOR"));
}

TEST(DadosAnalitico, TotalsPerSexAndOverallWithAveragePrices)
{
    // Per block, from the rows of the previous test:
    //  F: VACA OC1 (5, 1200 kg, gross 20000, freight 500, commission 50, total 21550, ICMS 0, km 120)
    //     + VACA OC2 (8, 3600, 36000, 800, 0, 36800, ICMS 36000 x 12 % = 4320, km 80)
    //  M: BOI OC1 (10, 3000, 60000, 1000, 100, 64100) + BOI OC5 (1, 300, 3000, 0, 0, 3000)
    //     + GARROTE OC7 (1, 400, 4000, 0, 0, 4000)
    //  X: BUFALO OC3 (2, 800, 8000, 0, 0, 8400)
    //  purchases: (10, 1000, 2500, 50, total 2500, ICMS 100) + (0, 0, 0) + (20, 2000, 1000, 20, 1000) + (2, 100, 500, 0, 500)
    // Averages C / qty, C / (kg / 15), C / kg with C = gross + freight + commission:
    //  F: C = 57350 -> 57350 / 13 = 4411.54; / 320 = 179.22; / 4800 = 11.95
    //  M: C = 68100 -> 5675; / 246.67 = 276.08; / 3700 = 18.41
    //  X: C = 8000 -> 4000; 150; 10
    //  purchases: C = 4070 -> 4070 / 32 = 127.19; / 206.67 = 19.69; / 3100 = 1.31
    //  all: qty 59, kg 12400, C = 135000 + 2370 + 150 = 137520 -> 2330.85; 166.35; 11.09
    struct Bloco {
        int linha;
        double qtde, peso, bruto, frete, comissao, total, icms, km, mediaCabeca, mediaArroba, mediaKg;
    };
    const Bloco blocos[] = {
        {0, 13, 4800, 56000, 1300, 50, 58350, 4320, 200, 4411.54, 179.22, 11.95},
        {2, 12, 3700, 67000, 1000, 100, 71100, 0, 120, 5675, 276.08, 18.41},
        {5, 2, 800, 8000, 0, 0, 8400, 0, 0, 4000, 150, 10},
        {6, 32, 3100, 4000, 70, 0, 4000, 100, 0, 127.19, 19.69, 1.31},
    };
    auto dados = Analitico(AnaliticoMarco());
    const tdb::DataSet& q = dados->Q_Analitico;
    for (const Bloco& b : blocos) {
        SCOPED_TRACE(b.linha);
        EXPECT_NEAR(Numero(q, b.linha, "QUANTIDADE_TOTAL_SEXO"), b.qtde, 1e-9);
        EXPECT_NEAR(Numero(q, b.linha, "PESO_TOTAL_SEXO"), b.peso, 1e-9);
        EXPECT_NEAR(Numero(q, b.linha, "VALOR_COMPRA_BRUTO_TOTAL_SEXO"), b.bruto, 1e-9);
        EXPECT_NEAR(Numero(q, b.linha, "VALOR_FRETE_TOTAL_SEXO"), b.frete, 1e-9);
        EXPECT_NEAR(Numero(q, b.linha, "COMISSAO_TOTAL_SEXO"), b.comissao, 1e-9);
        EXPECT_NEAR(Numero(q, b.linha, "TOTAL_TOTAL_SEXO"), b.total, 1e-9);
        EXPECT_NEAR(Numero(q, b.linha, "VALOR_ICMS_TOTAL_SEXO"), b.icms, 1e-9);
        EXPECT_NEAR(Numero(q, b.linha, "KM_NEGOCIADO_TOTAL_SEXO"), b.km, 1e-9);
        EXPECT_DOUBLE_EQ(Numero(q, b.linha, "MEDIA_VALOR_CABECA_TOTAL_SEXO"), b.mediaCabeca);
        EXPECT_DOUBLE_EQ(Numero(q, b.linha, "MEDIA_VALOR_ARROBA_TOTAL_SEXO"), b.mediaArroba);
        EXPECT_DOUBLE_EQ(Numero(q, b.linha, "MEDIA_VALOR_KG_TOTAL_SEXO"), b.mediaKg);
    }
    // Every row of a block carries the block's figures: the last male row too.
    EXPECT_NEAR(Numero(q, 4, "TOTAL_TOTAL_SEXO"), 71100, 1e-9);
    // Sums of the per-row prices per block: males 6410 + 3000 + 4000 per
    // head; arrobas per head 20 + 20 + 26.67.
    EXPECT_NEAR(Numero(q, 3, "VALOR_CABECA_TOTAL_SEXO"), 13410, 1e-9);
    EXPECT_NEAR(Numero(q, 3, "ARROBA_CABECA_TOTAL_SEXO"), 20 + 20 + 400.0 / 15, 1e-9);
    for (int i = 0; i < q.rowCount(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(Numero(q, i, "QUANTIDADE_TOTAL_GERAL"), 59, 1e-9);
        EXPECT_NEAR(Numero(q, i, "PESO_TOTAL_GERAL"), 12400, 1e-9);
        EXPECT_NEAR(Numero(q, i, "TOTAL_TOTAL_GERAL"), 58350 + 71100 + 8400 + 4000, 1e-9);
        EXPECT_NEAR(Numero(q, i, "VALOR_ICMS_TOTAL_GERAL"), 4420, 1e-9);
        EXPECT_DOUBLE_EQ(Numero(q, i, "MEDIA_VALOR_CABECA_TOTAL_GERAL"), 2330.85);
        EXPECT_DOUBLE_EQ(Numero(q, i, "MEDIA_VALOR_ARROBA_TOTAL_GERAL"), 166.35);
        EXPECT_DOUBLE_EQ(Numero(q, i, "MEDIA_VALOR_KG_TOTAL_GERAL"), 11.09);
    }
}

// One dataset read again with other filters: every line carries the totals
// of the lines of this run, per sex and overall, none of the run before.
TEST(DadosAnalitico, ASecondRunWithOtherFiltersCarriesItsOwnTotalsOnEveryLine)
{
    DadosAnalitico dados;
    dados.Executar(AnaliticoMarco());
    ASSERT_EQ(dados.Q_Analitico.rowCount(), 10);
    dados.Executar(AnaliticoMarco(2));
    const tdb::DataSet& q = dados.Q_Analitico;
    ASSERT_EQ(q.rowCount(), 3);  // OC7 GARROTE (M), OC3 BUFALO (X), N2 COURO (purchase, no sex)
    for (const char* medida : {"TOTAL", "QTDE_NOTA", "PESO_NOTA", "VALOR_COMPRA_BRUTO"}) {
        SCOPED_TRACE(medida);
        const QString m = QLatin1String(medida);
        const QString prefixo = m == QLatin1String("QTDE_NOTA") ? QStringLiteral("QUANTIDADE")
                                : m == QLatin1String("PESO_NOTA") ? QStringLiteral("PESO") : m;
        double geral = 0;
        std::map<QString, double> porSexo;
        for (int i = 0; i < q.rowCount(); ++i) {
            geral += Numero(q, i, medida);
            porSexo[Texto(q, i, "SEXO")] += Numero(q, i, medida);
        }
        for (int i = 0; i < q.rowCount(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_NEAR(Valor(q, i, (prefixo + QStringLiteral("_TOTAL_GERAL")).toLatin1().constData()).toDouble(), geral, 1e-9);
            EXPECT_NEAR(Valor(q, i, (prefixo + QStringLiteral("_TOTAL_SEXO")).toLatin1().constData()).toDouble(),
                        porSexo[Texto(q, i, "SEXO")], 1e-9);
        }
    }
}

TEST(DadosAnalitico, EachFilterNarrowsItsRows)
{
    // Slaughter rows of the period: ALFA (rancher 10, municipality 100, SP):
    // OC1 VACA, OC1 BOI, OC7 GARROTE (co. 2), OC3 BUFALO (co. 2); BETA (11,
    // municipality 200, state typed "ms"): OC2 VACA, OC5 BOI. Purchase rows:
    // supplier 20 (municipality id 100, SP): N1 SEBO, N3 COURO, N3 OSSO;
    // supplier 21 (municipality code 300, id 301, PR, co. 2): N2 COURO.
    const struct {
        const char* caso;
        double empresa, fornecedor, especie, cidade, produto;
        const char* uf;
        int abate, compras;
    } casos[] = {
        {"no filter", 0, 0, 0, 0, 0, "E", 6, 4},
        {"all states in lower case", 0, 0, 0, 0, 0, "e", 6, 4},
        {"company 2", 2, 0, 0, 0, 0, "E", 2, 1},
        {"rancher 10", 0, 10, 0, 0, 0, "E", 4, 0},
        {"rancher 11", 0, 11, 0, 0, 0, "E", 2, 0},
        {"supplier 20", 0, 20, 0, 0, 0, "E", 0, 3},
        {"species VACA narrows slaughter only", 0, 0, 2, 0, 0, "E", 2, 4},
        {"species GARROTE", 0, 0, 5, 0, 0, "E", 1, 4},
        {"municipality 100", 0, 0, 0, 100, 0, "E", 4, 3},
        {"municipality id 301 of the purchases", 0, 0, 0, 301, 0, "E", 0, 1},
        {"municipality code 300 is not the purchases' id", 0, 0, 0, 300, 0, "E", 0, 0},
        {"state SP", 0, 0, 0, 0, 0, "SP", 4, 3},
        {"state MS finds the one typed ms", 0, 0, 0, 0, 0, "MS", 2, 0},
        {"state asked in lower case", 0, 0, 0, 0, 0, "ms", 2, 0},
        {"state PR", 0, 0, 0, 0, 0, "PR", 0, 1},
        {"state GO: its rancher has no municipality", 0, 0, 0, 0, 0, "GO", 0, 0},
        {"product OSSO narrows purchases only", 0, 0, 0, 0, 202, "E", 6, 1},
        {"product COURO", 0, 0, 0, 0, 303, "E", 6, 2},
        {"unknown product code", 0, 0, 0, 0, 999, "E", 6, 0},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        FiltrosRelatorio f = AnaliticoMarco(c.empresa);
        f.CodigoFornecedor = c.fornecedor;
        f.IdEspecieGado = c.especie;
        f.Cidade = c.cidade;
        f.CodigoProduto = QString::number(c.produto);
        f.UF = QString::fromLatin1(c.uf);
        auto dados = Analitico(f);
        int abate = 0, compras = 0;
        for (int i = 0; i < dados->Q_Analitico.rowCount(); ++i)
            (Texto(dados->Q_Analitico, i, "TIPO") == QLatin1String("A") ? abate : compras)++;
        EXPECT_EQ(abate, c.abate);
        EXPECT_EQ(compras, c.compras);
    }
}

TEST(DadosAnalitico, AveragesAreZeroWhenTheBlockHasNoQuantityOrWeight)
{
    // Supplier 20 and product 303: only N3 item 2, with nothing invoiced.
    FiltrosRelatorio f = AnaliticoMarco();
    f.CodigoFornecedor = 20;
    f.CodigoProduto = QStringLiteral("303");
    auto dados = Analitico(f);
    const tdb::DataSet& q = dados->Q_Analitico;
    ASSERT_EQ(q.rowCount(), 1);
    for (const char* coluna : {"MEDIA_VALOR_CABECA_TOTAL_SEXO", "MEDIA_VALOR_ARROBA_TOTAL_SEXO", "MEDIA_VALOR_KG_TOTAL_SEXO",
                               "MEDIA_VALOR_CABECA_TOTAL_GERAL", "MEDIA_VALOR_ARROBA_TOTAL_GERAL", "MEDIA_VALOR_KG_TOTAL_GERAL"})
        EXPECT_EQ(Numero(q, 0, coluna), 0) << coluna;
}

TEST(DadosAnalitico, EmptyPeriodIsNoError)
{
    auto dados = Analitico(Periodo(0, QDate(2023, 1, 1), QDate(2023, 1, 31)));
    EXPECT_TRUE(dados->Q_Analitico.active());
    EXPECT_TRUE(dados->Q_Analitico.isEmpty());
}

TEST(CabecalhoAnalitico, CaptionsRepeatTheWindowsTexts)
{
    TextosFiltroAnalitico t;
    t.Empresa = QStringLiteral("(01) - FRIGORIFICO UM LTDA");
    t.DataInicial = QStringLiteral("01/03/2024");
    t.DataFinal = QStringLiteral("31/03/2024");
    t.Fornecedor = QStringLiteral("PECUARISTA ALFA");
    t.Especie = QStringLiteral("<Todas>");
    t.Municipio = QStringLiteral("ARACATUBA");
    t.UF = QStringLiteral("<Todos>");
    t.Produto = QStringLiteral("<Todos>");
    CabecalhoAnalitico c = ComporCabecalhoAnalitico(t);
    EXPECT_EQ(c.ppEmpresa, t.Empresa);
    EXPECT_EQ(c.ppPeriodo, QStringLiteral("01/03/2024 a 31/03/2024"));
    EXPECT_EQ(c.ppFornecedor, QStringLiteral("PECUARISTA ALFA"));
    EXPECT_EQ(c.ppEspecie, QStringLiteral("<Todas>"));
    EXPECT_EQ(c.ppMunicipio, QStringLiteral("ARACATUBA"));
    EXPECT_EQ(c.ppUF, QStringLiteral("<Todos>"));
    EXPECT_EQ(c.ppProdutos, QStringLiteral("<Todos>"));

    // Only the product shows its code, as a plain number.
    const struct {
        double codigo;
        const char* label;
        const char* caption;
    } produtos[] = {{0, "<Todos>", "<Todos>"}, {-1, "", ""}, {1234, "SEBO BOVINO", "1234 - SEBO BOVINO"}, {202, "", "202 - "}};
    for (const auto& p : produtos) {
        t.CodigoProduto = QString::number(p.codigo);
        t.Produto = QString::fromLatin1(p.label);
        EXPECT_EQ(ComporCabecalhoAnalitico(t).ppProdutos, QString::fromLatin1(p.caption)) << p.codigo;
    }
}

// ---- The bracket table ----------------------------------------------------------

void EsvaziarPrazos()
{
    Planta::planta().exec(QStringLiteral("DELETE FROM talvo_pec.PARAM_REPORTING_MATERIAPRIMA"));
}

// Rows as another connection sees them: only what was committed.
int PrazosGravados()
{
    tdb::Session outra;
    tdb::Database db(QStringLiteral("OutraConexao"), outra);
    db.setConnectionSettings(Planta::planta().settings());
    QSqlQuery q(db.connection());
    if (q.exec(QStringLiteral("SELECT COUNT(*) FROM talvo_pec.PARAM_REPORTING_MATERIAPRIMA")) && q.next())
        return q.value(0).toInt();
    return -1;
}

TEST(PrazoPagamento, EmptyTableReceivesTheFiveDefaultsCommittedInAscendingOrder)
{
    EsvaziarPrazos();
    tdb::Query q;
    CarregarPrazoPagamento(q);
    ASSERT_EQ(q.rowCount(), 5);
    for (int i = 0; i < 5; ++i) {
        const FaixaPrazo& f = PrazosPadrao()[i];
        SCOPED_TRACE(f.Descricao.toStdString());
        EXPECT_EQ(Texto(q, i, "DESCRICAO"), f.Descricao);
        EXPECT_DOUBLE_EQ(Numero(q, i, "VALOR_INICIAL"), f.ValorInicial);
        EXPECT_DOUBLE_EQ(Numero(q, i, "VALOR_FINAL"), f.ValorFinal);
        EXPECT_FALSE(Valor(q, i, "LINHA").isNull());
    }
    EXPECT_DOUBLE_EQ(Numero(q, 4, "VALOR_FINAL"), 9999);
    EXPECT_EQ(PrazosGravados(), 5);

    // Loading again does not seed twice.
    CarregarPrazoPagamento(q);
    EXPECT_EQ(q.rowCount(), 5);
}

TEST(PrazoPagamento, TableWithRowsIsNotSeededAndLoadsSortedByStart)
{
    EsvaziarPrazos();
    Planta::planta().exec(QStringLiteral("INSERT INTO talvo_pec.PARAM_REPORTING_MATERIAPRIMA VALUES ('Longo', 31, 9999), ('Curto', 0, 30)"));
    tdb::Query q;
    CarregarPrazoPagamento(q);
    ASSERT_EQ(q.rowCount(), 2);
    EXPECT_EQ(Texto(q, 0, "DESCRICAO"), QStringLiteral("Curto"));
    EXPECT_EQ(Texto(q, 1, "DESCRICAO"), QStringLiteral("Longo"));
    // LINHA numbers the rows as the database keeps them, before the sort.
    EXPECT_DOUBLE_EQ(Numero(q, 0, "LINHA"), 2);
    EXPECT_DOUBLE_EQ(Numero(q, 1, "LINHA"), 1);
}

TEST(PrazoPagamento, SeedingThatFailsLeavesTheTableEmpty)
{
    // The database refuses the third default; the first two must not stay.
    EsvaziarPrazos();
    const bool postgres = Planta::planta().postgres();
    Planta::planta().exec(postgres ? QStringLiteral("ALTER TABLE talvo_pec.PARAM_REPORTING_MATERIAPRIMA "
                                                    "ADD CONSTRAINT recusa_10 CHECK (DESCRICAO <> '10 Dias')")
                                   : QStringLiteral("CREATE TRIGGER talvo_pec.recusa_10 BEFORE INSERT ON PARAM_REPORTING_MATERIAPRIMA "
                                                    "WHEN NEW.DESCRICAO = '10 Dias' BEGIN SELECT RAISE(ABORT, 'recusado'); END"));
    EXPECT_ANY_THROW(InserirPrazosPadrao());
    Planta::planta().exec(postgres ? QStringLiteral("ALTER TABLE talvo_pec.PARAM_REPORTING_MATERIAPRIMA DROP CONSTRAINT recusa_10")
                                   : QStringLiteral("DROP TRIGGER talvo_pec.recusa_10"));
    EXPECT_EQ(PrazosGravados(), 0);
}

// The seeding writes: it waits for another program's lock as long as a read
// would, and when the wait runs out it says which lock it waited for.
TEST(PrazoPagamento, SeedingWaitsForAnotherProgramsLockABoundedTimeAndNamesIt)
{
    if (Planta::planta().postgres())
        GTEST_SKIP() << "the file locks of the embedded database";
    const QString pec = plantdb::schemaFile(Planta::planta().file(), QStringLiteral("talvo_pec"));
    {
        EsvaziarPrazos();
        testsupport::SqliteLockHolder breve(pec, "IMMEDIATE", 1);
        ASSERT_TRUE(breve.holds());
        tdb::Query q;
        EXPECT_NO_THROW(CarregarPrazoPagamento(q));
        EXPECT_EQ(q.rowCount(), 5);
    }
    EXPECT_EQ(PrazosGravados(), 5);
    const struct {
        const char* modo;
        QString trava;
    } casos[] = {
        {"IMMEDIATE", QStringLiteral("trava de escrita de ") + pec},  // the write waits to begin
        {"EXCLUSIVE", QStringLiteral("trava de escrita de ") + pec},  // the read of the brackets waits
        {"DEFERRED", QStringLiteral("trava de leitura")},              // the commit waits for the reader
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.modo);
        EsvaziarPrazos();
        testsupport::SqliteLockHolder longo(pec, c.modo);
        ASSERT_TRUE(longo.holds());
        tdb::Query q;
        try {
            CarregarPrazoPagamento(q);
            ADD_FAILURE() << "seeded under another program's lock";
        } catch (const std::exception& e) {
            const QString erro = QString::fromUtf8(e.what());
            EXPECT_TRUE(erro.contains(c.trava)) << erro.toStdString();
            EXPECT_TRUE(erro.contains(QStringLiteral("5 s"))) << erro.toStdString();
        }
        longo.release();
        EXPECT_EQ(PrazosGravados(), 0);
    }
}

// ---- JSON -------------------------------------------------------------------------

TEST(ReportJson, SummaryHoldsEveryDatasetWithUpperCaseColumnsAndTypedValues)
{
    Sintetico s(Marco2024());
    const QJsonObject json = JsonSintetico(s.dados);
    const QStringList chaves = json.keys();
    EXPECT_EQ(std::set<QString>(chaves.begin(), chaves.end()),
              (std::set<QString>{"Q_Relatorio", "Q_Abate", "Q_Compras", "Q_ValorPorPrazo", "Q_ResumoPorPrazoPagamento"}));
    EXPECT_EQ(json["Q_Abate"].toArray().size(), 5);
    EXPECT_EQ(json["Q_ResumoPorPrazoPagamento"].toArray().size(), 5);

    const QJsonObject vaca = json["Q_Abate"].toArray().at(0).toObject();
    EXPECT_TRUE(vaca["CABECAS"].isDouble());
    EXPECT_EQ(vaca["CABECAS"].toDouble(), 13);
    EXPECT_EQ(vaca["TIPO_SEXO"].toString(), QStringLiteral("FÊMEAS"));
    EXPECT_TRUE(json["Q_Abate"].toArray().at(4).toObject()["TIPO_SEXO"].isNull());
    // Product codes are text in the plant's tables and stay text.
    EXPECT_EQ(json["Q_Compras"].toArray().at(0).toObject()["CODIGO_PRODUTO"], QJsonValue(QStringLiteral("303")));
    const QJsonObject aVista = json["Q_ResumoPorPrazoPagamento"].toArray().at(0).toObject();
    EXPECT_EQ(aVista["DESCRICAO"].toString(), QStringLiteral("À Vista"));
    EXPECT_EQ(aVista["PERCENTUAL_COMPRA"], QJsonValue(11.0));
    EXPECT_EQ(json["Q_Relatorio"].toArray().at(0).toObject()["P_PERIODO"].toString(), QStringLiteral("01/03/2024 a 31/03/2024"));
}

TEST(ReportJson, AnalyticalDatesAreIsoText)
{
    auto dados = Analitico(AnaliticoMarco());
    const QJsonObject json = JsonAnalitico(*dados);
    ASSERT_EQ(json.keys(), QStringList{"Q_Analitico"});
    const QJsonArray linhas = json["Q_Analitico"].toArray();
    ASSERT_EQ(linhas.size(), 10);
    EXPECT_EQ(linhas.at(0).toObject()["DATA"].toString(), QStringLiteral("2024-03-05T00:00:00"));
    EXPECT_EQ(linhas.at(6).toObject()["DATA"].toString(), QStringLiteral("2024-03-03T10:00:00"));
    EXPECT_TRUE(linhas.at(6).toObject()["SEXO"].isNull());
    EXPECT_TRUE(linhas.at(6).toObject()["QTDE_NOTA"].isDouble());
}

TEST(ReportJson, ColumnsAreKeyedInUpperCaseWhateverTheBackendReturns)
{
    tdb::DataSet ds;
    ds.setFields({tdb::FieldDef{"prazo_medio", tdb::FieldType::Float, QString(), 0},
                  tdb::FieldDef{"Data", tdb::FieldType::DateTime, QString(), 0},
                  tdb::FieldDef{"descricao", tdb::FieldType::String, QString(), 0}});
    ds.setRows({{qlonglong(7), QDateTime(QDate(2024, 3, 31), QTime(23, 59, 0)), QVariant()}});
    ds.open();
    const QJsonObject linha = DataSetParaJson(ds).at(0).toObject();
    EXPECT_EQ(linha.keys(), (QStringList{"DATA", "DESCRICAO", "PRAZO_MEDIO"}));
    EXPECT_EQ(linha["PRAZO_MEDIO"], QJsonValue(7));
    EXPECT_EQ(linha["DATA"], QJsonValue(QStringLiteral("2024-03-31T23:59:00")));
    EXPECT_TRUE(linha["DESCRICAO"].isNull());
}

// The batch command writes its JSON as it goes; the bytes must be the
// document's, whatever the values, the keys' case and order, and wherever the
// pieces are cut.
TEST(ReportJson, TheWrittenJsonIsTheDocumentsOwnBytes)
{
    tdb::DataSet valores;
    valores.setFields({tdb::FieldDef{"Texto", tdb::FieldType::String, QString(), 0},
                       tdb::FieldDef{"numero", tdb::FieldType::Float, QString(), 0},
                       tdb::FieldDef{"INTEIRO", tdb::FieldType::Integer, QString(), 0},
                       tdb::FieldDef{"AÇÃO", tdb::FieldType::String, QString(), 0},
                       tdb::FieldDef{"NUMERO", tdb::FieldType::Float, QString(), 0},
                       tdb::FieldDef{"b", tdb::FieldType::String, QString(), 0}});
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<QVariant> textos{QStringLiteral("plain"), QStringLiteral("a \"quote\" and \\"), QStringLiteral("line\nfeed\ttab\x01\x1f\x7f"),
                                       QStringLiteral("À Vista ç €"), QString::fromUtf8("\xF0\x9F\x90\x84 cow"),
                                       QString(QChar(0xD800)) + QStringLiteral("lone"), QString(), QVariant()};
    const std::vector<QVariant> numeros{0.1, 1e20, 1e-7, -0.0, 3.0, 9007199254740993.0, inf, -inf,
                                        std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::max(), 2.675, QVariant()};
    const std::vector<QVariant> outros{qlonglong(std::numeric_limits<qint64>::max()), qlonglong(std::numeric_limits<qint64>::min()), 7, true,
                                       QDateTime(QDate(2024, 3, 31), QTime(23, 59, 0), Qt::UTC), QDate(2024, 2, 29),
                                       QByteArray("\x00\x01" "bytes", 7), QVariant()};
    std::vector<std::vector<QVariant>> linhas;
    for (size_t i = 0; i < 12; ++i)
        linhas.push_back({textos[i % textos.size()], numeros[i], outros[i % outros.size()], textos[(i + 3) % textos.size()],
                          numeros[(i + 5) % numeros.size()], outros[(i + 1) % outros.size()]});
    valores.setRows(linhas);
    valores.open();

    tdb::DataSet vazio;
    vazio.setFields({tdb::FieldDef{"X", tdb::FieldType::Float, QString(), 0}});
    vazio.open();

    tdb::DataSet grande;  // several pieces of a megabyte
    grande.setFields({tdb::FieldDef{"DESCRICAO", tdb::FieldType::String, QString(), 0}, tdb::FieldDef{"VALOR", tdb::FieldType::Float, QString(), 0}});
    std::vector<std::vector<QVariant>> muitas;
    for (int i = 0; i < 60000; ++i)
        muitas.push_back({QStringLiteral("linha %1").arg(i), i / 7.0});
    grande.setRows(muitas);
    grande.open();

    for (const ConjuntosJson& caso : {ConjuntosJson{}, ConjuntosJson{{"Q_Vazio", &vazio}},
                                      ConjuntosJson{{"Q_Valores", &valores}, {"Q_Grande", &grande}, {"Q_Abate", &vazio}, {"Q_Valores", &vazio}}}) {
        QByteArray escrito;
        int pedacos = 0;
        EscreverJson(caso, [&](const QByteArray& pedaco) {
            escrito += pedaco;
            ++pedacos;
        });
        EXPECT_EQ(escrito, QJsonDocument(DataSetsParaJson(caso)).toJson(QJsonDocument::Indented));
        if (caso.size() > 2) {
            EXPECT_GT(pedacos, 2);
        }
    }
}

// ---- The batch command --------------------------------------------------------------

struct ResultadoBatch {
    int codigo = -1;
    QString saida;
    QString erros;
};

ResultadoBatch Batch(const QStringList& argumentos)
{
    const QString programa = QStringLiteral(RM_BINARY_DIR "/host/rmbatch");
    ResultadoBatch r;
    if (!QFileInfo::exists(programa)) {
        ADD_FAILURE() << "rmbatch is not built: " << programa.toStdString();
        return r;
    }
    QProcess p;
    p.start(programa, argumentos);
    if (!p.waitForFinished(120000)) {
        ADD_FAILURE() << "rmbatch did not finish";
        return r;
    }
    r.codigo = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.saida = QString::fromUtf8(p.readAllStandardOutput());
    r.erros = QString::fromUtf8(p.readAllStandardError());
    return r;
}

QStringList ArgsMarco(const QStringList& extra)
{
    return Planta::planta().connectionArgs() + QStringList{"--from", "01/03/2024", "--to", "31/03/2024"} + extra;
}

QJsonObject LerJson(const QString& texto)
{
    QJsonParseError erro;
    const QJsonDocument doc = QJsonDocument::fromJson(texto.toUtf8(), &erro);
    EXPECT_EQ(erro.error, QJsonParseError::NoError) << erro.errorString().toStdString();
    return doc.object();
}

TEST(RmBatch, SummaryWritesTheDatasetsWithTheBracketsOfTheTable)
{
    // The table is empty: the command seeds the defaults like the window, and
    // the split matches the one computed above.
    EsvaziarPrazos();
    const QString arquivo = QDir(testmain::scratchDir()).filePath(QStringLiteral("sintetico.json"));
    const ResultadoBatch r = Batch(ArgsMarco({"--company", "0", "--json", arquivo}));
    ASSERT_EQ(r.codigo, 0) << r.erros.toStdString();
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QJsonObject json = LerJson(QString::fromUtf8(f.readAll()));
    const QJsonArray resumo = json["Q_ResumoPorPrazoPagamento"].toArray();
    ASSERT_EQ(resumo.size(), 5);
    EXPECT_EQ(resumo.at(0).toObject()["VALOR_ABATE"].toDouble(), 12400);
    EXPECT_EQ(resumo.at(4).toObject()["PERCENTUAL_RESUMO"].toDouble(), 60);
    EXPECT_EQ(PrazosGravados(), 5);
}

TEST(RmBatch, SpreadsheetHoldsTheSplitOnItsOwnSheet)
{
    EsvaziarPrazos();
    const QDir dir(testmain::scratchDir());
    const QString planilha = dir.filePath(QStringLiteral("resumo por prazo é.xlsx"));
    const QString json = dir.filePath(QStringLiteral("resumo.json"));
    const ResultadoBatch r = Batch(ArgsMarco({"--company", "0", "--xlsx", planilha, "--json", json}));
    ASSERT_EQ(r.codigo, 0) << r.erros.toStdString();
    QFile f(json);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QJsonArray resumo = LerJson(QString::fromUtf8(f.readAll()))["Q_ResumoPorPrazoPagamento"].toArray();

    // Read back with a real spreadsheet reader (openpyxl).
    QProcess leitor;
    leitor.start(qEnvironmentVariable("RM_PYTHON", QStringLiteral("/usr/bin/python3")),
                 {QStringLiteral(RM_SOURCE_DIR "/tests/tools/xlsx_dump.py"), planilha});
    ASSERT_TRUE(leitor.waitForFinished(60000) && leitor.exitCode() == 0) << leitor.readAllStandardError().toStdString();
    const QJsonArray folhas = QJsonDocument::fromJson(leitor.readAllStandardOutput()).object()["sheets"].toArray();
    // The whole summary: the split is the last of its four sheets (see
    // test_summary_workbook for every block), its titles in row 4.
    ASSERT_EQ(folhas.size(), 4);
    EXPECT_EQ(folhas.at(3)["name"].toString(), QStringLiteral("Resumo por Prazo de Pagamento"));
    std::map<std::pair<int, int>, QJsonValue> celulas;
    for (const QJsonValue& c : folhas.at(3)["cells"].toArray())
        celulas[{c["row"].toInt(), c["col"].toInt()}] = c["value"];
    EXPECT_EQ(celulas[std::make_pair(4, 0)].toString(), QStringLiteral("Prazo Pagamento"));
    ASSERT_EQ(resumo.size(), 5);
    for (int i = 0; i < resumo.size(); ++i) {
        EXPECT_EQ(celulas[std::make_pair(i + 5, 0)].toString(), resumo.at(i)["DESCRICAO"].toString());
        EXPECT_DOUBLE_EQ(celulas[std::make_pair(i + 5, 1)].toDouble(), resumo.at(i)["VALOR_ABATE"].toDouble());
    }
}

TEST(RmBatch, CompanyDefaultsToTheSessionsCurrentOne)
{
    const ResultadoBatch r = Batch(ArgsMarco({"--session-company", "2"}));
    ASSERT_EQ(r.codigo, 0) << r.erros.toStdString();
    const QJsonObject json = LerJson(r.saida);
    EXPECT_EQ(json["Q_Relatorio"].toArray().at(0).toObject()["P_EMPRESA"].toString(), QStringLiteral("2 - FRIGORIFICO DOIS SA"));
    EXPECT_EQ(json["Q_Abate"].toArray().size(), 3);
}

TEST(RmBatch, AnalyticalTakesItsFilters)
{
    // Rancher 11's two rows, found through the state typed in lower case.
    const ResultadoBatch r = Batch(ArgsMarco({"--mode", "analytical", "--company", "0", "--state", "MS", "--json", "-"}));
    ASSERT_EQ(r.codigo, 0) << r.erros.toStdString();
    const QJsonArray linhas = LerJson(r.saida)["Q_Analitico"].toArray();
    ASSERT_EQ(linhas.size(), 2);
    EXPECT_EQ(linhas.at(0).toObject()["NOME_FORNECEDOR"].toString(), QStringLiteral("PECUARISTA BETA"));
}

TEST(RmBatch, ExitCodesTellNoDataFromErrors)
{
    const struct {
        const char* caso;
        QStringList argumentos;
        int codigo;
        const char* mensagem;
    } casos[] = {
        {"no data", Planta::planta().connectionArgs() + QStringList{"--from", "01/01/2023", "--to", "31/01/2023", "--company", "0"}, 3,
         "Não Existem Dados para o Período Informado!"},
        {"unwritable pdf", ArgsMarco({"--pdf", "/nonexistent/folder/x.pdf"}), 1, "/nonexistent/folder/x.pdf"},
        {"bad date", Planta::planta().connectionArgs() + QStringList{"--from", "31/02/2024", "--to", "31/03/2024"}, 1, "--from"},
        {"dates reversed", Planta::planta().connectionArgs() + QStringList{"--from", "31/03/2024", "--to", "01/03/2024"}, 1, "earlier"},
        {"no period", Planta::planta().connectionArgs(), 1, "--last-month"},
        {"missing database", {"--db", "/nonexistent/plant.db", "--last-month"}, 1, "not found"},
        {"password in the address", {"--server", "postgresql://u:secret@localhost:5432/plant", "--last-month"}, 1, "password"},
        {"unknown mode", ArgsMarco({"--mode", "monthly"}), 1, "--mode"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        const ResultadoBatch r = Batch(c.argumentos);
        EXPECT_EQ(r.codigo, c.codigo) << r.erros.toStdString();
        EXPECT_TRUE(r.erros.contains(QString::fromUtf8(c.mensagem))) << r.erros.toStdString();
        EXPECT_FALSE(r.erros.contains(QStringLiteral("secret")));
    }
}

} // namespace
