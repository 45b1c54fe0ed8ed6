// The report exports: workbooks read back with openpyxl (tests/tools/xlsx_dump.py)
// and PDF files with poppler, the export window driven through its
// buttons, every question and message answered by script, and no program ever
// launched to open a file.
#include "forms/C_Print_Form5.h"
#include "forms/ExportacaoRelatorio.h"
#include "forms/SpeedButton.h"
#include "forms/U_RelatorioExportar.h"
#include "main/TestMain.h"
#include "platform/app/Application.h"
#include "platform/app/Dialogs.h"
#include "platform/app/FormatSettings.h"
#include "platform/db/DataSet.h"
#include "platform/db/Query.h"
#include "platform/report/MemoryPipeline.h"
#include "platform/report/Report.h"
#include "support/TestDatabase.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <deque>
#include <map>

// Runs the workbook and PDF exports from start to finish and checks what they leave behind. A test
// fills a dataset or report, creates a Roteiro with the answers, calls an export method or clicks
// a button, then compares the messages, the file read back and the folder's entries. Dialog
// history, the spreadsheet opener and F_Print_Form5 are global state, so Roteiro and AbridorFalso
// must be in place before the export starts. PrintTo stays in the global namespace, where gtest
// finds it for QJsonValue; it wraps the value in an array because a JSON document needs one, so
// 7.0 prints as [7].
inline void PrintTo(const QJsonValue& v, std::ostream* os)
{
    *os << QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact).toStdString();
}

namespace {

// These texts are compared whole with what the dialogs were given, so the blank before \r\n counts
// as much as the words.
const QString kSobrescrever =
    QStringLiteral("O Arquivo informado já existe. \r\nDeseja sobrescrever o arquivo existente?");
const QString kExportado = QStringLiteral("Relatório exportado com sucesso");
const QString kConcluido = QStringLiteral("Exportação concluída! \r\nDeseja visualizar a planilha?");
const QString kErroGerar = QStringLiteral(
    "Erro ao Gerar Arquivo! Por favor verifique se esta instalado o programa: Office ou OpenOffice.");
const QString kNaoAbriu = QStringLiteral(
    "Não foi possível iniciar o Microsoft Excel ou o OpenOffice.\r\nVerifique se algum destes softwares estão "
    "instalado!");
const QString kSemCaminho =
    QStringLiteral("Não foi informado o caminho para salvar o arquivo. Por favor, verifique!");

// ---- Reading files back ----------------------------------------------------

struct Celula {
    QString tipo;  // "s" text, "n" number, "d" date-formatted number, "none" no cell
    // A "d" cell carries its date as ISO text, such as "2026-12-14T10:30:15", and an "n" cell a
    // JSON number. A cell that was not found holds null.
    QJsonValue valor;
    QString formato;  // the number format of a "d" cell
};

// One sheet as the dump script lists it. Rows and columns count from zero, so the titles are in
// row 0 and the first record in row 1.
struct Planilha {
    QString nome;
    // Holds just the cells the dump lists. Tests compare its size with the number of expected
    // cells, which also catches a cell written where none belongs.
    std::map<std::pair<int, int>, Celula> celulas;  // (row, column)
    std::map<int, double> larguras;                 // column -> characters
    // Looks up with find, because operator[] would insert the missing cell and change the size the
    // tests count. It returns a copy so that an absent position can give a made-up cell of type
    // "none" with a null value and no format.
    Celula em(int linha, int coluna) const
    {
        const auto achada = celulas.find({linha, coluna});
        return achada == celulas.end() ? Celula{QStringLiteral("none"), {}} : achada->second;
    }
};

// Runs the dump script in a child process and turns its JSON into sheets, in the order of the
// script's list. A failure is recorded without ending the test and gives an empty list, so callers
// must assert the number of sheets before they index one.
std::vector<Planilha> lerPlanilhas(const QString& arquivo)
{
    QProcess leitor;
    // RM_PYTHON picks another interpreter, for a machine where openpyxl is installed for a
    // different Python.
    const QString python = qEnvironmentVariable("RM_PYTHON", QStringLiteral("/usr/bin/python3"));
    leitor.start(python, {QStringLiteral(RM_SOURCE_DIR "/tests/tools/xlsx_dump.py"), arquivo});
    // The wait is also false when the program could not start. The exit status is tested before
    // the exit code because the code means nothing after a crash.
    if (!leitor.waitForFinished(60000) || leitor.exitStatus() != QProcess::NormalExit || leitor.exitCode() != 0) {
        ADD_FAILURE() << "xlsx_dump.py failed on " << arquivo.toStdString() << " (" << python.toStdString()
                      << " with python3-openpyxl?): " << leitor.errorString().toStdString() << "\n"
                      << leitor.readAllStandardError().toStdString();
        return {};
    }
    std::vector<Planilha> planilhas;
    // Output that is not valid JSON parses to an empty object and so to no sheets. Nothing is
    // reported here in that case; the callers' checks on the sheet count fail instead.
    const QJsonObject raiz = QJsonDocument::fromJson(leitor.readAllStandardOutput()).object();
    for (const QJsonValue& p : raiz.value(QStringLiteral("sheets")).toArray()) {
        Planilha planilha;
        planilha.nome = p[QStringLiteral("name")].toString();
        for (const QJsonValue& c : p[QStringLiteral("cells")].toArray())
            planilha.celulas[{c[QStringLiteral("row")].toInt(), c[QStringLiteral("col")].toInt()}] =
                Celula{c[QStringLiteral("type")].toString(), c[QStringLiteral("value")],
                       c[QStringLiteral("format")].toString()};
        // A column the dump does not list gets no entry, which is why tests check count() before
        // they read a width with at().
        for (const QJsonValue& c : p[QStringLiteral("cols")].toArray())
            planilha.larguras[c[QStringLiteral("col")].toInt()] = c[QStringLiteral("wch")].toDouble();
        planilhas.push_back(std::move(planilha));
    }
    return planilhas;
}

QStringList nomes(const std::vector<Planilha>& planilhas)
{
    QStringList lista;
    for (const Planilha& p : planilhas)
        lista << p.nome;
    return lista;
}

// Returns the program's output, or a marker such as "<pdftotext failed>" when it cannot start,
// takes over 60 seconds or exits with an error. The marker does not contain the expected text, so
// the check on it fails and names the program.
QString executar(const QString& programa, const QStringList& argumentos)
{
    QProcess p;
    p.start(programa, argumentos);
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QStringLiteral("<%1 failed>").arg(programa);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The "-" argument sends the extracted text to standard output, where executar collects it,
// instead of to a file beside the PDF.
QString textoPdf(const QString& arquivo) { return executar(QStringLiteral("pdftotext"), {arquivo, QStringLiteral("-")}); }

// Finds the line that starts with the key and a colon, so "Pages" matches "Pages: 1" and not "Page
// size: ...". The rest of the line is trimmed, giving "1". A missing key or a failed pdfinfo gives
// a null string.
QString infoPdf(const QString& arquivo, const QString& chave)
{
    for (const QString& linha : executar(QStringLiteral("pdfinfo"), {arquivo}).split(QLatin1Char('\n')))
        if (linha.startsWith(chave + QLatin1Char(':')))
            return linha.mid(chave.size() + 1).trimmed();
    return QString();
}

// An unreadable file gives the same result as an empty one. The tests therefore put some content
// in the file first, so that a file lost on the way differs from the bytes kept before.
QByteArray bytes(const QString& arquivo)
{
    QFile f(arquivo);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// ---- Scripted user -----------------------------------------------------------

// Answers the dialogs in turn from a list (then OK) and keeps what was asked.
class Roteiro {
public:
    // The handler captures this, so the object must stay where it was built for as long as the
    // script is installed. Without answers, each dialog gets mbOK.
    explicit Roteiro(std::initializer_list<int> respostas = {})
        : m_respostas(respostas), m_script([this](const tapp::DialogRequest&) { return proxima(); })
    {
    }
    // The history belongs to the Dialogs singleton, not to this object. Loops that build a new
    // Roteiro for each case and then expect one message rely on the history starting again with
    // it.
    const std::vector<tapp::DialogRequest>& pedidos() const { return tapp::Dialogs::instance().history(); }
    // Leaves out the save-file and modal requests, which are in the history too. Use pedidos() to
    // check those.
    std::vector<tapp::DialogRequest> mensagens() const
    {
        std::vector<tapp::DialogRequest> lista;
        for (const tapp::DialogRequest& p : pedidos())
            if (p.kind == tapp::DialogRequest::Message)
                lista.push_back(p);
        return lista;
    }
    QStringList textos() const
    {
        QStringList lista;
        for (const tapp::DialogRequest& p : mensagens())
            lista << p.text;
        return lista;
    }

private:
    // Takes the next answer without looking at what is asked, so the list must follow the order of
    // the dialogs. With {mbYes}, the question about viewing gets Yes and a warning after it gets
    // OK.
    int proxima()
    {
        if (m_respostas.empty())
            return tapp::mbOK;
        const int resposta = m_respostas.front();
        m_respostas.pop_front();
        return resposta;
    }
    // Declared before m_script because members are destroyed in reverse: the handler goes first,
    // while the queue it reads still exists.
    std::deque<int> m_respostas;
    tapp::ScriptedDialogs m_script;
};

// Stands in for the desktop and the office suites: nothing is launched, every
// attempt is recorded.
class AbridorFalso {
public:
    // Copies the current opener before replacing its three functions, so that fakes can be nested:
    // one made inside a test covers the fixture's and gives it back. By default the desktop
    // refuses the file and no suite is installed, so nothing can take it.
    AbridorFalso(bool desktopAceita = false, QStringList instalados = {}, bool iniciaAceita = true)
        : m_anterior(exportacao::abridorPlanilha())
    {
        exportacao::AbridorPlanilha& abridor = exportacao::abridorPlanilha();
        // The address is recorded before the answer is given, so a refused attempt shows up in
        // desktop too.
        abridor.abrirNoDesktop = [this, desktopAceita](const QUrl& endereco) {
            desktop << endereco;
            return desktopAceita;
        };
        // Gives a made-up path such as "/opt/office/soffice" for a program in the list and an
        // empty string for one that is not. The list is captured by value because the
        // constructor's parameter is gone when the export calls this.
        abridor.localizarPrograma = [instalados](const QString& programa) {
            return instalados.contains(programa) ? QStringLiteral("/opt/office/") + programa : QString();
        };
        // Records the program and its arguments as one line joined by blanks, even when the start
        // is made to fail. Zero stands for a program that did not start, a non-zero number for one
        // that did.
        abridor.iniciarPrograma = [this, iniciaAceita](const QString& programa, const QStringList& argumentos) {
            iniciados << programa + QLatin1Char(' ') + argumentos.join(QLatin1Char(' '));
            return iniciaAceita ? qint64(4242) : qint64(0);
        };
    }
    // Restoring the opener here covers a test that ends early on a failed assertion, so the next
    // test does not call functions that point into a dead object.
    ~AbridorFalso() { exportacao::abridorPlanilha() = m_anterior; }
    // A copy would restore the opener a second time, and the installed functions would still
    // record into the first object.
    AbridorFalso(const AbridorFalso&) = delete;
    AbridorFalso& operator=(const AbridorFalso&) = delete;

    QList<QUrl> desktop;
    QStringList iniciados;

private:
    exportacao::AbridorPlanilha m_anterior;
};

// A fresh, empty folder per test, so any leftover of a write is seen.
class PastaTeste : public ::testing::Test {
protected:
    // Derived fixtures must call this first, since their tests build paths with m_pasta. A failed
    // assertion here returns from this function alone; the rest of a derived SetUp still runs, but
    // gtest then skips the test body.
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The suite and test names make the folder unique, so tests do not see each other's files.
        // Whatever an earlier run left in it is removed before it is made again.
        m_pasta = testmain::scratchDir() + QStringLiteral("/export-%1-%2").arg(info->test_suite_name(), info->name());
        QDir(m_pasta).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(m_pasta));
    }
    QString caminho(const QString& nome) const { return m_pasta + QLatin1Char('/') + nome; }
    // Lists hidden entries and folders as well, and the System flag adds links whose target is
    // gone, so a temporary file or a stray folder is noticed. Sorting by name lets tests compare
    // the list with a fixed order.
    QStringList conteudo() const
    {
        return QDir(m_pasta).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                       QDir::Name);
    }

