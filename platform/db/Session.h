#pragma once
#include <QList>
#include <QString>

namespace tdb {

class Database;
class Dialect;

// The database engine's handle of one open connection. It belongs to the
// session of the Database that opened it; whoever adopts it uses the same
// connection and never closes it.
struct Handle {
    class Session* session = nullptr;
    QString connectionName;
    Dialect* dialect = nullptr;
};

// A database session: the registry of Database objects by name and of the
// handles they opened. The process has one default session, shared by the host
// and the module (they link the same platform library).
class Session {
public:
    Session() = default;
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    static Session& defaultSession();

    void registerDatabase(Database* db);
    void unregisterDatabase(Database* db);
    // The Database with that name, compared without case; nullptr when none.
    Database* findDatabase(const QString& name) const;

    void registerHandle(Handle* handle);
    void unregisterHandle(Handle* handle);
    bool ownsHandle(const Handle* handle) const;

private:
    QList<Database*> m_databases;
    QList<Handle*> m_handles;
};

} // namespace tdb
