// Drill-down from the summary report to the analytical one, over a demo
// plant: the links the summary's lines carry on the laid-out page, the
// analytical lines each link selects compared with the analytical report run
// through the window's own filters, and the window's preview used with the
// mouse and with the keyboard.
#include "data/U_Datamodule_Library.h"
#include "forms/NumEdit.h"
#include "forms/SpeedButton.h"
#include "forms/U_Preview.h"
#include "plantdb/PlantDb.h"
#include "platform/app/Dialogs.h"
#include "platform/db/Query.h"
#include "platform/lang/LangDispatcher.h"
#include "platform/report/DisplayMask.h"
#include "platform/report/Document.h"
#include "platform/report/FontMeasure.h"
#include "platform/report/Report.h"
#include "platform/report/Viewer.h"
#include "reporting/Centavos.h"
#include "reporting/DadosAnalitico.h"
#include "reporting/DadosDetalhe.h"
#include "reporting/DadosSintetico.h"
#include "reporting/DetalheResumo.h"
#include "reporting/JanelaCampoData.h"
#include "reporting/PrazoPagamento.h"
#include "reporting/RB_Analitico.h"
#include "reporting/RB_Detalhe.h"
#include "reporting/RB_Relatorio.h"
#include "reporting/ReportJson.h"
#include "reporting/U_RReportingMateriaPrima.h"
#include "support/DialogAnswers.h"
#include "support/ModulePlant.h"
#include "support/ModuleSession.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QHelpEvent>
#include <QJsonDocument>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

using Janela = TF_RReportingMateriaPrima;
using Tipo = VinculoAnalitico::Tipo;

// The demo's history ends here and the periods are taken from it, so what a
// page holds does not move with the day the tests run.
const QDate kHoje(2026, 12, 14);

// The texts of every page of a document.
std::vector<QString> TextosDeTodasAsPaginas(const trep::Document& documento)
{
    std::vector<QString> textos;
    for (int i = 0; i < documento.pageCount(); ++i)
        for (const QString& t : documento.page(i).allTexts())
            textos.push_back(t);
    return textos;
}

// ---- The demo plant the module opens ---------------------------------------------

plantdb::DemoOptions OpcoesDemo()
{
    // A quarter of a year of history ending on kHoje is longer than the 60 days Periodo() asks
    // for. Shortening it below that would leave part of the period without data and weaken the
    // minimum counts the tests expect.
    plantdb::DemoOptions options;
    options.companies = 2;
    options.years = 0.25;
    options.scale = 0.5;
    options.today = kHoje;
    return options;
}

// One plant object serves the whole fixture, so a change made to its tables outlasts the test that
// made it. SetUp empties the parameter table for that reason, and the species test puts its row
// back through a destructor.
testsupport::ModulePlant g_planta(QStringLiteral("detalhe.db"), OpcoesDemo());

// Names no connection, so it depends on the module already being connected; SetUp calls it only
// after the ModuleSession exists.
void Executar(const QString& sql)
{
    tdb::Query q;
    q.setSql(sql);
    q.execSql();
}

// Returns the first column of each row in the order the query gives. A query without rows gives an
// empty list, which callers have to check for themselves.
QVariantList Coluna(const QString& sql)
{
    tdb::Query q;
    q.setSql(sql);
    q.open();
    QVariantList valores;
    for (int r = 0; r < q.rowCount(); ++r)
        valores << q.value(r, 0);
    return valores;
}

// The last two months: slaughter and purchases of every kind.
FiltrosRelatorio Periodo()
{
    // Works out to 15/10/2026 through 14/12/2026. The filters not set here keep their defaults.
    // The tests compare separate runs with one another, so all of them must take their dates from
    // here, including the ones typed into the window.
    FiltrosRelatorio f;
    f.DataInicial = kHoje.addDays(-60);
    f.DataFinal = kHoje;
    return f;
}

// Brackets as the window's grid holds them: by default the ones it seeds.
std::unique_ptr<tdb::DataSet> GradePrazos(const std::vector<FaixaPrazo>& faixas = PrazosPadrao())
{
    // Builds the grid in memory, with no query behind it. The values in each row must follow the
    // order of the field definitions, and LINHA is left null. The caller owns the result and has
    // to keep it alive while it is in use.
    auto ds = std::make_unique<tdb::DataSet>();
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

// ---- Analytical lines ---------------------------------------------------------------

// The lines of an analytical run without the block and report totals (which
// depend on which lines the run holds), each as compact JSON, sorted.
QStringList Linhas(const tdb::DataSet& analitico)
{
    // QJsonObject keeps its keys sorted, so two equal rows give the same text and whole rows can
    // be compared as strings. Sorting the list removes the effect of row order, while repeated
    // rows stay in it, so a line that came twice in one run and once in the other still shows up.
    QStringList linhas;
    for (const QJsonValue& v : DataSetParaJson(analitico)) {
        QJsonObject linha = v.toObject();
        // keys() returns a separate list, so removing entries from the object does not disturb the
        // loop. What is removed here goes unchecked by every comparison built on this function;
        // TheDrilledTotalsAreThoseOfItsOwnLines and the full JSON comparisons of the window tests
        // cover the totals.
        for (const QString& chave : linha.keys())
            if (chave.endsWith(QLatin1String("_TOTAL_SEXO")) || chave.endsWith(QLatin1String("_TOTAL_GERAL")))
                linha.remove(chave);
        linhas << QString::fromUtf8(QJsonDocument(linha).toJson(QJsonDocument::Compact));
    }
    linhas.sort();
    return linhas;
}

// Runs the report on its own data object, apart from the window's, so it can be called while a
// preview is open without changing what that preview shows.
QStringList LinhasAnalitico(const FiltrosRelatorio& filtros)
{
    DadosAnalitico dados;
    dados.Executar(filtros);
    return Linhas(dados.Q_Analitico);
}

// Lines of one block ("A" slaughter, "C" purchases) or whose term lies in [de, ate].
QStringList Filtrar(const QStringList& linhas, const std::function<bool(const QJsonObject&)>& manter)
{
    // Parses each line only to decide and keeps the original text, so a sorted input stays sorted
    // and needs no second sort.
    QStringList out;
    for (const QString& l : linhas)
        if (manter(QJsonDocument::fromJson(l.toUtf8()).object()))
            out << l;
    return out;
}

bool DoTipo(const QJsonObject& linha, const char* tipo)
{
    return linha.value(QStringLiteral("TIPO")).toString() == QLatin1String(tipo);
}

// What the window's own filters give for a link: the species filter for each
// species of the line (slaughter lines only), the product filter (purchase
// lines only), or the unfiltered report cut by term.
QStringList PelosFiltrosDaJanela(const VinculoAnalitico& v)
{
    // This is the expected side of the drill-down tests. It deliberately avoids FiltrosDetalhe and
    // reaches the same lines by another route, so an error in the link's own filters cannot appear
    // on both sides. The result has to be sorted the way Linhas sorts.
    const FiltrosRelatorio base = Periodo();
    QStringList esperado;
    switch (v.tipo) {
    case Tipo::Especie: {
        // Finds the species that one summary line stands for by its group, kind and sex. COALESCE
        // turns a missing sex into '*', so a link whose Sexo is '*' finds those species; a plain
        // comparison with NULL would match no row.
        const QVariantList especies = Coluna(
            QStringLiteral("SELECT ID_ESPECIE_GADO FROM TALVO_PEC.ESPECIE_GADO WHERE ID_GRUPO_ESPECIE = %1 AND ID_GENERO = %2 "
                           "AND COALESCE(SEXO, '*') = '%3'")
                .arg(v.IdGrupoEspecie)
                .arg(v.IdGenero)
                .arg(v.Sexo));
        // With no species the expected list would be empty and would agree with an empty
        // drill-down, so an unmatched link has to fail here.
        EXPECT_FALSE(especies.isEmpty());
        // The species filter holds a single id, so a line made of two species takes two runs. Each
        // run is sorted by itself, but joined they are not, hence the sort after the loop.
        for (const QVariant& especie : especies) {
            FiltrosRelatorio f = base;
            f.IdEspecieGado = especie.toDouble();
            esperado << Filtrar(LinhasAnalitico(f), [](const QJsonObject& l) { return DoTipo(l, "A"); });
        }
        esperado.sort();
        break;
    }
    case Tipo::Produto: {
        FiltrosRelatorio f = base;
        f.CodigoProduto = v.CodigoProduto;
        esperado = Filtrar(LinhasAnalitico(f), [](const QJsonObject& l) { return DoTipo(l, "C"); });
        break;
    }
    case Tipo::Prazo:
        // Both ends of the bracket count: for 1 to 5, the terms 1 and 5 are in and 6 is out. There
        // is no cut by TIPO, because a bracket takes slaughter and purchases alike. A line without
        // a numeric PRAZO_MEDIO reads as 0 and so falls in a bracket that includes 0.
        esperado = Filtrar(LinhasAnalitico(base), [&](const QJsonObject& l) {
            const double prazo = l.value(QStringLiteral("PRAZO_MEDIO")).toDouble();
            return prazo >= v.PrazoInicial && prazo <= v.PrazoFinal;
        });
        break;
    }
    return esperado;
}

// Only labels the failure messages, so that a failing link inside a loop can be told from the
// others; no expectation depends on this text.
QString Nome(const VinculoAnalitico& v)
{
    switch (v.tipo) {
    case Tipo::Especie: return v.TipoSexo + QLatin1Char(' ') + v.DescricaoGenero;
    case Tipo::Produto: return v.CodigoProduto + QLatin1Char(' ') + v.DescricaoProduto;
    case Tipo::Prazo: return v.DescricaoFaixa;
    }
    return QString();
}

// Collects the links page by page, in the order each page holds them. A target of another type
// would come back as a default VinculoAnalitico rather than being dropped, so the size of the list
// is still the number of link areas in the document.
std::vector<VinculoAnalitico> VinculosDe(const trep::Document& doc)
{
    std::vector<VinculoAnalitico> todos;
    for (int p = 0; p < doc.pageCount(); ++p)
        for (const trep::LinkArea& link : doc.page(p).links)
            todos.push_back(link.target.value<VinculoAnalitico>());
    return todos;
}

// ---- Fixture: the module started over the demo plant ----------------------------------

class Detalhe : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The order matters: the module has to be pointed at the plant before the session starts,
        // and the DELETE needs the running session. Clearing the table keeps parameters stored by
        // one test from reaching the next.
        g_planta.pointModuleAt();
        modulo = std::make_unique<testsupport::ModuleSession>(erros);
        respostas = std::make_unique<testsupport::DialogAnswers>();
        Executar(QStringLiteral("DELETE FROM TALVO_PEC.PARAM_REPORTING_MATERIAPRIMA"));
    }

    void TearDown() override
    {
        // The window goes first, while the session it works on is still up. Left to the
        // destructors, the order would be the reverse of the declarations below: the session first
        // and the window last.
        janela.reset();
        respostas.reset();
        modulo.reset();
    }

    std::unique_ptr<Janela> janela;
    // Handed to the ModuleSession and read by the window tests, which expect it to be empty once
    // the previews have closed. It is declared before modulo so that it is destroyed after it.
    QStringList erros;
    std::unique_ptr<testsupport::DialogAnswers> respostas;
    std::unique_ptr<testsupport::ModuleSession> modulo;
};