    QString m_pasta;
    AbridorFalso m_abridor;  // nothing is launched unless a test installs its own
};

// Rows of every field type, as a query hands them over.
void preencher(tdb::DataSet& registros)
{
    // PESO and FORNECEDOR have no label, and the tests then expect the field name as the column
    // title. CODIGO and ABATE appear under their labels.
    registros.setFields({{QStringLiteral("CODIGO"), tdb::FieldType::Integer, QStringLiteral("Código"), 0},
                         {QStringLiteral("PESO"), tdb::FieldType::Float, QString(), 0},
                         {QStringLiteral("ABATE"), tdb::FieldType::DateTime, QStringLiteral("Data do abate"), 0},
                         {QStringLiteral("FORNECEDOR"), tdb::FieldType::String, QString(), 0}});
    // The second row is null in all its fields. The third holds the edge values: an integer too
    // large for 32 bits, a leap day at midnight and "00123", which must stay text to keep its
    // zeros.
    registros.setRows({
        {7, 1234.5, QDateTime(QDate(2026, 12, 14), QTime(10, 30, 15)), QStringLiteral("Fazenda São João – Açaí")},
        {QVariant(), QVariant(), QVariant(), QVariant()},
        {qlonglong(5000000000), -0.125, QDateTime(QDate(2024, 2, 29), QTime(0, 0)), QStringLiteral("00123")},
    });
    registros.open();
}

// ---- Proposed file names ------------------------------------------------------------

TEST(NomeArquivoSugerido, NamesReportCompanyAndPeriodWithNothingAFileSystemRefuses)
{
    // Parts are joined with " - " and each refused character, a tab included, becomes a dash. In
    // the second case the > at the end also becomes a dash, which is then cut: "<SUL>" ends up as
    // "-SUL". A blank part is skipped, and when nothing usable is left, as with ".." and "/", the
    // name falls back to "Relatório".
    const struct {
        QStringList partes;
        const char* extensao;
        const char* nome;
    } casos[] = {
        {{"Reporting Matéria-Prima", "Todas", "01/03/2024 a 31/03/2024"},
         "xlsx",
         "Reporting Matéria-Prima - Todas - 01-03-2024 a 31-03-2024.xlsx"},
        {{"Relatório Analítico (Abate / Matéria Prima)", "(02) - FRIGORÍFICO: \"BOI\" <SUL>", "01/03/2024 a 31/03/2024"},
         "pdf",
         "Relatório Analítico (Abate - Matéria Prima) - (02) - FRIGORÍFICO- -BOI- -SUL - 01-03-2024 a 31-03-2024.pdf"},
        {{"Relatório", "  ", "a\\b|c?d*e\tf"}, "xlsx", "Relatório - a-b-c-d-e-f.xlsx"},
        {{"..", "/"}, "pdf", "Relatório.pdf"},
    };
    for (const auto& c : casos) {
        const QString nome = exportacao::nomeArquivoSugerido(c.partes, QString::fromLatin1(c.extensao));
        EXPECT_EQ(nome, QString::fromUtf8(c.nome));
        // Checks the result against the whole set of characters and not just those in the case, so
        // a changed separator or fallback name cannot bring one in.
        for (const QChar proibido : QStringLiteral("/\\:*?\"<>|"))
            EXPECT_FALSE(nome.contains(proibido)) << nome.toStdString();
    }
}

// ---- exportar_excel2 ------------------------------------------------------------

class ExportacaoPlanilha : public PastaTeste {
protected:
    void SetUp() override
    {
        PastaTeste::SetUp();
        preencher(registros);
    }
    tdb::DataSet registros;
    // The same window serves the whole test. Its workbook gains a sheet with each exportar_excel2
    // call, so the sheet count expected from a file depends on how many exports came before it.
    TF_Print_Form5 janela;
};

