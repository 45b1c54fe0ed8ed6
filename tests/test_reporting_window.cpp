// The raw-material reporting window over a demo plant: its state when shown,
// the mode and code fields with their lookups, the date checks, the hand-over
// of a prepared report to the preview and the printer, and the bracket grid
// with its save.
#include "data/U_Datamodule_Library.h"
#include "forms/NumEdit.h"
#include "forms/SpeedButton.h"
#include "forms/U_Preview.h"
#include "errors/U_Erro.h"
#include "forms/U_RelatorioExportar.h"
#include "lookup/C_PesquisaGlobal.h"
#include "lookup/C_PesquisaGlobal2.h"
#include "lookup/C_PesquisaGlobal5.h"
#include "main/TestMain.h"
#include "plantdb/PlantDb.h"
#include "platform/app/Dialogs.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Session.h"
#include "platform/lang/LangDispatcher.h"
#include "platform/report/Report.h"
#include "platform/report/Viewer.h"
#include "reporting/JanelaCampoData.h"
#include "reporting/JanelaGradePrazo.h"
#include "reporting/JanelaRelatorios.h"
#include "reporting/ReportJson.h"
#include "reporting/U_RReportingMateriaPrima.h"
#include "support/Accelerators.h"
#include "support/DialogAnswers.h"
#include "support/GridCells.h"
#include "support/ModulePlant.h"
#include "support/ModuleSession.h"

#include <QCheckBox>

#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QGroupBox>
#include <QHeaderView>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

namespace {

using tapp::DialogRequest;
using Janela = TF_RReportingMateriaPrima;

// Read once, before main runs, so the offsets in the tests, such as 60 days back, count from the
// same day however long the run takes.
const QDate kHoje = QDate::currentDate();

// The demo plant the window opens: an SQLite file, or a database on the
// PostgreSQL test cluster when RM_TEST_BACKEND=postgres.
plantdb::DemoOptions opcoesDemo()
{
    // Three companies are enough for the tests: the session works for 2, the company list is
    // searched for 1 to 3, and 99 is sure to be missing. years is 0.25, about 91 days, and the
    // longest look-back in the tests is 90.
    plantdb::DemoOptions options;
    options.companies = 3;
    options.years = 0.25;
    options.scale = 0.5;
    return options;
}

// One plant for the whole file: rows that a test adds outlive it. SetUp therefore empties the
// bracket table, and the product test deletes the two products it inserted.
testsupport::ModulePlant g_planta(QStringLiteral("janela.db"), opcoesDemo());

// The save test needs this to choose how it makes an insert fail and which word it then looks for
// in the error, because the two databases do both differently.
bool emPostgres()
{
    return testsupport::ModulePlant::postgres();
}

// The bracket table as another connection sees it: committed rows only.
using LinhaPrazo = std::tuple<QString, double, double>;
// Opens a session and a connection of its own for each call, so edits still held by the grid or by
// an open transaction of the module do not show. Sorting by start and then by description makes
// the result comparable with kPadrao whatever order the rows were inserted in.
std::vector<LinhaPrazo> TabelaPrazos()
{
    std::vector<LinhaPrazo> linhas;
    tdb::Session outra;
    tdb::Database db(QStringLiteral("Leitura"), outra);
    db.setConnectionSettings(g_planta.settings());
    QSqlQuery q(db.connection());
    // EXPECT and not ASSERT, since ASSERT cannot be used in a function that returns a value. A
    // failed query is recorded as a test failure and the function returns an empty list.
    EXPECT_TRUE(q.exec(QStringLiteral("SELECT DESCRICAO, VALOR_INICIAL, VALOR_FINAL FROM talvo_pec.PARAM_REPORTING_MATERIAPRIMA "
                                      "ORDER BY VALOR_INICIAL, DESCRICAO")));
    while (q.next())
        linhas.emplace_back(q.value(0).toString(), q.value(1).toDouble(), q.value(2).toDouble());
    return linhas;
}

// Listed by start, the order TabelaPrazos() returns, so the two compare directly. Each bracket
// starts the day after the one before it ends (0 then 1, 5 then 6, 10 then 11, 28 then 29), so no
// day from 0 to 9999 is uncovered. Tests that expect a changed table copy this list and alter one
// value, for example the end of entry 4 through std::get<2>.
const std::vector<LinhaPrazo> kPadrao = {{QStringLiteral("À Vista"), 0, 0},
                                         {QStringLiteral("5 Dias"), 1, 5},
                                         {QStringLiteral("10 Dias"), 6, 10},
                                         {QStringLiteral("28 Dias"), 11, 28},
                                         {QStringLiteral("Acima de 28 Dias"), 29, 9999}};

// Runs statements on the module's own connection.
void Executar(const QString& sql)
{
    tdb::Query q;
    q.setSql(sql);
    q.execSql();
}

// Reads on the module's own connection, like Executar. A query without rows gives an empty list,
// because the loop tests isEmpty() before it reads a value, so indexing the result needs a row to
// be there.
QVariantList PrimeiraLinha(const QString& sql)
{
    tdb::Query q;
    q.setSql(sql);
    q.open();
    QVariantList valores;
    for (int c = 0; !q.isEmpty() && c < q.fieldCount(); ++c)
        valores << q.value(0, c);
    return valores;
}

// Stand-in for the layouts: records what each run handed over and returns a
// one-label report that the preview and the printer can lay out.
struct Entrega {
    QString relatorio;
    QByteArray dados;  // the datasets as JSON
    // Filled by analytic runs only; a summary run stores an empty header here.
    CabecalhoAnalitico cabecalho;
    // Holds the address and no copy, so a test can tell that the window passed its own Graficos.
    // Analytic runs leave it null through this default.
    const DadosGraficos* graficos = nullptr;  // the chart page's months, when asked for
};

// The window owns this object, but the list it writes to belongs to the fixture and must outlive
// the window. Both kinds of run return the same report, so a test can recognise it in the preview
// by its address and read from it afterwards whether it went to the screen or to the printer.
class RelatoriosDeTeste : public IRelatoriosReporting {
public:
    explicit RelatoriosDeTeste(std::vector<Entrega>& entregas) : m_entregas(entregas)
    {
        relatorio.definition().pageHeader().setHeight(10);
        relatorio.definition().pageHeader().addLabel({0, 0, 80, 6}, QStringLiteral("Teste"));
    }
    trep::Report& RelatorioSintetico(DadosSintetico& dados, const DadosGraficos* graficos) override
    {
        // The datasets are turned into JSON at once, so the entry keeps what this run held even if
        // a later run changes them. That is what lets a test compare the data of two runs.
        m_entregas.push_back({QStringLiteral("RB_Relatorio"), QJsonDocument(JsonSintetico(dados)).toJson(), {}, graficos});
        return relatorio;
    }
    trep::Report& RelatorioAnalitico(DadosAnalitico& dados, const CabecalhoAnalitico& cabecalho) override
    {
        m_entregas.push_back({QStringLiteral("RB_Analitico"), QJsonDocument(JsonAnalitico(dados)).toJson(), cabecalho});
        return relatorio;
    }
    // Public because the fixture's Relatorio() hands it to the tests.
    trep::Report relatorio;

private:
    std::vector<Entrega>& m_entregas;
};

// Runs steps once the next modal window's loop is running; whatever stays
// open afterwards is rejected, so a failing test cannot hang.
class QuandoAbrir {
public:
    // Create this before the action that opens the window, since that action does not return until
    // the modal window has closed. janela is called when the timer fires and not here, so it can
    // find a window that does not exist yet. The object must stay alive until then, and at the
    // same address, because the timer keeps a plain pointer to it.
    QuandoAbrir(std::function<QDialog*()> janela, std::function<void(QDialog&)> passos)
    {
        // A zero timer waits for the next pass of an event loop. When the action opens a modal
        // window, that is the window's own loop; when it opens none, the timer waits until the
        // test processes events.
        QTimer::singleShot(0, [this, janela, passos] {
            // Without a visible window the steps are skipped and abriu() stays false, which is how
            // a test learns that nothing opened.
            QDialog* d = janela();
            if (!d || !d->isVisible())
                return;
            // Set before the steps run, so it also holds when a step closes the window.
            m_abriu = true;
            passos(*d);
            // Steps that closed the window themselves, such as the OK of a lookup, have already
            // hidden it. reject() is then skipped and the result they chose stands.
            if (d->isVisible())
                d->reject();
        });
    }
    bool abriu() const { return m_abriu; }

private:
    bool m_abriu = false;
};

// Saves a picture only when RM_SCREENSHOT_DIR names a folder. It checks nothing, so a test passes
// or fails the same with or without it.
void Retrato(QWidget& janela, const QString& nome)
{
    const QString pasta = qEnvironmentVariable("RM_SCREENSHOT_DIR");
    if (!pasta.isEmpty())
        janela.grab().save(QDir(pasta).filePath(nome + QStringLiteral(".png")));
}

// Each test gets a fresh module session and an empty bracket table on the shared plant, and opens
// the window itself through Abrir(). Rows or a session company that the window should find must be
// set between SetUp and Abrir(), because the window reads them when it is shown.
class ReportingWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The module has to point at the demo plant before its session starts. The session is
        // given erros, where the tests look for the errors raised during a run.
        g_planta.pointModuleAt();
        modulo = std::make_unique<testsupport::ModuleSession>(erros);
        // No real dialog may open: every message is answered.
        respostas = std::make_unique<testsupport::DialogAnswers>();
        // An empty table is what makes the window write its default brackets when shown; most
        // tests start from those five rows. It runs on the module's connection, so the session
        // must exist by now.
        Executar(QStringLiteral("DELETE FROM TALVO_PEC.PARAM_REPORTING_MATERIAPRIMA"));
        // The window selects the session's company when first shown, so this has to come before
        // Abrir(). A test that needs another company sets it again first.
        DataModule_Library->SetEmpresa(2);
    }

    void TearDown() override
    {
        janela.reset();
        respostas.reset();
        modulo.reset();
    }

    // The window, with the stand-in layouts unless told to keep the plant's.
    Janela& Abrir(bool layoutsDeTeste = true)
    {
        janela = std::make_unique<Janela>();
        if (layoutsDeTeste) {
            // The plain pointer is taken before ownership moves to the window. It stays valid only
            // as long as that window lives.
            auto relatorios = std::make_unique<RelatoriosDeTeste>(entregas);
            m_relatorios = relatorios.get();
            janela->setRelatorios(std::move(relatorios));
        }
        janela->show();
        // Focus and typed keys need an active window: without one QApplication::focusWidget()
        // returns null, and the focus checks would fail for a reason that has nothing to do with
        // the window's code.
        janela->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(janela.get()));
        return *janela;
    }

    // Switches with a real click, so the window reacts as it does for a user. This is the
    // fixture's method; j.Analitico is the window's member with the analytic data.
    void Analitico() { QTest::mouseClick(janela->rbAnalitico, Qt::LeftButton); }

    // Texts as the grid shows them, including edits that are not saved; TabelaPrazos() gives the
    // stored side. Column 0 is the description, 1 the start and 2 the end of a bracket.
    QStringList Grade(int coluna) const { return testsupport::columnTexts(*janela->gridPrazoPagamento, coluna); }

    // Opens the editor of a grid cell with the focus in the grid.
    QLineEdit* EditarCelula(int row, int column)
    {
        // Returns null when no editor opened. The content is selected so that the first key typed
        // replaces it.
        QLineEdit* editor = testsupport::editCell(*janela->gridPrazoPagamento, row, column);
        if (editor)
            editor->selectAll();
        return editor;
    }

    // Leaves the text in the open editor and does not post the row; the test does that by moving
    // to another row, leaving the grid or pressing a button. A null editor is skipped without a
    // message, so the failure shows in the checks that follow.
    void Digitar(QLineEdit* editor, const QString& texto)
    {
        if (!editor)
            return;
        editor->selectAll();
        // keyClicks sends nothing for an empty text, so emptying a cell takes a Delete on the
        // selected content.
        if (texto.isEmpty())
            QTest::keyClick(editor, Qt::Key_Delete);
        else
            QTest::keyClicks(editor, texto);
    }

    // A preview that closes itself once shown; tells whether it showed `relatorio`.
    std::unique_ptr<QuandoAbrir> FecharPreview(bool& mostrou, const trep::Report* relatorio)
    {
        // Held by pointer because the timer inside keeps the object's address. The preview is
        // looked up among the window's children only when the timer fires, since the click creates
        // it. mostrou is written through a reference and must outlive the returned object.
        return std::make_unique<QuandoAbrir>([this] { return janela->findChild<TF_Preview*>(); },
                                             [&mostrou, relatorio](QDialog& d) {
                                                 mostrou = static_cast<TF_Preview&>(d).ppViewer1->report() == relatorio;
                                             });
    }

    trep::Report& Relatorio() const { return m_relatorios->relatorio; }

    std::unique_ptr<Janela> janela;
    // One entry for each run that got as far as the layouts, in order. A run stopped by a date
    // check or by an empty period leaves it empty.
    std::vector<Entrega> entregas;
    QStringList erros;
    std::unique_ptr<testsupport::DialogAnswers> respostas;
    std::unique_ptr<testsupport::ModuleSession> modulo;
    // Not owned: the object belongs to the window and goes with it.
    RelatoriosDeTeste* m_relatorios = nullptr;
};

