#pragma once
#include "platform/db/ConnectionSettings.h"

#include <QHash>
#include <QString>

#include <gtest/gtest.h>

#include <memory>

class QProcess;
class QTemporaryDir;

namespace plantdb {
struct DemoOptions;
}

namespace testsupport {

// A PostgreSQL server for the tests.
//
// The shared one is the cluster `./dev test` started and described in
// RM_PG_HOST, RM_PG_PORT and RM_PG_USER; without those, a throwaway cluster
// this program starts on 127.0.0.1 (fsync off) and stops when its tests end.
// Several test programs may share the ./dev cluster at once, so every name
// made here carries the process id, and nothing here ever stops that cluster:
// a test that needs the server down makes a throwaway cluster of its own
// (PgCluster c; c.start(); ... c.stop(); c.startAgain();), with the programs
// of RM_PG_BIN or /usr/lib/postgresql/15/bin.
class PgCluster {
public:
    PgCluster();
    ~PgCluster();
    PgCluster(const PgCluster&) = delete;
    PgCluster& operator=(const PgCluster&) = delete;

    static PgCluster& shared();
    // True where a missing server is a failure: under CI (CI=true) or when
    // ./dev promised a cluster. Elsewhere the tests skip, saying why.
    static bool required();
    // A login role that is a member of talvo_user, as the plant's clerks are.
    static QString clerk() { return QStringLiteral("rm_clerk"); }

    // Starts (or finds) the server once; the error text is empty when it runs.
    QString start();
    // Stops a throwaway cluster (fast shutdown: sessions are cut) and starts
    // it again on the same port. Errors as text, empty on success.
    QString stop();
    QString startAgain();

    QString host() const { return m_host; }
    int port() const { return m_port; }
    QString superuser() const { return m_user; }
    // A connection to one of the cluster's databases, as the superuser unless
    // told otherwise; no password (trust on the test clusters).
    tdb::ConnectionSettings settings(const QString& database, const QString& user = QString()) const;

    // A new empty database.
    QString createDatabase();
    // A new plant database: schemas, routines, seeded rules, the clerk role and,
    // when asked, the demo rows. Copied from a template built once per demo.
    QString createPlantDatabase(const plantdb::DemoOptions* demo = nullptr);
    // Drops a database even while sessions still use it.
    void dropDatabase(const QString& name);

private:
    QString startThrowaway();
    QString pgCtl(const QStringList& args);
    QString buildTemplate(const QString& name, const plantdb::DemoOptions* demo);
    QString uniqueName(const QString& prefix);

    bool m_fromEnvironment = false;
    bool m_running = false;
    QString m_error;
    QString m_host;
    int m_port = 0;
    QString m_user;
    std::unique_ptr<QTemporaryDir> m_dir;  // throwaway cluster: data, log, socket
    QString m_serverOptions;
    QHash<QString, QString> m_templates;   // demo key -> template database
    int m_names = 0;
};

// A fresh plant database on a cluster, dropped again when it goes out of
// scope (close the connections to it first).
class PgPlant {
public:
    explicit PgPlant(PgCluster& cluster = PgCluster::shared(), const plantdb::DemoOptions* demo = nullptr);
    ~PgPlant();
    PgPlant(const PgPlant&) = delete;
    PgPlant& operator=(const PgPlant&) = delete;

    QString name() const { return m_name; }
    tdb::ConnectionSettings settings(const QString& user = QString()) const { return m_cluster.settings(m_name, user); }
    // postgresql://user@host:port/name, the form the settings and the host take.
    QString url(const QString& user) const;

private:
    PgCluster& m_cluster;
    QString m_name;
};

// A hot standby of a throwaway cluster on 127.0.0.1: a pg_basebackup -R copy
// streaming from it, started with `serverOptions` added (for example
// "-c max_standby_streaming_delay=0"). Stopped at scope end.
class PgStandby {
public:
    explicit PgStandby(PgCluster& primary, const QString& serverOptions = QString());
    ~PgStandby();
    PgStandby(const PgStandby&) = delete;
    PgStandby& operator=(const PgStandby&) = delete;

    // Copies the primary and starts the copy; the error text is empty then.
    QString start();
    // Waits (bounded) until the standby has replayed all the primary wrote.
    QString catchUp();
    // Makes it a primary of its own.
    QString promote();

    int port() const { return m_port; }
    tdb::ConnectionSettings settings(const QString& database, const QString& user = QString()) const;
    QString url(const QString& user, const QString& database) const;

private:
    QString pgCtl(const QStringList& args);

    PgCluster& m_primary;
    QString m_serverOptions;
    int m_port = 0;
    bool m_running = false;
    std::unique_ptr<QTemporaryDir> m_dir;
};

// A pgbouncer on 127.0.0.1 in front of a cluster, pooling in transaction
// mode: each transaction of a client may go to another of the
// `serverConnections` server sessions of its database and user. Runs as
// postgres when we are root (pgbouncer refuses root); stopped at scope end.
class PgBouncer {
public:
    // `settings`: more lines of its [pgbouncer] section ("query_wait_timeout = 3").
    explicit PgBouncer(const PgCluster& cluster, int serverConnections = 4, const QString& settings = QString());
    ~PgBouncer();
    PgBouncer(const PgBouncer&) = delete;
    PgBouncer& operator=(const PgBouncer&) = delete;

    // Starts it and waits until it listens; the error text is empty then.
    QString start();
    int port() const { return m_port; }
    QString url(const QString& user, const QString& database) const;
    tdb::ConnectionSettings settings(const QString& database, const QString& user) const;

private:
    const PgCluster& m_cluster;
    int m_serverConnections;
    QString m_settings;
    int m_port = 0;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QProcess> m_process;
};

} // namespace testsupport

// Ends the test (or SetUp) when `why` tells the server is missing: a failure
// where a server is required (PgCluster::required), a skip elsewhere.
#define RM_REQUIRE_POSTGRES(why)                                                          \
    do {                                                                                  \
        const QString rmWhy_ = (why);                                                     \
        if (!rmWhy_.isEmpty()) {                                                          \
            if (::testsupport::PgCluster::required())                                     \
                FAIL() << "PostgreSQL server required: " << rmWhy_.toStdString();         \
            GTEST_SKIP() << "no PostgreSQL server: " << rmWhy_.toStdString();             \
        }                                                                                 \
    } while (false)
