#include "ReplacingFile.h"

#include "XlsxError.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace txlsx {

namespace {

constexpr int kNameAttempts = 100;

QString systemError(int error)
{
    return qt_error_string(error);
}

// A link is followed, so saving over it replaces the file it points to and the
// link stays.
QString resolveTarget(const QString& path)
{
    const QFileInfo info(path);
    if (info.exists())
        return info.canonicalFilePath();
    if (info.isSymLink())
        return QFileInfo(info.symLinkTarget()).absoluteFilePath();
    return info.absoluteFilePath();
}

// Created with O_EXCL so no other file is ever taken over, and with mode 0666 so
// the process's umask gives the file the permissions any new file would get.
QString reserveTemporary(const QString& folder)
{
    int lastError = 0;
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const QString candidate = folder + QStringLiteral("/.txlsx-%1.tmp")
            .arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'));
        const int fd = ::open(QFile::encodeName(candidate).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            return candidate;
        }
        lastError = errno;
        if (lastError != EEXIST)
            break;
    }
    throw Error(QStringLiteral("Cannot create a file in folder \"%1\": %2").arg(folder, systemError(lastError)));
}

// Returns 0 or the error number.
int flushToDisk(const QString& path, int flags)
{
    const int fd = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC);
    if (fd < 0)
        return errno;
    const int result = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    return result;
}

} // namespace

ReplacingFile::ReplacingFile(const QString& targetPath)
    : m_target(resolveTarget(targetPath))
{
    if (QFileInfo(m_target).isDir())
        throw Error(QStringLiteral("\"%1\" is a folder, not a file").arg(m_target));
    m_temporary = reserveTemporary(QFileInfo(m_target).absolutePath());
}

ReplacingFile::~ReplacingFile()
{
    if (!m_committed)
        ::unlink(QFile::encodeName(m_temporary).constData());
}

void ReplacingFile::commit()
{
    const QByteArray temporary = QFile::encodeName(m_temporary);
    const QByteArray target = QFile::encodeName(m_target);

    struct stat existing {};
    if (::stat(target.constData(), &existing) == 0)
        ::chmod(temporary.constData(), existing.st_mode & 07777);

    // On disk before the rename, so a crash cannot leave a renamed but empty file.
    int error = flushToDisk(m_temporary, O_RDONLY);
    if (error == 0 && ::rename(temporary.constData(), target.constData()) != 0)
        error = errno;
    if (error != 0)
        throw Error(QStringLiteral("Cannot write \"%1\": %2").arg(m_target, systemError(error)));
    m_committed = true;
    // Makes the rename itself durable; the file is already in place if this fails.
    flushToDisk(QFileInfo(m_target).absolutePath(), O_RDONLY | O_DIRECTORY);
}

} // namespace txlsx
