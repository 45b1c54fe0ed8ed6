/*
 * Opens a nameless file in the temporary folder, or in memory when that fails, and holds its
 * descriptor until destruction; path() works only that long, and means this file only inside this
 * process.
 */
#include "platform/app/ScratchFile.h"

#include "platform/app/Error.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace tapp {

ScratchFile::ScratchFile()
    : m_fd(::open(QFile::encodeName(QDir::tempPath()).constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600))
{
    if (m_fd < 0)
        m_fd = ::memfd_create("scratch", MFD_CLOEXEC);
    if (m_fd < 0)
        throw Error(QStringLiteral("Cannot make a scratch file: %1").arg(qt_error_string(errno)));
}

ScratchFile::~ScratchFile()
{
    ::close(m_fd);
}

QString ScratchFile::path() const
{
    return QStringLiteral("/proc/self/fd/%1").arg(m_fd);
}

} // namespace tapp
