#include "platform/db/PostgresDialect.h"

#include "platform/db/ConnectionSettings.h"
#include "platform/db/DatabaseError.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace tdb {

QString PostgresDialect::routineName(const QString& routine)
{
    const QStringList parts = routine.trimmed().toLower().split(QLatin1Char('.'));
    if (parts.size() <= 2)
        return parts.join(QLatin1Char('.'));
    return parts.first() + QLatin1Char('.') + parts.mid(1).join(QLatin1Char('_'));
}

QString PostgresDialect::sysdate() const { return QStringLiteral("talvo.sysdate_servidor()"); }

QString PostgresDialect::currentUser() const { return QStringLiteral("upper(session_user::text)"); }

QString PostgresDialect::addSeconds(const QString& expr, int seconds) const
{
    return QStringLiteral("(CAST(%1 AS timestamp) + interval '%2 seconds')").arg(expr).arg(seconds);
}

QString PostgresDialect::dayDiff(const QString& later, const QString& earlier) const
{
    return QStringLiteral("(extract(epoch from (CAST(%1 AS timestamp) - CAST(%2 AS timestamp))) / 86400.0)").arg(later, earlier);
}

QString PostgresDialect::rowNumber(const QString& tableAlias) const
{
    return QStringLiteral("row_number() OVER (ORDER BY %1.ctid)").arg(tableAlias);
}

QString PostgresDialect::function(const QString& routine, const QStringList& args) const
{
    return routineName(routine) + QLatin1Char('(') + args.join(QStringLiteral(", ")) + QLatin1Char(')');
}

QStringList PostgresDialect::procedure(const QString& routine, const QStringList& args) const
{
    return {QStringLiteral("SELECT ") + function(routine, args)};
}

QStringList PostgresDialect::enableRole(const QString& role) const
{
    // PostgreSQL roles carry no password of their own: the login was checked.
    return {QStringLiteral("SET ROLE ") + role.toLower()};
}

void PostgresDialect::prepareConnection(QSqlDatabase& db, const ConnectionSettings&)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SET search_path TO \"$user\", public, oracle, pg_catalog")))
        throw DatabaseError(q.lastError().databaseText());
}

QVariant PostgresDialect::toDb(const QVariant& value) const
{
    // Date-times go as plain text so the server types them from the column
    // they meet, without any time-zone shift.
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00");
    default:
        return value;
    }
}

QVariant PostgresDialect::fromDb(const QVariant& value) const
{
    if (value.typeId() == QMetaType::QDate)
        return QDateTime(value.toDate(), QTime(0, 0));
    if (value.typeId() == QMetaType::QDateTime) {
        QDateTime dt = value.toDateTime();
        return QDateTime(dt.date(), dt.time());
    }
    return value;
}

bool PostgresDialect::isConnectionLost(const QSqlError& error) const
{
    const QString t = error.text().toLower();
    return error.type() == QSqlError::ConnectionError || t.contains(QLatin1String("server closed the connection"))
        || t.contains(QLatin1String("no connection to the server")) || t.contains(QLatin1String("terminating connection"))
        || t.contains(QLatin1String("connection to server"));
}

std::unique_ptr<Dialect> createPostgresDialect()
{
    return std::make_unique<PostgresDialect>();
}

} // namespace tdb
