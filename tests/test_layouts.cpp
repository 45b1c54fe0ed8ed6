// The two report layouts, asserted on the laid-out pages of small hand-made
// datasets (which texts print, in which row and column order, with which
// format and font), plus one PDF of each report over the demo plant read back
// with pdftotext.
#include "main/TestMain.h"
#include "plantdb/PlantDb.h"
#include "support/PgCluster.h"
#include "support/PlantFixture.h"
#include "support/ProgramRun.h"
#include "platform/app/Dialogs.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "reporting/DadosAnalitico.h"
#include "reporting/DadosSintetico.h"
#include "reporting/PrazoPagamento.h"
#include "reporting/RB_Analitico.h"
#include "reporting/RB_Relatorio.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>

namespace {

using trep::Document;
using trep::TextRun;

// Fixed so that the printed issue time can be compared as text: it appears as 15/12/2026 09:05,
// with the hour padded.
const QDateTime kEmissao(QDate(2026, 12, 15), QTime(9, 5));

// ---- Reading laid-out pages ------------------------------------------------------

struct Texto {
    // Counted from 0; -1 stands for a value that Textos has not filled.
    int pagina = -1;
    QString texto;
    TextRun run{};
    // Looked up in the document's font table through run.font, so tests compare fonts by value and
    // not by table index.
    trep::Font fonte;

    // Set by the layout when the text did not fit its cell; the tests on large amounts and long
    // names rest on it.
    bool cortado() const { return run.flags & TextRun::Cut; }
};

std::vector<Texto> Textos(const Document& doc)
{
    // Flattens the document page by page, keeping each page's own order of runs. Callers that take
    // the first or last match of a repeated text depend on this order.
    std::vector<Texto> todos;
    for (int p = 0; p < doc.pageCount(); ++p)
        for (const TextRun& run : doc.page(p).texts)
            todos.push_back({p, doc.page(p).text(run).toString(), run, doc.fonts().at(run.font)});
    return todos;
}

std::vector<Texto> ComTexto(const Document& doc, const QString& texto)
{
    std::vector<Texto> achados;
    // The whole text must match, blanks included: "Total" does not find "Custo Total", and " / KG"
    // needs its leading blank.
    for (const Texto& t : Textos(doc))
        if (t.texto == texto)
            achados.push_back(t);
    return achados;
}

int Quantos(const Document& doc, const QString& texto)
{
    return static_cast<int>(ComTexto(doc, texto).size());
}

// The one run with this text; anything else fails the test.
Texto Unico(const Document& doc, const QString& texto)
{
    const std::vector<Texto> achados = ComTexto(doc, texto);
    // Throws because a helper that returns a value cannot use an ASSERT; the test framework
    // reports the exception as a failure of the running test. The message tells a missing text (0
    // times) from a repeated one.
    if (achados.size() != 1)
        throw std::runtime_error(QStringLiteral("\"%1\" printed %2 times").arg(texto).arg(achados.size()).toStdString());
    return achados.front();
}

// The runs of the row of `t`: same page, (nearly) the same baseline, left to
// right. Rows of a table lie 2.9 mm or more apart.
std::vector<Texto> RunsDaLinha(const Document& doc, const Texto& t)
{
    std::vector<Texto> linha;
    for (const Texto& outro : Textos(doc))
        if (outro.pagina == t.pagina && std::abs(outro.run.baseline - t.run.baseline) < 0.8f)
            linha.push_back(outro);
    // Sorted by the left edge of the cell, so the result gives the column order whatever order the
    // layout emitted the runs in.
    std::sort(linha.begin(), linha.end(), [](const Texto& a, const Texto& b) { return a.run.x < b.run.x; });
    return linha;
}

QStringList Linha(const Document& doc, const Texto& t)
{
    // A cell that printed nothing has no entry here, so the list gets shorter and the later texts
    // move forward; blank figures are tested by exactly that.
    QStringList textos;
    for (const Texto& r : RunsDaLinha(doc, t))
        textos << r.texto;
    return textos;
}

QStringList Linha(const Document& doc, const QString& texto)
{
    // Only for a text that prints once in the document. For a repeated one, pick the run first and
    // call the other overload.
    return Linha(doc, Unico(doc, texto));
}

// The white caption of a title bar (the same word may head a column too).
Texto Branco(const Document& doc, const QString& texto)
{
    // Returns the first white match in page order, so with several pages it describes the earliest
    // one.
    for (const Texto& t : ComTexto(doc, texto))
        if (t.fonte.color == QColor(Qt::white))
            return t;
    throw std::runtime_error(QStringLiteral("no white \"%1\"").arg(texto).toStdString());
}

bool DentroDe(const trep::BoxRun& caixa, const TextRun& run)
{
    // Tests a small square at the point where the text starts, not the whole text, so a caption
    // longer than its bar still counts as inside it.
    return QRectF(caixa.x, caixa.y, caixa.w, caixa.h).contains(QRectF(run.textX, run.y, 1, 1));
}

// A black bar under the text.
bool TemBarraPreta(const Document& doc, const Texto& t)
{
    // Boxes are looked up on the text's own page, because coordinates start again on each page.
    for (const trep::BoxRun& caixa : doc.page(t.pagina).boxes)
        if (caixa.fill == QColor(Qt::black).rgba() && DentroDe(caixa, t.run))
            return true;
    return false;
}

bool PareceNumero(const QString& texto)
{
    // Accepts pt-BR figures such as "1.631" and "-333.752,300", and also plain codes such as
    // "1001". Dates, times and "Página 1 de 1" fail on their other characters, which keeps them
    // out of the counts.
    static const QRegularExpression numero(QStringLiteral("^-?[0-9.]+(,[0-9]+)?$"));
    return numero.match(texto).hasMatch();
}

// ---- Hand-made datasets ----------------------------------------------------------

tdb::FieldType TipoDe(const QVariant& v)
{
    // Whole numbers and doubles both become Float, so a figure may be written either way in a test
    // row. Whatever is not listed, an invalid value included, counts as a string.
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Int:
    case QMetaType::LongLong: return tdb::FieldType::Float;
    case QMetaType::QDateTime: return tdb::FieldType::DateTime;
    default: return tdb::FieldType::String;
    }
}

// Opens the dataset in memory with these columns and rows (nulls where a row
// has no value), as a query that has just run.
void Abrir(tdb::DataSet& ds, const QStringList& campos, const std::vector<QVariantMap>& linhas)
{
    std::vector<tdb::FieldDef> defs;
    for (const QString& c : campos) {
        // The type comes from the values, the last non-null one winning. A column that is null in
        // every row, or a dataset without rows, stays String, so a column should not mix kinds of
        // value.
        tdb::FieldType tipo = tdb::FieldType::String;
        for (const QVariantMap& l : linhas)
            if (l.contains(c) && !l.value(c).isNull())
                tipo = TipoDe(l.value(c));
        defs.push_back({c, tipo, QString(), 0});
    }
    std::vector<std::vector<QVariant>> valores;
    for (const QVariantMap& l : linhas) {
        std::vector<QVariant> v;
        // A missing key gives an invalid QVariant, which is the null of that cell. A key that is
        // not in campos is dropped without notice, so a misspelt column shows up as a blank.
        for (const QString& c : campos)
            v.push_back(l.value(c));
        valores.push_back(std::move(v));
    }
    // The columns go in before the rows, whose values are matched to them by position alone.
    ds.setFields(defs);
    ds.setRows(std::move(valores));
    // The qualified name calls the base class's open directly. A plain call could be dispatched to
    // an override in a query class, and these datasets must open on the rows just set.
    ds.tdb::DataSet::open();
}

// ---- Summary report --------------------------------------------------------------

const QStringList kCamposAbate{"SEXO",        "TIPO_SEXO",   "DESCRICAO_GENERO", "CABECAS",       "PESO_VIVO",
                               "PESO_MORTO",  "QUEBRA_RENDIMENTO", "PESO_CABECA", "ARROBA_CABECA", "VALOR_TOTAL",
                               "VALOR_CABECA", "VALOR_ARROBA", "VALOR_PESO"};
const QStringList kCamposCompras{"CODIGO_PRODUTO", "DESCRICAO_PRODUTO", "QTDE_NOTA", "PESO_NOTA", "VALOR_NOTA"};

QVariantMap Abate(const char* sexo, const char* especie, double cabecas, double vivo, double morto, double total)
{
    // The loss is derived as dead less live weight: VACA gives 378078 - 711830.3 = -333752.3,
    // printed as -333.752,300. The per-head and per-unit figures are constants, the same on each
    // row, so the tests see the column's value being printed and not one worked out by the layout.
    return {{"SEXO", sexo},
            {"TIPO_SEXO", QString::fromUtf8(sexo == QLatin1String("F") ? "FÊMEAS" : "MACHOS")},
            {"DESCRICAO_GENERO", especie},
            {"CABECAS", cabecas},
            {"PESO_VIVO", vivo},
            {"PESO_MORTO", morto},
            {"QUEBRA_RENDIMENTO", morto - vivo},
            {"PESO_CABECA", 231.807},
            {"ARROBA_CABECA", 15.454},
            {"VALOR_TOTAL", total},
            {"VALOR_CABECA", 3346.815},
            {"VALOR_ARROBA", 216.57},
            {"VALOR_PESO", 14.44}};
}

