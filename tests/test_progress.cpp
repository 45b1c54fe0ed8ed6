// Feedback on long report runs: the layout and the query reads report their
// progress and stop on request; the reporting window shows a progress dialog
// whose Cancel ends the run without preview, printing or message; the batch
// command prints its progress only on a terminal.
#include "data/U_Datamodule_Library.h"
#include "forms/SpeedButton.h"
#include "forms/U_Preview.h"
#include "main/TestMain.h"
#include "plantdb/PlantDb.h"
#include "platform/app/Application.h"
#include "platform/app/Dialogs.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/report/MemoryPipeline.h"
#include "platform/report/Report.h"
#include "platform/report/ReportProgress.h"
#include "reporting/JanelaRelatorios.h"
#include "reporting/U_RReportingMateriaPrima.h"
#include "forms/ProgressoRelatorio.h"
#include "reporting/JanelaCampoData.h"
#include "support/DialogAnswers.h"
#include "support/ModuleSession.h"
#include "support/ProgramRun.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

// Records what a run reports and asks to stop when a page or a row count is reached.
class ProgressoRoteirizado : public trep::ReportProgress {
public:
    int pararNaPagina = 0;     // 0: never
    int pararComLinhas = 0;    // 0: never
    std::vector<int> paginas;  // every page started
    // Each entry is the size of one step, not a running total, so the rows read so far are the sum
    // of the list.
    std::vector<int> lotes;    // every rowsRead count

    void rowsRead(int count) override { lotes.push_back(count); }
    void pageStarted(int page) override { paginas.push_back(page); }
    // Derives the answer from what was recorded, so it changes only after a rowsRead or
    // pageStarted call. With pararComLinhas 300, a first step of 256 answers false and a second
    // one, 512 in total, answers true. The comparisons are "at least", so a limit jumped over by a
    // step still stops the run.
    bool cancelRequested() override
    {
        int linhas = 0;
        for (int n : lotes)
            linhas += n;
        return (pararNaPagina > 0 && !paginas.empty() && paginas.back() >= pararNaPagina)
            || (pararComLinhas > 0 && linhas >= pararComLinhas);
    }
};

// Builds 1, 2, ..., n, the page list a run should report. Comparing whole lists catches a skipped
// page, a repeated one and a page started after the stop; n = 0 gives an empty list.
std::vector<int> DeUmA(int n)
{
    std::vector<int> v;
    for (int i = 1; i <= n; ++i)
        v.push_back(i);
    return v;
}

// ---- The report engine ------------------------------------------------------

// 200 detail lines of 10 mm on A4: 8 pages with a 10 mm page header.
class ProgressoDoRelatorio : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (int i = 0; i < 200; ++i)
            linhas.appendRow({i});
        trep::ReportDefinition& def = relatorio.definition();
        // The report is given the address of the pipeline, not the pipeline itself, so linhas has
        // to stay alive while relatorio can lay out.
        def.body().setPipeline(&linhas);
        def.pageHeader().setHeight(10);
        def.pageHeader().addLabel({0, 0, 80, 6}, QStringLiteral("Cabeçalho"));
        def.body().detail().setHeight(10);
        def.body().detail().addDBText({0, 0, 30, 8}, QStringLiteral("N"), trep::Font::arial(8));
    }

    // Declared before relatorio so that it is destroyed after it: members go in reverse order of
    // declaration, and the report refers to this pipeline.
    trep::MemoryPipeline linhas{{QStringLiteral("N")}, QStringLiteral("ppLinhas")};
    trep::Report relatorio;
};

