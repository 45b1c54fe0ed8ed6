/*
 * Runs the PostgreSQL servers the tests use: a throwaway cluster or one named by RM_PG_PORT, a
 * streaming standby of it, and a pgbouncer in front of it. PgCluster::start comes first;
 * createPlantDatabase then builds one template database per set of demo options and clones it for
 * a PgPlant. The standby and the bouncer take the cluster's host, port and user, so it has to be
 * running before they start. Starting and stopping return an error text, empty on success, while
 * creating and dropping databases throws.
 */
#include "support/PgCluster.h"

#include "plantdb/PlantDb.h"
#include "platform/db/Dialect.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <stdexcept>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testsupport {

namespace {

// Any number that no other program on the test clusters uses as an advisory
// lock key.
const int kPlantCreationLock = 72620301;

// RM_PG_BIN names another folder of server programs; when it is unset, Debian's folder for version
// 15 is used.
QString serverProgram(const QString& program)
{
    const QString bin = qEnvironmentVariable("RM_PG_BIN", QStringLiteral("/usr/lib/postgresql/15/bin"));
    return bin + QLatin1Char('/') + program;
}

bool runningAsRoot() { return ::geteuid() == 0; }

// Runs a server program, as the postgres user when we are root (the server
// refuses to run as root). The error text is empty on success.
QString runServerProgram(const QString& program, const QStringList& args)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    // The "--" ends runuser's own options, so that those in args, such as -D, reach the server
    // program.
    if (runningAsRoot())
        process.start(QStringLiteral("runuser"), QStringList{QStringLiteral("-u"), QStringLiteral("postgres"), QStringLiteral("--"),
                                                             serverProgram(program)} + args);
    else
        process.start(serverProgram(program), args);
    if (!process.waitForStarted(10000))
        return program + QStringLiteral(" did not start: ") + process.errorString();
    // A timeout of two minutes, a crash and a non-zero exit code all count as failure. The exit
    // status is tested before the code, which means nothing after a crash. The merged output
    // becomes the error text.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return program + QStringLiteral(" failed: ") + QString::fromLocal8Bit(process.readAll()).trimmed();
    return QString();
}

// Lets the kernel choose a loopback port, reads its number back and closes the socket again, so
// that a server can take the port. Gives 0 when a step fails.
int freePort()
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    int port = 0;
    // The port is still 0 from the braces, which asks bind for a free one; getsockname returns it
    // in network byte order.
    if (s >= 0 && ::bind(s, reinterpret_cast<sockaddr*>(&address), size) == 0
        && ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &size) == 0)
        port = ntohs(address.sin_port);
    if (s >= 0)
        ::close(s);
    return port;
}

// A plain Qt Sql connection on the cluster, removed again at scope end.
class ClusterConnection {
public:
    // Qt registers connections by name for the whole process, so the counter gives each object its
    // own: pgcluster-1, pgcluster-2 and so on. Several can then be open at once, as in
    // buildTemplate.
    explicit ClusterConnection(const tdb::ConnectionSettings& s)
        : m_name(QStringLiteral("pgcluster-%1").arg(++s_count)), m_dialect(tdb::Dialect::create(QStringLiteral("postgres")))
    {
        m_db = QSqlDatabase::addDatabase(m_dialect->driverName(), m_name);
        m_db.setHostName(s.host);
        m_db.setPort(s.port);
        m_db.setUserName(s.user);
        m_db.setDatabaseName(s.database);
        m_db.setConnectOptions(QStringLiteral("connect_timeout=10"));
        if (!m_db.open())
            throw std::runtime_error(("cannot connect to " + s.describe() + ": " + m_db.lastError().text()).toStdString());
        // Holds back notices, such as the one DROP DATABASE IF EXISTS gives for a missing
        // database; warnings and errors still come through.
        exec(QStringLiteral("SET client_min_messages TO warning"));
        m_dialect->prepareConnection(m_db, s);
    }
    // Qt wants no QSqlDatabase left on a connection when it is removed, so the member is replaced
    // by an empty one first. Queries made on db() have to be gone by then too.
    ~ClusterConnection()
    {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
    }
    ClusterConnection(const ClusterConnection&) = delete;
    ClusterConnection& operator=(const ClusterConnection&) = delete;