QVariantMap Compra(int codigo, const QString& descricao, double qtde, double peso, double valor)
{
    return {{"CODIGO_PRODUTO", codigo},
            {"DESCRICAO_PRODUTO", descricao},
            {"QTDE_NOTA", qtde},
            {"PESO_NOTA", peso},
            {"VALOR_NOTA", valor}};
}

QVariantMap Faixa(int ordem, const QString& descricao, double abate, double compra, double pa, double pc)
{
    // The combined amount is the sum of the two, while the combined percentage is their rounded
    // mean: 40 and 50 give 45, 60 and 50 give 55. The default pair of brackets therefore adds up
    // to 100 in all three percentage columns.
    return {{"ORDEM", ordem},
            {"DESCRICAO", descricao},
            {"VALOR_ABATE", abate},
            {"VALOR_COMPRA", compra},
            {"VALOR_RESUMO", abate + compra},
            {"PERCENTUAL_ABATE", pa},
            {"PERCENTUAL_COMPRA", pc},
            {"PERCENTUAL_RESUMO", std::round((pa + pc) / 2)}};
}

// Fills the summary's four datasets by hand, with no database, so each expected figure can be
// worked out from SetUp. A test replaces a dataset by opening it again before it calls Paginas.
class Sintetico : public ::testing::Test {
protected:
    void SetUp() override
    {
        Abrir(dados.Q_Relatorio, {"P_EMPRESA", "P_PERIODO", "P_USUARIO"},
              {{{"P_EMPRESA", QStringLiteral("2 - Carnes Planalto S.A.")},
                {"P_PERIODO", QStringLiteral("01/11/2026 a 30/11/2026")},
                {"P_USUARIO", QStringLiteral("TALVO")}}});
        // Both F rows stand together because a group ends where the value changes; a BOI row
        // between them would split the females into two groups with two sums.
        Abrir(dados.Q_Abate, kCamposAbate,
              {Abate("F", "VACA", 1631, 711830.3, 378078, 5458645.79),
               Abate("F", "NOVILHA", 1099, 407825.4, 215293.5, 3274632.52),
               Abate("M", "BOI", 2547, 1312845.6, 698684.7, 10918297.79)});
        // The second product has weight but no quantity and no value: the case that tells a zero
        // printed blank from one printed as 0,00.
        Abrir(dados.Q_Compras, kCamposCompras,
              {Compra(1001, QStringLiteral("CARCAÇA BOVINA RESFRIADA"), 1077, 139867.1, 2689582.21),
               Compra(1005, QStringLiteral("COURO BOVINO VERDE"), 0, 71326.2, 0)});
        AbrirFaixas({Faixa(1, QStringLiteral("À Vista"), 1000, 500, 40, 50),
                     Faixa(2, QStringLiteral("5 Dias"), 1500, 500, 60, 50)});
    }

    void AbrirFaixas(const std::vector<QVariantMap>& faixas)
    {
        // Takes the columns the dataset already declares instead of a list of its own, so the rows
        // built by Faixa must use those names to be seen.
        Abrir(dados.Q_ResumoPorPrazoPagamento, dados.Q_ResumoPorPrazoPagamento.fieldNames(), faixas);
    }

    Document Paginas()
    {
        // The report lives only inside this function, and the prepared document is returned as a
        // copy, so tests can go on reading it after the report is gone. The print time has to be
        // set before prepare, which lays out the footer.
        RB_Relatorio relatorio(dados);
        relatorio.report().setPrintTime(kEmissao);
        return *relatorio.report().prepare();
    }

    DadosSintetico dados;
};

struct CasoSecoes {
    bool abate;
    bool compras;
};

TEST_F(Sintetico, EachSectionPrintsOnlyWithItsRowsAndPurchasesMoveUpWithoutSlaughter)
{
    const std::vector<QVariantMap> abate{Abate("F", "VACA", 10, 4000, 2100, 30000)};
    const std::vector<QVariantMap> compras{Compra(1001, QStringLiteral("SEBO"), 5, 50, 500)};
    // Filled by the first case, which has both sections, and read by the last one. The order of
    // the cases therefore matters: with the purchases-only case first, it would be compared with
    // 0.
    double comprasComAbate = 0;
    for (const CasoSecoes c : {CasoSecoes{true, true}, CasoSecoes{true, false}, CasoSecoes{false, true}}) {
        SCOPED_TRACE(testing::Message() << "abate " << c.abate << ", compras " << c.compras);
        // An empty set still gets its columns, so the section is left out for want of rows and not
        // for want of fields.
        Abrir(dados.Q_Abate, kCamposAbate, c.abate ? abate : std::vector<QVariantMap>{});
        Abrir(dados.Q_Compras, kCamposCompras, c.compras ? compras : std::vector<QVariantMap>{});
        const Document doc = Paginas();
        ASSERT_EQ(doc.pageCount(), 1);

        // The white caption stays; only its bar shows it on paper.
        const Texto tituloAbate = Branco(doc, QStringLiteral("Abate"));
        // The caption is found in all three cases, so counting it would prove nothing; the black
        // bar behind it is what tells a printed section from a hidden one.
        EXPECT_EQ(TemBarraPreta(doc, tituloAbate), c.abate);
        EXPECT_EQ(Quantos(doc, QStringLiteral("Peso Vivo")), c.abate ? 1 : 0);
        EXPECT_EQ(Quantos(doc, QStringLiteral("Bovinos")), c.abate ? 1 : 0);
        EXPECT_EQ(Quantos(doc, QStringLiteral("VACA")), c.abate ? 1 : 0);

        EXPECT_EQ(Quantos(doc, QStringLiteral("Compras")), c.compras ? 1 : 0);
        EXPECT_EQ(Quantos(doc, QStringLiteral("Quantidade")), c.compras ? 1 : 0);
        EXPECT_EQ(Quantos(doc, QStringLiteral("SEBO")), c.compras ? 1 : 0);
        if (c.compras) {
            const Texto barra = Branco(doc, QStringLiteral("Compras"));
            EXPECT_TRUE(TemBarraPreta(doc, barra));
            // With slaughter rows above, only the position is noted. Without them the bar must sit
            // more than 10 higher, which rules out a gap left where the hidden section would be.
            if (c.abate)
                comprasComAbate = barra.run.y;
            else
                EXPECT_LT(barra.run.y, comprasComAbate - 10);
        }
        // The bracket section has its rows in each case and so must print whatever the other two
        // do.
        EXPECT_TRUE(TemBarraPreta(doc, Branco(doc, QStringLiteral("Resumo por Prazo de Pagamento"))));
    }
}

TEST_F(Sintetico, SlaughterRowsFollowTheHeadingsWithTheirFormatsAndTheSexOnlyOnItsFirstRow)
{
    const Document doc = Paginas();
    EXPECT_EQ(Linha(doc, QStringLiteral("Peso Vivo")),
              (QStringList{"Sexo", "Espécie", "Cabeças", "Peso Vivo", "Peso Morto", "Quebra / Rend.", "Kg / Cabeça",
                           "@ / Cabeça", "Total", " / Cab", " / @", " / KG"}));
    // Shows each column's format: heads without decimals, weights with three, money with two.
    // Rounding shows as well: 15.454 prints as 15,45 and 3346.815 as 3.346,82.
    EXPECT_EQ(Linha(doc, QStringLiteral("VACA")),
              (QStringList{"FÊMEAS", "VACA", "1.631", "711.830,300", "378.078,000", "-333.752,300", "231,807", "15,45",
                           "5.458.645,79", "3.346,82", "216,57", "14,44"}));
    // The sex would be the leftmost text, so a row that starts with the species proves that the
    // repeated sex was left blank.
    EXPECT_EQ(Linha(doc, QStringLiteral("NOVILHA")).first(), QStringLiteral("NOVILHA"));
    EXPECT_EQ(Linha(doc, QStringLiteral("BOI")).first(), QStringLiteral("MACHOS"));
    EXPECT_EQ(Quantos(doc, QStringLiteral("FÊMEAS")), 1);

    // "Valor Compra" spans the four value columns, one row above them.
    const Texto valorCompra = Unico(doc, QStringLiteral("Valor Compra"));
    // "Total" prints in the other sections too, so Unico would throw; the first match is taken as
    // the heading of the slaughter table.
    const Texto total = ComTexto(doc, QStringLiteral("Total")).front();
    const Texto porKg = Unico(doc, QStringLiteral(" / KG"));
    EXPECT_LT(valorCompra.run.y + 2, total.run.y);
    EXPECT_LE(valorCompra.run.x, total.run.x);
    // Compares right edges: the spanning title has to reach at least as far as the last column it
    // covers, just as the line above checks its left edge.
    EXPECT_GE(valorCompra.run.x + valorCompra.run.w, porKg.run.x + porKg.run.w);
    for (const Texto& titulo : RunsDaLinha(doc, Unico(doc, QStringLiteral("Peso Vivo"))))
        EXPECT_EQ(titulo.fonte, trep::Font::arial(6).bold()) << titulo.texto.toStdString();
    EXPECT_EQ(Unico(doc, QStringLiteral("VACA")).fonte, trep::Font::arial(6));
}

