// Connections that come back: after the server session is lost (the backend
// terminated, the server stopped and started, an SQLite connection closed
// under the module), the next statement connects again, on the module's own
// connection and on the host's connection the module adopted alike, and the
// new session is the old one: company, user, language settings and role.
#include "data/DatabaseRoutines.h"
#include "data/U_Datamodule_Library.h"
#include "main/TestMain.h"
#include "module/Module.h"
#include "plantdb/PlantDb.h"
#include "platform/db/Database.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/Dialect.h"
#include "platform/db/Query.h"
#include "support/PgCluster.h"

#include <QDir>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <gtest/gtest.h>

#include <memory>
#include <ostream>

using testsupport::PgCluster;
using testsupport::PgPlant;

namespace {

// The state of the server session the module's statements run in.
struct EstadoSessao {
    QString empresa;
    QString usuario;
    QString idioma;  // the session's date and language settings
    QString papel;   // the role the statements run under
    bool operator==(const EstadoSessao& o) const
    {
        return empresa == o.empresa && usuario == o.usuario && idioma == o.idioma && papel == o.papel;
    }
};

std::ostream& operator<<(std::ostream& os, const EstadoSessao& e)
{
    return os << "{empresa " << e.empresa.toStdString() << ", usuario " << e.usuario.toStdString() << ", idioma "
              << e.idioma.toStdString() << ", papel " << e.papel.toStdString() << "}";
}

EstadoSessao Estado(bool postgres)
{
    tdb::Query q;
    q.setSql(postgres ? QStringLiteral("SELECT talvo.pkg_talvo_get_empresa() E, session_user U, "
                                       "current_setting('datestyle') N, current_user P")
                      : QStringLiteral("SELECT s.empresa E, s.usuario U, s.nls N, '' P FROM temp.talvo_sessao s"));
    q.open();
    return {q.fieldByName("E").AsString(), q.fieldByName("U").AsString(), q.fieldByName("N").AsString(),
            q.fieldByName("P").AsString()};
}

qlonglong Backend()
{
    tdb::Query q;
    q.setSql(QStringLiteral("SELECT pg_backend_pid() PID"));
    q.open();
    return q.fieldByName(QStringLiteral("PID")).AsInteger();
}

enum class Corte { FechaConexao, TerminaBackend, ParaServidor };

struct Caso {
    const char* nome;
    bool postgres;
    bool adotada;  // the host's connection, handed over by DBSync
    Corte corte;
};

class Reconexao : public ::testing::TestWithParam<Caso> {
protected:
    void TearDown() override
    {
        rmmodule::LibExit();
        m_host.reset();
        m_plant.reset();
        m_propria.reset();
        qunsetenv("RMREPORT_DB_URL");
        qunsetenv("RMREPORT_DB_FILE");
    }

    // The module over a plant, either on its own connection (company set
    // after connecting, then changed) or on the host's.
    void Carregar(const tdb::ConnectionSettings& modulo, const tdb::ConnectionSettings& host, const QString& url)
    {
        qputenv("RMREPORT_SETTINGS", QFile::encodeName(QDir(testmain::scratchDir()).filePath(QStringLiteral("none.ini"))));
        if (GetParam().postgres)
            qputenv("RMREPORT_DB_URL", url.toUtf8());
        else
            qputenv("RMREPORT_DB_FILE", QFile::encodeName(modulo.file));
        rmmodule::StartBlock();
        if (GetParam().adotada) {
            m_host = std::make_unique<tdb::Database>(QStringLiteral("HostDb"));
            m_host->setConnectionSettings(host);
            m_host->open();
            // The host makes its company current, as rmhost does.
            tdb::Query q(QStringLiteral("HostDb"));
            q.setSql(m_host->dialect().procedure(QStringLiteral("TALVO.PKG_TALVO.SET_EMPRESA"), {QStringLiteral(":empresa")}));
            q.setParam(QStringLiteral("empresa"), 3);
            q.execSql();
            rmmodule::DBSync(m_host->handle());
        }
        DataModule_Library->SetEmpresa(2);
    }

