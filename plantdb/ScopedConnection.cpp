/*
 * Gives each object its own named connection, numbered by a process-wide counter, and throws
 * PlantDbError when opening or a statement fails.
 */
#include "plantdb/ScopedConnection.h"

#include "plantdb/PlantDbError.h"

#include <QAtomicInt>
#include <QSqlError>
#include <QSqlQuery>

namespace plantdb {

namespace {
QAtomicInt g_connections;
}

ScopedConnection::ScopedConnection(const QString& file)
    : m_name(QStringLiteral("plantdb-%1").arg(g_connections.fetchAndAddRelaxed(1)))
{
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    m_db.setDatabaseName(file);
    if (!m_db.open()) {
        const QString error = m_db.lastError().text();
        // Qt requires that no handle to a connection is left when its name is removed, so the
        // member is emptied first, here and in the destructor.
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
        throw PlantDbError(QStringLiteral("Cannot open %1: %2").arg(file, error));
    }
}

ScopedConnection::~ScopedConnection()
{
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_name);
}

void ScopedConnection::exec(const QString& sql)
{
    QSqlQuery query(m_db);
    if (!query.exec(sql))
        throw PlantDbError(QStringLiteral("%1: %2").arg(sql.left(200), query.lastError().text()));
}

} // namespace plantdb