TEST_F(Sintetico, SexGroupsCloseWithTheirSumsAndBovinosSumsEveryRow)
{
    const Document doc = Paginas();
    // The group's footer carries no label, so it is found by a sum that occurs nowhere else:
    // 711830.3 + 407825.4 = 1119655.7.
    const std::vector<Texto> rodapeFemeas = RunsDaLinha(doc, Unico(doc, QStringLiteral("1.119.655,700")));
    QStringList textos;
    for (const Texto& t : rodapeFemeas) {
        textos << t.texto;
        EXPECT_TRUE(t.fonte.isBold) << t.texto.toStdString();
    }
    EXPECT_EQ(textos, (QStringList{"2.730", "1.119.655,700", "593.371,500", "8.733.278,31"}));
    // The sums must lie between the last female row and the first male one; equal figures in
    // another place would not close the group.
    EXPECT_GT(rodapeFemeas.front().run.y, Unico(doc, QStringLiteral("NOVILHA")).run.y);
    EXPECT_LT(rodapeFemeas.front().run.y, Unico(doc, QStringLiteral("BOI")).run.y);
    // Only the heads of the row are compared. BOI is alone in its group, so the males' footer
    // repeats its sums and these could not be looked up with Unico.
    EXPECT_EQ(Linha(doc, QStringLiteral("BOI")).mid(2, 1), QStringList{"2.547"});
    // Adds both groups: 2730 + 2547 = 5277 heads. Five texts and no more, so the columns of
    // averages stay empty in this row.
    EXPECT_EQ(Linha(doc, QStringLiteral("Bovinos")),
              (QStringList{"Bovinos", "5.277", "2.432.501,300", "1.292.056,200", "19.651.576,10"}));
    EXPECT_EQ(Unico(doc, QStringLiteral("Bovinos")).fonte, trep::Font::arial(8).bold());

    // The group on sex is kept together: both of its rows and its sums on one page.
    const Texto cabecalhoCompras = Unico(doc, QStringLiteral("Compras"));
    EXPECT_GT(cabecalhoCompras.run.y, Unico(doc, QStringLiteral("Bovinos")).run.y);
}

TEST_F(Sintetico, PurchaseZerosPrintBlankAndTheTotalRowSumsThem)
{
    const Document doc = Paginas();
    EXPECT_EQ(Linha(doc, QStringLiteral("CARCAÇA BOVINA RESFRIADA")),
              (QStringList{"1001", "CARCAÇA BOVINA RESFRIADA", "1.077", "139.867,100", "2.689.582,21"}));
    // Three texts where the product above has five: the zero quantity and zero value print nothing
    // at all.
    EXPECT_EQ(Linha(doc, QStringLiteral("COURO BOVINO VERDE")), (QStringList{"1005", "COURO BOVINO VERDE", "71.326,200"}));
    // The code is right-aligned in its own cell, before the description.
    const Texto codigo = Unico(doc, QStringLiteral("1001"));
    EXPECT_NEAR(codigo.run.textX + codigo.run.w - (codigo.run.textX - codigo.run.x), codigo.run.x + codigo.run.w, 1.0);
    // Found by its weight, 139867.1 + 71326.2 = 211193.3, because "Total" alone is not unique. The
    // quantity stays 1.077, as the second product adds zero to it.
    const std::vector<Texto> total = RunsDaLinha(doc, Unico(doc, QStringLiteral("211.193,300")));
    QStringList textos;
    for (const Texto& t : total) {
        textos << t.texto;
        EXPECT_TRUE(t.fonte.isBold) << t.texto.toStdString();
    }
    EXPECT_EQ(textos, (QStringList{"Total", "1.077", "211.193,300", "2.689.582,21"}));
    EXPECT_EQ(total.front().fonte, trep::Font::arial(8).bold());
}

TEST_F(Sintetico, BracketSectionPrintsEveryBracketEvenWhenAllIsZero)
{
    // The names and their order are the test's own data; the layout has to keep them in row order
    // and must not drop a bracket for having no amounts.
    const QStringList faixas{"À Vista", "5 Dias", "10 Dias", "28 Dias", "Acima de 28 Dias"};
    std::vector<QVariantMap> zeros;
    for (int i = 0; i < faixas.size(); ++i)
        zeros.push_back(Faixa(i + 1, faixas.at(i), 0, 0, 0, 0));
    AbrirFaixas(zeros);
    const Document doc = Paginas();
    double acima = 0;
    for (const QString& faixa : faixas) {
        const Texto t = Unico(doc, faixa);
        // Each bracket must sit lower than the one before, which also proves that no two share a
        // row.
        EXPECT_GT(t.run.y, acima) << faixa.toStdString();
        acima = t.run.y;
        // Zeros print as 0,00 and 0 here, unlike in the purchases section, where they are blank.
        EXPECT_EQ(Linha(doc, t), (QStringList{faixa, "0,00", "0", "0,00", "0", "0,00", "0"}));
    }
    // The last "Total" found is the bracket section's, which comes after those of the other
    // sections.
    const Texto total = ComTexto(doc, QStringLiteral("Total")).back();
    EXPECT_GT(total.run.y, acima);
    EXPECT_EQ(Linha(doc, total), (QStringList{"Total", "0,00", "0", "0,00", "0", "0,00", "0"}));
}

TEST_F(Sintetico, BracketSectionHeadingsAndTotals)
{
    const Document doc = Paginas();
    const Texto compra = Unico(doc, QStringLiteral("Compra"));
    // The third title reads "Total" like several other cells, so the row is reached through
    // "Compra", which prints once.
    EXPECT_EQ(Linha(doc, compra), (QStringList{"Abate", "Compra", "Total"}));
    const std::vector<Texto> pares = RunsDaLinha(doc, ComTexto(doc, QStringLiteral("%")).front());
    QStringList textos;
    for (const Texto& t : pares)
        textos << t.texto;
    EXPECT_EQ(textos, (QStringList{"Valor", "%", "Valor", "%", "Valor", "%"}));
    // Only the percent titles are bold; the equality checks both directions, so a bold "Valor"
    // fails as well.
    for (const Texto& t : pares)
        EXPECT_EQ(t.fonte.isBold, t.texto == QLatin1String("%")) << t.texto.toStdString();
    EXPECT_LT(Unico(doc, QStringLiteral("Prazo Pagamento")).run.y, pares.front().run.y);
    // The last pair combines the other two: 1000 + 500 = 1500 and the mean of 40 and 50, which is
    // 45.
    EXPECT_EQ(Linha(doc, QStringLiteral("À Vista")), (QStringList{"À Vista", "1.000,00", "40", "500,00", "50", "1.500,00", "45"}));
    EXPECT_EQ(Linha(doc, ComTexto(doc, QStringLiteral("Total")).back()),
              (QStringList{"Total", "2.500,00", "100", "1.000,00", "100", "3.500,00", "100"}));
}

TEST_F(Sintetico, PageHeaderAndFooterOnEveryPageWithPageNofM)
{
    std::vector<QVariantMap> compras;
    // Enough rows to run past one page. The exact number of pages is left open, since it depends
    // on row heights and the test only needs more than one.
    for (int i = 0; i < 150; ++i)
        compras.push_back(Compra(2000 + i, QStringLiteral("PRODUTO %1").arg(i + 1), i + 1, 10, 100));
    Abrir(dados.Q_Compras, kCamposCompras, compras);
    const Document doc = Paginas();
    const int paginas = doc.pageCount();
    ASSERT_GT(paginas, 1);
    for (int p = 0; p < paginas; ++p) {
        SCOPED_TRACE(p + 1);
        const trep::Page& page = doc.page(p);
        // find gives the index of a run with this text, negative when there is none, so each check
        // asks whether this one page holds the text.
        EXPECT_GE(page.find(RB_Relatorio::Titulo), 0);
        EXPECT_GE(page.find(QStringLiteral("2 - Carnes Planalto S.A.")), 0);
        EXPECT_GE(page.find(QStringLiteral("01/11/2026 a 30/11/2026")), 0);
        EXPECT_GE(page.find(QStringLiteral("ABT010")), 0);
        EXPECT_GE(page.find(QStringLiteral("TALVO")), 0);
        EXPECT_GE(page.find(QStringLiteral("15/12/2026 09:05")), 0);
        // The total has to be known on the first page already, so "Página 1 de N" with the real N
        // shows that it is filled in after the whole layout is done.
        EXPECT_GE(page.find(QStringLiteral("Página %1 de %2").arg(p + 1).arg(paginas)), 0);
    }
    const Texto titulo = ComTexto(doc, RB_Relatorio::Titulo).front();
    EXPECT_EQ(titulo.fonte, trep::Font::arial(14).bold());
    EXPECT_FALSE(titulo.cortado());
    // The page width less the 6.35 margin; the title's cell has to end exactly there, so a wider
    // title must not push it off the paper.
    const double direita = doc.pageSizeMm.width() - 6.35;
    EXPECT_NEAR(titulo.run.x + titulo.run.w, direita, 0.01);
    EXPECT_EQ(Linha(doc, ComTexto(doc, QStringLiteral("Empresa:")).front()),
              (QStringList{"Empresa:", "2 - Carnes Planalto S.A."}));
    EXPECT_EQ(ComTexto(doc, QStringLiteral("Período:")).front().fonte, trep::Font::arial(8).italic());
    EXPECT_EQ(Linha(doc, ComTexto(doc, RB_Relatorio::Rodape).front()),
              (QStringList{RB_Relatorio::Rodape, "TALVO", "Emissão:", "15/12/2026 09:05",
                           QStringLiteral("Página 1 de %1").arg(paginas)}));
    EXPECT_EQ(ComTexto(doc, RB_Relatorio::Rodape).front().fonte, trep::Font::verdana(8));
    EXPECT_EQ(doc.orientation, QPageLayout::Portrait);
}

