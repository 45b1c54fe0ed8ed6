/*
 * Ties a transaction to a scope through m_open, which the destructor reads to decide on a
 * rollback. The database handle is held by reference and must outlive the object.
 */
#include "plantdb/Transaction.h"

#include "plantdb/PlantDbError.h"

#include <QSqlError>

namespace plantdb {

Transaction::Transaction(QSqlDatabase& db) : m_db(db)
{
    if (!m_db.transaction())
        throw PlantDbError(QStringLiteral("Cannot begin a transaction: %1").arg(m_db.lastError().text()));
    m_open = true;
}

Transaction::~Transaction()
{
    if (m_open)
        m_db.rollback();
}

void Transaction::commit()
{
    if (!m_db.commit())
        throw PlantDbError(QStringLiteral("Commit failed: %1").arg(m_db.lastError().text()));
    // Reached only on success, so a failed commit is still rolled back.
    m_open = false;
}

} // namespace plantdb