TEST_F(ProgressoDoRelatorio, CancelAtAPageLeavesNoDocumentAndStopsThere)
{
    // A first run without any progress object gives the page count that the table below is
    // measured against.
    relatorio.prepare();
    const int total = relatorio.document()->pageCount();
    // Page 3 has to lie strictly inside the document; with fewer pages the cases for a middle page
    // and for the last page could coincide.
    ASSERT_GE(total, 5);

    // The last row stops on the final page: although every page was started by then, the run still
    // counts as cancelled and must leave no document.
    const struct {
        int pararNaPagina;
        bool documento;
        int paginasVistas;
    } casos[] = {
        {0, true, total},  // never cancelled: every page reported once, in order
        {1, false, 1},
        {3, false, 3},
        {total, false, total},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(testing::Message() << "cancel at page " << c.pararNaPagina);
        relatorio.prepare();  // an earlier document must not survive a cancelled run
        ProgressoRoteirizado andamento;
        andamento.pararNaPagina = c.pararNaPagina;
        // The report keeps a plain pointer to an object local to this loop pass, hence the reset
        // to null once the run is over, whether it threw or not.
        relatorio.setProgress(&andamento);
        bool cancelado = false;
        try {
            relatorio.prepare();
        } catch (const trep::ReportCancelled&) {
            cancelado = true;
        }
        relatorio.setProgress(nullptr);
        // The three checks go together: a run either throws, leaving neither a document nor a
        // pending flag, or completes with both. The document laid out just before the cancelled
        // run must be gone too, not shown as if it were the new result.
        EXPECT_EQ(cancelado, !c.documento);
        EXPECT_EQ(relatorio.document() != nullptr, c.documento);
        EXPECT_EQ(relatorio.documentPending(), c.documento);
        EXPECT_EQ(andamento.paginas, DeUmA(c.paginasVistas));
        if (c.documento) {
            EXPECT_EQ(relatorio.document()->pageCount(), total);
        }
    }
}

// The cancellation is a silent abort: the application's guard shows nothing.
TEST_F(ProgressoDoRelatorio, CancelIsASilentAbortForTheGuard)
{
    ProgressoRoteirizado andamento;
    andamento.pararNaPagina = 2;
    relatorio.setProgress(&andamento);
    QStringList erros;
    // The handler writes to a list local to this test, so it is removed before the test returns;
    // otherwise a later error would reach a list that no longer exists.
    tapp::Application::instance().setOnException([&](QObject*, const std::exception& e) {
        erros << tapp::messageOf(e);
    });
    // The exception does not leave guarded(); the caller learns of the abort from the false result
    // alone, which is why the test needs both that result and the empty error list.
    const bool ok = tapp::guarded(nullptr, [&] { relatorio.prepare(); });
    tapp::Application::instance().clearOnException();
    EXPECT_FALSE(ok);
    EXPECT_TRUE(erros.isEmpty()) << erros.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(relatorio.document(), nullptr);
}

// A PDF run cancelled during the layout writes nothing: an existing file stays
// as it was and no other file appears.
TEST_F(ProgressoDoRelatorio, CancelledPdfRunLeavesTheOldFileAlone)
{
    const QString pasta = QDir(testmain::scratchDir()).filePath(QStringLiteral("pdf-cancelado"));
    // Starting from an empty directory makes the exact file listing at the end meaningful;
    // leftovers of an earlier run would fail it.
    QDir(pasta).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(pasta));
    const QString arquivo = QDir(pasta).filePath(QStringLiteral("relatorio.pdf"));
    {
        // The inner block closes the file, which writes its five bytes out, before the report run
        // is pointed at the same path.
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write("antes"), 5);
    }
    ProgressoRoteirizado andamento;
    andamento.pararNaPagina = 4;
    relatorio.setProgress(&andamento);
    relatorio.setDeviceType(trep::Report::DeviceType::PDFFile);
    relatorio.setOutputFileName(arquivo);
    // Outside guarded() the cancellation reaches the caller of print() as an exception, the same
    // one that prepare() throws.
    EXPECT_THROW(relatorio.print(), trep::ReportCancelled);

    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("antes"));
    // Hidden entries are listed as well, so a temporary file with a leading dot would also be
    // noticed.
    EXPECT_EQ(QDir(pasta).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("relatorio.pdf")});
}

