#pragma once
#include "platform/db/Database.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace testsupport {

class PgPlant;

// An empty plant database (every schema, no rows) with a Database named
// "Data_Base" over it in the default session; its own connection opens at the
// first query. The backend is SQLite (a file in the test's scratch folder)
// unless RM_TEST_BACKEND=postgres, which gives a fresh database on the test
// cluster (and fails the test program when no cluster can be had).
class PlantFixture {
public:
    explicit PlantFixture(const QString& stem = QStringLiteral("plant"));
    ~PlantFixture();
    PlantFixture(const PlantFixture&) = delete;
    PlantFixture& operator=(const PlantFixture&) = delete;

    static bool postgresRequested();

    // Runs statements on the Database's connection; throws on the first error.
    void exec(const QString& sql);
    void exec(const QStringList& statements);

    tdb::Database& database() { return *m_database; }
    bool postgres() const { return static_cast<bool>(m_pg); }
    // SQLite: the main file; empty on PostgreSQL.
    QString file() const { return m_file; }
    // How the batch command reaches this plant: --db FILE or --server URL.
    QStringList connectionArgs() const;
    // A second, independent connection's settings (to see what was committed).
    tdb::ConnectionSettings settings() const;

private:
    QString m_file;
    std::unique_ptr<PgPlant> m_pg;
    std::unique_ptr<tdb::Database> m_database;
};

} // namespace testsupport