TEST_F(Sintetico, LongProductDescriptionIsCutAtItsColumn)
{
    // Six repeats make 156 characters, far more than the column can hold.
    const QString longa = QStringLiteral("MIÚDOS BOVINOS CONGELADOS ").repeated(6);
    Abrir(dados.Q_Compras, kCamposCompras, {Compra(1004, longa, 3, 30, 300)});
    const Document doc = Paginas();
    const std::vector<Texto> linha = RunsDaLinha(doc, Unico(doc, QStringLiteral("1004")));
    ASSERT_EQ(linha.size(), 5u);  // one run per field: nothing wraps
    const Texto& descricao = linha.at(1);
    EXPECT_TRUE(descricao.cortado());
    // What prints must be the beginning of the description, so the text is cut at its end and
    // nothing is replaced or reordered.
    EXPECT_TRUE(longa.startsWith(descricao.texto));
    // The cut cell has to end before the quantity begins; a cut flag alone would not rule out an
    // overlap.
    EXPECT_LT(descricao.run.x + descricao.run.w, linha.at(2).run.x);
}

// At 6 points the summary's columns hold a large plant's month: slaughter
// weights up to 99.999.999,999 kg and values up to 999.999.999,99.
TEST_F(Sintetico, NoFigureIsCutAtTheLargestAmounts)
{
    QVariantMap boi = Abate("M", "BOI", 9999999, 99999999.999, 99999999.999, 999999999.99);
    // Set by hand because the two weights are equal and Abate would derive a loss of 0. The minus
    // sign makes this the widest text of its column.
    boi["QUEBRA_RENDIMENTO"] = -99999999.999;
    boi["PESO_CABECA"] = 99999.999;
    boi["ARROBA_CABECA"] = 99999.99;
    boi["VALOR_CABECA"] = 999999.99;
    boi["VALOR_ARROBA"] = 99999.99;
    boi["VALOR_PESO"] = 99999.99;
    Abrir(dados.Q_Abate, kCamposAbate, {boi});
    Abrir(dados.Q_Compras, kCamposCompras, {Compra(999999, QStringLiteral("SEBO"), 99999999, 999999999.999, 999999999.99)});
    AbrirFaixas({Faixa(1, QStringLiteral("À Vista"), 999999999.99, 999999999.99, 100, 100)});
    const Document doc = Paginas();
    int numeros = 0;
    for (const Texto& t : Textos(doc)) {
        EXPECT_FALSE(t.cortado()) << t.texto.toStdString();
        // Counting the figures guards against a column that prints nothing, which would pass the
        // check for cut texts unnoticed.
        numeros += PareceNumero(t.texto) ? 1 : 0;
    }
    // Slaughter 10 + 4 + 4, purchases 4 + 3, brackets 6 + 6.
    EXPECT_EQ(numeros, 18 + 7 + 12);
}

// The print dialog offers the report's title as the file to print to; it
// must be one file name in the current folder, whatever the title holds.
QString NomeProposto(trep::Report& relatorio)
{
    QString proposto;
    // While this object lives it answers the dialogs that open, so no window waits for a user. It
    // notes the name offered by the print dialog and cancels, so nothing gets printed.
    tapp::ScriptedDialogs cancelar([&](const tapp::DialogRequest& r) {
        if (r.kind == tapp::DialogRequest::Print)
            proposto = r.text;
        return int(tapp::mbCancel);
    });
    // The proposed name is wanted from the print dialog, so printing to a file has to be allowed
    // and the device has to be the printer before print is called.
    relatorio.setAllowPrintToFile(true);
    relatorio.setDeviceType(trep::Report::DeviceType::Printer);
    relatorio.print();
    return proposto;
}

void EsperarNomeValido(const QString& proposto, const QString& esperado)
{
    EXPECT_EQ(proposto, esperado);
    const QDir pasta(testmain::scratchDir());
    QFile arquivo(pasta.filePath(proposto));
    // Creating the file is the real proof that the file system accepts the name; an assertion,
    // since the rest needs the open file.
    ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly)) << arquivo.errorString().toStdString();
    // A name holding a path separator would open in another folder, or fail to open; the folder
    // comparison catches the first case.
    EXPECT_EQ(QFileInfo(arquivo).absolutePath(), pasta.absolutePath());
    arquivo.close();
    arquivo.remove();
}

TEST_F(Sintetico, PrintToFileProposesAValidFileName)
{
    RB_Relatorio relatorio(dados);
    // The expected name is spelt out, not built from the report's title, so a change in how names
    // are formed cannot pass by altering both sides.
    EsperarNomeValido(NomeProposto(relatorio.report()), QStringLiteral("Reporting Matéria-Prima.pdf"));
}

// ---- Analytical report -----------------------------------------------------------

const QStringList kCamposAnalitico{
    "SEXO", "QUEBRA", "DATA", "CODIGO_FORNECEDOR", "NOME_FORNECEDOR", "CIDADE_FORNECEDOR", "UF_FORNECEDOR",
    "RASTREADO", "QTDE_NOTA", "PESO_NOTA", "DESCRICAO_PRODUTO", "VALOR_UNITARIO", "PRAZO_MEDIO", "ARROBA_CABECA",
    "VALOR_COMPRA_BRUTO", "VALOR_ICMS", "KM_NEGOCIADO", "VALOR_FRETE", "ASSESSOR", "COMISSAO", "TOTAL",
    "VALOR_CABECA", "VALOR_ARROBA", "VALOR_KG", "P_USUARIO",
    "QUANTIDADE_TOTAL_SEXO", "PESO_TOTAL_SEXO", "ARROBA_CABECA_TOTAL_SEXO", "VALOR_COMPRA_BRUTO_TOTAL_SEXO",
    "VALOR_ICMS_TOTAL_SEXO", "VALOR_FRETE_TOTAL_SEXO", "COMISSAO_TOTAL_SEXO", "TOTAL_TOTAL_SEXO",
    "MEDIA_VALOR_CABECA_TOTAL_SEXO", "MEDIA_VALOR_ARROBA_TOTAL_SEXO", "MEDIA_VALOR_KG_TOTAL_SEXO",
    "QUANTIDADE_TOTAL_GERAL", "PESO_TOTAL_GERAL", "VALOR_COMPRA_BRUTO_TOTAL_GERAL", "VALOR_ICMS_TOTAL_GERAL",
    "VALOR_FRETE_TOTAL_GERAL", "COMISSAO_TOTAL_GERAL", "TOTAL_TOTAL_GERAL", "MEDIA_VALOR_CABECA_TOTAL_GERAL",
    "MEDIA_VALOR_ARROBA_TOTAL_GERAL", "MEDIA_VALOR_KG_TOTAL_GERAL"};

// A line of a block; `base` sets the block's totals (its own figures, unlike
// any sum of the lines, so the test sees which column prints).
QVariantMap LinhaAnalitica(const QVariant& sexo, const QString& fornecedor, double prazo, double base)
{
    // A null sex marks the purchases: it equals neither letter and falls through to COMPRAS. The
    // caption is a column of its own, so the layout need not derive it from the sex.
    const QString quebra = sexo == QStringLiteral("F")   ? QStringLiteral("FÊMEAS ABATIDAS")
                           : sexo == QStringLiteral("M") ? QStringLiteral("MACHOS ABATIDOS")
                                                          : QStringLiteral("COMPRAS");
    // The block figures run from base + 1 to base + 11 in column order, so base 100 prints 101 up
    // to 111,00 and two swapped columns show at once. The report totals follow the same pattern
    // from 90001 on; 90003 is missing because arrobas per head have no report total.
    return {{"SEXO", sexo},
            {"QUEBRA", quebra},
            {"DATA", QDateTime(QDate(2026, 11, 2), QTime(0, 0))},
            {"CODIGO_FORNECEDOR", 116},
            {"NOME_FORNECEDOR", fornecedor},
            {"CIDADE_FORNECEDOR", QStringLiteral("SINOP")},
            {"UF_FORNECEDOR", QStringLiteral("MT")},
            {"RASTREADO", QStringLiteral("N")},
            {"QTDE_NOTA", 31},
            {"PESO_NOTA", 6194.7},
            {"DESCRICAO_PRODUTO", QStringLiteral("NOVILHA PRECOCE")},
            {"VALOR_UNITARIO", 15.52},
            {"PRAZO_MEDIO", prazo},
            {"ARROBA_CABECA", 13.3219},
            {"VALOR_COMPRA_BRUTO", 96141.74},
            {"VALOR_ICMS", 6729.92},
            {"KM_NEGOCIADO", 567},
            {"VALOR_FRETE", 8624.78},
            {"ASSESSOR", QStringLiteral("CLÁUDIO")},
            {"COMISSAO", 0},
            {"TOTAL", 104766.52},
            {"VALOR_CABECA", 3379.57},
            {"VALOR_ARROBA", 253.68},
            {"VALOR_KG", 16.91},
            {"P_USUARIO", QStringLiteral("TALVO")},
            {"QUANTIDADE_TOTAL_SEXO", base + 1},
            {"PESO_TOTAL_SEXO", base + 2},
            {"ARROBA_CABECA_TOTAL_SEXO", base + 3},
            {"VALOR_COMPRA_BRUTO_TOTAL_SEXO", base + 4},
            {"VALOR_ICMS_TOTAL_SEXO", base + 5},
            {"VALOR_FRETE_TOTAL_SEXO", base + 6},
            {"COMISSAO_TOTAL_SEXO", base + 7},
            {"TOTAL_TOTAL_SEXO", base + 8},
            {"MEDIA_VALOR_CABECA_TOTAL_SEXO", base + 9},
            {"MEDIA_VALOR_ARROBA_TOTAL_SEXO", base + 10},
            {"MEDIA_VALOR_KG_TOTAL_SEXO", base + 11},
            {"QUANTIDADE_TOTAL_GERAL", 90001},
            {"PESO_TOTAL_GERAL", 90002},
            {"VALOR_COMPRA_BRUTO_TOTAL_GERAL", 90004},
            {"VALOR_ICMS_TOTAL_GERAL", 90005},
            {"VALOR_FRETE_TOTAL_GERAL", 90006},
            {"COMISSAO_TOTAL_GERAL", 90007},
            {"TOTAL_TOTAL_GERAL", 90008},
            {"MEDIA_VALOR_CABECA_TOTAL_GERAL", 909},
            {"MEDIA_VALOR_ARROBA_TOTAL_GERAL", 910},
            {"MEDIA_VALOR_KG_TOTAL_GERAL", 911}};
}

