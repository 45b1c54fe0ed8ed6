/*
 * Resolves a path one name at a time and holds each folder reached as an open descriptor, so every
 * lookup starts from the folder itself and not from text. walkPath hands the encoded path to a
 * Walk, whose run() takes names off a queue: enter() passes through those along the way,
 * takeLast() decides the last, and follow() puts a link's target back at the front. finish() moves
 * the folder and the name into the caller's result. The identity functions turn such a result, or
 * an open descriptor, into device and inode numbers to compare.
 */
#include "platform/app/PathWalk.h"

#include <QFile>
#include <QList>

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#ifndef PROC_SUPER_MAGIC
#define PROC_SUPER_MAGIC 0x9fa0
#endif

namespace tapp {

FileDescriptor::~FileDescriptor()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept
{
    // Assigning to itself would otherwise close the descriptor and then keep its number.
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = other.release();
    }
    return *this;
}

int FileDescriptor::release()
{
    // The caller now has to close it; the -1 left behind keeps the destructor from doing so too.
    const int fd = m_fd;
    m_fd = -1;
    return fd;
}

namespace {

constexpr int kMaxLinks = 40;  // the kernel's own limit

QString systemError(int error) { return qt_error_string(error); }

QList<QByteArray> partsOf(const QByteArray& path)
{
    QList<QByteArray> parts;
    // Empty pieces are dropped: "/a//b/" gives a and b, "/" gives nothing. Callers must check the
    // text itself for a leading or trailing slash.
    for (const QByteArray& part : path.split('/')) {
        if (!part.isEmpty())
            parts << part;
    }
    return parts;
}

// An inode number is unique only within its device.
bool sameObject(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// The folders that list this process's descriptors: a name in one of them
// is descriptor N, never a file to replace.
bool isOwnDescriptorFolder(int folder)
{
    struct statfs fs {};
    if (::fstatfs(folder, &fs) != 0 || fs.f_type != PROC_SUPER_MAGIC)
        return false;
    struct stat here {};
    if (::fstat(folder, &here) != 0)
        return false;
    // Compared as objects, not by name, so the folder is recognised by whatever links or spelling
    // the walk came to it.
    for (const char* own : {"/proc/self/fd", "/proc/thread-self/fd"}) {
        struct stat st {};
        if (::stat(own, &st) == 0 && sameObject(st, here))
            return true;
    }
    return false;
}

bool onProc(int folder)
{
    struct statfs fs {};
    return ::fstatfs(folder, &fs) == 0 && fs.f_type == PROC_SUPER_MAGIC;
}

QString shown(const QByteArray& text) { return QFile::decodeName(text); }

// One walk: a folder reached, the names still to take, the text that shows
// the user where the walk is.
class Walk {
public:
    Walk(WalkedPath& out, QString& reason) : m_out(out), m_reason(reason) {}

    bool run(const QByteArray& path)
    {
        if (!startAt(path))
            return false;
        m_pending = partsOf(path);
        if (path.endsWith('/') && !m_pending.isEmpty())
            m_pending << QByteArray(".");  // "x/" names the folder x
        // follow() can lengthen the queue, so which name is last is asked anew each round. Running
        // dry without finish() means the path ended in a folder, as "/" or a link to it does.
        while (!m_pending.isEmpty()) {
            const QByteArray part = m_pending.takeFirst();
            const bool last = m_pending.isEmpty();
            if (!(last ? takeLast(part) : enter(part)))
                return false;
            if (m_done)
                return true;
        }
        return fail(QStringLiteral("it is a folder"));
    }

private:
    bool fail(const QString& why)
    {
        m_reason = why;
        return false;
    }
    bool failAt(const QByteArray& where, int error)
    {
        // The place is named only when it differs from the path as given: for "a/b" with no "a",
        // the reason starts with "a".
        return fail(where == m_shownPath ? systemError(error) : QStringLiteral("\"%1\": %2").arg(shown(where), systemError(error)));
    }

    bool startAt(const QByteArray& path)
    {
        const bool absolute = path.startsWith('/');
        // O_PATH needs no read permission on the folder and is enough for the lookups made from
        // it.
        const int fd = ::open(absolute ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return fail(systemError(errno));
        m_folder = FileDescriptor(fd);
        m_shown = QByteArray();
        m_rootShown = absolute;
        m_shownPath = path;
        return true;
    }

    QByteArray shownFolder() const { return !m_shown.isEmpty() ? m_shown : m_rootShown ? QByteArray("/") : QByteArray("."); }

    QByteArray shownWith(const QByteArray& part) const
    {
        return m_shown.isEmpty() && m_rootShown ? "/" + part : m_shown.isEmpty() ? part : m_shown + "/" + part;
    }

    // A name along the way: a folder to go into, or a link to follow.
    bool enter(const QByteArray& part)
    {
        const QByteArray here = shownWith(part);
        if (part == ".")
            return true;
        // ".." comes this way too: the kernel resolves it from the open folder, while m_shown
        // merely grows by "/..".
        struct stat st {};
        if (::fstatat(m_folder.get(), part.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            return failAt(here, errno);
        if (S_ISLNK(st.st_mode))
            return follow(part, st, here);
        // O_NOFOLLOW makes this fail if a link has taken the name since the fstatat, so no link
        // gets past the check in follow().
        const int next = ::openat(m_folder.get(), part.constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0)
            return failAt(here, errno);
        m_folder = FileDescriptor(next);
        m_shown = here;
        return true;
    }

    bool takeLast(const QByteArray& part)
    {
        if (part == "." || part == "..")
            return fail(QStringLiteral("it is a folder"));
        const QByteArray here = shownWith(part);
        // Must come before the fstatat: the entries here are links, and would otherwise be refused
        // further down as links of the process table.
        if (isOwnDescriptorFolder(m_folder.get())) {
            bool number = false;
            const int n = part.toInt(&number);
            if (!number || n < 0)
                return failAt(here, ENOENT);
            m_out.descriptor = n;
            // A number that is not open still ends the walk with success; exists tells the caller,
            // and type stays 0.
            return finish(part, ::fcntl(n, F_GETFD) != -1, 0);
        }
        struct stat st {};
        if (::fstatat(m_folder.get(), part.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            // Only a missing last name is a result, a file yet to be made. A dangling link ends
            // here too, with the folder and name it points to.
            if (errno != ENOENT)
                return failAt(here, errno);
            return finish(part, false, 0);
        }
        if (!S_ISLNK(st.st_mode)) {
            if (S_ISDIR(st.st_mode))
                return fail(QStringLiteral("it is a folder"));
            // S_IFMT drops the permission bits: 0100644 becomes 0100000, which is S_IFREG.
            return finish(part, true, st.st_mode & S_IFMT);
        }
        // Another process's descriptors and the like are no text to follow.
        if (onProc(m_folder.get()))
            return fail(QStringLiteral("\"%1\" is a link of the process table; write to a file or to a descriptor of this program")
                            .arg(shown(here)));
        return follow(part, st, here);
    }

    bool follow(const QByteArray& part, const struct stat& link, const QByteArray& here)
    {
        // Counted over the whole walk, so two links that point to each other end with ELOOP at the
        // 41st step.
        if (++m_links > kMaxLinks)
            return failAt(here, ELOOP);
        struct stat folder {};
        if (::fstat(m_folder.get(), &folder) == 0) {
            // Both bits are needed: mode 01777 is shared, 0777 and 0755 are not.
            const bool shared = (folder.st_mode & S_ISVTX) && (folder.st_mode & S_IWOTH);
            if (shared && link.st_uid != ::geteuid() && link.st_uid != folder.st_uid)
                return fail(QStringLiteral("\"%1\" is a symbolic link of another user (uid %2) in the shared folder \"%3\"; not followed")
                                .arg(shown(here))
                                .arg(link.st_uid)
                                .arg(shown(shownFolder())));
        }
        QByteArray target(PATH_MAX, '\0');
        const ssize_t n = ::readlinkat(m_folder.get(), part.constData(), target.data(), size_t(target.size()));
        if (n <= 0)
            return fail(QStringLiteral("cannot read the symbolic link \"%1\"").arg(shown(here)));
        // readlinkat writes no terminating zero; its count is the length.
        target.truncate(int(n));
        QList<QByteArray> rest = partsOf(target);
        // A target "dir/" must be a folder. With names still pending, enter() demands that anyway.
        if (target.endsWith('/') && !rest.isEmpty() && m_pending.isEmpty())
            rest << QByteArray(".");
        if (rest.isEmpty() && !target.startsWith('/'))
            rest << QByteArray(".");
        // A relative target goes on from the folder that holds the link, which m_folder still is.
        if (target.startsWith('/')) {
            const int root = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
            if (root < 0)
                return fail(systemError(errno));
            m_folder = FileDescriptor(root);
            m_shown = "";
            m_rootShown = true;
        }
        // With "d" pending, a link to "b/c" leaves b, c, d.
        m_pending = rest + m_pending;
        return true;
    }

    bool finish(const QByteArray& name, bool exists, mode_t type)
    {
        // This empties m_folder, so m_done has to stop run() before another lookup.
        m_out.folder = std::move(m_folder);
        m_out.name = name;
        m_out.exists = exists;
        m_out.type = type;
        m_done = true;
        return true;
    }

    WalkedPath& m_out;
    QString& m_reason;
    FileDescriptor m_folder;
    QList<QByteArray> m_pending;
    QByteArray m_shown;       // the walk so far, as the user would read it
    QByteArray m_shownPath;   // the path as given
    bool m_rootShown = false;
    int m_links = 0;
    bool m_done = false;
};

} // namespace

bool walkPath(const QString& path, WalkedPath& out, QString& reason)
{
    // Cleared first, so a failed walk leaves nothing of an earlier result behind.
    out = WalkedPath();
    if (path.isEmpty()) {
        reason = QStringLiteral("no file name given");
        return false;
    }
    const QByteArray bytes = QFile::encodeName(path);
    Walk walk(out, reason);
    return walk.run(bytes);
}

bool FileIdentity::sameFile(const FileIdentity& other) const
{
    // Two paths that cannot be walked are not the same file.
    if (!known || !other.known)
        return false;
    if (folderDevice == other.folderDevice && folderInode == other.folderInode && name == other.name)
        return true;
    // Catches hard links, which differ in name or folder. Both must exist, or the zeros of two
    // missing files would match.
    return exists && other.exists && device == other.device && inode == other.inode;
}

FileIdentity identityOf(const WalkedPath& walked)
{
    FileIdentity id;
    if (walked.descriptor >= 0)
        return identityOfDescriptor(walked.descriptor);
    struct stat folder {};
    if (!walked.folder.valid() || ::fstat(walked.folder.get(), &folder) != 0)
        return id;
    id.known = true;
    id.folderDevice = folder.st_dev;
    id.folderInode = folder.st_ino;
    id.name = walked.name;
    struct stat st {};
    if (::fstatat(walked.folder.get(), walked.name.constData(), &st, 0) == 0) {
        id.exists = true;
        id.device = st.st_dev;
        id.inode = st.st_ino;
    }
    return id;
}

// The reason for a failed walk is dropped; the caller sees only known = false.
FileIdentity identityOf(const QString& path)
{
    WalkedPath walked;
    QString reason;
    if (!walkPath(path, walked, reason))
        return FileIdentity();
    return identityOf(walked);
}

FileIdentity identityOfDescriptor(int fd)
{
    FileIdentity id;
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return id;
    id.known = true;
    id.exists = true;
    id.device = st.st_dev;
    id.inode = st.st_ino;
    // No folder: only the object itself can match.
    id.folderDevice = dev_t(-1);
    id.folderInode = ino_t(-1);
    // Descriptors share the -1 pair, so the number in the name keeps 1 and 2 apart, unless both
    // lead to one object.
    id.name = QByteArray("/dev/fd/") + QByteArray::number(fd);
    return id;
}

} // namespace tapp
