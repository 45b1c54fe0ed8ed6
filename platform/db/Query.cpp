/*
 * Holds a statement's text and parameter values, runs it on a named database and keeps the rows as
 * a data set. Editing the text closes the data set and scans the placeholders again, so the text
 * must be in place before a value is set. Running rewrites the text for the dialect, then goes one
 * of three ways: inside a transaction carrying the session state, straight from a file database's
 * handle for a select, or through QSqlQuery. Rows read pass one by one through an optional shaper
 * and the dialect's conversion into a store, which the data set takes over once the read has
 * succeeded.
 */
#include "platform/db/Query.h"

#include "platform/db/Database.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/Dialect.h"
#include "platform/db/FieldTypes.h"
#include "platform/db/PgStatement.h"
#include "platform/db/SqliteStatement.h"

#include <QSqlError>
#include <QSqlQuery>

#include <optional>

namespace tdb {

namespace {

QString errorText(const QSqlError& e)
{
    // The database's own message is preferred; the full text, which can also hold the driver's
    // part, serves only when that is empty.
    const QString db = e.databaseText().trimmed();
    return db.isEmpty() ? e.text().trimmed() : db;
}

[[noreturn]] void failConnectionLost(Database&, const QString& text, const QString& sqlState = QString())
{
    // This exception type is what run() catches to mark the connection lost, so a lost connection
    // must leave execute() through here and not as a plain DatabaseError.
    throw ConnectionLostError(text.isEmpty() ? QStringLiteral("no connection to the server") : text, sqlState);
}

// A table lock lasts as long as its transaction: taken in one the statement
// got for itself, it would end with the statement and keep no one out.
bool isTableLock(const Dialect& dialect, const QString& sql)
{
    // The dialect's own spelling for a dummy table gives the prefix to look for: on PostgreSQL
    // "SELECT talvo.lock_table_exclusive('t')" is cut after the parenthesis. A dialect that
    // returns no statement gives an empty spelling, open is -1 and nothing counts as a lock.
    const QString spelling = dialect.lockTableExclusive(QStringLiteral("t")).value(0);
    const int open = spelling.indexOf(QLatin1Char('('));
    return open > 0 && sql.simplified().startsWith(spelling.left(open + 1), Qt::CaseInsensitive);
}

// Rows as they are read: each takes the dialect's values and goes into the
// store at once, so that no moment holds every row twice.
class RowReader {
public:
    RowReader(size_t columns, const Dialect& dialect) : m_inference(columns), m_dialect(dialect) {}

    int rowCount() const { return m_store.rowCount(); }

    void add(std::vector<QVariant>& row)
    {
        // The caller's row is changed in place. A typed null becomes a plain invalid QVariant
        // before the inference sees it, and the inference sees converted values, the same ones the
        // store keeps.
        for (QVariant& v : row)
            v = v.isNull() ? QVariant() : m_dialect.fromDb(v);
        m_inference.observe(row);
        m_store.append(row);
    }

    // SQLite declares no type for an expression, only the first row's.
    RowStore finish(std::vector<FieldDef>& fields)
    {
        // For the columns settle() names, whole numbers already stored are turned into doubles, so
        // a column read as 3, 2.5, 4 holds one type throughout. The store is moved out, so the
        // reader is spent afterwards.
        for (size_t c : m_inference.settle(fields)) {
            const int column = static_cast<int>(c);
            for (int r = 0; r < m_store.rowCount(); ++r) {
                const QVariant v = m_store.value(r, column);
                if (isWholeNumber(v))
                    m_store.set(r, column, v.toDouble());
            }
        }
        return std::move(m_store);
    }

private:
    RowStore m_store;
    FieldTypeInference m_inference;
    const Dialect& m_dialect;
};

// A statement's rows straight into the store as they arrive, the read's
// progress told as it goes.
class RowsRead : public RowSink {
public:
    RowsRead(const Dialect& dialect, const Query::RowProgress& progress, RowShaper* shaper)
        : m_dialect(dialect), m_progress(progress), m_shaper(shaper)
    {
    }

