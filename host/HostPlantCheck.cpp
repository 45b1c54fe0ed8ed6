/*
 * Lists the wrong-typed cells of a plant over a connection of its own and turns the outcome into
 * an exit code. The plant's files are checked first, then the cells are read and printed, and the
 * named connection is removed afterwards whether or not that worked.
 */
#include "HostPlantCheck.h"

#include "plantdb/PlantDb.h"
#include "platform/db/SqliteDialect.h"
#include "platform/db/SqliteTypeCheck.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QTextStream>

#include <exception>

namespace {

const char* const kConnection = "rmhost-check-plant";

// The plant opened with plain Qt Sql: the module's connection set-up would
// refuse a plant that holds such cells, which is what this command lists.
int listCells(const QString& file, QTextStream& out)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QString::fromLatin1(kConnection));
    db.setDatabaseName(file);
    // Without this option SQLite would create a missing file when it opens it.
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    if (!db.open())
        throw std::runtime_error(db.lastError().text().toStdString());
    tdb::SqliteDialect::prepare(db, file);
    const std::vector<tdb::WrongTypedCell> cells = tdb::SqliteTypeCheck(db).allCells();
    for (const tdb::WrongTypedCell& c : cells)
        out << c.describe() << Qt::endl;
    out << (cells.empty() ? QStringLiteral("no wrong-typed cell in %1").arg(file)
                          : QStringLiteral("%1 wrong-typed cell(s) in %2").arg(cells.size()).arg(file))
        << Qt::endl;
    return cells.empty() ? 0 : 1;
}

} // namespace

int checkPlant(const QString& file, QTextStream& out)
{
    const QString problem = plantdb::sqliteFilesProblem(file);
    if (!problem.isEmpty()) {
        QTextStream(stderr) << "rmhost: --check-plant: " << problem << Qt::endl;
        return 2;
    }
    // Stays 2 unless listCells returns, so an exception ends as "cannot be read".
    int rc = 2;
    try {
        rc = listCells(file, out);
    } catch (const std::exception& e) {
        QTextStream(stderr) << "rmhost: --check-plant " << file << ": " << QString::fromUtf8(e.what()) << Qt::endl;
    }
    // Qt wants no QSqlDatabase copy in use at this point; listCells keeps its own as locals, gone
    // by return or by exception.
    QSqlDatabase::removeDatabase(QString::fromLatin1(kConnection));
    return rc;
}
