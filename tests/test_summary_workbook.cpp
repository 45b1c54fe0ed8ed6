// The whole summary report as a workbook: every block on its own sheet with
// typed cells, the report's number formats, frozen titles and fitting
// columns, read back with openpyxl (tests/tools/read_summary_workbook.py),
// from the writer itself, from rmbatch --xlsx and on a failing disk.
#include "main/TestMain.h"
#include "platform/app/FormatSettings.h"
#include "platform/db/Query.h"
#include "platform/report/DisplayMask.h"
#include "platform/xlsx/Workbook.h"
#include "reporting/DadosSintetico.h"
#include "reporting/PlanilhaResumo.h"
#include "reporting/PrazoPagamento.h"
#include "reporting/DadosAnalitico.h"
#include "reporting/RB_Analitico.h"
#include "reporting/ReportJson.h"
#include "support/CalcCsv.h"
#include "support/ProgramPlant.h"
#include "support/SummaryPlant.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <tuple>

#include <csignal>
#include <sys/resource.h>

namespace {

// Set up with the other namespace-scope objects, so the plant is registered before a test body
// runs. The rmbatch tests take their connection arguments from it, and the figures expected below
// rest on its planted rows.
testsupport::ProgramPlant& g_planta = testsupport::ProgramPlant::add(QStringLiteral("resumo"), testsupport::SummaryPlantRows());

// The same company and days that the rmbatch tests pass as --company 1 --from 01/03/2024 --to
// 31/03/2024. Change both together, since results computed in this process are compared with what
// rmbatch writes.
FiltrosRelatorio Marco2024()
{
    FiltrosRelatorio f;
    f.CodigoEmpresa = 1;
    f.DataInicial = QDate(2024, 3, 1);
    f.DataFinal = QDate(2024, 3, 31);
    return f;
}

// The summary of March 2024 with the brackets of the table (the defaults).
struct Sintetico {
    DadosSintetico dados;
    tdb::Query prazos;
    Sintetico()
    {
        // The brackets must be loaded before Executar, which receives them as an argument.
        CarregarPrazoPagamento(prazos);
        dados.Executar(Marco2024(), prazos);
    }
};

// Tests share the scratch directory, so each one uses file names of its own.
QString Caminho(const QString& nome) { return QDir(testmain::scratchDir()).filePath(nome); }

// What openpyxl reads from the file.
QJsonArray LerPlanilha(const QString& arquivo)
{
    QProcess leitor;
    // RM_PYTHON chooses the interpreter; the default path applies only while the variable is
    // unset.
    leitor.start(qEnvironmentVariable("RM_PYTHON", QStringLiteral("/usr/bin/python3")),
                 {QStringLiteral(RM_SOURCE_DIR "/tests/tools/read_summary_workbook.py"), arquivo});
    // False covers a script that never started as well as one still running after 60 seconds; a
    // nonzero exit code covers a script that ran and failed.
    if (!leitor.waitForFinished(60000) || leitor.exitCode() != 0) {
        // ASSERT macros need a function returning void, so the failure is recorded here and an
        // empty array goes back. Callers then stop at their check on the number of sheets.
        ADD_FAILURE() << "read_summary_workbook.py failed on " << arquivo.toStdString() << ": "
                      << leitor.readAllStandardError().toStdString();
        return {};
    }
    // Output that isn't valid JSON raises no failure here: it becomes an empty object and then an
    // empty array, which the callers' size checks catch.
    return QJsonDocument::fromJson(leitor.readAllStandardOutput()).object()["sheets"].toArray();
}

// One sheet's cells by (row, column).
class Folha {
public:
    explicit Folha(const QJsonObject& folha) : m_folha(folha)
    {
        // Rows and columns count from 0, so the report's heading is cell (0, 0), although the
        // freeze position is written in spreadsheet style, such as "C6".
        for (const QJsonValue& c : folha["cells"].toArray())
            m_celulas[{c["row"].toInt(), c["col"].toInt()}] = c.toObject();
    }
    QString nome() const { return m_folha["name"].toString(); }
    QString congelado() const { return m_folha["freeze"].toString(); }
    bool tem(int linha, int coluna) const { return m_celulas.count({linha, coluna}) > 0; }
    // A cell the file lacks comes back as an empty object, whose value reads as "" or 0. A
    // comparison with 0 alone therefore doesn't prove that the cell exists; check its type or call
    // tem() as well.
    QJsonObject celula(int linha, int coluna) const
    {
        const auto it = m_celulas.find({linha, coluna});
        return it == m_celulas.end() ? QJsonObject() : it->second;
    }
    QJsonValue valor(int linha, int coluna) const { return celula(linha, coluna)["value"]; }
    // The widths are keyed by the column number as text. A column without an entry reads as 0,
    // which fails the comparison with any non-empty title.
    double largura(int coluna) const { return m_folha["widths"].toObject()[QString::number(coluna)].toDouble(); }
    // The rows from the titles down, as the first column reads.
    int linhas() const
    {
        int n = 0;
        // Looks at the first two columns and stops at the first row where both are missing, so a
        // gap would end the count early. Totals rows count too: the "Abate" sheet's two kinds and
        // three totals give at least 5.
        while (tem(planilharesumo::kLinhaTitulos + 1 + n, 0) || tem(planilharesumo::kLinhaTitulos + 1 + n, 1))
            ++n;
        return n;
    }

private:
    QJsonObject m_folha;
    std::map<std::pair<int, int>, QJsonObject> m_celulas;
};

// The position in the vector is the sheet's column number; campo finds the value in the dataset by
// name, so the dataset's own field order doesn't matter.
struct ColunaEsperada {
    const char* titulo;
    const char* campo;
    const char* formato;  // nullptr: text
};

// Every data row of a dataset, typed, with its format, under the titles;
// returns the row after the last one checked.
int ConferirLinhas(const Folha& folha, const tdb::DataSet& ds, const std::vector<ColunaEsperada>& colunas,
                   const std::vector<int>& linhasDaPlanilha)
{
    // Row r of the dataset is expected on sheet row linhasDaPlanilha[r], which lets totals rows
    // stand between data rows.
    const int titulos = planilharesumo::kLinhaTitulos;
    for (size_t c = 0; c < colunas.size(); ++c) {
        EXPECT_EQ(folha.valor(titulos, int(c)).toString(), QString::fromUtf8(colunas[c].titulo)) << folha.nome().toStdString();
        EXPECT_TRUE(folha.celula(titulos, int(c))["bold"].toBool());
    }
    for (int r = 0; r < ds.rowCount(); ++r) {
        // at() throws when the dataset has more rows than the caller listed, so an unexpected
        // extra row fails the test instead of passing unseen.
        const int linha = linhasDaPlanilha.at(static_cast<size_t>(r));
        for (size_t c = 0; c < colunas.size(); ++c) {
            SCOPED_TRACE(folha.nome().toStdString() + " row " + std::to_string(linha) + " " + colunas[c].campo);
            const QVariant esperado = ds.value(r, ds.fieldIndex(QString::fromLatin1(colunas[c].campo)));
            const QJsonObject celula = folha.celula(linha, int(c));
            // Text must be stored as a string cell even when it could be read as a number, as a
            // product code might. The number checks below don't apply to it.
            if (!colunas[c].formato) {
                EXPECT_EQ(celula["type"].toString(), QStringLiteral("s"));
                EXPECT_EQ(celula["value"].toString(), esperado.toString());
                continue;
            }
            // The type comes first because a missing cell would read as 0 and could match an
            // expected zero.
            EXPECT_EQ(celula["type"].toString(), QStringLiteral("n"));
            EXPECT_DOUBLE_EQ(celula["value"].toDouble(), esperado.toDouble());
            EXPECT_EQ(celula["format"].toString(), QString::fromLatin1(colunas[c].formato));
            // Bold is kept for titles and totals, so a bold figure here means a totals row landed
            // where data should be.
            EXPECT_FALSE(celula["bold"].toBool());
        }
    }
    // Taken from the last listed row, not from the row count: {primeira, primeira + 1} gives
    // primeira + 2, where the purchases' "Total" is expected. With no rows it is the line just
    // under the titles.
    return linhasDaPlanilha.empty() ? titulos + 1 : linhasDaPlanilha.back() + 1;
}

// Labels are in the first column and their values in the second, on rows 0 to 2. Every sheet
// carries the same block, so each one can be read on its own.
void ConferirCabecalho(const Folha& folha, const QString& periodo)
{
    EXPECT_EQ(folha.valor(0, 0).toString(), QStringLiteral("Reporting Matéria-Prima"));
    EXPECT_TRUE(folha.celula(0, 0)["bold"].toBool());
    EXPECT_EQ(folha.valor(1, 0).toString(), QStringLiteral("Empresa:"));
    EXPECT_EQ(folha.valor(1, 1).toString(), QStringLiteral("1 - FRIGORIFICO UM LTDA"));
    EXPECT_EQ(folha.valor(2, 0).toString(), QStringLiteral("Período:"));
    EXPECT_EQ(folha.valor(2, 1).toString(), periodo);
}

// Every column is at least as wide as its title and every value as shown.
void ConferirLarguras(const Folha& folha, int colunas)
{
    // Numbers are measured as text, so they are rendered with the separators of this process's
    // format settings.
    const tapp::FormatSettings& fs = tapp::FormatSettings::process();
    for (int c = 0; c < colunas; ++c) {
        double maior = 0;
        // Starts on the title row itself and includes the last counted row, because linhas()
        // counts only the rows below the titles.
        for (int linha = planilharesumo::kLinhaTitulos; linha <= planilharesumo::kLinhaTitulos + folha.linhas(); ++linha) {
            const QJsonObject celula = folha.celula(linha, c);
            if (celula.isEmpty())
                continue;
            QString texto = celula["value"].toVariant().toString();
            if (celula["type"].toString() == QStringLiteral("n")) {
                // Only the section before the first ';' is kept and turned back into a report
                // mask: "#,##0.00;-#,##0.00" becomes "#,##0.00" and then "#,0.00". The empty
                // section for zero is dropped with the rest, so a zero that shows blank is still
                // measured as a number.
                QString mascara = celula["format"].toString().split(';').first();
                mascara.replace(QStringLiteral("#,##0"), QStringLiteral("#,0"));
                texto = trep::formatMask(mascara, celula["value"].toDouble(), fs);
            }
            maior = std::max(maior, double(texto.size()));
        }
        EXPECT_GE(folha.largura(c), maior) << folha.nome().toStdString() << " column " << c;
    }
}

// In a spreadsheet format the sections stand for positive, negative and zero. With two sections a
// zero uses the first and shows as 0; the purchases add a final ';', whose empty third section
// shows a zero as blank.
const char* const kInteiro = "#,##0;-#,##0";
const char* const kPeso = "#,##0.000;-#,##0.000";
const char* const kValor = "#,##0.00;-#,##0.00";

TEST(PlanilhaResumo, EveryBlockIsASheetWithTypedCellsFrozenTitlesAndFittingColumns)
{
    Sintetico s;
    // The space and the "ç" are deliberate: the name has to survive both the writer and the
    // command line of the Python reader.
    const QString arquivo = Caminho(QStringLiteral("resumo março.xlsx"));
    planilharesumo::gravar(s.dados, arquivo);
    const QJsonArray folhas = LerPlanilha(arquivo);
    // Fatal, because the sheets are taken by position, 0 to 3, below.
    ASSERT_EQ(folhas.size(), 4);
    const QString periodo = QStringLiteral("01/03/2024 a 31/03/2024");
    const int primeira = planilharesumo::kLinhaTitulos + 1;

    // Slaughter: the females' kind, their totals, the males' kind, their
    // totals, then "Bovinos".
    const Folha abate(folhas.at(0).toObject());
    EXPECT_EQ(abate.nome(), QStringLiteral("Abate"));
    // The freeze position names the first cell that scrolls: with "C6", rows 1 to 5 and columns A
    // and B stay in view.
    EXPECT_EQ(abate.congelado(), QStringLiteral("C6"));
    ConferirCabecalho(abate, periodo);
    // Two rows are required because two sheet rows are listed for them in the next call.
    ASSERT_EQ(s.dados.Q_Abate.rowCount(), 2);
    // The data rows aren't adjacent: cows are on primeira, the females' totals on primeira + 1 and
    // oxen on primeira + 2. The returned row is therefore ignored here and the totals are checked
    // by explicit position.
    ConferirLinhas(abate, s.dados.Q_Abate,
                   {{"Sexo", "TIPO_SEXO", nullptr}, {"Espécie", "DESCRICAO_GENERO", nullptr}, {"Cabeças", "CABECAS", kInteiro},
                    {"Peso Vivo", "PESO_VIVO", kPeso}, {"Peso Morto", "PESO_MORTO", kPeso},
                    {"Quebra / Rend.", "QUEBRA_RENDIMENTO", kPeso}, {"Kg / Cabeça", "PESO_CABECA", kPeso},
                    {"@ / Cabeça", "ARROBA_CABECA", kValor}, {"Valor Compra Total", "VALOR_TOTAL", kValor},
                    {"Valor Compra / Cab", "VALOR_CABECA", kValor}, {"Valor Compra / @", "VALOR_ARROBA", kValor},
                    {"Valor Compra / KG", "VALOR_PESO", kValor}},
                   {primeira, primeira + 2});
    EXPECT_EQ(abate.valor(primeira, 1).toString(), QStringLiteral("VACA"));
    EXPECT_EQ(abate.valor(primeira + 2, 1).toString(), QStringLiteral("BOI"));
    // The last line is the sum of the two before it: 5 + 10 = 15 head, 1200 + 3000 = 4200 kg dead
    // weight and 20000 + 60000 = 80000 in value.
    const struct {
        int linha;
        const char* legenda;
        double cabecas, pesoMorto, valor;
    } totais[] = {{primeira + 1, "Total FÊMEAS", 5, 1200, 20000},
                  {primeira + 3, "Total MACHOS", 10, 3000, 60000},
                  {primeira + 4, "Bovinos", 15, 4200, 80000}};
    for (const auto& t : totais) {
        SCOPED_TRACE(t.legenda);
        EXPECT_EQ(abate.valor(t.linha, 0).toString(), QString::fromUtf8(t.legenda));
        EXPECT_EQ(abate.valor(t.linha, 2).toDouble(), t.cabecas);
        EXPECT_EQ(abate.valor(t.linha, 4).toDouble(), t.pesoMorto);
        EXPECT_EQ(abate.valor(t.linha, 8).toDouble(), t.valor);
        EXPECT_TRUE(abate.celula(t.linha, 8)["bold"].toBool());
        EXPECT_EQ(abate.celula(t.linha, 8)["format"].toString(), QString::fromLatin1(kValor));
        // Ratios are not summed.
        EXPECT_FALSE(abate.tem(t.linha, 10));
    }
    ConferirLarguras(abate, 12);

    // Purchases: zeros stay numbers but show blank, as printed.
    const Folha compras(folhas.at(1).toObject());
    EXPECT_EQ(compras.nome(), QStringLiteral("Compras"));
    EXPECT_EQ(compras.congelado(), QStringLiteral("C6"));
    ConferirCabecalho(compras, periodo);
    // The formats end in ';' here, unlike the other sheets, while the cell type must still be a
    // number. That keeps the zeros usable in formulas although they show blank.
    const int depois = ConferirLinhas(compras, s.dados.Q_Compras,
                                      {{"Produto", "CODIGO_PRODUTO", nullptr}, {"Descrição", "DESCRICAO_PRODUTO", nullptr},
                                       {"Quantidade", "QTDE_NOTA", "#,##0;-#,##0;"}, {"Peso", "PESO_NOTA", "#,##0.000;-#,##0.000;"},
                                       {"Valor Total", "VALOR_NOTA", "#,##0.00;-#,##0.00;"}},
                                      {primeira, primeira + 1});
    EXPECT_EQ(compras.valor(primeira + 1, 1).toString(), QStringLiteral("SEBO BOVINO"));
    // A missing cell would read as 0 as well; ConferirLinhas has already established that this one
    // is present and numeric.
    EXPECT_EQ(compras.valor(primeira, 4).toDouble(), 0.0);
    EXPECT_EQ(compras.valor(depois, 0).toString(), QStringLiteral("Total"));
    EXPECT_EQ(compras.valor(depois, 4).toDouble(), 2500);
    ConferirLarguras(compras, 5);

    const Folha valores(folhas.at(2).toObject());
    EXPECT_EQ(valores.nome(), QStringLiteral("Valores por Prazo"));
    EXPECT_EQ(valores.congelado(), QStringLiteral("B6"));
    ConferirCabecalho(valores, periodo);
    // The rows follow one another without subtotals, so the list is built from the dataset's own
    // row count and the total comes right after the last one.
    std::vector<int> linhasValores;
    for (int r = 0; r < s.dados.Q_ValorPorPrazo.rowCount(); ++r)
        linhasValores.push_back(primeira + r);
    const int totalValores = ConferirLinhas(valores, s.dados.Q_ValorPorPrazo,
                                            {{"Prazo (dias)", "PRAZO_MEDIO", kInteiro}, {"Abate", "VALOR_ABATE", kValor},
                                             {"Compra", "VALOR_COMPRA", kValor}, {"Total", "VALOR_RESUMO", kValor}},
                                            linhasValores);
    // Slaughter and purchases together, 80000 + 2500 = 82500. The sheet by payment bracket must
    // reach the same total below, since both split the same values.
    EXPECT_EQ(valores.valor(totalValores, 3).toDouble(), 80000 + 2500);

    const Folha resumo(folhas.at(3).toObject());
    EXPECT_EQ(resumo.nome(), QStringLiteral("Resumo por Prazo de Pagamento"));
    EXPECT_EQ(resumo.congelado(), QStringLiteral("B6"));
    ConferirCabecalho(resumo, periodo);
    // Five brackets for the five sheet rows listed below; the totals row follows them.
    ASSERT_EQ(s.dados.Q_ResumoPorPrazoPagamento.rowCount(), 5);
    const int totalResumo = ConferirLinhas(
        resumo, s.dados.Q_ResumoPorPrazoPagamento,
        {{"Prazo Pagamento", "DESCRICAO", nullptr}, {"Abate Valor", "VALOR_ABATE", kValor}, {"Abate %", "PERCENTUAL_ABATE", kInteiro},
         {"Compra Valor", "VALOR_COMPRA", kValor}, {"Compra %", "PERCENTUAL_COMPRA", kInteiro},
         {"Total Valor", "VALOR_RESUMO", kValor}, {"Total %", "PERCENTUAL_RESUMO", kInteiro}},
        {primeira, primeira + 1, primeira + 2, primeira + 3, primeira + 4});
    EXPECT_EQ(resumo.valor(totalResumo, 0).toString(), QStringLiteral("Total"));
    EXPECT_EQ(resumo.valor(totalResumo, 2).toDouble(), 100);
    EXPECT_EQ(resumo.valor(totalResumo, 5).toDouble(), 82500);
    ConferirLarguras(resumo, 7);
}

TEST(PlanilhaResumo, ReportMasksBecomeSpreadsheetFormats)
{
    // "#,0" becomes "#,##0" with the decimals kept, and blank-when-zero adds a final ';' for an
    // empty zero section. The last case has no negative section of its own, so one is built:
    // "#,0.00" gives "#,##0.00;-#,##0.00;".
    const struct {
        const char* mascara;
        bool brancoQuandoZero;
        const char* formato;
    } casos[] = {
        {"#,0.00;-#,0.00", false, "#,##0.00;-#,##0.00"},
        {"#,0;-#,0", false, "#,##0;-#,##0"},
        {"#,0.000;-#,0.000", true, "#,##0.000;-#,##0.000;"},
        {"#,0.00", true, "#,##0.00;-#,##0.00;"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(planilharesumo::formatoNumerico(QString::fromLatin1(c.mascara), c.brancoQuandoZero),
                  QString::fromLatin1(c.formato))
            << c.mascara;
}

TEST(PlanilhaResumo, AFailedSaveLeavesTheOldFileAndNamesTheFile)
{
    Sintetico s;
    const QString arquivo = Caminho(QStringLiteral("antigo.xlsx"));
    {
        // The inner scope closes the file, so the old content is on disk before the limit is set
        // and before gravar touches the same path.
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("conteudo antigo");
    }
    // Files may grow to 1 kB only, as on a full disk: writing the new
    // workbook fails part way.
    std::signal(SIGXFSZ, SIG_IGN);
    // With SIGXFSZ ignored, a write past the limit returns an error instead of ending the process,
    // which gives the writer the chance to throw.
    rlimit antes{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &antes), 0);
    rlimit pequeno = antes;
    // Only the soft limit is lowered. The hard limit stays as it was, so the process may raise the
    // soft one again afterwards without privileges.
    pequeno.rlim_cur = 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &pequeno), 0);
    QString erro;
    try {
        planilharesumo::gravar(s.dados, arquivo);
    } catch (const txlsx::Error& e) {
        // If gravar doesn't throw, erro stays empty and the check for the file name fails, so a
        // save that wrongly succeeds is noticed too.
        erro = e.message();
    }
    // Restored before the expectations, because the limit holds for the whole process and would
    // also cut short other files it writes.
    setrlimit(RLIMIT_FSIZE, &antes);
    EXPECT_TRUE(erro.contains(arquivo)) << erro.toStdString();
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The whole content is compared, so a target that was truncated or partly overwritten before
    // the failure would show up.
    EXPECT_EQ(f.readAll(), QByteArray("conteudo antigo"));
}