// The summary of the period over all companies, laid out.
struct Resumo {
    // The members are destroyed in reverse order, so the layout and the document go before the
    // data they were built from. Keep dados first.
    DadosSintetico dados;
    std::unique_ptr<tdb::DataSet> prazos;
    std::unique_ptr<RB_Relatorio> layout;
    std::shared_ptr<const trep::Document> doc;

    explicit Resumo(const std::vector<FaixaPrazo>& faixas = PrazosPadrao()) : prazos(GradePrazos(faixas))
    {
        // The data must be filled before the layout is prepared, since the pages are made from the
        // rows present at that moment. The bracket grid is already built here, in the initialiser
        // list.
        dados.Executar(Periodo(), *prazos);
        layout = std::make_unique<RB_Relatorio>(dados);
        doc = layout->report().prepare();
    }
};

// ---- Without a window ----------------------------------------------------------------

TEST_F(Detalhe, EveryLineOfTheThreeTablesIsALinkAtTheRowItPrints)
{
    Resumo r;
    const DadosSintetico& d = r.dados;
    // The loops below run over the rows, so an almost empty table would let the test pass without
    // checking anything. These limits stop it first.
    ASSERT_GT(d.Q_Abate.rowCount(), 3);
    ASSERT_GT(d.Q_Compras.rowCount(), 3);
    // Where each row's description printed, the link of that row.
    struct Tabela {
        const tdb::DataSet& dados;
        const char* coluna;
        Tipo tipo;
    };
    const Tabela tabelas[] = {{d.Q_Abate, "DESCRICAO_GENERO", Tipo::Especie},
                              {d.Q_Compras, "DESCRICAO_PRODUTO", Tipo::Produto},
                              {d.Q_ResumoPorPrazoPagamento, "DESCRICAO", Tipo::Prazo}};
    for (const Tabela& t : tabelas) {
        const int coluna = t.dados.fieldIndex(QString::fromLatin1(t.coluna));
        // Each row's description is searched for on all pages, and the link found under it is
        // compared with the link rebuilt from that same row. A link shifted by one row therefore
        // fails even though it is a valid link in itself.
        for (int linha = 0; linha < t.dados.rowCount(); ++linha) {
            const QString texto = t.dados.value(linha, coluna).toString();
            SCOPED_TRACE(texto.toStdString());
            // Texts may be cut at their column; they are unique in the demo.
            int achados = 0;
            for (int p = 0; p < r.doc->pageCount(); ++p) {
                const trep::Page& page = r.doc->page(p);
                for (const trep::TextRun& run : page.texts) {
                    const QStringView impresso = page.text(run);
                    const bool cortado = run.flags & trep::TextRun::Cut;
                    // A run flagged as cut matches when the description begins with what was
                    // printed, as "CARCAÇA BOV" would for "CARCAÇA BOVINA". Empty runs are dropped
                    // first, because any text starts with an empty one and would count as found.
                    if (impresso.isEmpty() || !(impresso == texto || (cortado && texto.startsWith(impresso))))
                        continue;
                    // linkAt gives the index of the area under the point, or -1 when there is
                    // none. The middle of the text's frame is used, so the area has to cover the
                    // text and not merely touch it.
                    const int link = page.linkAt(run.frame().center());
                    ASSERT_GE(link, 0);
                    const QVariant alvo = page.links.at(static_cast<size_t>(link)).target;
                    ASSERT_TRUE(alvo.canConvert<VinculoAnalitico>());
                    const VinculoAnalitico v = alvo.value<VinculoAnalitico>();
                    EXPECT_EQ(v.tipo, t.tipo);
                    // The expected link is built by the same functions the other tests call, so
                    // this checks its place on the page and not its content; the filter
                    // comparisons further down check the content.
                    const QVariant esperado = t.tipo == Tipo::Especie ? VinculoAbate(t.dados, linha)
                        : t.tipo == Tipo::Produto                    ? VinculoCompras(t.dados, linha)
                                                                     : VinculoResumo(t.dados, linha, d.FaixasResumo());
                    EXPECT_EQ(v, esperado.value<VinculoAnalitico>());
                    ++achados;
                }
            }
            // Zero means the row was not printed or its text did not match. More than one means
            // the description also appears elsewhere, and then the text no longer identifies the
            // row.
            EXPECT_EQ(achados, 1);
        }
    }
    // Headings, sums and captions link nowhere.
    for (const char* texto : {"Bovinos", "Total", "Espécie", "Prazo Pagamento", "Reporting Matéria-Prima"}) {
        SCOPED_TRACE(texto);
        int achados = 0;
        for (int p = 0; p < r.doc->pageCount(); ++p) {
            const trep::Page& page = r.doc->page(p);
            for (const trep::TextRun& run : page.texts) {
                if (page.text(run) != QString::fromUtf8(texto))
                    continue;
                EXPECT_EQ(page.linkAt(run.frame().center()), -1);
                ++achados;
            }
        }
        // Without this, a caption that was renamed or is missing would pass, because the check
        // inside the loop would not run.
        EXPECT_GT(achados, 0);
    }
    // Closes the other direction: the rows above each have their link, and this total leaves no
    // room for an extra area anywhere in the document. It also requires each row of the payment
    // term table to be linked under the default brackets.
    EXPECT_EQ(VinculosDe(*r.doc).size(),
              size_t(d.Q_Abate.rowCount() + d.Q_Compras.rowCount() + d.Q_ResumoPorPrazoPagamento.rowCount()));
}

