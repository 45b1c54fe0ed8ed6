// The payment-term grid when things go wrong: the table locked by another
// writer while the window loads, the server cutting the connection in the
// middle of a save, a grid emptied on purpose, and Esc typed into the open
// cell editor. The shared table must never lose its rows to a grid that does
// not hold them, and the user's edits must survive a failed save.
#include "data/DatabaseRoutines.h"
#include "data/U_Datamodule_Library.h"
#include "forms/SpeedButton.h"
#include "main/TestMain.h"
#include "module/Module.h"
#include "plantdb/PlantDb.h"
#include "platform/app/Application.h"
#include "platform/app/Dialogs.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/SqliteDialect.h"
#include "reporting/JanelaGradePrazo.h"
#include "reporting/U_RReportingMateriaPrima.h"
#include "support/GridCells.h"
#include "support/PgCluster.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

using testsupport::PgCluster;
using testsupport::PgPlant;

namespace {

using Janela = TF_RReportingMateriaPrima;
using LinhaPrazo = std::tuple<QString, double, double>;

// A set of brackets unlike the defaults, so a reseeded table shows.
const std::vector<LinhaPrazo> kTabela = {{QStringLiteral("Na hora"), 0, 0},
                                         {QStringLiteral("Uma semana"), 1, 7},
                                         {QStringLiteral("Resto"), 8, 9999}};

// Statements on a connection of its own, in a session apart from the module's.
class OutraConexao {
public:
    explicit OutraConexao(const tdb::ConnectionSettings& s) : m_db(QStringLiteral("Outra"), m_session)
    {
        m_db.setConnectionSettings(s);
    }
    void exec(const QString& sql, const QVariantList& binds = {})
    {
        QSqlQuery q(m_db.connection());
        ASSERT_TRUE(q.prepare(sql)) << q.lastError().text().toStdString();
        for (const QVariant& b : binds)
            q.addBindValue(b);
        ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString() << " in " << sql.toStdString();
    }
    // DDL and blocks with $$, which are never prepared.
    void ddl(const QString& sql)
    {
        QSqlQuery q(m_db.connection());
        ASSERT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
    }
    std::vector<LinhaPrazo> prazos()
    {
        std::vector<LinhaPrazo> linhas;
        QSqlQuery q(m_db.connection());
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT DESCRICAO, VALOR_INICIAL, VALOR_FINAL FROM talvo_pec.PARAM_REPORTING_MATERIAPRIMA "
                                          "ORDER BY VALOR_INICIAL, DESCRICAO")))
            << q.lastError().text().toStdString();
        while (q.next())
            linhas.emplace_back(q.value(0).toString(), q.value(1).toDouble(), q.value(2).toDouble());
        return linhas;
    }
    void escreverPrazos(const std::vector<LinhaPrazo>& linhas)
    {
        exec(QStringLiteral("DELETE FROM talvo_pec.PARAM_REPORTING_MATERIAPRIMA"));
        for (const auto& [descricao, inicio, fim] : linhas)
            exec(QStringLiteral("INSERT INTO talvo_pec.PARAM_REPORTING_MATERIAPRIMA (DESCRICAO, VALOR_INICIAL, VALOR_FINAL) "
                                "VALUES (?, ?, ?)"),
                 {descricao, inicio, fim});
    }

private:
    tdb::Session m_session;
    tdb::Database m_db;
};

// The module loaded with its own connection to the plant, the window over it,
// every dialog answered by text (OK when not listed) and every error kept.
class GradeComFalhas : public ::testing::Test {
protected:
    void TearDown() override
    {
        janela.reset();
        m_roteiro.reset();
        tapp::Application::instance().clearOnException();
        rmmodule::LibExit();
        qunsetenv("RMREPORT_DB_URL");
        qunsetenv("RMREPORT_DB_FILE");
    }