// ---- rmbatch ------------------------------------------------------------------

struct ResultadoBatch {
    // Stays -1 when the run doesn't finish, which can't be mistaken for the exit codes 0 and 1
    // that the tests expect.
    int codigo = -1;
    QString erros;
};

ResultadoBatch Batch(const QStringList& argumentos)
{
    QProcess p;
    p.start(QStringLiteral(RM_BINARY_DIR "/host/rmbatch"), argumentos);
    ResultadoBatch r;
    // Also false when the program can't be started. On a timeout the QProcess destructor kills the
    // child as this function returns, so no rmbatch is left running into the next test.
    if (!p.waitForFinished(120000)) {
        ADD_FAILURE() << "rmbatch did not finish";
        return r;
    }
    r.codigo = p.exitCode();
    r.erros = QString::fromUtf8(p.readAllStandardError());
    return r;
}

TEST(RmBatchWorkbook, SummaryXlsxIsTheWholeWorkbookTheWindowWrites)
{
    // The reference workbook is written in this process from the same plant and period, so a
    // difference can only come from the path through rmbatch.
    Sintetico s;
    const QString direto = Caminho(QStringLiteral("direto.xlsx"));
    planilharesumo::gravar(s.dados, direto);
    const QString doBatch = Caminho(QStringLiteral("batch.xlsx"));
    const ResultadoBatch r = Batch(g_planta.plant().connectionArgs()
                                   + QStringList{"--company", "1", "--from", "01/03/2024", "--to", "31/03/2024", "--mode",
                                                 "summary", "--xlsx", doBatch});
    ASSERT_EQ(r.codigo, 0) << r.erros.toStdString();
    const QJsonArray lido = LerPlanilha(doBatch);
    // Checked before the comparison, since two failed reads would both give empty arrays and
    // compare equal.
    ASSERT_EQ(lido.size(), 4);
    // Compares what the reader extracts, not the bytes of the two files, so packaging details of
    // the xlsx don't matter.
    EXPECT_EQ(lido, LerPlanilha(direto));
}