TEST_F(Detalhe, EachLinkSelectsWhatTheWindowsOwnFiltersGive)
{
    Resumo r;
    // Indexed by the numeric value of Tipo, so its three kinds have to be 0, 1 and 2; a new kind
    // needs a larger array.
    int porTipo[3] = {0, 0, 0};
    for (const VinculoAnalitico& v : VinculosDe(*r.doc)) {
        SCOPED_TRACE(Nome(v).toStdString());
        const QStringList detalhe = LinhasAnalitico(FiltrosDetalhe(Periodo(), v));
        EXPECT_EQ(detalhe, PelosFiltrosDaJanela(v));
        // Two empty lists compare equal, so only links with lines behind them are counted. The
        // minimums after the loop then show that the comparison had real rows to work on.
        porTipo[int(v.tipo)] += detalhe.isEmpty() ? 0 : 1;
    }
    // Most lines have analytical lines behind them (the analytical report
    // dates slaughter by the order, the summary by the lot).
    EXPECT_GT(porTipo[int(Tipo::Especie)], 2);
    EXPECT_GT(porTipo[int(Tipo::Produto)], 2);
    EXPECT_GT(porTipo[int(Tipo::Prazo)], 1);
}

TEST_F(Detalhe, TheDrilledTotalsAreThoseOfItsOwnLines)
{
    Resumo r;
    // Relies on the slaughter table being laid out first, so that the first link is one of its
    // lines; the assertion below stops the test if that changes.
    const VinculoAnalitico v = VinculosDe(*r.doc).front();
    ASSERT_EQ(v.tipo, Tipo::Especie);
    DadosAnalitico dados;
    dados.Executar(FiltrosDetalhe(Periodo(), v));
    const tdb::DataSet& a = dados.Q_Analitico;
    ASSERT_GT(a.rowCount(), 0);
    double quantidade = 0;
    for (int l = 0; l < a.rowCount(); ++l)
        quantidade += a.value(l, a.fieldIndex(QStringLiteral("QTDE_NOTA"))).toDouble();
    // The grand total is read from the first row and compared with the sum of the rows returned.
    // If the total still covered the whole period instead of the drilled selection, it would be
    // larger than this sum.
    EXPECT_DOUBLE_EQ(a.value(0, a.fieldIndex(QStringLiteral("QUANTIDADE_TOTAL_GERAL"))).toDouble(), quantidade);
}