    QSqlDatabase& db() { return m_db; }
    void exec(const QString& sql)
    {
        QSqlQuery q(m_db);
        if (!q.exec(sql))
            throw std::runtime_error((q.lastError().text() + QStringLiteral(" in: ") + sql).toStdString());
    }

private:
    static inline std::atomic<int> s_count{0};
    QString m_name;
    std::unique_ptr<tdb::Dialect> m_dialect;
    QSqlDatabase m_db;
};

// Stops the shared throwaway cluster after the last test.
class SharedClusterEnvironment : public ::testing::Environment {
public:
    // Refers to the static pointer in shared(), so that TearDown destroys the cluster during the
    // test run's end and not among the static destructors.
    explicit SharedClusterEnvironment(std::unique_ptr<PgCluster>& cluster) : m_cluster(cluster) {}
    void TearDown() override { m_cluster.reset(); }

private:
    std::unique_ptr<PgCluster>& m_cluster;
};

// Equal options give equal keys and so share one template. An option that changes the generated
// data has to be part of the key, or two different plants would be cloned from the same template.
QString demoKey(const plantdb::DemoOptions* demo)
{
    if (!demo)
        return QStringLiteral("plain");
    return QStringLiteral("demo %1 %2 %3 %4 %5")
        .arg(demo->companies)
        .arg(demo->years)
        .arg(demo->scale)
        .arg(demo->seed)
        .arg(demo->today.toString(Qt::ISODate));
}

} // namespace

PgCluster::PgCluster() = default;

// What is cleaned up depends on whose server it is: a throwaway cluster is stopped as a whole and
// its databases go with its folder, while on an outside server the templates are dropped one by
// one.
PgCluster::~PgCluster()
{
    if (!m_running)
        return;
    // Immediate mode skips the shutdown checkpoint, which costs nothing here since the data folder
    // is deleted next.
    if (!m_fromEnvironment) {
        pgCtl({QStringLiteral("-m"), QStringLiteral("immediate"), QStringLiteral("-w"), QStringLiteral("stop")});
        return;
    }
    // A server that outlives the tests keeps no templates of ours.
    for (const QString& name : std::as_const(m_templates)) {
        // A destructor must not throw; a template that cannot be dropped is passed over and the
        // others still get their turn.
        try {
            dropDatabase(name);
        } catch (const std::exception&) {
        }
    }
}

// gtest tears environments down in the reverse order of their registration, so an environment that
// needs the cluster has to be registered after the first call of this.
PgCluster& PgCluster::shared()
{
    static std::unique_ptr<PgCluster> cluster;
    if (!cluster) {
        cluster = std::make_unique<PgCluster>();
        // Decides once which kind of cluster this is. With RM_PG_PORT set the server belongs to
        // someone else, and stop and startAgain refuse to touch it.
        cluster->m_fromEnvironment = qEnvironmentVariableIsSet("RM_PG_PORT");
        ::testing::AddGlobalTestEnvironment(new SharedClusterEnvironment(cluster));  // gtest owns it
    }
    return *cluster;
}

// True when CI is "true" or "1", in upper or lower case, or when a server was named by RM_PG_PORT.
// An unset CI reads as an empty text and does not count.
bool PgCluster::required()
{
    const QString ci = qEnvironmentVariable("CI").toLower();
    return ci == QLatin1String("true") || ci == QLatin1String("1") || qEnvironmentVariableIsSet("RM_PG_PORT");
}

