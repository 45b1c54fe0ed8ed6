/*
 * Carries out what the parsed options ask for and returns the exit code of the process. Creating a
 * demo or checking a plant ends the run; otherwise the connection settings are worked out and the
 * module is run on them. That run opens the database, writes the host rows, loads the module,
 * hands it the database handle, and then either unloads it at once (headless) or shows a window
 * until the event loop ends. Failures of these steps are reported on standard error, and also in a
 * dialog when there is a display.
 */
#include "HostProgram.h"

#include "HostDatabase.h"
#include "HostPlugin.h"
#include "HostPlantCheck.h"
#include "HostWindow.h"

#include "plantdb/PlantDb.h"
#include "platform/app/Dialogs.h"
#include "platform/db/ConnectionSettings.h"
#include "platform/db/Database.h"

#include <QApplication>
#include <QFileInfo>
#include <QTextStream>
#include <QTimer>

namespace {

QTextStream& out()
{
    static QTextStream stream(stdout);
    return stream;
}

} // namespace

// Returns 1 so that callers can report and leave in one statement.
int HostProgram::fail(const QString& message) const
{
    QTextStream(stderr) << "rmhost: " << message << Qt::endl;
    if (m_display)
        tapp::Dialogs::instance().messageDlg(message, tapp::MsgType::Error, tapp::mbOK, QStringLiteral("rmhost"));
    return 1;
}

int HostProgram::run()
{
    // The order decides which task wins when several are given: the server demo, then the embedded
    // demo, then the check.
    if (!m_options.createDemoServer.isEmpty())
        return createDemoServer();
    if (!m_options.createDemo.isEmpty())
        return createDemo();
    if (!m_options.checkPlant.isEmpty())
        return checkPlant(m_options.checkPlant, out());
    tdb::ConnectionSettings settings;
    int rc = 0;
    if (!connectionSettings(settings, rc))
        return rc;
    return runModule(settings);
}

// Never over a plant or any other file unless asked, and then only once the
// new plant is complete: a failure (a full disk) leaves the old one as it was.
int HostProgram::createDemo() const
{
    const QString& path = m_options.createDemo;
    // A folder is refused even with --replace.
    if (QFileInfo(path).isDir())
        return fail(QStringLiteral("--create-demo: %1 is a folder").arg(path));
    const QStringList existing = plantdb::existingPlantFiles(path);
    if (!existing.isEmpty() && !m_options.replace)
        return fail(QStringLiteral("--create-demo: %1 already exists; nothing was written (give --replace to replace it "
                                   "and every file of the plant there)").arg(existing.first()));
    try {
        plantdb::replaceWithSqliteDemo(path, m_options.demo);
    } catch (const std::exception& e) {
        return fail(QStringLiteral("could not create the demo database: %1").arg(QString::fromUtf8(e.what())));
    }
    out() << "demo database written to " << m_options.createDemo << Qt::endl;
    return 0;
}

// The plant's schemas, routines and demo rows on an existing PostgreSQL
// database. The password, when the server asks for one, comes from the
// settings file or PGPASSFILE, like every other connection of the host.
int HostProgram::createDemoServer() const
{
    // Loaded first so that the URL below is applied on top of the settings file's values.
    tdb::ConnectionSettings settings;
    int rc = 0;
    if (!connectionSettings(settings, rc))
        return rc;
    QString why;
    if (!settings.applyUrl(m_options.createDemoServer, &why))
        return fail(QStringLiteral("--create-demo-server: %1").arg(why));
    try {
        // The name must differ from that of any other open connection, since queries find their
        // database by name.
        tdb::Database database(QStringLiteral("DemoServer"));
        database.setConnectionSettings(settings);
        QSqlDatabase connection = database.connection();
        // A demo never goes over a plant: its rows would mix with the plant's.
        const QStringList existing = plantdb::existingPostgresSchemas(connection);
        if (!existing.isEmpty())
            return fail(QStringLiteral("--create-demo-server: %1 already holds the plant's schemas (%2); nothing was written. "
                                       "It fills only a database without them; drop them first to replace them.")
                            .arg(settings.describe(), existing.join(QStringLiteral(", "))));
        plantdb::createPostgresDemo(connection, m_options.demo);
    } catch (const std::exception& e) {
        return fail(QStringLiteral("could not create the demo plant on %1: %2").arg(settings.describe(), QString::fromUtf8(e.what())));
    }
    out() << "demo plant created on " << settings.describe() << Qt::endl;
    return 0;
}

