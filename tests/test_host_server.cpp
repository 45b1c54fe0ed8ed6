// The module beyond one plain server connection: a report reads one state of
// the plant while others save; runs through a transaction-mode pooler never
// mix the state of two clients; a read-only standby runs the reports and
// refuses writes up front; PostgreSQL addresses go to libpq whole; a lost
// connection says it can be retried and leaves standard error alone.
#include "data/U_Datamodule_Library.h"
#include "host/HostDatabase.h"
#include "main/TestMain.h"
#include "module/Module.h"
#include "plantdb/PlantDb.h"
#include "platform/db/Database.h"
#include "platform/db/Dialect.h"
#include "platform/db/PgStatement.h"
#include "platform/db/Query.h"
#include "platform/lang/LangDispatcher.h"
#include "reporting/DadosSintetico.h"
#include "reporting/PrazoPagamento.h"
#include "reporting/ReportJson.h"
#include "support/PgCluster.h"
#include "support/PlantFixture.h"
#include "support/SummaryPlant.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <memory>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

namespace {

using testsupport::PgCluster;

FiltrosRelatorio Marco2024()
{
    FiltrosRelatorio f;
    f.CodigoEmpresa = 1;
    f.DataInicial = QDate(2024, 3, 1);
    f.DataFinal = QDate(2024, 3, 31);
    return f;
}

// The summary of March 2024 as JSON; `entreBlocos` runs once, after the
// header block has been read and before the slaughter and purchase blocks.
QByteArray ResumoMarco(tdb::DataSet& prazos, const std::function<void()>& entreBlocos = {})
{
    DadosSintetico dados;
    bool feito = false;
    dados.Q_Relatorio.setRowProgress([&](int) {
        if (!feito && entreBlocos) {
            feito = true;
            entreBlocos();
        }
    });
    dados.Executar(Marco2024(), prazos);
    return QJsonDocument(JsonSintetico(dados)).toJson(QJsonDocument::Compact);
}

// Another clerk's connection, committing on its own.
class OutraConexao {
public:
    explicit OutraConexao(const tdb::ConnectionSettings& s) : m_db(QStringLiteral("OutraConexao"), m_sessao)
    {
        m_db.setConnectionSettings(s);
    }
    // True when the statement was committed.
    bool executar(const QString& sql)
    {
        QSqlQuery q(m_db.connection());
        if (!m_db.connectionSettings().isPostgres())
            q.exec(QStringLiteral("PRAGMA busy_timeout = 200"));  // do not wait for the reader
        const bool ok = q.exec(sql);
        m_erro = ok ? QString() : q.lastError().text();
        return ok;
    }
    QString erro() const { return m_erro; }

private:
    tdb::Session m_sessao;
    tdb::Database m_db;
    QString m_erro;
};

TEST(ReadSnapshot, EveryBlockOfAReportReadsTheStateItStartedWith)
{
    testsupport::PlantFixture planta(QStringLiteral("instantaneo"));
    planta.exec(testsupport::SummaryPlantRows());
    tdb::Query prazos;
    CarregarPrazoPagamento(prazos);
    const QByteArray antes = ResumoMarco(prazos);
    const QString dobrar = QStringLiteral(
        "UPDATE talvo_mat.NOTA_ENTRADA_ITEM SET VALOR_UNITARIO = 5, VALOR_TOTAL = 5000 "
        "WHERE SEQUENCIAL_NOTA_ENTRADA = 1 AND SEQUENCIAL_ITEM = 1");
    OutraConexao outra(planta.settings());
    bool gravou = false;
    QByteArray durante;
    tdb::readInSnapshot(planta.database(), [&] { durante = ResumoMarco(prazos, [&] { gravou = outra.executar(dobrar); }); });
    // PostgreSQL lets the other clerk commit and keeps the report on its
    // snapshot; SQLite keeps the writer out until the report has read.
    EXPECT_EQ(gravou, planta.postgres()) << outra.erro().toStdString();
    EXPECT_EQ(QString::fromUtf8(durante), QString::fromUtf8(antes));

    // The change shows in the next report.
    if (!gravou) {
        ASSERT_TRUE(outra.executar(dobrar)) << outra.erro().toStdString();
    }
    EXPECT_NE(ResumoMarco(prazos), antes);
}

TEST(ReadSnapshot, InsideATransactionItIsASavepointOfIt)
{
    testsupport::PlantFixture planta(QStringLiteral("ponto"));
    tdb::Query contar;
    contar.setSql(QStringLiteral("SELECT COUNT(*) N FROM talvo_pec.PARAM_REPORTING_MATERIAPRIMA"));
    {
        tdb::Transaction externa(planta.database());
        tdb::Query inserir;
        inserir.setSql(QStringLiteral("INSERT INTO talvo_pec.PARAM_REPORTING_MATERIAPRIMA (DESCRICAO, VALOR_INICIAL, VALOR_FINAL) "
                                      "VALUES ('Teste', 1, 2)"));
        inserir.execSql();
        tdb::readInSnapshot(planta.database(), [&] { contar.open(); });
        EXPECT_EQ(contar.fieldByName(QStringLiteral("N")).AsInteger(), 1);
        // Never committed: the row goes with the outer transaction.
    }
    contar.open();
    EXPECT_EQ(contar.fieldByName(QStringLiteral("N")).AsInteger(), 0);
}

TEST(ReadSnapshot, ACancelledReadRunsAgainABoundedNumberOfTimes)
{
    testsupport::PlantFixture planta(QStringLiteral("conflito"));
    const tdb::PgError conflito(QStringLiteral("canceling statement due to conflict with recovery (40001)"),
                                QStringLiteral("40001"), false);
    const struct {
        int falhas;
        bool termina;
        int chamadas;
    } casos[] = {{0, true, 1}, {2, true, 3}, {3, true, 4}, {4, false, 4}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.falhas);
        int chamadas = 0;
        auto leitura = [&] {
            if (++chamadas <= c.falhas)
                throw conflito;
        };
        if (c.termina)
            EXPECT_NO_THROW(tdb::readInSnapshot(planta.database(), leitura));
        else
            EXPECT_THROW(tdb::readInSnapshot(planta.database(), leitura), tdb::PgError);
        EXPECT_EQ(chamadas, c.chamadas);
    }
    // Any other failure is not tried again.
    int chamadas = 0;
    EXPECT_THROW(tdb::readInSnapshot(planta.database(), [&] { ++chamadas; throw tdb::PgError("x", "42P01", false); }),
                 tdb::PgError);
    EXPECT_EQ(chamadas, 1);
}

