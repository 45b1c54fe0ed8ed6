#include "platform/db/SqliteDialect.h"

#include "platform/app/FilesInUse.h"
#include "platform/app/WallClock.h"
#include "platform/db/ConnectionSettings.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/DecimalRound.h"
#include "platform/db/SearchKey.h"
#include "platform/db/SqliteStatement.h"
#include "platform/db/SqliteTypeCheck.h"

#include <QCollator>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace tdb {

namespace {

const char* const kSchemas[] = {"talvo", "talvo_fis", "talvo_pec", "talvo_mat", "talvo_fin", "talvo_ven", "talvo_pcp"};

// Oracle compares with DECODE as equality where two nulls are equal and
// numbers compare by value whatever their storage class.
bool decodeEquals(sqlite3_value* a, sqlite3_value* b)
{
    const int ta = sqlite3_value_type(a);
    const int tb = sqlite3_value_type(b);
    if (ta == SQLITE_NULL || tb == SQLITE_NULL)
        return ta == tb;
    const bool na = ta == SQLITE_INTEGER || ta == SQLITE_FLOAT;
    const bool nb = tb == SQLITE_INTEGER || tb == SQLITE_FLOAT;
    if (na && nb)
        return sqlite3_value_double(a) == sqlite3_value_double(b);
    if (na != nb) {
        // A number against text: compare as numbers when the text is one.
        const char* text = reinterpret_cast<const char*>(sqlite3_value_text(na ? b : a));
        char* end = nullptr;
        const double parsed = std::strtod(text, &end);
        if (end == text || *end != '\0')
            return false;
        return parsed == sqlite3_value_double(na ? a : b);
    }
    const int la = sqlite3_value_bytes(a);
    const int lb = sqlite3_value_bytes(b);
    return la == lb && std::memcmp(sqlite3_value_blob(a), sqlite3_value_blob(b), la) == 0;
}

void sqlDecode(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (argc < 3) {
        sqlite3_result_error(ctx, "decode needs at least three arguments", -1);
        return;
    }
    int i = 1;
    for (; i + 1 < argc; i += 2) {
        if (decodeEquals(argv[0], argv[i])) {
            sqlite3_result_value(ctx, argv[i + 1]);
            return;
        }
    }
    if (i < argc)
        sqlite3_result_value(ctx, argv[i]);
    else
        sqlite3_result_null(ctx);
}

void sqlNvl(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    sqlite3_result_value(ctx, sqlite3_value_type(argv[0]) == SQLITE_NULL ? argv[1] : argv[0]);
}

QString valueAsText(sqlite3_value* v)
{
    if (sqlite3_value_type(v) == SQLITE_FLOAT) {
        const double d = sqlite3_value_double(v);
        if (std::floor(d) == d && std::fabs(d) < 1e15)
            return QString::number(static_cast<qlonglong>(d));
        return QString::number(d, 'g', 15);
    }
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)));
}

void sqlLpad(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const QString text = valueAsText(argv[0]);
    const int width = sqlite3_value_int(argv[1]);
    const QString pad = argc > 2 ? valueAsText(argv[2]) : QStringLiteral(" ");
    QString out;
    if (text.size() >= width || pad.isEmpty()) {
        out = text.left(width);
    } else {
        QString fill;
        while (fill.size() < width - text.size())
            fill += pad;
        out = fill.left(width - text.size()) + text;
    }
    const QByteArray utf8 = out.toUtf8();
    sqlite3_result_text(ctx, utf8.constData(), utf8.size(), SQLITE_TRANSIENT);
}

void sqlRound(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || (argc > 1 && sqlite3_value_type(argv[1]) == SQLITE_NULL)) {
        sqlite3_result_null(ctx);
        return;
    }
    const int places = argc > 1 ? sqlite3_value_int(argv[1]) : 0;
    sqlite3_result_double(ctx, decimalRound(sqlite3_value_double(argv[0]), places));
}

