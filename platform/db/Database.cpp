#include "platform/db/Database.h"

#include "platform/db/DataSet.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/Dialect.h"
#include "platform/db/PgStatement.h"

#include <QCoreApplication>
#include <QThread>
#include <QFileInfo>
#include <QUuid>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

#include <atomic>
#include <cstdio>
#include <utility>

namespace tdb {

namespace {
std::atomic<int> g_connectionCounter{0};

// The PostgreSQL driver warns on standard error when its own first
// statements fail while it opens a connection (an "unsupported version",
// libpq's bare "no connection to the server"); the opening then reports the
// failure itself, with its cause. For the length of an opening, the opening
// thread's messages are kept back; every other thread's go on as before.
class DriverWarningsHeld {
public:
    DriverWarningsHeld()
    {
        state().thread = QThread::currentThread();
        state().previous = qInstallMessageHandler(&DriverWarningsHeld::handle);
    }
    ~DriverWarningsHeld()
    {
        qInstallMessageHandler(state().previous);
        state().thread = nullptr;
    }
    DriverWarningsHeld(const DriverWarningsHeld&) = delete;
    DriverWarningsHeld& operator=(const DriverWarningsHeld&) = delete;

private:
    struct State {
        QtMessageHandler previous = nullptr;
        QThread* thread = nullptr;
    };
    static State& state()
    {
        static State s;
        return s;
    }
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        if (QThread::currentThread() == state().thread && type == QtWarningMsg)
            return;
        if (state().previous)
            state().previous(type, context, message);
        else
            std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
    }
};
}

Database::Database(const QString& databaseName, Session& session, QObject* parent)
    : QObject(parent), m_name(databaseName), m_session(session)
{
    setObjectName(databaseName);
    m_session.registerDatabase(this);
}

Database::~Database()
{
    // Datasets outlive us only by mistake; never let them reach a dead object.
    for (DataSet* ds : m_dataSets)
        ds->forgetDatabase();
    m_dataSets.clear();
    m_adopted = nullptr;
    closeOwn();
    m_session.unregisterDatabase(this);
}

QString Database::paramsText() const
{
    QString text;
    for (const QString& line : m_params)
        text += line + QStringLiteral("\r\n");
    return text;
}

void Database::setParamsText(const QString& text)
{
    QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\n")));
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    setParams(lines);
}

void Database::setParams(const QStringList& lines)
{
    if (m_state != State::NotConnected)
        throw DatabaseError(QStringLiteral("Cannot change the parameters of an open database"));
    m_params = lines;
}

QString Database::param(const QString& name) const
{
    for (const QString& line : m_params) {
        const int eq = line.indexOf(QLatin1Char('='));
        const QString key = eq < 0 ? line : line.left(eq);
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return eq < 0 ? QString() : line.mid(eq + 1);
    }
    return QString();
}