// A viewer shows a document its caller has just laid out, and lays the report
// out itself when no fresh document waits.
TEST_F(ProgressoDoRelatorio, DocumentIsPendingFromPrepareUntilADeviceGetsIt)
{
    EXPECT_FALSE(relatorio.documentPending());
    relatorio.prepare();
    EXPECT_TRUE(relatorio.documentPending());
    std::shared_ptr<const trep::Document> mostrado;
    relatorio.setScreenHook([&](std::shared_ptr<const trep::Document> d) { mostrado = std::move(d); });
    relatorio.send(trep::Report::DeviceType::Screen);
    EXPECT_FALSE(relatorio.documentPending());
    // Compares pointers, not contents: the screen must receive the very document the report holds.
    // Having been handed over, it is no longer pending, yet the report still keeps it.
    EXPECT_EQ(mostrado, relatorio.document());
}

// ---- Query reads ------------------------------------------------------------

class ProgressoDaLeitura : public ::testing::Test {
protected:
    void SetUp() override
    {
        arquivo = QDir(testmain::scratchDir()).filePath(QStringLiteral("leitura.db"));
        QFile::remove(arquivo);
        {
            QSqlDatabase criar = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("criar-leitura"));
            criar.setDatabaseName(arquivo);
            ASSERT_TRUE(criar.open());
            QSqlQuery q(criar);
            ASSERT_TRUE(q.exec(QStringLiteral("CREATE TABLE numeros (n INTEGER)")));
            // The recursive select yields 1 to 600, one row each. With steps of 256 that makes two
            // full steps and a rest of 88, and a filter on n picks any smaller count exactly.
            ASSERT_TRUE(q.exec(QStringLiteral("WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c "
                                              "WHERE n < 600) INSERT INTO numeros SELECT n FROM c")));
        }
        // Must come after the block above: Qt wants no QSqlDatabase or QSqlQuery object using a
        // connection to be left when the connection is removed, so criar and q have to be
        // destroyed first.
        QSqlDatabase::removeDatabase(QStringLiteral("criar-leitura"));
        tdb::ConnectionSettings s;
        s.file = arquivo;
        // The name links the two sides: the test's query is constructed with "Progresso" and
        // reaches this database by it.
        banco = std::make_unique<tdb::Database>(QStringLiteral("Progresso"));
        banco->setConnectionSettings(s);
    }
    void TearDown() override { banco.reset(); }

    QString arquivo;
    std::unique_ptr<tdb::Database> banco;
};

