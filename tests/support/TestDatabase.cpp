/*
 * Creates a numbered SQLite file with a one-row dual table over a short-lived connection, then
 * points a Database at that file. exec() works on the Database's own connection, not the one that
 * created the file.
 */
#include "support/TestDatabase.h"

#include "main/TestMain.h"
#include "platform/db/DatabaseError.h"

#include <QDir>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <atomic>

namespace testsupport {

namespace {
std::atomic<int> g_counter{0};
}

TestDatabase::TestDatabase(const QString& databaseName)
{
    // The counter is raised before use, so the first file is db1.db and the next db2.db.
    m_file = QDir(testmain::scratchDir()).filePath(QStringLiteral("db%1.db").arg(++g_counter));
    {
        const QString conn = QStringLiteral("create-%1").arg(m_file);
        {
            // This handle must be gone before removeDatabase() below, or Qt warns that the
            // connection is still in use.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conn);
            db.setDatabaseName(m_file);
            db.open();
            QSqlQuery(db).exec(QStringLiteral("CREATE TABLE IF NOT EXISTS dual(DUMMY TEXT)"));
            QSqlQuery(db).exec(QStringLiteral("INSERT INTO dual VALUES ('X')"));
            db.close();
        }
        QSqlDatabase::removeDatabase(conn);
    }
    m_database = std::make_unique<tdb::Database>(databaseName);
    tdb::ConnectionSettings settings;
    settings.backend = QStringLiteral("sqlite");
    settings.file = m_file;
    settings.user = QStringLiteral("TESTE");
    m_database->setConnectionSettings(settings);
}

TestDatabase::~TestDatabase() = default;

void TestDatabase::exec(const QString& sql)
{
    QSqlQuery q(m_database->connection());
    if (!q.exec(sql))
        throw tdb::DatabaseError(q.lastError().text() + QStringLiteral(" in: ") + sql);
}

void TestDatabase::exec(const QStringList& statements)
{
    // The first failure throws out of the loop; later statements do not run, and nothing here
    // rolls back the earlier ones.
    for (const QString& s : statements)
        exec(s);
}

} // namespace testsupport