CabecalhoAnalitico Cabecalho()
{
    // The same values are the input and the expectation in the header test. "<Todas>" has angle
    // brackets on purpose of the comparison: they must print as plain characters.
    CabecalhoAnalitico c;
    c.ppEmpresa = QStringLiteral("(02) - Carnes Planalto S.A.");
    c.ppPeriodo = QStringLiteral("01/11/2026 a 30/11/2026");
    c.ppFornecedor = QStringLiteral("AGROPECUÁRIA MARQUES LTDA");
    c.ppEspecie = QStringLiteral("<Todas>");
    c.ppProdutos = QStringLiteral("1001 - CARCAÇA BOVINA");
    c.ppMunicipio = QStringLiteral("SINOP");
    c.ppUF = QStringLiteral("MT");
    return c;
}

// Holds three blocks of hand-made lines: two of slaughter and one of purchases with a null sex.
// Tests that need other lines replace them with AbrirLinhas before laying out the pages.
class Analitico : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Lines of a block have to be adjacent, as a block ends where the sex changes. The terms
        // are chosen for their averages: 10, 20 and 45 give 25, 0 and 5 give 2,5, the single 28
        // stays 28, and all six give 108 / 6 = 18.
        AbrirLinhas({LinhaAnalitica("F", QStringLiteral("JOSÉ DIAS MARQUES"), 10, 100),
                     LinhaAnalitica("F", QStringLiteral("ANA LIMA"), 20, 100),
                     LinhaAnalitica("F", QStringLiteral("RUI COSTA"), 45, 100),
                     LinhaAnalitica("M", QStringLiteral("LUIZ ALVES"), 0, 200),
                     LinhaAnalitica("M", QStringLiteral("PAULO SOUZA"), 5, 200),
                     LinhaAnalitica(QVariant(), QStringLiteral("CURTUME ARAÚJO"), 28, 300)});
    }

    void AbrirLinhas(const std::vector<QVariantMap>& linhas) { Abrir(dados.Q_Analitico, kCamposAnalitico, linhas); }

    // By default the logo source finds none, so the layout tests do not depend on an image being
    // present on the machine.
    Document Paginas(RB_Analitico::FonteLogotipo logotipo = [] { return std::nullopt; })
    {
        RB_Analitico relatorio(dados, Cabecalho(), std::move(logotipo));
        relatorio.report().setPrintTime(kEmissao);
        // Copies the document out, because the report that prepared it ends with this function.
        return *relatorio.report().prepare();
    }

    DadosAnalitico dados;
};

TEST_F(Analitico, DetailLineHasTheTwentyColumnsInOrderWithTheirFormats)
{
    const Document doc = Paginas();
    ASSERT_EQ(doc.pageCount(), 1);
    EXPECT_EQ(doc.orientation, QPageLayout::Landscape);
    // Twenty-two texts against the twenty-one titles below, because the supplier's code and name
    // share the title "Fornecedor". The commission of 0 prints as 0,00 here, not blank.
    EXPECT_EQ(Linha(doc, QStringLiteral("JOSÉ DIAS MARQUES")),
              (QStringList{"02/11/2026", "116",        "JOSÉ DIAS MARQUES", "SINOP",    "MT",       "N",
                           "31",         "6.194,700",  "NOVILHA PRECOCE",   "15,52",    "10",       "13,32",
                           "96.141,74",  "6.729,92",   "567",               "8.624,78", "CLÁUDIO",  "0,00",
                           "104.766,52", "3.379,57",   "253,68",            "16,91"}));
    EXPECT_EQ(Unico(doc, QStringLiteral("ANA LIMA")).fonte, trep::Font::arial(6));
    const Texto qtde = Unico(doc, QStringLiteral("Qtde"));
    EXPECT_EQ(Linha(doc, qtde),
              (QStringList{"Data", "Fornecedor", "Município", "UF", "Rastr.", "Qtde", "Peso", "Descrição", "Preço",
                           "Prazo", "@ / Cab", "Valor", "ICMS", "Km", "Vlr Frete", "Assessor", "Comissão",
                           "Custo Total", "Cabeça", "@", "KG"}));
    // The spanning row above: each span covers its columns.
    const Texto custo = Unico(doc, QStringLiteral("Custo"));
    // Reached through "Custo", since "Comissão" prints twice: once in this row and once among the
    // column titles.
    EXPECT_EQ(Linha(doc, custo), (QStringList{"Frete", "Comissão", "Custo"}));
    EXPECT_LT(custo.run.y, qtde.run.y);
    struct Faixa {
        const char* titulo;
        const char* primeira;
        const char* ultima;
    };
    // The local struct hides the function Faixa of the same name within this test. Only the two
    // spans over several columns are listed; "Comissão" covers just one.
    for (const Faixa f : {Faixa{"Frete", "Km", "Vlr Frete"}, Faixa{"Custo", "Custo Total", "KG"}}) {
        // Picks by position in the sorted row: 0 is "Frete", 2 is "Custo", with "Comissão" between
        // them.
        const TextRun span = RunsDaLinha(doc, custo).at(f.titulo == QLatin1String("Frete") ? 0 : 2).run;
        EXPECT_LE(span.x, Unico(doc, f.primeira).run.x) << f.titulo;
        EXPECT_GE(span.x + span.w, Unico(doc, f.ultima).run.x + Unico(doc, f.ultima).run.w) << f.titulo;
    }
    for (const Texto& t : RunsDaLinha(doc, qtde))
        EXPECT_FALSE(t.cortado()) << t.texto.toStdString();
}

TEST_F(Analitico, BlocksPrintTheirCaptionTheirTotalsAndTheAverageTerm)
{
    const Document doc = Paginas();
    const QStringList quebras{"FÊMEAS ABATIDAS", "MACHOS ABATIDOS", "COMPRAS"};
    double acima = 0;
    for (const QString& q : quebras) {
        const Texto t = Unico(doc, q);
        EXPECT_EQ(t.fonte, trep::Font::arial(8).bold().italic());
        // Captions must run down the page in the order of the lines; the test data gives F, M and
        // then the null sex.
        EXPECT_GT(t.run.y, acima);
        acima = t.run.y;
    }
    // The block's figures are the query's totals of the block; the term is
    // the engine's average over the block's lines (25; 2,5 rounds to 3).
    struct Bloco {
        // Doubles as the search key for the footer, which has no label: base + 1 prints only
        // there.
        const char* primeiro;  // the block's total quantity
        QStringList linha;
        const char* depoisDe;
    };
    const Bloco blocos[] = {
        {"101", {"101", "102,000", "25", "103,00", "104,00", "105,00", "106,00", "107,00", "108,00", "109,00",
                 "110,00", "111,00"}, "RUI COSTA"},
        {"201", {"201", "202,000", "3", "203,00", "204,00", "205,00", "206,00", "207,00", "208,00", "209,00",
                 "210,00", "211,00"}, "PAULO SOUZA"},
        {"301", {"301", "302,000", "28", "303,00", "304,00", "305,00", "306,00", "307,00", "308,00", "309,00",
                 "310,00", "311,00"}, "CURTUME ARAÚJO"},
    };
    for (const Bloco& b : blocos) {
        SCOPED_TRACE(b.primeiro);
        const std::vector<Texto> rodape = RunsDaLinha(doc, Unico(doc, b.primeiro));
        QStringList textos;
        for (const Texto& t : rodape) {
            textos << t.texto;
            // Only the block's ICMS ends this way (105,00, 205,00, 305,00), so the text itself
            // tells which cell is the one in normal weight.
            const bool icms = t.texto.endsWith(QLatin1String("05,00"));  // base + 5
            EXPECT_EQ(t.fonte, icms ? trep::Font::arial(6) : trep::Font::arial(6).bold()) << t.texto.toStdString();
            EXPECT_FALSE(t.cortado());
        }
        // The third figure is the average term, and it sits among the query's totals at its own
        // column; 2,5 printed as 3 shows that halves round up here.
        EXPECT_EQ(textos, b.linha);
        EXPECT_GT(rodape.front().run.y, Unico(doc, b.depoisDe).run.y);
    }
    // Report totals: no arroba-per-head total; the term averages all six lines (18).
    const Texto total = Unico(doc, QStringLiteral("Total"));
    EXPECT_EQ(total.fonte, trep::Font::arial(8).bold());
    // One text fewer than a block's footer has with its label aside: after the term 18 comes the
    // gross value directly, as no arrobas per head are totalled.
    EXPECT_EQ(Linha(doc, total), (QStringList{"Total", "90.001", "90.002,000", "18", "90.004,00", "90.005,00",
                                             "90.006,00", "90.007,00", "90.008,00", "909,00", "910,00", "911,00"}));
    EXPECT_GT(total.run.y, Unico(doc, QStringLiteral("301")).run.y);
}