    void columns(const QStringList& read, const std::vector<QMetaType>& readTypes) override
    {
        QStringList names = read;
        std::vector<QMetaType> types = readTypes;
        // The shaper may change names and types, so the fields are sized from its result and not
        // from what the server declared. The reader is created here too, which is why columns()
        // has to come before the first row().
        if (m_shaper)
            m_shaper->columns(names, types);
        fields.resize(types.size());
        for (size_t i = 0; i < fields.size(); ++i) {
            fields[i].name = names[static_cast<int>(i)];
            fields[i].type = fieldTypeOf(types[i]);
        }
        m_reader.emplace(fields.size(), m_dialect);
    }

    void row(std::vector<QVariant>& values) override
    {
        // A row the shaper refuses is neither stored nor counted as progress.
        if (m_shaper && !m_shaper->row(values))
            return;
        m_reader->add(values);
        if (m_progress && m_reader->rowCount() % Query::RowProgressStep == 0)
            m_progress(Query::RowProgressStep);
    }

    // Tells the rest of the progress and settles the fields' types; a
    // statement without columns reads as none.
    RowStore finish()
    {
        if (!m_reader)
            m_reader.emplace(0, m_dialect);
        // Tells what the full steps left over: with a step of 100, 250 rows are told as 100, 100
        // and 50. When the count divides evenly this last call passes 0.
        if (m_progress)
            m_progress(m_reader->rowCount() % Query::RowProgressStep);
        return m_reader->finish(fields);
    }

    // The types are final only after finish(), so move the fields out after calling it.
    std::vector<FieldDef> fields;

private:
    const Dialect& m_dialect;
    const Query::RowProgress& m_progress;
    RowShaper* m_shaper;
    std::optional<RowReader> m_reader;
};

} // namespace

Query::Query(const QString& databaseName, QObject* parent) : DataSet(parent), m_databaseName(databaseName)
{
}

Query::~Query() = default;

QStringList Query::parseParamNames(const QString& sql)
{
    // Quoted text and comments are skipped, so "b::text = ':X' AND c = :UF" yields UF alone. A
    // doubled quote inside a literal reads as two literals side by side, and an unclosed quote or
    // comment ends the scan. Names are distinct by exact case, in order of first occurrence.
    QStringList names;
    const int n = sql.size();
    for (int i = 0; i < n; ++i) {
        const QChar c = sql.at(i);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const int end = sql.indexOf(c, i + 1);
            i = end < 0 ? n : end;
        } else if (c == QLatin1Char('-') && i + 1 < n && sql.at(i + 1) == QLatin1Char('-')) {
            const int end = sql.indexOf(QLatin1Char('\n'), i);
            i = end < 0 ? n : end;
        } else if (c == QLatin1Char('/') && i + 1 < n && sql.at(i + 1) == QLatin1Char('*')) {
            const int end = sql.indexOf(QStringLiteral("*/"), i + 2);
            i = end < 0 ? n : end + 1;
        } else if (c == QLatin1Char(':')) {
            if (i + 1 < n && sql.at(i + 1) == QLatin1Char(':')) {  // a PostgreSQL cast
                // Steps over the second colon, or "::text" would yield a parameter called text.
                ++i;
                continue;
            }
            int j = i + 1;
            while (j < n && (sql.at(j).isLetterOrNumber() || sql.at(j) == QLatin1Char('_')))
                ++j;
            if (j > i + 1) {
                const QString name = sql.mid(i + 1, j - i - 1);
                if (!names.contains(name))
                    names << name;
            }
            i = j - 1;
        }
    }
    return names;
}

void Query::reparse()
{
    // Rows of the old text must not stay open under the new one. The values in m_values are kept,
    // so a name that also occurs in the new text keeps its value.
    if (active())
        close();
    m_paramNames = parseParamNames(sqlText());
}

void Query::setSql(const QStringList& lines)
{
    m_sql = lines;
    reparse();
}