// The settings file's values, overridden by --db or --server; false with the
// exit code in rc when they cannot be used.
bool HostProgram::connectionSettings(tdb::ConnectionSettings& settings, int& rc) const
{
    const QString path = tdb::ConnectionSettings::settingsFilePath();
    // Checked before the load, so a refused file stops the run even when --db or --server is
    // given.
    const tdb::ConnectionSettings::FileCheck check = tdb::ConnectionSettings::checkSettingsFile(path);
    if (!check.refusal.isEmpty()) {
        rc = fail(check.refusal);
        return false;
    }
    if (!check.warning.isEmpty())
        QTextStream(stderr) << "rmhost: warning: " << check.warning << Qt::endl;
    QString environment;
    settings = tdb::ConnectionSettings::load(&environment);
    // A problem reported by load() counts only if its values would be used. --create-demo-server
    // is included although its URL is applied later, by createDemoServer.
    const bool overridden = !m_options.db.isEmpty() || !m_options.server.isEmpty() || !m_options.createDemoServer.isEmpty();
    if (!environment.isEmpty() && !overridden) {
        rc = fail(environment);
        return false;
    }
    // The backend has to be set along with the file, or a settings file that selects PostgreSQL
    // would still win over --db.
    if (!m_options.db.isEmpty()) {
        settings.backend = QStringLiteral("sqlite");
        settings.file = m_options.db;
    }
    QString why;
    if (!m_options.server.isEmpty() && !settings.applyUrl(m_options.server, &why)) {
        rc = fail(QStringLiteral("--server: %1").arg(why));
        return false;
    }
    return true;
}

int HostProgram::runModule(const tdb::ConnectionSettings& settings) const
{
    if (!settings.isPostgres()) {
        const QString problem = plantdb::sqliteFilesProblem(settings.file);
        if (!problem.isEmpty())
            return fail(problem);
    }
    const bool headless = m_options.headless;
    HostDatabase database;
    // The company and the host rows are in place before the module is given this connection. All
    // three calls may throw, and nothing of the module is loaded yet.
    try {
        database.open(settings);
        database.setCompany(m_options.company);
        database.writeHostParameters(m_options.language);
    } catch (const std::exception& e) {
        return fail(QString::fromUtf8(e.what()));
    }
    if (headless)
        out() << "opened " << settings.describe() << Qt::endl << "wrote host parameters (LANGUAGE=" << m_options.language << ")" << Qt::endl;

    // Declared after the database, so on every return the module is unloaded before the connection
    // it was handed is closed.
    HostPlugin plugin;
    const QString path = m_options.plugin.isEmpty() ? HostPlugin::defaultPath() : m_options.plugin;
    if (!plugin.load(path))
        return fail(plugin.errorString());
    if (headless)
        out() << "loaded " << path << Qt::endl;
    plugin.dbSync(database.handle());
    if (headless) {
        out() << "DBSync done" << Qt::endl;
        // Unloaded explicitly so that the line below is printed after LibExit has really run.
        plugin.unload();
        out() << "LibExit done, module unloaded" << Qt::endl;
        return 0;
    }

    HostWindow window(plugin, database, settings.describe(), m_options.language);
    window.show();
    const QString openMode = m_options.open;
    // Fires once exec() is running, so a modal report opens over a live event loop. The captured
    // locals outlive it because exec() returns within this function.
    if (!openMode.isEmpty())
        QTimer::singleShot(0, &window, [&] { plugin.openReporting(openMode == QLatin1String("modal")); });
    const int rc = QApplication::exec();
    // LibExit runs here while the window, the database and the application still exist; the
    // plugin's destructor then finds nothing left to do.
    plugin.unload();
    return rc;
}
