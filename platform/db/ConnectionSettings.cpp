#include "platform/db/ConnectionSettings.h"

#include "platform/db/SettingsFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

#include <libpq-fe.h>

#include <memory>
#include <utility>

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

namespace {

// Whoever may write the file, replace it or redirect a link to it decides
// which server the commands trust and where their password goes. So every
// folder on the way must belong to the user or root and be writable by no
// one else (a sticky folder such as /tmp excepted: there only a file's owner
// may replace it), and a link is followed only as the kernel's
// protected_symlinks rule would: in a sticky folder that others may write,
// only a link of the user or of the folder's owner.
QString pathRefusal(const QString& path)
{
    QStringList pending = QDir::cleanPath(QFileInfo(path).absoluteFilePath()).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString done;
    struct stat folder {};
    ::stat("/", &folder);
    for (int links = 0; !pending.isEmpty();) {
        if (!S_ISDIR(folder.st_mode))
            return QString();
        const bool foreign = folder.st_uid != ::geteuid() && folder.st_uid != 0;
        const bool shared = folder.st_mode & (S_IWGRP | S_IWOTH);
        if (foreign || (shared && !(folder.st_mode & S_ISVTX)))
            return QStringLiteral("the folder %1 of %2 %3; refusing to use the settings file")
                .arg(done.isEmpty() ? QStringLiteral("/") : done, path,
                     foreign ? QStringLiteral("belongs to another user (uid %1)").arg(folder.st_uid)
                             : QStringLiteral("can be written by other users"));
        const QString part = pending.takeFirst();
        const QString next = done + QLatin1Char('/') + part;
        struct stat st {};
        if (::lstat(QFile::encodeName(next).constData(), &st) != 0)
            return QString();
        if (S_ISLNK(st.st_mode)) {
            if ((folder.st_mode & S_ISVTX) && (folder.st_mode & S_IWOTH) && st.st_uid != ::geteuid() && st.st_uid != folder.st_uid)
                return QStringLiteral("%1 is a link of another user (uid %2) in the shared folder %3; not followed")
                    .arg(next).arg(st.st_uid).arg(done.isEmpty() ? QStringLiteral("/") : done);
            const QString target = QFile::symLinkTarget(next);
            if (target.isEmpty() || ++links > 40)
                return QStringLiteral("cannot follow the link %1").arg(next);
            pending = QDir::cleanPath(target).split(QLatin1Char('/'), Qt::SkipEmptyParts) + pending;
            done.clear();
            ::stat("/", &folder);
            continue;
        }
        done = next;
        folder = st;
    }
    return QString();
}

} // namespace