// The first attempt decides for good: later calls return at once with its result, so a server that
// cannot start costs the waiting time only once.
QString PgCluster::start()
{
    if (m_running || !m_error.isEmpty())
        return m_error;
    if (m_fromEnvironment) {
        m_host = qEnvironmentVariable("RM_PG_HOST", QStringLiteral("127.0.0.1"));
        m_port = qEnvironmentVariable("RM_PG_PORT").toInt();
        m_user = qEnvironmentVariable("RM_PG_USER", QStringLiteral("postgres"));
        // Opening one connection proves that the server answers; the constructor throws when it
        // does not, and the probe closes at the end of the block.
        try {
            ClusterConnection probe(settings(QStringLiteral("postgres")));
        } catch (const std::exception& e) {
            m_error = QString::fromUtf8(e.what());
        }
    } else {
        m_error = startThrowaway();
    }
    // Records that the first start worked. stop and startAgain leave it unchanged, so it does not
    // tell whether the server is up at the moment.
    m_running = m_error.isEmpty();
    return m_error;
}

QString PgCluster::startThrowaway()
{
    // The folder also holds the server's socket (-k below). The system limits a socket path to
    // about a hundred bytes, so the folder's path has to stay short.
    m_dir = std::make_unique<QTemporaryDir>(QStringLiteral("/tmp/rmpg-XXXXXX"));
    if (!m_dir->isValid())
        return QStringLiteral("no scratch folder for the cluster");
    if (!QFileInfo::exists(serverProgram(QStringLiteral("initdb"))))
        return QStringLiteral("no PostgreSQL server programs in ") + QFileInfo(serverProgram(QStringLiteral("initdb"))).path();
    // QTemporaryDir opens the folder to its owner alone. As root we run the server programs as
    // postgres, so without the change of owner initdb could not write there.
    if (runningAsRoot() && QProcess::execute(QStringLiteral("chown"), {QStringLiteral("postgres:postgres"), m_dir->path()}) != 0)
        return QStringLiteral("cannot hand the cluster folder to postgres");
    // With trust authentication the tests need no passwords, and the fixed locale keeps text order
    // the same whatever the machine's own locale is.
    const QString error = runServerProgram(QStringLiteral("initdb"),
                                           {QStringLiteral("-D"), m_dir->path() + QStringLiteral("/data"), QStringLiteral("-A"),
                                            QStringLiteral("trust"), QStringLiteral("-U"), QStringLiteral("postgres"),
                                            QStringLiteral("-E"), QStringLiteral("UTF8"), QStringLiteral("--locale=C.UTF-8"),
                                            QStringLiteral("--no-sync")});
    if (!error.isEmpty())
        return error;
    m_host = QStringLiteral("127.0.0.1");
    m_user = QStringLiteral("postgres");
    m_port = freePort();
    // Kept in a member so that startAgain comes back on the same port, where settings handed out
    // earlier still point. The three options switched off guard data against a crash of the
    // machine, which a throwaway cluster can do without.
    m_serverOptions = QStringLiteral("-c listen_addresses=127.0.0.1 -p %1 -k %2 -c fsync=off -c synchronous_commit=off "
                                     "-c full_page_writes=off")
                          .arg(m_port)
                          .arg(m_dir->path());
    return startAgain();
}

// Only startThrowaway makes m_dir, so on a server from the environment this answers with an error
// instead of following a null pointer.
QString PgCluster::pgCtl(const QStringList& args)
{
    if (!m_dir)
        return QStringLiteral("not a cluster of this program");
    return runServerProgram(QStringLiteral("pg_ctl"), QStringList{QStringLiteral("-D"), m_dir->path() + QStringLiteral("/data")} + args);
}

// Fast mode ends the open sessions and shuts down in order. The data folder stays, so startAgain
// can bring the same databases back.
QString PgCluster::stop()
{
    if (m_fromEnvironment)
        return QStringLiteral("the shared cluster of ./dev is never stopped by a test");
    return pgCtl({QStringLiteral("-m"), QStringLiteral("fast"), QStringLiteral("-w"), QStringLiteral("stop")});
}