TEST_F(ProgressoDaLeitura, RowsAreReportedInStepsAndACancelLeavesTheQueryClosed)
{
    const int passo = tdb::Query::RowProgressStep;
    // The expected lists below are written out for steps of 256, so a changed step size stops the
    // test here instead of failing each case obscurely.
    ASSERT_EQ(passo, 256);
    // A read that reaches its end makes one last report with the rest, even when that is 0: 512
    // rows give 256, 256, 0 and an empty result gives a single 0. A cancelled read makes no such
    // final report. The limit is looked at only when a step is reported, so a limit of 1 still
    // reads 256 rows.
    const struct {
        const char* filtro;
        int pararComLinhas;
        std::vector<int> lotes;
        bool aberta;
    } casos[] = {
        {"n <= 600", 0, {256, 256, 88}, true},
        {"n <= 512", 0, {256, 256, 0}, true},
        {"n < 0", 0, {0}, true},
        {"n <= 600", 300, {256, 256}, false},  // the stop comes at the next step
        {"n <= 600", 1, {256}, false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(testing::Message() << c.filtro << ", stop at " << c.pararComLinhas);
        tdb::Query q(QStringLiteral("Progresso"));
        q.setSql(QStringLiteral("SELECT n FROM numeros WHERE %1 ORDER BY n").arg(QLatin1String(c.filtro)));
        ProgressoRoteirizado andamento;
        andamento.pararComLinhas = c.pararComLinhas;
        // The count is recorded before the check, so the step just read already counts towards the
        // limit. The exception thrown by the check travels through open() to the catch below.
        q.setRowProgress([&](int linhas) {
            andamento.rowsRead(linhas);
            andamento.checkCancelled();
        });
        bool cancelado = false;
        try {
            q.open();
        } catch (const trep::ReportCancelled&) {
            cancelado = true;
        }
        EXPECT_EQ(cancelado, !c.aberta);
        // A cancelled read must not leave a query that looks open with only part of its rows.
        EXPECT_EQ(q.active(), c.aberta);
        EXPECT_EQ(andamento.lotes, c.lotes);
    }
}

// ---- The reporting window ---------------------------------------------------

QString ArquivoDemo()
{
    // The demo plant is built on the first call and then shared by the window tests and the batch
    // test, which therefore must not alter its data.
    static QString arquivo;
    if (arquivo.isEmpty()) {
        arquivo = QDir(testmain::scratchDir()).filePath(QStringLiteral("progresso.db"));
        plantdb::DemoOptions opcoes;
        opcoes.companies = 3;
        opcoes.years = 0.25;
        opcoes.scale = 1;
        plantdb::createSqliteDemo(arquivo, opcoes);
    }
    return arquivo;
}

// The plant's layouts, with the last report handed out kept for the checks.
class RelatoriosObservados : public IRelatoriosReporting {
public:
    trep::Report& RelatorioSintetico(DadosSintetico& dados, const DadosGraficos* graficos) override
    {
        ultimo = &m_reais->RelatorioSintetico(dados, graficos);
        return *ultimo;
    }
    trep::Report& RelatorioAnalitico(DadosAnalitico& dados, const CabecalhoAnalitico& cabecalho) override
    {
        ultimo = &m_reais->RelatorioAnalitico(dados, cabecalho);
        return *ultimo;
    }
    // Points at a report owned elsewhere. Null means that no layout has been asked for since it
    // was last cleared, which is how a test tells a stop during reading from one during layout.
    trep::Report* ultimo = nullptr;

private:
    std::unique_ptr<IRelatoriosReporting> m_reais = CriarRelatoriosReporting();
};

// Does nothing unless RM_SCREENSHOT_DIR is set, so ordinary runs neither wait nor write images.
// The directory has to exist already, as none is created here.
void Retrato(QWidget& janela, const QString& nome)
{
    const QString pasta = qEnvironmentVariable("RM_SCREENSHOT_DIR");
    if (pasta.isEmpty())
        return;
    if (!QTest::qWaitForWindowExposed(&janela))
        ADD_FAILURE() << "the window to photograph never showed";
    QTest::qWait(50);
    // The whole screen where there is one (under Xvfb), else the window alone.
    QScreen* tela = QGuiApplication::primaryScreen();
    // Window id 0 stands for the whole screen, which shows the dialog together with the window
    // behind it. On platforms other than xcb only the widget itself is drawn into the image.
    const QPixmap imagem = tela && QGuiApplication::platformName() == QLatin1String("xcb") ? tela->grabWindow(0)
                                                                                            : janela.grab();
    imagem.save(QDir(pasta).filePath(nome + QStringLiteral(".png")));
}

class JanelaComProgresso : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The database settings in the environment are put in place before the module session is
        // created; a URL inherited from the caller's environment is dropped so that only the demo
        // file is named.
        qunsetenv("RMREPORT_DB_URL");
        qputenv("RMREPORT_DB_FILE", QFile::encodeName(ArquivoDemo()));
        modulo = std::make_unique<testsupport::ModuleSession>(erros);
        // The print dialog is answered with Cancel, every message with OK.
        respostas = std::make_unique<testsupport::DialogAnswers>();
        DataModule_Library->SetEmpresa(1);

        janela = std::make_unique<TF_RReportingMateriaPrima>();
        auto relatorios = std::make_unique<RelatoriosObservados>();
        // The plain pointer is taken before ownership moves to the window. It is valid only as
        // long as the window keeps this object.
        observados = relatorios.get();
        janela->setRelatorios(std::move(relatorios));
        janela->show();
        janela->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(janela.get()));
        // A quarter of a year of every company, analytical: several pages.
        QTest::mouseClick(janela->rbAnalitico, Qt::LeftButton);
        janela->DBLookupComboEmpresa->setCurrentIndex(0);  // "< Todas >"
        janela->cxDataInicial->SetDate(QDate::currentDate().addDays(-90));
    }

    void TearDown() override
    {
        // The explicit order matters: the window goes first, while the dialog answers and the
        // module session still exist. Left to the destructors, modulo would go first and janela
        // last, since members are destroyed in reverse order of declaration.
        janela.reset();
        respostas.reset();
        modulo.reset();
    }

    // What a run looked like from outside while a timer watched it.
    struct Observacao {
        bool dialogo = false;    // the progress dialog showed
        QString rotulo;          // its text when Cancel was clicked
        bool cancelou = false;
        bool preview = false;    // a preview window showed
    };

    // Clicks the button and watches the run: Cancel is clicked in the progress
    // dialog once its text satisfies `quando`; a preview is closed at once.
    Observacao Rodar(QWidget* botao, std::function<bool(const QString&)> quando)
    {
        Observacao o;
        QTimer vigia;
        // An interval of 0 fires whenever the event loop has nothing else to do. The click below
        // does not return until the run is over, so this timer acts only while the run, its dialog
        // or the preview processes events.
        vigia.setInterval(0);
        QObject::connect(&vigia, &QTimer::timeout, [&] {
            // Looked at before the progress dialog because an open preview would hold the click
            // below until someone closes it.
            if (auto* preview = janela->findChild<TF_Preview*>(); preview && preview->isVisible()) {
                o.preview = true;
                preview->reject();
                return;
            }
            // Looked up again on each tick, as the dialog may not exist yet or may be gone
            // already. After one click on Cancel the watcher leaves it alone.
            auto* dialogo = janela->findChild<QProgressDialog*>(QStringLiteral("ProgressoRelatorio"));
            if (!dialogo || !dialogo->isVisible() || o.cancelou)
                return;
            o.dialogo = true;
            // With an empty `quando` the run is only watched: the dialog is noted as seen but not
            // cancelled.
            if (!quando || !quando(dialogo->labelText()))
                return;
            // Copied before the click, after which the dialog may change its text or disappear.
            o.rotulo = dialogo->labelText();
            Retrato(*dialogo, QStringLiteral("progresso-%1").arg(o.rotulo.contains(QStringLiteral("página")) ? 2 : 1));
            auto* cancelar = dialogo->findChild<QPushButton*>();
            if (cancelar) {
                QTest::mouseClick(cancelar, Qt::LeftButton);
                o.cancelou = true;
            }
        });
        vigia.start();
        // Blocks until the button's handler has finished, nested event loops included, so the
        // observation is complete when it returns.
        QTest::mouseClick(botao, Qt::LeftButton);
        vigia.stop();
        return o;
    }

    bool PediuImpressao() const { return respostas->asked(tapp::DialogRequest::Print); }

    std::unique_ptr<TF_RReportingMateriaPrima> janela;
    // Belongs to the window, which received it through setRelatorios; do not use it once janela
    // has been reset.
    RelatoriosObservados* observados = nullptr;
    QStringList erros;
    std::unique_ptr<testsupport::DialogAnswers> respostas;
    std::unique_ptr<testsupport::ModuleSession> modulo;
};