// Whoever may write the file decides which server the commands trust and
// where their password goes, so only its owner (the user or root) may.
ConnectionSettings::FileCheck ConnectionSettings::checkSettingsFile(const QString& path)
{
    FileCheck check;
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return check;
    check.refusal = pathRefusal(path);
    if (!check.refusal.isEmpty())
        return check;
    if (st.st_mode & (S_IWGRP | S_IWOTH))
        check.refusal = QStringLiteral("%1 can be written by other users; refusing to use it (chmod go-w)").arg(path);
    else if (st.st_uid != ::geteuid() && st.st_uid != 0)
        check.refusal = QStringLiteral("%1 belongs to another user (uid %2); refusing to use it").arg(path).arg(st.st_uid);
    // Root may hand its file to a group of its choosing to read (the
    // installed /etc/talvo/rmreport.ini: root and the group rmreport); a
    // user's own file readable by a group, and a file everyone may read, are
    // warned about.
    if ((st.st_mode & S_IROTH) || ((st.st_mode & S_IRGRP) && st.st_uid != 0))
        check.warning = QStringLiteral("%1 can be read by other users; it may hold a password (chmod 600)").arg(path);
    if (check.refusal.isEmpty())
        readFile(path, &check.refusal);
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

const QString kMask = QStringLiteral("****");
const QString kPasswordRefusal =
    QStringLiteral("a password does not belong in the address; put it in the settings file or PGPASSFILE");

// Where a value of the key=value form that starts at `from` ends: a quoted
// value at its closing quote; a plain one at the first blank, or, when the
// words after that blank are no key=value of their own, after them (a
// password with a blank, written without quotes, is masked whole).
qsizetype keyValueEnd(const QString& text, qsizetype from)
{
    qsizetype end = from;
    if (end < text.size() && text[end] == QLatin1Char('\'')) {
        for (++end; end < text.size() && text[end] != QLatin1Char('\''); ++end) {
            if (text[end] == QLatin1Char('\\'))
                ++end;
        }
        return qMin(end + 1, text.size());
    }
    static const QRegularExpression plainWords(QStringLiteral("[^\\s']*(?:\\s+[^\\s=']+(?=\\s|$))*"));
    return from + plainWords.match(text, from, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption).capturedLength();
}

// 1 to 65535, else 0.
int portNumber(const QString& text)
{
    bool ok = false;
    const int port = text.trimmed().toInt(&ok);
    return ok && port >= 1 && port <= 65535 ? port : 0;
}

// The port is named only where it reads as a try at a number: a port that
// is a piece of a misplaced password is not repeated.
QString portRefusal(const QString& port)
{
    static const QRegularExpression numeric(QStringLiteral("^[-+0-9 ]{1,12}$"));
    return numeric.match(port).hasMatch() ? QStringLiteral("port %1 is not a port number (1 to 65535)").arg(port.trimmed())
                                          : QStringLiteral("the port is not a port number (1 to 65535)");
}

// libpq's reason, from the address without its password; an address that
// reads once the password is out failed in the password itself.
QString parseFailure(const QString& address)
{
    const QString masked = ConnectionSettings::maskedAddress(address);
    char* parseError = nullptr;
    std::unique_ptr<PQconninfoOption, ConninfoDeleter> parsed(PQconninfoParse(masked.toUtf8().constData(), &parseError));
    QString why = parseError ? QString::fromUtf8(parseError).trimmed() : QString();
    PQfreemem(parseError);
    if (parsed && masked != address)
        return kPasswordRefusal;
    if (why.isEmpty())
        why = QStringLiteral("out of memory");
    return why;
}

} // namespace

// libpq quotes a malformed address whole, or the token it stumbled on, in
// its message: the password goes out of an address before it is parsed for
// a message, so that no message can repeat it. In a URI that is what lies
// between the first ':' after the scheme and the last '@' before the query
// (so also a password with a '/' or an '@', which libpq itself would
// misread), else the first '@' as libpq finds it; in a key=value string and
// in a URI's query, the value of every key ending in "password".
QString ConnectionSettings::maskedAddress(const QString& text)
{
    QString masked = text;
    const qsizetype scheme = masked.indexOf(QLatin1String("://"));
    if (scheme >= 0 && !masked.left(scheme).contains(QLatin1Char('='))) {
        const qsizetype start = scheme + 3;
        const qsizetype query = masked.indexOf(QLatin1Char('?'), start);
        qsizetype at = query < 0 ? masked.lastIndexOf(QLatin1Char('@')) : masked.lastIndexOf(QLatin1Char('@'), query - 1);
        if (at < start) {
            at = masked.indexOf(QLatin1Char('@'), start);
            const qsizetype slash = masked.indexOf(QLatin1Char('/'), start);
            if (slash >= 0 && slash < at)
                at = -1;
        }
        const qsizetype colon = masked.indexOf(QLatin1Char(':'), start);
        if (at > start && colon >= 0 && colon < at)
            masked.replace(colon + 1, at - colon - 1, kMask);
        static const QRegularExpression queryPassword(QStringLiteral("([?&][a-z_]*password=)[^&]*"),
                                                      QRegularExpression::CaseInsensitiveOption);
        masked.replace(queryPassword, QStringLiteral("\\1") + kMask);
        return masked;
    }
    static const QRegularExpression key(QStringLiteral("(?:^|\\s)[a-z_]*password\\s*=\\s*"), QRegularExpression::CaseInsensitiveOption);
    for (qsizetype from = 0;;) {
        const QRegularExpressionMatch found = key.match(masked, from);
        if (!found.hasMatch())
            return masked;
        const qsizetype value = found.capturedEnd();
        masked.replace(value, keyValueEnd(masked, value) - value, kMask);
        from = value + kMask.size();
    }
}