void Query::setSql(const QString& text)
{
    setSql(text.split(QLatin1Char('\n')));
}

void Query::addLine(const QString& line)
{
    m_sql.append(line);
    reparse();
}

void Query::insertLine(int index, const QString& line)
{
    m_sql.insert(index, line);
    reparse();
}

void Query::removeLine(int index)
{
    m_sql.removeAt(index);
    reparse();
}

void Query::clearSql()
{
    m_sql.clear();
    reparse();
}

QString Query::sqlText() const
{
    return m_sql.join(QLatin1Char('\n'));
}

bool Query::hasParam(const QString& name) const
{
    for (const QString& p : m_paramNames) {
        if (p.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

void Query::setParam(const QString& name, const QVariant& value)
{
    if (!hasParam(name))
        throw DatabaseError(QStringLiteral("%1: Parameter '%2' not found").arg(objectName(), name));
    // Values are keyed in upper case and looked up the same way when bound, so :uf and :UF share
    // one value.
    m_values.insert(name.toUpper(), value);
}

QVariant Query::param(const QString& name) const
{
    // A name never set gives an invalid QVariant and no error; running the statement binds it the
    // same way.
    return m_values.value(name.toUpper());
}

Database& Query::database() const
{
    Database* db = Session::defaultSession().findDatabase(m_databaseName);
    if (!db)
        throw DatabaseError(QStringLiteral("Database '%1' not found").arg(m_databaseName));
    return *db;
}

void Query::run(const QString& text, bool select)
{
    Database& db = database();
    try {
        execute(db, text, select);
    } catch (const ConnectionLostError&) {
        // The statement failed; the next one connects again, own connection
        // or the host's alike. Datasets keep their rows, so nothing a user
        // edited goes with the connection.
        db.markConnectionLost();
        throw;
    }
}

void Query::execute(Database& db, const QString& text, bool select)
{
    QSqlDatabase connection = db.connection();
    Dialect& dialect = db.dialect();
    // A data set is attached to one database at a time: if the name now leads to another, it
    // leaves the old one first.
    if (m_database != &db) {
        if (m_database)
            m_database->detachDataSet(this);
        m_database = &db;
        db.attachDataSet(this);
    }
    if (!connection.isOpen())
        failConnectionLost(db, QString());
    const QString sql = dialect.rewrite(text);
    if (dialect.statePerTransaction()) {
        executeInTransaction(db, dialect, sql, select);
        return;
    }
    if (select) {
        readSelect(connection, dialect, sql);
        return;
    }
    QSqlQuery q(connection);
    if (!q.prepare(sql)) {
        // The loss is tested before the general error, because only ConnectionLostError makes
        // run() mark the connection.
        if (dialect.isConnectionLost(q.lastError()) || !connection.isOpen())
            failConnectionLost(db, errorText(q.lastError()));
        throw DatabaseError(dialect.errorText(q.lastError()));
    }
    for (const QString& name : parseParamNames(sql))
        q.bindValue(QLatin1Char(':') + name, dialect.toDb(m_values.value(name.toUpper())));
    if (!q.exec()) {
        if (dialect.isConnectionLost(q.lastError()) || !connection.isOpen())
            failConnectionLost(db, errorText(q.lastError()));
        throw DatabaseError(dialect.errorText(q.lastError()));
    }
    m_rowsAffected = q.numRowsAffected();
    // Reached only when the statement succeeded, so a refused setting is not recorded.
    rememberSessionState(db, dialect, sql);
}

// A file database's rows straight from its handle into the store.
void Query::readSelect(const QSqlDatabase& connection, const Dialect& dialect, const QString& sql)
{
    RowsRead rows(dialect, m_rowProgress, m_rowShaper);
    const auto value = [&](const QString& name) { return dialect.toDb(m_values.value(name.toUpper())); };
    SqliteStatement::read(connection, sql, value, rows);
    m_rowsAffected = 0;
    // finish() settles the types in rows.fields, so it must run before they are moved. A read that
    // throws never gets this far, and the data set stays closed.
    RowStore read = rows.finish();
    takeRows(std::move(rows.fields), std::move(read));
}

// Every statement runs inside a transaction that carries the session state:
// the caller's, or one of its own around this statement alone. A statement
// that sets session state is recorded on the handle and set local to the
// transaction, never for the server session.
void Query::executeInTransaction(Database& db, Dialect& dialect, const QString& sql, bool select)
{
    Handle* handle = db.handle();
    if (!dialect.sessionKey(sql).isEmpty()) {
        // The new state has to be on the handle before it is tried, since transactionState()
        // builds its settings from there. This copy lets the catch put the old state back when the
        // server refuses.
        const std::vector<SessionStatement> before = handle->sessionState;
        rememberSessionState(db, dialect, sql);
        try {
            // A transaction already open began with the older state, so the change is applied to
            // it now. The statement's own text is not sent in any of the three cases.
            if (handle->openTransactions > 0) {
                QSqlDatabase connection = db.connection();
                runControlStatements(connection, dialect, dialect.transactionState(*handle));
            } else if (handle->openingStateChecks) {
                handle->stateUnchecked = true;  // the opening checks them all at once
            } else {
                checkTransactionState(db);  // the server refuses a role or company it would not take
            }
        } catch (...) {
            handle->sessionState = before;
            throw;
        }
        m_rowsAffected = 0;
        return;
    }
    std::optional<Transaction> own;
    if (handle->openTransactions == 0) {
        if (isTableLock(dialect, sql))
            throw DatabaseError(QStringLiteral("%1: a table lock needs an open transaction").arg(sql.simplified()));
        // If the statement throws, the commit below is skipped and the exception leaves with this
        // transaction uncommitted.
        own.emplace(db);
    }
    const PgStatement statement(sql);
    std::vector<QVariant> values;
    values.reserve(statement.names().size());
    // One value for each $n, in order: "x = :A OR y = :A" has the names A, A and so sends A's
    // value twice.
    for (const QString& name : statement.names())
        values.push_back(dialect.toDb(m_values.value(name.toUpper())));
    // The sink is needed without a select too, as a procedure is called by a SELECT that may
    // return a row; such rows are dropped.
    RowsRead rows(dialect, m_rowProgress, m_rowShaper);
    try {
        m_rowsAffected = statement.run(PgStatement::connectionOf(db.connection()), values, rows);
    } catch (const PgError& e) {
        if (e.connectionLost())
            failConnectionLost(db, e.message(), e.sqlState());
        throw;
    }
    if (own)
        own->commit();
    if (!select)
        return;
    RowStore read = rows.finish();
    takeRows(std::move(rows.fields), std::move(read));
}

void Query::takeRows(std::vector<FieldDef> fields, RowStore rows)
{
    setFields(fields);
    setStoredRows(std::move(rows));
    setActive();
}

void Query::rememberSessionState(Database& db, const Dialect& dialect, const QString& sql) const
{
    SessionStatement statement{dialect.sessionKey(sql), sql, {}};
    Handle* handle = db.handle();
    if (statement.key.isEmpty() || !handle)
        return;
    // The values are stored as converted now, so a later setParam() does not alter the recorded
    // state. For the company, transactionState() takes the first of them.
    for (const QString& name : parseParamNames(sql))
        statement.values.insert(name, dialect.toDb(m_values.value(name.toUpper())));
    handle->rememberSessionStatement(statement);
}

void Query::open()
{
    if (active())
        close();
    run(sqlText(), true);
}

void Query::execSql()
{
    if (active())
        close();
    // Rows that come back are not kept; what remains is the count of rows affected.
    run(sqlText(), false);
}

void Query::close()
{
    DataSet::close();
}

void Query::execStatements(const QStringList& statements)
{
    if (active())
        close();
    // Stops at the first statement that throws. With state set per transaction and none open, each
    // ordinary statement commits by itself, so earlier ones stay done; open a transaction first if
    // they must stand or fall together.
    for (const QString& s : statements)
        run(s, false);
}

} // namespace tdb
