/*
 * Gives a test an empty plant database on SQLite or PostgreSQL, chosen in the constructor by
 * RM_TEST_BACKEND. Later code follows that choice: m_pg is set only for PostgreSQL and m_file only
 * for SQLite. Statements run on the fixture's one Database, and the first error is thrown.
 */
#include "support/PlantFixture.h"

#include "main/TestMain.h"
#include "plantdb/PlantDb.h"
#include "platform/db/DatabaseError.h"
#include "support/PgCluster.h"

#include <QDir>
#include <QSqlError>
#include <QSqlQuery>

#include <atomic>
#include <stdexcept>

namespace testsupport {

namespace {
// Keeps file names apart within the process: two fixtures with the stem "plant" get plant1.db and
// plant2.db.
std::atomic<int> g_counter{0};
}

bool PlantFixture::postgresRequested()
{
    return qEnvironmentVariable("RM_TEST_BACKEND") == QLatin1String("postgres");
}

PlantFixture::PlantFixture(const QString& stem)
{
    tdb::ConnectionSettings settings;
    if (postgresRequested()) {
        // Throws instead of falling back to SQLite, so a run that asked for PostgreSQL can't pass
        // without it.
        const QString why = PgCluster::shared().start();
        if (!why.isEmpty())
            throw std::runtime_error(("PostgreSQL needed for this run: " + why).toStdString());
        m_pg = std::make_unique<PgPlant>(PgCluster::shared());
        settings = m_pg->settings();
    } else {
        m_file = QDir(testmain::scratchDir()).filePath(QStringLiteral("%1%2.db").arg(stem).arg(++g_counter));
        plantdb::createSqlite(m_file);
        settings.backend = QStringLiteral("sqlite");
        settings.file = m_file;
        settings.user = QStringLiteral("TESTE");
    }
    m_database = std::make_unique<tdb::Database>(QStringLiteral("Data_Base"));
    m_database->setConnectionSettings(settings);
}

PlantFixture::~PlantFixture()
{
    // The Database goes first, because connections must be closed before PgPlant drops the
    // database.
    m_database.reset();
    m_pg.reset();
}

tdb::ConnectionSettings PlantFixture::settings() const
{
    return m_database->connectionSettings();
}

QStringList PlantFixture::connectionArgs() const
{
    if (m_pg)
        return {QStringLiteral("--server"), m_pg->url(PgCluster::shared().settings(m_pg->name()).user)};
    return {QStringLiteral("--db"), m_file};
}

void PlantFixture::exec(const QString& sql)
{
    QSqlQuery q(m_database->connection());
    if (!q.exec(sql))
        throw tdb::DatabaseError(q.lastError().text() + QStringLiteral(" in: ") + sql);
}

void PlantFixture::exec(const QStringList& statements)
{
    for (const QString& s : statements)
        exec(s);
}

} // namespace testsupport