// ---- PostgreSQL addresses --------------------------------------------------------

TEST(ConnectionAddress, EveryLibpqOptionIsKeptAndWhatCannotBeHonouredIsRefused)
{
    const struct {
        const char* endereco;
        const char* descricao;  // describe() when taken; empty when refused
    } casos[] = {
        {"postgresql://clerk@db1:5433/plant", "PostgreSQL clerk@db1:5433/plant"},
        {"postgres://clerk@db1/plant?sslmode=require", "PostgreSQL clerk@db1:5432/plant?sslmode=require"},
        {"postgresql://clerk@db1/plant?target_session_attrs=read-write&connect_timeout=3",
         "PostgreSQL clerk@db1:5432/plant?connect_timeout=3&target_session_attrs=read-write"},
        {"postgresql://clerk@db1:5432,db2:5433/plant", "PostgreSQL clerk@db1,db2/plant?port=5432,5433"},
        {"host=db1 dbname=plant user=clerk application_name='relatorio noturno'",
         "PostgreSQL clerk@db1:5432/plant?application_name=relatorio noturno"},
        {"postgresql://clerk:segredo@db1/plant", ""},
        {"host=db1 dbname=plant password=segredo", ""},
        {"postgresql://clerk@db1/plant?no_such_option=1", ""},
        {"postgresql://clerk@db1/plant?replication=database", ""},
        {"postgresql://clerk@db1/plant?client_encoding=LATIN1", ""},
        {"postgresql://clerk@db1/plant?application_name=a%3Bb", ""},
        {"/srv/plant.db", ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.endereco);
        tdb::ConnectionSettings s;
        QString erro;
        const bool aceito = s.applyUrl(QString::fromUtf8(c.endereco), &erro);
        EXPECT_EQ(aceito, *c.descricao != 0) << erro.toStdString();
        if (aceito)
            EXPECT_EQ(s.describe(), QString::fromUtf8(c.descricao));
        else
            EXPECT_FALSE(erro.isEmpty());
        EXPECT_FALSE(s.describe().contains(QLatin1String("segredo")));
    }
}

