#include "platform/app/FilesInUse.h"

#include <QDir>
#include <QMutex>
#include <QMutexLocker>

#include <set>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace tapp {

namespace {

struct Registry {
    QMutex mutex;
    std::vector<std::pair<QString, QString>> files;  // path as registered, role
    bool descriptorsNoted = false;
    std::set<int> descriptorsAtStart;
};

Registry& registry()
{
    static Registry r;
    return r;
}

} // namespace

// A descriptor that survived exec cannot be close-on-exec: one that is was
// opened in this process before main(), by a preloaded library (faketime's
// shared clock, say), never by the shell for the user.
bool FilesInUse::inherited(int fd)
{
    const int flags = ::fcntl(fd, F_GETFD);
    return flags != -1 && !(flags & FD_CLOEXEC);
}

void FilesInUse::add(const QString& path, const QString& role)
{
    if (path.isEmpty())
        return;
    Registry& r = registry();
    const QMutexLocker lock(&r.mutex);
    for (const auto& known : r.files) {
        if (known.first == path)
            return;
    }
    r.files.emplace_back(path, role);
}

void FilesInUse::addDatabase(const QString& path, const QString& role)
{
    add(path, role);
    for (const char* journal : {"-journal", "-wal", "-shm"})
        add(path + QLatin1String(journal), QStringLiteral("a journal of %1").arg(role));
}

QString FilesInUse::refusal(const FileIdentity& output)
{
    if (!output.known)
        return QString();
    std::vector<std::pair<QString, QString>> files;
    {
        Registry& r = registry();
        const QMutexLocker lock(&r.mutex);
        files = r.files;
    }
    for (const auto& [path, role] : files) {
        if (identityOf(path).sameFile(output))
            return QStringLiteral("it is %1 (%2), which this program reads; refusing to write over it").arg(role, path);
    }
    return QString();
}

void FilesInUse::noteDescriptorsAtStart()
{
    Registry& r = registry();
    const QMutexLocker lock(&r.mutex);
    r.descriptorsAtStart.clear();
    DIR* listing = ::opendir("/proc/self/fd");
    if (listing) {
        const int own = ::dirfd(listing);
        while (const dirent* entry = ::readdir(listing)) {
            bool number = false;
            const int fd = QByteArray(entry->d_name).toInt(&number);
            if (number && fd != own && inherited(fd))
                r.descriptorsAtStart.insert(fd);
        }
        ::closedir(listing);
    } else {
        for (int fd = 0; fd < 3; ++fd)
            r.descriptorsAtStart.insert(fd);
    }
    r.descriptorsNoted = true;
}

bool FilesInUse::openAtStart(int fd)
{
    // The standard streams are the program's own, even closed (a write to
    // one then fails and says so).
    if (fd >= 0 && fd < 3)
        return true;
    Registry& r = registry();
    const QMutexLocker lock(&r.mutex);
    return r.descriptorsNoted && r.descriptorsAtStart.count(fd) > 0;
}

} // namespace tapp