// ---- Showing ----------------------------------------------------------------

TEST_F(ReportingWindowTest, FirstShowSetsTodayTheSummaryModeTheSessionCompanyAndSeedsTheBrackets)
{
    Janela& j = Abrir();
    Retrato(j, QStringLiteral("reporting_sintetico"));

    EXPECT_EQ(j.windowTitle(), QStringLiteral("Reporting Matéria-Prima"));
    EXPECT_EQ(j.cxDataInicial->Date(), kHoje);
    EXPECT_EQ(j.cxDataFinal->Date(), kHoje);
    // In summary mode the supplier, analytic and raw-material groups are hidden and the bracket
    // group is shown; Analitico() turns all four round.
    EXPECT_EQ(j.EstiloRelatorio(), Janela::kEstiloSintetico);
    EXPECT_TRUE(j.rbSintetico->isChecked());
    EXPECT_FALSE(j.pnlForn->isVisible());
    EXPECT_FALSE(j.cxGBanalitico->isVisible());
    EXPECT_FALSE(j.grpMateriaPrima->isVisible());
    EXPECT_TRUE(j.gpPrazoPagamento->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), j.DBLookupComboEmpresa);

    // Companies: "< Todas >" first, then "(NN) - name" by code; the session's is selected.
    EXPECT_EQ(j.DBLookupComboEmpresa->itemText(0), QStringLiteral("< Todas >"));
    EXPECT_EQ(j.DBLookupComboEmpresa->itemData(0).toDouble(), 0.0);
    // The name is read from the plant, so the check does not depend on what the demo data calls
    // company 2.
    const QString nome2 = PrimeiraLinha(QStringLiteral("SELECT RAZAO_SOCIAL FROM TALVO_FIS.EMPRESA WHERE CODIGO_EMPRESA = 2"))
                              .value(0)
                              .toString();
    EXPECT_EQ(j.CodigoEmpresa(), 2.0);
    // The list pads the code to two digits, so company 2 reads "(02) - " followed by its name.
    EXPECT_EQ(j.DBLookupComboEmpresa->currentText(), QStringLiteral("(02) - ") + nome2);

    // States: "<Todos>" once, then every state once in order; "<Todos>" means all.
    tdb::Query estados;
    estados.setSql(QStringLiteral("SELECT DISTINCT UF FROM TALVO_MAT.ESTADO ORDER BY UF"));
    estados.open();
    QStringList esperados{QStringLiteral("<Todos>")};
    for (int r = 0; r < estados.rowCount(); ++r)
        esperados << estados.value(r, 0).toString();
    QStringList listados;
    for (int i = 0; i < j.DBLookupComboBox2->count(); ++i)
        listados << j.DBLookupComboBox2->itemText(i);
    // With a single state the comparison below would say nothing about order or repeated entries,
    // so the plant must have more.
    EXPECT_GT(estados.rowCount(), 1);
    EXPECT_EQ(listados, esperados);
    EXPECT_EQ(j.DBLookupComboBox2->currentText(), QStringLiteral("<Todos>"));
    // The filter carries "E" when no state is chosen. A chosen state is passed as its own text,
    // which the mode test checks on the same field.
    EXPECT_EQ(j.Filtros().UF, QStringLiteral("E"));

    const std::vector<std::pair<QLabel*, QString>> todos = {{j.lbFornecedor, QStringLiteral("<Todos>")},
                                                            {j.lbEspecie, QStringLiteral("<Todas>")},
                                                            {j.lbMunicipio, QStringLiteral("<Todos>")},
                                                            {j.LabelProd, QStringLiteral("<Todos>")}};
    for (const auto& [label, texto] : todos)
        EXPECT_EQ(label->text(), texto) << label->objectName().toStdString();

    // The empty table received the defaults, committed, shown by their start.
    EXPECT_EQ(TabelaPrazos(), kPadrao);
    // The same five rows that TabelaPrazos() found committed, here as the grid shows them, in the
    // order of their starts.
    EXPECT_EQ(Grade(0), (QStringList{"À Vista", "5 Dias", "10 Dias", "28 Dias", "Acima de 28 Dias"}));
    EXPECT_EQ(Grade(1), (QStringList{"0", "1", "6", "11", "29"}));
    EXPECT_EQ(j.Faixas().Count(), 5);
}

TEST_F(ReportingWindowTest, ATableWithRowsIsNotSeeded)
{
    // The bracket that starts later is inserted first, so the grid showing "Curto" above "Longo"
    // proves that it sorts by start and not by insertion. Both inserts come before Abrir(),
    // because the defaults are written when the window is shown.
    Executar(QStringLiteral("INSERT INTO TALVO_PEC.PARAM_REPORTING_MATERIAPRIMA (DESCRICAO, VALOR_INICIAL, VALOR_FINAL) "
                            "VALUES ('Longo', 31, 9999)"));
    Executar(QStringLiteral("INSERT INTO TALVO_PEC.PARAM_REPORTING_MATERIAPRIMA (DESCRICAO, VALOR_INICIAL, VALOR_FINAL) "
                            "VALUES ('Curto', 0, 30)"));
    Abrir();
    EXPECT_EQ(Grade(0), (QStringList{"Curto", "Longo"}));
    // Two rows and not seven: the defaults were not added to the existing ones.
    EXPECT_EQ(TabelaPrazos().size(), 2u);
}

// A session company missing from the list leaves the combo without a choice;
// the run must not take that for "< Todas >".
TEST_F(ReportingWindowTest, ASessionCompanyMissingFromTheListIsRunForThatCompanyNeverForAll)
{
    // The plant has three companies, so 99 cannot be in the list.
    DataModule_Library->SetEmpresa(99);
    Janela& j = Abrir();
    EXPECT_EQ(j.DBLookupComboEmpresa->currentIndex(), -1);
    // With nothing selected the filter falls back to the session's company. Passing 0 instead
    // would mean "< Todas >" and report the figures of all companies.
    EXPECT_EQ(j.Filtros().CodigoEmpresa, 99.0);
    // The last 60 days hold data when all companies are run, as the preview and print test shows.
    // A run that wrongly took all companies would therefore open the preview here, and no "no
    // data" message would appear.
    j.cxDataInicial->SetDate(kHoje.addDays(-60));
    bool mostrou = false;
    auto preview = FecharPreview(mostrou, &Relatorio());
    QTest::mouseClick(j.B_Visualiza, Qt::LeftButton);
    QCoreApplication::processEvents();  // the closer's check runs while it lives
    EXPECT_FALSE(preview->abriu());
    EXPECT_EQ(respostas->texts(), QStringList{DadosSintetico::MensagemSemDados});
    EXPECT_TRUE(entregas.empty());
}

