#include "platform/db/ConnectionSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QUrl>

#include <libpq-fe.h>

#include <memory>

#include <sys/stat.h>
#include <unistd.h>

namespace tdb {

QString ConnectionSettings::settingsFilePath()
{
    const QString env = qEnvironmentVariable("RMREPORT_SETTINGS");
    if (!env.isEmpty())
        return env;
    const QString user = QDir::homePath() + QStringLiteral("/.config/talvo/rmreport.ini");
    if (QFileInfo::exists(user))
        return user;
    return QStringLiteral("/etc/talvo/rmreport.ini");
}

// Whoever may write the file decides which server the commands trust and
// where their password goes, so only its owner (the user or root) may.
ConnectionSettings::FileCheck ConnectionSettings::checkSettingsFile(const QString& path)
{
    FileCheck check;
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return check;
    if (st.st_mode & (S_IWGRP | S_IWOTH))
        check.refusal = QStringLiteral("%1 can be written by other users; refusing to use it (chmod go-w)").arg(path);
    else if (st.st_uid != ::geteuid() && st.st_uid != 0)
        check.refusal = QStringLiteral("%1 belongs to another user (uid %2); refusing to use it").arg(path).arg(st.st_uid);
    if (st.st_mode & (S_IRGRP | S_IROTH))
        check.warning = QStringLiteral("%1 can be read by other users; it may hold a password (chmod 600)").arg(path);
    return check;
}

namespace {

struct ConninfoDeleter {
    void operator()(PQconninfoOption* o) const { PQconninfoFree(o); }
};

bool refuse(QString* error, const QString& why)
{
    if (error)
        *error = why;
    return false;
}

} // namespace

bool ConnectionSettings::applyUrl(const QString& text, QString* error)
{
    const QString trimmed = text.trimmed();
    const bool uri = trimmed.startsWith(QLatin1String("postgresql://")) || trimmed.startsWith(QLatin1String("postgres://"));
    if (!uri && !trimmed.contains(QLatin1Char('=')))
        return refuse(error, QStringLiteral("not a postgresql:// address or a key=value connection string"));
    char* parseError = nullptr;
    std::unique_ptr<PQconninfoOption, ConninfoDeleter> parsed(PQconninfoParse(trimmed.toUtf8().constData(), &parseError));
    if (!parsed) {
        const QString why = parseError ? QString::fromUtf8(parseError).trimmed() : QStringLiteral("out of memory");
        PQfreemem(parseError);
        return refuse(error, why);
    }
    ConnectionSettings s = *this;
    s.backend = QStringLiteral("postgres");
    s.host.clear();
    s.port = 5432;
    s.database.clear();
    s.options.clear();
    QString ports;
    for (const PQconninfoOption* o = parsed.get(); o->keyword; ++o) {
        if (!o->val)
            continue;
        const QString key = QString::fromUtf8(o->keyword);
        const QString value = QString::fromUtf8(o->val);
        if (key == QLatin1String("password"))
            return refuse(error, QStringLiteral("a password does not belong in the address; put it in the settings file or PGPASSFILE"));
        if (key == QLatin1String("host"))
            s.host = value;
        else if (key == QLatin1String("port"))
            ports = value;
        else if (key == QLatin1String("dbname"))
            s.database = value;
        else if (key == QLatin1String("user"))
            s.user = value;
        else if (key == QLatin1String("replication"))
            return refuse(error, QStringLiteral("replication connections cannot run reports"));
        else if (key == QLatin1String("client_encoding") && value.compare(QLatin1String("UTF8"), Qt::CaseInsensitive) != 0)
            return refuse(error, QStringLiteral("client_encoding=%1: the module talks to the server in UTF8 only").arg(value));
        else
            s.options << key + QLatin1Char('=') + value;
    }
    // One port goes where the driver wants it; several (one per host) go to
    // libpq as the address gives them.
    if (ports.contains(QLatin1Char(','))) {
        s.options << QStringLiteral("port=") + ports;
        s.port = -1;
    } else if (!ports.isEmpty()) {
        bool ok = false;
        s.port = ports.toInt(&ok);
        if (!ok)
            return refuse(error, QStringLiteral("port %1 is not a number").arg(ports));
    }
    QString why;
    s.driverOptions(&why);
    if (!why.isEmpty())
        return refuse(error, why);
    *this = s;
    return true;
}

// The driver joins its options with spaces after turning every ';' into one,
// so a value is quoted as libpq reads it, and one with a ';' cannot go.
QString ConnectionSettings::driverOptions(QString* error) const
{
    QStringList out;
    for (const QString& option : options) {
        const int eq = option.indexOf(QLatin1Char('='));
        const QString value = option.mid(eq + 1);
        if (value.contains(QLatin1Char(';'))) {
            if (error)
                *error = QStringLiteral("%1: a value with ';' cannot be handed to the driver").arg(option.left(eq));
            return QString();
        }
        QString quoted = value;
        quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('\''), QStringLiteral("\\'"));
        out << option.left(eq) + QStringLiteral("='") + quoted + QLatin1Char('\'');
    }
    return out.join(QLatin1Char(';'));
}

ConnectionSettings ConnectionSettings::load(QString* error)
{
    ConnectionSettings s;
    const QString path = settingsFilePath();
    if (QFileInfo::exists(path)) {
        QSettings ini(path, QSettings::IniFormat);
        ini.beginGroup(QStringLiteral("database"));
        s.backend = ini.value(QStringLiteral("backend"), s.backend).toString();
        s.file = ini.value(QStringLiteral("file")).toString();
        s.host = ini.value(QStringLiteral("host")).toString();
        s.port = ini.value(QStringLiteral("port"), 5432).toInt();
        s.database = ini.value(QStringLiteral("name")).toString();
        s.user = ini.value(QStringLiteral("user")).toString();
        s.password = ini.value(QStringLiteral("password")).toString();
        s.defaultCompany = ini.value(QStringLiteral("default_company")).toString();
        ini.endGroup();
    }
    if (qEnvironmentVariableIsSet("RMREPORT_DB_FILE")) {
        s.backend = QStringLiteral("sqlite");
        s.file = qEnvironmentVariable("RMREPORT_DB_FILE");
    }
    QString why;
    if (qEnvironmentVariableIsSet("RMREPORT_DB_URL") && !s.applyUrl(qEnvironmentVariable("RMREPORT_DB_URL"), &why) && error)
        *error = QStringLiteral("RMREPORT_DB_URL: %1").arg(why);
    if (qEnvironmentVariableIsSet("RMREPORT_DB_USER"))
        s.user = qEnvironmentVariable("RMREPORT_DB_USER");
    return s;
}

QString ConnectionSettings::describe() const
{
    if (!isPostgres())
        return QStringLiteral("SQLite %1").arg(file);
    QString text = port < 0 ? QStringLiteral("PostgreSQL %1@%2/%3").arg(user, host, database)
                            : QStringLiteral("PostgreSQL %1@%2:%3/%4").arg(user, host).arg(port).arg(database);
    QStringList shown;
    for (const QString& option : options) {
        if (!option.startsWith(QLatin1String("sslpassword=")))
            shown << option;
    }
    if (!shown.isEmpty())
        text += QLatin1Char('?') + shown.join(QLatin1Char('&'));
    return text;
}

} // namespace tdb