TEST_F(Analitico, AReportWithoutLinesPrintsItsHeadingsAndEmptyTotals)
{
    // Only the rows go: the columns stay declared, as after a query that found nothing.
    AbrirLinhas({});
    const Document doc = Paginas();
    ASSERT_EQ(doc.pageCount(), 1);
    EXPECT_EQ(Quantos(doc, QStringLiteral("Custo Total")), 1);
    // The label alone: without lines neither the totals nor the average may print, not even as
    // zeros.
    EXPECT_EQ(Linha(doc, QStringLiteral("Total")), QStringList{"Total"});
}

TEST_F(Analitico, FilterLinesShowTheCaptionsAfterTheirLabels)
{
    const Document doc = Paginas();
    const Texto titulo = Unico(doc, RB_Analitico::Titulo);
    EXPECT_EQ(titulo.fonte, trep::Font::arial(16).bold());
    EXPECT_EQ(Unico(doc, QStringLiteral("ABT010")).fonte, trep::Font::arial(8).bold());
    const CabecalhoAnalitico c = Cabecalho();
    // The longest row comes third: supplier, town and state share it. Each inner list starts with
    // the label used to look the row up.
    const std::vector<QStringList> linhas{
        {"Empresa:", c.ppEmpresa},
        {"Período:", c.ppPeriodo},
        {"Fornecedor:", c.ppFornecedor, "Município:", c.ppMunicipio, "UF:", c.ppUF},
        {"Espécie:", c.ppEspecie},
        {"Produto:", c.ppProdutos},
    };
    double acima = titulo.run.y;
    // Each row has to match as a whole, so a caption that landed beside another label fails, and
    // each row must lie below the previous one.
    for (const QStringList& esperada : linhas) {
        const Texto rotulo = Unico(doc, esperada.first());
        EXPECT_EQ(Linha(doc, rotulo), esperada);
        EXPECT_EQ(rotulo.fonte, trep::Font::arial(8).italic());
        EXPECT_GT(rotulo.run.y, acima);
        acima = rotulo.run.y;
    }
    EXPECT_LT(acima, Unico(doc, QStringLiteral("Qtde")).run.y);
}

TEST_F(Analitico, LogoIsLoadedForEveryPageAndAFrameWithoutOneStaysEmpty)
{
    std::vector<QVariantMap> linhas;
    // Enough lines for several pages. All are of one sex, so no change of block affects the page
    // breaks.
    for (int i = 0; i < 120; ++i)
        linhas.push_back(LinhaAnalitica("F", QStringLiteral("FORNECEDOR %1").arg(i), 28, 1000));
    AbrirLinhas(linhas);
    QImage logo(80, 40, QImage::Format_RGB32);
    logo.fill(Qt::darkRed);
    int leituras = 0;
    Document doc = Paginas([&]() -> std::optional<QImage> {
        // Counts the calls; the comparison with the number of pages below shows that the source is
        // asked once for each page and not once for the report.
        ++leituras;
        return logo;
    });
    ASSERT_GT(doc.pageCount(), 1);
    EXPECT_EQ(leituras, doc.pageCount());
    for (int p = 0; p < doc.pageCount(); ++p) {
        ASSERT_EQ(doc.page(p).images.size(), 1u) << p;
        const trep::ImageRun& run = doc.page(p).images.front();
        EXPECT_NEAR(run.x, 6.35, 0.01);
        EXPECT_NEAR(run.y, 6.35, 0.01);
        // Takes the title of page p by its index in the list of matches, which holds because the
        // title prints once per page and matches come in page order. The logo must end before the
        // title's cell begins.
        EXPECT_LT(run.x + run.w, ComTexto(doc, RB_Analitico::Titulo).at(static_cast<size_t>(p)).run.x);
    }
    // One pixel of the fill colour shows that the stored image is the one handed over, not an
    // empty frame.
    EXPECT_EQ(doc.images().front().pixelColor(0, 0), QColor(Qt::darkRed));

    // The same lines again with the default source, so the absence of images is due to the missing
    // logo alone.
    doc = Paginas();
    for (int p = 0; p < doc.pageCount(); ++p)
        EXPECT_TRUE(doc.page(p).images.empty()) << p;
}

TEST_F(Analitico, PrintToFileProposesAValidFileName)
{
    RB_Analitico relatorio(dados, Cabecalho(), [] { return std::nullopt; });
    EsperarNomeValido(NomeProposto(relatorio.report()), QStringLiteral("Relatório Analítico (Abate - Matéria Prima).pdf"));
}

// A block that runs onto further pages starts each of them with its caption
// under the column titles, so no page begins with bare lines.
TEST_F(Analitico, AContinuedBlockRepeatsItsCaptionUnderTheColumnTitles)
{
    // A short block first, so the long one starts part-way down page one and its caption there
    // comes from the start of the block, while later pages need the repeated one.
    std::vector<QVariantMap> linhas{LinhaAnalitica("F", QStringLiteral("ANA LIMA"), 20, 100)};
    // Numbers are padded to three digits, as in "CURTUME 007", so the names keep one length and
    // each is different.
    for (int i = 0; i < 150; ++i)
        linhas.push_back(LinhaAnalitica(QVariant(), QStringLiteral("CURTUME %1").arg(i, 3, 10, QLatin1Char('0')), 28, 300));
    AbrirLinhas(linhas);
    const Document doc = Paginas();
    ASSERT_GE(doc.pageCount(), 3);
    int comLinhas = 0;
    for (int p = 0; p < doc.pageCount(); ++p) {
        SCOPED_TRACE(p);
        // Larger than any position on a page; if it is still there after the loop, the page holds
        // no line of the long block.
        float primeiraLinha = 1e9f;
        float quebra = -1;
        float titulos = -1;
        int quebras = 0;
        for (const Texto& t : Textos(doc)) {
            if (t.pagina != p)
                continue;
            if (t.texto.startsWith(QLatin1String("CURTUME ")))
                primeiraLinha = std::min(primeiraLinha, t.run.y);
            // The caption is counted as well as located: one that is repeated twice on a page
            // would pass the position checks alone.
            if (t.texto == QLatin1String("COMPRAS")) {
                quebra = t.run.y;
                ++quebras;
                EXPECT_EQ(t.fonte, trep::Font::arial(8).bold().italic());
            }
            if (t.texto == QLatin1String("Qtde"))
                titulos = t.run.y;
        }
        if (primeiraLinha == 1e9f)
            continue;  // the block's totals alone
        ++comLinhas;
        EXPECT_EQ(quebras, 1);
        EXPECT_GT(quebra, titulos) << "the caption sits under the column titles";
        EXPECT_LT(quebra, primeiraLinha) << "and above the page's first line";
    }
    // Makes sure the checks above ran on a first page and at least two continued ones, since pages
    // without lines are skipped.
    EXPECT_GE(comLinhas, 3);
}

TEST_F(Analitico, PageFooterShowsUserIssueTimeAndPageNumber)
{
    std::vector<QVariantMap> linhas;
    for (int i = 0; i < 120; ++i)
        linhas.push_back(LinhaAnalitica("F", QStringLiteral("FORNECEDOR %1").arg(i), 28, 1000));
    AbrirLinhas(linhas);
    const Document doc = Paginas();
    // Exactly three, because the counts of footers below are written for three pages; a change of
    // row height or margins will show here first.
    ASSERT_EQ(doc.pageCount(), 3);
    const std::vector<Texto> rodapes = ComTexto(doc, RB_Analitico::Rodape);
    ASSERT_EQ(rodapes.size(), 3u);
    for (const Texto& r : rodapes) {
        // Only the first two texts are compared, as the rest of the row changes from page to page.
        EXPECT_EQ(Linha(doc, r).mid(0, 2), (QStringList{RB_Analitico::Rodape, "TALVO"}));
        EXPECT_EQ(r.fonte, trep::Font::verdana(9));
    }
    const std::vector<Texto> paginas = ComTexto(doc, QStringLiteral("Pag.:"));
    ASSERT_EQ(paginas.size(), 3u);
    for (const Texto& p : paginas) {
        const std::vector<Texto> depois = RunsDaLinha(doc, p);
        // The page number is the rightmost text of the row and counts from 1, while pagina counts
        // from 0.
        EXPECT_EQ(depois.back().texto, QString::number(p.pagina + 1));
        EXPECT_EQ(depois.back().fonte, trep::Font::arial(10));
        EXPECT_EQ(p.fonte, trep::Font::arial(10));
    }
}