// SQLite's own upper() and lower() change only ASCII letters, so "á" would
// stay lower case; Oracle and PostgreSQL under a UTF-8 locale change every
// letter, and a search on Portuguese names depends on it.
void resultCaseMapped(sqlite3_context* ctx, sqlite3_value* arg, bool upper)
{
    if (sqlite3_value_type(arg) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(arg)), sqlite3_value_bytes(arg));
    const QByteArray utf8 = (upper ? text.toUpper() : text.toLower()).toUtf8();
    sqlite3_result_text(ctx, utf8.constData(), utf8.size(), SQLITE_TRANSIENT);
}

void sqlUpper(sqlite3_context* ctx, int, sqlite3_value** argv) { resultCaseMapped(ctx, argv[0], true); }
void sqlLower(sqlite3_context* ctx, int, sqlite3_value** argv) { resultCaseMapped(ctx, argv[0], false); }

// A number searched as text reads as the server writes it ("5", not "5.0").
void sqlSearchKey(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const QByteArray utf8 = searchKey(valueAsText(argv[0])).toUtf8();
    sqlite3_result_text(ctx, utf8.constData(), utf8.size(), SQLITE_TRANSIENT);
}

// Brazilian Portuguese order, as ICU gives it to the server's pt_br
// collation; strings ICU holds equal fall back to their bytes, as the
// server's deterministic collations do, so ties come out the same too.
int namesCompare(void* collator, int la, const void* a, int lb, const void* b)
{
    const QString left = QString::fromUtf8(static_cast<const char*>(a), la);
    const QString right = QString::fromUtf8(static_cast<const char*>(b), lb);
    const int byIcu = static_cast<QCollator*>(collator)->compare(left, right);
    if (byIcu != 0)
        return byIcu;
    const int common = std::memcmp(a, b, static_cast<size_t>(std::min(la, lb)));
    return common != 0 ? common : la - lb;
}

void deleteCollator(void* collator) { delete static_cast<QCollator*>(collator); }

void execOrThrow(QSqlDatabase& db, const QString& sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql))
        throw DatabaseError(q.lastError().databaseText().isEmpty() ? q.lastError().text() : q.lastError().databaseText());
}

QString quoted(const QString& text)
{
    QString t = text;
    t.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + t + QLatin1Char('\'');
}

QString routineKey(const QString& routine) { return routine.trimmed().toLower(); }

// A file of the plant that could not be read as the connection opens: a
// wait for another connection's lock that ran out names the lock.
QString openFailure(const QString& file, const QSqlError& error)
{
    if (error.nativeErrorCode() == QString::number(SQLITE_BUSY))
        return SqliteDialect::writerWaitMessage({file});
    return QStringLiteral("%1: %2").arg(file, error.databaseText());
}

} // namespace

QList<QPair<QString, QString>> SqliteDialect::schemaFiles(const QString& mainFile)
{
    QList<QPair<QString, QString>> out;
    QFileInfo main(mainFile);
    QString stem = main.fileName();
    if (stem.endsWith(QLatin1String(".db")))
        stem.chop(3);
    for (const char* schema : kSchemas) {
        const QString path = main.absolutePath() + QLatin1Char('/') + stem + QLatin1Char('.') + QLatin1String(schema) + QStringLiteral(".db");
        if (QFileInfo::exists(path))
            out.append({QLatin1String(schema), path});
    }
    return out;
}