// The company list picks a company by its code as the list shows it or by
// its name, without regard to case or accents.
TEST_F(ReportingWindowTest, TypingInTheCompanyListSelectsByCodeOrName)
{
    Janela& j = Abrir();
    Retrato(j, QStringLiteral("reporting_empresa"));
    struct Caso {
        QString digitado;
        double empresa;
    };
    // Company 2 answers to both "carnes" and "planalto", so a match need not be at the start of
    // the name. "frigo" stops at company 1, and one letter more, "frigov", moves on to 3.
    // "alimentacao" is typed without accents and "SÃO JOÃO" in capitals. "<" reaches the row for
    // all companies, code 0.
    const std::vector<Caso> casos = {
        {"carnes", 2},      {"(03", 3},        {"frigo", 1}, {"frigov", 3},    {"planalto", 2},
        {"alimentacao", 3}, {"SÃO JOÃO", 1},   {"<", 0},     {"(02) - c", 2},
    };
    j.DBLookupComboEmpresa->setFocus();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.digitado.toStdString());
        // Qt joins keys typed within this interval into one search text. Waiting 50 ms longer
        // makes each case start a new search; otherwise "(03" would be added to "carnes".
        QTest::qWait(QApplication::keyboardInputInterval() + 50);
        QTest::keyClicks(j.DBLookupComboEmpresa, c.digitado);
        EXPECT_EQ(j.CodigoEmpresa(), c.empresa) << j.DBLookupComboEmpresa->currentText().toStdString();
    }
}

TEST_F(ReportingWindowTest, TabOrderFollowsTheSelectionControls)
{
    Janela& j = Abrir();
    Analitico();
    j.DBLookupComboEmpresa->setFocus();
    // The order for the analytic mode, starting from the company list. Of the two mode buttons
    // only the checked one is a stop, and the lookup buttons beside the code fields are none.
    const QWidget* esperado[] = {j.cxDataInicial, j.cxDataFinal, j.rbAnalitico, j.NumEdit4, j.NumEdit3,
                                 j.NumEdit2, j.DBLookupComboBox2, j.NumEditprod};
    for (const QWidget* w : esperado) {
        // The key goes to whichever control has the focus now, so one wrong stop also shifts the
        // ones after it; read the first failure.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), w) << w->objectName().toStdString();
    }
}

// ---- Mode and code fields ---------------------------------------------------

TEST_F(ReportingWindowTest, SwitchingTheModeShowsOrHidesTheFiltersAndKeepsTheirValues)
{
    Janela& j = Abrir();
    Analitico();
    EXPECT_EQ(j.EstiloRelatorio(), Janela::kEstiloAnalitico);
    EXPECT_TRUE(j.pnlForn->isVisible());
    EXPECT_TRUE(j.cxGBanalitico->isVisible());
    EXPECT_TRUE(j.grpMateriaPrima->isVisible());
    EXPECT_FALSE(j.gpPrazoPagamento->isVisible());
    Retrato(j, QStringLiteral("reporting_analitico"));

    j.NumEdit3->setFocus();
    QTest::keyClicks(j.NumEdit3, QStringLiteral("77"));
    j.DBLookupComboBox2->setCurrentIndex(1);
    const QString uf = j.DBLookupComboBox2->currentText();

    // Going to the summary and back hides and shows the filter groups. The code and the state must
    // survive that, both in the controls and in Filtros(), which the run uses.
    QTest::mouseClick(j.rbSintetico, Qt::LeftButton);
    EXPECT_FALSE(j.cxGBanalitico->isVisible());
    EXPECT_TRUE(j.gpPrazoPagamento->isVisible());
    Analitico();
    EXPECT_EQ(j.NumEdit3->Value(), 77.0);
    EXPECT_EQ(j.DBLookupComboBox2->currentText(), uf);
    EXPECT_EQ(j.Filtros().UF, uf);
    EXPECT_EQ(j.Filtros().IdEspecieGado, 77.0);
}

// Describes one code field by pointers to members of the window, so a single loop can test all
// four fields on the window its own test opened, as in j.*c.edit.
struct CampoCodigoCaso {
    const char* nome;
    TNumEdit* Janela::*edit;
    QLabel* Janela::*label;
    QToolButton* Janela::*botao;
    const char* tabela;  // code and description of a real row
    const char* todos;
};

const CampoCodigoCaso kCampos[] = {
    {"fornecedor", &Janela::NumEdit4, &Janela::lbFornecedor, &Janela::b_fornecedor,
     "SELECT CODIGO_FORNECEDOR, RAZAO_SOCIAL FROM TALVO_MAT.FORNECEDOR ORDER BY 1", "<Todos>"},
    {"especie", &Janela::NumEdit3, &Janela::lbEspecie, &Janela::SpeedButton2,
     "SELECT ID_ESPECIE_GADO, DESCRICAO FROM TALVO_PEC.ESPECIE_GADO ORDER BY 1", "<Todas>"},
    {"municipio", &Janela::NumEdit2, &Janela::lbMunicipio, &Janela::SpeedButton1,
     "SELECT CODIGO, DESCRICAO FROM TALVO_FIN.CIDADE ORDER BY 1", "<Todos>"},
    {"produto", &Janela::NumEditprod, &Janela::LabelProd, &Janela::btnProd,
     "SELECT CODIGO_PRODUTO, DESCRICAO FROM TALVO_VEN.PRODUTO ORDER BY SEQUENCIAL_PRODUTO", "<Todos>"},
};

TEST_F(ReportingWindowTest, LeavingACodeFieldDescribesItsCode)
{
    Janela& j = Abrir();
    Analitico();
    for (const CampoCodigoCaso& c : kCampos) {
        TNumEdit* edit = j.*c.edit;
        QLabel* label = j.*c.label;
        const QVariantList real = PrimeiraLinha(QString::fromUtf8(c.tabela));
        // Stops here when the table has no row, before the two values are indexed.
        ASSERT_EQ(real.size(), 2) << c.nome;

        edit->setFocus();
        QTest::keyClicks(edit, real[0].toString());
        // The description is looked up when the field loses the focus, so each step moves the
        // focus to the initial date before it reads the label.
        j.cxDataInicial->setFocus();
        EXPECT_EQ(label->text(), real[1].toString()) << c.nome;

        // A code that matches nothing: empty label, the code stays as typed.
        edit->setFocus();
        // Without the selection the new digits would be added to the code already there.
        edit->selectAll();
        QTest::keyClicks(edit, QStringLiteral("987654"));
        j.cxDataInicial->setFocus();
        EXPECT_EQ(label->text(), QString()) << c.nome;
        EXPECT_EQ(edit->Value(), 987654.0) << c.nome;

        // Emptied: the "all" text, and the run reads 0.
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        j.cxDataInicial->setFocus();
        EXPECT_EQ(label->text(), QString::fromUtf8(c.todos)) << c.nome;
        EXPECT_EQ(edit->Value(), 0.0) << c.nome;
    }
}

// Product codes are strings of up to 20 digits in the plant, more than a
// double holds: the field takes them whole, shows them whole and hands them
// on digit for digit.
TEST_F(ReportingWindowTest, ProductCodesOfUpTo20DigitsAreTypedShownAndPassedWhole)
{
    // Inserted before the window opens and with the owner's rights. One code has 20 digits, the
    // other 15, which a double would still hold exactly, so both sides of that limit are covered.
    g_planta.runAsOwner(QStringLiteral("INSERT INTO talvo_ven.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, DESCRICAO, TIPO_PRODUTO) "
                                       "VALUES (990001, '12345678901234567890', 'OSSO VINTE', 'MP'), "
                                       "(990002, '905529713451892', 'SEBO QUINZE', 'MP')"));
    Janela& j = Abrir();
    Analitico();
    // A double near 12345678901234567890 moves in steps of 2048, so this code and the one ending
    // in 891 would become the same number. The third case finds no product only if the digits are
    // compared as text. The last code is also larger than an unsigned 64-bit integer can hold.
    const struct {
        const char* digitado;
        const char* pintado;
        const char* descricao;
    } casos[] = {
        {"12345678901234567890", "12.345.678.901.234.567.890", "OSSO VINTE"},
        {"905529713451892", "905.529.713.451.892", "SEBO QUINZE"},
        {"12345678901234567891", "12.345.678.901.234.567.891", ""},  // one apart: no product
        {"99999999999999999999", "99.999.999.999.999.999.999", ""},
    };
    TNumEdit* edit = j.NumEditprod;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.digitado);
        const QString codigo = QLatin1String(c.digitado);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, codigo);
        // While the field has the focus it shows the bare digits; the dots between the thousands
        // appear only in PaintedText(), after it is left.
        EXPECT_EQ(edit->text(), codigo);  // every digit was taken
        j.cxDataInicial->setFocus();
        EXPECT_EQ(j.LabelProd->text(), QString::fromUtf8(c.descricao));
        EXPECT_EQ(edit->IntegerText(), codigo);
        EXPECT_EQ(edit->PaintedText(), QLatin1String(c.pintado));
        EXPECT_EQ(j.Filtros().CodigoProduto, codigo);
        EXPECT_EQ(j.TextosFiltro().CodigoProduto, codigo);
        // Back in the field, the digits are still the ones typed.
        edit->setFocus();
        EXPECT_EQ(edit->text(), codigo);
        j.cxDataInicial->setFocus();
    }
    // Must be reached, because the plant is shared by the tests that follow. The checks above are
    // all EXPECT, which do not leave the test when they fail.
    g_planta.runAsOwner(QStringLiteral("DELETE FROM talvo_ven.PRODUTO WHERE SEQUENCIAL_PRODUTO IN (990001, 990002)"));
}

