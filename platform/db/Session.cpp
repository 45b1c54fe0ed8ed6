/*
 * Keeps plain lists of database and handle pointers, adding each pointer once and never deleting
 * what it points to, so an object must be unregistered before it is destroyed.
 */
#include "platform/db/Session.h"

#include "platform/db/Database.h"

namespace tdb {

void Handle::rememberSessionStatement(const SessionStatement& statement)
{
    for (SessionStatement& known : sessionState) {
        if (known.key == statement.key) {
            // Overwritten in its old place, so setting A, B, then A again leaves the new A before
            // B.
            known = statement;
            return;
        }
    }
    sessionState.push_back(statement);
}

Session& Session::defaultSession()
{
    static Session session;
    return session;
}

void Session::registerDatabase(Database* db)
{
    if (!m_databases.contains(db))
        m_databases.append(db);
}

void Session::unregisterDatabase(Database* db)
{
    m_databases.removeAll(db);
}

Database* Session::findDatabase(const QString& name) const
{
    for (Database* db : m_databases) {
        // When names differ only in case, the one registered first is found.
        if (db->databaseName().compare(name, Qt::CaseInsensitive) == 0)
            return db;
    }
    return nullptr;
}

void Session::registerHandle(Handle* handle)
{
    if (!m_handles.contains(handle))
        m_handles.append(handle);
}

void Session::unregisterHandle(Handle* handle)
{
    m_handles.removeAll(handle);
}

bool Session::ownsHandle(const Handle* handle) const
{
    return handle && handle->session == this && m_handles.contains(const_cast<Handle*>(handle));
}

} // namespace tdb