// exportar_excel2 decides the cell type by the field's type and not by how the value looks, so the
// text "00123" stays text here, whereas exportar_excel would read it as a number.
TEST_F(ExportacaoPlanilha, EveryCellIsWrittenWithItsFieldsType)
{
    // The single answer is for the question at the end about viewing the sheet. With No, the
    // opener must not be called.
    Roteiro usuario({tapp::mbNo});
    const QString arquivo = caminho(QStringLiteral("abate.xlsx"));
    janela.exportar_excel2(&registros, arquivo);

    ASSERT_EQ(1u, usuario.mensagens().size());
    const tapp::DialogRequest pergunta = usuario.mensagens().front();
    EXPECT_EQ(kConcluido, pergunta.text);
    EXPECT_EQ(QStringLiteral(".:: Processo Concluído ::."), pergunta.caption);
    EXPECT_EQ(tapp::MsgType::Confirmation, pergunta.type);
    EXPECT_EQ(tapp::MsgButtons(tapp::mbYes | tapp::mbNo), pergunta.buttons);
    EXPECT_TRUE(m_abridor.desktop.isEmpty()) << "No must not open the file";

    const auto planilhas = lerPlanilhas(arquivo);
    // The first sheet holds the data and the second is an empty one added by the export.
    ASSERT_EQ(2u, planilhas.size());
    EXPECT_EQ(QStringList({QStringLiteral("Relatório"), QStringLiteral("Planilha2")}), nomes(planilhas));
    const Planilha& p = planilhas[0];
    const struct {
        int linha, coluna;
        const char* tipo;
        QJsonValue valor;
    } esperadas[] = {
        {0, 0, "s", QStringLiteral("Código")},
        {0, 1, "s", QStringLiteral("PESO")},
        {0, 2, "s", QStringLiteral("Data do abate")},
        {0, 3, "s", QStringLiteral("FORNECEDOR")},
        {1, 0, "n", 7.0},
        {1, 1, "n", 1234.5},
        {1, 2, "d", QStringLiteral("2026-12-14T10:30:15")},
        {1, 3, "s", QStringLiteral("Fazenda São João – Açaí")},
        // A null leaves its cell empty: 0 would be a value of its own.
        {2, 0, "none", QJsonValue()},
        {2, 1, "none", QJsonValue()},
        {2, 2, "none", QJsonValue()},
        {2, 3, "none", QJsonValue()},
        {3, 0, "n", 5000000000.0},
        {3, 1, "n", -0.125},
        {3, 2, "d", QStringLiteral("2024-02-29T00:00:00")},
        {3, 3, "s", QStringLiteral("00123")},
    };
    // Sixteen positions are listed and the four of the null row must have no cell, which leaves
    // twelve. Comparing the total also finds cells outside the listed positions.
    EXPECT_EQ(std::size(esperadas) - 4, p.celulas.size());
    for (const auto& e : esperadas) {
        SCOPED_TRACE(testing::Message() << "row " << e.linha << " column " << e.coluna);
        EXPECT_EQ(QString::fromLatin1(e.tipo), p.em(e.linha, e.coluna).tipo);
        EXPECT_EQ(e.valor, p.em(e.linha, e.coluna).valor);
    }
    EXPECT_TRUE(planilhas[1].celulas.empty());
    // The export reads the dataset to its end and leaves it there; a caller that needs a record
    // afterwards has to move back itself.
    EXPECT_TRUE(registros.eof());
}

// A spreadsheet opens the file with every value readable: no "###" for a
// date or a long number, dates without a time of day shown as dates.
TEST_F(ExportacaoPlanilha, ColumnsFitTheirValuesAndDatesWithoutATimeShowAsDates)
{
    tdb::DataSet lotes;
    lotes.setFields({{QStringLiteral("DATA"), tdb::FieldType::DateTime, QStringLiteral("Data"), 0},
                     {QStringLiteral("EMISSAO"), tdb::FieldType::DateTime, QStringLiteral("Emissão"), 0},
                     {QStringLiteral("VALOR"), tdb::FieldType::Float, QStringLiteral("Valor"), 0},
                     {QStringLiteral("CABECAS"), tdb::FieldType::Integer, QStringLiteral("Cabeças"), 0},
                     {QStringLiteral("FORNECEDOR"), tdb::FieldType::String, QStringLiteral("Fornecedor"), 0}});
    const QString longo = QStringLiteral("AGROPECUÁRIA SANTA RITA DO PARDO LTDA");
    // EMISSAO mixes a date with a time and one at midnight in the same column, which shows that
    // the format is chosen cell by cell. DATA holds a midnight date and a null.
    lotes.setRows({
        {QDateTime(QDate(2026, 12, 14), QTime(0, 0)), QDateTime(QDate(2026, 12, 14), QTime(10, 30, 15)), 2321649.37,
         694, longo},
        {QVariant(), QDateTime(QDate(2026, 12, 1), QTime(0, 0)), 0.125, 1, QStringLiteral("JOÃO")},
    });
    lotes.open();
    Roteiro usuario({tapp::mbNo});
    const QString arquivo = caminho(QStringLiteral("lotes.xlsx"));
    janela.exportar_excel2(&lotes, arquivo);

    const auto planilhas = lerPlanilhas(arquivo);
    ASSERT_EQ(2u, planilhas.size());
    const Planilha& p = planilhas[0];
    // Each date shows its time of day only when it has one, whatever the
    // other dates of its column.
    EXPECT_EQ(QStringLiteral("dd/mm/yyyy"), p.em(1, 0).formato);
    EXPECT_EQ(QStringLiteral("dd/mm/yyyy hh:mm:ss"), p.em(1, 1).formato);
    EXPECT_EQ(QStringLiteral("dd/mm/yyyy"), p.em(2, 1).formato);
    // The first two lengths are those of "14/12/2026" (10) and "14/12/2026 10:30:15" (19). In
    // CABECAS the title of 7 characters is longer than "694", so the title decides.
    EXPECT_EQ(QStringLiteral("none"), p.em(2, 0).tipo) << "a null date leaves its cell empty";
    // Each column is wider than its title and its widest value as shown.
    const struct {
        int coluna;
        int texto;
    } larguras[] = {{0, 10}, {1, 19}, {2, QStringLiteral("2321649.37").size()}, {3, QStringLiteral("Cabeças").size()},
                    {4, static_cast<int>(longo.size())}};
    for (const auto& l : larguras) {
        SCOPED_TRACE(l.coluna);
        ASSERT_TRUE(p.larguras.count(l.coluna));
        // The width must lie strictly between the text length and that length plus 5. For DATA
        // this means more than 10 and less than 15, so an oversized column fails as well as a
        // narrow one.
        EXPECT_GT(p.larguras.at(l.coluna), l.texto);
        EXPECT_LT(p.larguras.at(l.coluna), l.texto + 5);
    }
}

// The columns come in the dataset's display order under their labels, each
// number through its field's display format (the value whole), so a
// spreadsheet shows what the report prints.
TEST_F(ExportacaoPlanilha, NumbersShowTheirFieldsDisplayFormatInTheDisplayOrder)
{
    tdb::DataSet linhas;
    linhas.setFields({{QStringLiteral("CODIGO"), tdb::FieldType::Integer, QString(), 0},
                      {QStringLiteral("ARROBA_CABECA"), tdb::FieldType::Float, QStringLiteral("@ / Cab"), 0},
                      {QStringLiteral("PESO"), tdb::FieldType::Float, QStringLiteral("Peso"), 0},
                      {QStringLiteral("PRAZO"), tdb::FieldType::Integer, QStringLiteral("Prazo"), 0}});
    linhas.setRows({{7, 12.4015238095238, 1234.5, 28}, {8, 0.125, QVariant(), QVariant()}});
    linhas.open();
    // The field format is rewritten in the spreadsheet's notation: "#,0.00" becomes "#,##0.00" in
    // both the positive and the negative section.
    linhas.setDisplayFormat(QStringLiteral("ARROBA_CABECA"), QStringLiteral("#,0.00;-#,0.00"));
    linhas.setDisplayFormat(QStringLiteral("PESO"), QStringLiteral("#,0.000;-#,0.000"));
    linhas.setDisplayFormat(QStringLiteral("PRAZO"), QStringLiteral("#,0;-#,0"));
    // Names two of the four fields. The other two follow in the order they were defined, so the
    // columns come out as PRAZO, ARROBA_CABECA, CODIGO, PESO.
    linhas.setDisplayOrder({QStringLiteral("PRAZO"), QStringLiteral("ARROBA_CABECA")});
    Roteiro usuario({tapp::mbNo});
    const QString arquivo = caminho(QStringLiteral("formatos.xlsx"));
    janela.exportar_excel2(&linhas, arquivo);

    const auto planilhas = lerPlanilhas(arquivo);
    ASSERT_EQ(2u, planilhas.size());
    const Planilha& p = planilhas[0];
    // The cell keeps 12.4015238095238 in full, and the format alone makes it show two decimals. A
    // null gets no cell, and so no format either.
    const struct {
        int linha, coluna;
        const char* tipo;
        QJsonValue valor;
        const char* formato;
    } esperadas[] = {
        {0, 0, "s", QStringLiteral("Prazo"), ""},
        {0, 1, "s", QStringLiteral("@ / Cab"), ""},
        {0, 2, "s", QStringLiteral("CODIGO"), ""},
        {0, 3, "s", QStringLiteral("Peso"), ""},
        {1, 0, "n", 28.0, "#,##0;-#,##0"},
        {1, 1, "n", 12.4015238095238, "#,##0.00;-#,##0.00"},
        {1, 2, "n", 7.0, ""},  // no format: a code as it stands
        {1, 3, "n", 1234.5, "#,##0.000;-#,##0.000"},
        {2, 0, "none", QJsonValue(), ""},
        {2, 1, "n", 0.125, "#,##0.00;-#,##0.00"},
        {2, 3, "none", QJsonValue(), ""},
    };
    for (const auto& e : esperadas) {
        SCOPED_TRACE(testing::Message() << "row " << e.linha << " column " << e.coluna);
        EXPECT_EQ(QString::fromLatin1(e.tipo), p.em(e.linha, e.coluna).tipo);
        EXPECT_EQ(e.valor, p.em(e.linha, e.coluna).valor);
        EXPECT_EQ(QString::fromLatin1(e.formato), p.em(e.linha, e.coluna).formato);
    }
    // "1.234,500" is wider than the general "1234.5".
    ASSERT_TRUE(p.larguras.count(3));
    // The shown text has 9 characters against 6 for "1234.5", so a width measured on the
    // unformatted number could be too small.
    EXPECT_GT(p.larguras.at(3), QStringLiteral("1.234,500").size());
}