bool Database::hasParam(const QString& name) const
{
    for (const QString& line : m_params) {
        const int eq = line.indexOf(QLatin1Char('='));
        if ((eq < 0 ? line : line.left(eq)).compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

void Database::open()
{
    if (m_state != State::NotConnected)
        return;
    auto dialect = Dialect::create(m_settings.backend);
    const QString connectionName = QStringLiteral("%1#%2").arg(m_name).arg(++g_connectionCounter);
    QSqlDatabase::addDatabase(dialect->driverName(), connectionName);
    try {
        connectUnder(connectionName, *dialect);
    } catch (...) {
        QSqlDatabase::removeDatabase(connectionName);
        throw;
    }
    m_ownDialect = std::move(dialect);
    m_own = std::make_unique<Handle>();
    m_own->session = &m_session;
    m_own->connectionName = connectionName;
    m_own->dialect = m_ownDialect.get();
    m_own->owner = this;
    m_own->key = connectionKey(connectionName);
    m_session.registerHandle(m_own.get());
    m_state = State::OwnConnection;
    if (m_afterConnect) {
        try {
            runAfterConnect();
        } catch (...) {
            closeOwn();
            throw;
        }
    }
}

// A refused value fails the opening with the server's own message, as it
// would have failed the statement that set it. A failure closes the
// connection, its handle and flags with it.
void Database::runAfterConnect()
{
    Handle* handle = m_own.get();
    handle->openingStateChecks = true;
    m_afterConnect(*this);
    if (m_own.get() != handle)
        return;  // it closed the connection itself
    handle->openingStateChecks = false;
    if (std::exchange(handle->stateUnchecked, false))
        checkTransactionState(*this);
}

void Database::connectUnder(const QString& connectionName, Dialect& dialect)
{
    QSqlDatabase db = QSqlDatabase::database(connectionName, false);
    if (m_settings.isPostgres()) {
        db.setHostName(m_settings.host);
        db.setPort(m_settings.port);
        db.setDatabaseName(m_settings.database);
        db.setUserName(m_settings.user);
        if (!m_settings.password.isEmpty())
            db.setPassword(m_settings.password);
        // A server that vanishes without closing the socket must not stall
        // the window for ever: keepalives notice it on an idle connection,
        // the user timeout when what was sent is never acknowledged, and the
        // statements' own wait (PgStatement) when a live socket stays silent.
        // The server names the program's sessions after it, unless the
        // address names them. The address's own options come after these,
        // so they win.
        QString why;
        const QString options = m_settings.driverOptions(&why);
        if (!why.isEmpty())
            throw DatabaseError(QStringLiteral("Não foi possível conectar ao banco de dados (%1): %2").arg(m_settings.describe(), why));
        QString own = QStringLiteral("connect_timeout=10;keepalives=1;keepalives_idle=30;keepalives_interval=10;"
                                     "keepalives_count=3;tcp_user_timeout=%1")
                          .arg(qint64(m_settings.serverTimeoutSeconds) * 1000);
        const QString program = QCoreApplication::applicationName();
        if (!program.isEmpty() && !program.contains(QLatin1Char(';')))
            own += QStringLiteral(";fallback_application_name='%1'").arg(program);
        db.setConnectOptions(own + (options.isEmpty() ? QString() : QLatin1Char(';') + options));
    } else {
        if (m_settings.file.isEmpty() || !QFileInfo(m_settings.file).isFile()) {
            throw DatabaseError(QStringLiteral("Banco de dados não encontrado: %1")
                                    .arg(m_settings.file.isEmpty() ? QStringLiteral("(nenhum arquivo configurado)") : m_settings.file));
        }
        db.setDatabaseName(m_settings.file);
    }
    bool opened = false;
    if (m_settings.isPostgres()) {
        const DriverWarningsHeld held;
        opened = db.open();
    } else {
        opened = db.open();
    }
    if (!opened)
        throw DatabaseError(QStringLiteral("Não foi possível conectar ao banco de dados (%1): %2").arg(m_settings.describe(), db.lastError().text()));
    if (m_settings.isPostgres()) {
        // A pooler takes the connection at once and tells only at the first
        // statement (the driver's own) that it cannot reach the server.
        // The driver's statements overwrite the pooler's reason; a second
        // connection hears it again.
        const QString broken = PgStatement::failedConnection(PgStatement::connectionOf(db));
        if (!broken.isEmpty()) {
            db.close();
            const QString reason = PgStatement::firstStatementFailure(conninfo(db.connectOptions()), m_settings.serverTimeoutSeconds);
            throw DatabaseError(QStringLiteral("Não foi possível conectar ao banco de dados (%1): %2")
                                    .arg(m_settings.describe(), reason.isEmpty() ? broken : reason));
        }
        PgStatement::silenceNotices(PgStatement::connectionOf(db));
        PgStatement::setWaitLimits(PgStatement::connectionOf(db), m_settings.lockTimeoutSeconds, m_settings.serverTimeoutSeconds);
    }
    try {
        dialect.prepareConnection(db, m_settings);
    } catch (...) {
        db.close();
        throw;
    }
}

// The connection string libpq takes for what the driver was given.
QByteArray Database::conninfo(const QString& driverOptions) const
{
    const auto quoted = [](const QString& value) {
        QString v = value;
        v.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('\''), QStringLiteral("\\'"));
        return QLatin1Char('\'') + v + QLatin1Char('\'');
    };
    QStringList parts;
    if (!m_settings.host.isEmpty())
        parts << QStringLiteral("host=") + quoted(m_settings.host);
    if (m_settings.port > 0)
        parts << QStringLiteral("port=%1").arg(m_settings.port);
    parts << QStringLiteral("dbname=") + quoted(m_settings.database) << QStringLiteral("user=") + quoted(m_settings.user);
    if (!m_settings.password.isEmpty())
        parts << QStringLiteral("password=") + quoted(m_settings.password);
    for (const QString& option : driverOptions.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        parts << option;
    return parts.join(QLatin1Char(' ')).toUtf8();
}

void Database::reconnect()
{
    if (m_state != State::OwnConnection || !m_own)
        throw DatabaseError(QStringLiteral("Database handle is no longer valid"));
    // A transaction cut by the lost connection is gone; carrying on in a new
    // session would run its remaining statements outside of it.
    if (m_own->openTransactions > 0)
        throw DatabaseError(QStringLiteral("A conexão com o banco de dados caiu durante uma transação (%1)").arg(m_settings.describe()));
    QSqlDatabase::database(m_own->connectionName, false).close();
    connectUnder(m_own->connectionName, *m_ownDialect);
    QSqlDatabase db = QSqlDatabase::database(m_own->connectionName, false);
    // Where every transaction sets the state itself there is none to restore.
    const bool replay = !m_ownDialect->statePerTransaction();
    for (const SessionStatement& statement : replay ? m_own->sessionState : std::vector<SessionStatement>{}) {
        QSqlQuery q(db);
        bool ok = q.prepare(statement.sql);
        for (auto it = statement.values.cbegin(); ok && it != statement.values.cend(); ++it)
            q.bindValue(QLatin1Char(':') + it.key(), it.value());
        if (!ok || !q.exec()) {
            const QString why = q.lastError().databaseText().isEmpty() ? q.lastError().text() : q.lastError().databaseText();
            q = QSqlQuery();
            db.close();
            throw DatabaseError(QStringLiteral("Não foi possível restaurar a sessão do banco de dados (%1): %2")
                                    .arg(m_settings.describe(), why.trimmed()));
        }
    }
    m_own->key = connectionKey(m_own->connectionName);
    m_own->lost = false;
}

// The server session's own key on a direct connection ("pid N", as the
// server writes it for statements that carry none); through a pooler, the
// pooler's key of this client, which no other client shares.
QString Database::connectionKey(const QString& connectionName) const
{
    if (!m_settings.isPostgres())
        return QUuid::createUuid().toString(QUuid::WithoutBraces);
    return QStringLiteral("pid %1").arg(PgStatement::backendPid(QSqlDatabase::database(connectionName, false)));
}

bool Database::readOnlyServer()
{
    const QString probe = dialect().readOnlyProbe();
    if (probe.isEmpty())
        return false;
    QSqlDatabase db = connection();
    try {
        const PgResult result = PgStatement(probe).run(PgStatement::connectionOf(db), {});
        return !result.rows.empty() && result.rows.front().front().toInt() == 1;
    } catch (const PgError& e) {
        if (e.connectionLost()) {
            markConnectionLost();
            throw ConnectionLostError(e.message());
        }
        throw;
    }
}

void Database::markConnectionLost()
{
    if (Handle* h = handle())
        h->lost = true;
}

void Database::closeOwn()
{
    if (!m_own) {
        if (m_state == State::OwnConnection)
            m_state = State::NotConnected;
        return;
    }
    const QString name = m_own->connectionName;
    m_session.unregisterHandle(m_own.get());
    m_own.reset();
    {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        if (db.isValid())
            db.close();
    }
    QSqlDatabase::removeDatabase(name);
    m_ownDialect.reset();
    if (m_state == State::OwnConnection)
        m_state = State::NotConnected;
}

void Database::close()
{
    closeDataSets();
    if (m_state == State::Adopted) {
        m_adopted = nullptr;
        m_state = State::NotConnected;
    } else if (m_state == State::OwnConnection) {
        closeOwn();
    }
}

void Database::adopt(Handle* handle)
{
    close();
    if (!handle || !m_session.ownsHandle(handle))
        throw DatabaseError(QStringLiteral("Database handle owned by a different session"));
    m_adopted = handle;
    m_state = State::Adopted;
}

void Database::releaseHandle()
{
    if (m_state == State::Adopted)
        close();
}

Handle* Database::handle() const
{
    if (m_state == State::Adopted)
        return m_adopted;
    if (m_state == State::OwnConnection)
        return m_own.get();
    return nullptr;
}

QSqlDatabase Database::connection()
{
    if (m_state == State::NotConnected)
        open();
    Handle* h = handle();
    if (!h || !m_session.ownsHandle(h))
        throw DatabaseError(QStringLiteral("Database handle is no longer valid"));
    if (h->lost || !QSqlDatabase::database(h->connectionName, false).isOpen()) {
        // Own or adopted alike: the connection's owner connects again.
        if (!h->owner)
            throw DatabaseError(QStringLiteral("Database handle is no longer valid"));
        h->owner->reconnect();
    }
    return QSqlDatabase::database(h->connectionName, false);
}

Dialect& Database::dialect()
{
    if (m_state == State::NotConnected)
        open();
    Handle* h = handle();
    if (!h || !h->dialect)
        throw DatabaseError(QStringLiteral("Database handle is no longer valid"));
    return *h->dialect;
}

void Database::attachDataSet(DataSet* ds)
{
    if (!m_dataSets.contains(ds))
        m_dataSets.append(ds);
}

void Database::detachDataSet(DataSet* ds)
{
    m_dataSets.removeAll(ds);
}

void Database::closeDataSets()
{
    const QList<DataSet*> sets = m_dataSets;
    for (DataSet* ds : sets)
        ds->close();
}

Transaction::Transaction(Database& db, Kind kind)
    : m_db(db), m_connection(db.connection()), m_dialect(&db.dialect()), m_handle(db.handle())
{
    if (m_handle->openTransactions > 0) {
        m_savepoint = QStringLiteral("rm_savepoint_%1").arg(m_handle->openTransactions);
        run({QStringLiteral("SAVEPOINT ") + m_savepoint});
    } else {
        QStringList begin = m_dialect->beginTransaction(kind == Kind::Snapshot);
        begin << m_dialect->transactionState(*m_handle);
        try {
            run(begin);
        } catch (...) {
            // BEGIN may have gone through before a later statement failed.
            try {
                run({QStringLiteral("ROLLBACK")});
            } catch (const std::exception&) {
            }
            throw;
        }
    }
    ++m_handle->openTransactions;
}

Transaction::~Transaction()
{
    if (!m_done) {
        try {
            if (m_savepoint.isEmpty())
                run({QStringLiteral("ROLLBACK")});
            else
                run({QStringLiteral("ROLLBACK TO SAVEPOINT ") + m_savepoint, QStringLiteral("RELEASE SAVEPOINT ") + m_savepoint});
        } catch (const std::exception&) {
            // A connection that went away took the transaction with it.
        }
    }
    end();
}

void Transaction::commit()
{
    run({m_savepoint.isEmpty() ? QStringLiteral("COMMIT") : QStringLiteral("RELEASE SAVEPOINT ") + m_savepoint});
    m_done = true;
    end();
}

void Transaction::run(const QStringList& statements)
{
    try {
        runControlStatements(m_connection, *m_dialect, statements);
    } catch (const ConnectionLostError&) {
        if (m_handle && m_db.session().ownsHandle(m_handle))
            m_handle->lost = true;
        throw;
    }
}

void Transaction::end()
{
    if (m_handle && m_db.session().ownsHandle(m_handle) && m_handle->openTransactions > 0)
        --m_handle->openTransactions;
    m_handle = nullptr;
}

namespace {

// A standby cancels a read that holds back what it replays (40001); a session
// idle inside its transaction is ended instead, with the same code.
bool isRecoveryConflict(const QString& sqlState, const QString& message)
{
    return sqlState == QLatin1String("40001") || message.contains(QLatin1String("conflict with recovery"));
}

} // namespace

void readInSnapshot(Database& db, const std::function<void()>& reads)
{
    constexpr int kAttempts = 4;
    for (int attempt = 1;; ++attempt) {
        QString why;
        try {
            ReadSnapshot snapshot(db);
            reads();
            snapshot.commit();
            return;
        } catch (const PgError& e) {
            if (e.sqlState() != QLatin1String("40001"))
                throw;
            why = e.message();
        } catch (const ConnectionLostError& e) {
            // The next attempt connects again.
            if (!isRecoveryConflict(e.sqlState(), e.message()))
                throw;
            why = e.message();
        }
        if (attempt == kAttempts)
            throw PgError(QStringLiteral("O servidor em espera (standby) cancelou a leitura %1 vezes por conflito com a "
                                         "recuperação: o que ele repete do servidor principal precisava das linhas "
                                         "lidas (hot_standby_feedback = on no servidor em espera evita isso). "
                                         "Último motivo: %2")
                              .arg(kAttempts)
                              .arg(why),
                          QStringLiteral("40001"), false);
    }
}

void checkTransactionState(Database& db)
{
    QSqlDatabase connection = db.connection();
    const Dialect& dialect = db.dialect();
    Handle* handle = db.handle();
    if (handle->openTransactions > 0)
        throw DatabaseError(QStringLiteral("checkTransactionState inside a transaction"));
    const QStringList statements = dialect.beginTransaction(false) + dialect.transactionState(*handle)
                                   + QStringList{QStringLiteral("COMMIT")};
    try {
        runControlStatements(connection, dialect, statements);
    } catch (const ConnectionLostError&) {
        handle->lost = true;
        throw;
    } catch (...) {
        // A refused value leaves the transaction open and failed.
        try {
            runControlStatements(connection, dialect, {QStringLiteral("ROLLBACK")});
        } catch (const std::exception&) {
        }
        throw;
    }
}

void runControlStatements(QSqlDatabase& connection, const Dialect& dialect, const QStringList& statements)
{
    if (statements.isEmpty())
        return;
    if (dialect.statePerTransaction()) {
        try {
            PgStatement::runScript(PgStatement::connectionOf(connection), statements.join(QStringLiteral(";\n")));
        } catch (const PgError& e) {
            if (e.connectionLost())
                throw ConnectionLostError(e.message(), e.sqlState());
            throw;
        }
        return;
    }
    for (const QString& sql : statements) {
        QSqlQuery q(connection);
        if (!q.exec(sql)) {
            const QString text = dialect.errorText(q.lastError());
            if (dialect.isConnectionLost(q.lastError()) || !connection.isOpen())
                throw ConnectionLostError(text);
            throw DatabaseError(text);
        }
    }
}

} // namespace tdb
