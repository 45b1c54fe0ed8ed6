// The accounting inconsistency review over the plant schema: the grid and its
// count, the company and period of the printed list (read back from the PDF
// with poppler), and the error handler's online-accounting branch end to end.
#include "errors/U_Erro.h"
#include "errors/U_ProcessarContabilizacaoInconsistencia.h"
#include "forms/SpeedButton.h"
#include "forms/ToolBarPanel.h"
#include "main/TestMain.h"
#include "platform/app/Application.h"
#include "platform/app/Dialogs.h"
#include "platform/db/DataSetModel.h"
#include "platform/db/Database.h"
#include "platform/db/Dialect.h"
#include "platform/db/Query.h"
#include "platform/report/Document.h"
#include "platform/report/Label.h"
#include "support/PlantFixture.h"
#include "support/SqliteTrail.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace {

using Janela = TF_ProcessarContabilizacaoInconsistencia;

// Runs a command-line tool to its end and returns its standard output as UTF-8. A tool that can't
// start, takes over 60 seconds or exits non-zero gives a text such as "<pdfinfo failed>" instead,
// so the caller's own check fails and its output names the tool.
QString executar(const QString& programa, const QStringList& argumentos)
{
    QProcess p;
    p.start(programa, argumentos);
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QStringLiteral("<%1 failed>").arg(programa);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Scans the "key: value" lines that pdfinfo prints. The colon is part of the match, so asking for
// "Page" would not pick up "Pages". A missing key, or a failure text from executar, gives a null
// string.
QString infoPdf(const QString& arquivo, const QString& chave)
{
    for (const QString& linha : executar(QStringLiteral("pdfinfo"), {arquivo}).split(QLatin1Char('\n')))
        if (linha.startsWith(chave + QLatin1Char(':')))
            return linha.mid(chave.size() + 1).trimmed();
    return QString();
}

// Removes line breaks as well as blanks, so a text that was wrapped in the PDF can be compared
// with its unwrapped source. The argument is taken by value because remove() edits in place.
QString semEspacos(QString texto) { return texto.remove(QRegularExpression(QStringLiteral("\\s"))); }

// A description of `palavras` numbered words, long enough to wrap over lines.
QString descricaoLonga(int palavras)
{
    QStringList lista;
    // The numbers make each word distinct, so a word lost or moved by wrapping breaks a
    // comparison. With 3 the result is "lançamento1 lançamento2 lançamento3".
    for (int i = 1; i <= palavras; ++i)
        lista << QStringLiteral("lançamento%1").arg(i);
    return lista.join(QLatin1Char(' '));
}

// Polls for a visible window of type T, hands it to `ver`, then closes it:
// the way a test gets past a modal show.
template <class T>
class FechaAoMostrar {
public:
    // Must exist before the call that shows the window: a modal show blocks its caller, but its
    // own event loop still fires this timer every 10 ms. The timer is a member, so polling ends
    // when this object goes out of scope.
    explicit FechaAoMostrar(std::function<void(T&)> ver) : m_ver(std::move(ver))
    {
        QObject::connect(&m_sonda, &QTimer::timeout, [this] { procurar(); });
        m_sonda.start(10);
    }
    int vezes() const { return m_vezes; }

private:
    void procurar()
    {
        // Hidden windows are passed over, since a window exists for a while before it is shown.
        // `ver` runs before close(), while the window is still whole. A window that stayed visible
        // after close() would be counted again on the next tick, so a count of one also shows that
        // it closed the first time.
        for (QWidget* w : QApplication::topLevelWidgets()) {
            T* janela = qobject_cast<T*>(w);
            if (!janela || !janela->isVisible())
                continue;
            ++m_vezes;
            m_ver(*janela);
            janela->close();
        }
    }
    std::function<void(T&)> m_ver;
    QTimer m_sonda;
    int m_vezes = 0;
};

// Answers every dialog with `resposta` and keeps what was asked.
class Roteiro {
public:
    explicit Roteiro(int resposta = tapp::mbOK)
        : m_script([resposta](const tapp::DialogRequest&) { return resposta; })
    {
    }
    // This is a reference to the history held by the Dialogs singleton, not a snapshot, so it can
    // change as further dialogs are asked.
    const std::vector<tapp::DialogRequest>& pedidos() const { return tapp::Dialogs::instance().history(); }
    int quantos(tapp::DialogRequest::Kind tipo) const
    {
        int n = 0;
        // The comparison adds 1 or 0, so requests of other kinds leave the count alone.
        for (const tapp::DialogRequest& p : pedidos())
            n += p.kind == tipo;
        return n;
    }

private:
    tapp::ScriptedDialogs m_script;
};

// GoogleTest makes a new fixture object for each test, so `plant` is set up and torn down around
// each one, and a test may add rows or rename tables in it.
class Revisao : public ::testing::Test {
protected:
    // The table name is pasted into the statement because a placeholder can only stand for a
    // value. The six values are bound by position and must follow the table's column order. A
    // failed ASSERT leaves only this helper; the calling test goes on.
    void inserir(const QString& tabela, int empresa, const QString& data, int chave, const QString& especie,
                 const QString& documento, const QString& descricao)
    {
        QSqlQuery q(plant.database().connection());
        ASSERT_TRUE(q.prepare(QStringLiteral("insert into talvo_fis.%1 values (?, ?, ?, ?, ?, ?)").arg(tabela)));
        for (const QVariant& v : QVariantList{empresa, data, chave, especie, documento, descricao})
            q.addBindValue(v);
        ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
    }
    void registrar(int empresa, const QString& data, int chave, const QString& especie, const QString& documento,
                   const QString& descricao)
    {
        inserir(QStringLiteral("INCONSISTENCIA_CONTABILIZACAO"), empresa, data, chave, especie, documento, descricao);
    }
    int contar(const QString& tabela)
    {
        QSqlQuery q(plant.database().connection());
        EXPECT_TRUE(q.exec(QStringLiteral("select count(*) from talvo_fis.") + tabela));
        // A query that yields no row gives -1, so a failure can't pass for an empty table where a
        // test expects 0.
        return q.next() ? q.value(0).toInt() : -1;
    }
    void definirEmpresa(int codigo)
    {
        // The dialect writes the procedure call, so the test holds no database-specific syntax.
        // The parameter is ":e" in the text and plain "e" when it is set.
        tdb::Query q;
        q.setSql(q.database().dialect().procedure(QStringLiteral("TALVO.PKG_TALVO.SET_EMPRESA"), {QStringLiteral(":e")}));
        q.setParam(QStringLiteral("e"), codigo);
        q.execSql();
    }
    QString arquivo(const QString& nome) const { return QDir(testmain::scratchDir()).filePath(nome); }

    testsupport::PlantFixture plant{QStringLiteral("revisao")};
};

QString celula(const Janela& janela, int linha, int coluna)
{
    // With no role given, data() returns the display text, so a date is compared in the form the
    // grid shows, such as 14/12/2026.
    return janela.DS_Inconsistencia->data(janela.DS_Inconsistencia->index(linha, coluna)).toString();
}

TEST_F(Revisao, GridListsTheRecordedRowsByDateThenKind)
{
    // The rows go in as keys 30, 20, 10 and must come out as 10, 20, 30. Date puts 30 last; within
    // 14 December, ACERTO GADO comes before NOTA ENTRADA. Insertion order would give the reverse.
    const QString longa = QStringLiteral("Conta contábil não encontrada: ") + descricaoLonga(40);
    // Guards the test data: with a text of 250 characters or fewer, the check on the cut
    // description below would pass without any cut.
    ASSERT_GT(longa.size(), 250);
    registrar(1, QStringLiteral("2026-12-15 00:00:00"), 30, QStringLiteral("ACERTO GADO"), QStringLiteral("AC 30"),
              QStringLiteral("Centro de custo inativo."));
    registrar(2, QStringLiteral("2026-12-14 00:00:00"), 20, QStringLiteral("NOTA ENTRADA"), QStringLiteral("NF 20"),
              longa);
    registrar(1, QStringLiteral("2026-12-14 00:00:00"), 10, QStringLiteral("ACERTO GADO"), QStringLiteral("AC 10"),
              QStringLiteral("Histórico padrão não cadastrado."));
    Janela janela;

    EXPECT_EQ(QStringLiteral("F_ProcessarContabilizacaoInconsistencia"), janela.objectName());
    EXPECT_EQ(QStringLiteral("Inconsistências Contábeis"), janela.windowTitle());
    EXPECT_EQ(QSize(885, 560), janela.size());
    EXPECT_TRUE(janela.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_TRUE(janela.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(QStringLiteral("&Imprime"), janela.B_Imprime->text());
    EXPECT_EQ(QStringLiteral("Imprimir o relatório"), janela.B_Imprime->toolTip());
    TToolBarPanel* barra = janela.Panel_ToolBar;
    // The exit button only has to come somewhere before the separator, while the print button must
    // follow it directly.
    EXPECT_LT(barra->indexOf(janela.B_Sair), barra->indexOf(janela.ToolButton1));
    EXPECT_EQ(barra->indexOf(janela.ToolButton1) + 1, barra->indexOf(janela.B_Imprime));

    const QStringList titulos{QStringLiteral("Empresa"), QStringLiteral("Data"), QStringLiteral("Chave"),
                              QStringLiteral("Espécie"), QStringLiteral("Documento"), QStringLiteral("Descrição")};
    const int larguras[] = {76, 74, 69, 126, 146};
    // Stops the test here when the column count differs, since the loop takes its range from the
    // titles and not from the model.
    ASSERT_EQ(titulos.size(), janela.DS_Inconsistencia->columnCount());
    for (int c = 0; c < titulos.size(); ++c) {
        SCOPED_TRACE(titulos[c].toStdString());
        EXPECT_EQ(titulos[c], janela.DS_Inconsistencia->headerData(c, Qt::Horizontal).toString());
        EXPECT_EQ(Qt::Alignment(Qt::AlignCenter),
                  janela.DS_Inconsistencia->headerData(c, Qt::Horizontal, Qt::TextAlignmentRole).value<Qt::Alignment>());
        // Only the first five columns have a fixed width. The sixth stretches to fill the grid, so
        // its width is left out and the stretch setting is checked instead.
        if (c < 5) {
            EXPECT_EQ(larguras[c], janela.cxGrid1->horizontalHeader()->sectionSize(c));
        }
    }
    EXPECT_TRUE(janela.cxGrid1->horizontalHeader()->stretchLastSection());

    ASSERT_EQ(3, janela.DS_Inconsistencia->rowCount());
    const QStringList chaves{celula(janela, 0, 2), celula(janela, 1, 2), celula(janela, 2, 2)};
    EXPECT_EQ(QStringList({QStringLiteral("10"), QStringLiteral("20"), QStringLiteral("30")}), chaves);
    EXPECT_EQ(QStringLiteral("14/12/2026"), celula(janela, 0, 1));
    EXPECT_EQ(QStringLiteral("NOTA ENTRADA"), celula(janela, 1, 3));
    EXPECT_EQ(QStringLiteral("NF 20"), celula(janela, 1, 4));
    EXPECT_EQ(longa.left(250), celula(janela, 1, 5)) << "the grid shows the first 250 characters";
    EXPECT_EQ(QStringLiteral("Total:3"), janela.cxGrid1Total->text());
}

TEST_F(Revisao, FooterCountsTheRowsEachTimeTheQueryOpens)
{
    Janela janela;
    EXPECT_EQ(QStringLiteral("Total:0"), janela.cxGrid1Total->text());
    // The recursion adds a row while i is below 1234, which yields exactly the rows 1 to 1234. A
    // count above 999 is needed to see the thousands separator in "1.234".
    plant.exec(QStringLiteral(
        "insert into talvo_fis.INCONSISTENCIA_CONTABILIZACAO "
        "with recursive n(i) as (select 1 union all select i + 1 from n where i < 1234) "
        "select 1, '2026-12-14 00:00:00', i, 'ACERTO GADO', 'AC ' || i, 'Sem conta contábil.' from n"));
    // The rows were inserted behind the window's back, so the query has to be closed and opened
    // again to read them.
    janela.Q_Inconsistencia->close();
    janela.Q_Inconsistencia->open();
    EXPECT_EQ(QStringLiteral("Total:1.234"), janela.cxGrid1Total->text());
    EXPECT_EQ(1234, janela.DS_Inconsistencia->rowCount());
    // Closing alone must bring the footer back to zero; otherwise it would keep the total of rows
    // no longer loaded.
    janela.Q_Inconsistencia->close();
    EXPECT_EQ(QStringLiteral("Total:0"), janela.cxGrid1Total->text());
}

TEST_F(Revisao, PrintedListIsHeadedByTheCompanyAndTheServersPeriod)
{
    // The server's clock runs 40 days behind, so the period cannot come from
    // the local clock.
    plant.exec(QStringLiteral("insert or replace into talvo.talvo_config(nome, valor) "
                              "values ('SYSDATE_OFFSET_SECONDS', '-3456000')"));
    // The name is stored in mixed case while the expected heading is in capitals, so the test also
    // pins the upper-casing.
    plant.exec(QStringLiteral("insert into talvo_fis.EMPRESA(CODIGO_EMPRESA, RAZAO_SOCIAL) "
                              "values (2, 'Frigorifico Boi Gordo Ltda')"));
    registrar(2, QStringLiteral("2026-12-14 00:00:00"), 1, QStringLiteral("ACERTO GADO"), QStringLiteral("AC 1"),
              QStringLiteral("Conta contábil não encontrada."));
    // The offset of -3456000 seconds is 40 days of 86400 seconds, hence addDays(-40). Both ends of
    // the period are the same day because the window reads the clock twice in quick succession.
    const QString hoje = QDateTime::currentDateTime().addDays(-40).date().toString(QStringLiteral("dd/MM/yyyy"));
    const QString periodo = hoje + QStringLiteral(" a ") + hoje;
    // The case without a company must stay first: it only skips the call that sets one, and
    // nothing in the loop clears the company set by a later case.
    const struct {
        const char* caso;
        int empresa;
        QString nome;
    } casos[] = {
        {"no current company", 0, QStringLiteral("<Todas>")},
        {"company 2", 2, QStringLiteral("FRIGORIFICO BOI GORDO LTDA")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        if (c.empresa > 0)
            definirEmpresa(c.empresa);
        Janela janela;
        // The two values are followed through three stages: the window's fields, the report's
        // labels and the text of the PDF. The first check to fail shows where a value was lost.
        EXPECT_EQ(c.nome, janela.sEmpresaContabil);
        EXPECT_EQ(periodo, janela.sPeriodoContabil);

        const QString pdf = arquivo(QStringLiteral("cabecalho-%1.pdf").arg(c.empresa));
        janela.imprimirEmPdf(pdf);
        EXPECT_EQ(c.nome, janela.pplbEmpresa->text());
        EXPECT_EQ(periodo, janela.pplbPeriodo->text());
        // The -layout option keeps each label beside its value as on the page, which the patterns
        // below rely on. The final "-" sends the text to standard output, where executar reads it.
        const QString texto = executar(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        EXPECT_TRUE(texto.contains(QRegularExpression(QStringLiteral("Empresa:\\s+") + QRegularExpression::escape(c.nome))))
            << texto.toStdString();
        EXPECT_TRUE(texto.contains(QRegularExpression(QStringLiteral("Período:\\s+") + QRegularExpression::escape(periodo))))
            << texto.toStdString();
    }
}

TEST(PeriodoContabil, JoinsTheTwoServerReadsAsDates)
{
    // Only the dates may matter: one second apart within a day gives the same date twice, while
    // one second across midnight gives two dates, with the last case also changing month and year.
    const struct {
        QDateTime primeira, segunda;
        const char* esperado;
    } casos[] = {
        {QDateTime(QDate(2026, 12, 14), QTime(9, 0)), QDateTime(QDate(2026, 12, 14), QTime(9, 0, 1)),
         "14/12/2026 a 14/12/2026"},
        {QDateTime(QDate(2026, 12, 14), QTime(23, 59, 59)), QDateTime(QDate(2026, 12, 15), QTime(0, 0)),
         "14/12/2026 a 15/12/2026"},
        {QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59)), QDateTime(QDate(2027, 1, 1), QTime(0, 0)),
         "31/12/2026 a 01/01/2027"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(QString::fromLatin1(c.esperado), Janela::textoPeriodo(c.primeira, c.segunda));
}

TEST_F(Revisao, PrintedListCarriesTheWholeDescriptionLaidOutAsDesigned)
{
    const QString longa = QStringLiteral("Lançamento não contabilizado: ") + descricaoLonga(60);
    registrar(1, QStringLiteral("2026-12-14 00:00:00"), 7, QStringLiteral("NOTA ENTRADA"), QStringLiteral("NF 7"), longa);
    registrar(1, QStringLiteral("2026-12-15 00:00:00"), 8, QStringLiteral("ACERTO GADO"), QStringLiteral("AC 8"),
              QStringLiteral("Primeira linha\n\nTerceira linha"));
    Janela janela;
    // The grid cuts the description at 250 characters, while the PDF checked below must carry all
    // of it.
    EXPECT_EQ(longa.left(250), celula(janela, 0, 5));

    const QString pdf = arquivo(QStringLiteral("lista completa.pdf"));
    janela.imprimirEmPdf(pdf);
    EXPECT_EQ(QStringLiteral("1"), infoPdf(pdf, QStringLiteral("Pages")));
    // A4, 210 x 297 mm, is about 595 x 842 points. Matching only the start leaves out whatever
    // pdfinfo adds after the size.
    EXPECT_TRUE(infoPdf(pdf, QStringLiteral("Page size")).startsWith(QStringLiteral("595 x 842")));
    const QString texto = executar(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    EXPECT_TRUE(semEspacos(texto).contains(semEspacos(longa))) << texto.toStdString();
    for (const char* fixo : {"Relação Inconsistências Contabilização", "Talvo - Sistemas Corporativos - RB", "Emissão:",
                             "Pag.:", "Documento", "Descrição", "NF 7"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(fixo))) << fixo;

    // Positions from the page's top left: 6.35 mm margins, the footer above the
    // 19.05 mm bottom margin.
    const trep::Page& pagina = janela.Relatorio.document()->page(0);
    // The explicit return type keeps this a reference into the page instead of a copy. EXPECT does
    // not stop the lambda, so a text that isn't found is reported and index 0 stands in for -1,
    // letting the later checks still run.
    auto run = [&](const char* t) -> const trep::TextRun& {
        const int i = pagina.find(QString::fromUtf8(t));
        EXPECT_GE(i, 0) << t;
        return pagina.texts.at(static_cast<size_t>(std::max(i, 0)));
    };
    // Offsets are in millimetres from the top left margin corner, and 6.35 is added back in the
    // loop. For the footer, 297 - 6.35 - 19.05 - 5.0 + 0.5 is 267.1, which puts it 273.45 mm below
    // the page's top edge.
    const struct {
        const char* texto;
        double esquerda, topo;
    } posicoes[] = {
        {"Empresa:", 0.8, 20.6}, {"Período:", 2.1, 25.4}, {"Data", 13.2, 33.3}, {"Chave", 40.2, 33.3},
        {"Espécie", 49.5, 33.3}, {"Documento", 86.5, 33.3}, {"Descrição", 108.0, 33.3},
        {"NF 7", 86.5, 38.1}, {"Talvo - Sistemas Corporativos - RB", 0, 297 - 6.35 - 19.05 - 5.0 + 0.5},
        {"Emissão:", 138.4, 297 - 6.35 - 19.05 - 5.0 + 0.5},
    };
    for (const auto& p : posicoes) {
        SCOPED_TRACE(p.texto);
        const trep::TextRun& r = run(p.texto);
        EXPECT_NEAR(6.35 + p.esquerda, r.x, 0.01);
        EXPECT_NEAR(6.35 + p.topo, r.y, 0.01);
    }
    const trep::TextRun& titulo = run("Relação Inconsistências Contabilização");
    // The frame's right edge lies at 6.35 + 99.7 + 97.1 = 203.15 mm. The frame's position alone
    // says nothing about alignment, so the next check requires the text to start to the right of
    // the frame's left side.
    EXPECT_NEAR(6.35 + 99.7 + 97.1, titulo.x + titulo.w, 0.01) << "right-aligned at the frame's right edge";
    EXPECT_GT(titulo.textX, titulo.x);

    // The memo wraps over several lines and keeps the empty line.
    auto linhaY = [&](const char* t) { return run(t).y; };
    const double primeira = linhaY("Primeira linha");
    const double terceira = linhaY("Terceira linha");
    // Counts the text runs that hold the repeated word. An unwrapped description would be a single
    // run, so more than three shows that it was broken over several lines.
    int linhasLonga = 0;
    for (size_t i = 0; i < pagina.texts.size(); ++i)
        linhasLonga += pagina.textAt(i).contains(QStringLiteral("lançamento"));
    EXPECT_GT(linhasLonga, 3);
    EXPECT_GT(terceira - primeira, 2 * 3.0) << "two line steps: the empty line stays";
}

TEST_F(Revisao, PrintButtonPrintsThroughThePrintDialog)
{
    registrar(1, QStringLiteral("2026-12-14 00:00:00"), 1, QStringLiteral("ACERTO GADO"), QStringLiteral("AC 1"),
              QStringLiteral("Sem conta."));
    const struct {
        const char* caso;
        int resposta;
        bool impresso;
    } casos[] = {{"cancelled", tapp::mbCancel, false}, {"confirmed", tapp::mbOK, true}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // Window, target file and scripted answer are new for each case. The file name carries the
        // case name, so the confirmed print can't be mistaken for output of the cancelled one.
        Janela janela;
        // The dialog proposes printing into this file; confirming prints there.
        const QString destino = arquivo(QStringLiteral("impresso-%1.pdf").arg(QLatin1String(c.caso)));
        janela.Relatorio.setAllowPrintToFile(true);
        janela.Relatorio.setOutputFileName(destino);
        Roteiro usuario(c.resposta);
        // click() runs the connected handler before it returns, so the dialog has already been
        // answered when the checks start.
        janela.B_Imprime->click();

        EXPECT_EQ(1, usuario.quantos(tapp::DialogRequest::Print));
        EXPECT_EQ(0, usuario.quantos(tapp::DialogRequest::Message));
        EXPECT_EQ(trep::Report::DeviceType::Printer, janela.Relatorio.deviceType());
        EXPECT_EQ(c.impresso, QFileInfo(destino).isFile());
        if (c.impresso) {
            EXPECT_TRUE(executar(QStringLiteral("pdftotext"), {destino, QStringLiteral("-")}).contains(QStringLiteral("AC 1")));
        }
    }
}

// ---- The error handler's online-accounting branch ------------------------------

class RamoContabilizacaoOnline : public Revisao {
protected:
    // Puts the real chain in place: an exception given to the application goes to erro.Translate,
    // which can reach the inconsistency window through the installed review.
    void SetUp() override
    {
        InstalarRevisaoInconsistencias();
        tapp::Application::instance().setOnException(
            [this](QObject* sender, const std::exception& e) { erro.Translate(sender, e); });
    }
    // The application object and the static hook outlive the test, and the handler holds `this`.
    // Left in place, it would later call into a destroyed fixture.
    void TearDown() override
    {
        tapp::Application::instance().clearOnException();
        TF_Erro::setReviewHook(nullptr);
    }
    // Fills the pending table, not the one the window reads. The error branch itself has to copy
    // the rows across before the window can list them.
    void pendente(int chave, const QString& descricao)
    {
        inserir(QStringLiteral("INCONSISTENCIA_PENDENTE"), 1, QStringLiteral("2026-12-14 00:00:00"), chave,
                QStringLiteral("ACERTO GADO"), QStringLiteral("AC %1").arg(chave), descricao);
    }
    // Hands the exception straight to the application's handler without throwing it. When the
    // window is shown, this returns only after it has closed, so callers can check the outcome on
    // the next line.
    void falhar()
    {
        tapp::Application::instance().handleException(
            nullptr, std::make_exception_ptr(tapp::Error(QStringLiteral("ORA-20999: CTB_ONLINE falha ao contabilizar"))));
    }
    // Unlike FechaAoMostrar, this also finds hidden windows, so one that was closed but never
    // deleted still counts as left over.
    bool sobrouJanela() const
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<Janela*>(w))
                return true;
        return false;
    }

    TF_Erro erro;
};

TEST_F(RamoContabilizacaoOnline, RecordedRowsAreShownModallyThenCleared)
{
    pendente(1, QStringLiteral("Conta contábil não encontrada."));
    pendente(2, QStringLiteral("Centro de custo inativo."));
    // The starting values differ from the expected ones, so the test can't pass if the callback
    // never runs. The callback copies what it sees because the window is gone once falhar()
    // returns.
    int linhasVistas = -1;
    bool modal = false;
    bool global = false;
    QWidget* dono = nullptr;
    QString total;
    FechaAoMostrar<Janela> usuarioFecha([&](Janela& janela) {
        linhasVistas = janela.DS_Inconsistencia->rowCount();
        modal = QApplication::activeModalWidget() == &janela;
        global = F_ProcessarContabilizacaoInconsistencia == &janela;
        dono = janela.parentWidget();
        total = janela.cxGrid1Total->text();
    });
    Roteiro usuario;
    falhar();

    EXPECT_EQ(1, usuarioFecha.vezes());
    EXPECT_EQ(2, linhasVistas);
    EXPECT_TRUE(modal);
    EXPECT_TRUE(global);
    EXPECT_EQ(tapp::Application::instance().applicationWindow(), dono);
    EXPECT_EQ(QStringLiteral("Total:2"), total);
    // The history records modal windows as well as message boxes, so a size of one leaves room for
    // the review window alone.
    ASSERT_EQ(1u, usuario.pedidos().size()) << "the exception's own message is not shown";
    EXPECT_EQ(tapp::DialogRequest::Modal, usuario.pedidos().front().kind);
    EXPECT_EQ(QStringLiteral("F_ProcessarContabilizacaoInconsistencia"), usuario.pedidos().front().objectName);
    EXPECT_EQ(0, contar(QStringLiteral("INCONSISTENCIA_CONTABILIZACAO")));
    EXPECT_EQ(0, contar(QStringLiteral("INCONSISTENCIA_PENDENTE")));
    EXPECT_EQ(nullptr, F_ProcessarContabilizacaoInconsistencia);
    EXPECT_FALSE(sobrouJanela()) << "released after it closed";
}

// Nothing pending, so no row changes: the trail of statements shows that the
// server was still asked to record, and that the clean-up still ran after it.
TEST_F(RamoContabilizacaoOnline, NothingRecordedShowsNoWindowAndStillClears)
{
    // The callback has nothing to look at, but the object still closes a window that appears by
    // mistake, which would otherwise block the test in its modal loop.
    FechaAoMostrar<Janela> usuarioFecha([](Janela&) {});
    Roteiro usuario;
    // Created just before falhar(), so the trail starts with the statements of the error branch.
    testsupport::SqliteTrail trilha(plant.database().connection());
    falhar();

    EXPECT_EQ(0, usuarioFecha.vezes());
    EXPECT_TRUE(usuario.pedidos().empty());
    // The shared prefix selects both tables. The order matters: pending rows are copied, then
    // removed from the pending table, and the copy is cleared last, after the point where the
    // window would have been shown.
    EXPECT_EQ(trilha.changesTo(QStringLiteral("INCONSISTENCIA_")),
              (QStringList{QStringLiteral("INSERT INTO TALVO_FIS.INCONSISTENCIA_CONTABILIZACAO SELECT * FROM TALVO_FIS.INCONSISTENCIA_PENDENTE"),
                           QStringLiteral("DELETE FROM TALVO_FIS.INCONSISTENCIA_PENDENTE"),
                           QStringLiteral("DELETE FROM TALVO_FIS.INCONSISTENCIA_CONTABILIZACAO")}));
    EXPECT_EQ(0, contar(QStringLiteral("INCONSISTENCIA_CONTABILIZACAO")));
    EXPECT_FALSE(sobrouJanela());
}

TEST_F(RamoContabilizacaoOnline, WindowThatCannotBeMadeStillLetsTheCleanUpRun)
{
    pendente(1, QStringLiteral("Conta contábil não encontrada."));
    definirEmpresa(1);
    // With company 1 current, the window needs its name from EMPRESA, so renaming that table makes
    // its construction fail. The inconsistency tables are untouched, so the recording and the
    // clean-up can still work.
    plant.exec(QStringLiteral("alter table talvo_fis.EMPRESA rename to EMPRESA_AUSENTE"));
    FechaAoMostrar<Janela> usuarioFecha([](Janela&) {});
    Roteiro usuario;
    falhar();

    EXPECT_EQ(0, usuarioFecha.vezes());
    // Only modal requests are ruled out; whether the failure brought up a message box is left
    // open.
    EXPECT_EQ(0, usuario.quantos(tapp::DialogRequest::Modal));
    EXPECT_EQ(0, contar(QStringLiteral("INCONSISTENCIA_CONTABILIZACAO")));
    EXPECT_EQ(0, contar(QStringLiteral("INCONSISTENCIA_PENDENTE")));
    // The global pointer must be null after a failed construction too, or later code could use a
    // window that was never completed.
    EXPECT_EQ(nullptr, F_ProcessarContabilizacaoInconsistencia);
    EXPECT_FALSE(sobrouJanela());
}

} // namespace
