/*
 * Runs one SQL statement directly on the SQLite handle inside a Qt connection and streams the
 * result into a RowSink. read() prepares the statement, binds its parameters from the caller's
 * function, takes the first step, tells the sink the columns and then hands over the rows one at a
 * time. The columns can be told only after that first step, because expression columns take their
 * type from the first row. Failures surface as DatabaseError, and Prepared releases the statement
 * whichever way read() ends.
 */
#include "platform/db/SqliteStatement.h"

#include "platform/db/DatabaseError.h"
#include "platform/db/FieldTypes.h"
#include "platform/db/SqliteDialect.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlDriver>

#include <sqlite3.h>

namespace tdb {

namespace {

// A read that waited in vain for another connection's lock names the lock.
QString lastError(sqlite3* handle)
{
    if (sqlite3_errcode(handle) == SQLITE_BUSY)
        return SqliteDialect::lockWaitMessage(handle);
    return QString(reinterpret_cast<const QChar*>(sqlite3_errmsg16(handle)));
}

// Finalised on every way out, a sink's exception included, so that no read
// lock outlives the read.
class Prepared {
public:
    Prepared(sqlite3* handle, const QString& sql) : m_handle(handle)
    {
        const void* tail = nullptr;
        // The length is in bytes and counts the closing zero: 8 characters give (8 + 1) * 2 = 18.
        const int bytes = static_cast<int>((sql.size() + 1) * sizeof(QChar));
        if (sqlite3_prepare16_v2(handle, sql.constData(), bytes, &m_statement, &tail) != SQLITE_OK) {
            // The message is taken before sqlite3_finalize(), which can change the connection's
            // error state. The finalize calls in this constructor are explicit because a
            // constructor that throws never gets its destructor run.
            const QString message = lastError(handle);
            sqlite3_finalize(m_statement);
            throw DatabaseError(message);
        }
        // The tail is whatever follows the first statement. Blanks after a final semicolon pass;
        // other text, even a comment, counts as a second statement and is refused.
        if (tail && !QString(reinterpret_cast<const QChar*>(tail)).trimmed().isEmpty()) {
            sqlite3_finalize(m_statement);
            throw DatabaseError(QStringLiteral("Unable to execute multiple statements at a time"));
        }
    }
    ~Prepared() { sqlite3_finalize(m_statement); }
    // A copy would finalise the same statement twice.
    Prepared(const Prepared&) = delete;
    Prepared& operator=(const Prepared&) = delete;