TEST_F(Analitico, LongTextsAreCutAtTheirColumnAndNoLineWraps)
{
    QVariantMap linha = LinhaAnalitica("F", QStringLiteral("AGROPECUÁRIA IRMÃOS RODRIGUES DE ALBUQUERQUE LTDA"), 28, 1000);
    linha["CIDADE_FORNECEDOR"] = QStringLiteral("SÃO JOSÉ DO RIO PRETO DO NORTE");
    linha["DESCRICAO_PRODUTO"] = QStringLiteral("CARCAÇA BOVINA RESFRIADA COM OSSO TIPO EXPORTAÇÃO");
    linha["ASSESSOR"] = QStringLiteral("MAXIMILIANO DE ALBUQUERQUE");
    AbrirLinhas({linha});
    const Document doc = Paginas();
    // The row is looked up by its date, the one text here that is neither cut nor repeated.
    const std::vector<Texto> runs = RunsDaLinha(doc, Unico(doc, QStringLiteral("02/11/2026")));
    // One run for each field of the line; a text that wrapped would add runs or another row.
    ASSERT_EQ(runs.size(), 22u);
    for (const char* campo : {"NOME_FORNECEDOR", "CIDADE_FORNECEDOR", "DESCRICAO_PRODUTO", "ASSESSOR"}) {
        const QString completo = linha.value(campo).toString();
        // The cut text is unknown in advance, so the cell is found as the run that begins the full
        // text. Empty runs are skipped because every string starts with an empty one.
        const auto it = std::find_if(runs.begin(), runs.end(), [&](const Texto& t) {
            return !t.texto.isEmpty() && completo.startsWith(t.texto);
        });
        ASSERT_NE(it, runs.end()) << campo;
        EXPECT_TRUE(it->cortado()) << campo;
        EXPECT_LT(it->texto.size(), completo.size()) << campo;
        // The next run always exists, as none of the four columns is the last of the line. Ending
        // before it shows that the cut text does not run into its neighbour.
        EXPECT_LT(it->run.x + it->run.w, std::next(it)->run.x) << campo;
    }
}

// The widths hold a large plant's month: block and report totals up to
// 999.999.999,99 (ICMS, freight and commission 99.999.999,99; weight
// 99.999.999,999) and the biggest figures of a line.
TEST_F(Analitico, NoHeadingAndNoFigureIsCutAtTheLargestAmounts)
{
    QVariantMap linha = LinhaAnalitica("M", QStringLiteral("JOSÉ"), 999, 0);
    // The term is absent here because it is already set to 999 by the call above. These values
    // overwrite the small ones that LinhaAnalitica filled in.
    const std::pair<const char*, double> grandes[] = {
        {"QTDE_NOTA", 99999},
        {"PESO_NOTA", 999999.999},
        {"VALOR_UNITARIO", 9999.99},
        {"ARROBA_CABECA", 99.99},
        {"VALOR_COMPRA_BRUTO", 9999999.99},
        {"VALOR_ICMS", 999999.99},
        {"KM_NEGOCIADO", 9999},
        {"VALOR_FRETE", 999999.99},
        {"COMISSAO", 99999.99},
        {"TOTAL", 9999999.99},
        {"VALOR_CABECA", 99999.99},
        {"VALOR_ARROBA", 9999.99},
        {"VALOR_KG", 999.99},
        {"QUANTIDADE_TOTAL_SEXO", 9999999},
        {"PESO_TOTAL_SEXO", 99999999.999},
        {"ARROBA_CABECA_TOTAL_SEXO", 99999.99},
        {"VALOR_COMPRA_BRUTO_TOTAL_SEXO", 999999999.99},
        {"VALOR_ICMS_TOTAL_SEXO", 99999999.99},
        {"VALOR_FRETE_TOTAL_SEXO", 99999999.99},
        {"COMISSAO_TOTAL_SEXO", 99999999.99},
        {"TOTAL_TOTAL_SEXO", 999999999.99},
        {"MEDIA_VALOR_CABECA_TOTAL_SEXO", 99999.99},
        {"MEDIA_VALOR_ARROBA_TOTAL_SEXO", 9999.99},
        {"MEDIA_VALOR_KG_TOTAL_SEXO", 999.99},
    };
    for (const auto& [campo, valor] : grandes) {
        linha[campo] = valor;
        // Gives the report totals the block's amounts: PESO_TOTAL_SEXO also fills
        // PESO_TOTAL_GERAL. A name without _SEXO comes back unchanged and is skipped.
        // ARROBA_CABECA_TOTAL_GERAL is set too, but Abrir ignores it because it is not among the
        // columns.
        const QString geral = QString::fromLatin1(campo).replace(QLatin1String("_SEXO"), QLatin1String("_GERAL"));
        if (geral != QLatin1String(campo))
            linha[geral] = valor;
    }
    AbrirLinhas({linha});
    const Document doc = Paginas();
    int numeros = 0;
    for (const Texto& t : Textos(doc)) {
        // The footer's page number would count as a figure and upset the total below.
        if (t.run.y > doc.pageSizeMm.height() - 15)
            continue;  // the page footer
        EXPECT_FALSE(t.cortado()) << t.texto.toStdString();
        numeros += PareceNumero(t.texto) ? 1 : 0;
    }
    // The line's 14 figures and supplier code, the block's 12, the report's 11.
    EXPECT_EQ(numeros, 15 + 12 + 11);
}

// ---- PDF of the demo plant -------------------------------------------------------

testsupport::ProgramRun Rodar(const QString& programa, const QStringList& argumentos)
{
    // Returns the run whatever its exit code, since one test needs a command that fails; use
    // Executar where failure is an error.
    return testsupport::runProgram(programa, argumentos, 120000);
}

// The output of a tool that must succeed.
QString Executar(const QString& programa, const QStringList& argumentos)
{
    const testsupport::ProgramRun r = Rodar(programa, argumentos);
    // Throws with the tool's own error text, so a missing or failing pdftotext is not mistaken for
    // a report with no text.
    if (r.exitCode != 0)
        throw std::runtime_error((programa + QStringLiteral(" failed: ") + QString::fromUtf8(r.err)).toStdString());
    return QString::fromUtf8(r.out);
}

// pt-BR text of a number with `casas` decimals, by Qt's locale rather than
// the report's masks.
QString PtBr(double valor, int casas)
{
    // Gives 5458645.79 with two decimals as "5.458.645,79". Being worked out apart from the
    // report's formatting, it can serve as a check on it.
    return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(valor, 'f', casas);
}

// The first line of the text that holds `chave`; empty when none.
QString LinhaCom(const QString& texto, const QString& chave)
{
    for (const QString& l : texto.split(QLatin1Char('\n')))
        if (l.contains(chave))
            return l;
    return QString();
}

// The first line that starts with `inicio` (blanks before it aside).
QString LinhaIniciada(const QString& texto, const QString& inicio)
{
    for (const QString& l : texto.split(QLatin1Char('\n')))
        if (l.trimmed().startsWith(inicio))
            return l;
    return QString();
}

// Builds the demo plant once for the whole suite, as a SQLite file or on a PostgreSQL server, and
// gives each test its own connection to it. The tests only need the shared settings, so they run
// the same on either one.
class PdfDemo : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        plantdb::DemoOptions demo;
        demo.companies = 2;
        demo.years = 0.25;
        demo.scale = 0.3;
        // A fixed date keeps the demo data independent of the clock, so the month that SetUp asks
        // for has data on whatever day the tests run.
        demo.today = QDate(2026, 12, 15);
        if (testsupport::PlantFixture::postgresRequested()) {
            const QString why = testsupport::PgCluster::shared().start();
            // Stops the suite instead of falling back to SQLite: a run that asked for PostgreSQL
            // must not pass without having used it.
            if (!why.isEmpty())
                throw std::runtime_error(("PostgreSQL needed for this run: " + why).toStdString());
            s_planta = std::make_unique<testsupport::PgPlant>(testsupport::PgCluster::shared(), &demo);
            // Tests and batch command must see the same plant, so the settings and the
            // command-line arguments are both taken from it.
            s_conexao = s_planta->settings();
            s_argumentos = {QStringLiteral("--server"), s_planta->url(s_conexao.user)};
            return;
        }
        s_arquivo = QDir(testmain::scratchDir()).filePath(QStringLiteral("demo-layouts.db"));
        plantdb::createSqliteDemo(s_arquivo, demo);
        s_conexao = tdb::ConnectionSettings{};
        s_conexao.backend = QStringLiteral("sqlite");
        s_conexao.file = s_arquivo;
        s_conexao.user = QStringLiteral("TESTE");
        s_argumentos = {QStringLiteral("--db"), s_arquivo};
    }

    // The server database goes while the cluster is still there.
    static void TearDownTestSuite() { s_planta.reset(); }

    void SetUp() override
    {
        // A new connection for each test, opened under the name Data_Base and released with the
        // fixture, so no test inherits another's state.
        database = std::make_unique<tdb::Database>(QStringLiteral("Data_Base"));
        database->setConnectionSettings(s_conexao);
        // The same company and month are passed to the batch command as arguments; change both
        // together.
        filtros.CodigoEmpresa = 1;
        filtros.DataInicial = QDate(2026, 11, 1);
        filtros.DataFinal = QDate(2026, 11, 30);
    }

    // Writes the report as the batch command and the window's PDF choice do,
    // and reads it back: its text and its page description.
    std::pair<QString, QString> Pdf(trep::Report& report, const QString& nome)
    {
        const QString arquivo = QDir(testmain::scratchDir()).filePath(nome);
        // Device and file name are set before print, which then writes straight to that file.
        report.setDeviceType(trep::Report::DeviceType::PDFFile);
        report.setOutputFileName(arquivo);
        report.print();
        // The -layout option keeps the cells of a row on one text line, which the searches by line
        // depend on; the lone dash sends the text to standard output.
        return {Executar(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), arquivo, QStringLiteral("-")}),
                Executar(QStringLiteral("pdfinfo"), {arquivo})};
    }

    static inline QString s_arquivo;
    static inline std::unique_ptr<testsupport::PgPlant> s_planta;
    static inline tdb::ConnectionSettings s_conexao;
    static inline QStringList s_argumentos;  // how the batch command reaches the plant
    std::unique_ptr<tdb::Database> database;
    FiltrosRelatorio filtros;
};

