/*
 * Sets up a command-line process before Qt's application object exists: its streams, its message
 * output, its arguments and its platform plug-in. A bad argument is reported through a return
 * value and a text, not an exception. The platform functions work on the environment, so
 * displayAvailable() called after useOffscreenPlatform() sees the value that one may have written.
 */
#include "platform/app/CommandLine.h"

#include "platform/app/OutputFile.h"

#include <QFile>

#include <algorithm>
#include <cstdio>

namespace tapp::commandline {

namespace {

QtMessageHandler& previousHandler()
{
    static QtMessageHandler handler = nullptr;
    return handler;
}

void quietHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set")))
        return;
    // Other messages go to the handler that was active before prepare().
    if (previousHandler())
        previousHandler()(type, context, message);
    else
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

// The bytes as the shell passed them, with every byte that is not printable
// ASCII written as \xNN.
QString shown(const QByteArray& bytes)
{
    QString text;
    for (const char c : bytes) {
        // Without the cast a byte above 0x7f could be negative; 0xE9 must come out as \xe9.
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7f)
            text += QLatin1Char(c);
        else
            text += QStringLiteral("\\x%1").arg(byte, 2, 16, QLatin1Char('0'));
    }
    return text;
}

// The option an argument belongs to: its own name (--pdf=FILE) or the option before it.
QString optionOf(int index, char** argv)
{
    // "--pdf=FILE" gives --pdf, and FILE in "-o FILE" gives -o. A third argument with no option
    // before it gives "argument 3".
    const QByteArray argument(argv[index]);
    if (argument.startsWith('-')) {
        const int equals = argument.indexOf('=');
        return shown(equals > 0 ? argument.left(equals) : argument);
    }
    // Index 1 is left out because the entry before it is the program name.
    if (index > 1 && argv[index - 1][0] == '-')
        return QString::fromLocal8Bit(argv[index - 1]);
    return QStringLiteral("argument %1").arg(index);
}

} // namespace

void prepare()
{
    OutputFile::guardStandardStreams();
    OutputFile::reportSizeLimit();
    // Call once: a second call would store quietHandler as its own predecessor, and the next
    // forwarded message would recurse without end.
    previousHandler() = qInstallMessageHandler(quietHandler);
}

bool arguments(int argc, char** argv, QStringList& result, QString& error)
{
    result.clear();
    for (int i = 1; i < argc; ++i) {
        const QByteArray bytes(argv[i]);
        const QString text = QFile::decodeName(bytes);
        // Bytes that cannot be decoded turn into replacement characters and encode differently,
        // which this comparison catches. On failure result holds the arguments before the bad one.
        if (QFile::encodeName(text) != bytes) {
            error = QStringLiteral("%1: \"%2\" is not valid text in this system's encoding (UTF-8); "
                                   "a file name must be, or it would be written under another name")
                        .arg(optionOf(i, argv), shown(bytes));
            return false;
        }
        result << text;
    }
    return true;
}

namespace {

// A platform plug-in named in QT_QPA_PLATFORM ("xcb", "wayland-egl",
// "offscreen:fontengine=freetype") and whether the session has what it
// connects to.
bool platformCanWork(const QString& entry)
{
    // Options after the colon are cut off: "offscreen:fontengine=freetype" is judged as
    // "offscreen".
    const QString name = entry.section(QLatin1Char(':'), 0, 0).trimmed();
    if (name == QLatin1String("xcb"))
        return !qEnvironmentVariableIsEmpty("DISPLAY");
    if (name.startsWith(QLatin1String("wayland")))
        return !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    return !name.isEmpty();
}

} // namespace

void useOffscreenPlatform()
{
    const QString asked = qEnvironmentVariable("QT_QPA_PLATFORM").trimmed();
    // A list is replaced even when it begins with offscreen, since its later entries name other
    // plug-ins.
    if (!asked.startsWith(QLatin1String("offscreen")) || asked.contains(QLatin1Char(';')))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

bool displayAvailable()
{
    const QString asked = qEnvironmentVariable("QT_QPA_PLATFORM");
    if (asked.trimmed().isEmpty())
        return platformCanWork(QStringLiteral("xcb")) || platformCanWork(QStringLiteral("wayland"));
    // Qt tries the plug-ins of a list in turn.
    const QStringList entries = asked.split(QLatin1Char(';'));
    // One usable entry is enough: with only WAYLAND_DISPLAY set, "xcb;wayland" gives true.
    return std::any_of(entries.cbegin(), entries.cend(), platformCanWork);
}

} // namespace tapp::commandline
