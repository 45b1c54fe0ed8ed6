#include "platform/db/PgStatement.h"

#include "platform/app/WallClockFields.h"
#include "platform/db/ConnectionSettings.h"
#include "platform/db/FieldTypes.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QLocale>
#include <QSqlDatabase>
#include <QSqlDriver>

#include <libpq-events.h>
#include <libpq-fe.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>

#include <cerrno>
#include <poll.h>
#include <sys/socket.h>

namespace tdb {

namespace {

// Type oids of the server's built-in types (pg_type.dat).
enum : Oid {
    kBool = 16,
    kBytea = 17,
    kInt8 = 20,
    kInt2 = 21,
    kInt4 = 23,
    kOid = 26,
    kFloat4 = 700,
    kFloat8 = 701,
    kDate = 1082,
    kTime = 1083,
    kTimestamp = 1114,
    kTimestampTz = 1184,
    kNumeric = 1700,
};

struct ResultDeleter {
    void operator()(PGresult* r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

// SQLSTATEs of a connection that is gone: class 08 (connection exception)
// and the server's own shutdowns.
bool isConnectionState(const QString& state)
{
    return state.startsWith(QLatin1String("08")) || state == QLatin1String("57P01") || state == QLatin1String("57P02")
        || state == QLatin1String("57P03") || state == QLatin1String("57P05");
}

// The limits of one connection, kept with it by libpq and freed with it.
struct WaitLimits {
    int lockSeconds = ConnectionSettings::kDefaultWaitSeconds;
    int serverSeconds = ConnectionSettings::kDefaultWaitSeconds;
};

int keepLimits(PGEventId id, void* info, void*);

WaitLimits limitsOf(PGconn* connection)
{
    const auto* limits = static_cast<const WaitLimits*>(PQinstanceData(connection, keepLimits));
    return limits ? *limits : WaitLimits();
}

int keepLimits(PGEventId id, void* info, void*)
{
    if (id == PGEVT_CONNDESTROY) {
        PGconn* connection = static_cast<PGEventConnDestroy*>(info)->conn;
        delete static_cast<WaitLimits*>(PQinstanceData(connection, keepLimits));
    }
    return 1;
}

// Named for what was waited for, with the limit and where it is set.
QString lockTimeoutMessage(PGconn* connection)
{
    return QStringLiteral("Esperou mais de %1 s por um bloqueio que outra sessão mantém no banco de dados; "
                          "a espera foi abandonada (limite lock_timeout das configurações, --lock-timeout)")
        .arg(limitsOf(connection).lockSeconds);
}

[[noreturn]] void fail(PGconn* connection, const PGresult* result)
{
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    const char* primary = result ? PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    const QString sqlState = state ? QString::fromLatin1(state) : QString();
    QString message = primary ? QString::fromUtf8(primary) : QString::fromUtf8(PQerrorMessage(connection)).trimmed();
    if (message.isEmpty())
        message = QStringLiteral("no connection to the server");
    if (sqlState == QLatin1String("55P03") && message.contains(QLatin1String("lock timeout")))
        message = lockTimeoutMessage(connection);
    if (!sqlState.isEmpty())
        message += QStringLiteral(" (%1)").arg(sqlState);
    // A FATAL error ends the server session even before libpq sees the socket close.
    const char* severity = result ? PQresultErrorField(result, PG_DIAG_SEVERITY_NONLOCALIZED) : nullptr;
    const bool fatal = severity && (qstrcmp(severity, "FATAL") == 0 || qstrcmp(severity, "PANIC") == 0);
    const bool lost = fatal || PQstatus(connection) == CONNECTION_BAD || isConnectionState(sqlState);
    throw PgError(message, sqlState, lost);
}

Result check(PGconn* connection, PGresult* raw)
{
    Result result(raw);
    const ExecStatusType status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        fail(connection, result.get());
    return result;
}

QByteArray textOf(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return QByteArray::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QMetaType::Bool:
        return v.toBool() ? "true" : "false";
    case QMetaType::QDateTime:
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8();
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd")).toUtf8();
    case QMetaType::QTime:
        return v.toTime().toString(QStringLiteral("HH:mm:ss")).toUtf8();
    default:
        return v.toString().toUtf8();
    }
}

QMetaType declaredType(Oid type)
{
    switch (type) {
    case kBool:
        return QMetaType::fromType<bool>();
    case kBytea:
        return QMetaType::fromType<QByteArray>();
    case kInt8:
        return QMetaType::fromType<qlonglong>();
    case kInt2:
    case kInt4:
    case kOid:
        return QMetaType::fromType<int>();
    case kFloat4:
    case kFloat8:
    case kNumeric:
        return QMetaType::fromType<double>();
    case kDate:
        return QMetaType::fromType<QDate>();
    case kTime:
        return QMetaType::fromType<QTime>();
    case kTimestamp:
    case kTimestampTz:
        return QMetaType::fromType<QDateTime>();
    default:
        return QMetaType::fromType<QString>();
    }
}

// "2026-11-01" as the server writes a date in ISO style; invalid for any
// other spelling (a year past 9999, BC, infinity).
QDate dateOf(const char* text, int length)
{
    if (length < 10 || (length > 10 && text[10] != ' '))
        return QDate();
    return tapp::clockfields::dateAt(text);
}

// "13:05:07[.fraction]" from `from`, to the millisecond (rounded).
QTime timeOf(const char* text, int length, int from)
{
    if (length < from + 8)
        return QTime();
    QTime time = tapp::clockfields::timeAt(text, from);
    const int dot = from + 8;
    if (time.isValid() && length > dot + 1 && text[dot] == '.') {
        // Six digits at most: the fraction in millionths, then milliseconds
        // as the text's value rounds them.
        int micros = 0;
        int scale = 100000;
        for (int i = dot + 1; i < length && i <= dot + 6 && scale > 0; ++i, scale /= 10) {
            if (text[i] < '0' || text[i] > '9')
                break;
            micros += (text[i] - '0') * scale;
        }
        time = time.addMSecs(((micros + 500) / 1000) % 1000);
    }
    return time;
}

// "2026-11-01 13:05:07[.fraction]": the plant's wall-clock value, carried in
// a UTC date-time so that no time zone of the process shifts it.
QDateTime timestampOf(const char* text, int length)
{
    const QDate date = dateOf(text, length);
    const QTime time = length > 10 ? timeOf(text, length, 11) : QTime();
    if (!date.isValid() || !time.isValid())
        return QDateTime();
    return QDateTime(date, time, Qt::UTC);
}

// A number read straight from the server's text, without a string in
// between; std::nullopt when the text is not wholly one.
template <typename T>
std::optional<T> numberOf(const char* text, int length)
{
    T value{};
    const auto [end, error] = std::from_chars(text, text + length, value);
    if (error != std::errc() || end != text + length)
        return std::nullopt;
    return value;
}

double doubleOf(const char* text, int length)
{
    if (const std::optional<double> value = numberOf<double>(text, length))
        return *value;
    // "Infinity", "-Infinity", "NaN": the server's spellings of the
    // values from_chars knows in their short forms.
    const QByteArray word = QByteArray::fromRawData(text, length).toLower();
    if (word == "nan")
        return std::numeric_limits<double>::quiet_NaN();
    if (word == "infinity")
        return std::numeric_limits<double>::infinity();
    if (word == "-infinity")
        return -std::numeric_limits<double>::infinity();
    return QString::fromLatin1(text, length).toDouble();
}

QVariant valueOf(const PGresult* result, int row, int column)
{
    if (PQgetisnull(result, row, column))
        return QVariant();
    const char* raw = PQgetvalue(result, row, column);
    const int length = PQgetlength(result, row, column);
    switch (PQftype(result, column)) {
    case kBool:
        return length == 1 && raw[0] == 't';
    case kBytea: {
        size_t size = 0;
        unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(raw), &size);
        QByteArray value(reinterpret_cast<const char*>(bytes), static_cast<int>(size));
        PQfreemem(bytes);
        return value;
    }
    case kInt8:
        return numberOf<qlonglong>(raw, length).value_or(0);
    case kInt2:
    case kInt4:
    case kOid:
        return numberOf<int>(raw, length).value_or(0);
    case kFloat4:
    case kFloat8:
    case kNumeric:
        return doubleOf(raw, length);
    case kDate: {
        const QDate date = dateOf(raw, length);
        return date.isValid() && length == 10 ? QVariant(date) : QVariant();
    }
    case kTime:  // to the second, as a time field holds it
        return timeOf(raw, std::min(length, 8), 0);
    case kTimestamp: {
        const QDateTime dt = timestampOf(raw, length);
        return dt.isValid() ? QVariant(dt) : QVariant();
    }
    case kTimestampTz: {
        QString iso = QString::fromUtf8(raw, length);
        iso.replace(10, 1, QLatin1Char('T'));
        const QDateTime dt = QDateTime::fromString(iso, Qt::ISODateWithMs).toUTC();
        return dt.isValid() ? QVariant(dt) : QVariant();
    }
    default:
        return QString::fromUtf8(raw, length);
    }
}

// Waits until the next result can be taken without blocking. A server that
// sends nothing at all for the limit (a stopped backend, a network that
// stopped forwarding) is given up: the connection is shut, so that nothing
// else waits on it either, and false is returned. Rows arriving, however
// slowly, keep the wait going: a long report that makes progress is not cut.
bool awaitResult(PGconn* connection)
{
    const int socket = PQsocket(connection);
    const int limitMs = limitsOf(connection).serverSeconds * 1000;
    while (socket >= 0 && PQisBusy(connection)) {
        pollfd p{socket, POLLIN, 0};
        QElapsedTimer silent;
        silent.start();
        int ready = 0;
        do {
            ready = ::poll(&p, 1, int(qMax<qint64>(0, limitMs - silent.elapsed())));
        } while (ready < 0 && errno == EINTR);
        if (ready == 0) {
            ::shutdown(socket, SHUT_RDWR);
            return false;
        }
        if (ready < 0 || !PQconsumeInput(connection))
            break;  // PQgetResult reports the failure
    }
    return true;
}

[[noreturn]] void failSilent(PGconn* connection)
{
    throw PgError(QStringLiteral("O servidor do banco de dados não enviou nada por %1 s (servidor parado ou rede "
                                 "interrompida); a espera pelo resultado foi abandonada (limite server_timeout "
                                 "das configurações, --server-timeout)")
                      .arg(limitsOf(connection).serverSeconds),
                  QString(), true);
}

// The next result of the statement sent, within the wait limit.
PGresult* nextResult(PGconn* connection)
{
    if (!awaitResult(connection))
        failSilent(connection);
    return PQgetResult(connection);
}

// Reads what is left of the statement's results: the connection takes the
// next statement only once the server is done with this one.
void drain(PGconn* connection)
{
    for (;;) {
        awaitResult(connection);  // a silent server is shut: the rest comes at once
        PGresult* rest = PQgetResult(connection);
        if (!rest)
            break;
        PQclear(rest);
    }
}

// Drains on every way out of a read, a sink's exception included.
class ReadGuard {
public:
    explicit ReadGuard(PGconn* connection) : m_connection(connection) {}
    ~ReadGuard() { drain(m_connection); }
    ReadGuard(const ReadGuard&) = delete;
    ReadGuard& operator=(const ReadGuard&) = delete;

private:
    PGconn* m_connection;
};

void tellColumns(const PGresult* result, RowSink& sink)
{
    QStringList names;
    std::vector<QMetaType> types;
    for (int c = 0; c < PQnfields(result); ++c) {
        names << QString::fromUtf8(PQfname(result, c));
        types.push_back(declaredType(PQftype(result, c)));
    }
    sink.columns(names, types);
}

// The results of a sent statement: a row each in single-row mode, then an
// empty one that closes the rows; or one with every row; or a command's.
// The outcome of a request sent without rows to read: its first error, else
// its last result, as PQexec and PQprepare give it, within the wait limit.
PGresult* exchange(PGconn* connection, int sent)
{
    if (!sent)
        return nullptr;  // check() reports libpq's reason
    Result kept;
    bool failed = false;
    while (Result result{nextResult(connection)}) {
        if (failed)
            continue;  // the first error stays the outcome
        const ExecStatusType status = PQresultStatus(result.get());
        failed = status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK;
        kept = std::move(result);
    }
    return kept.release();
}

int readRows(PGconn* connection, RowSink& sink)
{
    const ReadGuard guard(connection);
    int affected = 0;
    bool described = false;
    std::vector<QVariant> values;
    while (const Result result{nextResult(connection)}) {
        const ExecStatusType status = PQresultStatus(result.get());
        if (status != PGRES_SINGLE_TUPLE && status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
            drain(connection);
            fail(connection, result.get());
        }
        if (status != PGRES_COMMAND_OK && !described) {
            tellColumns(result.get(), sink);
            described = true;
        }
        const int columns = PQnfields(result.get());
        for (int r = 0; r < PQntuples(result.get()); ++r) {
            values.resize(static_cast<size_t>(columns));
            for (int c = 0; c < columns; ++c)
                values[static_cast<size_t>(c)] = valueOf(result.get(), r, c);
            sink.row(values);
        }
        affected = QByteArray(PQcmdTuples(result.get())).toInt();  // the closing result has it
    }
    return affected;
}

// Keeps every row, for the callers that want them all at once.
class RowsInMemory : public RowSink {
public:
    void columns(const QStringList& names, const std::vector<QMetaType>& types) override
    {
        result.names = names;
        result.types = types;
    }
    void row(std::vector<QVariant>& values) override { result.rows.push_back(std::move(values)); }