// Also does the first start for startThrowaway. The -l file takes the server's output, which would
// otherwise go to the pipe inherited from pg_ctl; -w and -t 60 wait up to a minute until the
// server is ready.
QString PgCluster::startAgain()
{
    if (m_fromEnvironment)
        return QStringLiteral("the shared cluster of ./dev is never stopped by a test");
    return pgCtl({QStringLiteral("-l"), m_dir->path() + QStringLiteral("/log"), QStringLiteral("-o"), m_serverOptions,
                  QStringLiteral("-w"), QStringLiteral("-t"), QStringLiteral("60"), QStringLiteral("start")});
}

tdb::ConnectionSettings PgCluster::settings(const QString& database, const QString& user) const
{
    tdb::ConnectionSettings s;
    s.backend = QStringLiteral("postgres");
    s.host = m_host;
    s.port = m_port;
    s.database = database;
    // An empty user stands for the cluster's superuser.
    s.user = user.isEmpty() ? m_user : user;
    return s;
}

// Gives for example rm_4711_1, then rm_4711_2. The process id keeps apart test programs that share
// a server, the counter the databases of one program. The prefixes used here are lower case, so
// the names can stand unquoted in SQL.
QString PgCluster::uniqueName(const QString& prefix)
{
    return QStringLiteral("%1_%2_%3").arg(prefix).arg(QCoreApplication::applicationPid()).arg(++m_names);
}

// Gives a database without the plant's tables. It is not recorded anywhere, so dropping it is left
// to the caller.
QString PgCluster::createDatabase()
{
    const QString name = uniqueName(QStringLiteral("rm"));
    ClusterConnection admin(settings(QStringLiteral("postgres")));
    admin.exec(QStringLiteral("CREATE DATABASE ") + name);
    return name;
}

// Uses two connections: admin, on the postgres database, creates the new database and holds the
// lock, while plant fills it. Both are closed on return, which cloning needs: PostgreSQL refuses a
// template that still has sessions on it.
QString PgCluster::buildTemplate(const QString& name, const plantdb::DemoOptions* demo)
{
    ClusterConnection admin(settings(QStringLiteral("postgres")));
    admin.exec(QStringLiteral("CREATE DATABASE ") + name);
    ClusterConnection plant(settings(name));
    // The plant's role and the clerk belong to the whole cluster: two programs
    // creating them at once would collide on the role's name.
    admin.exec(QStringLiteral("SELECT pg_advisory_lock(%1)").arg(kPlantCreationLock));
    // Advisory locks count per database, so the lock is taken on admin, in the postgres database
    // that other test programs also use, and not in the new one. It belongs to the session rather
    // than to a transaction, so the error path and the normal one both release it.
    try {
        plantdb::createPostgres(plant.db());
        // CREATE ROLE has no IF NOT EXISTS, hence the look into pg_roles first. IN ROLE needs
        // talvo_user to be there, so this comes after createPostgres.
        plant.exec(QStringLiteral("DO $$ BEGIN IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = '%1') THEN "
                                  "CREATE ROLE %1 LOGIN IN ROLE talvo_user; END IF; END $$")
                       .arg(clerk()));
    } catch (...) {
        admin.exec(QStringLiteral("SELECT pg_advisory_unlock(%1)").arg(kPlantCreationLock));
        throw;
    }
    // Released before the demo data are generated, so that waiting programs can go on meanwhile.
    admin.exec(QStringLiteral("SELECT pg_advisory_unlock(%1)").arg(kPlantCreationLock));
    if (demo)
        plantdb::generateDemo(plant.db(), *demo);
    return name;
}

