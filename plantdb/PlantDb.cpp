#include "plantdb/PlantDb.h"

#include "plantdb/DemoGenerator.h"
#include "plantdb/ScopedConnection.h"
#include "plantdb/SqlScript.h"
#include "plantdb/Transaction.h"
#include "plantdb/ViewCatalog.h"

#include "platform/db/SqliteDialect.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

// The scripts are compiled into this static library; the resource must be
// registered by hand or the linker drops it.
static void initPlantDbResources()
{
    Q_INIT_RESOURCE(plantdb);
}

namespace plantdb {

namespace {

void ensureResources()
{
    static const bool done = (initPlantDbResources(), true);
    Q_UNUSED(done);
}

QString mainStem(const QString& mainFile)
{
    const QFileInfo info(mainFile);
    QString stem = info.fileName();
    if (stem.endsWith(QLatin1String(".db")))
        stem.chop(3);
    return info.absolutePath() + QLatin1Char('/') + stem;
}

void removeFile(const QString& path)
{
    for (const QString& suffix : {QString(), QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
        if (QFile::exists(path + suffix) && !QFile::remove(path + suffix))
            throw PlantDbError(QStringLiteral("Cannot remove %1").arg(path + suffix));
    }
}

void runResource(QSqlDatabase& db, const QString& resource)
{
    SqlScript::fromResource(resource).run(db, resource);
}

void createSchemaFile(const QString& mainFile, const QString& schema)
{
    ScopedConnection file(schemaFile(mainFile, schema));
    Transaction transaction(file.db());
    runResource(file.db(), QStringLiteral(":/plantdb/sqlite/%1.sql").arg(schema));
    transaction.commit();
}

void storeViews(QSqlDatabase& db)
{
    QSqlQuery insert(db);
    insert.prepare(QStringLiteral("INSERT INTO main.talvo_views (ordem, schema_name, view_name, body) VALUES (?, ?, ?, ?)"));
    for (const ViewDefinition& view : ViewCatalog::views(Backend::Sqlite)) {
        insert.addBindValue(view.ordem);
        insert.addBindValue(view.schema);
        insert.addBindValue(view.name);
        insert.addBindValue(view.body);
        if (!insert.exec())
            throw PlantDbError(QStringLiteral("Storing view %1: %2").arg(view.name, insert.lastError().text()));
    }
}

void createPostgresViews(QSqlDatabase& db)
{
    for (const ViewDefinition& view : ViewCatalog::views(Backend::Postgres)) {
        QSqlQuery query(db);
        const QString sql = QStringLiteral("CREATE VIEW %1.%2 AS\n%3").arg(view.schema, view.name, view.body);
        if (!query.exec(sql))
            throw PlantDbError(QStringLiteral("Creating view %1.%2: %3").arg(view.schema, view.name, query.lastError().text()));
    }
}

} // namespace

QStringList schemaNames()
{
    return {QStringLiteral("talvo"),     QStringLiteral("talvo_fis"), QStringLiteral("talvo_pec"),
            QStringLiteral("talvo_mat"), QStringLiteral("talvo_fin"), QStringLiteral("talvo_ven"),
            QStringLiteral("talvo_pcp")};
}

QString schemaFile(const QString& mainFile, const QString& schema)
{
    return mainStem(mainFile) + QLatin1Char('.') + schema + QStringLiteral(".db");
}

QString sqliteFilesProblem(const QString& mainFile)
{
    if (mainFile.isEmpty())
        return QStringLiteral("no database file given (--db FILE, or file= in the settings file)");
    auto problem = [](const QString& file, const QString& what) -> QString {
        const QFileInfo info(file);
        if (!info.exists())
            return QString();
        if (!info.isFile())
            return QStringLiteral("%1: not a file").arg(file);
        if (info.size() == 0)
            return QStringLiteral("%1: the file is empty (0 bytes), not %2").arg(file, what);
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            return QStringLiteral("%1: %2").arg(file, f.errorString());
        static const QByteArray header("SQLite format 3\0", 16);
        if (f.read(header.size()) != header)
            return QStringLiteral("%1: file is not a database (damaged, or not a SQLite file)").arg(file);
        return QString();
    };
    if (!QFileInfo::exists(mainFile))
        return QStringLiteral("database file not found: %1").arg(mainFile);
    QString found = problem(mainFile, QStringLiteral("a plant database"));
    for (const QString& schema : schemaNames()) {
        const QString file = schemaFile(mainFile, schema);
        if (!found.isEmpty())
            break;
        found = QFileInfo::exists(file) ? problem(file, QStringLiteral("a schema file"))
                                        : QStringLiteral("%1: the schema file %2 is missing").arg(mainFile, file);
    }
    return found;
}

void createSqlite(const QString& mainFile)
{
    ensureResources();
    removeFile(QFileInfo(mainFile).absoluteFilePath());
    for (const QString& schema : schemaNames())
        removeFile(schemaFile(mainFile, schema));

    for (const QString& schema : schemaNames())
        createSchemaFile(mainFile, schema);

    ScopedConnection main(mainFile);
    {
        Transaction transaction(main.db());
        runResource(main.db(), QStringLiteral(":/plantdb/sqlite/main.sql"));
        storeViews(main.db());
        transaction.commit();
    }
    // Attaching the schemas also creates the temp views: a view that does not
    // compile fails here rather than on the first user's connection.
    tdb::SqliteDialect::prepare(main.db(), mainFile);
    Transaction transaction(main.db());
    runResource(main.db(), QStringLiteral(":/plantdb/seed/erro_regra.sql"));
    transaction.commit();
}

void analyze(QSqlDatabase& db)
{
    QStringList statements;
    if (db.driverName() == QLatin1String("QPSQL")) {
        statements << QStringLiteral("ANALYZE");
    } else {
        for (const QString& schema : schemaNames())
            statements << QStringLiteral("ANALYZE %1").arg(schema);
    }
    QSqlQuery query(db);
    for (const QString& sql : statements) {
        if (!query.exec(sql))
            throw PlantDbError(QStringLiteral("%1: %2").arg(sql, query.lastError().text()));
    }
}

void generateDemo(QSqlDatabase& db, const DemoOptions& options)
{
    Transaction transaction(db);
    DemoGenerator(db, options).run();
    transaction.commit();
    analyze(db);
}

void createSqliteDemo(const QString& mainFile, const DemoOptions& options)
{
    createSqlite(mainFile);
    ScopedConnection main(mainFile);
    tdb::SqliteDialect::prepare(main.db(), mainFile);
    // A throwaway build: losing it to a power cut costs nothing, waiting for
    // the disk on every commit costs seconds.
    for (const QString& schema : schemaNames())
        main.exec(QStringLiteral("PRAGMA %1.synchronous = OFF").arg(schema));
    generateDemo(main.db(), options);
}

namespace {

const char* const kJournals[] = {"-journal", "-wal", "-shm"};

// The main file and the schema files, in that order.
QStringList plantFileNames(const QString& mainFile)
{
    QStringList files{QFileInfo(mainFile).absoluteFilePath()};
    for (const QString& schema : schemaNames())
        files << schemaFile(mainFile, schema);
    return files;
}

bool existsOrLinks(const QString& path)
{
    return QFileInfo::exists(path) || QFileInfo(path).isSymLink();
}

// A build with synchronous off: on disk before it takes the plant's name.
void syncFile(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    const int error = fd < 0 ? errno : (::fsync(fd) == 0 ? 0 : errno);
    if (fd >= 0)
        ::close(fd);
    if (error != 0)
        throw PlantDbError(QStringLiteral("Cannot flush %1 to disk: %2").arg(path, qt_error_string(error)));
}

void removeQuietly(const QStringList& files)
{
    for (const QString& file : files) {
        for (const QString& suffix : {QString(), QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")})
            ::unlink(QFile::encodeName(file + suffix).constData());
    }
}

void moveIn(const QStringList& built, const QStringList& targets)
{
    for (qsizetype i = built.size() - 1; i >= 0; --i) {
        for (const char* journal : kJournals) {
            const QByteArray stale = QFile::encodeName(targets[i] + QLatin1String(journal));
            if (::unlink(stale.constData()) != 0 && errno != ENOENT)
                throw PlantDbError(QStringLiteral("Cannot remove %1: %2").arg(QFile::decodeName(stale), qt_error_string(errno)));
        }
    }
    // Schema files first, the main file last: a plant whose main file is new
    // has every schema file new as well.
    for (qsizetype i = built.size() - 1; i >= 0; --i) {
        if (::rename(QFile::encodeName(built[i]).constData(), QFile::encodeName(targets[i]).constData()) != 0)
            throw PlantDbError(QStringLiteral("Cannot move the new %1 into place: %2").arg(targets[i], qt_error_string(errno)));
    }
    const QString folder = QFileInfo(targets.first()).absolutePath();
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0) {
        const int error = errno;
        if (fd >= 0)
            ::close(fd);
        throw PlantDbError(QStringLiteral("The new plant is in place, but %1 could not be flushed to disk: %2").arg(folder, qt_error_string(error)));
    }
    ::close(fd);
}

// A build beside the plant lives under hidden names: the main file
// .rmdemo-<pid>-<8 hex digits>.db, its schema files and their journals, and
// .rmdemo-<pid>-<8 hex digits>.lock, which the build keeps locked (flock) from
// before its first file until after its last. A build that was killed leaves
// them; a later one removes them once their maker is gone: its process id
// names no running process and no one holds its lock.
const QString kBuildPrefix = QStringLiteral(".rmdemo-");

// Captures the build's name (rmdemo-<pid>-<hex>) and its process id.
const QRegularExpression& buildFileName()
{
    static const QRegularExpression name(
        QStringLiteral("^\\.(rmdemo-([0-9]{1,9})-[0-9a-f]{8})(?:\\.lock|(?:\\.(?:%1))?\\.db(?:-journal|-wal|-shm)?)$")
            .arg(schemaNames().join(QLatin1Char('|'))));
    return name;
}

bool processRuns(pid_t pid)
{
    return pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM);
}

// Whether someone holds a build's lock; a lock file that is gone is held by
// no one, one that cannot be opened counts as held.
bool lockHeld(const QString& lockFile)
{
    const int fd = ::open(QFile::encodeName(lockFile).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return errno != ENOENT;
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);
    return held;
}

// The hidden files of builds in `folder` whose maker is gone. A file this
// cannot remove stays for a later run: it never keeps a new plant from being
// built.
void removeLeftBuilds(const QString& folder)
{
    struct Build {
        pid_t pid = 0;
        QStringList files;
    };
    QHash<QString, Build> builds;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks)) {
        const QRegularExpressionMatch match = buildFileName().match(name);
        if (!match.hasMatch())
            continue;
        Build& build = builds[match.captured(1)];
        build.pid = static_cast<pid_t>(match.captured(2).toInt());
        build.files << folder + QLatin1Char('/') + name;
    }
    for (auto build = builds.cbegin(); build != builds.cend(); ++build) {
        const QString lockFile = folder + QStringLiteral("/.") + build.key() + QStringLiteral(".lock");
        if (processRuns(build->pid) || lockHeld(lockFile))
            continue;
        for (const QString& file : build->files) {
            if (file != lockFile)
                ::unlink(QFile::encodeName(file).constData());
        }
        ::unlink(QFile::encodeName(lockFile).constData());
    }
}

// The lock and the names of one build of this process; whatever of it is
// left when it ends (all of it after a failure, the lock after a success)
// goes with it.
class HiddenBuild {
public:
    explicit HiddenBuild(const QString& folder)
    {
        for (;;) {
            const QString name = folder + QLatin1Char('/') + kBuildPrefix + QString::number(::getpid()) + QLatin1Char('-')
                                 + QStringLiteral("%1").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
            m_mainFile = name + QStringLiteral(".db");
            m_lockFile = name + QStringLiteral(".lock");
            m_lock = ::open(QFile::encodeName(m_lockFile).constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
            if (m_lock < 0 && errno == EEXIST)
                continue;
            if (m_lock < 0)
                throw PlantDbError(QStringLiteral("Cannot create %1: %2").arg(m_lockFile, qt_error_string(errno)));
            if (::flock(m_lock, LOCK_EX | LOCK_NB) != 0 || !existingPlantFiles(m_mainFile).isEmpty()) {
                release();
                continue;
            }
            return;
        }
    }
    ~HiddenBuild()
    {
        removeQuietly(plantFileNames(m_mainFile));
        release();
    }
    HiddenBuild(const HiddenBuild&) = delete;
    HiddenBuild& operator=(const HiddenBuild&) = delete;

    const QString& mainFile() const { return m_mainFile; }

private:
    void release()
    {
        ::unlink(QFile::encodeName(m_lockFile).constData());
        ::close(m_lock);
    }

    QString m_mainFile;
    QString m_lockFile;
    int m_lock = -1;
};

} // namespace

QStringList existingPlantFiles(const QString& mainFile)
{
    QStringList found;
    for (const QString& file : plantFileNames(mainFile)) {
        if (existsOrLinks(file))
            found << file;
        for (const char* journal : kJournals) {
            if (existsOrLinks(file + QLatin1String(journal)))
                found << file + QLatin1String(journal);
        }
    }
    return found;
}

void replaceWithSqliteDemo(const QString& mainFile, const DemoOptions& options)
{
    const QString folder = QFileInfo(mainFile).absolutePath();
    removeLeftBuilds(folder);
    const HiddenBuild build(folder);
    const QStringList built = plantFileNames(build.mainFile());
    createSqliteDemo(build.mainFile(), options);
    for (const QString& file : built)
        syncFile(file);
    moveIn(built, plantFileNames(mainFile));
}

QStringList existingPostgresSchemas(QSqlDatabase& db)
{
    QSqlQuery query(db);
    query.prepare(QStringLiteral("SELECT nspname FROM pg_namespace WHERE nspname = ANY(string_to_array(?, ',')) ORDER BY nspname"));
    query.addBindValue(schemaNames().join(QLatin1Char(',')));
    if (!query.exec())
        throw PlantDbError(QStringLiteral("Reading the schemas: %1").arg(query.lastError().text()));
    QStringList found;
    while (query.next())
        found << query.value(0).toString();
    return found;
}

namespace {

void createPostgresObjects(QSqlDatabase& db)
{
    ensureResources();
    runResource(db, QStringLiteral(":/plantdb/postgres/1_schemas.sql"));
    runResource(db, QStringLiteral(":/plantdb/postgres/2_tables.sql"));
    createPostgresViews(db);
    runResource(db, QStringLiteral(":/plantdb/postgres/3_functions.sql"));
    runResource(db, QStringLiteral(":/plantdb/seed/erro_regra.sql"));
    runResource(db, QStringLiteral(":/plantdb/postgres/4_grants.sql"));
    runResource(db, QStringLiteral(":/plantdb/postgres/5_compat.sql"));
    runResource(db, QStringLiteral(":/plantdb/postgres/6_names.sql"));
}

} // namespace

void createPostgres(QSqlDatabase& db)
{
    Transaction transaction(db);
    createPostgresObjects(db);
    transaction.commit();
}

// The server's DDL is transactional: schemas, tables, roles' grants and the
// rows come into being together at the commit, or not at all. ANALYZE runs
// inside the transaction and sees its rows.
void createPostgresDemo(QSqlDatabase& db, const DemoOptions& options)
{
    Transaction transaction(db);
    createPostgresObjects(db);
    DemoGenerator(db, options).run();
    analyze(db);
    transaction.commit();
}

} // namespace plantdb