    PgResult result;
};

void dropNotice(void*, const char*) {}

} // namespace

PgStatement::PgStatement(const QString& sql)
{
    // The same rules as Query::parseParamNames, plus dollar quoting.
    const int n = sql.size();
    m_text.reserve(n + 16);
    for (int i = 0; i < n; ++i) {
        const QChar c = sql.at(i);
        int skipTo = -1;
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const int end = sql.indexOf(c, i + 1);
            skipTo = end < 0 ? n : end + 1;
        } else if (c == QLatin1Char('-') && i + 1 < n && sql.at(i + 1) == QLatin1Char('-')) {
            const int end = sql.indexOf(QLatin1Char('\n'), i);
            skipTo = end < 0 ? n : end;
        } else if (c == QLatin1Char('/') && i + 1 < n && sql.at(i + 1) == QLatin1Char('*')) {
            const int end = sql.indexOf(QStringLiteral("*/"), i + 2);
            skipTo = end < 0 ? n : end + 2;
        } else if (c == QLatin1Char('$') && i + 1 < n && sql.at(i + 1) == QLatin1Char('$')) {
            const int end = sql.indexOf(QStringLiteral("$$"), i + 2);
            skipTo = end < 0 ? n : end + 2;
        }
        if (skipTo >= 0) {
            m_text += sql.mid(i, skipTo - i);
            i = skipTo - 1;
            continue;
        }
        if (c == QLatin1Char(':') && i + 1 < n && sql.at(i + 1) == QLatin1Char(':')) {
            m_text += QStringLiteral("::");
            ++i;
            continue;
        }
        if (c == QLatin1Char(':')) {
            int j = i + 1;
            while (j < n && (sql.at(j).isLetterOrNumber() || sql.at(j) == QLatin1Char('_')))
                ++j;
            if (j > i + 1) {
                m_names << sql.mid(i + 1, j - i - 1);
                m_text += QLatin1Char('$') + QString::number(m_names.size());
                i = j - 1;
                continue;
            }
        }
        m_text += c;
    }
}

