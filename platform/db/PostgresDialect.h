#pragma once
#include "platform/db/ConnectionSettings.h"
#include "platform/db/Dialect.h"

namespace tdb {

// The plant database on a PostgreSQL server: real schemas and views, the
// packages' routines as schema-qualified functions (package and routine joined
// by an underscore), DECODE and NVL from the orafce extension.
//
// Statements run as unnamed statements of libpq's extended protocol (see
// PgStatement), each placeholder its own $n sent as untyped text. The server
// infers each $n's type from where it stands, so the module's
// DECODE(:X, 0, col, :X) and UPPER(:UF) resolve as they would on the plant's
// database. Every statement this class hands to the module is a single
// SELECT, INSERT, UPDATE or DELETE.
//
// Nothing the module needs lives in the server session: a transaction-mode
// pooler may give each transaction another server session. The company, the
// date style, the role, the search_path, jit and the lock wait are set local
// to every transaction, from the state recorded on the connection's handle.
class PostgresDialect : public Dialect {
public:
    QString name() const override { return QStringLiteral("postgres"); }
    QString driverName() const override { return QStringLiteral("QPSQL"); }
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
    QStringList lockTableExclusive(const QString& table) const override;
    void prepareConnection(QSqlDatabase& db, const ConnectionSettings& settings) override;
    QString rewrite(const QString& sql) const override;
    QVariant toDb(const QVariant& value) const override;
    QVariant fromDb(const QVariant& value) const override;
    bool isConnectionLost(const QSqlError& error) const override;
    QString sessionKey(const QString& sql) const override;
    QStringList beginTransaction(bool snapshot) const override;
    bool statePerTransaction() const override { return true; }
    QStringList transactionState(const Handle& handle) const override;
    QString readOnlyProbe() const override;

    // "talvo_pec.pkg_acerto.valor_total_acerto" -> "talvo_pec.pkg_acerto_valor_total_acerto"
    static QString routineName(const QString& routine);

private:
    int m_lockTimeoutSeconds = ConnectionSettings::kDefaultWaitSeconds;
};

} // namespace tdb