TEST_F(JanelaComProgresso, CancelEndsTheRunSilentlyAndTheWindowWorksOnAfterwards)
{
    // These prefixes select the phase to cancel in and must match the dialog's texts in the
    // module's language, here Portuguese. If a text changes, Cancel is not clicked and the case
    // fails with "dialog text never matched".
    const auto lendo = [](const QString& t) { return t.startsWith(QStringLiteral("Lendo os dados")); };
    const auto montando = [](const QString& t) { return t.startsWith(QStringLiteral("Montando as páginas: página")); };
    const struct {
        const char* nome;
        bool imprime;
        std::function<bool(const QString&)> quando;
        bool layout;  // the report was handed out (cancelled during its layout)
    } casos[] = {
        {"preview, while reading", false, lendo, false},
        {"preview, while laying out", false, montando, true},
        {"printer, while laying out", true, montando, true},
    };
    // Without a delay the dialog shows even in a run that would otherwise finish before it
    // appeared.
    janela->AtrasoProgressoMs = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // The fixture is shared by all cases of the loop, so the last report and the dialog
        // history are cleared; otherwise one case would be judged by what the one before it left.
        observados->ultimo = nullptr;
        tapp::Dialogs::instance().clearHistory();
        const Observacao o = Rodar(c.imprime ? janela->B_Imprime : janela->B_Visualiza, c.quando);

        EXPECT_TRUE(o.dialogo);
        EXPECT_TRUE(o.cancelou) << "dialog text never matched";
        EXPECT_FALSE(o.preview);
        EXPECT_FALSE(PediuImpressao());
        EXPECT_TRUE(tapp::Dialogs::instance().history().empty());
        EXPECT_TRUE(erros.isEmpty()) << erros.join(QLatin1Char('\n')).toStdString();
        // The data is read before a layout is requested, so a stop while reading leaves this null.
        // A stop during layout leaves a report, but one without a document.
        EXPECT_EQ(observados->ultimo != nullptr, c.layout);
        if (observados->ultimo) {
            EXPECT_EQ(observados->ultimo->document(), nullptr);
        }
        // Nothing of the run is left over the window.
        EXPECT_EQ(janela->findChild<QProgressDialog*>(), nullptr);
        EXPECT_EQ(janela->findChild<TF_Preview*>(), nullptr);
        // A wait cursor set for the run has to be taken back on the cancelled path too, or the
        // application would go on looking busy.
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        EXPECT_TRUE(janela->isEnabled());
        EXPECT_TRUE(janela->B_Visualiza->isEnabled());
    }

    // The next run goes through to the preview, without a dialog when quick enough.
    janela->AtrasoProgressoMs = 60000;
    // The delay of a minute is far longer than this run should take, so no dialog is expected. The
    // same window and the same button are used, which shows that the cancelled runs left nothing
    // blocking them.
    const Observacao o = Rodar(janela->B_Visualiza, nullptr);
    EXPECT_FALSE(o.dialogo);
    EXPECT_TRUE(o.preview);
    ASSERT_NE(observados->ultimo, nullptr);
    ASSERT_NE(observados->ultimo->document(), nullptr);
    EXPECT_GE(observados->ultimo->document()->pageCount(), 2);
    EXPECT_TRUE(erros.isEmpty()) << erros.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// The dialog's texts follow the module's language; the counts use its digit grouping.
