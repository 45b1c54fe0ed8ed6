#pragma once
#include "plantdb/PlantDbError.h"

#include <QDate>
#include <QString>
#include <QStringList>

class QSqlDatabase;

// The plant's database for the embedded (SQLite) and server (PostgreSQL)
// backends, and a deterministic demo data set. Every function throws
// PlantDbError on failure.
namespace plantdb {

// talvo, talvo_fis, talvo_pec, talvo_mat, talvo_fin, talvo_ven, talvo_pcp.
QStringList schemaNames();

// SQLite keeps each schema in a file beside the main file:
// <dir>/<stem>.<schema>.db, where stem is the main file's name without ".db".
QString schemaFile(const QString& mainFile, const QString& schema);

// Why mainFile cannot serve as the embedded plant database, naming the file
// at fault and the cause: missing, empty, not a SQLite database, or one of its
// schema files missing or not a database. Empty when every file looks sound.
// SQLite itself would take an empty or missing file for a new database.
QString sqliteFilesProblem(const QString& mainFile);

// Removes the files of mainFile's stem and creates the main file and the
// seven schema files: tables, indexes, the cross-schema views (as rows of
// main.talvo_views), dual, and the seeded error-message rules.
void createSqlite(const QString& mainFile);

struct DemoOptions {
    int companies = 3;     // 1 to 5
    double years = 1.0;    // length of the history that ends on today
    double scale = 1.0;    // multiplies the daily number of purchases
    quint32 seed = 20261215;
    QDate today = QDate::currentDate();
};

// Refreshes the planner's statistics of every plant table (SQLite: each
// attached schema; PostgreSQL: the whole database). Without them, after a
// bulk load, the planners guess the sizes of the tables and of the rows a
// filter keeps, and the report queries turn into nested scans of whole tables.
void analyze(QSqlDatabase& db);

// Writes the demo rows into an open connection on which the schemas are
// reachable by name (SQLite with the schema files attached, or PostgreSQL),
// then analyzes the plant. The same options give the same rows.
void generateDemo(QSqlDatabase& db, const DemoOptions& options);

// createSqlite, then generateDemo into the new files.
void createSqliteDemo(const QString& mainFile, const DemoOptions& options);

// The files of the plant whose main file is mainFile that exist now: the
// main file, its schema files and their SQLite journals.
QStringList existingPlantFiles(const QString& mainFile);

// Builds the demo plant beside mainFile under short hidden names and, once
// every file is complete and on disk, moves each over the plant's own name
// (the journals of a plant that was there are removed first, so that SQLite
// never replays them into the new files). Any failure before that leaves
// whatever was at mainFile untouched and removes the new files. The hidden
// files that a build killed before it could clean up left in that folder
// are removed first, once the process that made them has ended.
void replaceWithSqliteDemo(const QString& mainFile, const DemoOptions& options);

// The plant's schemas that already exist on a PostgreSQL database.
QStringList existingPostgresSchemas(QSqlDatabase& db);

// Creates the schemas, tables, views, functions, the role talvo_user and the
// seeded rules on a PostgreSQL database where they do not exist yet (it never
// drops anything). Needs a user that may create schemas, extensions and roles.
void createPostgres(QSqlDatabase& db);

// createPostgres and generateDemo in one transaction: a run that is
// interrupted (killed, its server session ended) leaves the database as it
// was, without schemas that a second run would refuse.
void createPostgresDemo(QSqlDatabase& db, const DemoOptions& options);

} // namespace plantdb