// The first file has the report sheet and Planilha2; the second, from the same window, adds
// Planilha3. Just the number of empty sheets carries over, not the data of the first export.
TEST_F(ExportacaoPlanilha, EachExportOfTheWindowAppendsOneMoreEmptySheet)
{
    Roteiro usuario({tapp::mbNo, tapp::mbNo});
    tdb::DataSet vazio;
    // A dataset with a field but no rows: exportar_excel2 still writes its title, whereas
    // exportar_excel leaves the whole sheet empty.
    vazio.setFields({{QStringLiteral("NOME"), tdb::FieldType::String, QStringLiteral("Espécie"), 0}});
    vazio.open();
    janela.exportar_excel2(&registros, caminho(QStringLiteral("primeira.xlsx")));
    janela.exportar_excel2(&vazio, caminho(QStringLiteral("segunda.xlsx")));

    EXPECT_EQ(QStringList({QStringLiteral("Relatório"), QStringLiteral("Planilha2")}),
              nomes(lerPlanilhas(caminho(QStringLiteral("primeira.xlsx")))));
    const auto segunda = lerPlanilhas(caminho(QStringLiteral("segunda.xlsx")));
    EXPECT_EQ(QStringList({QStringLiteral("Relatório"), QStringLiteral("Planilha2"), QStringLiteral("Planilha3")}),
              nomes(segunda));
    ASSERT_EQ(3u, segunda.size());
    // An empty query leaves the title row alone: nothing of the first export stays.
    ASSERT_EQ(1u, segunda[0].celulas.size());
    EXPECT_EQ(QJsonValue(QStringLiteral("Espécie")), segunda[0].em(0, 0).valor);
    // The window keeps the path of its latest export in XLS.
    EXPECT_EQ(caminho(QStringLiteral("segunda.xlsx")), janela.XLS.fileName());
}

TEST_F(ExportacaoPlanilha, ExistingFileIsReplacedWithoutAsking)
{
    const QString arquivo = caminho(QStringLiteral("velho.xlsx"));
    QFile velho(arquivo);
    ASSERT_TRUE(velho.open(QIODevice::WriteOnly));
    velho.write("conteúdo antigo");
    velho.close();
    Roteiro usuario({tapp::mbNo});
    janela.exportar_excel2(&registros, arquivo);

    // The question about viewing is the one message. exportar_excel2 does not ask before it
    // replaces a file, unlike exportar_excel and exportar_pdf, so the caller has to ask first if
    // it wants that.
    EXPECT_EQ(QStringList({kConcluido}), usuario.textos());
    const auto planilhas = lerPlanilhas(arquivo);
    ASSERT_EQ(2u, planilhas.size());
    EXPECT_EQ(QJsonValue(7.0), planilhas[0].em(1, 0).valor);
    // The old name is the single entry, so the write left no temporary file beside it.
    EXPECT_EQ(QStringList({QStringLiteral("velho.xlsx")}), conteudo());
}

TEST_F(ExportacaoPlanilha, UnwritablePathShowsTheErrorAndLeavesNoFile)
{
    // The three paths fail for different reasons: the parent folder does not exist, the target is
    // itself a folder, and /proc takes no new files.
    const struct {
        const char* caso;
        QString arquivo;
    } casos[] = {
        {"missing folder", caminho(QStringLiteral("não existe/relatório.xlsx"))},
        {"a folder", m_pasta},
        {"under /proc", QStringLiteral("/proc/relatorio-exportado.xlsx")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        Roteiro usuario;
        // exportar_excel2 reports the failure itself in a message and does not throw, while
        // exportar_excel and exportar_pdf pass an exception to the caller.
        janela.exportar_excel2(&registros, c.arquivo);
        ASSERT_EQ(1u, usuario.mensagens().size());
        EXPECT_EQ(kErroGerar, usuario.mensagens().front().text);
        EXPECT_EQ(tapp::MsgType::Information, usuario.mensagens().front().type);
        EXPECT_EQ(tapp::MsgButtons(tapp::mbOK), usuario.mensagens().front().buttons);
        EXPECT_FALSE(QFileInfo(c.arquivo).isFile());
        // No override cursor may remain after a failure, or the application would go on showing
        // it.
        EXPECT_EQ(nullptr, QApplication::overrideCursor());
    }
    // Empty also means that the missing folder of the first case was not created along the way.
    EXPECT_TRUE(conteudo().isEmpty()) << conteudo().join(QLatin1Char(' ')).toStdString();
}

TEST_F(ExportacaoPlanilha, PathWithAccentsAndSpacesWorks)
{
    const QString pasta = caminho(QStringLiteral("Relatórios de Matéria-Prima"));
    ASSERT_TRUE(QDir().mkpath(pasta));
    // The path has accents, blanks and a long dash, so it must reach both the writer and the dump
    // script without loss.
    const QString arquivo = pasta + QStringLiteral("/Abate São Paulo – março.xlsx");
    Roteiro usuario({tapp::mbNo});
    janela.exportar_excel2(&registros, arquivo);

    EXPECT_EQ(QStringList({kConcluido}), usuario.textos());
    const auto planilhas = lerPlanilhas(arquivo);
    ASSERT_EQ(2u, planilhas.size());
    EXPECT_EQ(QJsonValue(QStringLiteral("Fazenda São João – Açaí")), planilhas[0].em(1, 3).valor);
}

// Yes to viewing: the desktop's handler first, then an installed office suite,
// else the warning; the file stays written in every case.
TEST_F(ExportacaoPlanilha, YesHandsTheFileToTheFirstProgramThatTakesIt)
{
    // The cases follow the order of attempts. When the desktop takes the file, the installed suite
    // is not started. When both suites are present, libreoffice alone is tried. A suite that fails
    // to start leads to the same warning as none at all.
    const struct {
        const char* caso;
        bool desktop;
        QStringList instalados;
        bool inicia;
        const char* iniciado;  // the suite tried with the file, or nullptr
        bool aviso;
    } casos[] = {
        {"desktop handler", true, {QStringLiteral("libreoffice")}, true, nullptr, false},
        {"libreoffice first", false, {QStringLiteral("libreoffice"), QStringLiteral("soffice")}, true,
         "/opt/office/libreoffice", false},
        {"soffice only", false, {QStringLiteral("soffice")}, true, "/opt/office/soffice", false},
        {"suite will not start", false, {QStringLiteral("soffice")}, false, "/opt/office/soffice", true},
        {"nothing installed", false, {}, true, nullptr, true},
    };
    int n = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // Covers the fixture's opener for this round and puts it back at the end of the loop body,
        // so attempts are counted per case.
        AbridorFalso abridor(c.desktop, c.instalados, c.inicia);
        Roteiro usuario({tapp::mbYes});
        const QString arquivo = caminho(QStringLiteral("ver %1.xlsx").arg(++n));
        janela.exportar_excel2(&registros, arquivo);

        // The desktop is asked exactly once in each case, even where a suite takes the file in the
        // end.
        EXPECT_EQ(QList<QUrl>({QUrl::fromLocalFile(arquivo)}), abridor.desktop);
        const QStringList iniciados =
            c.iniciado ? QStringList({QString::fromLatin1(c.iniciado) + QLatin1Char(' ') + arquivo}) : QStringList();
        EXPECT_EQ(iniciados, abridor.iniciados);
        const auto mensagens = usuario.mensagens();
        // With a warning there are two messages, the question and then the warning, which gets the
        // default OK.
        ASSERT_EQ(c.aviso ? 2u : 1u, mensagens.size());
        EXPECT_EQ(kConcluido, mensagens.front().text);
        if (c.aviso) {
            EXPECT_EQ(kNaoAbriu, mensagens.back().text);
            EXPECT_EQ(QStringLiteral(".:: Advertência ::."), mensagens.back().caption);
            EXPECT_EQ(tapp::MsgType::Warning, mensagens.back().type);
            EXPECT_EQ(tapp::MsgButtons(tapp::mbOK), mensagens.back().buttons);
        }
        // The window is shared by the rounds, so the file of round n has n + 1 sheets: 2 in the
        // first and 6 in the fifth.
        EXPECT_EQ(static_cast<size_t>(n + 1), lerPlanilhas(arquivo).size()) << "one more sheet per export";
    }
}

// ---- exportar_excel ------------------------------------------------------------