TEST(ProgressoRelatorioTextos, FollowTheLanguage)
{
    QWidget dono;
    // The expected count is the sum of the two reports made below, 12000 + 345 = 12345, grouped
    // with a point for languages 1 and 2 and with a comma for language 3.
    const struct {
        int idioma;
        const char* lendo;
        const char* montando;
        const char* cancelar;
    } casos[] = {
        {1, "Lendo os dados: 12.345 registros lidos", "Montando as páginas: página 3 (12.345 registros lidos)", "Cancelar"},
        {2, "Leyendo los datos: 12.345 registros leídos", "Armando las páginas: página 3 (12.345 registros leídos)",
         "Cancelar"},
        {3, "Reading the data: 12,345 rows read", "Laying out the pages: page 3 (12,345 rows read)", "Cancel"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.idioma);
        TProgressoRelatorio andamento(&dono, c.idioma, 0);
        andamento.rowsRead(12000);
        andamento.rowsRead(345);
        EXPECT_EQ(andamento.labelText(), QString::fromUtf8(c.lendo));
        EXPECT_FALSE(andamento.cancelRequested());  // shows the dialog
        ASSERT_NE(andamento.dialog(), nullptr);
        auto* cancelar = andamento.dialog()->findChild<QPushButton*>();
        ASSERT_NE(cancelar, nullptr);
        EXPECT_EQ(cancelar->text(), QString::fromUtf8(c.cancelar));
        // Starting a page switches the text to the layout phase while the row total from the
        // reading phase stays in it.
        andamento.pageStarted(3);
        EXPECT_EQ(andamento.labelText(), QString::fromUtf8(c.montando));
        // The dialog and the cursor are checked while the object is still alive: finish() itself
        // has to remove them, not the destructor.
        andamento.finish();
        EXPECT_EQ(andamento.dialog(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
}

// ---- The batch command ------------------------------------------------------

testsupport::ProgramRun Executar(const QString& programa, const QStringList& argumentos)
{
    return testsupport::runProgram(programa, argumentos, 240000);
}

// Quotes a text as one word for a POSIX shell. Nothing is special between single quotes except the
// quote itself, which is written by closing, adding an escaped quote and reopening: a'b becomes
// 'a'\''b'.
QString AspasSimples(const QString& texto)
{
    QString t = texto;
    return QLatin1Char('\'') + t.replace(QLatin1Char('\''), QStringLiteral("'\\''")) + QLatin1Char('\'');
}

TEST(BatchProgresso, OnlyATerminalGetsTheProgress)
{
    const QString rmbatch = QStringLiteral(RM_BINARY_DIR "/host/rmbatch");
    const QString pdf = QDir(testmain::scratchDir()).filePath(QStringLiteral("batch-progresso.pdf"));
    const QStringList argumentos{QStringLiteral("--db"), ArquivoDemo(), QStringLiteral("--company"), QStringLiteral("0"),
                                 QStringLiteral("--from"), QDate::currentDate().addDays(-90).toString(QStringLiteral("dd/MM/yyyy")),
                                 QStringLiteral("--to"), QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")),
                                 QStringLiteral("--mode"), QStringLiteral("analytical"), QStringLiteral("--pdf"), pdf};

    // Standard error a pipe (a log, a scheduler): not a byte of progress.
    QFile::remove(pdf);
    // The old PDF was removed first, so its existence afterwards proves that this run wrote it;
    // the terminal run does the same.
    const testsupport::ProgramRun cano = Executar(rmbatch, argumentos);
    EXPECT_EQ(cano.exitCode, 0);
    EXPECT_EQ(cano.err, QByteArray());
    EXPECT_EQ(cano.out, QByteArray());
    EXPECT_TRUE(QFile::exists(pdf));

    // Standard error a terminal (script(1) runs it on a pseudo-terminal).
    QFile::remove(pdf);
    // script takes the command as a single string and hands it to a shell, so the program and each
    // argument are quoted one by one before they are joined with spaces.
    QStringList comando{AspasSimples(rmbatch)};
    for (const QString& a : argumentos)
        comando << AspasSimples(a);
    // The options keep script's own start and end messages out (q), pass on the exit code of the
    // command (e) and name the command (c). The recording goes to /dev/null, since the output is
    // captured here anyway.
    const testsupport::ProgramRun tty = Executar(QStringLiteral("script"),
                                                 {QStringLiteral("-qec"), comando.join(QLatin1Char(' ')), QStringLiteral("/dev/null")});
    EXPECT_EQ(tty.exitCode, 0) << tty.out.toStdString();
    // On the pseudo-terminal standard output and standard error arrive as one stream, so the
    // progress is looked for in out rather than in err.
    const QString texto = QString::fromUtf8(tty.out);
    EXPECT_TRUE(texto.contains(QStringLiteral("rmbatch: reading data: "))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QRegularExpression(QStringLiteral("rmbatch: laying out page [0-9]+ \\([0-9]+ rows read\\)"))))
        << texto.toStdString();
    // The line is ended when the run ends.
    EXPECT_TRUE(texto.endsWith(QStringLiteral("\n"))) << texto.toStdString();
    EXPECT_TRUE(QFile::exists(pdf));
}

} // namespace
