#pragma once
#include "plantdb/PlantDb.h"
#include "platform/db/ConnectionSettings.h"

#include <QString>

#include <memory>

namespace testsupport {

class PgPlant;

// The demo plant a test program opens the module on: an SQLite file in the
// scratch folder, or a database on the shared PostgreSQL test cluster when
// RM_TEST_BACKEND=postgres. Either is built at first use and kept for the
// whole program; the server database is dropped when the tests end, while Qt
// is still there.
//
// Make it at namespace scope, so that it is registered with the test program
// (after the shared cluster, and so torn down before it) before the tests run.
class ModulePlant {
public:
    ModulePlant(const QString& fileName, const plantdb::DemoOptions& demo);
    ~ModulePlant();
    ModulePlant(const ModulePlant&) = delete;
    ModulePlant& operator=(const ModulePlant&) = delete;

    static bool postgres();

    // A connection of its own to the plant: the server database as its owner,
    // or the SQLite file.
    tdb::ConnectionSettings settings();
    // Where the module's own connection goes when it starts.
    void pointModuleAt();
    // Runs a statement the module's role may not (DDL, master data): on the
    // server as the database's owner, on SQLite on the module's connection
    // (where temporary triggers must live). Throws on failure.
    void runAsOwner(const QString& sql);

private:
    class Release;
    QString file();
    PgPlant& server();

    QString m_fileName;
    plantdb::DemoOptions m_demo;
    QString m_file;
    std::unique_ptr<PgPlant> m_server;
};

} // namespace testsupport