// libpq quotes a malformed address, or the token it stumbled on, in its
// message; a password in it must not come out, whatever the address's form.
TEST(ConnectionAddress, AnAddressThatCannotBeReadNeverRepeatsItsPassword)
{
    const struct {
        const char* endereco;
        const char* motivo;  // what the refusal still names
    } casos[] = {
        {"postgresql://clerk:Sx9pwV6@[::1/plant", "IPv6"},
        {"postgres://clerk:Sx9pwV6@db1/plant?sslmode", "sslmode"},
        {"postgresql://clerk:Sx9%zzpwV6@db1/plant", "password"},
        {"postgresql://clerk:Sx9pwV6@db1/pl%zzant", "pl%zzant"},
        {"postgresql://db1/plant?password=Sx9%zzpwV6", "password"},
        {"postgresql://clerk:Sx9pwV6@db1/plant?password=Sx9pwV6&nada", "nada"},
        {"postgresql://clerk:Sx9@pwV6@[::1/plant", "password"},
        {"postgresql://clerk:Sx9/pwV6@db1/plant", "port"},
        {"postgresql://clerk:Sx9?pwV6@[::1/plant", "IPv6"},
        {"host=db1 password=Sx9pwV6 dbname='plant", "quoted"},
        {"host=db1 password='Sx9pwV6", "password"},
        {"host=db1 password = Sx9 pwV6 dbname=plant", "password"},
        {"host=db1 sslpassword=Sx9pwV6 nada=1", "nada"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.endereco);
        tdb::ConnectionSettings s;
        QString erro;
        EXPECT_FALSE(s.applyUrl(QString::fromUtf8(c.endereco), &erro));
        EXPECT_TRUE(erro.contains(QLatin1String(c.motivo))) << erro.toStdString();
        for (const char* pedaco : {"Sx9", "pwV6"})
            EXPECT_FALSE(erro.contains(QLatin1String(pedaco))) << erro.toStdString();
    }
}

// libpq takes a port it cannot read for its default 5432 (psql refuses it).
TEST(ConnectionAddress, APortOutside1To65535IsRefused)
{
    const struct {
        const char* endereco;
        int porta;  // taken; 0 when refused
    } casos[] = {
        {"host=db1 dbname=plant port='-1'", 0},
        {"host=db1 dbname=plant port=0", 0},
        {"postgresql://clerk@db1:65536/plant", 0},
        {"postgresql://clerk@db1:5432,db2:-5/plant", 0},
        {"postgresql://clerk@db1:5432x/plant", 0},
        {"postgresql://clerk@db1:65535/plant", 65535},
        {"host=db1 dbname=plant port=1", 1},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.endereco);
        tdb::ConnectionSettings s;
        QString erro;
        EXPECT_EQ(s.applyUrl(QString::fromUtf8(c.endereco), &erro), c.porta != 0) << erro.toStdString();
        if (c.porta != 0) {
            EXPECT_EQ(s.port, c.porta);
        } else {
            EXPECT_TRUE(erro.contains(QLatin1String("port"))) << erro.toStdString();
            EXPECT_TRUE(erro.contains(QLatin1String("65535"))) << erro.toStdString();
        }
    }
}

// ---- The host's parameter rows ---------------------------------------------------

class ModuloCarregado {
public:
    ModuloCarregado()
    {
        qputenv("RMREPORT_SETTINGS", QFile::encodeName(QDir(testmain::scratchDir()).filePath(QStringLiteral("none.ini"))));
        rmmodule::StartBlock();
    }
    ~ModuloCarregado() { rmmodule::LibExit(); }
    int idiomaApos(HostDatabase& host)
    {
        rmmodule::DBSync(host.handle());
        return DataModule_Library->siLangDispatcher_Main->activeLanguage();
    }
};

// An empty plant for hosts to open, without a "Data_Base" of its own (the
// module makes that one): SQLite, or the test cluster with
// RM_TEST_BACKEND=postgres.
class PlantaDosHosts {
public:
    PlantaDosHosts()
    {
        if (testsupport::PlantFixture::postgresRequested()) {
            m_pg = std::make_unique<testsupport::PgPlant>(PgCluster::shared());
            m_settings = m_pg->settings();
            return;
        }
        m_settings.backend = QStringLiteral("sqlite");
        m_settings.file = QDir(testmain::scratchDir()).filePath(QStringLiteral("hosts.db"));
        m_settings.user = QStringLiteral("TESTE");
        plantdb::createSqlite(m_settings.file);
    }
    tdb::ConnectionSettings settings() const { return m_settings; }

private:
    std::unique_ptr<testsupport::PgPlant> m_pg;
    tdb::ConnectionSettings m_settings;
};

TEST(HostParameters, TwoHostsStartingTogetherEachGetTheirOwnLanguage)
{
    if (testsupport::PlantFixture::postgresRequested())
        RM_REQUIRE_POSTGRES(PgCluster::shared().start());
    PlantaDosHosts planta;
    HostDatabase a, b;
    a.open(planta.settings());
    b.open(planta.settings());
    a.writeHostParameters(2);
    b.writeHostParameters(3);
    ModuloCarregado modulo;
    EXPECT_EQ(modulo.idiomaApos(a), 2);
    EXPECT_EQ(modulo.idiomaApos(b), 3);
    // Each took only its own rows: nothing is left for a second DBSync.
    EXPECT_EQ(modulo.idiomaApos(a), 1);
}

// ---- Server tests: they run in test_host_server_postgres ----------------------------

bool Servidor()
{
    return testsupport::PlantFixture::postgresRequested();
}

