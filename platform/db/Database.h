#pragma once
#include "platform/db/ConnectionSettings.h"
#include "platform/db/Session.h"

#include <QObject>
#include <QSqlDatabase>
#include <QStringList>

#include <functional>
#include <memory>

namespace tdb {

class DataSet;
class Dialect;

// A named database connection object. Not connected until the first query
// needs it; then it either opens a connection of its own from its settings
// (and runs its after-connect hook) or uses a handle it adopted from another
// Database of the same session (the host's), which it never closes.
class Database : public QObject {
    Q_OBJECT
public:
    enum class State { NotConnected, OwnConnection, Adopted };

    explicit Database(const QString& databaseName, Session& session = Session::defaultSession(), QObject* parent = nullptr);
    ~Database() override;

    QString databaseName() const { return m_name; }
    Session& session() const { return m_session; }
    State state() const { return m_state; }
    bool connected() const { return m_state != State::NotConnected; }

    // Connection parameters: name=value lines, looked up without case, the first
    // line with the name wins.
    QStringList params() const { return m_params; }
    QString paramsText() const;
    // Replaces the whole list; only while no handle is held.
    void setParamsText(const QString& text);
    void setParams(const QStringList& lines);
    QString param(const QString& name) const;
    bool hasParam(const QString& name) const;

    void setConnectionSettings(const ConnectionSettings& settings) { m_settings = settings; }
    const ConnectionSettings& connectionSettings() const { return m_settings; }

    // Runs after an own connection opened (not on adoption). May throw; the
    // connection is then closed again and the error travels on.
    void setAfterConnect(std::function<void(Database&)> hook) { m_afterConnect = std::move(hook); }

    // Opens the own connection when not connected.
    void open();
    // Closes every attached dataset; closes an own connection, lets go of an
    // adopted one.
    void close();
    // Uses another Database's connection; it must belong to this session.
    void adopt(Handle* handle);
    // Lets go of an adopted handle (the owner's connection stays open).
    void releaseHandle();
    // The server went away under the handle held: the next statement connects
    // again (see Handle). Attached datasets keep their rows.
    void markConnectionLost();
    // Connects the own connection again under its name and restores the
    // session state recorded on its handle. Throws when either fails; the
    // handle then stays lost.
    void reconnect();

    // True when the server takes no writes now (a standby in recovery, a
    // read-only default); asked of the server on every call, so a promotion
    // shows at once.
    bool readOnlyServer();

    // The handle of the connection held (own or adopted); nullptr when none.
    Handle* handle() const;
    // The live connection; opens the own connection on demand.
    QSqlDatabase connection();
    Dialect& dialect();

    void attachDataSet(DataSet* ds);
    void detachDataSet(DataSet* ds);
    void closeDataSets();

private:
    void closeOwn();
    void connectUnder(const QString& connectionName, Dialect& dialect);
    QByteArray conninfo(const QString& driverOptions) const;
    void runAfterConnect();
    // The key that tells this client connection from others (see Handle).
    QString connectionKey(const QString& connectionName) const;

    QString m_name;
    Session& m_session;
    State m_state = State::NotConnected;
    QStringList m_params;
    ConnectionSettings m_settings;
    std::function<void(Database&)> m_afterConnect;
    std::unique_ptr<Handle> m_own;       // handle of the own connection
    std::unique_ptr<Dialect> m_ownDialect;
    Handle* m_adopted = nullptr;
    QList<DataSet*> m_dataSets;
};

// Runs statements that take no values (BEGIN, COMMIT, SAVEPOINT, set_config
// ...) in order on the connection; PostgreSQL gets them in one trip. Throws
// ConnectionLostError when the connection is gone.
void runControlStatements(QSqlDatabase& connection, const Dialect& dialect, const QStringList& statements);

// Runs an empty transaction that sets the session state, so the server
// checks each value now; one trip where the dialect takes a script. Only
// outside any transaction of the connection.
void checkTransactionState(Database& db);

// Rolls back unless commit() is reached. While it is open, a lost connection
// is not made again under it. Inside another transaction of the same
// connection it is a savepoint of that one.
//
// Where the dialect carries the session state per transaction, the
// transaction sets that state first, local to itself.
class Transaction {
public:
    enum class Kind { Write, Snapshot };

    explicit Transaction(Database& db, Kind kind = Kind::Write);
    ~Transaction();
    void commit();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

private:
    void run(const QStringList& statements);
    void end();

    Database& m_db;
    QSqlDatabase m_connection;
    Dialect* m_dialect = nullptr;
    Handle* m_handle = nullptr;
    QString m_savepoint;  // empty for the outermost transaction
    bool m_done = false;
};

// All statements of one report run read one committed state of the plant,
// whatever others save meanwhile: a read-only transaction (REPEATABLE READ on
// PostgreSQL, one read transaction over every schema file on SQLite). It
// writes nothing, so it also runs on a read-only standby.
class ReadSnapshot : public Transaction {
public:
    explicit ReadSnapshot(Database& db) : Transaction(db, Kind::Snapshot) {}
};

// Runs `reads` in a ReadSnapshot and commits it. A standby may cancel a long
// read that holds back what it replays ("conflict with recovery", SQLSTATE
// 40001); the reads then run again on a new snapshot, a few times at most.
void readInSnapshot(Database& db, const std::function<void()>& reads);

} // namespace tdb
