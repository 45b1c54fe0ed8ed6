#pragma once
#include <QSqlDatabase>
#include <QStringList>

struct sqlite3;

namespace testsupport {

// Every statement SQLite starts on one connection while this object lives,
// as written (parameters unexpanded), in order. Lets a test see that a step
// ran even when it changed no row.
class SqliteTrail {
public:
    explicit SqliteTrail(QSqlDatabase connection);
    ~SqliteTrail();
    SqliteTrail(const SqliteTrail&) = delete;
    SqliteTrail& operator=(const SqliteTrail&) = delete;

    // The statements that insert into or delete from a table whose name
    // contains `table` (compared without case).
    QStringList changesTo(const QString& table) const;

private:
    static int note(unsigned, void* self, void*, void* sql);

    sqlite3* m_handle = nullptr;
    QStringList m_statements;
};

} // namespace testsupport
