#include "platform/db/ConnectionSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QUrl>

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

bool ConnectionSettings::settingsFileIsExposed(const QString& path)
{
    QFileInfo info(path);
    if (!info.exists())
        return false;
    return info.permission(QFileDevice::ReadOther) || info.permission(QFileDevice::ReadGroup);
}

bool ConnectionSettings::applyUrl(const QString& text, QString* error)
{
    QUrl url(text);
    if (!url.isValid() || (url.scheme() != QLatin1String("postgresql") && url.scheme() != QLatin1String("postgres"))) {
        if (error)
            *error = QStringLiteral("not a postgresql:// address");
        return false;
    }
    if (!url.password().isEmpty()) {
        if (error)
            *error = QStringLiteral("a password does not belong in the address; put it in the settings file or PGPASSFILE");
        return false;
    }
    backend = QStringLiteral("postgres");
    host = url.host();
    port = url.port(5432);
    database = url.path().mid(1);
    if (!url.userName().isEmpty())
        user = url.userName();
    return true;
}

ConnectionSettings ConnectionSettings::load()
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
        s.rolePassword = ini.value(QStringLiteral("role_password")).toString();
        s.defaultCompany = ini.value(QStringLiteral("default_company")).toString();
        ini.endGroup();
    }
    if (qEnvironmentVariableIsSet("RMREPORT_DB_FILE")) {
        s.backend = QStringLiteral("sqlite");
        s.file = qEnvironmentVariable("RMREPORT_DB_FILE");
    }
    if (qEnvironmentVariableIsSet("RMREPORT_DB_URL"))
        s.applyUrl(qEnvironmentVariable("RMREPORT_DB_URL"));
    if (qEnvironmentVariableIsSet("RMREPORT_DB_USER"))
        s.user = qEnvironmentVariable("RMREPORT_DB_USER");
    if (qEnvironmentVariableIsSet("RMREPORT_ROLE_PASSWORD"))
        s.rolePassword = qEnvironmentVariable("RMREPORT_ROLE_PASSWORD");
    return s;
}

QString ConnectionSettings::describe() const
{
    if (isPostgres())
        return QStringLiteral("PostgreSQL %1@%2:%3/%4").arg(user, host).arg(port).arg(database);
    return QStringLiteral("SQLite %1").arg(file);
}

} // namespace tdb
