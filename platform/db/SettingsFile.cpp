/*
 * Loads the key=value pairs of one named section from a UTF-8 text file. read opens the file
 * through openRegular, then feeds it line by line to readLine, which tracks whether the current
 * section is the wanted one and has unquote or plain extract each value. The first bad line stops
 * the read, and values stored before it remain, so they count only when read returns true.
 */
#include "platform/db/SettingsFile.h"

#include <QFile>
#include <QTextStream>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tdb {

namespace {

// A quoted value: the text up to the closing quote, with \" and \\ undone.
// Only blanks or a comment may follow it.
bool unquote(const QString& text, QString& value, QString& error)
{
    value.clear();
    qsizetype i = 1;
    // A backslash is skipped and the character after it taken as it is, so an escaped quote does
    // not end the loop: "a\"b" gives a"b.
    for (; i < text.size() && text[i] != QLatin1Char('"'); ++i) {
        if (text[i] == QLatin1Char('\\') && i + 1 < text.size())
            ++i;
        value += text[i];
    }
    if (i >= text.size()) {
        error = QStringLiteral("the quoted value has no closing quote");
        return false;
    }
    const QString rest = text.mid(i + 1).trimmed();
    if (!rest.isEmpty() && !rest.startsWith(QLatin1Char(';')) && !rest.startsWith(QLatin1Char('#'))) {
        error = QStringLiteral("text after the closing quote");
        return false;
    }
    return true;
}

// A plain value: up to a ';' or '#' that follows a blank.
QString plain(const QString& text)
{
    // Starts at 1 because a mark needs a blank before it: a;b stays whole, while a ;b gives a.
    for (qsizetype i = 1; i < text.size(); ++i) {
        const bool mark = text[i] == QLatin1Char(';') || text[i] == QLatin1Char('#');
        if (mark && (text[i - 1] == QLatin1Char(' ') || text[i - 1] == QLatin1Char('\t')))
            return text.left(i).trimmed();
    }
    return text.trimmed();
}

} // namespace

// A FIFO would hold the open (and then every read) until someone writes to
// it, a device could give bytes for ever: only a regular file is read, and
// the file is opened without waiting to learn what it is.
bool SettingsFile::openRegular(const QString& path, QFile& file, QString& error)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        error = QStringLiteral("%1: %2").arg(path, qt_error_string(errno));
        return false;
    }
    struct stat st {};
    const char* kind = nullptr;
    // Examining the open descriptor rather than the path makes sure that the file judged is the
    // file read.
    if (::fstat(fd, &st) != 0)
        kind = "cannot be examined";
    else if (S_ISDIR(st.st_mode))
        kind = "is a folder";
    else if (S_ISFIFO(st.st_mode))
        kind = "is a FIFO";
    else if (!S_ISREG(st.st_mode))
        kind = "is a device or another special file";
    if (kind) {
        ::close(fd);
        error = QStringLiteral("%1 %2, not a settings file; refusing to read it").arg(path, QLatin1String(kind));
        return false;
    }
    // Once this open succeeds, the QFile owns the descriptor and closes it; until then each
    // failing path has to close it here.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

bool SettingsFile::read(const QString& path, const QString& section, QString& error)
{
    m_section = section;
    m_values.clear();
    QFile file;
    if (!openRegular(path, file, error))
        return false;
    QTextStream in(&file);
    in.setEncoding(QStringConverter::Utf8);
    for (int number = 1; !in.atEnd(); ++number) {
        QString why;
        if (!readLine(in.readLine(), why)) {
            error = QStringLiteral("%1 line %2: %3").arg(path).arg(number).arg(why);
            return false;
        }
    }
    if (!m_found) {
        error = QStringLiteral("%1: no [%2] section").arg(path, section);
        return false;
    }
    return true;
}

bool SettingsFile::readLine(const QString& raw, QString& error)
{
    const QString line = raw.trimmed();
    if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
        return true;
    if (line.startsWith(QLatin1Char('['))) {
        const qsizetype end = line.indexOf(QLatin1Char(']'));
        if (end < 0) {
            error = QStringLiteral("a section name without its closing ]");
            return false;
        }
        m_inSection = line.mid(1, end - 1).trimmed() == m_section;
        m_found = m_found || m_inSection;
        return true;
    }
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    // Zero means an empty key, which is refused like a missing equals sign. The test comes before
    // the section check, so a malformed line in another section fails the read too.
    if (equals <= 0) {
        error = QStringLiteral("not a key=value line");
        return false;
    }
    if (!m_inSection)
        return true;
    const QString text = line.mid(equals + 1).trimmed();
    QString value;
    if (text.startsWith(QLatin1Char('"'))) {
        if (!unquote(text, value, error))
            return false;
    } else {
        // Passed untrimmed so that a blank after the equals sign still counts: key= ;note gives an
        // empty value, whereas trimming first would give ;note.
        value = plain(line.mid(equals + 1));
    }
    m_values.insert(line.left(equals).trimmed(), value);
    return true;
}

} // namespace tdb