int PgStatement::run(PGconn* connection, const std::vector<QVariant>& values, RowSink& sink) const
{
    if (!connection || PQstatus(connection) != CONNECTION_OK)
        throw PgError(QStringLiteral("no connection to the server"), QString(), true);
    const int count = static_cast<int>(values.size());
    std::vector<QByteArray> texts(count);
    std::vector<const char*> pointers(count, nullptr);
    std::vector<int> lengths(count, 0);
    std::vector<int> formats(count, 0);
    std::vector<bool> fraction(count, false);
    for (int i = 0; i < count; ++i) {
        const QVariant& v = values[i];
        if (isNullBinding(v))
            continue;
        const bool number = v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float;
        fraction[i] = number && v.toDouble() != std::trunc(v.toDouble());
        if (v.typeId() == QMetaType::QByteArray) {
            texts[i] = v.toByteArray();
            formats[i] = 1;  // raw bytes
        } else {
            texts[i] = textOf(v);
        }
        pointers[i] = texts[i].constData();
        lengths[i] = static_cast<int>(texts[i].size());
    }
    const QByteArray sql = m_text.toUtf8();
    int sent = 0;
    if (std::find(fraction.begin(), fraction.end(), true) == fraction.end()) {
        sent = PQsendQueryParams(connection, sql.constData(), count, nullptr, pointers.data(), lengths.data(),
                                 formats.data(), 0);
    } else {
        // Where the server types a placeholder as an integer (DECODE(:V, 0,
        // ...)), a fraction goes in as a number assigned to it would: rounded
        // half away from zero. Asking the types costs a trip, so only here.
        check(connection, exchange(connection, PQsendPrepare(connection, "", sql.constData(), count, nullptr)));
        const Result described = check(connection, exchange(connection, PQsendDescribePrepared(connection, "")));
        for (int i = 0; i < count; ++i) {
            const Oid type = PQparamtype(described.get(), i);
            if (fraction[i] && (type == kInt2 || type == kInt4 || type == kInt8)) {
                texts[i] = QByteArray::number(std::round(values[i].toDouble()), 'f', 0);
                pointers[i] = texts[i].constData();
                lengths[i] = static_cast<int>(texts[i].size());
            }
        }
        sent = PQsendQueryPrepared(connection, "", count, pointers.data(), lengths.data(), formats.data(), 0);
    }
    if (!sent)
        fail(connection, nullptr);
    // Refused only when nothing is being read; the rows would then come in
    // one result, which the same loop reads.
    PQsetSingleRowMode(connection);
    return readRows(connection, sink);
}

