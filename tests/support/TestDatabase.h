#pragma once
#include "platform/db/Database.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace testsupport {

// A throwaway SQLite database in the test's scratch folder with a Database
// object of the given name ("Data_Base" by default) over it, in the default
// session. The Database opens its own connection at the first query.
class TestDatabase {
public:
    explicit TestDatabase(const QString& databaseName = QStringLiteral("Data_Base"));
    ~TestDatabase();
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    // Runs statements on the database's connection; throws on the first error.
    void exec(const QString& sql);
    void exec(const QStringList& statements);

    tdb::Database& database() { return *m_database; }
    QString file() const { return m_file; }

private:
    QString m_file;
    std::unique_ptr<tdb::Database> m_database;
};

} // namespace testsupport
