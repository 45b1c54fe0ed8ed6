#pragma once
#include <QHash>
#include <QList>
#include <QStringList>
#include <QString>
#include <QVariant>

#include <vector>

namespace tdb {

class Database;
class Dialect;

// A statement that shaped the state of a connection's server session (its
// company, language settings, role), with the values it was bound to.
struct SessionStatement {
    QString key;  // what it sets; a later statement with the same key replaces it
    QString sql;
    QHash<QString, QVariant> values;  // name -> value as bound
};

// The database engine's handle of one open connection. It belongs to the
// session of the Database that opened it; whoever adopts it uses the same
// connection and never closes it.
//
// A connection whose server went away is marked lost; the next statement on
// the handle, by its owner or by whoever adopted it, has the owner connect
// again under the same name and replay the session state recorded here, so
// the new server session is the one the old session was.
struct Handle {
    class Session* session = nullptr;
    QString connectionName;
    Dialect* dialect = nullptr;
    Database* owner = nullptr;
    bool lost = false;
    int openTransactions = 0;
    std::vector<SessionStatement> sessionState;  // in the order first set
    // Tells this client connection from every other one, also where a pooler
    // gives its transactions to other server sessions (the host's parameter
    // rows are keyed by it). Set when the connection opens.
    QString key;
    // The host's parameter lines (name=value) handed over on the connection
    // itself where the server takes no writes (a read-only standby).
    QStringList hostParameters;
    // While the connection opens, the session statements of its start (role,
    // language settings, company) are checked by the server together, in one
    // trip, after the last of them: every report process pays each trip.
    bool openingStateChecks = false;
    bool stateUnchecked = false;

    void rememberSessionStatement(const SessionStatement& statement);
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