    sqlite3_stmt* get() const { return m_statement; }
    // Must directly follow the call it checks, as the text comes from the connection's latest
    // error and not from the result code.
    void check(int result) const
    {
        if (result != SQLITE_OK)
            throw DatabaseError(lastError(m_handle));
    }

private:
    sqlite3* m_handle;
    sqlite3_stmt* m_statement = nullptr;
};

// As the driver binds a value of each type.
int bindValue(sqlite3_stmt* statement, int index, const QVariant& value)
{
    if (isNullBinding(value))
        return sqlite3_bind_null(statement, index);
    switch (value.typeId()) {
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        // SQLITE_TRANSIENT makes SQLite take its own copy, needed because the local array is gone
        // before the statement is stepped.
        return sqlite3_bind_blob(statement, index, bytes.constData(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
    }
    case QMetaType::Int:
    case QMetaType::Bool:
        return sqlite3_bind_int(statement, index, value.toInt());
    case QMetaType::Double:
        return sqlite3_bind_double(statement, index, value.toDouble());
    case QMetaType::UInt:
    case QMetaType::LongLong:
        // An unsigned int can exceed the signed 32-bit range (3000000000, say), so it is bound as
        // 64-bit.
        return sqlite3_bind_int64(statement, index, value.toLongLong());
    default: {
        // Date-times are written as 2024-03-05T14:30:00.000 and times as 14:30:00.000; types
        // without a case of their own go through QVariant's text form.
        const QString text = value.typeId() == QMetaType::QDateTime
                                 ? value.toDateTime().toString(Qt::ISODateWithMs)
                                 : value.typeId() == QMetaType::QTime ? value.toTime().toString(QStringLiteral("hh:mm:ss.zzz"))
                                                                       : value.toString();
        return sqlite3_bind_text16(statement, index, text.constData(), static_cast<int>(text.size() * sizeof(QChar)),
                                   SQLITE_TRANSIENT);
    }
    }
}

QMetaType declaredType(const QString& declared)
{
    // Whole names are compared, ignoring case, apart from the numeric prefix: NUMERIC(10,2) is a
    // double, while VARCHAR(20) and BIGINT end up as texts. This is just the type told to the
    // sink; columnValue() goes by what the cell stores.
    const QString name = declared.toLower();
    if (name == QLatin1String("integer") || name == QLatin1String("int"))
        return QMetaType(QMetaType::Int);
    if (name == QLatin1String("double") || name == QLatin1String("float") || name == QLatin1String("real")
        || name.startsWith(QLatin1String("numeric")))
        return QMetaType(QMetaType::Double);
    if (name == QLatin1String("blob"))
        return QMetaType(QMetaType::QByteArray);
    if (name == QLatin1String("boolean") || name == QLatin1String("bool"))
        return QMetaType(QMetaType::Bool);
    return QMetaType(QMetaType::QString);
}

// An expression has no declared type: the first row's value gives it, and
// none when there is no row.
QMetaType storedType(sqlite3_stmt* statement, int column, bool hasRow)
{
    // Without a current row the result of sqlite3_column_type() is undefined, so it is not asked.
    // A null in the first row and a missing row both give the invalid QMetaType.
    switch (hasRow ? sqlite3_column_type(statement, column) : SQLITE_NULL) {
    case SQLITE_INTEGER:
        return QMetaType(QMetaType::Int);
    case SQLITE_FLOAT:
        return QMetaType(QMetaType::Double);
    case SQLITE_BLOB:
        return QMetaType(QMetaType::QByteArray);
    case SQLITE_TEXT:
        return QMetaType(QMetaType::QString);
    default:
        return QMetaType();
    }
}

void tellColumns(sqlite3_stmt* statement, bool hasRow, RowSink& sink)
{
    QStringList names;
    std::vector<QMetaType> types;
    for (int c = 0; c < sqlite3_column_count(statement); ++c) {
        names << QString(reinterpret_cast<const QChar*>(sqlite3_column_name16(statement, c))).remove(QLatin1Char('"'));
        // For an expression SQLite returns a null pointer, which becomes an empty string and sends
        // the column to storedType().
        const QString declared(reinterpret_cast<const QChar*>(sqlite3_column_decltype16(statement, c)));
        types.push_back(declared.isEmpty() ? storedType(statement, c, hasRow) : declaredType(declared));
    }
    sink.columns(names, types);
}

// Follows the storage class of this one cell, so a text stored in an INTEGER column arrives as a
// text. Blobs and texts are copied, since SQLite's buffers last only until the next step.
QVariant columnValue(sqlite3_stmt* statement, int column)
{
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER:
        return QVariant(static_cast<qlonglong>(sqlite3_column_int64(statement, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(statement, column));
    case SQLITE_NULL:
        return QVariant();
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(statement, column)),
                                   sqlite3_column_bytes(statement, column)));
    default: {
        // The text is fetched before its length: this call converts to UTF-16, and the byte count
        // then refers to the converted form. 6 bytes make 3 QChars.
        const auto* text = static_cast<const QChar*>(sqlite3_column_text16(statement, column));
        return QVariant(QString(text, sqlite3_column_bytes16(statement, column) / static_cast<int>(sizeof(QChar))));
    }
    }
}

} // namespace

sqlite3* sqliteHandle(const QSqlDatabase& db)
{
    const QVariant v = db.driver() ? db.driver()->handle() : QVariant();
    // The cast below relies on this name check, because another driver's handle would hold a
    // different pointer type.
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        throw DatabaseError(QStringLiteral("Not an SQLite connection"));
    // constData() points at the stored pointer, hence the extra dereference.
    sqlite3* handle = *static_cast<sqlite3* const*>(v.constData());
    if (!handle)
        throw DatabaseError(QStringLiteral("SQLite connection is not open"));
    return handle;
}

void SqliteStatement::read(const QSqlDatabase& db, const QString& sql, const Values& values, RowSink& sink)
{
    sqlite3* handle = sqliteHandle(db);
    const Prepared statement(handle, sql);
    sqlite3_stmt* s = statement.get();
    // Parameters count from 1, and a :NAME used twice shares one index, so its value is asked for
    // once. The + 1 skips the prefix character; a plain ? has no name and gets an empty QVariant.
    for (int p = 1; p <= sqlite3_bind_parameter_count(s); ++p) {
        const char* name = sqlite3_bind_parameter_name(s, p);
        const QVariant value = name ? values(QString::fromUtf8(name + 1)) : QVariant();
        statement.check(bindValue(s, p, value));
    }
    int step = sqlite3_step(s);
    const int columns = sqlite3_column_count(s);
    // An empty result still tells its columns. A statement without columns, or one whose first
    // step fails, tells none.
    if (columns > 0 && (step == SQLITE_ROW || step == SQLITE_DONE))
        tellColumns(s, step == SQLITE_ROW, sink);
    std::vector<QVariant> row;
    for (; step == SQLITE_ROW; step = sqlite3_step(s)) {
        // The vector is reused between rows; resizing restores its width should the sink have
        // emptied it.
        row.resize(static_cast<size_t>(columns));
        for (int c = 0; c < columns; ++c)
            row[static_cast<size_t>(c)] = columnValue(s, c);
        sink.row(row);
    }
    // SQLITE_DONE is the one good end. An error in a later step throws after earlier rows have
    // already reached the sink.
    if (step != SQLITE_DONE)
        throw DatabaseError(lastError(handle));
}

} // namespace tdb
