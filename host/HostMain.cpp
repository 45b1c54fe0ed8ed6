// The host program: opens the plant database, leaves its host-parameter rows,
// loads the reporting module and calls its exports in the plant application's
// order (load, DBSync, Ex_F_RReportingMateriaPrima as asked, LibExit, unload).
#include "HostDatabase.h"
#include "HostPlugin.h"
#include "HostWindow.h"

#include "plantdb/PlantDb.h"
#include "platform/db/ConnectionSettings.h"
#include "platform/db/Database.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QLocale>
#include <QTextStream>
#include <QTimer>

#include <cstdio>

namespace {

QTextStream& out()
{
    static QTextStream stream(stdout);
    return stream;
}

int fail(const QString& message)
{
    QTextStream(stderr) << "rmhost: " << message << Qt::endl;
    return 1;
}

bool headlessRequested(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        const QByteArray a(argv[i]);
        if (a == "--headless" || a == "--create-demo" || a == "--create-demo-server")
            return true;
    }
    return false;
}

plantdb::DemoOptions demoOptions(const QCommandLineParser& parser)
{
    plantdb::DemoOptions options;
    options.years = parser.value(QStringLiteral("years")).toDouble();
    options.scale = parser.value(QStringLiteral("scale")).toDouble();
    options.companies = parser.value(QStringLiteral("companies")).toInt();
    return options;
}

// The plant's schemas, routines and demo rows on an existing PostgreSQL
// database. The password, when the server asks for one, comes from the
// settings file or PGPASSFILE, like every other connection of the host.
int createDemoServer(const QString& url, const plantdb::DemoOptions& options)
{
    tdb::ConnectionSettings settings = tdb::ConnectionSettings::load();
    QString why;
    if (!settings.applyUrl(url, &why))
        return fail(QStringLiteral("--create-demo-server: %1").arg(why));
    try {
        tdb::Database database(QStringLiteral("DemoServer"));
        database.setConnectionSettings(settings);
        QSqlDatabase connection = database.connection();
        plantdb::createPostgres(connection);
        plantdb::generateDemo(connection, options);
    } catch (const std::exception& e) {
        return fail(QStringLiteral("could not create the demo plant on %1: %2").arg(settings.describe(), QString::fromUtf8(e.what())));
    }
    out() << "demo plant created on " << settings.describe() << Qt::endl;
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (headlessRequested(argc, argv) && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("rmhost"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Host of the raw-material reporting module"));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("db"), QStringLiteral("Embedded plant database (main SQLite file)."), QStringLiteral("file")});
    parser.addOption({QStringLiteral("server"), QStringLiteral("PostgreSQL plant database, postgresql://user@host:port/db "
                                                               "(password from the settings file or PGPASSFILE)."),
                      QStringLiteral("url")});
    parser.addOption({QStringLiteral("language"), QStringLiteral("User-interface language: 1 Portuguese, 2 Spanish, 3 English."),
                      QStringLiteral("n"), QStringLiteral("1")});
    parser.addOption({QStringLiteral("company"), QStringLiteral("The host's current company."), QStringLiteral("code"), QStringLiteral("1")});
    parser.addOption({QStringLiteral("open"), QStringLiteral("Open the reporting window at once: modal or modeless."), QStringLiteral("mode")});
    parser.addOption({QStringLiteral("headless"), QStringLiteral("Run load, DBSync, LibExit and unload without windows and report each step.")});
    parser.addOption({QStringLiteral("create-demo"), QStringLiteral("Create the embedded demo database at this path and exit."), QStringLiteral("file")});
    parser.addOption({QStringLiteral("create-demo-server"),
                      QStringLiteral("Create the plant schema and demo data on an existing, empty PostgreSQL database, "
                                     "postgresql://user@host:port/db (password from the settings file or PGPASSFILE), and exit."),
                      QStringLiteral("url")});
    parser.addOption({QStringLiteral("years"), QStringLiteral("Demo data: years of history."), QStringLiteral("n"), QStringLiteral("1")});
    parser.addOption({QStringLiteral("companies"), QStringLiteral("Demo data: number of companies."), QStringLiteral("n"), QStringLiteral("3")});
    parser.addOption({QStringLiteral("scale"), QStringLiteral("Demo data: volume factor."), QStringLiteral("x"), QStringLiteral("1")});
    parser.addOption({QStringLiteral("plugin"), QStringLiteral("Path of the module library."), QStringLiteral("file")});
    parser.process(app);

    if (parser.isSet(QStringLiteral("create-demo-server")))
        return createDemoServer(parser.value(QStringLiteral("create-demo-server")), demoOptions(parser));
    if (parser.isSet(QStringLiteral("create-demo"))) {
        try {
            plantdb::createSqliteDemo(parser.value(QStringLiteral("create-demo")), demoOptions(parser));
        } catch (const std::exception& e) {
            return fail(QStringLiteral("could not create the demo database: %1").arg(QString::fromUtf8(e.what())));
        }
        out() << "demo database written to " << parser.value(QStringLiteral("create-demo")) << Qt::endl;
        return 0;
    }

    tdb::ConnectionSettings settings = tdb::ConnectionSettings::load();
    if (parser.isSet(QStringLiteral("db"))) {
        settings.backend = QStringLiteral("sqlite");
        settings.file = parser.value(QStringLiteral("db"));
    }
    if (parser.isSet(QStringLiteral("server"))) {
        QString why;
        if (!settings.applyUrl(parser.value(QStringLiteral("server")), &why))
            return fail(QStringLiteral("--server: %1").arg(why));
    }
    if (tdb::ConnectionSettings::settingsFileIsExposed(tdb::ConnectionSettings::settingsFilePath()))
        QTextStream(stderr) << "rmhost: warning: " << tdb::ConnectionSettings::settingsFilePath()
                            << " can be read by other users; it may hold a password (chmod 600)." << Qt::endl;

    const bool headless = parser.isSet(QStringLiteral("headless"));
    const int language = parser.value(QStringLiteral("language")).toInt();
    HostDatabase database;
    try {
        database.open(settings);
        database.setCompany(parser.value(QStringLiteral("company")).toInt());
        database.writeHostParameters(language);
    } catch (const std::exception& e) {
        return fail(QString::fromUtf8(e.what()));
    }
    if (headless)
        out() << "opened " << settings.describe() << Qt::endl << "wrote host parameters (LANGUAGE=" << language << ")" << Qt::endl;

    HostPlugin plugin;
    const QString path = parser.isSet(QStringLiteral("plugin")) ? parser.value(QStringLiteral("plugin")) : HostPlugin::defaultPath();
    if (!plugin.load(path))
        return fail(plugin.errorString());
    if (headless)
        out() << "loaded " << path << Qt::endl;
    plugin.dbSync(database.handle());
    if (headless) {
        out() << "DBSync done" << Qt::endl;
        plugin.unload();
        out() << "LibExit done, module unloaded" << Qt::endl;
        return 0;
    }

    HostWindow window(plugin, database, settings.describe());
    window.show();
    const QString openMode = parser.value(QStringLiteral("open"));
    if (!openMode.isEmpty())
        QTimer::singleShot(0, &window, [&] { plugin.openReporting(openMode == QLatin1String("modal")); });
    const int rc = app.exec();
    plugin.unload();
    return rc;
}