    // plant: settings of a second connection; dono: the same as the owner of
    // the tables (triggers, locks).
    void Carregar(const tdb::ConnectionSettings& plant)
    {
        m_plant = plant;
        qputenv("RMREPORT_SETTINGS", QFile::encodeName(QDir(testmain::scratchDir()).filePath(QStringLiteral("none.ini"))));
        rmmodule::StartBlock();
        tapp::Application::instance().setOnException([this](QObject*, const std::exception& e) { erros << tapp::messageOf(e); });
        m_roteiro = std::make_unique<tapp::ScriptedDialogs>([this](const tapp::DialogRequest& r) {
            const auto it = respostas.find(r.text);
            return it == respostas.end() ? int(tapp::mbOK) : it->second;
        });
        tapp::Dialogs::instance().clearHistory();
        OutraConexao(m_plant).escreverPrazos(kTabela);
        OutraConexao(m_plant).exec(QStringLiteral("INSERT INTO talvo_fis.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (2, 'Frigo Dois')"));
        DataModule_Library->SetEmpresa(2);
    }
    void CarregarSqlite()
    {
        const QString arquivo = QDir(testmain::scratchDir()).filePath(QStringLiteral("grade%1.db").arg(++m_arquivos));
        plantdb::createSqlite(arquivo);
        qputenv("RMREPORT_DB_FILE", QFile::encodeName(arquivo));
        tdb::ConnectionSettings s;
        s.file = arquivo;
        Carregar(s);
    }

    Janela& Abrir()
    {
        janela = std::make_unique<Janela>();
        janela->show();
        janela->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(janela.get()));
        return *janela;
    }

    std::vector<LinhaPrazo> Tabela() { return OutraConexao(m_plant).prazos(); }

    QStringList Grade(int coluna) const { return testsupport::columnTexts(*janela->gridPrazoPagamento, coluna); }

    QStringList Perguntas() const
    {
        QStringList t;
        for (const tapp::DialogRequest& r : tapp::Dialogs::instance().history())
            t << r.text;
        return t;
    }

public:
    QLineEdit* EditarCelula(int row, int column) { return testsupport::editCell(*janela->gridPrazoPagamento, row, column); }
    static QLineEdit* Editor() { return qobject_cast<QLineEdit*>(QApplication::focusWidget()); }
    static void Digitar(QLineEdit* editor, const QString& texto)
    {
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        QTest::keyClicks(editor, texto);
    }
    static void Tecla(Qt::Key tecla)
    {
        QTest::keyClick(QApplication::focusWidget(), tecla);
        QCoreApplication::processEvents();
    }

protected:
    std::unique_ptr<Janela> janela;
    QStringList erros;
    std::map<QString, int> respostas;

private:
    tdb::ConnectionSettings m_plant;
    std::unique_ptr<tapp::ScriptedDialogs> m_roteiro;
    int m_arquivos = 0;
};

// The schema file the brackets live in, held by another writer for as long
// as this object lives.
class EscritorSegurando {
public:
    explicit EscritorSegurando(const QString& arquivoPrincipal)
    {
        QString arquivo;
        for (const auto& [schema, caminho] : tdb::SqliteDialect::schemaFiles(arquivoPrincipal))
            if (schema == QLatin1String("talvo_pec"))
                arquivo = caminho;
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nome());
        db.setDatabaseName(arquivo);
        EXPECT_TRUE(db.open()) << arquivo.toStdString();
        QSqlQuery q(db);
        EXPECT_TRUE(q.exec(QStringLiteral("BEGIN EXCLUSIVE"))) << q.lastError().text().toStdString();
    }
    ~EscritorSegurando()
    {
        {
            QSqlDatabase db = QSqlDatabase::database(nome());
            QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
            db.close();
        }
        QSqlDatabase::removeDatabase(nome());
    }

private:
    static QString nome() { return QStringLiteral("escritor"); }
};

