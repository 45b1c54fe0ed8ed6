#pragma once
#include "platform/db/DatabaseError.h"
#include "platform/db/RowSink.h"

#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

class QSqlDatabase;
typedef struct pg_conn PGconn;

namespace tdb {

// A statement failed on the server; sqlState is the five-character code
// ("40001"), empty when libpq reported the failure itself.
class PgError : public DatabaseError {
public:
    PgError(const QString& message, const QString& sqlState, bool connectionLost)
        : DatabaseError(message), m_sqlState(sqlState), m_connectionLost(connectionLost)
    {
    }
    QString sqlState() const { return m_sqlState; }
    bool connectionLost() const { return m_connectionLost; }

private:
    QString m_sqlState;
    bool m_connectionLost;
};

// What a statement gave back: its columns, typed as the server declares
// them, and every row read at once.
struct PgResult {
    QStringList names;
    std::vector<QMetaType> types;
    std::vector<std::vector<QVariant>> rows;
    int rowsAffected = 0;
};

// One statement on the libpq connection under a QPSQL connection, run
// through the extended protocol as an unnamed statement: nothing of it
// outlives the call on the server, so a transaction-mode pooler may hand the
// next statement to another server session without any harm. The values go
// as text without a type, so the server types each one from where it stands,
// as it did for the driver's PREPARE.
class PgStatement {
public:
    // `sql` uses :NAME placeholders; every occurrence becomes its own $n.
    explicit PgStatement(const QString& sql);

    QString text() const { return m_text; }
    // The placeholder names in order of occurrence (one per $n).
    const QStringList& names() const { return m_names; }

    // Hands each row to `sink` as it arrives and returns the rows affected.
    // A failure half-way through throws once the server is done with the
    // statement, so the connection takes the next one; the sink has seen
    // the rows before the failure, and must drop them.
    int run(PGconn* connection, const std::vector<QVariant>& values, RowSink& sink) const;
    // Every row at once, for statements of a few rows.
    PgResult run(PGconn* connection, const std::vector<QVariant>& values) const;

    // Several statements without values (BEGIN, SET LOCAL, ...) in one trip.
    static void runScript(PGconn* connection, const QString& script);
    // The libpq connection of an open QPSQL connection.
    static PGconn* connectionOf(const QSqlDatabase& db);
    // The process id the server (or a pooler) gave the connection; 0 when none.
    static int backendPid(const QSqlDatabase& db);
    // The value as a quoted SQL literal (for statements run as a script).
    static QString literal(const QString& text);
    // Why an opened connection cannot be used (closed by a pooler that
    // cannot reach its server, say); empty when it can.
    static QString failedConnection(PGconn* connection);
    // Why a new connection of `conninfo` fails by its first statement (a
    // pooler that cannot reach its server says so only then); empty when it
    // works. Within the silent-server limit.
    static QString firstStatementFailure(const QByteArray& conninfo, int serverSeconds);
    // How long a statement waits for a lock (the server's lock_timeout, set
    // per transaction; named in its message) and for a server that sends
    // nothing at all, after which the connection is given up.
    static void setWaitLimits(PGconn* connection, int lockSeconds, int serverSeconds);
    // Keeps libpq's notices and asynchronous FATAL messages off standard
    // error: standard error carries the programs' own messages only.
    static void silenceNotices(PGconn* connection);

private:
    QString m_text;
    QStringList m_names;
};

} // namespace tdb