TEST_F(PdfDemo, SummaryPdfPrintsEveryFigureOfItsDatasets)
{
    tdb::Query Q_PrazoPagamento;
    // The brackets are loaded into their own query first, because Executar takes them as input for
    // the summary by payment term.
    CarregarPrazoPagamento(Q_PrazoPagamento);
    DadosSintetico dados;
    dados.Executar(filtros, Q_PrazoPagamento);
    // Without rows the loops below would check nothing and still pass.
    ASSERT_FALSE(dados.Q_Abate.isEmpty());
    ASSERT_FALSE(dados.Q_Compras.isEmpty());
    RB_Relatorio relatorio(dados);
    const auto [texto, info] = Pdf(relatorio.report(), QStringLiteral("sintetico.pdf"));

    // The blanks are those of pdfinfo's own column layout, so the text has to match them exactly.
    EXPECT_TRUE(info.contains(QLatin1String("Pages:           1"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QLatin1String("595 x 842 pts (A4)"))) << info.toStdString();
    EXPECT_TRUE(texto.contains(RB_Relatorio::Titulo));
    EXPECT_TRUE(texto.contains(dados.Q_Relatorio.fieldByName(QStringLiteral("P_EMPRESA")).AsString()));
    EXPECT_TRUE(texto.contains(QStringLiteral("Página 1 de 1")));

    const tdb::DataSet& abate = dados.Q_Abate;
    for (int r = 0; r < abate.rowCount(); ++r) {
        auto campo = [&](const char* nome) { return abate.value(r, abate.fieldIndex(nome)).toDouble(); };
        const QString especie = abate.value(r, abate.fieldIndex("DESCRICAO_GENERO")).toString();
        // The blanks on both sides keep a species from matching inside a longer word.
        const QString linha = LinhaCom(texto, QStringLiteral(" %1 ").arg(especie));
        SCOPED_TRACE(linha.toStdString());
        // Expected figures come from the dataset that was printed, not from constants, so the test
        // holds for whatever the demo generates.
        for (const QString& esperado : {PtBr(campo("CABECAS"), 0), PtBr(campo("PESO_VIVO"), 3),
                                        PtBr(campo("PESO_MORTO"), 3), PtBr(campo("VALOR_TOTAL"), 2),
                                        PtBr(campo("VALOR_ARROBA"), 2)})
            EXPECT_TRUE(linha.contains(esperado)) << esperado.toStdString();
    }
    const tdb::DataSet& compras = dados.Q_Compras;
    for (int r = 0; r < compras.rowCount(); ++r) {
        const QString linha = LinhaCom(texto, compras.value(r, compras.fieldIndex("DESCRICAO_PRODUTO")).toString());
        SCOPED_TRACE(linha.toStdString());
        EXPECT_TRUE(linha.contains(PtBr(compras.value(r, compras.fieldIndex("PESO_NOTA")).toDouble(), 3)));
        EXPECT_TRUE(linha.contains(PtBr(compras.value(r, compras.fieldIndex("VALOR_NOTA")).toDouble(), 2)));
    }
    const tdb::DataSet& resumo = dados.Q_ResumoPorPrazoPagamento;
    ASSERT_EQ(resumo.rowCount(), 5);
    for (int r = 0; r < resumo.rowCount(); ++r) {
        // The two blanks tie the name to the end of its cell, where -layout leaves a gap before
        // the next column.
        const QString linha = LinhaCom(texto, resumo.value(r, resumo.fieldIndex("DESCRICAO")).toString() + "  ");
        SCOPED_TRACE(linha.toStdString());
        EXPECT_TRUE(linha.contains(PtBr(resumo.value(r, resumo.fieldIndex("VALOR_RESUMO")).toDouble(), 2)));
    }
}

TEST_F(PdfDemo, AnalyticalPdfPrintsEveryLineAndTheBlockTotals)
{
    DadosAnalitico dados;
    dados.Executar(filtros);
    const tdb::DataSet& q = dados.Q_Analitico;
    // Enough lines for the check to mean something; a nearly empty month would prove little about
    // the layout.
    ASSERT_GT(q.rowCount(), 20);
    // These captions are the fixed ones of the hand-made tests and do not follow the filters; only
    // the lines and totals come from the demo plant.
    CabecalhoAnalitico cabecalho = Cabecalho();
    RB_Analitico relatorio(dados, cabecalho);
    const auto [texto, info] = Pdf(relatorio.report(), QStringLiteral("analitico.pdf"));

    EXPECT_TRUE(info.contains(QLatin1String("842 x 595 pts (A4)"))) << info.toStdString();
    EXPECT_TRUE(texto.contains(RB_Analitico::Titulo));
    EXPECT_TRUE(texto.contains(cabecalho.ppEmpresa));
    auto campo = [&](int r, const char* nome) { return q.value(r, q.fieldIndex(nome)); };
    for (int r = 0; r < q.rowCount(); ++r) {
        // Each line by its date, weight and cost, in this order.
        const QString data = campo(r, "DATA").toDateTime().toString(QStringLiteral("dd/MM/yyyy"));
        // The dot does not match a line break, so date, weight and cost must stand on the same
        // text line in this order. The values are escaped because their dots would otherwise match
        // any character.
        const QRegularExpression linha(QRegularExpression::escape(data) + QStringLiteral(".* ")
                                       + QRegularExpression::escape(PtBr(campo(r, "PESO_NOTA").toDouble(), 3))
                                       + QStringLiteral(" .* ")
                                       + QRegularExpression::escape(PtBr(campo(r, "TOTAL").toDouble(), 2)) + ' ');
        EXPECT_TRUE(linha.match(texto).hasMatch()) << linha.pattern().toStdString();
    }
    // The report totals are columns repeated on the rows, so they are read from the last one, the
    // row at hand when the totals print.
    const int ultima = q.rowCount() - 1;
    // The blank after the word keeps the search to a line where "Total" is a whole word; the
    // column title "Custo Total" does not start with it.
    const QString totais = LinhaIniciada(texto, QStringLiteral("Total "));
    for (const char* geral : {"TOTAL_TOTAL_GERAL", "VALOR_COMPRA_BRUTO_TOTAL_GERAL", "VALOR_FRETE_TOTAL_GERAL"})
        EXPECT_TRUE(totais.contains(PtBr(campo(ultima, geral).toDouble(), 2))) << geral << " " << totais.toStdString();
    // Takes what follows the last blank of pdfinfo's page line. The footer label prints once a
    // page, so both numbers must agree.
    const QString paginas = LinhaCom(info, QStringLiteral("Pages:")).section(QLatin1Char(' '), -1);
    EXPECT_EQ(texto.count(QStringLiteral("Pag.:")), paginas.toInt());
}

// The batch command writes the chosen report with these layouts, and says
// why when the file cannot be written.
TEST_F(PdfDemo, BatchCommandWritesTheChosenReportAsPdf)
{
    // RM_BINARY_DIR comes from the build and is joined to the path at compile time, so the tests
    // run the program of this same build.
    const QString rmbatch = QStringLiteral(RM_BINARY_DIR "/host/rmbatch");
    // The page size tells the two layouts apart, portrait for the summary and landscape for the
    // analytical report, besides the title.
    const struct {
        const char* modo;
        QString titulo;
        const char* pagina;
    } casos[] = {
        {"summary", RB_Relatorio::Titulo, "595 x 842 pts (A4)"},
        {"analytical", RB_Analitico::Titulo, "842 x 595 pts (A4)"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.modo);
        const QString arquivo = QDir(testmain::scratchDir()).filePath(QStringLiteral("batch-%1.pdf").arg(c.modo));
        const testsupport::ProgramRun r = Rodar(rmbatch, s_argumentos + QStringList{"--company", "1", "--from", "01/11/2026", "--to",
                                                          "30/11/2026", "--mode", c.modo, "--pdf", arquivo});
        // Asserted, because without the file the two tools below would only throw and hide the
        // command's own message.
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty());  // no JSON unless asked for
        EXPECT_TRUE(Executar(QStringLiteral("pdfinfo"), {arquivo}).contains(QLatin1String(c.pagina)));
        EXPECT_TRUE(Executar(QStringLiteral("pdftotext"), {arquivo, QStringLiteral("-")}).contains(c.titulo));
    }
    // The folder does not exist, so writing must fail. No mode is given either, which leaves the
    // choice of report to the command.
    const testsupport::ProgramRun r = Rodar(rmbatch, s_argumentos + QStringList{"--company", "1", "--from", "01/11/2026", "--to",
                                                      "30/11/2026", "--pdf", "/nonexistent/dir/relatorio.pdf"});
    EXPECT_EQ(r.exitCode, 1);
    // The message has to name the file, so whoever runs the batch can see which path was refused
    // and not just that something failed.
    EXPECT_TRUE(QString::fromUtf8(r.err).contains(QStringLiteral("/nonexistent/dir/relatorio.pdf"))) << r.err.toStdString();
}

} // namespace