TEST_F(GradeComFalhas, AGridThatMetALockedTableIsNeverSavedAndReloadsOnRequest)
{
    CarregarSqlite();
    respostas[Janela::PerguntaAtualizarPrazos] = tapp::mbYes;
    respostas[Janela::PerguntaRecarregarPrazos] = tapp::mbNo;
    {
        EscritorSegurando escritor(qEnvironmentVariable("RMREPORT_DB_FILE"));
        Abrir();
    }
    ASSERT_EQ(erros.size(), 1);
    // The message names the lock the read waited for, and whose file it is.
    EXPECT_TRUE(erros[0].contains(QStringLiteral("trava de escrita de "))) << erros[0].toStdString();
    EXPECT_TRUE(erros[0].contains(QStringLiteral(".talvo_pec.db"))) << erros[0].toStdString();
    EXPECT_FALSE(janela->Q_PrazoPagamento.active());
    EXPECT_EQ(janela->DBLookupComboEmpresa->currentText(), QStringLiteral("(02) - Frigo Dois"))
        << "the rest of the window loads all the same";

    // The writer is gone; saving the unloaded grid is refused, never run.
    QTest::mouseClick(janela->btnAlterar, Qt::LeftButton);
    EXPECT_EQ(Perguntas(), QStringList{Janela::PerguntaRecarregarPrazos});
    EXPECT_EQ(tapp::Dialogs::instance().history().at(0).type, tapp::MsgType::Warning);
    EXPECT_EQ(Tabela(), kTabela);

    // Asked again, the user takes the reload: the grid shows the table.
    respostas[Janela::PerguntaRecarregarPrazos] = tapp::mbYes;
    QTest::mouseClick(janela->btnAlterar, Qt::LeftButton);
    EXPECT_EQ(Grade(0), (QStringList{"Na hora", "Uma semana", "Resto"}));
    EXPECT_EQ(janela->Faixas().Count(), 3);
    EXPECT_EQ(Tabela(), kTabela);

    // Loaded now, the grid saves what it shows.
    tapp::Dialogs::instance().clearHistory();
    Digitar(EditarCelula(0, 0), QStringLiteral("Imediato"));
    QTest::mouseClick(janela->btnAlterar, Qt::LeftButton);
    EXPECT_EQ(Perguntas(), QStringList{Janela::PerguntaAtualizarPrazos});
    std::vector<LinhaPrazo> esperado = kTabela;
    std::get<0>(esperado[0]) = QStringLiteral("Imediato");
    EXPECT_EQ(Tabela(), esperado);
    EXPECT_EQ(erros.size(), 1);
}

TEST_F(GradeComFalhas, ASummaryFromAnUnloadedGridIsNotRunWithoutBrackets)
{
    CarregarSqlite();
    respostas[Janela::PerguntaRecarregarPrazosRelatorio] = tapp::mbNo;
    {
        EscritorSegurando escritor(qEnvironmentVariable("RMREPORT_DB_FILE"));
        Abrir();
    }
    tapp::Dialogs::instance().clearHistory();
    QTest::mouseClick(janela->B_Visualiza, Qt::LeftButton);
    EXPECT_EQ(Perguntas(), QStringList{Janela::PerguntaRecarregarPrazosRelatorio});
    EXPECT_EQ(erros.size(), 1) << "only the load's own error";
}

TEST_F(GradeComFalhas, AGridEmptiedOnPurposeEmptiesTheTable)
{
    CarregarSqlite();
    respostas[Janela::PerguntaAtualizarPrazos] = tapp::mbYes;
    Abrir();
    for (int i = 0; i < 3; ++i) {
        EditarCelula(0, 0);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete, Qt::ControlModifier);
    }
    ASSERT_EQ(janela->Q_PrazoPagamento.rowCount(), 0);
    QTest::mouseClick(janela->btnAlterar, Qt::LeftButton);
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    EXPECT_EQ(Tabela(), std::vector<LinhaPrazo>{});
    EXPECT_TRUE(janela->Q_PrazoPagamento.active());
}