    // Cuts the session the module's statements run in.
    void Cortar(PgCluster* cluster, const tdb::ConnectionSettings& superusuario)
    {
        switch (GetParam().corte) {
        case Corte::FechaConexao:
            QSqlDatabase::database(DataModule_Library->Database1->handle()->connectionName, false).close();
            break;
        case Corte::TerminaBackend: {
            const qlonglong pid = Backend();
            tdb::Session outra;
            tdb::Database db(QStringLiteral("Corte"), outra);
            db.setConnectionSettings(superusuario);
            QSqlQuery q(db.connection());
            ASSERT_TRUE(q.prepare(QStringLiteral("SELECT pg_terminate_backend(?)")));
            q.addBindValue(pid);
            ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
            // The backend ends on its own time; wait until it is gone.
            for (int i = 0; i < 100; ++i) {
                QSqlQuery vivo(db.connection());
                vivo.prepare(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE pid = ?"));
                vivo.addBindValue(pid);
                ASSERT_TRUE(vivo.exec() && vivo.next());
                if (vivo.value(0).toInt() == 0)
                    break;
                QThread::msleep(50);
            }
            break;
        }
        case Corte::ParaServidor:
            ASSERT_EQ(cluster->stop(), QString());
            ASSERT_EQ(cluster->startAgain(), QString());
            break;
        }
    }

    // Before the cut, the statement that meets it, the statement after it.
    void Verificar(PgCluster* cluster, const tdb::ConnectionSettings& superusuario)
    {
        const bool postgres = GetParam().postgres;
        const EstadoSessao antes = Estado(postgres);
        EXPECT_EQ(antes.empresa, QStringLiteral("2"));
        const qlonglong backendAntes = postgres ? Backend() : 0;
        Cortar(cluster, superusuario);
        if (HasFatalFailure())
            return;

        // A server session that went away fails the statement that finds it
        // out; a connection closed under the module is made again before the
        // statement is sent.
        bool falhou = false;
        try {
            Estado(postgres);
        } catch (const tdb::DatabaseError&) {
            falhou = true;
        }
        EXPECT_EQ(falhou, postgres);
        EXPECT_EQ(Estado(postgres), antes);
        EXPECT_EQ(EmpresaAtual(), 2);
        if (postgres) {
            EXPECT_NE(Backend(), backendAntes) << "a new server session";
        }
        if (m_host) {
            tdb::Query q(QStringLiteral("HostDb"));
            q.setSql(QStringLiteral("SELECT 1 UM FROM dual"));
            q.open();
            EXPECT_EQ(q.fieldByName(QStringLiteral("UM")).AsInteger(), 1) << "the host's own statements run again too";
            EXPECT_EQ(DataModule_Library->Database1->state(), tdb::Database::State::Adopted);
        }
    }

    std::unique_ptr<PgCluster> m_propria;
    std::unique_ptr<PgPlant> m_plant;
    std::unique_ptr<tdb::Database> m_host;
};

TEST_P(Reconexao, TheNextStatementConnectsAgainWithTheWholeSessionState)
{
    if (!GetParam().postgres) {
        const QString arquivo = QDir(testmain::scratchDir()).filePath(QStringLiteral("%1.db").arg(GetParam().nome));
        plantdb::createSqlite(arquivo);
        tdb::ConnectionSettings s;
        s.file = arquivo;
        s.user = QStringLiteral("joao");
        Carregar(s, s, QString());
        Verificar(nullptr, s);
        return;
    }
    // Stopping a server needs one of the test's own; a shared one is shared.
    PgCluster* cluster = &PgCluster::shared();
    if (GetParam().corte == Corte::ParaServidor) {
        m_propria = std::make_unique<PgCluster>();
        cluster = m_propria.get();
    }
    RM_REQUIRE_POSTGRES(cluster->start());
    m_plant = std::make_unique<PgPlant>(*cluster);
    const tdb::ConnectionSettings escriturario = m_plant->settings(PgCluster::clerk());
    Carregar(escriturario, escriturario, m_plant->url(PgCluster::clerk()));
    if (!GetParam().adotada) {
        // The own connection's start: the clerk's role and the plant's date
        // settings, both unlike a fresh session's.
        const EstadoSessao inicio = Estado(true);
        EXPECT_EQ(inicio.papel, QStringLiteral("talvo_user"));
        EXPECT_EQ(inicio.idioma, QStringLiteral("ISO, DMY"));
    }
    Verificar(cluster, m_plant->settings());
}

INSTANTIATE_TEST_SUITE_P(
    Conexoes, Reconexao,
    ::testing::Values(Caso{"sqlite_own_closed", false, false, Corte::FechaConexao},
                      Caso{"sqlite_adopted_closed", false, true, Corte::FechaConexao},
                      Caso{"postgres_own_terminated", true, false, Corte::TerminaBackend},
                      Caso{"postgres_adopted_terminated", true, true, Corte::TerminaBackend},
                      Caso{"postgres_own_restarted", true, false, Corte::ParaServidor},
                      Caso{"postgres_adopted_restarted", true, true, Corte::ParaServidor}),
    [](const ::testing::TestParamInfo<Caso>& info) { return std::string(info.param.nome); });

} // namespace