class ExportacaoDetectada : public PastaTeste {
protected:
    // Starts without fields or rows; the tests of this fixture define their own or call preencher.
    tdb::DataSet registros;
    TF_Print_Form5 janela;
};

TEST_F(ExportacaoDetectada, ValuesAreReadAsNumberDateOrTextAndColumnsGrowToFit)
{
    registros.setFields({{QStringLiteral("VALOR"), tdb::FieldType::String, QStringLiteral("Descrição do produto"), 0},
                         {QStringLiteral("QT"), tdb::FieldType::Float, QString(), 0},
                         {QStringLiteral("ABATE"), tdb::FieldType::DateTime, QStringLiteral("Abate"), 0}});
    // The first column is text in the dataset, yet each value is written as what it can be read
    // as: "12,5" as a number, "14/12/2026" as a date and "1/2/2026 7:05" as 1 February with a
    // time. "3.5" stays text, since the decimal separator here is the comma.
    registros.setRows({
        {QStringLiteral("12,5"), 3.0, QDateTime(QDate(2026, 12, 14), QTime(0, 0))},
        {QStringLiteral("14/12/2026"), QVariant(), QDateTime(QDate(2026, 12, 14), QTime(10, 30, 5))},
        {QStringLiteral("1/2/2026 7:05"), -1.5, QVariant()},
        {QStringLiteral("3.5"), 1234.5678, QVariant()},
        {QStringLiteral("Fazenda Boa Vista do Rio Verde Ltda"), 1e6, QVariant()},
    });
    registros.open();
    const QString arquivo = caminho(QStringLiteral("detectada.xlsx"));
    Roteiro usuario;
    // A column count of 0 asks for all fields, which here means three columns.
    janela.exportar_excel(&registros, arquivo, 0);

    ASSERT_EQ(1u, usuario.mensagens().size());
    EXPECT_EQ(kExportado, usuario.mensagens().front().text);
    EXPECT_EQ(tapp::MsgType::Information, usuario.mensagens().front().type);
    EXPECT_EQ(tapp::MsgButtons(tapp::mbOK), usuario.mensagens().front().buttons);
    EXPECT_EQ(nullptr, QApplication::overrideCursor());

    const auto planilhas = lerPlanilhas(arquivo);
    ASSERT_EQ(1u, planilhas.size());
    const Planilha& p = planilhas[0];
    const struct {
        int linha, coluna;
        const char* tipo;
        QJsonValue valor;
    } esperadas[] = {
        {0, 0, "s", QStringLiteral("Descrição do produto")},
        {0, 1, "s", QStringLiteral("QT")},
        {0, 2, "s", QStringLiteral("Abate")},
        {1, 0, "n", 12.5},
        {1, 1, "n", 3.0},
        {1, 2, "d", QStringLiteral("2026-12-14T00:00:00")},
        {2, 0, "d", QStringLiteral("2026-12-14T00:00:00")},
        {2, 2, "d", QStringLiteral("2026-12-14T10:30:05")},
        {3, 0, "d", QStringLiteral("2026-02-01T07:05:00")},
        {3, 1, "n", -1.5},
        {4, 0, "s", QStringLiteral("3.5")},
        {4, 1, "n", 1234.5678},
        {5, 0, "s", QStringLiteral("Fazenda Boa Vista do Rio Verde Ltda")},
        {5, 1, "n", 1e6},
    };
    // Three titles and fifteen values, less four nulls, make the 14 cells listed.
    EXPECT_EQ(std::size(esperadas), p.celulas.size()) << "null values leave their cells empty";
    for (const auto& e : esperadas) {
        SCOPED_TRACE(testing::Message() << "row " << e.linha << " column " << e.coluna);
        EXPECT_EQ(QString::fromLatin1(e.tipo), p.em(e.linha, e.coluna).tipo);
        EXPECT_EQ(e.valor, p.em(e.linha, e.coluna).valor);
    }
    // A title of 20 characters makes 23, then a value of 35 makes 45. "QT" and
    // "1000000" fit the default 8.43; "1234,5678" (9) makes 19. "Abate" fits;
    // "14/12/2026" (10) makes 20, wide enough for the 19 of the next date-time.
    const double pixel = 1.0 / 7.0;
    // The figures match a title's length plus 3 and a value's length plus 10: 20 + 3 = 23, then 35
    // + 10 = 45. A column is widened when a text exceeds its present width, so 19 characters leave
    // a width of 20 alone. The comparison allows a seventh of a character.
    ASSERT_EQ(3u, p.larguras.size());
    EXPECT_NEAR(45.0, p.larguras.at(0), pixel);
    EXPECT_NEAR(19.0, p.larguras.at(1), pixel);
    EXPECT_NEAR(20.0, p.larguras.at(2), pixel);
}

TEST_F(ExportacaoDetectada, OnlyTheAskedColumnsAreWritten)
{
    preencher(registros);
    const QString arquivo = caminho(QStringLiteral("duas.xlsx"));
    Roteiro usuario;
    janela.exportar_excel(&registros, arquivo, 2);
    const auto planilhas = lerPlanilhas(arquivo);
    ASSERT_EQ(1u, planilhas.size());
    for (const auto& [posicao, celula] : planilhas[0].celulas)
        EXPECT_LT(posicao.second, 2) << "column " << posicao.second << " written";
    // The loop above would also pass on an empty sheet, so this proves that something was written.
    EXPECT_EQ(QJsonValue(QStringLiteral("Código")), planilhas[0].em(0, 0).valor);
}

// With no record to write, exportar_excel leaves out the titles too and still reports success.
TEST_F(ExportacaoDetectada, EmptyQueryGivesAWorkbookWithoutATitleRow)
{
    registros.setFields({{QStringLiteral("NOME"), tdb::FieldType::String, QStringLiteral("Nome"), 0}});
    registros.open();
    const QString arquivo = caminho(QStringLiteral("vazia.xlsx"));
    Roteiro usuario;
    janela.exportar_excel(&registros, arquivo, 0);

    EXPECT_EQ(QStringList({kExportado}), usuario.textos());
    const auto planilhas = lerPlanilhas(arquivo);
    ASSERT_EQ(1u, planilhas.size());
    EXPECT_TRUE(planilhas[0].celulas.empty());
}

TEST_F(ExportacaoDetectada, FailuresGoToTheCallerWithTheCursorRestoredAndNoFile)
{
    preencher(registros);
    // preencher defines four fields, so asking for 5 is one too many. A negative count is refused
    // rather than taken as "all", which is what 0 means.
    const struct {
        const char* caso;
        QString arquivo;
        int colunas;
    } casos[] = {
        {"missing folder", caminho(QStringLiteral("não existe/x.xlsx")), 0},
        {"more columns than fields", caminho(QStringLiteral("cinco.xlsx")), 5},
        {"negative column count", caminho(QStringLiteral("negativa.xlsx")), -1},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        Roteiro usuario;
        EXPECT_ANY_THROW(janela.exportar_excel(&registros, c.arquivo, c.colunas));
        EXPECT_EQ(nullptr, QApplication::overrideCursor());
        // exportar_excel shows nothing on failure; the exception is the sole sign, and the caller
        // has to report it.
        EXPECT_TRUE(usuario.mensagens().empty());
    }
    EXPECT_TRUE(conteudo().isEmpty()) << conteudo().join(QLatin1Char(' ')).toStdString();
}