// A summary line is every species of its sex, group and kind: with two
// species of one kind the link takes both, and the same kind in the other sex
// stays out.
TEST_F(Detalhe, ASlaughterLineTakesEverySpeciesOfItsSexAndKind)
{
    struct Caso {
        const char* nome;
        int especie;  // TOURO (male) moved to the kind of ...
        int genero;
        QString sexo;
        QStringList descricoes;  // species in the drilled lines
    };
    // The link groups by sex as well as by kind. Moved to kind 1, the male TOURO joins the male
    // BOI GORDO on one line. Moved to kind 2, it meets the female VACA GORDA, so that kind has two
    // lines with one species each. The expected names are in sorted order because the collected
    // ones are sorted before the comparison.
    const Caso casos[] = {
        {"TOURO as BOI", 4, 1, QStringLiteral("M"), {QStringLiteral("BOI GORDO"), QStringLiteral("TOURO")}},
        {"TOURO as VACA, females", 4, 2, QStringLiteral("F"), {QStringLiteral("VACA GORDA")}},
        {"TOURO as VACA, males", 4, 2, QStringLiteral("M"), {QStringLiteral("TOURO")}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        g_planta.runAsOwner(QStringLiteral("UPDATE TALVO_PEC.ESPECIE_GADO SET ID_GENERO = %1 WHERE ID_ESPECIE_GADO = %2")
                                .arg(c.genero)
                                .arg(c.especie));
        // Restores the species when the case ends, also if an exception leaves the loop early. It
        // writes the species' own number as its kind, so TOURO goes back to 4; this holds only
        // while the plant numbers that kind like its species. It is declared before Resumo, so the
        // restore runs after the summary has been destroyed.
        struct Desfaz {
            int especie;
            ~Desfaz()
            {
                g_planta.runAsOwner(QStringLiteral("UPDATE TALVO_PEC.ESPECIE_GADO SET ID_GENERO = ID_ESPECIE_GADO WHERE ID_ESPECIE_GADO = %1")
                                        .arg(especie));
            }
        } desfaz{c.especie};
        Resumo r;
        bool achou = false;
        for (const VinculoAnalitico& v : VinculosDe(*r.doc)) {
            if (v.tipo != Tipo::Especie || v.IdGenero != c.genero || v.Sexo != c.sexo)
                continue;
            achou = true;
            DadosAnalitico dados;
            dados.Executar(FiltrosDetalhe(Periodo(), v));
            QStringList descricoes;
            for (int l = 0; l < dados.Q_Analitico.rowCount(); ++l) {
                // A species appears once for each of its lines, so repeats are skipped: the test
                // asks which species were taken, not how many lines they have.
                const QString d = dados.Q_Analitico.value(l, dados.Q_Analitico.fieldIndex(QStringLiteral("DESCRICAO_PRODUTO"))).toString();
                if (!descricoes.contains(d))
                    descricoes << d;
            }
            descricoes.sort();
            EXPECT_EQ(descricoes, c.descricoes);
            EXPECT_EQ(Linhas(dados.Q_Analitico), PelosFiltrosDaJanela(v));
        }
        // If no link had the wanted kind and sex, the loop would check nothing; this makes that
        // case fail.
        EXPECT_TRUE(achou);
    }
}

// ---- The drilled lines tie out with the summary ----------------------------------

// A figure as the summary prints it, and the drilled lines' sum printed alike.
QString Impresso(double valor, const char* mascara)
{
    // Comparing the printed text puts aside the noise of adding doubles: 0.1 + 0.2 and 0.3 differ
    // as numbers, but both print as 0.300 with three decimals. A difference the reader of the page
    // could see still fails.
    return trep::DisplayMask(QString::fromLatin1(mascara)).format(valor);
}

// Adds in floating point, so the result is meant to be compared through Impresso and not with
// exact equality. Money goes through SomaCentavos instead.
double Soma(const tdb::DataSet& ds, const char* coluna)
{
    double soma = 0;
    for (int l = 0; l < ds.rowCount(); ++l)
        soma += ds.value(l, ds.fieldIndex(QString::fromLatin1(coluna))).toDouble();
    return soma;
}

qint64 SomaCentavos(const tdb::DataSet& ds)
{
    qint64 soma = 0;
    for (int l = 0; l < ds.rowCount(); ++l)
        soma += Centavos(ds.value(l, ds.fieldIndex(QStringLiteral("VALOR"))).toDouble());
    return soma;
}

double Figura(const tdb::DataSet& ds, int linha, const char* coluna)
{
    return ds.value(linha, ds.fieldIndex(QString::fromLatin1(coluna))).toDouble();
}

// Each line's share is its value over the block's, and the shares make 100.
void EsperarParticipacoes(const tdb::DataSet& ds, qint64 total)
{
    // An empty block has no shares to add up to 100, and its total would be a zero divisor.
    if (ds.isEmpty())
        return;
    double soma = 0;
    for (int l = 0; l < ds.rowCount(); ++l) {
        const double parte = Figura(ds, l, "PERCENTUAL");
        // A line of 250 cents in a block of 1000 has to carry 25. The tolerance is for floating
        // point only; a share rounded to two decimals, such as 33.33 for a third, would fail.
        EXPECT_NEAR(parte, Centavos(Figura(ds, l, "VALOR")) * 100.0 / double(total), 1e-9);
        soma += parte;
    }
    EXPECT_NEAR(soma, 100.0, 1e-6);
}

// Every linked row of the split against its drilled lines; returns how many
// rows had both slaughter and purchases behind them.
int FaixasConferem(const DadosSintetico& d)
{
    int comAmbos = 0;
    const tdb::DataSet& resumo = d.Q_ResumoPorPrazoPagamento;
    for (int l = 0; l < resumo.rowCount(); ++l) {
        const QVariant vinculo = VinculoResumo(resumo, l, d.FaixasResumo());
        // A row without a link has no drilled page to compare with, so it is left out both of the
        // checks and of the count.
        if (vinculo.isNull())
            continue;
        const VinculoAnalitico v = vinculo.value<VinculoAnalitico>();
        SCOPED_TRACE(Nome(v).toStdString());
        DadosDetalhe detalhe;
        detalhe.Executar(Periodo(), v);
        // Two steps for each block: the drilled total has to equal the summary's figure, and the
        // lines have to add up to that total. Both are exact comparisons in cents, so not even one
        // cent of rounding difference passes.
        EXPECT_EQ(detalhe.CentavosAbate(), Centavos(Figura(resumo, l, "VALOR_ABATE")));
        EXPECT_EQ(detalhe.CentavosCompras(), Centavos(Figura(resumo, l, "VALOR_COMPRA")));
        EXPECT_EQ(SomaCentavos(detalhe.Q_DetalheAbate), detalhe.CentavosAbate());
        EXPECT_EQ(SomaCentavos(detalhe.Q_DetalheCompras), detalhe.CentavosCompras());
        EsperarParticipacoes(detalhe.Q_DetalheAbate, detalhe.CentavosAbate());
        EsperarParticipacoes(detalhe.Q_DetalheCompras, detalhe.CentavosCompras());
        // Only a bracket with lines in both blocks shows that the two are kept apart, so the
        // callers ask for more than one of these.
        comAmbos += !detalhe.Q_DetalheAbate.isEmpty() && !detalhe.Q_DetalheCompras.isEmpty() ? 1 : 0;
    }
    return comAmbos;
}

TEST_F(Detalhe, EveryDrilledLineOfEveryKindAddsUpToTheSummarysFigureToTheCent)
{
    Resumo r;
    const DadosSintetico& d = r.dados;
    int linhasComLotes = 0, produtosComNotas = 0, faixasComAmbos = 0;

    for (int l = 0; l < d.Q_Abate.rowCount(); ++l) {
        const VinculoAnalitico v = VinculoAbate(d.Q_Abate, l).value<VinculoAnalitico>();
        SCOPED_TRACE(Nome(v).toStdString());
        DadosDetalhe detalhe;
        detalhe.Executar(Periodo(), v);
        const tdb::DataSet& lotes = detalhe.Q_DetalheAbate;
        EXPECT_EQ(detalhe.CentavosAbate(), Centavos(Figura(d.Q_Abate, l, "VALOR_TOTAL")));
        EXPECT_EQ(SomaCentavos(lotes), detalhe.CentavosAbate());
        // Heads are compared as whole numbers and weights to three decimals. Unlike the value,
        // these columns are plain sums of doubles, so they are compared as printed.
        EXPECT_EQ(Impresso(Soma(lotes, "CABECAS"), "#,0"), Impresso(Figura(d.Q_Abate, l, "CABECAS"), "#,0"));
        EXPECT_EQ(Impresso(Soma(lotes, "PESO_VIVO"), "#,0.000"), Impresso(Figura(d.Q_Abate, l, "PESO_VIVO"), "#,0.000"));
        EXPECT_EQ(Impresso(Soma(lotes, "PESO_MORTO"), "#,0.000"), Impresso(Figura(d.Q_Abate, l, "PESO_MORTO"), "#,0.000"));
        EXPECT_TRUE(detalhe.Q_DetalheCompras.isEmpty());
        EsperarParticipacoes(lotes, detalhe.CentavosAbate());
        // With a single lot the line simply repeats the summary's figure. Only lines with two or
        // more test that the cents were split without loss, and those are the ones counted.
        linhasComLotes += lotes.rowCount() > 1 ? 1 : 0;
    }
    for (int l = 0; l < d.Q_Compras.rowCount(); ++l) {
        const QVariant vinculo = VinculoCompras(d.Q_Compras, l);
        if (vinculo.isNull())
            continue;
        const VinculoAnalitico v = vinculo.value<VinculoAnalitico>();
        SCOPED_TRACE(Nome(v).toStdString());
        DadosDetalhe detalhe;
        detalhe.Executar(Periodo(), v);
        const tdb::DataSet& notas = detalhe.Q_DetalheCompras;
        EXPECT_EQ(detalhe.CentavosCompras(), Centavos(Figura(d.Q_Compras, l, "VALOR_NOTA")));
        EXPECT_EQ(SomaCentavos(notas), detalhe.CentavosCompras());
        EXPECT_EQ(Impresso(Soma(notas, "QTDE_NOTA"), "#,0"), Impresso(Figura(d.Q_Compras, l, "QTDE_NOTA"), "#,0"));
        EXPECT_EQ(Impresso(Soma(notas, "PESO_NOTA"), "#,0.000"), Impresso(Figura(d.Q_Compras, l, "PESO_NOTA"), "#,0.000"));
        EXPECT_TRUE(detalhe.Q_DetalheAbate.isEmpty());
        EsperarParticipacoes(notas, detalhe.CentavosCompras());
        produtosComNotas += notas.rowCount() > 1 ? 1 : 0;
    }
    faixasComAmbos = FaixasConferem(d);
    // The demo's period gives every kind of line something to split.
    EXPECT_GT(linhasComLotes, 2);
    EXPECT_GT(produtosComNotas, 2);
    EXPECT_GT(faixasComAmbos, 1);
}

// Brackets as a clerk may leave them: one inside another, a gap, days past
// the last one. A drilled bracket holds the terms the split gave it, no more.
TEST_F(Detalhe, ADrilledBracketHoldsTheTermsTheSplitGaveIt)
{
    // A term of 20 days fits both the second and the third bracket, 75 falls in the gap between 60
    // and 90, and 121 is past the end. Limits alone cannot tell which bracket was given the 20, so
    // the drill-down has to follow the split's own choice, and FaixasConferem checks that through
    // the sums.
    const std::vector<FaixaPrazo> faixas{{QStringLiteral("À Vista"), 0, 0},
                                         {QStringLiteral("Até 60 Dias"), 1, 60},
                                         {QStringLiteral("De 10 a 30 Dias"), 10, 30},
                                         {QStringLiteral("De 90 a 120 Dias"), 90, 120}};
    Resumo r(faixas);
    EXPECT_GT(FaixasConferem(r.dados), 1);
}

// Cents that a per-line rounding would lose or gain: the figure keeps them.
TEST(DetalheCentavos, SplitsKeepTheRoundedTotal)
{
    // The amounts are in currency units, while the total and the parts are in cents. The parts
    // keep the order of the amounts, and in each case below they add up to exactly the total.
    struct Caso {
        const char* nome;
        qint64 total;
        std::vector<double> valores;
        std::vector<qint64> partes;
    };
    // Three thirds are 33.33 cents each: whole cents give 99, and the missing one goes to the
    // first of the equal fractions. For 301, the amounts are 100.4, 100.9 and 99.8 cents: the
    // whole cents make 299, and the two left over go to .9 and .8, giving 100, 101, 100. For 199,
    // 100 and 100 are one too many, and the smaller fraction loses it. For 500, the 300 cents
    // beyond the amounts are shared equally, 150 each.
    const Caso casos[] = {
        {"three thirds", 100, {1.0 / 3, 1.0 / 3, 1.0 / 3}, {34, 33, 33}},
        {"halves round up once", 1, {0.005, 0.005}, {1, 0}},
        {"largest fraction first", 301, {1.004, 1.009, 0.998}, {100, 101, 100}},
        {"a total below the whole cents", 199, {1.004, 1.003}, {100, 99}},
        {"negative amounts", -100, {-0.334, -0.333, -0.333}, {-34, -33, -33}},
        {"no parts", 0, {}, {}},
        {"more cents than parts", 500, {1.0, 1.0}, {250, 250}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const std::vector<qint64> partes = RepartirCentavos(c.total, c.valores);
        EXPECT_EQ(partes, c.partes);
    }
    struct Arredondar {
        double valor;
        qint64 centavos;
    };
    // Several of these have no exact binary form: 1.005 is stored slightly below itself, so
    // multiplying by 100 and rounding could give 100 where 101 is expected. The others guard the
    // opposite mistake, as 1234567.894999 and 0.004999 lie truly below the half and must go down.
    // Negative amounts round away from zero like positive ones.
    for (const Arredondar& a : {Arredondar{1.005, 101}, Arredondar{-1.005, -101}, Arredondar{2.675, 268},
                                Arredondar{1234567.894999, 123456789}, Arredondar{0.004999, 0}, Arredondar{0, 0},
                                Arredondar{9.995, 1000}, Arredondar{1e-20, 0}}) {
        SCOPED_TRACE(a.valor);
        EXPECT_EQ(Centavos(a.valor), a.centavos);
    }
}

TEST(DetalheCabecalho, TheAnalyticalHeaderNamesWhatTheLinkSelects)
{
    // The supplier, species and product set here are decoys: they stand for filters filled in the
    // window, and none of them may show up in the header. Only the company and the dates carry
    // over.
    TextosFiltroAnalitico textos;
    textos.Empresa = QStringLiteral("(01) - FRIGORIFICO");
    textos.DataInicial = QStringLiteral("01/03/2024");
    textos.DataFinal = QStringLiteral("31/03/2024");
    textos.Fornecedor = QStringLiteral("JOAO");  // the window's filters do not reach the drill-down
    textos.Especie = QStringLiteral("BOI GORDO");
    textos.CodigoProduto = QStringLiteral("1002");
    textos.Produto = QStringLiteral("TRASEIRO");

    // Each link fills only the fields of its own kind, so the header has to choose by tipo; the
    // fields it would wrongly read for another kind hold nothing useful.
    VinculoAnalitico especie;
    especie.tipo = Tipo::Especie;
    especie.TipoSexo = QStringLiteral("FÊMEAS");
    especie.DescricaoGenero = QStringLiteral("VACA");
    VinculoAnalitico produto;
    produto.tipo = Tipo::Produto;
    produto.CodigoProduto = QStringLiteral("1001");
    produto.DescricaoProduto = QStringLiteral("CARCAÇA BOVINA");
    VinculoAnalitico prazo;
    prazo.tipo = Tipo::Prazo;
    prazo.DescricaoFaixa = QStringLiteral("5 Dias");
    prazo.PrazoInicial = 1;
    prazo.PrazoFinal = 5;

    struct Caso {
        VinculoAnalitico vinculo;
        const char* especie;
        const char* produto;
        const char* prazo;
    };
    // The bracket's text joins its description with its limits, so "5 Dias" with 1 and 5 becomes
    // "5 Dias (1 a 5 dias)". A species puts the sex in brackets after the kind, and a product puts
    // its code before the name. What the link does not restrict reads as all.
    for (const Caso& c : {Caso{especie, "VACA (FÊMEAS)", "<Todos>", ""}, Caso{produto, "<Todas>", "1001 - CARCAÇA BOVINA", ""},
                          Caso{prazo, "<Todas>", "<Todos>", "5 Dias (1 a 5 dias)"}}) {
        const CabecalhoAnalitico cab = CabecalhoDetalhe(textos, c.vinculo);
        EXPECT_EQ(cab.ppEmpresa, textos.Empresa);
        EXPECT_EQ(cab.ppPeriodo, QStringLiteral("01/03/2024 a 31/03/2024"));
        EXPECT_EQ(cab.ppFornecedor, QStringLiteral("<Todos>"));
        EXPECT_EQ(cab.ppMunicipio, QStringLiteral("<Todos>"));
        EXPECT_EQ(cab.ppUF, QStringLiteral("<Todos>"));
        EXPECT_EQ(cab.ppEspecie, QString::fromUtf8(c.especie));
        EXPECT_EQ(cab.ppProdutos, QString::fromUtf8(c.produto));
        EXPECT_EQ(cab.ppPrazo, QString::fromUtf8(c.prazo));
    }
}

// ---- The window's previews ---------------------------------------------------------------

// Runs steps once a modal window is up and its report laid out, then closes
// it. Polls, as the window may open inside another one's steps; gives up
// after a few seconds so a failing test cannot hang.
class QuandoAbrir {
public:
    // Must be created before the action that opens the window. That action blocks in the window's
    // own event loop, and the timer, running inside that loop, is the only way the test gets
    // control. The object has to stay alive until the action returns, because the timer's slot
    // uses it.
    QuandoAbrir(std::function<TF_Preview*()> janela, std::function<void(TF_Preview&)> passos)
        : m_janela(std::move(janela)), m_passos(std::move(passos))
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { tentar(); });
        m_timer.start();
    }
    // Stays false when the window did not come up in time. The steps then never ran and whatever
    // they were to fill is still in its initial state, so callers check this before the captured
    // values.
    bool abriu() const { return m_abriu; }

private:
    void tentar()
    {
        // 500 ticks of 10 ms allow about five seconds, counted from construction and not from the
        // moment the window appears. Ticks spent waiting for activation count too.
        if (++m_tentativas > 500) {
            m_timer.stop();
            return;
        }
        TF_Preview* d = m_janela();
        // Being visible is not enough: the report must have run, and the preview must be the
        // topmost modal window. While another preview is open over it, input would not reach this
        // one, so the tick does nothing and the next one tries again.
        if (!d || !d->isVisible() || !d->executed() || QApplication::activeModalWidget() != d)
            return;
        // Activation is granted by the window system later, not during the call, so the steps wait
        // for a following tick. Focus and key events in the steps depend on the window being
        // active.
        if (!d->isActiveWindow()) {
            d->activateWindow();
            return;
        }
        // Stopped before the steps, since these may open another preview whose event loop would
        // fire this timer again and start the same steps a second time.
        m_timer.stop();
        m_abriu = true;
        m_passos(*d);
        // Ends the modal loop, which lets the click or key that opened the window return. It is
        // skipped when the steps have already closed the window.
        if (d->isVisible())
            d->reject();
    }

    std::function<TF_Preview*()> m_janela;
    std::function<void(TF_Preview&)> m_passos;
    QTimer m_timer;
    int m_tentativas = 0;
    bool m_abriu = false;
};

