/*
 * Gives a test program one demo plant, on SQLite or PostgreSQL, and the ways to reach it.
 * postgres() picks the branch; file() or server() then builds the database at first use and keeps
 * it. The module learns its connection from environment variables, so pointModuleAt has to run
 * before the module starts.
 */
#include "support/ModulePlant.h"

#include "main/TestMain.h"
#include "platform/db/Database.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/Session.h"
#include "support/PgCluster.h"
#include "support/PlantFixture.h"

#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <stdexcept>

namespace testsupport {

// Drops the server database when the tests end; gtest owns it.
class ModulePlant::Release : public ::testing::Environment {
public:
    // Keeps a reference to the owner's pointer, since the database is made long after this
    // registration. If none was made, the reset does nothing.
    explicit Release(std::unique_ptr<PgPlant>& server) : m_server(server) {}
    void TearDown() override { m_server.reset(); }

private:
    std::unique_ptr<PgPlant>& m_server;
};

ModulePlant::ModulePlant(const QString& fileName, const plantdb::DemoOptions& demo) : m_fileName(fileName), m_demo(demo)
{
    if (postgres())
        PgCluster::shared();  // registered first, torn down last
    ::testing::AddGlobalTestEnvironment(new Release(m_server));
}

// Defined here because destroying the unique_ptr needs the complete type PgPlant, which the header
// only declares.
ModulePlant::~ModulePlant() = default;

bool ModulePlant::postgres()
{
    return PlantFixture::postgresRequested();
}

QString ModulePlant::file()
{
    if (m_file.isEmpty()) {
        const QString file = QDir(testmain::scratchDir()).filePath(m_fileName);
        plantdb::createSqliteDemo(file, m_demo);
        // Set only after the demo is built, so that a throw leaves it empty and the next call
        // builds again.
        m_file = file;
    }
    return m_file;
}

PgPlant& ModulePlant::server()
{
    if (!m_server) {
        const QString why = PgCluster::shared().start();
        if (!why.isEmpty())
            throw std::runtime_error(("PostgreSQL needed for this run: " + why).toStdString());
        m_server = std::make_unique<PgPlant>(PgCluster::shared(), &m_demo);
    }
    return *m_server;
}

tdb::ConnectionSettings ModulePlant::settings()
{
    if (postgres())
        return server().settings();
    tdb::ConnectionSettings s;
    s.file = file();
    return s;
}

void ModulePlant::pointModuleAt()
{
    if (postgres()) {
        // The other backend's variable is cleared, so that just one of the two is set.
        qunsetenv("RMREPORT_DB_FILE");
        qputenv("RMREPORT_DB_URL", server().url(server().settings().user).toUtf8());
    } else {
        qunsetenv("RMREPORT_DB_URL");
        qputenv("RMREPORT_DB_FILE", QFile::encodeName(file()));
    }
}

void ModulePlant::runAsOwner(const QString& sql)
{
    const auto run = [&sql](const QSqlDatabase& connection) {
        QSqlQuery q(connection);
        if (!q.exec(sql))
            throw tdb::DatabaseError(q.lastError().text() + QStringLiteral(" in: ") + sql);
    };
    if (!postgres()) {
        tdb::Database* module = tdb::Session::defaultSession().findDatabase(QStringLiteral("Data_Base"));
        if (!module)
            throw std::runtime_error("the module is not started: no Data_Base to run on");
        run(module->connection());
        return;
    }
    // A session of its own keeps the owner's connection out of the default session the module
    // uses. It is declared before db and so outlives it.
    tdb::Session owner;
    tdb::Database db(QStringLiteral("Dono"), owner);
    db.setConnectionSettings(server().settings());
    run(db.connection());
}

} // namespace testsupport