TEST_F(ReportingWindowTest, F3OpensTheFieldsListAndTheChosenRowFillsCodeAndLabel)
{
    Janela& j = Abrir();
    Analitico();
    for (const CampoCodigoCaso& c : kCampos) {
        TNumEdit* edit = j.*c.edit;
        QVariant codigo;
        QString nome;
        // Waits for the list that F3 opens and picks the first row whose code is not "0", since
        // that one is the row for all. Code and name are copied before the OK, which closes the
        // list.
        QuandoAbrir escolha([] { return F_PesquisaGlobal5; }, [&](QDialog&) {
            tdb::Query* q = F_PesquisaGlobal5->Query;
            for (int r = 0; r < q->rowCount(); ++r) {
                if (q->value(r, 0).toString() != QLatin1String("0")) {
                    // Makes this the current row, the one that OK takes over.
                    q->moveTo(r);
                    codigo = q->value(r, 0);
                    nome = q->value(r, 1).toString();
                    break;
                }
            }
            F_PesquisaGlobal5->B_OKClick();
        });
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_F3);
        // The key press returns only after the list has closed, so the copied values are already
        // there to compare.
        ASSERT_TRUE(escolha.abriu()) << c.nome;
        ASSERT_FALSE(nome.isEmpty()) << c.nome;
        EXPECT_EQ(edit->Value(), codigo.toDouble()) << c.nome;
        EXPECT_EQ((j.*c.label)->text(), nome) << c.nome;

        // The button opens the same list; cancelling changes nothing.
        QuandoAbrir cancela([] { return F_PesquisaGlobal5; }, [](QDialog&) { F_PesquisaGlobal5->B_CancelaClick(); });
        (j.*c.botao)->click();
        EXPECT_TRUE(cancela.abriu()) << c.nome;
        EXPECT_EQ(edit->Value(), codigo.toDouble()) << c.nome;
        EXPECT_EQ((j.*c.label)->text(), nome) << c.nome;
    }
}

TEST_F(ReportingWindowTest, LookupButtonsOfferTheAllRowAndSearchTheDescription)
{
    Janela& j = Abrir();
    Analitico();
    QStringList colunas;
    QString primeiro;
    // Only reads the list and leaves it open; QuandoAbrir then rejects it, so the field keeps its
    // value.
    QuandoAbrir olhar([] { return F_PesquisaGlobal5; }, [&](QDialog&) {
        tdb::Query* q = F_PesquisaGlobal5->Query;
        colunas = q->fieldNames();
        // The row for all is found by its code "0" and not by its position, which depends on how
        // the list is sorted.
        for (int r = 0; r < q->rowCount(); ++r) {
            if (q->value(r, 0).toString() == QLatin1String("0"))
                primeiro = q->value(r, 1).toString() + QLatin1Char('|') + q->value(r, 2).toString();
        }
    });
    j.SpeedButton1->click();
    ASSERT_TRUE(olhar.abriu());
    EXPECT_EQ(colunas, (QStringList{"Código", "Município", "UF"}));
    // The row for all has no state of its own and shows "." in the UF column.
    EXPECT_EQ(primeiro, QStringLiteral("<Todos>|."));
    EXPECT_EQ(F_PesquisaGlobal5->ComboBox1->currentText(), QStringLiteral("Município"));
    EXPECT_EQ(F_PesquisaGlobal5->ComboBox2->currentIndex(), 0);
    EXPECT_EQ(j.SpeedButton1->toolTip(), QStringLiteral("Pesquisa Pecuaristas"));
}

// ---- The run ----------------------------------------------------------------

TEST_F(ReportingWindowTest, BadDatesStopTheRunWithTheirMessageAndTheFocusOnTheInitialDate)
{
    Janela& j = Abrir();
    Analitico();
    // A value outside the dates, checked after each refused run to show that the refusal cleared
    // nothing.
    j.NumEdit4->SetValue(12);
    // A date that is missing, impossible (31 February) or incomplete ("1203") gets one message, in
    // either field. Two valid dates in the wrong order get the other. Equal dates are accepted, as
    // a later test shows.
    const struct {
        const char* inicial;
        const char* final;
        QString mensagem;
    } casos[] = {
        {"", "01/03/2026", Janela::MensagemDataInvalida},
        {"01/03/2026", "", Janela::MensagemDataInvalida},
        {"31/02/2026", "01/03/2026", Janela::MensagemDataInvalida},
        {"01/03/2026", "1203", Janela::MensagemDataInvalida},
        {"02/03/2026", "01/03/2026", Janela::MensagemOrdemDatas},
    };
    for (const auto& c : casos) {
        // The answered messages add up over the test, so each case starts from an empty list in
        // order to expect exactly one.
        tapp::Dialogs::instance().clearHistory();
        j.cxDataInicial->setText(QString::fromUtf8(c.inicial));
        j.cxDataFinal->setText(QString::fromUtf8(c.final));
        // Taken from the field and not from the case, because the field may show the text
        // differently from how it was set.
        const QString final = j.cxDataFinal->displayText();
        // Puts the focus elsewhere first, so finding it on the initial date afterwards shows that
        // the run moved it there, even when the final date was the bad one.
        j.NumEdit3->setFocus();
        QTest::mouseClick(j.B_Visualiza, Qt::LeftButton);

        const auto mensagens = respostas->messages();
        ASSERT_EQ(mensagens.size(), 1u) << c.inicial << " " << c.final;
        EXPECT_EQ(mensagens[0].text, c.mensagem);
        EXPECT_EQ(mensagens[0].type, tapp::MsgType::Error);
        EXPECT_EQ(mensagens[0].buttons, tapp::MsgButtons(tapp::mbOK));
        EXPECT_EQ(QApplication::focusWidget(), j.cxDataInicial) << c.inicial << " " << c.final;
        EXPECT_TRUE(entregas.empty());
        // A bad date is answered with a message and does not count as an error of the module.
        EXPECT_TRUE(erros.isEmpty());
        // Every selection is kept.
        EXPECT_EQ(j.cxDataFinal->displayText(), final);
        EXPECT_EQ(j.EstiloRelatorio(), Janela::kEstiloAnalitico);
        EXPECT_EQ(j.NumEdit4->Value(), 12.0);
    }
    // A refused run must also clear its running state, not just a finished one.
    EXPECT_FALSE(j.running());
}

TEST_F(ReportingWindowTest, ADateCanBePickedFromTheDropDownCalendar)
{
    Janela& j = Abrir();
    j.cxDataFinal->setFocus();
    // Alt+Down opens the calendar from the keyboard, on the date the field holds.
    QTest::keyClick(j.cxDataFinal, Qt::Key_Down, Qt::AltModifier);
    QCalendarWidget* calendario = j.cxDataFinal->calendario();
    ASSERT_NE(calendario, nullptr);
    EXPECT_TRUE(calendario->isVisible());
    EXPECT_EQ(calendario->selectedDate(), kHoje);

    const QDate escolhida = kHoje.addDays(-3);
    // Sends the signal that a click on a day would send, which avoids working out where that day
    // is drawn.
    emit calendario->clicked(escolhida);
    EXPECT_FALSE(calendario->isVisible());
    EXPECT_EQ(j.cxDataFinal->Date(), escolhida);
    EXPECT_EQ(j.cxDataFinal->displayText(), escolhida.toString(QStringLiteral("dd/MM/yyyy")));
}

TEST_F(ReportingWindowTest, ACodeTypedWithoutLeavingTheFieldIsDescribedBeforeTheRun)
{
    Janela& j = Abrir();
    Analitico();
    const QVariantList fornecedor = PrimeiraLinha(
        QStringLiteral("SELECT CODIGO_FORNECEDOR, RAZAO_SOCIAL FROM TALVO_MAT.FORNECEDOR ORDER BY 1"));
    j.cxDataInicial->SetDate(kHoje.addDays(-30));
    j.NumEdit4->setFocus();
    // The focus stays in the field, so the lookup that normally runs on leaving it has not
    // happened yet. The run has to do it, or the header would carry the old label beside the new
    // code.
    QTest::keyClicks(j.NumEdit4, fornecedor[0].toString());

    bool mostrou = false;
    auto preview = FecharPreview(mostrou, &Relatorio());
    // Returns only when the preview has closed, so the delivery and the state of the report can be
    // checked straight after it.
    QTest::mouseClick(j.B_Visualiza, Qt::LeftButton);

    EXPECT_TRUE(preview->abriu());
    EXPECT_TRUE(mostrou);
    EXPECT_EQ(j.lbFornecedor->text(), fornecedor[1].toString());
    ASSERT_EQ(entregas.size(), 1u);
    EXPECT_EQ(entregas[0].relatorio, QStringLiteral("RB_Analitico"));
    EXPECT_EQ(entregas[0].cabecalho.ppFornecedor, fornecedor[1].toString());
    EXPECT_EQ(entregas[0].cabecalho.ppEmpresa, j.DBLookupComboEmpresa->currentText());
    EXPECT_EQ(entregas[0].cabecalho.ppPeriodo,
              kHoje.addDays(-30).toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" a ")
                  + kHoje.toString(QStringLiteral("dd/MM/yyyy")));
    // The header shows the text of the list, while the query below receives "E" for the same
    // choice.
    EXPECT_EQ(entregas[0].cabecalho.ppUF, QStringLiteral("<Todos>"));
    EXPECT_EQ(j.Analitico.Q_Analitico.param(QStringLiteral("CODIGO_FORNECEDOR")).toDouble(), fornecedor[0].toDouble());
    EXPECT_EQ(j.Analitico.Q_Analitico.param(QStringLiteral("UF")).toString(), QStringLiteral("E"));
    EXPECT_EQ(Relatorio().deviceType(), trep::Report::DeviceType::Screen);
    // The preview window is released when it closes.
    EXPECT_EQ(j.findChild<TF_Preview*>(), nullptr);
    EXPECT_TRUE(respostas->texts().isEmpty());
}

