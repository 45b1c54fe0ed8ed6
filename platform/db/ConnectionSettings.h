#pragma once
#include <QString>
#include <QStringList>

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
    QString defaultCompany;
    // postgres: every other libpq connection option of the address, as
    // keyword=value (sslmode=require, target_session_attrs=read-write, the
    // ports of several hosts, ...), handed to libpq as they stand.
    QStringList options;
    // postgres: how long a statement waits for a lock another session holds,
    // and for a server that sends nothing at all (a stopped backend, a
    // network that stopped forwarding), before it is given up.
    static constexpr int kDefaultWaitSeconds = 60;
    int lockTimeoutSeconds = kDefaultWaitSeconds;
    int serverTimeoutSeconds = kDefaultWaitSeconds;
    // A limit as the settings file and the options write it: whole seconds
    // from 1 to a day. False with the reason otherwise.
    static bool readWaitSeconds(const QString& text, int& seconds, QString& why);

    // The settings file: $RMREPORT_SETTINGS, else ~/.config/talvo/rmreport.ini,
    // else /etc/talvo/rmreport.ini. Environment variables override single keys:
    // RMREPORT_DB_FILE, RMREPORT_DB_URL (postgresql://user@host:port/db; a
    // password in the URL is refused), RMREPORT_DB_USER.
    // The password comes from the file or from PGPASSFILE (postgres).
    // A variable that cannot be used is named in `error` (when given) and left out.
    // A settings file that cannot be used (a broken line, no [database]
    // section, an unknown backend) is named in `error` too, and left out.
    static ConnectionSettings load(QString* error = nullptr);
    static QString settingsFilePath();

    // What the commands make of the settings file's owner and permissions,
    // of the folders and links on the way to it, and of its contents.
    struct FileCheck {
        QString refusal;  // others can change it: it must not be used
        QString warning;  // others can read it (and its password)
    };
    static FileCheck checkSettingsFile(const QString& path);

    // The file's [database] section alone, read by the rules the README states.
    static ConnectionSettings readFile(const QString& path, QString* error);

    // Takes a PostgreSQL address as libpq reads it: a postgresql:// URI or a
    // key=value string, several hosts included. Every option libpq knows is
    // kept; an unknown one, a password, a port outside 1 to 65535, or an
    // option the module cannot honour is refused (false, with the reason in
    // `error`, which never repeats a password of the address).
    bool applyUrl(const QString& url, QString* error = nullptr);
    // The address as a message may show it: every password in it replaced by
    // "****", also in an address libpq cannot read.
    static QString maskedAddress(const QString& text);
    // The options as the Qt driver takes them (connect options), or an error.
    QString driverOptions(QString* error = nullptr) const;

    bool isPostgres() const { return backend == QLatin1String("postgres"); }
    // A human description without secrets, for messages and logs.
    QString describe() const;
};

} // namespace tdb