PgResult PgStatement::run(PGconn* connection, const std::vector<QVariant>& values) const
{
    RowsInMemory rows;
    rows.result.rowsAffected = run(connection, values, rows);
    return std::move(rows.result);
}

void PgStatement::runScript(PGconn* connection, const QString& script)
{
    if (!connection || PQstatus(connection) != CONNECTION_OK)
        throw PgError(QStringLiteral("no connection to the server"), QString(), true);
    // The server runs every statement of the script and answers each; an
    // error stops the script there and is the result, as PQexec would keep it.
    check(connection, exchange(connection, PQsendQuery(connection, script.toUtf8().constData())));
}

PGconn* PgStatement::connectionOf(const QSqlDatabase& db)
{
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    // Qt registers the type under the struct's name behind the typedef.
    if (!handle.isValid() || (qstrcmp(handle.typeName(), "PGconn*") != 0 && qstrcmp(handle.typeName(), "pg_conn*") != 0))
        return nullptr;
    return *static_cast<PGconn* const*>(handle.constData());
}

int PgStatement::backendPid(const QSqlDatabase& db)
{
    PGconn* connection = connectionOf(db);
    return connection ? PQbackendPID(connection) : 0;
}

QString PgStatement::literal(const QString& text)
{
    QString t = text;
    t.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + t + QLatin1Char('\'');
}