// The newest visible preview other than `exceto`.
TF_Preview* PreviewAberto(QWidget& janela, const TF_Preview* exceto = nullptr)
{
    // The last visible match wins, as children are listed in the order they were added. When an
    // analytical preview is awaited over a drilled page, the summary's preview is also visible and
    // may be returned until the new one shows; QuandoAbrir then keeps waiting, because the summary
    // is not the active modal window.
    TF_Preview* achado = nullptr;
    for (TF_Preview* p : janela.findChildren<TF_Preview*>())
        if (p != exceto && p->isVisible())
            achado = p;
    return achado;
}

// A picture of the screen (tool tips included) under a display server, of the
// window otherwise; only when RM_SCREENSHOT_DIR names a folder.
void Retrato(QWidget& janela, const QString& nome)
{
    const QString pasta = qEnvironmentVariable("RM_SCREENSHOT_DIR");
    if (pasta.isEmpty())
        return;
    // Lets pending paints and tool tips reach the screen before the picture is taken.
    QCoreApplication::processEvents();
    QPixmap imagem = QGuiApplication::platformName() == QLatin1String("xcb")
        ? janela.screen()->grabWindow(0)
        : janela.grab();
    imagem.save(QDir(pasta).filePath(nome + QStringLiteral(".png")));
}

