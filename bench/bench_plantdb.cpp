// Times the demo build and a full read of each cross-schema view.
//   bench_plantdb [main file] [years] [scale] [companies]
#include "plantdb/PlantDb.h"
#include "platform/db/SqliteDialect.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTemporaryDir dir;
    // QStringList::value falls back to its second argument when the position is missing, so a run
    // without arguments builds the plant in the temporary directory, which is deleted when dir
    // goes out of scope.
    const QString file = args.value(1, dir.path() + QStringLiteral("/bench.db"));
    plantdb::DemoOptions options;
    options.years = args.value(2, QStringLiteral("1")).toDouble();
    options.scale = args.value(3, QStringLiteral("1")).toDouble();
    options.companies = args.value(4, QStringLiteral("3")).toInt();

    QElapsedTimer timer;
    timer.start();
    try {
        plantdb::createSqliteDemo(file, options);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    std::printf("demo (%.2f years, scale %.2f, %d companies): %lld ms\n", options.years, options.scale,
                options.companies, timer.elapsed());

    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench"));
        db.setDatabaseName(file);
        db.open();
        // SQLite keeps the temp schema per connection, so whatever is read from temp below has to
        // exist on this very connection.
        tdb::SqliteDialect::prepare(db, file);
        for (const char* view : {"V_RELACAO_MATERIAPRIMA", "V_RELACAO_MATPRIMA_ANALITICO", "V_RELACAO_ABATE_ANALITICO"}) {
            // The clock covers both exec and the fetch loop, because SQLite computes rows as they
            // are stepped through and exec alone would miss most of a view's cost.
            timer.restart();
            QSqlQuery q(db);
            // Forward-only keeps Qt from caching the rows already passed, which would add its own
            // time and memory.
            q.setForwardOnly(true);
            if (!q.exec(QStringLiteral("SELECT * FROM temp.%1").arg(QLatin1String(view)))) {
                std::fprintf(stderr, "%s\n", qPrintable(q.lastError().text()));
                return 1;
            }
            int rows = 0;
            while (q.next())
                ++rows;
            std::printf("%s: %d rows, %lld ms\n", view, rows, timer.elapsed());
        }
        db.close();
    }
    // The block above has ended, so db and the queries are gone; Qt warns when a connection is
    // removed while handles to it still live.
    QSqlDatabase::removeDatabase(QStringLiteral("bench"));
    return 0;
}