TEST(DeteccaoValores, NumbersAndDatesFollowTheProcessFormatSettings)
{
    // Used with its default values, which the tables below expect to be a decimal comma and dates
    // as day, month and four-digit year.
    tapp::FormatSettings ptBR;
    tapp::FormatSettings ponto;
    ponto.decimalSeparator = QLatin1Char('.');
    ponto.thousandSeparator = QLatin1Char(',');
    // A thousand separator is refused, so "1.234,5" is not a number even though both signs are in
    // their usual places. Leading zeros are accepted, which turns "00123" into 123. The words
    // "inf" and "nan" and digits of another script are refused, although general number parsers
    // may take some of them.
    const struct {
        const char* texto;
        const tapp::FormatSettings& fs;
        bool numero;
        double valor;
    } numeros[] = {
        {"12,5", ptBR, true, 12.5},       {" -3 ", ptBR, true, -3},      {"1,5E3", ptBR, true, 1500},
        {"3.5", ptBR, false, 0},          {"1.234,5", ptBR, false, 0},   {"3.5", ponto, true, 3.5},
        {"12,5", ponto, false, 0},        {"", ptBR, false, 0},          {"inf", ptBR, false, 0},
        {"nan", ptBR, false, 0},          {"R$ 5", ptBR, false, 0},      {"00123", ptBR, true, 123},
        {"١٢", ptBR, false, 0},
    };
    for (const auto& c : numeros) {
        SCOPED_TRACE(c.texto);
        double valor = 0;
        EXPECT_EQ(c.numero, exportacao::textoComoNumero(QString::fromUtf8(c.texto), c.fs, &valor));
        // The value is compared just where a number is expected, so the test fixes nothing about
        // the output argument after a refusal.
        if (c.numero) {
            EXPECT_EQ(c.valor, valor);
        }
    }

    tapp::FormatSettings iso;
    iso.shortDateFormat = QStringLiteral("yyyy-mm-dd");
    iso.dateSeparator = QLatin1Char('-');
    // The text must fit the settings' order and separator: "2026-12-14" is a date under iso and
    // not under ptBR. Days that do not exist, two-digit years, an hour of 25 and a time without a
    // date are refused.
    const struct {
        const char* texto;
        const tapp::FormatSettings& fs;
        QDateTime valor;  // null: not a date
    } datas[] = {
        {"14/12/2026", ptBR, QDateTime(QDate(2026, 12, 14), QTime(0, 0), Qt::UTC)},
        {"1/2/2026 7:05", ptBR, QDateTime(QDate(2026, 2, 1), QTime(7, 5), Qt::UTC)},
        {"29/02/2024 23:59:59", ptBR, QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59), Qt::UTC)},
        {"2026-12-14", iso, QDateTime(QDate(2026, 12, 14), QTime(0, 0), Qt::UTC)},
        {"31/02/2026", ptBR, QDateTime()},
        {"14/12/26", ptBR, QDateTime()},
        {"2026-12-14", ptBR, QDateTime()},
        {"14/12/2026 25:00", ptBR, QDateTime()},
        {"10:30", ptBR, QDateTime()},
        {"ACERTO 1", ptBR, QDateTime()},
    };
    for (const auto& c : datas) {
        SCOPED_TRACE(c.texto);
        QDateTime valor;
        EXPECT_EQ(!c.valor.isNull(), exportacao::textoComoDataHora(QString::fromUtf8(c.texto), c.fs, &valor));
        if (!c.valor.isNull()) {
            EXPECT_EQ(c.valor, valor);
        }
    }
}

// ---- exportar_pdf and the overwrite question -------------------------------

class ExportacaoPdf : public PastaTeste {
protected:
    void SetUp() override
    {
        PastaTeste::SetUp();
        // Two records that the detail band prints one below the other on a single page; their
        // accents test the text that comes back from the PDF.
        linhas.appendRow({1, QStringLiteral("Açougue São João")});
        linhas.appendRow({2, QStringLiteral("Frigorífico Três Irmãos")});
        trep::ReportDefinition& def = relatorio.definition();
        def.page() = trep::PageSetup::a4Portrait();
        def.setTitle(QStringLiteral("Fornecedores"));
        def.body().setPipeline(&linhas);
        def.pageHeader().setHeight(8);
        def.pageHeader().addLabel({0, 0, 100, 6}, QStringLiteral("Relação de Fornecedores"), trep::Font::arial(12));
        def.body().detail().setHeight(5);
        def.body().detail().addDBText({0, 0, 15, 4}, QStringLiteral("CODIGO"), trep::Font::arial(9), trep::Align::Right);
        def.body().detail().addDBText({20, 0, 120, 4}, QStringLiteral("NOME"), trep::Font::arial(9));
    }
    // Declared before relatorio, which is given its address in SetUp, so it is destroyed after the
    // report that points to it.
    trep::MemoryPipeline linhas{{QStringLiteral("CODIGO"), QStringLiteral("NOME")}, QStringLiteral("linhas")};
    trep::Report relatorio;
    tdb::DataSet registros;
    TF_Print_Form5 janela;
};