// ---- The drilled page's layout ---------------------------------------------------

// A drilled page of many purchases: every page shows the block's bar and
// headings over its lines, and a long supplier's name wraps inside its
// column instead of being cut; a line outside the brackets says why its page
// has no link.
TEST(DetalhePagina, EveryPageRepeatsItsBlocksHeadingsAndNamesWrapInsideTheirColumn)
{
    // The rows are written by hand, so this test needs neither the fixture nor the plant. Their
    // values must follow the column order of the data sets.
    DadosDetalhe dados;
    dados.Q_Cabecalho.setRows({{QStringLiteral("1 - FRIGORIFICO UM LTDA"), QStringLiteral("15/10/2026 a 14/12/2026"),
                                QStringLiteral("Compras: 1003 - SEBO BOVINO")}});
    dados.Q_Cabecalho.open();
    dados.Q_DetalheAbate.setRows({});
    dados.Q_DetalheAbate.open();
    const QStringList nomes{QStringLiteral("DISTRIBUIDORA DE CARNES RIBEIRÃO PRETO LTDA"),
                            QStringLiteral("FRIGORÍFICO PATOS DE MINAS LTDA"), QStringLiteral("JOÃO")};
    std::vector<std::vector<QVariant>> compras;
    // The names take turns by i % 3, so the long one comes first and returns at row 3. The rows
    // have to fill at least two pages, as asserted below, or the repeated headings would go
    // untested.
    for (int i = 0; i < 120; ++i)
        compras.push_back({1, QDateTime(QDate(2026, 12, 1), QTime(0, 0)), 1000 + i, nomes.at(i % nomes.size()),
                           QStringLiteral("1003"), QStringLiteral("SEBO BOVINO INDUSTRIAL DE PRIMEIRA QUALIDADE"), 28,
                           10, 1234.5, 4321.09, 100.0 / 120});
    dados.Q_DetalheCompras.setRows(std::move(compras));
    dados.Q_DetalheCompras.open();

    VinculoAnalitico produto;
    produto.tipo = Tipo::Produto;
    produto.CodigoProduto = QStringLiteral("1003");
    RB_Detalhe pagina(dados);
    // Definir has to come before prepare, as the document holds the link and texts set at that
    // moment. Further down the same layout is defined again and prepared into a second document,
    // leaving the first as it was.
    pagina.Definir(produto, QStringLiteral("Abrir o Analítico"), TextoSemAnalitico(1));
    const std::shared_ptr<const trep::Document> doc = pagina.report().prepare();
    ASSERT_GE(doc->pageCount(), 2);
    for (int i = 0; i < doc->pageCount(); ++i) {
        SCOPED_TRACE(testing::Message() << "page " << i + 1);
        for (const char* titulo : {"Compras", "Recepção", "Nota", "Fornecedor", "Produto", "Prazo", "Quantidade", "Peso",
                                   "Valor", "%"})
            EXPECT_GE(doc->page(i).find(QString::fromUtf8(titulo)), 0) << titulo;
    }
    // Each name whole, its words in order over the lines it wraps to, every
    // line within its frame.
    const trep::Page& primeira = doc->page(0);
    QStringList linhasDoNome;
    for (size_t i = 0; i < primeira.texts.size(); ++i) {
        const trep::TextRun& run = primeira.texts[i];
        const QString texto = primeira.textAt(i);
        // Collects the runs that are pieces of the long name. Pieces under four characters are
        // ignored, because something as short as a stray syllable could belong to another column.
        if (!QStringLiteral("DISTRIBUIDORA DE CARNES RIBEIRÃO PRETO LTDA").contains(texto) || texto.size() < 4)
            continue;
        linhasDoNome << texto;
        // Measured with the run's own font against the width of its frame; the small allowance is
        // for rounding in the layout.
        trep::FontMeasure medida(doc->fonts().at(run.font));
        EXPECT_LE(medida.width(texto), run.w + 1e-3) << texto.toStdString();
        // The same name comes again a few rows down. Stopping at the first complete one keeps the
        // later lines out of the comparison.
        if (linhasDoNome.join(QLatin1Char(' ')) == nomes.first())
            break;
    }
    EXPECT_EQ(linhasDoNome.join(QLatin1Char(' ')), nomes.first());
    EXPECT_GT(linhasDoNome.size(), 1) << "the name does not fit one line of its column";
    EXPECT_GE(primeira.find(QStringLiteral("Abrir o Analítico")), 0);

    const QString pasta = qEnvironmentVariable("RM_SCREENSHOT_DIR");
    if (!pasta.isEmpty()) {
        // The second page as the preview paints it in a 1024-pixel window.
        trep::Viewer viewer;
        viewer.resize(1024 - 40, 640);
        viewer.setDocument(doc);
        viewer.gotoPage(2);
        viewer.grab().save(QDir(pasta).filePath(QStringLiteral("drill_page_2.png")));
    }

    VinculoAnalitico fora;
    // A row of the split that belongs to no bracket has no limits to filter by, so its page prints
    // the explanation in place of the link to the analytical report.
    fora.tipo = Tipo::Prazo;
    fora.ForaDasFaixas = true;
    pagina.Definir(fora, QStringLiteral("Abrir o Analítico"), TextoSemAnalitico(1));
    const std::shared_ptr<const trep::Document> semLink = pagina.report().prepare();
    EXPECT_GE(semLink->page(0).find(TextoSemAnalitico(1)), 0);
    if (!pasta.isEmpty()) {
        trep::Viewer viewer;
        viewer.resize(1024 - 40, 400);
        viewer.setDocument(semLink);
        viewer.grab().save(QDir(pasta).filePath(QStringLiteral("drill_page_outside_brackets.png")));
    }
    EXPECT_LT(semLink->page(0).find(QStringLiteral("Abrir o Analítico")), 0);
    // Checks the areas as well as the text, as a link left on the page without its caption would
    // still answer a click.
    for (const trep::LinkArea& l : semLink->page(0).links)
        EXPECT_NE(l.target.metaType(), QMetaType::fromType<PedidoAnalitico>());
    // Languages 2 and 3 are each compared with 1, so a text left untranslated in either of them
    // fails.
    for (int idioma : {1, 2, 3})
        EXPECT_FALSE(TextoSemAnalitico(idioma).isEmpty());
    EXPECT_NE(TextoSemAnalitico(2), TextoSemAnalitico(1));
    EXPECT_NE(TextoSemAnalitico(3), TextoSemAnalitico(1));
}

