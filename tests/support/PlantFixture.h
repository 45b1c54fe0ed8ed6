#pragma once
#include "platform/db/Database.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace testsupport {

// An empty plant database (every schema, no rows) in the test's scratch
// folder, with a Database named "Data_Base" over it in the default session.
// Its own connection opens at the first query, as the user "TESTE".
class PlantFixture {
public:
    explicit PlantFixture(const QString& stem = QStringLiteral("plant"));
    ~PlantFixture();
    PlantFixture(const PlantFixture&) = delete;
    PlantFixture& operator=(const PlantFixture&) = delete;

    // Runs statements on the Database's connection; throws on the first error.
    void exec(const QString& sql);
    void exec(const QStringList& statements);

    tdb::Database& database() { return *m_database; }
    QString file() const { return m_file; }

private:
    QString m_file;
    std::unique_ptr<tdb::Database> m_database;
};

} // namespace testsupport
