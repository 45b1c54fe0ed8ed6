#include "plantdb/PlantDb.h"

#include "plantdb/DemoGenerator.h"
#include "plantdb/ScopedConnection.h"
#include "plantdb/SqlScript.h"
#include "plantdb/Transaction.h"
#include "plantdb/ViewCatalog.h"

#include "platform/db/SqliteDialect.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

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
    DemoGenerator(db, options).run();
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

void createPostgres(QSqlDatabase& db)
{
    ensureResources();
    Transaction transaction(db);
    runResource(db, QStringLiteral(":/plantdb/postgres/1_schemas.sql"));
    runResource(db, QStringLiteral(":/plantdb/postgres/2_tables.sql"));
    createPostgresViews(db);
    runResource(db, QStringLiteral(":/plantdb/postgres/3_functions.sql"));
    runResource(db, QStringLiteral(":/plantdb/seed/erro_regra.sql"));
    runResource(db, QStringLiteral(":/plantdb/postgres/4_grants.sql"));
    runResource(db, QStringLiteral(":/plantdb/postgres/5_compat.sql"));
    runResource(db, QStringLiteral(":/plantdb/postgres/6_names.sql"));
    transaction.commit();
}

} // namespace plantdb