#define RM_SERVER_TEST()                                                                        \
    do {                                                                                        \
        if (!Servidor())                                                                        \
            GTEST_SKIP() << "a server test: it runs with RM_TEST_BACKEND=postgres";             \
        RM_REQUIRE_POSTGRES(PgCluster::shared().start());                                       \
    } while (false)

QString Rmbatch() { return QStringLiteral(RM_BINARY_DIR "/host/rmbatch"); }

struct Corrida {
    int saida = -1;
    QByteArray json;
    QString erros;
};

QStringList ArgumentosResumo(const QString& servidor, int empresa)
{
    return {QStringLiteral("--server"), servidor, QStringLiteral("--session-company"), QString::number(empresa),
            QStringLiteral("--from"), QStringLiteral("01/11/2026"), QStringLiteral("--to"), QStringLiteral("30/11/2026")};
}

Corrida Executar(const QStringList& argumentos)
{
    QProcess p;
    p.start(Rmbatch(), argumentos);
    Corrida c;
    if (!p.waitForFinished(180000)) {
        p.kill();
        p.waitForFinished();
        return c;
    }
    c.saida = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    c.json = p.readAllStandardOutput();
    c.erros = QString::fromUtf8(p.readAllStandardError());
    return c;
}

plantdb::DemoOptions DuasEmpresas()
{
    plantdb::DemoOptions demo;
    demo.companies = 2;
    demo.years = 0.25;
    demo.today = QDate(2026, 11, 30);
    return demo;
}

TEST(PooledServer, ConcurrentRunsOfTwoSessionCompaniesEachGetTheirOwnFigures)
{
    RM_SERVER_TEST();
    const plantdb::DemoOptions demo = DuasEmpresas();
    testsupport::PgPlant plant(PgCluster::shared(), &demo);
    testsupport::PgBouncer pooler(PgCluster::shared(), 4);
    RM_REQUIRE_POSTGRES(pooler.start());
    const QString clerk = PgCluster::clerk();

    // Each company's summary on a plain connection (the first run seeds the brackets).
    QByteArray esperado[3];
    for (int empresa : {1, 2}) {
        const Corrida c = Executar(ArgumentosResumo(plant.url(clerk), empresa));
        ASSERT_EQ(c.saida, 0) << c.erros.toStdString();
        esperado[empresa] = c.json;
    }
    ASSERT_NE(esperado[1], esperado[2]);

    // A window of company 2 on the pooler, beside the runs.
    tdb::Database janela(QStringLiteral("Janela"));
    janela.setConnectionSettings(pooler.settings(plant.name(), clerk));
    janela.setAfterConnect([](tdb::Database& db) {
        tdb::Query q(db.databaseName());
        q.execStatements(db.dialect().enableRole(QStringLiteral("TALVO_USER")));
        q.setSql(db.dialect().procedure(QStringLiteral("TALVO.PKG_TALVO.SET_EMPRESA"), {QStringLiteral(":empresa")}));
        q.setParam(QStringLiteral("empresa"), 2);
        q.execSql();
    });
    auto estadoJanela = [] {
        tdb::Query q(QStringLiteral("Janela"));
        q.setSql(QStringLiteral("SELECT talvo.pkg_talvo_get_empresa() E, current_user U"));
        q.open();
        return QStringLiteral("%1 %2").arg(q.fieldByName(QStringLiteral("E")).AsString(), q.fieldByName(QStringLiteral("U")).AsString());
    };

    const int corridas = 16;
    std::vector<std::unique_ptr<QProcess>> processos;
    for (int i = 0; i < corridas; ++i) {
        processos.push_back(std::make_unique<QProcess>());
        processos.back()->start(Rmbatch(), ArgumentosResumo(pooler.url(clerk, plant.name()), 1 + i % 2));
    }
    std::vector<QString> janelaDurante;
    for (auto& p : processos) {
        janelaDurante.push_back(estadoJanela());
        ASSERT_TRUE(p->waitForFinished(180000));
    }
    for (int i = 0; i < corridas; ++i) {
        SCOPED_TRACE(i);
        QProcess& p = *processos[i];
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        EXPECT_TRUE(p.readAllStandardOutput() == esperado[1 + i % 2]) << "company " << 1 + i % 2;
    }
    for (const QString& e : janelaDurante)
        EXPECT_EQ(e, QStringLiteral("2 talvo_user"));
}