// The export leaves the report as it found it: a later print asks through
// the print dialog and never writes into the exported file.
TEST_F(ExportacaoPdf, WritesTheReportAndLeavesTheReportsPrintSettingsAsTheyWere)
{
    // Differs from the Screen setting a report starts with, so a device type that was merely
    // reset, and not restored, would be noticed.
    relatorio.setDeviceType(trep::Report::DeviceType::Printer);
    const QString pasta = caminho(QStringLiteral("Relatórios de Março"));
    ASSERT_TRUE(QDir().mkpath(pasta));
    const QString arquivo = pasta + QStringLiteral("/fornecedores ção.pdf");
    Roteiro usuario;
    janela.exportar_pdf(&relatorio, arquivo);

    ASSERT_EQ(1u, usuario.mensagens().size());
    EXPECT_EQ(kExportado, usuario.mensagens().front().text);
    EXPECT_EQ(tapp::MsgType::Information, usuario.mensagens().front().type);
    const QString texto = textoPdf(arquivo);
    EXPECT_TRUE(texto.contains(QStringLiteral("Relação de Fornecedores"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("Açougue São João"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("Frigorífico Três Irmãos"))) << texto.toStdString();
    EXPECT_EQ(QStringLiteral("1"), infoPdf(arquivo, QStringLiteral("Pages")));
    // A4 portrait in PDF points: 210 x 297 mm at 72 points to the inch is about 595 x 842.
    EXPECT_TRUE(infoPdf(arquivo, QStringLiteral("Page size")).startsWith(QStringLiteral("595 x 842")));
    EXPECT_EQ(QStringList({QStringLiteral("fornecedores ção.pdf")}), QDir(pasta).entryList(QDir::Files | QDir::Hidden));

    EXPECT_EQ(trep::Report::DeviceType::Printer, relatorio.deviceType());
    // The output name is empty again and the print dialog is still on, so the export changed them
    // for its own print alone.
    EXPECT_EQ(QString(), relatorio.outputFileName());
    EXPECT_TRUE(relatorio.showPrintDialog());
}

TEST_F(ExportacaoPdf, NoToOverwriteLeavesTheFileAsItWasAndSaysNothingMore)
{
    preencher(registros);
    // Both exporters ask the same question before they touch an existing file, so one loop checks
    // them through a common function type.
    const struct {
        const char* caso;
        std::function<void(const QString&)> exportar;
    } casos[] = {
        {"pdf", [this](const QString& a) { janela.exportar_pdf(&relatorio, a); }},
        {"workbook", [this](const QString& a) { janela.exportar_excel(&registros, a, 0); }},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        const QString arquivo = caminho(QString::fromLatin1(c.caso) + QStringLiteral(".old"));
        QFile velho(arquivo);
        ASSERT_TRUE(velho.open(QIODevice::WriteOnly));
        // Line-end and control bytes make a text-mode rewrite show up in the byte comparison, not
        // just a changed content.
        velho.write("bytes de antes\r\n\x01\x02");
        velho.close();
        const QByteArray antes = bytes(arquivo);
        Roteiro usuario({tapp::mbNo});
        c.exportar(arquivo);

        // One message means that the export stopped at the question: neither a success nor a
        // failure message follows a No.
        ASSERT_EQ(1u, usuario.mensagens().size());
        EXPECT_EQ(kSobrescrever, usuario.mensagens().front().text);
        EXPECT_EQ(tapp::MsgType::Warning, usuario.mensagens().front().type);
        EXPECT_EQ(tapp::MsgButtons(tapp::mbYes | tapp::mbNo), usuario.mensagens().front().buttons);
        EXPECT_EQ(antes, bytes(arquivo));
    }
    EXPECT_EQ(trep::Report::DeviceType::Screen, relatorio.deviceType()) << "No leaves the report untouched";
    // One file per case, with no temporary file beside them.
    EXPECT_EQ(2, conteudo().size());
}

TEST_F(ExportacaoPdf, YesToOverwriteReplacesTheFileThroughALink)
{
    const QString real = caminho(QStringLiteral("real.pdf"));
    const QString link = caminho(QStringLiteral("atalho.pdf"));
    QFile velho(real);
    ASSERT_TRUE(velho.open(QIODevice::WriteOnly));
    velho.write("antigo");
    velho.close();
    ASSERT_TRUE(QFile::link(real, link));
    Roteiro usuario({tapp::mbYes});
    janela.exportar_pdf(&relatorio, link);

    EXPECT_EQ(QStringList({kSobrescrever, kExportado}), usuario.textos());
    // The link must still be a link and its target must hold the new PDF. Replacing the path by
    // renaming a finished file over it would turn the link into a plain file and leave the old
    // content in real.pdf.
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_TRUE(textoPdf(real).contains(QStringLiteral("Açougue São João")));
    EXPECT_EQ(QStringList({QStringLiteral("atalho.pdf"), QStringLiteral("real.pdf")}), conteudo());
}

TEST_F(ExportacaoPdf, FailedPrintLeavesNoPartialFileAndTheOldOneIntact)
{
    const QString existente = caminho(QStringLiteral("existente.pdf"));
    QFile velho(existente);
    ASSERT_TRUE(velho.open(QIODevice::WriteOnly));
    velho.write("%PDF-1.4 bom");
    velho.close();
    const QByteArray antes = bytes(existente);
    trep::Report quebrado;
    quebrado.definition().body().setPipeline(&linhas);
    quebrado.definition().body().detail().setHeight(5);
    // The pipeline has the fields CODIGO and NOME, so this name cannot be resolved and the failure
    // comes from the report and not from the path.
    quebrado.definition().body().detail().addDBText({0, 0, 20, 4}, QStringLiteral("NAO_EXISTE"));

    const struct {
        const char* caso;
        trep::Report* relatorio;
        QString arquivo;
    } casos[] = {
        {"missing folder", &relatorio, caminho(QStringLiteral("não existe/r.pdf"))},
        {"a folder", &relatorio, m_pasta},
        {"report fails over an existing file", &quebrado, existente},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // The Yes is for the existing file: the overwrite is confirmed before the report fails, so
        // the old content has to survive even after the user agreed to lose it.
        Roteiro usuario({tapp::mbYes});
        // Hides the outer variable of the same name inside the loop: here it is the report's
        // output name, while the check after the loop uses the file's bytes.
        const QString antes = c.relatorio->outputFileName();
        EXPECT_ANY_THROW(janela.exportar_pdf(c.relatorio, c.arquivo));
        EXPECT_EQ(antes, c.relatorio->outputFileName()) << "a failed export changed what a later print does";
        EXPECT_EQ(nullptr, QApplication::overrideCursor());
        // Other messages are allowed on the way, such as the overwrite question, but not the one
        // that reports success.
        for (const tapp::DialogRequest& m : usuario.mensagens())
            EXPECT_NE(kExportado, m.text);
    }
    EXPECT_EQ(antes, bytes(existente));
    EXPECT_EQ(QStringList({QStringLiteral("existente.pdf")}), conteudo());
}

// ---- The export window ----------------------------------------------------------

class JanelaExportar : public PastaTeste {
protected:
    void SetUp() override
    {
        PastaTeste::SetUp();
        banco.exec({QStringLiteral("create table fornecedor (codigo integer, nome text, peso real)"),
                    QStringLiteral("insert into fornecedor values (1, 'Fazenda Santa Luzia', 450.5)"),
                    QStringLiteral("insert into fornecedor values (2, 'Sítio Três Marias', null)")});
        consulta.setSql(QStringLiteral("select codigo, nome, peso from fornecedor order by codigo"));
        consulta.open();
        linhas.appendRow({QStringLiteral("Lista de fornecedores")});
        relatorio.definition().body().setPipeline(&linhas);
        relatorio.definition().body().detail().setHeight(6);
        relatorio.definition().body().detail().addDBText({0, 0, 100, 5}, QStringLiteral("T"), trep::Font::arial(10));
        // The window gets plain pointers to the query and the report. Both are declared before it
        // in the fixture, so they outlive it.
        janela.Q_Registro = &consulta;
        janela.ppRelatorio = &relatorio;
        janela.show();
        janela.activateWindow();
        // The window must be active before the test goes on, since QApplication::focusWidget()
        // gives nothing useful without an active window.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&janela));
    }

    // Fills the form and presses Salvar as a user would. click() runs the handler before it
    // returns, dialogs included, so the Roteiro must exist before this is called.
    void salvar(int formato, const QString& texto)
    {
        janela.cxComboFormaExportar->setCurrentIndex(formato);
        janela.caminho->setText(texto);
        janela.B_Localiza->click();
    }

    // The order of these members matters: destruction runs backwards, so the window goes before
    // the report and the query, and the query before the database.
    testsupport::TestDatabase banco;
    tdb::Query consulta;
    trep::MemoryPipeline linhas{{QStringLiteral("T")}, QStringLiteral("linhas")};
    trep::Report relatorio;
    TF_RelatorioExportar janela;
};

TEST_F(JanelaExportar, LooksAsDesignedAndKeepsAHiddenPrintWindow)
{
    EXPECT_EQ(QStringLiteral("F_RelatorioExportar"), janela.objectName());
    EXPECT_EQ(QStringLiteral("Exportar"), janela.windowTitle());
    EXPECT_EQ(QSize(489, 168), janela.size());
    EXPECT_EQ(QStringLiteral("Sal&var"), janela.B_Localiza->text());
    EXPECT_EQ(QStringLiteral("Salvar"), janela.B_Localiza->toolTip());
    EXPECT_TRUE(janela.B_Localiza->isVisible());
    EXPECT_FALSE(janela.b_detalhe->isVisible());
    EXPECT_FALSE(janela.b_imprime->isVisible());
    EXPECT_FALSE(janela.b_grafico->isVisible());
    EXPECT_EQ(QStringLiteral("Formato"), janela.Label1->text());
    EXPECT_EQ(QStringLiteral("Caminho"), janela.Label11->text());
    ASSERT_EQ(2, janela.cxComboFormaExportar->count());
    EXPECT_EQ(QStringLiteral("Excel"), janela.cxComboFormaExportar->itemText(0));
    EXPECT_EQ(QStringLiteral("PDF"), janela.cxComboFormaExportar->itemText(1));
    EXPECT_EQ(QStringLiteral("Excel"), janela.cxComboFormaExportar->currentText());
    // Selects PDF while the window is hidden. Showing it must put the choice back, so the reset
    // belongs to the show and not to the construction.
    janela.hide();
    janela.cxComboFormaExportar->setCurrentIndex(TF_RelatorioExportar::Pdf);
    janela.show();
    EXPECT_EQ(QStringLiteral("Excel"), janela.cxComboFormaExportar->currentText()) << "every show starts on Excel";
    EXPECT_EQ(QSize(20, 22), janela.b_arquivo->size());
    EXPECT_EQ(janela.findChild<QLineEdit*>(QStringLiteral("caminho")), janela.caminho);

    ASSERT_NE(nullptr, F_Print_Form5);
    EXPECT_FALSE(F_Print_Form5->isVisible());
    // A QPointer turns null when its object is destroyed, so it can tell later whether the first
    // instance still exists.
    QPointer<TF_Print_Form5> oculta(F_Print_Form5);
    {
        // Building a second export window makes a new print window and points the global at it. On
        // destruction the second window sets the global to null and does not go back to the first
        // instance, which is still alive.
        TF_RelatorioExportar outra;
        EXPECT_NE(oculta.data(), F_Print_Form5);
    }
    EXPECT_EQ(nullptr, F_Print_Form5) << "released with the window that made it";
    EXPECT_FALSE(oculta.isNull()) << "the first window's instance lives on";
}

TEST_F(JanelaExportar, EmptyPathAsksForOneAndWritesNothing)
{
    // Blanks alone count as no path.
    for (const QString& texto : {QString(), QStringLiteral("   ")}) {
        Roteiro usuario;
        // Takes the focus away first, so that finding it on the field afterwards shows that the
        // handler put it there.
        janela.caminho->clearFocus();
        salvar(TF_RelatorioExportar::Excel, texto);
        ASSERT_EQ(1u, usuario.mensagens().size());
        EXPECT_EQ(kSemCaminho, usuario.mensagens().front().text);
        EXPECT_EQ(tapp::MsgType::Information, usuario.mensagens().front().type);
        EXPECT_EQ(tapp::MsgButtons(tapp::mbOK), usuario.mensagens().front().buttons);
        EXPECT_EQ(janela.caminho, QApplication::focusWidget());
    }
    EXPECT_TRUE(conteudo().isEmpty());
}

TEST_F(JanelaExportar, SaveWritesTheSelectedFormatAtThePath)
{
    // For PDF the extension is added to whatever was typed, even to a name that already has it:
    // "rel.pdf" gives "rel.pdf.pdf". For Excel the name is used as typed, with or without an
    // extension.
    const struct {
        int formato;
        const char* digitado;
        const char* gravado;
    } casos[] = {
        {TF_RelatorioExportar::Pdf, "rel", "rel.pdf"},
        {TF_RelatorioExportar::Pdf, "rel.pdf", "rel.pdf.pdf"},
        {TF_RelatorioExportar::Excel, "planilha.xlsx", "planilha.xlsx"},
        {TF_RelatorioExportar::Excel, "sem extensão", "sem extensão"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.digitado);
        // The folder is emptied for each case, so its content must be exactly the one file
        // written. The file of the last case remains for the checks after the loop.
        QDir(m_pasta).removeRecursively();
        QDir().mkpath(m_pasta);
        Roteiro usuario({tapp::mbOK, tapp::mbNo});
        salvar(c.formato, caminho(QString::fromUtf8(c.digitado)));
        EXPECT_EQ(QStringList({QString::fromUtf8(c.gravado)}), conteudo());
        EXPECT_TRUE(janela.isVisible()) << "the window stays open";
    }
    // The window's second workbook export: one more empty sheet than the first.
    const auto planilhas = lerPlanilhas(caminho(QStringLiteral("sem extensão")));
    // The PDF saves add no sheet. The first workbook has 2 and this one, the second, has 3.
    ASSERT_EQ(3u, planilhas.size());
    EXPECT_EQ(QJsonValue(QStringLiteral("nome")), planilhas[0].em(0, 1).valor);
    EXPECT_EQ(QJsonValue(450.5), planilhas[0].em(1, 2).valor);
    EXPECT_EQ(QStringLiteral("none"), planilhas[0].em(2, 2).tipo) << "a null float leaves its cell empty";
    EXPECT_EQ(QJsonValue(QStringLiteral("Sítio Três Marias")), planilhas[0].em(2, 1).valor);
}

TEST_F(JanelaExportar, UnwritablePdfPathReachesTheErrorHandler)
{
    Roteiro usuario;
    // exportar_pdf throws inside the button's click handler, and the exception ends as one error
    // message. Its text names the path with the added ".pdf", not the path as typed.
    salvar(TF_RelatorioExportar::Pdf, caminho(QStringLiteral("não existe/rel")));
    ASSERT_EQ(1u, usuario.mensagens().size());
    EXPECT_EQ(tapp::MsgType::Error, usuario.mensagens().front().type);
    EXPECT_TRUE(usuario.mensagens().front().text.contains(caminho(QStringLiteral("não existe/rel.pdf"))))
        << usuario.mensagens().front().text.toStdString();
    EXPECT_TRUE(conteudo().isEmpty());
}

// Uses the fixture's own opener, where the desktop refuses and no suite is found, so a Yes leads
// straight to the warning.
TEST_F(JanelaExportar, YesToViewWithNoProgramWarnsAndTheFileStays)
{
    Roteiro usuario({tapp::mbYes});
    salvar(TF_RelatorioExportar::Excel, caminho(QStringLiteral("ver.xlsx")));
    EXPECT_EQ(QStringList({kConcluido, kNaoAbriu}), usuario.textos());
    EXPECT_EQ(QStringList({QStringLiteral("ver.xlsx")}), conteudo());
    EXPECT_EQ(2u, lerPlanilhas(caminho(QStringLiteral("ver.xlsx"))).size());
}

TEST_F(JanelaExportar, FileButtonFillsThePathWhateverTheFormat)
{
    // A name without an extension gets ".xlsx" even when PDF is selected, as the second case
    // shows, while an extension that is already there is kept. After Cancel the field keeps
    // "digitado", whatever name was prepared.
    const struct {
        int formato;
        int resposta;
        const char* escolhido;
        const char* esperado;
    } casos[] = {
        {TF_RelatorioExportar::Excel, tapp::mbOK, "/dados/rel", "/dados/rel.xlsx"},
        {TF_RelatorioExportar::Pdf, tapp::mbOK, "/dados/rel", "/dados/rel.xlsx"},
        {TF_RelatorioExportar::Pdf, tapp::mbOK, "/dados/rel.pdf", "/dados/rel.pdf"},
        {TF_RelatorioExportar::Excel, tapp::mbCancel, "/dados/outro", "digitado"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.escolhido);
        janela.cxComboFormaExportar->setCurrentIndex(c.formato);
        janela.caminho->setText(QStringLiteral("digitado"));
        // This answer goes to the save dialog, which takes its turn in the list like a message
        // does.
        Roteiro usuario({c.resposta});
        tapp::Dialogs::instance().setNextSaveFileName(QString::fromUtf8(c.escolhido));
        janela.b_arquivo->click();

        ASSERT_EQ(1u, usuario.pedidos().size());
        EXPECT_EQ(tapp::DialogRequest::SaveFile, usuario.pedidos().front().kind);
        EXPECT_EQ(QStringLiteral("digitado"), usuario.pedidos().front().text) << "proposes the typed path";
        EXPECT_EQ(QString::fromUtf8(c.esperado), janela.caminho->text());
    }
}

// The real save dialog: it offers the types given and lists the first; the
// clerk picking "PDF" turns the proposed name into a PDF's.
TEST(DialogoSalvar, PickingATypeGivesTheProposedNameItsExtension)
{
    const QString pasta = testmain::scratchDir();
    QStringList filtros;
    QString escolhido;
    QString nomeDigitado;
    // saveFileName does not return until its dialog closes, so the steps are queued beforehand and
    // run inside the dialog's own event loop. That is also why the locals can be captured by
    // reference.
    QTimer::singleShot(0, [&] {
        auto* dialogo = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialogo)
            return;
        filtros = dialogo->nameFilters();
        escolhido = dialogo->selectedNameFilter();
        // "fileTypeCombo" and "fileNameEdit" are names of child widgets inside Qt's own file
        // dialog. They do not exist in a native one, so the test depends on Qt drawing the dialog.
        auto* tipos = dialogo->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        if (tipos) {
            tipos->setCurrentIndex(1);
            // setCurrentIndex does not emit activated, which Qt sends for a user's choice, so it
            // is emitted by hand to reach what listens to it.
            emit tipos->activated(1);  // as a click on the list does
        }
        if (auto* nome = dialogo->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            nomeDigitado = nome->text();
        // QFileDialog declares accept as protected, so it is called by name through the
        // meta-object.
        QMetaObject::invokeMethod(dialogo, "accept");
    });
    const QString nome = tapp::Dialogs::instance().saveFileName(
        nullptr, QStringLiteral("xlsx"), QDir(pasta).filePath(QStringLiteral("Reporting - Todas - 01-03-2024 a 31-03-2024.xlsx")),
        {QStringLiteral("Pasta de trabalho do Excel (*.xlsx)"), QStringLiteral("PDF (*.pdf)")});
    EXPECT_EQ(filtros, (QStringList{QStringLiteral("Pasta de trabalho do Excel (*.xlsx)"), QStringLiteral("PDF (*.pdf)")}));
    EXPECT_EQ(escolhido, QStringLiteral("Pasta de trabalho do Excel (*.xlsx)"));
    // The name changed in the field as soon as the type was picked, before the dialog was
    // accepted; the next check shows that the returned path has it too.
    EXPECT_EQ(nomeDigitado, QStringLiteral("Reporting - Todas - 01-03-2024 a 31-03-2024.pdf"));
    EXPECT_EQ(QFileInfo(nome).fileName(), QStringLiteral("Reporting - Todas - 01-03-2024 a 31-03-2024.pdf"));
}

TEST(ExportarRelatorio, ShowsTheExportWindowModallyWithTheFieldsAndReleasesIt)
{
    // The query is not opened and the report stays empty: the test follows just their addresses
    // into the window.
    tdb::Query consulta;
    trep::Report relatorio;
    TF_Print_Form5 dona;
    QPointer<TF_RelatorioExportar> vista;
    tdb::Query* registroVisto = nullptr;
    trep::Report* relatorioVisto = nullptr;
    // Starts at a value the test does not pass, so a window that was never found cannot look like
    // a match.
    int colunasVistas = -1;
    QWidget* donoVisto = nullptr;
    // Looks for the window once it is shown, then leaves it with Sair.
    QTimer sonda;
    // exportar_relatorio blocks while the window is open, so a timer that fires within its event
    // loop has to look for the window, read its fields and close it.
    QObject::connect(&sonda, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* janela = qobject_cast<TF_RelatorioExportar*>(w);
            if (!janela || !janela->isVisible())
                continue;
            // Stopped before the click, so that a later tick does not read the fields or press the
            // button again while the window closes.
            sonda.stop();
            vista = janela;
            registroVisto = janela->Q_Registro;
            relatorioVisto = janela->ppRelatorio;
            colunasVistas = janela->NumeroTotalColunas;
            donoVisto = janela->parentWidget();
            // Leaving through Sair ends the modal loop and lets exportar_relatorio return. The
            // fields were copied before this because the window is gone afterwards.
            janela->B_Sair->click();
        }
    });
    sonda.start(10);
    Roteiro usuario;
    dona.exportar_relatorio(&consulta, &relatorio, 7);

    ASSERT_EQ(1u, usuario.pedidos().size());
    EXPECT_EQ(tapp::DialogRequest::Modal, usuario.pedidos().front().kind);
    EXPECT_EQ(QStringLiteral("F_RelatorioExportar"), usuario.pedidos().front().objectName);
    EXPECT_EQ(&consulta, registroVisto);
    EXPECT_EQ(&relatorio, relatorioVisto);
    EXPECT_EQ(7, colunasVistas);
    // The parent is the application's window and not dona, although the call was made on dona.
    EXPECT_EQ(tapp::Application::instance().applicationWindow(), donoVisto);
    // The QPointer is null, so the export window was destroyed and not just hidden. The print
    // window it made went with it, which is why the global is null as well.
    EXPECT_TRUE(vista.isNull()) << "released after it closed";
    EXPECT_EQ(nullptr, F_Print_Form5);
}

} // namespace
