#pragma once
#include <QString>

namespace tdb {

// Where the module's own connection goes when the host has not handed over its
// connection. Read from an installation settings file and the environment,
// never from code. The password is kept only here: describe() leaves it out.
struct ConnectionSettings {
    QString backend = QStringLiteral("sqlite");  // "sqlite" or "postgres"
    QString file;          // sqlite: the main database file
    QString host;          // postgres
    int port = 5432;
    QString database;      // postgres database name
    QString user;
    QString password;
    QString rolePassword;  // password of the database role TALVO_USER
    QString defaultCompany;

    // The settings file: $RMREPORT_SETTINGS, else ~/.config/talvo/rmreport.ini,
    // else /etc/talvo/rmreport.ini. Environment variables override single keys:
    // RMREPORT_DB_FILE, RMREPORT_DB_URL (postgresql://user@host:port/db; a
    // password in the URL is refused), RMREPORT_DB_USER, RMREPORT_ROLE_PASSWORD.
    // The password comes from the file or from PGPASSFILE (postgres).
    static ConnectionSettings load();
    static QString settingsFilePath();
    // True when the settings file can be read by other users (a warning case).
    static bool settingsFileIsExposed(const QString& path);

    // Parses a postgresql:// URL (without password) into this object.
    bool applyUrl(const QString& url, QString* error = nullptr);

    bool isPostgres() const { return backend == QLatin1String("postgres"); }
    // A human description without secrets, for messages and logs.
    QString describe() const;
};

} // namespace tdb
