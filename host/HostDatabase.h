#pragma once
#include "platform/db/ConnectionSettings.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace tdb {
class Database;
struct Handle;
}

// The host's own connection to the plant database and the host-parameter rows
// it leaves for the module in talvo.talvo_session.
class HostDatabase {
public:
    HostDatabase();
    ~HostDatabase();

    // Opens the connection; throws tdb::DatabaseError with a message that names
    // what failed (never the password).
    void open(const tdb::ConnectionSettings& settings);
    tdb::Handle* handle() const;
    tdb::Database& database() const { return *m_db; }

    // Makes the company current on the host's connection.
    void setCompany(int company);
    // Writes the "*BDE*" rows: LANGUAGE plus any extra name=value pairs.
    void writeHostParameters(int language, const QStringList& extra = {});

private:
    std::unique_ptr<tdb::Database> m_db;
};
