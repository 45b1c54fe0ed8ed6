/*
 * Turns the command line into a HostOptions and supplies the help and version texts. One table of
 * options serves both the parsing and the help, and the parsed values are fetched from it by name.
 * Parsing goes in stages: unknown options, then help and version, which end it at once, then stray
 * arguments, combinations and last the numbers. The first problem stops it with a message in
 * error; the options may be partly filled by then, so a caller must not use them after false.
 */
#include "HostOptions.h"

#include "RmVersion.h"

#include <QCommandLineParser>
#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace {

// The option names are plain strings that parseHostOptions repeats in isSet() and value(), so a
// rename has to be made in both places. An option declared with a value name, such as "file",
// takes a value; one without is a flag.
void declare(QCommandLineParser& parser)
{
    parser.setApplicationDescription(QStringLiteral("Host of the raw-material reporting module"));
    // -platform is one unknown option, not the letters p, l, a, t, f, o, r, m.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // Qt's own help option would offer --help-all for the Qt options that this
    // program no longer passes on.
    parser.addOption({{QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Displays this help.")});
    parser.addOption({{QStringLiteral("v"), QStringLiteral("version")}, QStringLiteral("Displays version information.")});
    parser.addOption({QStringLiteral("db"), QStringLiteral("Embedded plant database (main SQLite file)."), QStringLiteral("file")});
    parser.addOption({QStringLiteral("server"), QStringLiteral("PostgreSQL plant database, postgresql://user@host:port/db "
                                                               "(password from the settings file or PGPASSFILE)."),
                      QStringLiteral("url")});
    // The default is text and passes through the same reader as a typed value, so without
    // --language the 1 comes from here and replaces the member's own initial value. The other
    // numeric options work the same way.
    parser.addOption({QStringLiteral("language"), QStringLiteral("User-interface language: 1 Portuguese, 2 Spanish, 3 English."),
                      QStringLiteral("n"), QStringLiteral("1")});
    parser.addOption({QStringLiteral("company"), QStringLiteral("The host's current company."), QStringLiteral("code"), QStringLiteral("1")});
    parser.addOption({QStringLiteral("open"), QStringLiteral("Open the reporting window at once: modal or modeless."), QStringLiteral("mode")});
    parser.addOption({QStringLiteral("headless"), QStringLiteral("Run load, DBSync, LibExit and unload without windows and report each step.")});
    parser.addOption({QStringLiteral("create-demo"), QStringLiteral("Create the embedded demo database at this path and exit. "
                                                                    "A path where a file or a plant's file exists is refused "
                                                                    "unless --replace is given."),
                      QStringLiteral("file")});
    parser.addOption({QStringLiteral("replace"), QStringLiteral("With --create-demo: replace the plant (or file) at the path, "
                                                                "once the new plant is complete.")});
    parser.addOption({QStringLiteral("create-demo-server"),
                      QStringLiteral("Create the plant schema and demo data on an existing, empty PostgreSQL database, "
                                     "postgresql://user@host:port/db (password from the settings file or PGPASSFILE), and exit."),
                      QStringLiteral("url")});
    parser.addOption({QStringLiteral("years"), QStringLiteral("Demo data: years of history."), QStringLiteral("n"), QStringLiteral("1")});
    parser.addOption({QStringLiteral("companies"), QStringLiteral("Demo data: number of companies."), QStringLiteral("n"), QStringLiteral("3")});
    parser.addOption({QStringLiteral("scale"), QStringLiteral("Demo data: volume factor."), QStringLiteral("x"), QStringLiteral("1")});
    parser.addOption({QStringLiteral("check-plant"),
                      QStringLiteral("List every cell of the embedded plant at this path whose value is of the wrong type "
                                     "for its column (text in a number or date column) and exit: 0 when there is none, "
                                     "1 when there are, 2 when the plant cannot be read."),
                      QStringLiteral("file")});
    parser.addOption({QStringLiteral("plugin"), QStringLiteral("Path of the module library."), QStringLiteral("file")});
}

// A whole number in [low, high]: digits only, no sign, fraction or exponent.
bool readWhole(const QCommandLineParser& parser, const QString& name, int low, int high, int& value, QString& error)
{
    // Ten digits are enough for the largest int, 2147483647, and fit a qlonglong, so the
    // conversion below cannot overflow.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,10}$"));
    const QString text = parser.value(name).trimmed();
    // Text that is not all digits becomes -1, which is below both lower limits in use (0 and 1)
    // and so ends in the range error. "2.5" takes that path. For --company, 4294967296 passes the
    // pattern but is above the maximum, so it is refused here instead of being cut down to 0 by
    // the cast to int.
    const qlonglong number = digits.match(text).hasMatch() ? text.toLongLong() : -1;
    if (number < low || number > high) {
        error = QStringLiteral("--%1: not a whole number from %2 to %3: \"%4\"").arg(name).arg(low).arg(high).arg(parser.value(name));
        return false;
    }
    value = int(number);
    return true;
}

// A finite number in (0, high].
bool readFactor(const QCommandLineParser& parser, const QString& name, double high, double& value, QString& error)
{
    bool ok = false;
    const double number = parser.value(name).toDouble(&ok);
    if (!ok || !std::isfinite(number) || number <= 0 || number > high) {
        error = QStringLiteral("--%1: not a number above 0 and up to %2: \"%3\"").arg(name).arg(high).arg(parser.value(name));
        return false;
    }
    value = number;
    return true;
}

// Runs on ordinary starts too, not just when a demo is asked for, so "--years 0" stops any start
// that gets this far. Years and scale may be fractions (0.5 years is fine); companies must be
// whole.
bool readDemo(const QCommandLineParser& parser, plantdb::DemoOptions& demo, QString& error)
{
    constexpr double kMaxYears = 50;
    constexpr double kMaxScale = 1000;
    constexpr int kMaxCompanies = 5;
    return readFactor(parser, QStringLiteral("years"), kMaxYears, demo.years, error)
        && readFactor(parser, QStringLiteral("scale"), kMaxScale, demo.scale, error)
        && readWhole(parser, QStringLiteral("companies"), 1, kMaxCompanies, demo.companies, error);
}

} // namespace

bool parseHostOptions(const QStringList& arguments, HostOptions& options, QString& error)
{
    QCommandLineParser parser;
    declare(parser);
    // parse() only reports, where process() would print and exit by itself. It skips the first
    // entry as the program name, so without "rmhost" in front the first real argument would be
    // lost. An unknown option fails here even beside --help.
    if (!parser.parse(QStringList{QStringLiteral("rmhost")} + arguments)) {
        error = parser.errorText();
        return false;
    }
    // Returns before any value is checked: "--help --language 9" shows the help, and the other
    // fields keep their initial values.
    if (parser.isSet(QStringLiteral("help"))) {
        options.help = true;
        return true;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        options.version = true;
        return true;
    }
    if (!parser.positionalArguments().isEmpty()) {
        error = QStringLiteral("unexpected argument: %1").arg(parser.positionalArguments().first());
        return false;
    }
    options.db = parser.value(QStringLiteral("db"));
    options.server = parser.value(QStringLiteral("server"));
    options.open = parser.value(QStringLiteral("open"));
    if (!options.open.isEmpty() && options.open != QLatin1String("modal") && options.open != QLatin1String("modeless")) {
        error = QStringLiteral("--open: modal or modeless, not \"%1\"").arg(options.open);
        return false;
    }
    if (!options.db.isEmpty() && !options.server.isEmpty()) {
        error = QStringLiteral("--db and --server exclude each other");
        return false;
    }
    options.headless = parser.isSet(QStringLiteral("headless"));
    options.createDemo = parser.value(QStringLiteral("create-demo"));
    options.createDemoServer = parser.value(QStringLiteral("create-demo-server"));
    options.replace = parser.isSet(QStringLiteral("replace"));
    // Comes before the empty-name check, so an empty --create-demo given with --replace gets this
    // message.
    if (options.replace && options.createDemo.isEmpty()) {
        error = QStringLiteral("--replace goes with --create-demo");
        return false;
    }
    // An empty name has to be refused here, because an empty createDemo means "not asked"
    // everywhere else and the run would go on as an ordinary start.
    if (parser.isSet(QStringLiteral("create-demo")) && options.createDemo.isEmpty()) {
        error = QStringLiteral("--create-demo: the file name is empty");
        return false;
    }
    options.plugin = parser.value(QStringLiteral("plugin"));
    options.checkPlant = parser.value(QStringLiteral("check-plant"));
    // The chain stops at the first bad number, so error holds the message for that one. Company 0
    // is allowed, language 0 is not.
    return readWhole(parser, QStringLiteral("language"), 1, 3, options.language, error)
        && readWhole(parser, QStringLiteral("company"), 0, std::numeric_limits<int>::max(), options.company, error)
        && readDemo(parser, options.demo, error);
}

QString hostHelp()
{
    QCommandLineParser parser;
    declare(parser);
    // Without an application object the parser cannot know the program's name.
    return parser.helpText().replace(QStringLiteral("<executable_name>"), QStringLiteral("rmhost"));
}

QString hostVersion()
{
    // The pieces are joined at compile time, so RM_VERSION must be a string literal.
    return QStringLiteral("rmhost " RM_VERSION "\n");
}
