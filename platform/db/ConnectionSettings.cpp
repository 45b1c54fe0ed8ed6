#include "platform/db/ConnectionSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QUrl>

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
    if (isPostgres())
        return QStringLiteral("PostgreSQL %1@%2:%3/%4").arg(user, host).arg(port).arg(database);
    return QStringLiteral("SQLite %1").arg(file);
}

} // namespace tdb