// Drives the real window. Its previews are modal and nested, so each test sets up a QuandoAbrir
// for a level before the click or key that opens it, and the steps of one level run inside those
// of the level above.
class DetalheJanela : public Detalhe {
protected:
    Janela& Abrir()
    {
        janela = std::make_unique<Janela>();
        janela->show();
        janela->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(janela.get()));
        // The same dates as Periodo(), so that what the window shows can be compared with reports
        // run directly by the tests.
        janela->cxDataInicial->SetDate(Periodo().DataInicial);
        janela->cxDataFinal->SetDate(Periodo().DataFinal);
        janela->DBLookupComboEmpresa->setCurrentIndex(0);  // "< Todas >"
        return *janela;
    }

    // First link of the summary's page whose value is of that kind.
    static int PrimeiroDoTipo(trep::Viewer& viewer, Tipo tipo)
    {
        // Follows the viewer's own link order, which is also the order the arrow keys take, so the
        // index tells how many key presses lead to the link. Gives -1 when that kind has none.
        for (int i = 0; i < viewer.linkCount(); ++i)
            if (viewer.linkTarget(i).value<VinculoAnalitico>().tipo == tipo)
                return i;
        return -1;
    }

    // What the drilled preview showed: its report's title and filter texts,
    // and the rows of the window's analytical data at that moment.
    struct Aberto {
        // Holds copies taken while the preview was open, since the preview is gone by the time the
        // test looks at them.
        bool abriu = false;
        QString titulo;
        std::vector<QString> textos;
        QStringList linhas;
        QByteArray json;
    };

    // Sets up the capture of the next (nested) preview, then runs `acao`.
    Aberto Detalhar(TF_Preview& resumo, const std::function<void()>& acao, const QString& retrato = QString())
    {
        // The watcher is set up first because acao does not return until the nested preview has
        // closed. By the return below the steps have run and aberto is filled, so the references
        // they hold to local variables are still valid.
        Aberto aberto;
        QuandoAbrir quando([this, &resumo] { return PreviewAberto(*janela, &resumo); },
                           [&](TF_Preview& preview) {
                               aberto.abriu = true;
                               if (preview.ppViewer1->document()) {
                                   aberto.titulo = preview.ppViewer1->document()->title;
                                   aberto.textos = TextosDeTodasAsPaginas(*preview.ppViewer1->document());
                               }
                               // Read from the window's data and not from the pages, so it has to
                               // be taken now, before another drill-down runs the analytical
                               // report again.
                               aberto.linhas = Linhas(janela->Analitico.Q_Analitico);
                               aberto.json = QJsonDocument(JsonAnalitico(janela->Analitico)).toJson();
                               if (!retrato.isEmpty())
                                   Retrato(preview, retrato);
                           });
        acao();
        EXPECT_TRUE(quando.abriu());
        return aberto;
    }

    static bool Contem(const std::vector<QString>& textos, const QString& texto)
    {
        return std::find(textos.begin(), textos.end(), texto) != textos.end();
    }
};

TEST_F(DetalheJanela, AClickOnALineOpensItsDrilledPageWhoseLinkOpensTheAnalyticalPreview)
{
    Janela& j = Abrir();
    QStringList dicas;
    struct Passo {
        VinculoAnalitico vinculo;
        Aberto detalhe;      // the drilled page
        QByteArray abate;    // the window's drilled lines at that moment
        QByteArray compras;
        Aberto analitico;    // opened from the drilled page's link
    };
    std::vector<Passo> passos;
    // The steps are nested three deep: summary, drilled page, analytical report. An ASSERT inside
    // one of these lambdas leaves only that lambda, not the test, so the number of collected steps
    // is checked again afterwards.
    QuandoAbrir resumo([&] { return PreviewAberto(j); }, [&](TF_Preview& preview) {
        trep::Viewer& viewer = *preview.ppViewer1;
        ASSERT_GT(viewer.linkCount(), 0);
        dicas << viewer.linkToolTip();
        for (Tipo tipo : {Tipo::Especie, Tipo::Produto, Tipo::Prazo}) {
            const int link = PrimeiroDoTipo(viewer, tipo);
            ASSERT_GE(link, 0);
            // Scrolling changes where the link lies in the viewport, so its rectangle is read only
            // after this.
            viewer.setCurrentLink(link);  // scrolls it into view
            const QPoint centro = viewer.linkRect(link).center();
            QTest::mouseMove(viewer.viewport(), centro);
            EXPECT_EQ(viewer.viewport()->cursor().shape(), Qt::PointingHandCursor);
            Passo passo;
            passo.vinculo = viewer.linkTarget(link).value<VinculoAnalitico>();
            QuandoAbrir detalhe([&] { return PreviewAberto(j, &preview); }, [&](TF_Preview& pagina) {
                trep::Viewer& v = *pagina.ppViewer1;
                passo.detalhe.abriu = true;
                passo.detalhe.titulo = v.document()->title;
                passo.detalhe.textos = TextosDeTodasAsPaginas(*v.document());
                passo.abate = QJsonDocument(DataSetParaJson(j.Detalhe.Q_DetalheAbate)).toJson();
                passo.compras = QJsonDocument(DataSetParaJson(j.Detalhe.Q_DetalheCompras)).toJson();
                dicas << v.linkToolTip();
                if (tipo == Tipo::Prazo)
                    Retrato(pagina, QStringLiteral("drill_page_bracket"));
                // One link: the analytical report of the same lines.
                ASSERT_EQ(v.linkCount(), 1);
                const QPoint ponto = v.linkRect(0).center();
                // Runs while the drilled page is open. When it returns, the analytical preview has
                // closed, and the drilled page must be the active modal window again.
                passo.analitico = Detalhar(pagina, [&] { QTest::mouseClick(v.viewport(), Qt::LeftButton, {}, ponto); });
                EXPECT_EQ(QApplication::activeModalWidget(), &pagina);
            });
            // Returns only after the drilled page, and what was opened from it, has closed; passo
            // is therefore complete when it is stored below.
            QTest::mouseClick(viewer.viewport(), Qt::LeftButton, {}, centro);
            EXPECT_TRUE(detalhe.abriu());
            passos.push_back(passo);
            // Back in the summary, where it was.
            EXPECT_EQ(QApplication::activeModalWidget(), &preview);
            EXPECT_EQ(viewer.currentLink(), link);
        }
    });
    QTest::mouseClick(j.B_Visualiza, Qt::LeftButton);
    ASSERT_TRUE(resumo.abriu());
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    // One tip from the summary, then one from the drilled page of each of the three kinds, in the
    // order they were visited.
    EXPECT_EQ(dicas, (QStringList{QStringLiteral("Ver as linhas deste valor"), QStringLiteral("Abrir o Analítico"),
                                  QStringLiteral("Abrir o Analítico"), QStringLiteral("Abrir o Analítico")}));

    ASSERT_EQ(passos.size(), 3u);
    for (const Passo& p : passos) {
        const VinculoAnalitico& v = p.vinculo;
        SCOPED_TRACE(Nome(v).toStdString());
        EXPECT_EQ(p.detalhe.titulo, RB_Detalhe::Titulo);
        // The drilled page is the lines of the summary run's own figure.
        DadosDetalhe mesmaLinha;
        // Runs the same link again outside the window. Equal JSON means the window drilled with
        // the period and link expected here, and that its brackets gave the same selection.
        mesmaLinha.Executar(Periodo(), v);
        EXPECT_EQ(p.abate, QJsonDocument(DataSetParaJson(mesmaLinha.Q_DetalheAbate)).toJson());
        EXPECT_EQ(p.compras, QJsonDocument(DataSetParaJson(mesmaLinha.Q_DetalheCompras)).toJson());
        EXPECT_TRUE(Contem(p.detalhe.textos, QStringLiteral("Abrir o Analítico")));
        EXPECT_TRUE(Contem(p.detalhe.textos, QStringLiteral("0 - Todas")));
        // Its totals print as the summary's figures.
        const QString abate = trep::DisplayMask(QStringLiteral("#,0.00")).format(mesmaLinha.CentavosAbate() / 100.0);
        const QString compras = trep::DisplayMask(QStringLiteral("#,0.00")).format(mesmaLinha.CentavosCompras() / 100.0);
        // The total must be printed exactly when its block has lines. A product link has no
        // slaughter, so its zero amount must not appear as a total; a bracket may show both.
        EXPECT_EQ(Contem(p.detalhe.textos, abate), !mesmaLinha.Q_DetalheAbate.isEmpty()) << abate.toStdString();
        EXPECT_EQ(Contem(p.detalhe.textos, compras), !mesmaLinha.Q_DetalheCompras.isEmpty()) << compras.toStdString();

        // One click further, the analytical report of the same selection.
        const Aberto& a = p.analitico;
        EXPECT_TRUE(a.abriu);
        EXPECT_EQ(a.titulo, RB_Analitico::Titulo);
        DadosAnalitico mesmoFiltro;
        mesmoFiltro.Executar(FiltrosDetalhe(Periodo(), v));
        // This comparison keeps the totals that Linhas removes, while the next one checks the
        // lines against the window's own filters. Together they cover both the totals and the
        // selection.
        EXPECT_EQ(a.json, QJsonDocument(JsonAnalitico(mesmoFiltro)).toJson());
        EXPECT_EQ(a.linhas, PelosFiltrosDaJanela(v));
        EXPECT_FALSE(a.linhas.isEmpty());
        EXPECT_TRUE(Contem(a.textos, QStringLiteral("< Todas >")));
    }
    // The indexes follow the order of the loop above: species, product, bracket.
    EXPECT_TRUE(Contem(passos[0].detalhe.textos, QStringLiteral("Abate: ") + DadosDetalhe::Descricao(passos[0].vinculo)));
    EXPECT_TRUE(Contem(passos[1].detalhe.textos, QStringLiteral("Compras: ") + DadosDetalhe::Descricao(passos[1].vinculo)));
    EXPECT_TRUE(Contem(passos[2].detalhe.textos, QStringLiteral("Prazo: ") + DadosDetalhe::Descricao(passos[2].vinculo)));
    EXPECT_TRUE(Contem(passos[0].analitico.textos,
                       passos[0].vinculo.DescricaoGenero + QStringLiteral(" (") + passos[0].vinculo.TipoSexo + ")"));
    EXPECT_TRUE(Contem(passos[1].analitico.textos,
                       passos[1].vinculo.CodigoProduto + QStringLiteral(" - ") + passos[1].vinculo.DescricaoProduto));
    EXPECT_TRUE(Contem(passos[2].analitico.textos, QStringLiteral("Prazo:")));
    EXPECT_FALSE(Contem(passos[0].analitico.textos, QStringLiteral("Prazo:")));
    // The window's own filters are untouched; every preview is gone.
    EXPECT_EQ(j.NumEdit3->Value(), 0);
    EXPECT_EQ(j.NumEditprod->Value(), 0);
    EXPECT_EQ(j.EstiloRelatorio(), Janela::kEstiloSintetico);
    // Looks for any preview left among the window's children, so one that was merely hidden would
    // fail as well.
    EXPECT_EQ(j.findChild<TF_Preview*>(), nullptr);
}