TEST_F(ReportingWindowTest, VisualizaAndImprimeHandTheSameSummaryToPreviewAndPrinter)
{
    Janela& j = Abrir();
    j.cxDataInicial->SetDate(kHoje.addDays(-60));
    j.DBLookupComboEmpresa->setCurrentIndex(0);  // "< Todas >"

    bool mostrou = false;
    auto preview = FecharPreview(mostrou, &Relatorio());
    QTest::mouseClick(j.B_Visualiza, Qt::LeftButton);
    ASSERT_TRUE(preview->abriu());
    EXPECT_TRUE(mostrou);
    EXPECT_EQ(j.findChild<TF_Preview*>(), nullptr);
    // Showing the preview must not ask for a printer; only the print button further down does.
    EXPECT_FALSE(respostas->asked(DialogRequest::Print));

    QTest::mouseClick(j.B_Imprime, Qt::LeftButton);
    EXPECT_TRUE(respostas->asked(DialogRequest::Print));
    EXPECT_EQ(Relatorio().deviceType(), trep::Report::DeviceType::Printer);
    EXPECT_TRUE(Relatorio().allowPrintToFile());
    EXPECT_EQ(j.findChild<TF_Preview*>(), nullptr);

    ASSERT_EQ(entregas.size(), 2u);
    EXPECT_EQ(entregas[0].relatorio, QStringLiteral("RB_Relatorio"));
    EXPECT_EQ(entregas[1].relatorio, QStringLiteral("RB_Relatorio"));
    // Both runs are compared as JSON text, so a difference in rows, order or values would show.
    EXPECT_EQ(entregas[0].dados, entregas[1].dados);
    EXPECT_EQ(j.Sintetico.Q_Relatorio.param(QStringLiteral("CODIGO_EMPRESA")).toDouble(), 0.0);
    EXPECT_FALSE(j.Sintetico.SemDados());
    // One row for each of the five default brackets.
    EXPECT_EQ(j.Sintetico.Q_ResumoPorPrazoPagamento.rowCount(), 5);
    EXPECT_TRUE(respostas->texts().isEmpty());
    EXPECT_TRUE(erros.isEmpty());
}

TEST_F(ReportingWindowTest, WithoutAStandInThePlantsLayoutsGoToThePrinter)
{
    // Uses the plant's own layouts, so nothing is recorded in entregas; the test judges by the
    // errors, the messages and the print requests.
    Janela& j = Abrir(false);
    j.cxDataInicial->SetDate(kHoje.addDays(-60));
    QTest::mouseClick(j.B_Imprime, Qt::LeftButton);
    Analitico();
    QTest::mouseClick(j.B_Imprime, Qt::LeftButton);
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    EXPECT_TRUE(respostas->texts().isEmpty());
    // Counts the print requests by adding the comparison, which is 1 or 0. Two are expected, one
    // for each mode.
    int impressoes = 0;
    for (const DialogRequest& r : tapp::Dialogs::instance().history())
        impressoes += r.kind == DialogRequest::Print;
    EXPECT_EQ(impressoes, 2);
}

TEST_F(ReportingWindowTest, EqualDatesPassTheChecksAndAnEmptyPeriodWarns)
{
    Janela& j = Abrir();
    // Start and end are the same day, so the order check must let them pass. The day lies long
    // before the demo data, so the run finds nothing and gives a warning without reaching the
    // layouts.
    j.cxDataInicial->SetDate(QDate(1990, 1, 1));
    j.cxDataFinal->SetDate(QDate(1990, 1, 1));
    QTest::mouseClick(j.B_Visualiza, Qt::LeftButton);
    EXPECT_EQ(respostas->texts(), QStringList{DadosSintetico::MensagemSemDados});
    EXPECT_EQ(respostas->messages().at(0).type, tapp::MsgType::Warning);
    EXPECT_TRUE(entregas.empty());
}

// ---- Brackets ---------------------------------------------------------------

