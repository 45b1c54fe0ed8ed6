#include "platform/db/PostgresDialect.h"

#include "platform/app/WallClock.h"
#include "platform/db/ConnectionSettings.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/PgStatement.h"
#include "platform/db/Session.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>

namespace tdb {

namespace {

QString literal(const QString& text)
{
    QString t = text;
    t.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + t + QLatin1Char('\'');
}

// SQLSTATEs of a connection that is gone: class 08 (connection exception) and
// the server's own shutdowns and session timeouts.
bool isConnectionState(const QString& state)
{
    static const QStringList shutdowns = {QStringLiteral("57P01"), QStringLiteral("57P02"), QStringLiteral("57P03"),
                                          QStringLiteral("57P05")};
    return state.startsWith(QLatin1String("08")) || shutdowns.contains(state);
}

// libpq reports a socket that closed under it without any SQLSTATE.
bool isConnectionText(const QString& text)
{
    static const char* const phrases[] = {
        "server closed the connection", "no connection to the server", "could not send data to server",
        "could not receive data from server", "terminating connection", "lost synchronization with server",
        "ssl syscall error", "connection to server",
    };
    const QString t = text.toLower();
    for (const char* phrase : phrases) {
        if (t.contains(QLatin1String(phrase)))
            return true;
    }
    return false;
}

} // namespace

QString PostgresDialect::routineName(const QString& routine)
{
    const QStringList parts = routine.trimmed().toLower().split(QLatin1Char('.'));
    if (parts.size() <= 2)
        return parts.join(QLatin1Char('.'));
    return parts.first() + QLatin1Char('.') + parts.mid(1).join(QLatin1Char('_'));
}

QString PostgresDialect::sysdate() const { return QStringLiteral("talvo.sysdate_servidor()"); }

// The login, as Oracle's USER names it: a role switched to later does not count.
QString PostgresDialect::currentUser() const { return QStringLiteral("upper(session_user::text)"); }

// The CAST types a bound date, which arrives as text; the interval keeps the
// second resolution Oracle's "+ n/86400" would give.
QString PostgresDialect::addSeconds(const QString& expr, int seconds) const
{
    return QStringLiteral("(CAST(%1 AS timestamp) + interval '%2 seconds')").arg(expr).arg(seconds);
}

QString PostgresDialect::dayDiff(const QString& later, const QString& earlier) const
{
    return QStringLiteral("(extract(epoch from (CAST(%1 AS timestamp) - CAST(%2 AS timestamp))) / 86400.0)").arg(later, earlier);
}

// A numeric, exact: no division here.
QString PostgresDialect::secondDiff(const QString& later, const QString& earlier) const
{
    return QStringLiteral("extract(epoch from (CAST(%1 AS timestamp) - CAST(%2 AS timestamp)))").arg(later, earlier);
}

// A plant that was never analysed leaves the planner guessing dozens of rows
// per key on both sides of a join; inside a correlated sub-select it then
// reads the whole table into a hash once per evaluation. A lateral sub-select
// that OFFSET 0 keeps from being flattened can only be joined row by row, and
// on its own it is a plain indexed lookup.
QString PostgresDialect::lookupJoin(const QString& table, const QString& alias, const QString& condition) const
{
    return QStringLiteral("CROSS JOIN LATERAL (SELECT * FROM %1 %2 WHERE %3 OFFSET 0) %2").arg(table, alias, condition);
}

QString PostgresDialect::lookupLeftJoin(const QString& table, const QString& alias, const QString& condition) const
{
    return QStringLiteral("LEFT JOIN LATERAL (SELECT * FROM %1 %2 WHERE %3 OFFSET 0) %2 ON TRUE").arg(table, alias, condition);
}

// A full join can only be hashed or merged. On a plant without statistics
// the planner takes every derived set for a single row and would loop over
// one set for each row of the other, which is quadratic in the period.
QString PostgresDialect::derivedSetJoin() const
{
    return QStringLiteral("FULL JOIN");
}

// The function takes text: a number or a date searched as text reads as
// the server writes it.
QString PostgresDialect::searchKey(const QString& expr) const
{
    return QStringLiteral("talvo.chave_pesquisa(CAST(%1 AS text))").arg(expr);
}

QString PostgresDialect::nameOrder(const QString& expr) const
{
    return expr + QStringLiteral(" COLLATE talvo.pt_br");
}

// The physical position is the closest thing to Oracle's retrieval order.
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

// PostgreSQL roles carry no password of their own: the login was checked.
// set_config, unlike SET ROLE, can be prepared; the server still refuses a
// role the login is not a member of.
QStringList PostgresDialect::enableRole(const QString& role) const
{
    return {QStringLiteral("SELECT set_config('role', %1, false)").arg(literal(role.trimmed().toLower()))};
}

// LOCK TABLE cannot be prepared, so a server function runs it; the lock
// belongs to the caller's transaction. EXCLUSIVE lets plain SELECTs through.
QStringList PostgresDialect::lockTableExclusive(const QString& table) const
{
    return {QStringLiteral("SELECT talvo.lock_table_exclusive(%1)").arg(literal(table.trimmed().toLower()))};
}

// Nothing is set for the server session: through a transaction pooler it
// would stay on a server connection that other programs get next. Every
// transaction sets what it needs local to itself (transactionState).
void PostgresDialect::prepareConnection(QSqlDatabase&, const ConnectionSettings& settings)
{
    m_lockTimeoutSeconds = settings.lockTimeoutSeconds;
}

QString PostgresDialect::rewrite(const QString& sql) const
{
    // The lookup dialogs wrap the caller's statement as an inline view ending
    // in a line of its own ")" before their WHERE marker; PostgreSQL 15 wants
    // an alias there, which the other databases do not need.
    static const QRegularExpression inlineViewEnd(QStringLiteral("(^|\\n)\\)([ \\t]*\\n[ \\t]*/\\* Clausula WHERE \\*/)"));
    // The host's parameter rows are read and written as the connection's own.
    static const QRegularExpression sessionTable(QStringLiteral("\\btalvo\\s*\\.\\s*talvo_session\\b"),
                                                 QRegularExpression::CaseInsensitiveOption);
    QString out = sql;
    if (out.contains(QLatin1String("talvo_session"), Qt::CaseInsensitive))
        out.replace(sessionTable, QStringLiteral("talvo.talvo_session_conexao"));
    if (!sql.contains(QLatin1String("/* Clausula WHERE */")))
        return out;
    out.replace(inlineViewEnd, QStringLiteral("\\1) PESQUISA\\2"));
    return out;
}

QVariant PostgresDialect::toDb(const QVariant& value) const
{
    // Date-times go as plain text so the server types them from the column
    // they meet, without any time-zone shift. Flags are 0/1 integers in the
    // plant's tables; the server casts no boolean to them.
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        return tapp::wallClockText(value.toDateTime());
    case QMetaType::QDate:
        return tapp::wallClockText(tapp::wallClock(value.toDate()));
    case QMetaType::Bool:
        return value.isNull() ? QVariant() : QVariant(value.toBool() ? 1 : 0);
    default:
        return value;
    }
}

