#pragma once
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <vector>

class QSqlDatabase;
class QSqlError;

namespace tdb {

struct ConnectionSettings;
struct Handle;

// The few spellings that differ between the plant's databases. Everything else
// in the module's SQL is the same text on every backend. Routines are named the
// way the plant's packages name them ("TALVO.PKG_TALVO.GET_EMPRESA"), compared
// without case.
class Dialect {
public:
    virtual ~Dialect() = default;

    virtual QString name() const = 0;        // "sqlite", "postgres"
    virtual QString driverName() const = 0;  // Qt driver

    // The server's current date and time, second resolution.
    virtual QString sysdate() const = 0;
    // The database user of the connection.
    virtual QString currentUser() const = 0;
    // expr moved by a number of seconds (a period's last day extended to
    // 23:59:59 is addSeconds(expr, 86399)).
    virtual QString addSeconds(const QString& expr, int seconds) const = 0;
    QString endOfDay(const QString& expr) const { return addSeconds(expr, 86399); }
    // Days between two date-times, fractional.
    virtual QString dayDiff(const QString& later, const QString& earlier) const = 0;
    // Whole seconds between two date-times. An average term in days is the
    // average of these divided by 86400 once: a difference taken in days per
    // value is a little off (binary julian days) or rounded (a decimal
    // division), and an average of exactly k + 1/2 days then rounds down.
    virtual QString secondDiff(const QString& later, const QString& earlier) const = 0;
    // "JOIN table alias ON condition", where the condition ties an indexed
    // column of the table to the rows before it, spelled so that the table is
    // looked up through that index once per row before it, whatever the
    // planner believes about the table's size.
    virtual QString lookupJoin(const QString& table, const QString& alias, const QString& condition) const = 0;
    // The same look-up as "LEFT JOIN table alias ON condition": a row before
    // it without a match keeps its place, with empty columns of the table.
    virtual QString lookupLeftJoin(const QString& table, const QString& alias, const QString& condition) const = 0;
    // The join keyword for two sets a statement derives itself (a grouped
    // sub-select, a common table), which have no index and no statistics,
    // joined on equal keys. Rows of the right set that match nothing may
    // come along with empty left columns: the statement leaves them out with
    // a condition the planner cannot read as strict (a CASE on the key).
    virtual QString derivedSetJoin() const = 0;
    // expr as a search compares it when case and accents do not count: its
    // text with every letter reduced to its plain capital (SearchKey.h).
    virtual QString searchKey(const QString& expr) const = 0;
    // expr, a name, in Brazilian Portuguese order ("CÁCERES" before
    // "CUIABÁ"), the same on every backend. For ORDER BY terms.
    virtual QString nameOrder(const QString& expr) const = 0;
    // Row number in the order the database retrieves the rows of tableAlias.
    virtual QString rowNumber(const QString& tableAlias) const = 0;
    // A server function used as a value inside a statement.
    virtual QString function(const QString& routine, const QStringList& args = {}) const = 0;
    // The statements that call a server procedure.
    virtual QStringList procedure(const QString& routine, const QStringList& args = {}) const = 0;
    // The statements that enable the plant's role with its password.
    virtual QStringList enableRole(const QString& role) const = 0;
    // "DELETE FROM table" (the plant's old scripts omit FROM).
    QString deleteFrom(const QString& table) const { return QStringLiteral("DELETE FROM ") + table; }
    // The statements that keep other writers off a table until the current
    // transaction ends (readers go on). Run them first in the transaction that
    // replaces the table's rows: two clerks saving at once then leave one set
    // of rows, never both mixed. Empty where the database serialises writers
    // by itself. Every statement goes through a prepared query.
    virtual QStringList lockTableExclusive(const QString& table) const = 0;

    // Prepares a new connection (functions, attached schemas, session state).
    virtual void prepareConnection(QSqlDatabase& db, const ConnectionSettings& settings) = 0;
    // Rewrites a statement before it is prepared (object names the backend
    // keeps elsewhere). Identity by default.
    virtual QString rewrite(const QString& sql) const { return sql; }
    // Converts a bound value for the driver, and a read value back.
    virtual QVariant toDb(const QVariant& value) const = 0;
    virtual QVariant fromDb(const QVariant& value) const = 0;
    // True when the error means the connection is gone.
    virtual bool isConnectionLost(const QSqlError& error) const = 0;
    // A failed statement's error as the user reads it: the database's text,
    // or the dialect's own words where it knows better (a wait for another
    // connection's lock that ran out).
    virtual QString errorText(const QSqlError& error) const;
    // What a statement (as procedure() or enableRole() spell it) sets in the
    // server session ("empresa", "nls", "role"); empty for any other
    // statement. A connection made again replays the last one of each.
    virtual QString sessionKey(const QString& sql) const = 0;

    // The statements that begin a transaction: one that may write, or a
    // read-only snapshot whose statements all see one committed state.
    virtual QStringList beginTransaction(bool snapshot) const = 0;
    // True where the server session keeps nothing between transactions that
    // the module may rely on (a transaction-mode pooler hands each one to any
    // server session): every statement then runs inside a transaction that
    // first sets the session state recorded on the handle, local to itself,
    // and a statement that sets session state is recorded, not run.
    virtual bool statePerTransaction() const { return false; }
    // The statements that set the handle's state inside the current transaction.
    virtual QStringList transactionState(const Handle&) const { return {}; }
    // A SELECT whose one value is 1 when the server takes no writes (a
    // standby in recovery, a read-only default); empty where it always does.
    virtual QString readOnlyProbe() const { return QString(); }

    static std::unique_ptr<Dialect> create(const QString& backend);
};

} // namespace tdb