void SqliteDialect::registerFunctions(QSqlDatabase& db)
{
    sqlite3* h = sqliteHandle(db);
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    sqlite3_create_function_v2(h, "decode", -1, flags, nullptr, sqlDecode, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(h, "nvl", 2, flags, nullptr, sqlNvl, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(h, "lpad", 2, flags, nullptr, sqlLpad, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(h, "lpad", 3, flags, nullptr, sqlLpad, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(h, "round", 1, flags, nullptr, sqlRound, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(h, "round", 2, flags, nullptr, sqlRound, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(h, "upper", 1, flags, nullptr, sqlUpper, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(h, "lower", 1, flags, nullptr, sqlLower, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(h, "chave_pesquisa", 1, flags, nullptr, sqlSearchKey, nullptr, nullptr, nullptr);
    auto* collator = new QCollator(QLocale(QLocale::Portuguese, QLocale::Brazil));
    sqlite3_create_collation_v2(h, "pt_br", SQLITE_UTF8, collator, namesCompare, deleteCollator);
}

// The files SQLite opened, under the names it uses for them and their
// journals: no output of this process may land on one.
void SqliteDialect::protectFiles(QSqlDatabase& db)
{
    sqlite3* h = sqliteHandle(db);
    for (int i = 0;; ++i) {
        const char* schema = sqlite3_db_name(h, i);
        if (!schema)
            break;
        const char* file = sqlite3_db_filename(h, schema);
        if (file && *file)
            tapp::FilesInUse::addDatabase(QString::fromUtf8(file), i == 0 ? QStringLiteral("the plant database")
                                                                          : QStringLiteral("a schema file of the plant"));
    }
}

QStringList SqliteDialect::prepare(QSqlDatabase& db, const QString& mainFile)
{
    registerFunctions(db);
    execOrThrow(db, QStringLiteral("PRAGMA foreign_keys = ON"));
    execOrThrow(db, QStringLiteral("PRAGMA busy_timeout = %1").arg(kBusyTimeoutMs));
    execOrThrow(db, QStringLiteral("PRAGMA temp_store = MEMORY"));
    // LIKE tells capitals from small letters on the other databases; SQLite's
    // own would find "abatedouro" in "ABATEDOURO" where they do not.
    execOrThrow(db, QStringLiteral("PRAGMA case_sensitive_like = ON"));
    // The main file is read first, so that its damage is not reported by the
    // first ATTACH as if the schema file were at fault.
    {
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("SELECT count(*) FROM main.sqlite_master")))
            throw DatabaseError(openFailure(mainFile, q.lastError()));
    }
    for (const auto& [schema, path] : schemaFiles(mainFile)) {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("ATTACH DATABASE ? AS ") + schema);
        q.addBindValue(path);
        if (!q.exec() && !q.lastError().databaseText().contains(QLatin1String("already in use")))
            throw DatabaseError(openFailure(path, q.lastError()));
    }
    protectFiles(db);
    QStringList created;
    QSqlQuery list(db);
    if (!list.exec(QStringLiteral("SELECT schema_name, view_name, body FROM main.talvo_views ORDER BY ordem")))
        return created;  // a database without cross-schema views
    QList<QStringList> views;
    while (list.next())
        views.append({list.value(0).toString(), list.value(1).toString(), list.value(2).toString()});
    list.finish();
    for (const QStringList& v : views) {
        execOrThrow(db, QStringLiteral("DROP VIEW IF EXISTS temp.") + v[1]);
        QString body = v[2];
        for (const QStringList& earlier : views) {
            if (&earlier == &v)
                break;
            body.replace(QRegularExpression(QStringLiteral("\\b%1\\s*\\.\\s*%2\\b").arg(earlier[0], earlier[1]),
                                            QRegularExpression::CaseInsensitiveOption),
                         QStringLiteral("temp.") + earlier[1]);
        }
        execOrThrow(db, QStringLiteral("CREATE TEMP VIEW ") + v[1] + QStringLiteral(" AS ") + body);
        created << v[0] + QLatin1Char('.') + v[1];
    }
    return created;
}

// A plant made before its tables were typed may hold text in a number or date
// column, which a report would read as text or leave out of a sum without a
// word: such a plant is refused, naming the cells. Typed tables refuse those
// values themselves and are not read here, so a plant made now costs nothing.
void SqliteDialect::refuseWrongTypedCells(QSqlDatabase& db)
{
    const std::vector<WrongTypedCell> cells = SqliteTypeCheck(db).firstCellsOfLooseTables();
    if (cells.empty())
        return;
    QStringList named;
    for (const WrongTypedCell& c : cells)
        named << c.describe();
    throw DatabaseError(QStringLiteral("The plant holds values of the wrong type (rmhost --check-plant lists them all): %1")
                            .arg(named.join(QStringLiteral("; "))));
}

void SqliteDialect::prepareConnection(QSqlDatabase& db, const ConnectionSettings& settings)
{
    m_views.clear();
    m_schemas = QStringList{QStringLiteral("main")};
    m_connectionName = db.connectionName();
    for (const auto& schemaFile : schemaFiles(settings.file))
        m_schemas << schemaFile.first;
    for (const QString& qualified : prepare(db, settings.file)) {
        const QString schema = qualified.section(QLatin1Char('.'), 0, 0);
        const QString view = qualified.section(QLatin1Char('.'), 1);
        m_views.push_back({QRegularExpression(QStringLiteral("\\b%1\\s*\\.\\s*%2\\b").arg(schema, view),
                                              QRegularExpression::CaseInsensitiveOption),
                           QStringLiteral("temp.") + view});
    }
    refuseWrongTypedCells(db);
    QString user = settings.user;
    if (user.isEmpty())
        user = qEnvironmentVariable("USER", QStringLiteral("talvo"));
    // The host's parameter rows for the modules belong to its connection:
    // in a table of the connection's own, two hosts on one plant file never
    // take each other's rows, and nothing is written into the file.
    execOrThrow(db, QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS talvo_session(name TEXT NOT NULL, c_value TEXT, "
                                   "n_value REAL, d_value TEXT)"));
    m_views.push_back({QRegularExpression(QStringLiteral("\\btalvo\\s*\\.\\s*talvo_session\\b"), QRegularExpression::CaseInsensitiveOption),
                       QStringLiteral("temp.talvo_session")});
    execOrThrow(db, QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS talvo_sessao(empresa INTEGER, usuario TEXT, nls INTEGER)"));
    execOrThrow(db, QStringLiteral("DELETE FROM temp.talvo_sessao"));
    execOrThrow(db, QStringLiteral("INSERT INTO temp.talvo_sessao(empresa, usuario, nls) VALUES (NULL, %1, 0)").arg(quoted(user.toUpper())));
}

// A read transaction takes its snapshot of each file at the first read of
// it; reading every file at once makes them one snapshot. Writers then wait
// for the end of the run (busy_timeout) instead of changing what it reads.
// A write takes the write lock of every file at once: SQLite fails a
// transaction that read first and then writes at once, without waiting, when
// another connection holds the lock (waiting could deadlock), so a write
// begun that way (count the brackets, then seed them) would fail where a
// read waits.
QStringList SqliteDialect::beginTransaction(bool snapshot) const
{
    QStringList statements{snapshot ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE")};
    if (snapshot) {
        for (const QString& schema : m_schemas)
            statements << QStringLiteral("SELECT count(*) FROM %1.sqlite_master").arg(schema);
    }
    return statements;
}

QString SqliteDialect::errorText(const QSqlError& error) const
{
    if (error.nativeErrorCode() == QString::number(SQLITE_BUSY)) {
        const QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        if (db.isOpen())
            return lockWaitMessage(sqliteHandle(db));
    }
    return Dialect::errorText(error);
}

// Only on the way out of a wait that ran out. A connection that holds the
// write locks itself waited, to commit, for others to finish reading; any
// other waited for a writer.
QString SqliteDialect::lockWaitMessage(sqlite3* handle)
{
    QStringList files;
    bool writing = false;
    for (int i = 0; const char* schema = sqlite3_db_name(handle, i); ++i) {
        const char* file = sqlite3_db_filename(handle, schema);
        if (file && *file)
            files << QString::fromUtf8(file);
        writing = writing || sqlite3_txn_state(handle, schema) == SQLITE_TXN_WRITE;
    }
    if (!writing)
        return writerWaitMessage(files);
    return QStringLiteral("Banco de dados ocupado: outra conexão está lendo a planta (%1) e não liberou em %2 s a trava de "
                          "leitura que a gravação espera; nada foi gravado. Tente de novo quando a leitura terminar.")
        .arg(files.value(0))
        .arg(kBusyTimeoutMs / 1000);
}

// Each file is asked, without waiting, whether a write could begin on it
// now, which names the files a writer holds.
QString SqliteDialect::writerWaitMessage(const QStringList& files)
{
    QStringList held;
    for (const QString& file : files) {
        sqlite3* probe = nullptr;
        const bool opened = sqlite3_open_v2(QFile::encodeName(file).constData(), &probe, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK;
        if (opened && sqlite3_exec(probe, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_BUSY)
            held << file;
        sqlite3_close_v2(probe);  // which rolls back what the probe began
    }
    if (held.isEmpty())
        return QStringLiteral("Banco de dados ocupado: os arquivos da planta (%1) ficaram travados por outra conexão por mais "
                              "de %2 s; nada foi gravado.")
            .arg(files.value(0))
            .arg(kBusyTimeoutMs / 1000);
    return QStringLiteral("Banco de dados ocupado: outra conexão está gravando e não liberou em %1 s a trava de escrita de %2; "
                          "nada foi gravado. Tente de novo quando ela terminar.")
        .arg(kBusyTimeoutMs / 1000)
        .arg(held.join(QStringLiteral(", ")));
}

QString SqliteDialect::rewrite(const QString& sql) const
{
    if (m_views.empty())
        return sql;
    QString out = sql;
    for (const ViewMap& v : m_views)
        out.replace(v.pattern, v.replacement);
    return out;
}

QString SqliteDialect::sysdate() const
{
    return QStringLiteral(
        "datetime('now', 'localtime', (SELECT IFNULL(MAX(CAST(c.valor AS INTEGER)), 0) FROM talvo.talvo_config c "
        "WHERE c.nome = 'SYSDATE_OFFSET_SECONDS') || ' seconds')");
}

QString SqliteDialect::currentUser() const
{
    return QStringLiteral("(SELECT s.usuario FROM temp.talvo_sessao s)");
}

QString SqliteDialect::addSeconds(const QString& expr, int seconds) const
{
    return QStringLiteral("datetime(%1, '%2%3 seconds')").arg(expr, seconds < 0 ? QString() : QStringLiteral("+")).arg(seconds);
}

QString SqliteDialect::dayDiff(const QString& later, const QString& earlier) const
{
    return QStringLiteral("(julianday(%1) - julianday(%2))").arg(later, earlier);
}

// Seconds since the epoch as integers: the difference is exact, where two
// julian days (doubles near 2.46 million) differ by up to 2e-10 day.
QString SqliteDialect::secondDiff(const QString& later, const QString& earlier) const
{
    return QStringLiteral("(CAST(strftime('%s', %1) AS INTEGER) - CAST(strftime('%s', %2) AS INTEGER))").arg(later, earlier);
}

// SQLite looks a correlated join up through the index by itself.
QString SqliteDialect::lookupJoin(const QString& table, const QString& alias, const QString& condition) const
{
    return QStringLiteral("JOIN %1 %2 ON %3").arg(table, alias, condition);
}

QString SqliteDialect::lookupLeftJoin(const QString& table, const QString& alias, const QString& condition) const
{
    return QStringLiteral("LEFT JOIN %1 %2 ON %3").arg(table, alias, condition);
}

// SQLite indexes a derived set for the join by itself.
QString SqliteDialect::derivedSetJoin() const
{
    return QStringLiteral("LEFT JOIN");
}

QString SqliteDialect::searchKey(const QString& expr) const
{
    return QStringLiteral("chave_pesquisa(%1)").arg(expr);
}

QString SqliteDialect::nameOrder(const QString& expr) const
{
    return expr + QStringLiteral(" COLLATE pt_br");
}

QString SqliteDialect::rowNumber(const QString& tableAlias) const
{
    return QStringLiteral("row_number() OVER (ORDER BY %1.rowid)").arg(tableAlias);
}

QString SqliteDialect::function(const QString& routine, const QStringList& args) const
{
    static const QHash<QString, QString> templates = {
        {QStringLiteral("talvo.pkg_talvo.get_empresa"), QStringLiteral("(SELECT s.empresa FROM temp.talvo_sessao s)")},
        {QStringLiteral("talvo.pkg_erro.mensagem_erro"),
         // Without regard to case, as the server's ILIKE: LIKE here tells them apart.
         QStringLiteral("(SELECT r.mensagem FROM talvo.erro_regra r WHERE upper(%1) LIKE upper(r.padrao) ORDER BY r.ordem LIMIT 1)")},
        {QStringLiteral("talvo_pec.pkg_param_ordem_compra_gado.unidade_compra"),
         QStringLiteral("(SELECT p.UNIDADE_COMPRA FROM TALVO_PEC.PARAM_ORDEM_COMPRA_GADO p WHERE p.CODIGO_EMPRESA = %1)")},
        {QStringLiteral("talvo_pec.pkg_acerto.valor_total_acerto"),
         QStringLiteral("(SELECT ac.VALOR_TOTAL FROM TALVO_PEC.ACERTO ac WHERE ac.ID_ACERTO = %1)")},
    };
    auto it = templates.constFind(routineKey(routine));
    if (it == templates.constEnd())
        throw DatabaseError(QStringLiteral("no such function: ") + routine);
    QString sql = *it;
    for (const QString& a : args)
        sql = sql.arg(a);
    return sql;
}

QStringList SqliteDialect::procedure(const QString& routine, const QStringList& args) const
{
    const QString key = routineKey(routine);
    if (key == QLatin1String("talvo.pkg_talvo.set_empresa"))
        return {QStringLiteral("UPDATE temp.talvo_sessao SET empresa = %1").arg(args.value(0))};
    if (key == QLatin1String("talvo.set_nls_parameters"))
        return {QStringLiteral("UPDATE temp.talvo_sessao SET nls = 1")};
    if (key == QLatin1String("talvo_fis.pkg_inconsistencia_contabil.grava_inconsistencia"))
        return {QStringLiteral("INSERT INTO TALVO_FIS.INCONSISTENCIA_CONTABILIZACAO SELECT * FROM TALVO_FIS.INCONSISTENCIA_PENDENTE")};
    if (key == QLatin1String("talvo_fis.pkg_inconsistencia_contabil.zera_inconsistencia"))
        return {QStringLiteral("DELETE FROM TALVO_FIS.INCONSISTENCIA_PENDENTE")};
    throw DatabaseError(QStringLiteral("no such procedure: ") + routine);
}

QStringList SqliteDialect::enableRole(const QString&) const
{
    return {};
}

QVariant SqliteDialect::toDb(const QVariant& value) const
{
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        return tapp::wallClockText(value.toDateTime());
    case QMetaType::QDate:
        return tapp::wallClockText(tapp::wallClock(value.toDate()));
    default:
        return value;
    }
}

QVariant SqliteDialect::fromDb(const QVariant& value) const
{
    if (value.typeId() != QMetaType::QString)
        return value;
    const QString s = value.toString();
    // Date-times are stored as 'YYYY-MM-DD HH:MM:SS'; nothing else has that shape.
    if (s.size() == 19 && s.at(4) == QLatin1Char('-') && s.at(7) == QLatin1Char('-') && s.at(10) == QLatin1Char(' ')
        && s.at(13) == QLatin1Char(':') && s.at(16) == QLatin1Char(':')) {
        const QDateTime dt = tapp::parseWallClock(s);
        if (dt.isValid())
            return dt;
    }
    return value;
}

bool SqliteDialect::isConnectionLost(const QSqlError&) const
{
    return false;
}

QString SqliteDialect::sessionKey(const QString& sql) const
{
    static const QList<QPair<QString, QString>> keys = {
        {QStringLiteral("update temp.talvo_sessao set empresa "), QStringLiteral("empresa")},
        {QStringLiteral("update temp.talvo_sessao set nls "), QStringLiteral("nls")},
    };
    const QString s = sql.simplified().toLower();
    for (const auto& [start, key] : keys) {
        if (s.startsWith(start))
            return key;
    }
    return QString();
}

QString Dialect::errorText(const QSqlError& error) const
{
    const QString text = error.databaseText().trimmed();
    return text.isEmpty() ? error.text().trimmed() : text;
}

std::unique_ptr<Dialect> createPostgresDialect();

std::unique_ptr<Dialect> Dialect::create(const QString& backend)
{
    if (backend == QLatin1String("postgres"))
        return createPostgresDialect();
    return std::make_unique<SqliteDialect>();
}

} // namespace tdb