QVariant PostgresDialect::fromDb(const QVariant& value) const
{
    // Columns are timestamps without time zone: their fields are the reading.
    if (value.typeId() == QMetaType::QDate)
        return tapp::wallClock(value.toDate());
    if (value.typeId() == QMetaType::QDateTime)
        return tapp::wallClock(value.toDateTime());
    return value;
}

bool PostgresDialect::isConnectionLost(const QSqlError& error) const
{
    if (!error.isValid())
        return false;
    return error.type() == QSqlError::ConnectionError || isConnectionState(error.nativeErrorCode())
        || isConnectionText(error.databaseText()) || isConnectionText(error.driverText());
}

QString PostgresDialect::sessionKey(const QString& sql) const
{
    static const QList<QPair<QString, QString>> keys = {
        {QStringLiteral("select talvo.pkg_talvo_set_empresa("), QStringLiteral("empresa")},
        {QStringLiteral("select talvo.set_nls_parameters("), QStringLiteral("nls")},
        {QStringLiteral("select set_config('role',"), QStringLiteral("role")},
    };
    const QString s = sql.simplified().toLower();
    for (const auto& [start, key] : keys) {
        if (s.startsWith(start))
            return key;
    }
    return QString();
}

// REPEATABLE READ takes the snapshot at the first statement and keeps it to
// the end; READ ONLY also runs on a standby and writes nothing by mistake.
QStringList PostgresDialect::beginTransaction(bool snapshot) const
{
    if (snapshot)
        return {QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ, READ ONLY")};
    return {QStringLiteral("BEGIN")};
}

// The local forms of what prepareConnection and the session statements set
// for the whole session. The statement shapes are those sessionKey knows.
QStringList PostgresDialect::transactionState(const Handle& handle) const
{
    // No JIT compilation: the report statements' estimated costs pass the
    // server's threshold (their sub-selects run once per line), and compiling
    // their expressions took longer than running them (0.2 s a statement).
    // A lock another session holds is waited for a bounded time.
    QStringList settings = {
        QStringLiteral("set_config('search_path', '\"$user\", public, oracle, pg_catalog', true)"),
        QStringLiteral("set_config('jit', 'off', true)"),
        QStringLiteral("set_config('client_min_messages', 'warning', true)"),
        QStringLiteral("set_config('lock_timeout', '%1s', true)").arg(m_lockTimeoutSeconds),
    };
    if (!handle.key.isEmpty())
        settings << QStringLiteral("set_config('talvo.sessao', %1, true)").arg(literal(handle.key));
    for (const SessionStatement& s : handle.sessionState) {
        if (s.key == QLatin1String("nls")) {
            settings << QStringLiteral("set_config('datestyle', 'ISO, DMY', true)");
        } else if (s.key == QLatin1String("role")) {
            static const QRegularExpression role(QStringLiteral("set_config\\('role',\\s*('(?:[^']|'')*')"),
                                                 QRegularExpression::CaseInsensitiveOption);
            const QRegularExpressionMatch m = role.match(s.sql);
            if (m.hasMatch())
                settings << QStringLiteral("set_config('role', %1, true)").arg(m.captured(1));
        } else if (s.key == QLatin1String("empresa")) {
            // As set_empresa stores it: the numeric's text, '' for none.
            const QVariant v = s.values.isEmpty() ? QVariant() : s.values.cbegin().value();
            const QString value = v.isNull() || !v.isValid() ? QStringLiteral("NULL") : literal(v.toString());
            settings << QStringLiteral("set_config('talvo.empresa', coalesce(CAST(%1 AS numeric)::text, ''), true)").arg(value);
        }
    }
    return {QStringLiteral("SELECT ") + settings.join(QStringLiteral(", "))};
}

QString PostgresDialect::readOnlyProbe() const
{
    return QStringLiteral("SELECT CASE WHEN pg_is_in_recovery() OR current_setting('transaction_read_only') = 'on' "
                          "THEN 1 ELSE 0 END");
}

std::unique_ptr<Dialect> createPostgresDialect()
{
    return std::make_unique<PostgresDialect>();
}

} // namespace tdb