TEST_F(ReportingWindowTest, ABracketOverlappingAnotherIsRefusedAndStaysInEdit)
{
    Janela& j = Abrir();
    Digitar(EditarCelula(2, 2), QStringLiteral("12"));  // 10 Dias: 6-10 -> 6-12 reaches 11-28
    // Moving to another row posts the current one, and posting is when the brackets are compared.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QCoreApplication::processEvents();

    EXPECT_EQ(respostas->texts(), QStringList{Janela::MensagemFaixaCadastrada});
    EXPECT_EQ(respostas->messages().at(0).type, tapp::MsgType::Warning);
    EXPECT_EQ(j.Q_PrazoPagamento.state(), tdb::DataSet::State::Edit);
    // Record numbers count from 0 here, so record 2 is the grid's row 2.
    EXPECT_EQ(j.Q_PrazoPagamento.recNo(), 2);
    EXPECT_EQ(j.gridPrazoPagamento->currentIndex().row(), 2);
    // The refused value stays in the row for the clerk to correct; the old 10 does not come back.
    EXPECT_EQ(j.Q_PrazoPagamento.fieldByName(QStringLiteral("VALOR_FINAL")).AsFloat(), 12.0);

    // Its own old bounds do not count: 6-9 posts.
    Digitar(EditarCelula(2, 2), QStringLiteral("9"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    QCoreApplication::processEvents();
    EXPECT_EQ(j.Q_PrazoPagamento.state(), tdb::DataSet::State::Browse);
    EXPECT_EQ(Grade(2).at(2), QStringLiteral("9"));
    EXPECT_EQ(j.Faixas().Valores(2).ValorFinal, 9.0);
    // Still only the message from the first attempt: the second one posted without a warning.
    EXPECT_EQ(respostas->texts().size(), 1);
}

TEST_F(ReportingWindowTest, NewRowsAreAddedByKeyAndVanishWhenLeftUntouchedOrEmptied)
{
    Janela& j = Abrir();
    // Down on the last row adds one; leaving the grid drops it untouched.
    EditarCelula(4, 0);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QCoreApplication::processEvents();
    EXPECT_EQ(j.Q_PrazoPagamento.rowCount(), 6);
    EXPECT_EQ(j.Q_PrazoPagamento.state(), tdb::DataSet::State::Insert);
    // Leaving the grid ends the insert. Nothing was typed, so the row is dropped without a
    // message.
    j.cxDataFinal->setFocus();
    EXPECT_EQ(j.Q_PrazoPagamento.rowCount(), 5);

    // A new row compared with every bracket: 3-7 lies in 1-5.
    EditarCelula(4, 0);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QCoreApplication::processEvents();
    // The cursor is already in the description of the new row. The steps below type into whichever
    // widget has the focus, because each Tab opens the editor of the next cell.
    EXPECT_EQ(j.gridPrazoPagamento->currentIndex(), j.gridPrazoPagamento->model()->index(5, 0));
    Digitar(qobject_cast<QLineEdit*>(QApplication::focusWidget()), QStringLiteral("Tres"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    Digitar(qobject_cast<QLineEdit*>(QApplication::focusWidget()), QStringLiteral("3"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    Digitar(qobject_cast<QLineEdit*>(QApplication::focusWidget()), QStringLiteral("7"));
    EXPECT_EQ(j.gridPrazoPagamento->currentIndex(), j.gridPrazoPagamento->model()->index(5, 2));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    QCoreApplication::processEvents();
    // The new bracket stays in the grid, still as an insert, until it is corrected or emptied.
    EXPECT_EQ(respostas->texts(), QStringList{Janela::MensagemFaixaCadastrada});
    EXPECT_EQ(j.Q_PrazoPagamento.state(), tdb::DataSet::State::Insert);

    // Emptied of all three cells and posted, the row goes.
    Digitar(EditarCelula(5, 0), QString());
    Digitar(EditarCelula(5, 1), QString());
    Digitar(EditarCelula(5, 2), QString());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    QCoreApplication::processEvents();
    // A row with all three cells empty is removed when posted, not refused, and the brackets used
    // by the run are five again.
    EXPECT_EQ(j.Q_PrazoPagamento.rowCount(), 5);
    EXPECT_EQ(j.Faixas().Count(), 5);
    EXPECT_EQ(j.Q_PrazoPagamento.state(), tdb::DataSet::State::Browse);
}

TEST_F(ReportingWindowTest, DownFromTheLastRowStartsTheNewRowInItsDescription)
{
    Janela& j = Abrir();
    // Starts from each of the three columns in turn; the new row must begin in column 0 every
    // time.
    for (const int coluna : {2, 1, 0}) {
        SCOPED_TRACE(coluna);
        EditarCelula(4, coluna);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QCoreApplication::processEvents();
        ASSERT_EQ(j.Q_PrazoPagamento.rowCount(), 6);
        EXPECT_EQ(j.gridPrazoPagamento->currentIndex(), j.gridPrazoPagamento->model()->index(5, 0));
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr);
        QTest::keyClicks(editor, QStringLiteral("Longo"));
        // Tab passes the text from the cell editor to the field of the dataset, which the next
        // line reads.
        QTest::keyClick(editor, Qt::Key_Tab);
        EXPECT_EQ(j.Q_PrazoPagamento.fieldByName(QStringLiteral("DESCRICAO")).AsString(), QStringLiteral("Longo"));
        // Escape cancels the new row, so each pass starts from five rows again.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QCoreApplication::processEvents();
        EXPECT_EQ(j.Q_PrazoPagamento.rowCount(), 5);
    }
}

// Only the grid with the focus takes typing: keys that reach a cell editor
// while another control has the focus change nothing.
TEST_F(ReportingWindowTest, TypingElsewhereNeverReachesTheGrid)
{
    Janela& j = Abrir();
    // A guarded pointer, because the grid may delete the editor once the focus leaves; it then
    // turns null and the typing below is skipped.
    QPointer<QLineEdit> editor = EditarCelula(0, 0);
    ASSERT_FALSE(editor.isNull());
    QTest::mouseClick(j.cxDataFinal, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_NE(QApplication::focusWidget(), editor.data());
    EXPECT_EQ(j.gridPrazoPagamento->indexWidget(j.gridPrazoPagamento->model()->index(0, 0)), nullptr)
        << "no cell editor left open";
    if (editor)
        QTest::keyClicks(editor, QStringLiteral("xyz"));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("abc"));
    EXPECT_EQ(Grade(0).at(0), QStringLiteral("À Vista"));
    EXPECT_EQ(j.Q_PrazoPagamento.state(), tdb::DataSet::State::Browse);

    // A cell editor that stays behind a control without the focus (opened in
    // code) takes no key either.
    j.gridPrazoPagamento->edit(j.gridPrazoPagamento->model()->index(1, 0));
    j.cxDataFinal->setFocus();
    auto* aberto = qobject_cast<QLineEdit*>(j.gridPrazoPagamento->indexWidget(j.gridPrazoPagamento->model()->index(1, 0)));
    // Both outcomes are accepted: no editor is left, or one is there and ignores the keys. What
    // counts is that the cell still reads "5 Dias".
    if (aberto)
        QTest::keyClicks(aberto, QStringLiteral("xyz"));
    QCoreApplication::processEvents();
    EXPECT_EQ(Grade(0).at(1), QStringLiteral("5 Dias"));
}

TEST_F(ReportingWindowTest, GridCellsRefuseTextInNumbersAndOverlongDescriptions)
{
    Janela& j = Abrir();
    QLineEdit* inicio = EditarCelula(1, 1);
    // The cell drops the letters and keeps the comma as the decimal separator, so "a1b,5x" leaves
    // "1,5".
    Digitar(inicio, QStringLiteral("a1b,5x"));
    EXPECT_EQ(inicio->text(), QStringLiteral("1,5"));

    // 31 characters is one over the limit. The row stays in edit with the whole text, so it can be
    // shortened; 30 characters post below.
    const QString longa = QString(31, QLatin1Char('x'));
    Digitar(EditarCelula(0, 0), longa);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QCoreApplication::processEvents();
    EXPECT_EQ(respostas->texts(), QStringList{Janela::MensagemDescricaoLonga});
    EXPECT_EQ(j.Q_PrazoPagamento.state(), tdb::DataSet::State::Edit);
    EXPECT_EQ(j.Q_PrazoPagamento.fieldByName(QStringLiteral("DESCRICAO")).AsString(), longa);

    Digitar(EditarCelula(0, 0), QString(30, QLatin1Char('x')));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QCoreApplication::processEvents();
    EXPECT_EQ(j.Q_PrazoPagamento.state(), tdb::DataSet::State::Browse);
    EXPECT_EQ(Grade(0).at(0), QString(30, QLatin1Char('x')));
}

TEST_F(ReportingWindowTest, CtrlDelAsksBeforeDeletingARow)
{
    Janela& j = Abrir();
    // The answers are looked up by the text of the question. Cancel must leave all five rows, and
    // the OK further down removes "5 Dias", which is still the current row.
    respostas->answers[TGradePrazoPagamento::PerguntaExcluir] = tapp::mbCancel;
    EditarCelula(1, 0);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(j.Q_PrazoPagamento.rowCount(), 5);
    ASSERT_EQ(respostas->messages().size(), 1u);
    EXPECT_EQ(respostas->messages()[0].type, tapp::MsgType::Confirmation);

    respostas->answers[TGradePrazoPagamento::PerguntaExcluir] = tapp::mbOK;
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(Grade(0), (QStringList{"À Vista", "10 Dias", "28 Dias", "Acima de 28 Dias"}));
    EXPECT_EQ(j.Faixas().Count(), 4);
    EXPECT_EQ(TabelaPrazos(), kPadrao);  // nothing written until saved
}

TEST_F(ReportingWindowTest, SavingAsksFirstAndNoWritesNothing)
{
    Janela& j = Abrir();
    respostas->answers[Janela::PerguntaAtualizarPrazos] = tapp::mbNo;
    // Still in the cell editor when the save button is pressed. Answering No must keep it out of
    // the table, both now and when the window closes.
    Digitar(EditarCelula(0, 0), QStringLiteral("Na hora"));
    QTest::mouseClick(j.btnAlterar, Qt::LeftButton);

    ASSERT_EQ(respostas->messages().size(), 1u);
    EXPECT_EQ(respostas->messages()[0].text,
              QStringLiteral("Deseja atualizar os parâmetros de prazo pagamento  para o relatório reporting faturamento ?"));
    EXPECT_EQ(respostas->messages()[0].type, tapp::MsgType::Confirmation);
    EXPECT_EQ(respostas->messages()[0].buttons, tapp::mbYes | tapp::mbNo);
    EXPECT_EQ(TabelaPrazos(), kPadrao);
    j.close();
    EXPECT_EQ(TabelaPrazos(), kPadrao);
}

TEST_F(ReportingWindowTest, SavingReplacesTheTableWithTheGridRowsSortedAndRenumbered)
{
    Janela& j = Abrir();
    respostas->answers[Janela::PerguntaAtualizarPrazos] = tapp::mbYes;
    // The last bracket must end earlier first: with its default end of 9999 it would overlap a new
    // one that starts at 61.
    Digitar(EditarCelula(4, 2), QStringLiteral("60"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);  // posts 29-60, adds a row
    Digitar(EditarCelula(5, 0), QStringLiteral("Longo"));
    Digitar(EditarCelula(5, 1), QStringLiteral("61"));
    QTest::mouseClick(j.btnAlterar, Qt::LeftButton);  // posted without an end: saved as 0

    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    // The expected table is the defaults with 60 as the end of the last one, plus the new row,
    // which comes last because it starts at 61.
    std::vector<LinhaPrazo> esperado = kPadrao;
    std::get<2>(esperado[4]) = 60;
    esperado.emplace_back(QStringLiteral("Longo"), 61, 0);
    EXPECT_EQ(TabelaPrazos(), esperado);
    EXPECT_EQ(Grade(2), (QStringList{"0", "5", "10", "28", "60", "0"}));
    QStringList linhas;
    for (int r = 0; r < j.Q_PrazoPagamento.rowCount(); ++r)
        linhas << j.Q_PrazoPagamento.value(r, j.Q_PrazoPagamento.fieldIndex(QStringLiteral("LINHA"))).toString();
    // LINHA is numbered again from 1 in the sorted order. Faixas() counts from 0, so its entry 5
    // carries line "6".
    EXPECT_EQ(linhas, (QStringList{"1", "2", "3", "4", "5", "6"}));
    EXPECT_EQ(j.Faixas().Count(), 6);
    EXPECT_EQ(j.Faixas().Linha(5), QStringLiteral("6"));

    // Said in the window, without a box of its own; the next edit takes it away.
    EXPECT_EQ(respostas->messages().size(), 1u) << "only the question";
    EXPECT_TRUE(j.lbPrazosGravados->isVisible());
    EXPECT_TRUE(j.lbPrazosGravados->text().startsWith(QStringLiteral("Prazos gravados às ")))
        << j.lbPrazosGravados->text().toStdString();
    Retrato(j, QStringLiteral("reporting_prazos_gravados"));
    Digitar(EditarCelula(0, 0), QStringLiteral("Na hora"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(j.lbPrazosGravados->text(), QString());
}

TEST_F(ReportingWindowTest, BracketsThatLeaveDaysUncoveredWarnBeforeTheQuestionAndStillSave)
{
    Janela& j = Abrir();
    respostas->answers[Janela::PerguntaAtualizarPrazos] = tapp::mbYes;
    // The bracket now runs from 6 to 8 and the next one starts at 11, which leaves days 9 and 10
    // uncovered.
    Digitar(EditarCelula(2, 2), QStringLiteral("8"));  // "10 Dias" ends at 8, still being edited
    QTest::mouseClick(j.btnAlterar, Qt::LeftButton);

    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    ASSERT_EQ(respostas->messages().size(), 2u);
    EXPECT_EQ(respostas->messages()[0].text,
              QStringLiteral("Nenhuma faixa cobre os prazos (em dias): 9 a 10. Os valores desses prazos sairão no relatório "
                             "em \"Fora das faixas\"."));
    EXPECT_EQ(respostas->messages()[0].type, tapp::MsgType::Warning);
    EXPECT_EQ(respostas->messages()[0].buttons, tapp::MsgButtons(tapp::mbOK));
    EXPECT_EQ(respostas->messages()[1].text, Janela::PerguntaAtualizarPrazos);
    std::vector<LinhaPrazo> esperado = kPadrao;
    std::get<2>(esperado[2]) = 8;
    EXPECT_EQ(TabelaPrazos(), esperado);

    // Covered again (the gap closed from below, a day of its own opened at
    // the start): only that day is named.
    tapp::Dialogs::instance().clearHistory();
    // Answering No keeps the table as the first save left it, so the last check can compare with
    // the same expected rows.
    respostas->answers[Janela::PerguntaAtualizarPrazos] = tapp::mbNo;
    Digitar(EditarCelula(2, 2), QStringLiteral("10"));
    Digitar(EditarCelula(0, 0), QStringLiteral("Na hora"));
    // "À Vista" ends at 0 and this bracket now starts at 2, so only day 1 is uncovered; setting
    // the end back to 10 closed the earlier gap.
    Digitar(EditarCelula(1, 1), QStringLiteral("2"));
    QTest::mouseClick(j.btnAlterar, Qt::LeftButton);
    ASSERT_EQ(respostas->messages().size(), 2u);
    EXPECT_TRUE(respostas->messages()[0].text.contains(QStringLiteral("(em dias): 1."))) << respostas->messages()[0].text.toStdString();
    EXPECT_EQ(TabelaPrazos(), esperado);
}

TEST_F(ReportingWindowTest, AFailedSaveLeavesTheTableAsItWasAndTheGridWithTheEdits)
{
    Janela& j = Abrir();
    respostas->answers[Janela::PerguntaAtualizarPrazos] = tapp::mbYes;
    // The third insert fails, after the delete and two inserts ran.
    g_planta.runAsOwner(emPostgres()
                            ? QStringLiteral("ALTER TABLE talvo_pec.PARAM_REPORTING_MATERIAPRIMA ADD CONSTRAINT falha_prazo CHECK (VALOR_INICIAL <> 6) NOT VALID")
                            : QStringLiteral("CREATE TEMP TRIGGER falha_prazo BEFORE INSERT ON talvo_pec.PARAM_REPORTING_MATERIAPRIMA "
                                             "WHEN NEW.VALOR_INICIAL = 6 BEGIN SELECT RAISE(ABORT, 'falha simulada'); END"));
    // Both faults react only to a start of 6, the third row. On PostgreSQL the constraint is added
    // NOT VALID because the table already holds such a row, which would otherwise stop the
    // constraint from being added.
    Digitar(EditarCelula(0, 0), QStringLiteral("Na hora"));
    QTest::mouseClick(j.btnAlterar, Qt::LeftButton);

    ASSERT_EQ(erros.size(), 1);
    EXPECT_TRUE(erros[0].contains(emPostgres() ? QStringLiteral("falha_prazo") : QStringLiteral("falha simulada"))) << erros[0].toStdString();
    // Read on another connection, the five old rows are all there, so the delete was undone
    // together with the two inserts.
    EXPECT_EQ(TabelaPrazos(), kPadrao);
    EXPECT_EQ(Grade(0), (QStringList{"Na hora", "5 Dias", "10 Dias", "28 Dias", "Acima de 28 Dias"}));
    EXPECT_EQ(j.Q_PrazoPagamento.rowCount(), 5);
    EXPECT_EQ(j.lbPrazosGravados->text(), QString()) << "nothing was saved";

    // The next save, without the fault, writes the edits.
    g_planta.runAsOwner(emPostgres() ? QStringLiteral("ALTER TABLE talvo_pec.PARAM_REPORTING_MATERIAPRIMA DROP CONSTRAINT falha_prazo")
                                     : QStringLiteral("DROP TRIGGER temp.falha_prazo"));
    // The edits are still in the grid, so saving again writes them without typing anything.
    QTest::mouseClick(j.btnAlterar, Qt::LeftButton);
    EXPECT_EQ(std::get<0>(TabelaPrazos().at(0)), QStringLiteral("Na hora"));
}

TEST_F(ReportingWindowTest, UnsavedBracketEditsSplitTheNextSummary)
{
    Janela& j = Abrir();
    j.cxDataInicial->SetDate(kHoje.addDays(-60));
    j.DBLookupComboEmpresa->setCurrentIndex(0);
    // Neither posted nor saved when the run starts. The summary must use the description as typed,
    // while the table keeps its defaults.
    Digitar(EditarCelula(0, 0), QStringLiteral("Imediato"));
    bool mostrou = false;
    auto preview = FecharPreview(mostrou, &Relatorio());
    QTest::mouseClick(j.B_Visualiza, Qt::LeftButton);
    ASSERT_TRUE(preview->abriu());
    EXPECT_EQ(j.Sintetico.Q_ResumoPorPrazoPagamento.value(0, j.Sintetico.Q_ResumoPorPrazoPagamento.fieldIndex("DESCRICAO"))
                  .toString(),
              QStringLiteral("Imediato"));
    EXPECT_EQ(TabelaPrazos(), kPadrao);
}

// ---- Closing and languages --------------------------------------------------

TEST_F(ReportingWindowTest, ClosingHidesTheWindowAndDropsUnsavedBracketEdits)
{
    Janela& j = Abrir();
    // Turns null if closing deletes the window. It must only hide, because the test shows the same
    // window again.
    QPointer<Janela> viva(&j);
    Digitar(EditarCelula(0, 0), QStringLiteral("Na hora"));
    // Leaving the grid first shows that an edit no longer in the cell editor is dropped as well.
    j.cxDataFinal->setFocus();
    QTest::mouseClick(j.B_Sair, Qt::LeftButton);
    ASSERT_FALSE(viva.isNull());
    EXPECT_FALSE(j.isVisible());
    EXPECT_FALSE(j.Q_PrazoPagamento.active());
    EXPECT_EQ(j.Faixas().Count(), 0);

    // Showing the window again reads the brackets from the table, so the default description is
    // back.
    j.show();
    EXPECT_EQ(Grade(0).at(0), QStringLiteral("À Vista"));
    EXPECT_EQ(j.Faixas().Count(), 5);
}

TEST_F(ReportingWindowTest, TheToolbarFollowsTheLanguageAndTheCaptionStays)
{
    Janela& j = Abrir();
    // The languages go by number: 1 is Portuguese, 2 Spanish and 3 English, as the file types in
    // the export test show.
    DataModule_Library->siLangDispatcher_Main->setActiveLanguage(3);
    Retrato(j, QStringLiteral("reporting_english"));
    EXPECT_EQ(j.B_Visualiza->text(), QStringLiteral("&View"));
    EXPECT_EQ(j.B_Imprime->text(), QStringLiteral("&Print"));
    EXPECT_EQ(j.windowTitle(), QStringLiteral("Reporting Matéria-Prima"));
    DataModule_Library->siLangDispatcher_Main->setActiveLanguage(1);
    EXPECT_EQ(j.B_Visualiza->text(), QStringLiteral("&Visualiza"));
}

// In each language every caption of a window takes an accelerator of its
// own: two captions on one letter would leave Alt+letter opening neither.
TEST_F(ReportingWindowTest, NoTwoCaptionsOfAWindowShareAnAcceleratorInAnyLanguage)
{
    Janela& j = Abrir();
    // The preview and the export window are made here for the check; the lookups and the error
    // window are the ones the module already has.
    TF_Preview preview(&j);
    TF_RelatorioExportar exportar;
    std::vector<std::pair<const char*, QWidget*>> janelas{
        {"reporting", &j}, {"preview", &preview}, {"export", &exportar}, {"lookup", F_PesquisaGlobal},
        {"lookup 2", F_PesquisaGlobal2}, {"lookup 5", F_PesquisaGlobal5}, {"error", F_Erro}};
    // The export caption uses x in the first two languages and E in English, so its letter changes
    // with the language and the clashes have to be checked again for each.
    const struct {
        int idioma;
        const char* exportar;
    } casos[] = {{1, "E&xportar"}, {2, "E&xportar"}, {3, "&Export"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.idioma);
        DataModule_Library->siLangDispatcher_Main->setActiveLanguage(c.idioma);
        EXPECT_EQ(j.B_Exportar->text(), QString::fromUtf8(c.exportar));
        for (const auto& [nome, janela] : janelas) {
            ASSERT_NE(janela, nullptr) << nome;
            EXPECT_EQ(testsupport::acceleratorClashes(janela), QStringList()) << nome;
        }
    }
    DataModule_Library->siLangDispatcher_Main->setActiveLanguage(1);
}

// ---- Charts and the workbook ----------------------------------------------------

TEST_F(ReportingWindowTest, GraficosHandsTheTwelveMonthsToTheSummary)
{
    Janela& j = Abrir();
    j.cxDataInicial->SetDate(kHoje.addDays(-60));
    EXPECT_TRUE(j.chkGraficos->isVisibleTo(&j));
    EXPECT_FALSE(j.chkGraficos->isChecked());
    // The first run has the box unchecked and the second has it checked, which gives the two
    // deliveries compared below.
    for (const bool marcado : {false, true}) {
        j.chkGraficos->setChecked(marcado);
        bool mostrou = false;
        auto preview = FecharPreview(mostrou, &Relatorio());
        QTest::mouseClick(j.B_Visualiza, Qt::LeftButton);
        ASSERT_TRUE(preview->abriu());
    }
    ASSERT_EQ(entregas.size(), 2u);
    EXPECT_EQ(entregas[0].graficos, nullptr);
    EXPECT_EQ(entregas[1].graficos, &j.Graficos);
    EXPECT_TRUE(j.Graficos.aberto());
    // The last month of the charts is that of the final date, here today.
    EXPECT_EQ(j.Graficos.Meses().last(), kHoje.toString(QStringLiteral("MM/yyyy")));
    // The charts belong to the summary: the box goes with the brackets.
    Analitico();
    EXPECT_FALSE(j.chkGraficos->isVisibleTo(&j));
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

TEST_F(ReportingWindowTest, ExportarWritesTheWholeSummaryAndAsksBeforeReplacingAFile)
{
    Janela& j = Abrir();
    EXPECT_TRUE(j.B_Exportar->isVisible());
    j.cxDataInicial->SetDate(kHoje.addDays(-60));
    const QString arquivo = QDir(testmain::scratchDir()).filePath(QStringLiteral("resumo janela.xlsx"));
    // A file left by an earlier run would bring up the question about replacing it and change the
    // messages expected here.
    QFile::remove(arquivo);
    // Answers the next save dialog with this path, so no real dialog is needed.
    tapp::Dialogs::instance().setNextSaveFileName(arquivo);
    QTest::mouseClick(j.B_Exportar, Qt::LeftButton);
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    EXPECT_EQ(respostas->texts(), QStringList{QStringLiteral("Relatório exportado com sucesso")});

    QProcess leitor;
    // The workbook is read back by a separate Python script that prints the sheets as JSON.
    // RM_PYTHON can name another interpreter, and RM_SOURCE_DIR is set by the build.
    leitor.start(qEnvironmentVariable("RM_PYTHON", QStringLiteral("/usr/bin/python3")), {QStringLiteral(RM_SOURCE_DIR "/tests/tools/read_summary_workbook.py"), arquivo});
    ASSERT_TRUE(leitor.waitForFinished(60000) && leitor.exitCode() == 0) << leitor.readAllStandardError().toStdString();
    const QJsonArray folhas = QJsonDocument::fromJson(leitor.readAllStandardOutput()).object()["sheets"].toArray();
    QStringList nomes;
    for (const QJsonValue& f : folhas)
        nomes << f["name"].toString();
    EXPECT_EQ(nomes, (QStringList{"Abate", "Compras", "Valores por Prazo", "Resumo por Prazo de Pagamento"}));
    // The split's descriptions under the titles, as the run computed them.
    QStringList descricoes;
    // Sheet 3 is the summary by payment term. Its first column is read from below row 4, after the
    // titles, down to the line with the total.
    for (const QJsonValue& c : folhas.at(3)["cells"].toArray())
        if (c["col"].toInt() == 0 && c["row"].toInt() > 4)
            descricoes << c["value"].toString();
    const tdb::DataSet& resumo = j.Sintetico.Q_ResumoPorPrazoPagamento;
    QStringList esperadas;
    for (int r = 0; r < resumo.rowCount(); ++r)
        esperadas << resumo.value(r, resumo.fieldIndex(QStringLiteral("DESCRICAO"))).toString();
    esperadas << QStringLiteral("Total");
    EXPECT_EQ(descricoes, esperadas);

    // Exporting onto it again asks first; No leaves it as it is.
    const QString pergunta = QStringLiteral("O Arquivo informado já existe. \r\nDeseja sobrescrever o arquivo existente?");
    respostas->answers[pergunta] = tapp::mbNo;
    const QDateTime antes = QFileInfo(arquivo).lastModified();
    tapp::Dialogs::instance().clearHistory();
    tapp::Dialogs::instance().setNextSaveFileName(arquivo);
    QTest::mouseClick(j.B_Exportar, Qt::LeftButton);
    EXPECT_EQ(respostas->texts(), QStringList{pergunta});
    // The unchanged time shows that answering No left the file alone; the only message was the
    // question, without the one about success.
    EXPECT_EQ(QFileInfo(arquivo).lastModified(), antes);
}

// An export is no setting of the printer: every later Imprime, in the window
// or in the preview, asks through the print dialog, and the exported file
// keeps what it was given.
TEST_F(ReportingWindowTest, ImprimeAfterAPdfExportAsksThePrintDialogAndLeavesTheFile)
{
    Janela& j = Abrir();
    j.cxDataInicial->SetDate(kHoje.addDays(-60));
    const QString arquivo = QDir(testmain::scratchDir()).filePath(QStringLiteral("exportado antes.pdf"));
    QFile::remove(arquivo);
    tapp::Dialogs::instance().setNextSaveFileName(arquivo);
    QTest::mouseClick(j.B_Exportar, Qt::LeftButton);
    // Keeps the whole file for the comparison at the end. A file that cannot be opened gives an
    // empty array, which fails the check on the next line.
    const QByteArray exportado = [&] {
        QFile f(arquivo);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    ASSERT_TRUE(exportado.startsWith("%PDF")) << erros.join('\n').toStdString();
    const auto pedidosDeImpressao = [] {
        int n = 0;
        for (const DialogRequest& r : tapp::Dialogs::instance().history())
            n += r.kind == DialogRequest::Print;
        return n;
    };
    tapp::Dialogs::instance().clearHistory();

    // A different period from the exported one, so a run that wrote over the file would change its
    // content.
    j.cxDataInicial->SetDate(kHoje.addDays(-90));
    j.cxDataFinal->SetDate(kHoje.addDays(-30));
    QTest::mouseClick(j.B_Imprime, Qt::LeftButton);
    EXPECT_EQ(pedidosDeImpressao(), 1);

    // Presses the print button inside the preview; QuandoAbrir closes the preview afterwards. The
    // history is not cleared in between, so the total then is 2.
    auto preview = std::make_unique<QuandoAbrir>([this] { return janela->findChild<TF_Preview*>(); },
                                                 [](QDialog& d) { QTest::mouseClick(static_cast<TF_Preview&>(d).B_Imprime, Qt::LeftButton); });
    QTest::mouseClick(j.B_Visualiza, Qt::LeftButton);
    ASSERT_TRUE(preview->abriu());
    EXPECT_EQ(pedidosDeImpressao(), 2);

    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Compared inside EXPECT_TRUE so that a failure prints the message and not the bytes of a PDF.
    EXPECT_TRUE(f.readAll() == exportado) << "the exported file was written over";
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

// The save dialog proposes a name of what the file holds and offers both
// types; the type the clerk picks decides what is written.
// The save dialog names the kinds of file in the module's language.
TEST_F(ReportingWindowTest, ExportarNamesTheKindsOfFileInTheModulesLanguage)
{
    Janela& j = Abrir(false);
    j.cxDataInicial->SetDate(kHoje.addDays(-60));
    const struct {
        int idioma;
        QStringList tipos;
    } casos[] = {
        {1, {QStringLiteral("Pasta de trabalho do Excel (*.xlsx)"), QStringLiteral("PDF (*.pdf)")}},
        {2, {QStringLiteral("Libro de Excel (*.xlsx)"), QStringLiteral("PDF (*.pdf)")}},
        {3, {QStringLiteral("Excel Workbook (*.xlsx)"), QStringLiteral("PDF (*.pdf)")}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.idioma);
        DataModule_Library->siLangDispatcher_Main->setActiveLanguage(c.idioma);
        tapp::Dialogs::instance().clearHistory();
        tapp::Dialogs::instance().setNextSaveFileName(QString());  // the clerk cancels
        QTest::mouseClick(j.B_Exportar, Qt::LeftButton);
        // Cancelling the dialog ends the export without an error; the types it offered can still
        // be read from the history.
        EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
        QStringList oferecidos;
        for (const tapp::DialogRequest& r : tapp::Dialogs::instance().history())
            if (r.kind == tapp::DialogRequest::SaveFile)
                oferecidos = r.filters;
        EXPECT_EQ(oferecidos, c.tipos);
    }
    DataModule_Library->siLangDispatcher_Main->setActiveLanguage(1);
}

TEST_F(ReportingWindowTest, ExportarProposesReportCompanyAndPeriodAndWritesTheChosenType)
{
    Janela& j = Abrir(false);
    j.cxDataInicial->SetDate(kHoje.addDays(-60));
    j.DBLookupComboEmpresa->setCurrentIndex(0);  // "< Todas >"
    // The dates use dashes because the period becomes part of a file name, where a slash would
    // separate folders.
    const QString periodo = kHoje.addDays(-60).toString(QStringLiteral("dd-MM-yyyy")) + QStringLiteral(" a ")
        + kHoje.toString(QStringLiteral("dd-MM-yyyy"));
    const QStringList tipos{QStringLiteral("Pasta de trabalho do Excel (*.xlsx)"), QStringLiteral("PDF (*.pdf)")};
    // The summary cases come first, because the loop only switches to the analytic mode and does
    // not go back. The analytic title has a slash, "Abate / Matéria Prima", which the proposed
    // name replaces with a dash. "PK" is how a zip file begins, and an xlsx workbook is one.
    const struct {
        bool analitico;
        const char* arquivo;
        const char* proposto;  // before the period
        const char* conteudo;  // the file's first bytes
        const char* titulo;    // what a PDF reads
    } casos[] = {
        {false, "resumo.xlsx", "Reporting Matéria-Prima - Todas - ", "PK", nullptr},
        {false, "resumo.pdf", "Reporting Matéria-Prima - Todas - ", "%PDF", "Reporting Matéria-Prima"},
        {true, "analitico.pdf", "Relatório Analítico (Abate - Matéria Prima) - Todas - ", "%PDF",
         "Relatório Analítico (Abate / Matéria Prima)"},
        {true, "analitico.xlsx", "Relatório Analítico (Abate - Matéria Prima) - Todas - ", "PK", nullptr},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.arquivo);
        if (c.analitico)
            Analitico();
        const QString arquivo = QDir(testmain::scratchDir()).filePath(QString::fromUtf8(c.arquivo));
        QFile::remove(arquivo);
        tapp::Dialogs::instance().clearHistory();
        tapp::Dialogs::instance().setNextSaveFileName(arquivo);
        QTest::mouseClick(j.B_Exportar, Qt::LeftButton);
        EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();

        std::vector<tapp::DialogRequest> salvar;
        for (const tapp::DialogRequest& r : tapp::Dialogs::instance().history())
            if (r.kind == tapp::DialogRequest::SaveFile)
                salvar.push_back(r);
        ASSERT_EQ(salvar.size(), 1u);
        // The proposed name ends in .xlsx in the PDF cases too; the type written follows the name
        // that the dialog returns.
        EXPECT_EQ(salvar[0].text, QString::fromUtf8(c.proposto) + periodo + QStringLiteral(".xlsx"));
        EXPECT_FALSE(salvar[0].text.contains(QLatin1Char('/')));
        EXPECT_EQ(salvar[0].filters, tipos);

        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_TRUE(f.read(4).startsWith(c.conteudo));
        if (c.titulo) {
            QProcess texto;
            // The dash makes pdftotext write to its standard output, where the title is looked
            // for.
            texto.start(QStringLiteral("pdftotext"), {arquivo, QStringLiteral("-")});
            ASSERT_TRUE(texto.waitForFinished(60000));
            EXPECT_TRUE(QString::fromUtf8(texto.readAllStandardOutput()).contains(QString::fromUtf8(c.titulo)));
        }
    }
}

} // namespace

TEST_F(ReportingWindowTest, EveryCodeFieldTakesATenDigitCodeAndShowsItWhole)
{
    Janela& j = Abrir();
    Analitico();
    for (const CampoCodigoCaso& c : kCampos) {
        TNumEdit* edit = j.*c.edit;
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, QStringLiteral("1234567890"));
        j.cxDataInicial->setFocus();
        EXPECT_EQ(edit->Value(), 1234567890.0) << c.nome;
        const QString mostrado = QStringLiteral("1.234.567.890");
        EXPECT_LT(edit->fontMetrics().horizontalAdvance(mostrado), edit->width()) << c.nome;
    }
}