// A throwaway primary with the two-company demo and a fresh hot standby of it.
class Replica : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (!Servidor())
            return;
        s_primario = std::make_unique<PgCluster>();
        s_erro = s_primario->start();
        if (!s_erro.isEmpty())
            return;
        const plantdb::DemoOptions demo = DuasEmpresas();
        s_banco = s_primario->createPlantDatabase(&demo);
        s_replica = std::make_unique<testsupport::PgStandby>(*s_primario);
        s_erro = s_replica->start();
    }
    static void TearDownTestSuite()
    {
        s_replica.reset();
        s_primario.reset();
    }
    void SetUp() override
    {
        if (!Servidor())
            GTEST_SKIP() << "a server test: it runs with RM_TEST_BACKEND=postgres";
        RM_REQUIRE_POSTGRES(s_erro);
    }
    static QString urlPrimario() { return QStringLiteral("postgresql://%1@127.0.0.1:%2/%3").arg(PgCluster::clerk()).arg(s_primario->port()).arg(s_banco); }
    static QString urlReplica() { return s_replica->url(PgCluster::clerk(), s_banco); }

    static inline std::unique_ptr<PgCluster> s_primario;
    static inline std::unique_ptr<testsupport::PgStandby> s_replica;
    static inline QString s_banco;
    static inline QString s_erro;
};

TEST_F(Replica, ReportsRunOnAFreshStandbyAndEqualThePrimarys)
{
    // The bracket table is still empty: the standby cannot seed it.
    const Corrida naReplica = Executar(ArgumentosResumo(urlReplica(), 1));
    ASSERT_EQ(naReplica.saida, 0) << naReplica.erros.toStdString();
    EXPECT_TRUE(naReplica.erros.contains(MensagemPrazosPadraoEmMemoria)) << naReplica.erros.toStdString();
    const Corrida analitico = Executar(ArgumentosResumo(urlReplica(), 2) << QStringLiteral("--mode") << QStringLiteral("analytical"));
    EXPECT_EQ(analitico.saida, 0) << analitico.erros.toStdString();

    const Corrida noPrimario = Executar(ArgumentosResumo(urlPrimario(), 1));
    ASSERT_EQ(noPrimario.saida, 0) << noPrimario.erros.toStdString();
    EXPECT_EQ(QString::fromUtf8(naReplica.json), QString::fromUtf8(noPrimario.json));
}

TEST_F(Replica, TheHostHandsItsParametersWithoutWritingAndWritesAreRefusedUpFront)
{
    HostDatabase host;
    host.open(s_replica->settings(s_banco, PgCluster::clerk()));
    EXPECT_TRUE(host.database().readOnlyServer());
    host.setCompany(2);
    host.writeHostParameters(3);
    {
        ModuloCarregado modulo;
        EXPECT_EQ(modulo.idiomaApos(host), 3);
    }
    HostDatabase principal;
    principal.open(s_primario->settings(s_banco, PgCluster::clerk()));
    EXPECT_FALSE(principal.database().readOnlyServer());
}

TEST_F(Replica, AddressOptionsGoToLibpqWhole)
{
    const QString replica = QStringLiteral("127.0.0.1:%1").arg(s_replica->port());
    const QString primario = QStringLiteral("127.0.0.1:%1").arg(s_primario->port());
    const QString clerk = PgCluster::clerk();
    const struct {
        QString endereco;
        bool roda;
    } casos[] = {
        {QStringLiteral("postgresql://%1@%2/%3?target_session_attrs=read-write").arg(clerk, replica, s_banco), false},
        {QStringLiteral("postgresql://%1@%2/%3?sslmode=require").arg(clerk, primario, s_banco), false},
        {QStringLiteral("postgresql://%1@%2,%3/%4?target_session_attrs=read-write").arg(clerk, replica, primario, s_banco), true},
        {QStringLiteral("postgresql://%1@%2,%3/%4?target_session_attrs=standby").arg(clerk, primario, replica, s_banco), true},
        {QStringLiteral("host=127.0.0.1 port=%1 dbname=%2 user=%3 application_name='rm test'").arg(s_primario->port()).arg(s_banco, clerk), true},
        {QStringLiteral("postgresql://%1@%2/%3?no_such_option=1").arg(clerk, primario, s_banco), false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.endereco.toStdString());
        const Corrida r = Executar(ArgumentosResumo(c.endereco, 1));
        EXPECT_EQ(r.saida == 0, c.roda) << r.erros.toStdString();
    }
}

// ---- A lost connection ----------------------------------------------------------------