TEST(RmBatchWorkbook, ChartsNeedTheSummarysPdf)
{
    const QStringList periodo{"--company", "1", "--from", "01/03/2024", "--to", "31/03/2024"};
    // The first case leaves out --pdf; the second has it but asks for the analytical report.
    // Either one must be refused.
    const struct {
        const char* caso;
        QStringList extra;
    } casos[] = {
        {"without --pdf", {"--charts", "--xlsx", Caminho(QStringLiteral("x.xlsx"))}},
        {"analytical", {"--charts", "--mode", "analytical", "--pdf", Caminho(QStringLiteral("x.pdf"))}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        const ResultadoBatch r = Batch(g_planta.plant().connectionArgs() + periodo + c.extra);
        // Exactly 1 is expected, and the message must name the option, so a run that hung (-1) or
        // failed for another reason doesn't pass as a refusal.
        EXPECT_EQ(r.codigo, 1);
        EXPECT_TRUE(r.erros.contains(QStringLiteral("--charts"))) << r.erros.toStdString();
    }
}


// ---- The workbooks in a spreadsheet program --------------------------------------

QJsonObject LerJson(const QString& arquivo)
{
    QFile f(arquivo);
    // Not fatal: a file that can't be opened is reported and gives an empty object, so the lookups
    // that follow find empty arrays.
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << arquivo.toStdString();
    return QJsonDocument::fromJson(f.readAll()).object();
}

// A cell as Calc shows it against the JSON value of its field: numbers as the
// value rounded to the digits shown (general format), dates in the day's
// format with the time of day only where the column has one, texts as they
// stand. A null number shows 0, a null text nothing.
// A cell as Calc shows it under pt-BR: a null as an empty cell, a number
// through its field's display mask (the general format without one), a date
// with its time of day only when it has one.
void EsperarCelula(const QString& mostrado, const QJsonValue& valor, tdb::FieldType tipo, const QString& mascara)
{
    // A null shows as an empty cell whatever its type, numbers included. A field absent from the
    // JSON is undefined, not null, so it goes on to be compared as 0 or as empty text.
    if (valor.isNull()) {
        EXPECT_EQ(mostrado, QString());
        return;
    }
    switch (tipo) {
    case tdb::FieldType::Float:
    case tdb::FieldType::Integer: {
        // With a mask the shown text must match exactly; only numbers without one are compared
        // with a tolerance.
        if (!mascara.isEmpty()) {
            EXPECT_EQ(mostrado, trep::formatMask(mascara, valor.toDouble()));
            break;
        }
        bool ok = false;
        const double lido = QString(mostrado).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
        ASSERT_TRUE(ok) << mostrado.toStdString();
        const int virgula = mostrado.indexOf(QLatin1Char(','));
        // The digits shown set the tolerance, half a unit of the last one. "12,35" has 2, so
        // 12.3456 passes: it is 0.0044 away and 0.005 is allowed. Without a comma the limit is
        // 0.5. The factor 1 + 1e-9 absorbs binary rounding on exact halves.
        const int casas = virgula < 0 ? 0 : int(mostrado.size()) - virgula - 1;
        const double esperado = valor.toDouble();
        EXPECT_LE(std::fabs(lido - esperado), 0.5 * std::pow(10.0, -casas) * (1 + 1e-9))
            << mostrado.toStdString() << " for " << esperado;
        break;
    }
    case tdb::FieldType::DateTime: {
        const QDateTime data = QDateTime::fromString(valor.toString(), Qt::ISODate);
        // Midnight counts as no time of day: 2024-03-05T00:00:00 must show as 05/03/2024, and
        // 2024-03-05T14:30:00 as 05/03/2024 14:30:00.
        const bool soData = data.time() == QTime(0, 0);
        EXPECT_EQ(mostrado, data.toString(soData ? QStringLiteral("dd/MM/yyyy") : QStringLiteral("dd/MM/yyyy HH:mm:ss")));
        break;
    }
    default:
        EXPECT_EQ(mostrado, valor.toVariant().toString());
    }
}

// rmbatch writes the workbook and the JSON of one run; a Brazilian clerk
// opens the workbook in LibreOffice Calc. The analytical lines read there as
// the report prints them: the report's columns first under its captions,
// every figure through its column's mask, dates as dates, empty cells where
// the run has no value; the summary's sheets all open. Calc starts once for
// both files.
TEST(CalcWorkbook, TheAnalyticalAndSummaryWorkbooksOpenInCalcAsTheirRunsJson)
{
    const QStringList periodo{"--company", "1", "--from", "01/03/2024", "--to", "31/03/2024"};
    const QString analitico = Caminho(QStringLiteral("calc analitico.xlsx"));
    const QString resumo = Caminho(QStringLiteral("calc resumo.xlsx"));
    const QString jsonAnalitico = Caminho(QStringLiteral("calc analitico.json"));
    const QString jsonResumo = Caminho(QStringLiteral("calc resumo.json"));
    // The workbook and the JSON come from one rmbatch run per mode, so the cells are compared with
    // the values of that same run.
    for (const auto& [modo, planilha, json] : {std::tuple{"analytical", analitico, jsonAnalitico},
                                               std::tuple{"summary", resumo, jsonResumo}}) {
        const ResultadoBatch r = Batch(g_planta.plant().connectionArgs() + periodo
                                       + QStringList{"--mode", modo, "--xlsx", planilha, "--json", json});
        ASSERT_EQ(r.codigo, 0) << r.erros.toStdString();
    }
    const QJsonArray linhas = LerJson(jsonAnalitico)["Q_Analitico"].toArray();
    // Makes sure there are lines to compare; the loop over the rows would otherwise pass without
    // checking anything.
    ASSERT_GT(linhas.size(), 3);

    // The fields in the workbook's order, with their types and labels.
    DadosAnalitico dados;
    // The JSON gives only the values, so the report is also run here for its field types, masks,
    // labels and column order. RotularCampos has to come before those labels are read.
    dados.Executar(Marco2024());
    RB_Analitico::RotularCampos(dados.Q_Analitico);
    const tdb::DataSet& campos = dados.Q_Analitico;
    ASSERT_EQ(campos.rowCount(), linhas.size());

    const testsupport::CalcWorkbooks lidos =
        testsupport::openInCalc({analitico, resumo}, Caminho(QStringLiteral("calc")), QStringLiteral("pt-BR"));
    ASSERT_EQ(lidos.count(analitico), 1u);
    const auto& folhas = lidos.at(analitico);
    QStringList nomes;
    for (const auto& [nome, folha] : folhas)
        nomes << nome;
    EXPECT_EQ(nomes, (QStringList{"Planilha2", "Relatório"}));
    ASSERT_EQ(folhas.count(QStringLiteral("Relatório")), 1u);
    const testsupport::CalcSheet& folha = folhas.at(QStringLiteral("Relatório"));
    // One row more than the JSON has lines: row 0 holds the titles, so JSON line r is sheet row r
    // + 1.
    ASSERT_EQ(folha.size(), size_t(linhas.size()) + 1);

    // Every field under a label a clerk reads, the report's columns first in
    // the order the report prints them.
    const std::vector<int> ordem = campos.displayOrder();
    ASSERT_EQ(int(ordem.size()), campos.fieldCount());
    QStringList titulos;
    for (int c : ordem)
        titulos << campos.field(c).displayName();
    EXPECT_EQ(folha[0], titulos);
    const QStringList colunasDoRelatorio{"Data", "Fornecedor", "Fornecedor (Nome)", "Município", "UF", "Rastr.",
                                         "Qtde", "Peso", "Descrição", "Preço", "Prazo", "@ / Cab", "Valor", "ICMS",
                                         "Km", "Vlr Frete", "Assessor", "Comissão", "Custo Total", "Cabeça", "@", "KG"};
    EXPECT_EQ(titulos.mid(0, colunasDoRelatorio.size()), colunasDoRelatorio);
    // A display name equal to the field's own name is taken to mean that nobody labelled it.
    for (int c = 0; c < campos.fieldCount(); ++c)
        EXPECT_NE(campos.field(c).displayName(), campos.fieldDef(c).name) << "a field without a label";
    QStringList unicos = titulos;
    unicos.removeDuplicates();
    EXPECT_EQ(unicos.size(), titulos.size()) << "two columns under one title";
    for (int r = 0; r < linhas.size(); ++r) {
        const QJsonObject linha = linhas.at(r).toObject();
        // Fatal, because the cells of the row are then read by position with at().
        ASSERT_EQ(folha[size_t(r) + 1].size(), campos.fieldCount());
        for (size_t i = 0; i < ordem.size(); ++i) {
            const int c = ordem[i];
            SCOPED_TRACE(testing::Message() << "row " << r << " " << campos.fieldDef(c).name.toStdString());
            // The JSON keys are in upper case, whatever the case of the field's name.
            EsperarCelula(folha[size_t(r) + 1].at(int(i)), linha.value(campos.fieldDef(c).name.toUpper()),
                          campos.fieldDef(c).type, campos.displayFormat(c));
        }
    }

    // openpyxl reads the same workbook: every column at least as wide as the
    // widest text Calc shows in it, so nothing shows as "###".
    QProcess leitor;
    leitor.start(qEnvironmentVariable("RM_PYTHON", QStringLiteral("/usr/bin/python3")),
                 {QStringLiteral(RM_SOURCE_DIR "/tests/tools/xlsx_dump.py"), analitico});
    ASSERT_TRUE(leitor.waitForFinished(60000) && leitor.exitCode() == 0) << leitor.readAllStandardError().toStdString();
    const QJsonArray planilhas = QJsonDocument::fromJson(leitor.readAllStandardOutput()).object()["sheets"].toArray();
    // This reader lists the sheets in workbook order, so the report is at 0 and "Planilha2" at 1,
    // while the sheets read through Calc came sorted by name.
    ASSERT_EQ(planilhas.size(), 2);
    EXPECT_EQ(planilhas.at(1)["name"].toString(), QStringLiteral("Planilha2"));
    std::map<int, double> larguras;
    for (const QJsonValue& c : planilhas.at(0)["cols"].toArray())
        larguras[c["col"].toInt()] = c["wch"].toDouble();
    // Here c is a column of the sheet, not a field number: titles, cells and widths are all taken
    // by position.
    for (int c = 0; c < campos.fieldCount(); ++c) {
        SCOPED_TRACE(titulos.at(c).toStdString());
        // The title row is part of folha, so titles count towards the widest text; a row too short
        // to have this column counts as empty.
        qsizetype maior = 0;
        for (const QStringList& linha : folha)
            maior = std::max(maior, linha.value(c).size());
        ASSERT_EQ(larguras.count(c), 1u);
        EXPECT_GE(larguras.at(c), double(maior));
    }

    // The summary's sheets, every one with its rows.
    ASSERT_EQ(lidos.count(resumo), 1u);
    const QJsonObject jsonDoResumo = LerJson(jsonResumo);
    QStringList folhasResumo;
    for (const auto& [nome, folha] : lidos.at(resumo)) {
        // The names arrive in alphabetical order, so "Resumo por Prazo de Pagamento" stands before
        // "Valores por Prazo", the reverse of their order in the workbook.
        folhasResumo << nome;
        EXPECT_GT(folha.size(), 2u) << nome.toStdString();
    }
    EXPECT_EQ(folhasResumo, (QStringList{"Abate", "Compras", "Resumo por Prazo de Pagamento", "Valores por Prazo"}));
    // Each slaughter line of the run shows its kind in the "Abate" sheet.
    const testsupport::CalcSheet& abate = lidos.at(resumo).at(QStringLiteral("Abate"));
    for (const QJsonValue& l : jsonDoResumo["Q_Abate"].toArray()) {
        const QString genero = l["DESCRICAO_GENERO"].toString();
        // The kind must fill a whole cell, in whichever column; a longer text that merely contains
        // it doesn't count.
        const bool achou = std::any_of(abate.begin(), abate.end(), [&](const QStringList& linha) { return linha.contains(genero); });
        EXPECT_TRUE(achou) << genero.toStdString();
    }
}

} // namespace