TEST_F(DetalheJanela, TabArrowsAndEnterOpenTheChosenLineInTheActiveLanguage)
{
    Janela& j = Abrir();
    // Set before the preview opens, so that its tips and the drilled page's texts are produced in
    // this language.
    DataModule_Library->siLangDispatcher_Main->setActiveLanguage(3);
    Aberto detalhe;
    Aberto analitico;
    VinculoAnalitico escolhido;
    QString dica;
    QString dicaDetalhe;
    bool tabelaDoZoom = false;
    QuandoAbrir resumo([&] { return PreviewAberto(j); }, [&](TF_Preview& preview) {
        trep::Viewer& viewer = *preview.ppViewer1;
        dica = viewer.linkToolTip();
        // The walk depends on where focus starts: from this field one Tab enters the page and
        // chooses its first link.
        ASSERT_EQ(QApplication::focusWidget(), preview.NumEdit1);
        QTest::keyClick(preview.NumEdit1, Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), &viewer);
        EXPECT_EQ(viewer.currentLink(), 0);
        const int produto = PrimeiroDoTipo(viewer, Tipo::Produto);
        // The slaughter lines come before the purchases, so at least one Down is needed; at 0 the
        // arrow keys would not be tested at all.
        ASSERT_GT(produto, 0);
        for (int i = 0; i < produto; ++i)
            QTest::keyClick(&viewer, Qt::Key_Down);
        EXPECT_EQ(viewer.currentLink(), produto);
        // The arrow keys must also scroll, so the chosen link has to lie wholly inside the visible
        // part of the page.
        EXPECT_TRUE(viewer.viewport()->rect().contains(viewer.linkRect(produto)));
        escolhido = viewer.linkTarget(produto).value<VinculoAnalitico>();
        Retrato(preview, QStringLiteral("drill_summary_keyboard"));
        QuandoAbrir pagina([&] { return PreviewAberto(j, &preview); }, [&](TF_Preview& p) {
            trep::Viewer& v = *p.ppViewer1;
            detalhe.abriu = true;
            detalhe.textos = TextosDeTodasAsPaginas(*v.document());
            dicaDetalhe = v.linkToolTip();
            Retrato(p, QStringLiteral("drill_page_product"));
            // From the zoom list, Tab reaches the page's one link; Enter opens it.
            QTest::keyClick(p.NumEdit1, Qt::Key_Tab);
            EXPECT_EQ(QApplication::focusWidget(), &v);
            EXPECT_EQ(v.currentLink(), 0);
            analitico = Detalhar(p, [&] { QTest::keyClick(&v, Qt::Key_Return); },
                                 QStringLiteral("drill_analytical_product"));
        });
        // Blocks until the drilled page has closed, so the checks below see the summary as the
        // user finds it on coming back.
        QTest::keyClick(&viewer, Qt::Key_Return);
        EXPECT_TRUE(pagina.abriu());
        // Back in the summary the keyboard is where it was; after the last
        // link Tab goes on to the zoom list.
        preview.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&preview));
        EXPECT_EQ(preview.focusWidget(), &viewer);
        EXPECT_EQ(viewer.currentLink(), produto);
        // Sends one Tab more than there are links after the current one. With 10 links and the
        // current one at 4, that is 6: five reach link 9 and the sixth leaves the page. The target
        // is looked up each time because focus moves on the last press.
        for (int i = produto; i < viewer.linkCount(); ++i)
            QTest::keyClick(preview.focusWidget(), Qt::Key_Tab);
        tabelaDoZoom = preview.focusWidget() == preview.BriselComboBox1;
    });
    QTest::mouseClick(j.B_Visualiza, Qt::LeftButton);
    // Put back before the assertions, since a failed ASSERT leaves the test at once and the
    // language would stay changed for the tests that follow.
    DataModule_Library->siLangDispatcher_Main->setActiveLanguage(1);
    ASSERT_TRUE(resumo.abriu());
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    EXPECT_EQ(dica, QStringLiteral("Show the lines behind this figure"));
    EXPECT_EQ(dicaDetalhe, QStringLiteral("Open the Analytical report"));
    EXPECT_TRUE(Contem(detalhe.textos, QStringLiteral("Open the Analytical report")));
    EXPECT_EQ(escolhido.tipo, Tipo::Produto);
    ASSERT_TRUE(analitico.abriu);
    DadosAnalitico mesmoFiltro;
    mesmoFiltro.Executar(FiltrosDetalhe(Periodo(), escolhido));
    EXPECT_EQ(analitico.json, QJsonDocument(JsonAnalitico(mesmoFiltro)).toJson());
    EXPECT_EQ(analitico.linhas, PelosFiltrosDaJanela(escolhido));
    EXPECT_TRUE(tabelaDoZoom);
}

TEST_F(DetalheJanela, TheLinksTipShowsOverALineOfTheSummary)
{
    Janela& j = Abrir();
    QString texto;
    QuandoAbrir resumo([&] { return PreviewAberto(j); }, [&](TF_Preview& preview) {
        trep::Viewer& viewer = *preview.ppViewer1;
        const int link = PrimeiroDoTipo(viewer, Tipo::Prazo);
        ASSERT_GE(link, 0);
        viewer.setCurrentLink(link);
        const QPoint centro = viewer.linkRect(link).center();
        QTest::mouseMove(viewer.viewport(), centro);
        // The help event is sent directly instead of waiting for the hover delay. It needs both
        // positions: the one in the viewport decides which link is meant, the global one where the
        // tip is shown.
        QHelpEvent tip(QEvent::ToolTip, centro, viewer.viewport()->mapToGlobal(centro));
        QApplication::sendEvent(viewer.viewport(), &tip);
        // Read while the preview is still open, because the tip does not outlast it; a tip that is
        // not visible leaves nothing that could match the expected text.
        texto = QToolTip::isVisible() ? QToolTip::text() : QString();
        Retrato(preview, QStringLiteral("drill_summary_tooltip"));
    });
    QTest::mouseClick(j.B_Visualiza, Qt::LeftButton);
    ASSERT_TRUE(resumo.abriu());
    EXPECT_EQ(texto, QStringLiteral("Ver as linhas deste valor"));
}

} // namespace