// Standard error of this process while it lives, read back as text.
class ErrosCapturados {
public:
    ErrosCapturados() : m_arquivo(QDir(testmain::scratchDir()).filePath(QStringLiteral("stderr.txt")))
    {
        fflush(stderr);
        m_antigo = ::dup(STDERR_FILENO);
        const int fd = ::open(QFile::encodeName(m_arquivo).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(fd, STDERR_FILENO);
        ::close(fd);
    }
    ~ErrosCapturados() { restaurar(); }
    QString texto()
    {
        restaurar();
        QFile f(m_arquivo);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

private:
    void restaurar()
    {
        if (m_antigo < 0)
            return;
        fflush(stderr);
        ::dup2(m_antigo, STDERR_FILENO);
        ::close(m_antigo);
        m_antigo = -1;
    }
    QString m_arquivo;
    int m_antigo = -1;
};

TEST(LostConnection, ATerminatedSessionFailsOnceThenWorksAndKeepsStandardErrorClean)
{
    RM_SERVER_TEST();
    testsupport::PlantFixture planta(QStringLiteral("perdida"));
    ErrosCapturados erros;
    tdb::Query q;
    q.setSql(QStringLiteral("SELECT pg_backend_pid() P"));
    q.open();
    const QString pid = q.fieldByName(QStringLiteral("P")).AsString();
    q.close();
    OutraConexao admin(planta.settings());
    ASSERT_TRUE(admin.executar(QStringLiteral("SELECT pg_terminate_backend(%1)").arg(pid))) << admin.erro().toStdString();
    QThread::msleep(200);
    EXPECT_THROW(q.open(), tdb::ConnectionLostError);
    EXPECT_NO_THROW(q.open());
    EXPECT_NE(q.fieldByName(QStringLiteral("P")).AsString(), pid);

    tdb::Query traduzir;
    traduzir.setSql(QStringLiteral("SELECT talvo.pkg_erro_mensagem_erro(:M) T"));
    traduzir.setParam(QStringLiteral("M"), QStringLiteral("terminating connection due to administrator command (57P01)"));
    traduzir.open();
    const QString mensagem = traduzir.fieldByName(QStringLiteral("T")).AsString();
    EXPECT_TRUE(mensagem.contains(QStringLiteral("Tente a operação novamente"))) << mensagem.toStdString();
    EXPECT_FALSE(mensagem.contains(QStringLiteral("Feche o sistema")));

    const QString texto = erros.texto();
    EXPECT_FALSE(texto.contains(QLatin1String("FATAL"))) << texto.toStdString();
    EXPECT_FALSE(texto.contains(QLatin1String("Unable to free statement"))) << texto.toStdString();
}

// ---- A shared server left as found, and waits that end ---------------------------

// What a session of the pool shows another program.
QStringList EstadoDaSessao(const tdb::ConnectionSettings& s, const QString& nome)
{
    QStringList estado;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), nome);
        db.setHostName(s.host);
        db.setPort(s.port);
        db.setDatabaseName(s.database);
        db.setUserName(s.user);
        if (!db.open()) {
            ADD_FAILURE() << db.lastError().text().toStdString();
        } else {
            QSqlQuery q(db);
            EXPECT_TRUE(q.exec(QStringLiteral("SELECT current_setting('search_path'), current_setting('jit'), "
                                              "current_setting('client_min_messages'), current_user, substr('abcdef', 0, 3), "
                                              "current_setting('lock_timeout')")))
                << q.lastError().text().toStdString();
            if (q.next()) {
                for (int c = 0; c < 6; ++c)
                    estado << q.value(c).toString();
            }
        }
    }
    QSqlDatabase::removeDatabase(nome);
    return estado;
}

// Through a transaction pooler a server session serves every program of the
// pool in turn: after a report, it answers another program as a fresh
// session would (orafce's substr would give "abc" here, the built-in "ab").
TEST(PooledServer, AReportLeavesThePoolsServerSessionAsAFreshSessionFindsIt)
{
    RM_SERVER_TEST();
    const plantdb::DemoOptions demo = DuasEmpresas();
    testsupport::PgPlant plant(PgCluster::shared(), &demo);
    testsupport::PgBouncer pooler(PgCluster::shared(), 1);
    RM_REQUIRE_POSTGRES(pooler.start());
    const QString clerk = PgCluster::clerk();
    const QStringList fresca = EstadoDaSessao(plant.settings(clerk), QStringLiteral("fresca"));
    ASSERT_EQ(fresca.size(), 6);
    EXPECT_EQ(fresca.at(4), QStringLiteral("ab"));

    for (const char* modo : {"summary", "analytical"}) {
        SCOPED_TRACE(modo);
        const Corrida c = Executar(ArgumentosResumo(pooler.url(clerk, plant.name()), 1) << QStringLiteral("--mode") << QLatin1String(modo));
        ASSERT_EQ(c.saida, 0) << c.erros.toStdString();
        EXPECT_EQ(EstadoDaSessao(pooler.settings(plant.name(), clerk), QStringLiteral("pool")), fresca);
    }
}