// Only the first call with given options pays for schema and data; later ones have the server copy
// the finished template. Needs a successful start() and throws without it.
QString PgCluster::createPlantDatabase(const plantdb::DemoOptions* demo)
{
    if (!m_running)
        throw std::runtime_error("the PostgreSQL cluster is not running");
    const QString key = demoKey(demo);
    // The template is recorded only once it is built: if buildTemplate throws, nothing is inserted
    // and the next call tries again under a new name.
    if (!m_templates.contains(key))
        m_templates.insert(key, buildTemplate(uniqueName(QStringLiteral("rm_tpl")), demo));
    const QString name = uniqueName(QStringLiteral("rm"));
    ClusterConnection admin(settings(QStringLiteral("postgres")));
    admin.exec(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(name, m_templates.value(key)));
    // Database settings stay with the database they were made on.
    admin.exec(QStringLiteral("ALTER DATABASE %1 SET search_path = \"$user\", public, oracle").arg(name));
    return name;
}

// FORCE ends sessions still open on the database, which would otherwise make the drop fail, and IF
// EXISTS lets a repeated call pass. The connection goes to postgres because a session cannot drop
// its own database.
void PgCluster::dropDatabase(const QString& name)
{
    ClusterConnection admin(settings(QStringLiteral("postgres")));
    admin.exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
}

// The cluster has to outlive the plant, whose destructor drops the database through this
// reference. If creation throws, there is no object and so nothing to drop.
PgPlant::PgPlant(PgCluster& cluster, const plantdb::DemoOptions* demo)
    : m_cluster(cluster), m_name(cluster.createPlantDatabase(demo))
{
}

PgPlant::~PgPlant()
{
    try {
        m_cluster.dropDatabase(m_name);
    } catch (const std::exception&) {
        // The cluster goes away with the tests; a database left behind costs nothing.
    }
}

QString PgPlant::url(const QString& user) const
{
    return QStringLiteral("postgresql://%1@%2:%3/%4").arg(user, m_cluster.host()).arg(m_cluster.port()).arg(m_name);
}

// Nothing runs until start() is called. The primary is kept by reference and has to outlive the
// standby.
PgStandby::PgStandby(PgCluster& primary, const QString& serverOptions)
    : m_primary(primary), m_serverOptions(serverOptions)
{
}

PgStandby::~PgStandby()
{
    if (m_running)
        pgCtl({QStringLiteral("-m"), QStringLiteral("immediate"), QStringLiteral("-w"), QStringLiteral("stop")});
}

// Needs the folder that start() makes, so it may not be called before start(); the destructor
// checks m_running for that reason.
QString PgStandby::pgCtl(const QStringList& args)
{
    return runServerProgram(QStringLiteral("pg_ctl"), QStringList{QStringLiteral("-D"), m_dir->path() + QStringLiteral("/data")} + args);
}

QString PgStandby::start()
{
    m_dir = std::make_unique<QTemporaryDir>(QStringLiteral("/tmp/rmpgs-XXXXXX"));
    if (!m_dir->isValid())
        return QStringLiteral("no scratch folder for the standby");
    if (runningAsRoot() && QProcess::execute(QStringLiteral("chown"), {QStringLiteral("postgres:postgres"), m_dir->path()}) != 0)
        return QStringLiteral("cannot hand the standby folder to postgres");
    // -R writes the standby marker and the connection to the primary, so the copy comes up as a
    // standby. -X stream brings along the WAL written during the copy, and -c fast asks for a
    // checkpoint at once instead of waiting for a slow one.
    QString error = runServerProgram(QStringLiteral("pg_basebackup"),
                                     {QStringLiteral("-h"), m_primary.host(), QStringLiteral("-p"), QString::number(m_primary.port()),
                                      QStringLiteral("-U"), m_primary.superuser(), QStringLiteral("-D"),
                                      m_dir->path() + QStringLiteral("/data"), QStringLiteral("-R"), QStringLiteral("-X"),
                                      QStringLiteral("stream"), QStringLiteral("--no-sync"), QStringLiteral("-c"),
                                      QStringLiteral("fast")});
    if (!error.isEmpty())
        return error;
    m_port = freePort();
    // hot_standby lets the standby answer read-only queries, which catchUp relies on. The caller's
    // options come last, so they can override a setting before them.
    const QString options = QStringLiteral("-c listen_addresses=127.0.0.1 -p %1 -k %2 -c fsync=off -c hot_standby=on %3")
                                .arg(m_port)
                                .arg(m_dir->path(), m_serverOptions);
    error = pgCtl({QStringLiteral("-l"), m_dir->path() + QStringLiteral("/log"), QStringLiteral("-o"), options, QStringLiteral("-w"),
                   QStringLiteral("-t"), QStringLiteral("60"), QStringLiteral("start")});
    // Set before the wait, so that a standby that started but did not catch up in time is still
    // stopped by the destructor.
    m_running = error.isEmpty();
    return error.isEmpty() ? catchUp() : error;
}