// Esc typed into the open cell editor cancels the current row's edit, also
// after an overlap warning, the way out the clerk otherwise lacks.
TEST_F(GradeComFalhas, EscInTheCellEditorCancelsTheRowsEdit)
{
    CarregarSqlite();
    Abrir();
    const struct {
        const char* caso;
        std::function<void(GradeComFalhas&)> passos;
        bool avisou;
    } casos[] = {
        {"edited row, overlap refused",
         [](GradeComFalhas& t) {
             Digitar(t.EditarCelula(1, 2), QStringLiteral("9"));  // 1-9 reaches into 8-9999
             Tecla(Qt::Key_Down);
         },
         true},
        {"edited row, not posted yet",
         [](GradeComFalhas& t) {
             Digitar(t.EditarCelula(1, 0), QStringLiteral("Sete dias"));
             Tecla(Qt::Key_Tab);
             Digitar(Editor(), QStringLiteral("2"));
         },
         false},
        {"added row, overlap refused",
         [](GradeComFalhas& t) {
             t.EditarCelula(2, 0);
             Tecla(Qt::Key_Down);  // a new row at the end
             Digitar(Editor(), QStringLiteral("Dois"));
             Tecla(Qt::Key_Tab);
             Digitar(Editor(), QStringLiteral("2"));
             Tecla(Qt::Key_Tab);
             Digitar(Editor(), QStringLiteral("3"));
             Tecla(Qt::Key_Up);
         },
         true},
        {"added row, being typed",
         [](GradeComFalhas& t) {
             t.EditarCelula(2, 0);
             Tecla(Qt::Key_Down);
             Digitar(Editor(), QStringLiteral("Dois"));
         },
         false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        tapp::Dialogs::instance().clearHistory();
        c.passos(*this);
        EXPECT_EQ(Perguntas(), c.avisou ? QStringList{Janela::MensagemFaixaCadastrada} : QStringList{});
        ASSERT_NE(Editor(), nullptr);
        Tecla(Qt::Key_Escape);
        QCoreApplication::processEvents();

        EXPECT_EQ(janela->Q_PrazoPagamento.state(), tdb::DataSet::State::Browse);
        EXPECT_EQ(Grade(0), (QStringList{"Na hora", "Uma semana", "Resto"}));
        EXPECT_EQ(Grade(1), (QStringList{"0", "1", "8"}));
        EXPECT_EQ(Grade(2), (QStringList{"0", "7", "9999"}));
        EXPECT_EQ(janela->Faixas().Count(), 3);
        EXPECT_TRUE(janela->isVisible()) << "Esc belongs to the grid, not to the window";
        EXPECT_NE(Editor(), nullptr) << "the cell is open for typing again";
    }
    EXPECT_EQ(Tabela(), kTabela);
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

// The server ends the module's session while a save runs: the table keeps its
// rows (the transaction died with the session), the grid keeps the edits and
// the next save, on a connection made again, writes them.
TEST_F(GradeComFalhas, AConnectionCutDuringASaveKeepsTableAndEditsAndTheNextSaveWrites)
{
    RM_REQUIRE_POSTGRES(PgCluster::shared().start());
    PgPlant plant;
    qunsetenv("RMREPORT_DB_FILE");
    qputenv("RMREPORT_DB_URL", plant.url(PgCluster::clerk()).toUtf8());
    Carregar(plant.settings());
    // The first insert of a save ends its own session, once.
    OutraConexao dono(plant.settings());
    dono.ddl(QStringLiteral("CREATE SEQUENCE talvo_pec.corte_prazo"));
    dono.ddl(QStringLiteral(
        "CREATE FUNCTION talvo_pec.cortar_prazo() RETURNS trigger LANGUAGE plpgsql SECURITY DEFINER AS $$ "
        "BEGIN IF nextval('talvo_pec.corte_prazo') = 1 THEN "
        "PERFORM pg_terminate_backend(pg_backend_pid()); PERFORM pg_sleep(10); END IF; RETURN NEW; END $$"));
    dono.ddl(QStringLiteral("CREATE TRIGGER cortar_prazo BEFORE INSERT ON talvo_pec.PARAM_REPORTING_MATERIAPRIMA "
                            "FOR EACH ROW EXECUTE FUNCTION talvo_pec.cortar_prazo()"));

    respostas[Janela::PerguntaAtualizarPrazos] = tapp::mbYes;
    Abrir();
    ASSERT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    Digitar(EditarCelula(0, 0), QStringLiteral("Imediato"));
    QTest::mouseClick(janela->btnAlterar, Qt::LeftButton);

    ASSERT_EQ(erros.size(), 1);
    EXPECT_TRUE(erros[0].contains(QStringLiteral("terminating connection"))) << erros[0].toStdString();
    EXPECT_EQ(Tabela(), kTabela);
    EXPECT_TRUE(janela->Q_PrazoPagamento.active());
    EXPECT_EQ(Grade(0), (QStringList{"Imediato", "Uma semana", "Resto"}));

    QTest::mouseClick(janela->btnAlterar, Qt::LeftButton);
    EXPECT_EQ(erros.size(), 1) << erros.join('\n').toStdString();
    std::vector<LinhaPrazo> esperado = kTabela;
    std::get<0>(esperado[0]) = QStringLiteral("Imediato");
    EXPECT_EQ(Tabela(), esperado);
    EXPECT_EQ(EmpresaAtual(), 2) << "the session came back as it was";
    janela.reset();
    rmmodule::LibExit();
}

} // namespace