// A pooler whose server is down takes the connection and then refuses it:
// the run says it could not connect, with the pooler's own reason, and
// nothing about the server's version.
TEST(PooledServer, APoolerWithoutItsServerIsAConnectionFailureWithThePoolersReason)
{
    RM_SERVER_TEST();
    PgCluster primario;
    RM_REQUIRE_POSTGRES(primario.start());
    // A client waits for a server connection 3 s, not the default two minutes.
    testsupport::PgBouncer pooler(primario, 1, QStringLiteral("query_wait_timeout = 3"));
    RM_REQUIRE_POSTGRES(pooler.start());
    const QString banco = primario.createDatabase();
    // The pooler has met its server once, so it takes new clients at once.
    ASSERT_EQ(EstadoDaSessao(pooler.settings(banco, primario.superuser()), QStringLiteral("antes")).size(), 6);
    ASSERT_TRUE(primario.stop().isEmpty());
    for (int tentativa = 1; tentativa <= 2; ++tentativa) {
        SCOPED_TRACE(tentativa);
        const Corrida c = Executar(ArgumentosResumo(pooler.url(primario.superuser(), banco), 1));
        EXPECT_EQ(c.saida, 1) << c.erros.toStdString();
        EXPECT_TRUE(c.erros.contains(QStringLiteral("Não foi possível conectar ao banco de dados"))) << c.erros.toStdString();
        EXPECT_TRUE(c.erros.contains(QStringLiteral("query_wait_timeout")) || c.erros.contains(QStringLiteral("server login has been failing")))
            << c.erros.toStdString();
        EXPECT_FALSE(c.erros.startsWith(QStringLiteral("no connection"))) << c.erros.toStdString();
        EXPECT_FALSE(c.erros.contains(QStringLiteral("version"), Qt::CaseInsensitive)) << c.erros.toStdString();
    }
}

// The server names the program's sessions after it, unless the address does.
TEST(ServerSession, TheServerKnowsTheProgramByNameUnlessTheAddressNamesIt)
{
    RM_SERVER_TEST();
    testsupport::PgPlant plant;
    const struct {
        QStringList opcoes;
        QString esperado;
    } casos[] = {
        {{}, QCoreApplication::applicationName()},
        {{QStringLiteral("application_name=folha")}, QStringLiteral("folha")},
    };
    ASSERT_FALSE(QCoreApplication::applicationName().isEmpty());
    for (const auto& c : casos) {
        tdb::Session sessao;
        tdb::Database db(QStringLiteral("Nomeado"), sessao);
        tdb::ConnectionSettings s = plant.settings(PgCluster::clerk());
        s.options = c.opcoes;
        db.setConnectionSettings(s);
        const tdb::PgResult r = tdb::PgStatement(QStringLiteral("SELECT current_setting('application_name')"))
                                    .run(tdb::PgStatement::connectionOf(db.connection()), {});
        ASSERT_EQ(r.rows.size(), 1u);
        EXPECT_EQ(r.rows[0][0].toString(), c.esperado);
    }
}

// A lock another session holds is waited for a bounded time, then the run
// ends with a message that names what it waited for.
TEST(BoundedWaits, ARunBehindAHeldLockEndsNamingTheLock)
{
    RM_SERVER_TEST();
    const plantdb::DemoOptions demo = DuasEmpresas();
    testsupport::PgPlant plant(PgCluster::shared(), &demo);
    const QString url = plant.url(PgCluster::clerk());
    const Corrida semeada = Executar(ArgumentosResumo(url, 1));  // the brackets are seeded unlocked
    ASSERT_EQ(semeada.saida, 0) << semeada.erros.toStdString();

    tdb::Session sessao;
    tdb::Database outra(QStringLiteral("Bloqueadora"), sessao);
    outra.setConnectionSettings(plant.settings());
    QSqlQuery q(outra.connection());
    // Should the run wait for ever, the server ends the lock's holder after a minute.
    for (const char* sql : {"SET idle_in_transaction_session_timeout = '60s'", "BEGIN",
                            "LOCK TABLE talvo_pec.param_reporting_materiaprima IN ACCESS EXCLUSIVE MODE"})
        ASSERT_TRUE(q.exec(QLatin1String(sql))) << q.lastError().text().toStdString();
    const Corrida c = Executar(ArgumentosResumo(url, 1) << QStringLiteral("--lock-timeout") << QStringLiteral("1"));
    q.exec(QStringLiteral("ROLLBACK"));
    EXPECT_EQ(c.saida, 1) << c.erros.toStdString();
    EXPECT_TRUE(c.erros.contains(QStringLiteral("bloqueio"))) << c.erros.toStdString();
    EXPECT_TRUE(c.erros.contains(QStringLiteral("--lock-timeout"))) << c.erros.toStdString();
    EXPECT_TRUE(c.json.isEmpty());

    const Corrida invalida = Executar(ArgumentosResumo(url, 1) << QStringLiteral("--lock-timeout") << QStringLiteral("0"));
    EXPECT_EQ(invalida.saida, 1);
    EXPECT_TRUE(invalida.erros.contains(QStringLiteral("--lock-timeout"))) << invalida.erros.toStdString();
}