QString PgStatement::failedConnection(PGconn* connection)
{
    if (!connection)
        return QStringLiteral("no connection to the server");
    if (PQstatus(connection) == CONNECTION_OK)
        return QString();
    const QString reason = QString::fromUtf8(PQerrorMessage(connection)).trimmed();
    return reason.isEmpty() ? QStringLiteral("no connection to the server") : reason;
}

QString PgStatement::firstStatementFailure(const QByteArray& conninfo, int serverSeconds)
{
    struct Finish {
        void operator()(PGconn* c) const { PQfinish(c); }
    };
    const std::unique_ptr<PGconn, Finish> connection(PQconnectdb(conninfo.constData()));
    if (!connection)
        return QString();
    if (PQstatus(connection.get()) != CONNECTION_OK)
        return QString::fromUtf8(PQerrorMessage(connection.get())).trimmed();
    setWaitLimits(connection.get(), serverSeconds, serverSeconds);
    try {
        const Result result{exchange(connection.get(), PQsendQuery(connection.get(), "SELECT 1"))};
        const ExecStatusType status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
        if (status == PGRES_TUPLES_OK)
            return QString();
        const QString primary = result ? QString::fromUtf8(PQresultErrorField(result.get(), PG_DIAG_MESSAGE_PRIMARY)) : QString();
        return primary.isEmpty() ? QString::fromUtf8(PQerrorMessage(connection.get())).trimmed() : primary;
    } catch (const PgError& e) {
        return e.message();
    }
}

void PgStatement::setWaitLimits(PGconn* connection, int lockSeconds, int serverSeconds)
{
    if (!connection)
        return;
    auto* limits = static_cast<WaitLimits*>(PQinstanceData(connection, keepLimits));
    if (!limits) {
        if (!PQregisterEventProc(connection, keepLimits, "rmreport wait limits", nullptr))
            return;
        limits = new WaitLimits;
        PQsetInstanceData(connection, keepLimits, limits);
    }
    limits->lockSeconds = lockSeconds;
    limits->serverSeconds = serverSeconds;
}

void PgStatement::silenceNotices(PGconn* connection)
{
    if (connection)
        PQsetNoticeProcessor(connection, dropNotice, nullptr);
}

} // namespace tdb