bool ConnectionSettings::applyUrl(const QString& text, QString* error)
{
    const QString trimmed = text.trimmed();
    const bool uri = trimmed.startsWith(QLatin1String("postgresql://")) || trimmed.startsWith(QLatin1String("postgres://"));
    if (!uri && !trimmed.contains(QLatin1Char('=')))
        return refuse(error, QStringLiteral("not a postgresql:// address or a key=value connection string"));
    std::unique_ptr<PQconninfoOption, ConninfoDeleter> parsed(PQconninfoParse(trimmed.toUtf8().constData(), nullptr));
    if (!parsed)
        return refuse(error, parseFailure(trimmed));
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
            return refuse(error, kPasswordRefusal);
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
    // libpq would take a port it cannot read (-1, 0) for its default 5432
    // and connect there without a word.
    for (const QString& port : ports.split(QLatin1Char(','))) {
        if (!port.trimmed().isEmpty() && portNumber(port) == 0)
            return refuse(error, portRefusal(port));
    }
    // One port goes where the driver wants it; several (one per host) go to
    // libpq as the address gives them.
    if (ports.contains(QLatin1Char(','))) {
        s.options << QStringLiteral("port=") + ports;
        s.port = -1;
    } else if (!ports.isEmpty()) {
        s.port = portNumber(ports);
    }
    QString why;
    s.driverOptions(&why);
    if (!why.isEmpty())
        return refuse(error, why);
    *this = s;
    return true;
}

// The [database] section of the file; a file that breaks a rule, lacks the
// section or names an unknown backend is named in `error` and left out.
ConnectionSettings ConnectionSettings::readFile(const QString& path, QString* error)
{
    ConnectionSettings s;
    SettingsFile file;
    QString why;
    if (!file.read(path, QStringLiteral("database"), why)) {
        if (error)
            *error = why;
        return s;
    }
    const QString backend = file.contains(QStringLiteral("backend")) ? file.value(QStringLiteral("backend")).toLower() : s.backend;
    bool portOk = true;
    const int port = file.contains(QStringLiteral("port")) ? file.value(QStringLiteral("port")).toInt(&portOk) : 5432;
    if (backend != QLatin1String("sqlite") && backend != QLatin1String("postgres")) {
        why = QStringLiteral("%1: backend=%2: not sqlite or postgres").arg(path, file.value(QStringLiteral("backend")));
    } else if (!portOk || port < 1 || port > 65535) {
        why = QStringLiteral("%1: port=%2: not a port number").arg(path, file.value(QStringLiteral("port")));
    }
    for (const auto& [key, limit] : {std::pair{QStringLiteral("lock_timeout"), &s.lockTimeoutSeconds},
                                     std::pair{QStringLiteral("server_timeout"), &s.serverTimeoutSeconds}}) {
        QString bad;
        if (why.isEmpty() && file.contains(key) && !readWaitSeconds(file.value(key), *limit, bad))
            why = QStringLiteral("%1: %2=%3: %4").arg(path, key, file.value(key), bad);
    }
    if (!why.isEmpty()) {
        if (error)
            *error = why;
        return s;
    }
    s.backend = backend;
    s.file = file.value(QStringLiteral("file"));
    s.host = file.value(QStringLiteral("host"));
    s.port = port;
    s.database = file.value(QStringLiteral("name"));
    s.user = file.value(QStringLiteral("user"));
    s.password = file.value(QStringLiteral("password"));
    s.defaultCompany = file.value(QStringLiteral("default_company"));
    return s;
}

bool ConnectionSettings::readWaitSeconds(const QString& text, int& seconds, QString& why)
{
    constexpr int kDay = 24 * 3600;
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok || value < 1 || value > kDay) {
        why = QStringLiteral("not a whole number of seconds from 1 to %1").arg(kDay);
        return false;
    }
    seconds = value;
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
    if (QFileInfo::exists(path))
        s = readFile(path, error);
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
