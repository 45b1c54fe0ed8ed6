// The host program: opens the plant database, leaves its host-parameter rows,
// loads the reporting module and calls its exports in the plant application's
// order (load, DBSync, Ex_F_RReportingMateriaPrima as asked, LibExit, unload).
#include "HostOptions.h"
#include "HostProgram.h"

#include "platform/app/CommandLine.h"
#include "platform/app/OutputFile.h"

#include <QApplication>
#include <QTextStream>

namespace {

int usageError(const QString& message)
{
    QTextStream(stderr) << "rmhost: " << message << Qt::endl << "Try rmhost --help." << Qt::endl;
    return 1;
}

// --help and --version: a failed write to standard output is an error.
int show(const QString& text)
{
    try {
        tapp::OutputFile output(QStringLiteral("-"));
        output.write(text.toUtf8());
        output.commit();
        return 0;
    } catch (const tapp::OutputFileError& e) {
        QTextStream(stderr) << "rmhost: " << e.message() << Qt::endl;
        return 1;
    }
}

} // namespace

int main(int argc, char** argv)
{
    tapp::commandline::prepare();
    // Our options are read before Qt sees any: QApplication would take
    // -plugin, -platform and the like for its own.
    QStringList arguments;
    QString error;
    HostOptions options;
    if (!tapp::commandline::arguments(argc, argv, arguments, error) || !parseHostOptions(arguments, options, error))
        return usageError(error);
    if (options.help)
        return show(hostHelp());
    if (options.version)
        return show(hostVersion());
    if (!options.showsWindows())
        tapp::commandline::useOffscreenPlatform();
    else if (!tapp::commandline::displayAvailable())
        return usageError(QStringLiteral("no display to show the window on (DISPLAY is not set); use --headless to run without one"));

    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    QApplication::setApplicationName(QStringLiteral("rmhost"));
    const QString platform = QGuiApplication::platformName();
    const bool display = options.showsWindows() && platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
    return HostProgram(options, display).run();
}