// Takes the primary's present WAL position as the target and polls until the standby has replayed
// that far. Later writes on the primary are not covered; after them it has to be called again.
QString PgStandby::catchUp()
{
    try {
        ClusterConnection primary(m_primary.settings(QStringLiteral("postgres")));
        QSqlQuery lsn(primary.db());
        if (!lsn.exec(QStringLiteral("SELECT pg_current_wal_lsn()::text")) || !lsn.next())
            return QStringLiteral("no WAL position on the primary");
        const QString target = lsn.value(0).toString();
        ClusterConnection standby(settings(QStringLiteral("postgres")));
        // 300 tries, 100 ms apart, give it at least 30 seconds. A failed query or a null position
        // counts as not there yet.
        for (int i = 0; i < 300; ++i) {
            QSqlQuery q(standby.db());
            // The cast makes the server compare positions as numbers. As texts, 0/9000000 would
            // wrongly come after 0/10000000.
            q.prepare(QStringLiteral("SELECT pg_last_wal_replay_lsn() >= CAST(? AS pg_lsn)"));
            q.addBindValue(target);
            if (q.exec() && q.next() && q.value(0).toBool())
                return QString();
            QThread::msleep(100);
        }
        return QStringLiteral("the standby did not catch up with ") + target;
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
}

// -w returns only once the promotion is over, so on success the server takes writes. The port
// stays the same, and so do settings() and url().
QString PgStandby::promote()
{
    return pgCtl({QStringLiteral("-w"), QStringLiteral("promote")});
}

// The standby is a copy with the primary's databases and roles, so their names hold here too. The
// port is known only after start().
tdb::ConnectionSettings PgStandby::settings(const QString& database, const QString& user) const
{
    tdb::ConnectionSettings s = m_primary.settings(database, user);
    s.port = m_port;
    return s;
}

QString PgStandby::url(const QString& user, const QString& database) const
{
    return QStringLiteral("postgresql://%1@127.0.0.1:%2/%3").arg(user).arg(m_port).arg(database);
}

PgBouncer::PgBouncer(const PgCluster& cluster, int serverConnections, const QString& settings)
    : m_cluster(cluster), m_serverConnections(serverConnections), m_settings(settings)
{
}

// Asks the process to end, kills it after ten seconds, and waits once more so that it is gone
// before QProcess is destroyed. m_process is null when start() gave up before launching.
PgBouncer::~PgBouncer()
{
    if (m_process) {
        m_process->terminate();
        if (!m_process->waitForFinished(10000))
            m_process->kill();
        m_process->waitForFinished(5000);
    }
}

QString PgBouncer::start()
{
    m_dir = std::make_unique<QTemporaryDir>(QStringLiteral("/tmp/rmpgb-XXXXXX"));
    if (!m_dir->isValid())
        return QStringLiteral("no scratch folder for pgbouncer");
    if (runningAsRoot() && QProcess::execute(QStringLiteral("chown"), {QStringLiteral("postgres:postgres"), m_dir->path()}) != 0)
        return QStringLiteral("cannot hand the pgbouncer folder to postgres");
    const QString program = QStringLiteral("/usr/sbin/pgbouncer");
    if (!QFileInfo::exists(program))
        return QStringLiteral("pgbouncer is not installed (./dev deps installs it)");
    m_port = freePort();
    const QString users = m_dir->path() + QStringLiteral("/users.txt");
    const QString config = m_dir->path() + QStringLiteral("/pgbouncer.ini");
    {
        QFile f(users);
        if (!f.open(QIODevice::WriteOnly))
            return QStringLiteral("cannot write ") + users;
        // The passwords are empty because auth_type is trust, but pgbouncer still turns away a
        // user who is not listed here.
        f.write(QStringLiteral("\"%1\" \"\"\n\"%2\" \"\"\n").arg(m_cluster.superuser(), PgCluster::clerk()).toUtf8());
    }
    {
        // The inner block closes the file and so writes out its buffer before pgbouncer reads it.
        QFile f(config);
        if (!f.open(QIODevice::WriteOnly))
            return QStringLiteral("cannot write ") + config;
        // With transaction pooling a server connection goes back to the pool when a transaction
        // ends, so session state does not carry over. With m_serverConnections at 2, a third
        // transaction on the same database waits. m_settings comes last, as further lines of the
        // [pgbouncer] section.
        f.write(QStringLiteral("[databases]\n* = host=%1 port=%2\n"
                               "[pgbouncer]\nlisten_addr = 127.0.0.1\nlisten_port = %3\nunix_socket_dir =\n"
                               "auth_type = trust\nauth_file = %4\npool_mode = transaction\n"
                               "default_pool_size = %5\nmin_pool_size = 0\nreserve_pool_size = 0\n"
                               "max_client_conn = 200\nmax_db_connections = %5\n"
                               "ignore_startup_parameters = extra_float_digits\n"
                               "logfile = %6/pgbouncer.log\npidfile = %6/pgbouncer.pid\n%7\n")
                    .arg(m_cluster.host())
                    .arg(m_cluster.port())
                    .arg(m_port)
                    .arg(users)
                    .arg(m_serverConnections)
                    .arg(m_dir->path())
                    .arg(m_settings)
                    .toUtf8());
    }
    // We own the files, but pgbouncer may run as postgres, which reads them through the right
    // given to others.
    QFile::setPermissions(users, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    QFile::setPermissions(config, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    m_process = std::make_unique<QProcess>();
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    if (runningAsRoot())
        m_process->start(QStringLiteral("runuser"), {QStringLiteral("-u"), QStringLiteral("postgres"), QStringLiteral("--"), program, config});
    else
        m_process->start(program, {config});
    if (!m_process->waitForStarted(10000))
        return QStringLiteral("pgbouncer did not start: ") + m_process->errorString();
    // Bounded wait until it accepts connections.
    for (int i = 0; i < 100; ++i) {
        // A process that has ended, for instance over a bad line in the settings, is reported at
        // once with its output instead of after all the tries.
        if (m_process->state() != QProcess::Running)
            return QStringLiteral("pgbouncer stopped: ") + QString::fromLocal8Bit(m_process->readAll());
        const int s = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<uint16_t>(m_port));
        // A completed connect is proof enough that it listens; nothing is sent.
        const bool listening = ::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        ::close(s);
        if (listening)
            return QString();
        // Serves as the pause between tries, about ten seconds in all. Unlike a plain sleep it
        // lets QProcess notice that the process ended, which the state test above depends on.
        m_process->waitForFinished(100);
    }
    return QStringLiteral("pgbouncer does not listen on port %1").arg(m_port);
}

QString PgBouncer::url(const QString& user, const QString& database) const
{
    return QStringLiteral("postgresql://%1@127.0.0.1:%2/%3").arg(user).arg(m_port).arg(database);
}

// Database and user pass through unchanged, as the "*" entry in the configuration forwards any
// database name to the cluster.
tdb::ConnectionSettings PgBouncer::settings(const QString& database, const QString& user) const
{
    tdb::ConnectionSettings s = m_cluster.settings(database, user);
    s.port = m_port;
    return s;
}

} // namespace testsupport
