#pragma once
#include "platform/db/RowSink.h"

#include <QString>
#include <QVariant>

#include <functional>

class QSqlDatabase;
typedef struct sqlite3 sqlite3;

namespace tdb {

// The SQLite handle of an open QSQLITE connection; throws when there is none.
sqlite3* sqliteHandle(const QSqlDatabase& db);

// Reads a statement straight from the SQLite handle under a QSQLITE
// connection, each row handed to the sink as it is stepped. Names, types and
// values are those Qt's driver gives for the same statement (a column's
// declared type decides its type, else the first row's value; integers as
// 64-bit, floats as doubles, texts through UTF-16), without the driver's
// copies of every row: a large report spent a seventh of its read there.
// One statement only, as the driver allows.
class SqliteStatement {
public:
    // The value of each :NAME placeholder, by its name as written.
    using Values = std::function<QVariant(const QString& name)>;

    static void read(const QSqlDatabase& db, const QString& sql, const Values& values, RowSink& sink);
};

} // namespace tdb