// A backend that stops answering (kill -STOP) is given up once it has sent
// nothing for the limit; the next statement connects again.
TEST(BoundedWaits, AStoppedBackendIsGivenUpAndTheNextStatementConnectsAgain)
{
    RM_SERVER_TEST();
    testsupport::PlantFixture planta(QStringLiteral("parado"));
    tdb::ConnectionSettings s = planta.database().connectionSettings();
    s.serverTimeoutSeconds = 2;
    planta.database().close();
    planta.database().setConnectionSettings(s);
    tdb::Query q;
    q.setSql(QStringLiteral("SELECT pg_backend_pid() P"));
    q.open();
    const pid_t pid = pid_t(q.fieldByName(QStringLiteral("P")).AsInteger());
    q.close();
    ASSERT_EQ(::kill(pid, SIGSTOP), 0);
    // Should the wait not end, the backend goes on after a minute and the
    // statement below succeeds: a failure, not a hang.
    std::atomic<bool> fim{false};
    std::thread vigia([&] {
        for (int i = 0; i < 600 && !fim; ++i)
            QThread::msleep(100);
        ::kill(pid, SIGCONT);
    });
    QString mensagem;
    try {
        q.open();
    } catch (const tdb::DatabaseError& e) {
        mensagem = e.message();
    }
    fim = true;
    vigia.join();
    EXPECT_TRUE(mensagem.contains(QStringLiteral("não enviou nada por 2 s"))) << mensagem.toStdString();
    EXPECT_TRUE(mensagem.contains(QStringLiteral("server_timeout"))) << mensagem.toStdString();
    q.open();
    EXPECT_NE(pid_t(q.fieldByName(QStringLiteral("P")).AsInteger()), pid);
}

// A standby that replays what a report's snapshot still reads ends the
// report's session when it sits between statements ("terminating connection
// due to conflict with recovery"): the read connects again and runs anew,
// three more times at most, and then says what ended it.
TEST(ReadSnapshot, ASessionAStandbyEndsForAReplayConflictIsRunAgainOnANewConnection)
{
    RM_SERVER_TEST();
    PgCluster primario;
    RM_REQUIRE_POSTGRES(primario.start());
    const QString banco = primario.createDatabase();
    tdb::Session sessaoPrimario;
    tdb::Database noPrimario(QStringLiteral("Primario"), sessaoPrimario);
    noPrimario.setConnectionSettings(primario.settings(banco));
    QSqlQuery escrita(noPrimario.connection());
    ASSERT_TRUE(escrita.exec(QStringLiteral("CREATE TABLE lido (n int) WITH (autovacuum_enabled = off)")));
    testsupport::PgStandby replica(primario, QStringLiteral("-c max_standby_streaming_delay=0 -c hot_standby_feedback=off"));
    RM_REQUIRE_POSTGRES(replica.start());

    tdb::Database naReplica(QStringLiteral("Replica"));
    naReplica.setConnectionSettings(replica.settings(banco));
    tdb::Query contar(QStringLiteral("Replica"));
    contar.setSql(QStringLiteral("SELECT count(*) N FROM lido"));
    // Each attempt reads the table, then the primary replaces the rows that
    // attempt's snapshot sees and the standby replays the removal.
    int lidas = -1;
    const auto leitura = [&](int conflitos, int& tentativas) {
        return [&, conflitos] {
            ++tentativas;
            contar.open();
            lidas = contar.fieldByName(QStringLiteral("N")).AsInteger();
            if (tentativas > conflitos)
                return;
            for (const char* sql : {"DELETE FROM lido", "VACUUM lido", "INSERT INTO lido SELECT generate_series(1, 100)"})
                ASSERT_TRUE(escrita.exec(QLatin1String(sql))) << escrita.lastError().text().toStdString();
            ASSERT_TRUE(replica.catchUp().isEmpty());
            contar.open();
        };
    };
    ASSERT_TRUE(escrita.exec(QStringLiteral("INSERT INTO lido SELECT generate_series(1, 100)")));
    ASSERT_TRUE(replica.catchUp().isEmpty());
    int tentativas = 0;
    EXPECT_NO_THROW(tdb::readInSnapshot(naReplica, leitura(3, tentativas)));
    EXPECT_EQ(tentativas, 4);
    EXPECT_EQ(lidas, 100);

    tentativas = 0;
    try {
        tdb::readInSnapshot(naReplica, leitura(4, tentativas));
        ADD_FAILURE() << "four conflicts went through";
    } catch (const tdb::DatabaseError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("conflito com a recuperação"))) << e.what();
    }
    EXPECT_EQ(tentativas, 4);
}

} // namespace
