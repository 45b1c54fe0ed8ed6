#pragma once
#include "platform/db/Dialect.h"

#include <QHash>
#include <QRegularExpression>
#include <vector>

typedef struct sqlite3 sqlite3;

namespace tdb {

// The embedded plant database: a main file plus one file per schema beside it
// (<stem>.<schema>.db), attached under the schema's name. Views that join
// several schemas cannot live in one attached file, so they are stored as rows
// of main.talvo_views and created as TEMP views on every connection; statements
// naming them schema.view are mapped onto those.
// Per-connection state of the plant's packages (current company, user) lives in
// the temp table talvo_sessao. TALVO.SET_NLS_PARAMETERS and the role exist and
// succeed without effect: SQLite has no session formats and no roles.
class SqliteDialect : public Dialect {
public:
    QString name() const override { return QStringLiteral("sqlite"); }
    QString driverName() const override { return QStringLiteral("QSQLITE"); }
    QString sysdate() const override;
    QString currentUser() const override;
    QString addSeconds(const QString& expr, int seconds) const override;
    QString dayDiff(const QString& later, const QString& earlier) const override;
    QString secondDiff(const QString& later, const QString& earlier) const override;
    QString lookupJoin(const QString& table, const QString& alias, const QString& condition) const override;
    QString lookupLeftJoin(const QString& table, const QString& alias, const QString& condition) const override;
    QString derivedSetJoin() const override;
    QString rowNumber(const QString& tableAlias) const override;
    QString searchKey(const QString& expr) const override;
    QString nameOrder(const QString& expr) const override;
    QString function(const QString& routine, const QStringList& args) const override;
    QStringList procedure(const QString& routine, const QStringList& args) const override;
    QStringList enableRole(const QString& role) const override;
    // Nothing: a write transaction takes the files' write locks at its start
    // and other writers wait for its commit (busy_timeout).
    QStringList lockTableExclusive(const QString&) const override { return {}; }
    void prepareConnection(QSqlDatabase& db, const ConnectionSettings& settings) override;
    QString rewrite(const QString& sql) const override;
    QVariant toDb(const QVariant& value) const override;
    QVariant fromDb(const QVariant& value) const override;
    bool isConnectionLost(const QSqlError& error) const override;
    QString sessionKey(const QString& sql) const override;
    QStringList beginTransaction(bool snapshot) const override;
    // A wait for another connection's lock that ran out names that lock.
    QString errorText(const QSqlError& error) const override;

    // How long a statement waits for a lock another connection holds, a read
    // and a write alike.
    static constexpr int kBusyTimeoutMs = 5000;
    // Why a statement of this connection gave up waiting for another
    // connection's lock on the plant's files, naming that lock.
    static QString lockWaitMessage(sqlite3* handle);
    // Why a wait for another writer's lock on these files ran out, naming
    // those it holds now.
    static QString writerWaitMessage(const QStringList& files);

    // Attaches the schema files beside mainFile, creates the cross-schema temp
    // views and registers decode, nvl, lpad and a decimal round. Used by the
    // connection set-up and by tools that open the file with plain Qt Sql.
    // Returns the names of the temp views created.
    static QStringList prepare(QSqlDatabase& db, const QString& mainFile);
    static void registerFunctions(QSqlDatabase& db);
    static void protectFiles(QSqlDatabase& db);
    // The schema files that exist beside mainFile, as (schema, path).
    static QList<QPair<QString, QString>> schemaFiles(const QString& mainFile);
    // Throws naming the first wrong-typed cell of each table that does not
    // refuse such cells by itself (see SqliteTypeCheck).
    static void refuseWrongTypedCells(QSqlDatabase& db);

private:
    struct ViewMap {
        QRegularExpression pattern;
        QString replacement;
    };
    std::vector<ViewMap> m_views;
    QStringList m_schemas;  // main and the attached schema files
    QString m_connectionName;
};

} // namespace tdb
