#include "platform/app/OutputFile.h"

#include "platform/app/FilesInUse.h"
#include "platform/app/PathWalk.h"

#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <array>
#include <set>
#include <utility>
#include <csignal>
#include <cstdio>
#include <functional>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tapp {

namespace {

constexpr int kNameAttempts = 100;
constexpr qsizetype kChunk = 64 * 1024;
constexpr int kStandardOutput = 1;

QString systemError(int error)
{
    return qt_error_string(error);
}

// Which standard streams were closed when the program started.
std::array<bool, 3>& closedAtStart()
{
    static std::array<bool, 3> closed{false, false, false};
    return closed;
}

// The folder of a path as the user wrote it, for messages only.
QString shownFolder(const QString& path)
{
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QStringLiteral(".") : slash == 0 ? QStringLiteral("/") : path.left(slash);
}

int waitWritable(int fd)
{
    pollfd p{fd, POLLOUT, 0};
    return ::poll(&p, 1, -1) < 0 && errno != EINTR ? errno : 0;
}

QString describe(const QString& path)
{
    if (path == QLatin1String("-"))
        return QStringLiteral("to standard output");
    if (path == QLatin1String("/dev/stdout"))
        return QStringLiteral("\"%1\" (standard output)").arg(path);
    return QStringLiteral("\"%1\"").arg(path);
}

FileDescriptor duplicate(const FileDescriptor& fd)
{
    return FileDescriptor(::fcntl(fd.get(), F_DUPFD_CLOEXEC, 3));
}

} // namespace

OutputFileError::OutputFileError(const QString& path, const QString& reason)
    : Error(QStringLiteral("Cannot write %1: %2").arg(describe(path), reason)),
      m_path(path),
      m_reason(reason)
{
}

// A descriptor behind a QIODevice: writes are gathered in chunks and the
// first error is kept, so that a writer that ignores results (QPdfWriter)
// cannot hide a failure. A new file's descriptor is made by `create` when
// the first chunk goes out, so that nothing exists on disk before there is
// something to write.
class OutputFile::Device : public QIODevice {
public:
    using Create = std::function<int(int& error)>;

    Device(int fd, int source) : m_fd(fd), m_source(source) { QIODevice::open(QIODevice::WriteOnly); }
    explicit Device(Create create) : m_fd(-1), m_source(-1), m_create(std::move(create))
    {
        QIODevice::open(QIODevice::WriteOnly);
    }
    ~Device() override
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }

    bool isSequential() const override { return true; }
    int fd() const { return m_fd; }
    qint64 written() const { return m_written; }
    bool createFailed() const { return m_createFailed; }

    // Hands the descriptor over to its new owner.
    int release()
    {
        const int fd = m_fd;
        m_fd = -1;
        QIODevice::close();
        return fd;
    }

    // Writes what is gathered; 0 or the first error number.
    int drain()
    {
        writeOut(m_buffer.constData(), m_buffer.size());
        m_buffer.resize(0);  // keeps its capacity for the next chunk
        return m_error;
    }

    // Writes every byte or keeps the error; creates the file at the first byte.
    void writeOut(const char* data, qsizetype left)
    {
        if (m_fd < 0 && m_create && m_error == 0 && left > 0) {
            m_fd = m_create(m_error);
            m_createFailed = m_fd < 0;
        }
        while (left > 0 && m_error == 0) {
            const ssize_t n = ::write(m_fd, data, size_t(left));
            if (n > 0) {
                data += n;
                left -= n;
            } else if (n < 0 && errno == EAGAIN) {
                m_error = waitWritable(m_fd);
            } else if (n < 0 && errno != EINTR) {
                m_error = errno;
            } else if (n == 0) {
                m_error = EIO;
            }
        }
    }

    // Closes the descriptor; 0 or the error number.
    int closeDescriptor()
    {
        const int fd = release();
        return fd >= 0 && ::close(fd) != 0 && errno != EINTR ? errno : 0;
    }

    // The cause of an error number, in the words of this descriptor.
    QString reason(int error) const
    {
        if (m_source == kStandardOutput && closedAtStart()[kStandardOutput])
            return QStringLiteral("standard output is closed");
        return systemError(error);
    }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 length) override
    {
        if (m_error != 0)
            return -1;
        m_written += length;
        if (m_buffer.isEmpty() && length >= kChunk) {  // a large piece goes out without a copy
            writeOut(data, qsizetype(length));
            return m_error != 0 ? -1 : length;
        }
        m_buffer.append(data, qsizetype(length));
        if (m_buffer.size() >= kChunk)
            drain();
        return m_error != 0 ? -1 : length;
    }

private:
    int m_fd;
    int m_source;  // the descriptor it was duplicated from, or -1
    Create m_create;
    QByteArray m_buffer;
    qint64 m_written = 0;
    int m_error = 0;
    bool m_createFailed = false;
};

// A finished new file on its way over the target: without a name (a
// descriptor of an O_TMPFILE file) or under a short hidden name beside the
// target. Destroyed before it is moved in, it leaves nothing behind.
//
// Moving in exchanges it with the old file, which then lies under the hidden
// name until the whole set is in: a later failure of the set swaps every
// file back. Only then is the old file removed.
class StagedFile {
public:
    StagedFile(const QString& path, FileDescriptor folder, const QByteArray& name, const QByteArray& temporary)
        : m_path(path), m_folder(std::move(folder)), m_name(name), m_temporary(temporary)
    {
    }
    ~StagedFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        if (!m_temporary.isEmpty() && (!m_moved || m_swapped))
            ::unlinkat(m_folder.get(), m_temporary.constData(), 0);
    }
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;

    bool named() const { return !m_temporary.isEmpty(); }
    void adopt(int fd) { m_fd = fd; }

    // A file without a name gets its short hidden name beside the target.
    void name()
    {
        if (m_fd < 0)
            return;
        const QByteArray proc = "/proc/self/fd/" + QByteArray::number(m_fd);
        int error = 0;
        for (int attempt = 0; attempt < kNameAttempts && m_temporary.isEmpty(); ++attempt) {
            const QByteArray candidate = temporaryName();
            // The /proc route needs no privilege; AT_EMPTY_PATH needs CAP_DAC_READ_SEARCH.
            if (::linkat(AT_FDCWD, proc.constData(), m_folder.get(), candidate.constData(), AT_SYMLINK_FOLLOW) == 0
                || ::linkat(m_fd, "", m_folder.get(), candidate.constData(), AT_EMPTY_PATH) == 0)
                m_temporary = candidate;
            else if ((error = errno) != EEXIST)
                break;
        }
        if (m_temporary.isEmpty())
            fail(QStringLiteral("cannot give the new file a name in the folder \"%1\": %2").arg(shownFolder(m_path), systemError(error)));
        const int fd = m_fd;
        m_fd = -1;
        if (::close(fd) != 0 && errno != EINTR)
            fail(systemError(errno));
    }

    // The target as the kernel finds it now: never a file the program reads.
    void refuseFileInUse() const
    {
        FileIdentity target;
        struct stat folder {};
        if (::fstat(m_folder.get(), &folder) != 0)
            fail(systemError(errno));
        target.known = true;
        target.folderDevice = folder.st_dev;
        target.folderInode = folder.st_ino;
        target.name = m_name;
        struct stat st {};
        if (::fstatat(m_folder.get(), m_name.constData(), &st, 0) == 0) {
            target.exists = true;
            target.device = st.st_dev;
            target.inode = st.st_ino;
        }
        const QString refusal = FilesInUse::refusal(target);
        if (!refusal.isEmpty())
            fail(refusal);
    }

    // Puts it in the target's place; the old file, if any, keeps the hidden name.
    void moveIn()
    {
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (::renameat2(m_folder.get(), m_temporary.constData(), m_folder.get(), m_name.constData(), RENAME_EXCHANGE) == 0) {
                m_moved = m_swapped = true;
                return;
            }
            if (errno == EINVAL) {
                moveInWithoutExchange();
                return;
            }
            if (errno != ENOENT)
                fail(systemError(errno));
            // No old file: the name is taken only if it is still free.
            if (::renameat2(m_folder.get(), m_temporary.constData(), m_folder.get(), m_name.constData(), RENAME_NOREPLACE) == 0) {
                m_moved = true;
                return;
            }
            if (errno != EEXIST)
                fail(systemError(errno));
        }
        fail(QStringLiteral("the file was replaced by another program at the same time"));
    }

    // Undoes moveIn: the old file back under the target's name, or no file
    // where there was none. Best effort: a failure here is reported by the
    // failure that made it necessary.
    void moveBack()
    {
        if (!m_moved)
            return;
        bool back = false;
        if (m_swapped) {
            back = ::renameat2(m_folder.get(), m_temporary.constData(), m_folder.get(), m_name.constData(), RENAME_EXCHANGE) == 0;
            // Back: the new file has the hidden name again. Not back: the old
            // file keeps it, and stays rather than being lost.
        } else if (!m_backup.isEmpty()) {
            back = ::renameat(m_folder.get(), m_backup.constData(), m_folder.get(), m_name.constData()) == 0;
            if (back)
                m_temporary.clear();  // the new file was replaced by the old one
            m_backup.clear();
        } else {
            back = ::renameat(m_folder.get(), m_name.constData(), m_folder.get(), m_temporary.constData()) == 0;
        }
        if (back)
            m_moved = m_swapped = false;
        else
            m_temporary.clear();
    }

    // Once the whole set is in: the old file goes.
    void dropOld()
    {
        if (m_swapped && ::unlinkat(m_folder.get(), m_temporary.constData(), 0) == 0)
            m_temporary.clear();
        if (!m_backup.isEmpty() && ::unlinkat(m_folder.get(), m_backup.constData(), 0) == 0)
            m_backup.clear();
        m_swapped = false;
    }

    // Makes the rename durable: the folder's entries on disk.
    void syncFolder() const
    {
        const int folder = ::openat(m_folder.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder < 0)
            fail(QStringLiteral("the new file is in place, but its folder could not be opened to make that durable: %1")
                     .arg(systemError(errno)));
        const int synced = ::fsync(folder) == 0 ? 0 : errno;
        ::close(folder);
        if (synced != 0)
            fail(QStringLiteral("the new file is in place, but it may not survive a crash: %1").arg(systemError(synced)));
    }

    // The folder as the system knows it, to sync each folder once.
    std::pair<dev_t, ino_t> folderIdentity() const
    {
        struct stat st {};
        ::fstat(m_folder.get(), &st);
        return {st.st_dev, st.st_ino};
    }

    static QByteArray temporaryName()
    {
        // Short, so that any name the folder takes leaves room for it.
        return QStringLiteral(".rm%1.tmp").arg(QRandomGenerator::global()->generate64() & 0xffffffffffffULL, 12, 16, QLatin1Char('0')).toLatin1();
    }

private:
    [[noreturn]] void fail(const QString& reason) const { throw OutputFileError(m_path, reason); }

    // A file system without exchanging renames: the old file keeps a second
    // name of its own until the set is in.
    void moveInWithoutExchange()
    {
        for (int attempt = 0; attempt < kNameAttempts && m_backup.isEmpty(); ++attempt) {
            const QByteArray candidate = temporaryName();
            if (::linkat(m_folder.get(), m_name.constData(), m_folder.get(), candidate.constData(), 0) == 0)
                m_backup = candidate;
            else if (errno != EEXIST)
                break;  // no old file, or no second name possible: a plain rename
        }
        if (::renameat(m_folder.get(), m_temporary.constData(), m_folder.get(), m_name.constData()) != 0) {
            const int error = errno;
            if (!m_backup.isEmpty() && ::unlinkat(m_folder.get(), m_backup.constData(), 0) == 0)
                m_backup.clear();
            fail(systemError(error));
        }
        m_moved = true;
    }

    QString m_path;
    FileDescriptor m_folder;
    QByteArray m_name;
    int m_fd = -1;
    QByteArray m_temporary;
    QByteArray m_backup;
    bool m_moved = false;
    bool m_swapped = false;  // the old file lies under m_temporary
};

OutputFile::OutputFile(const QString& path) : m_path(path)
{
    if (path.isEmpty())
        fail(QStringLiteral("no file name given"));
    open();
}

OutputFile::~OutputFile()
{
    m_device.reset();
}

void OutputFile::fail(const QString& reason) const
{
    throw OutputFileError(m_path, reason);
}

void OutputFile::refuseFileInUse(const FileIdentity& identity) const
{
    const QString refusal = FilesInUse::refusal(identity);
    if (!refusal.isEmpty())
        fail(refusal);
}

// The path is walked as the kernel would walk it; what it leads to decides
// how the output is written.
void OutputFile::open()
{
    if (m_path == QLatin1String("-")) {
        openDescriptor(kStandardOutput);
        return;
    }
    WalkedPath walked;
    QString reason;
    if (!walkPath(m_path, walked, reason))
        fail(reason);
    refuseFileInUse(identityOf(walked));
    if (walked.descriptor >= 0) {
        if (!FilesInUse::openAtStart(walked.descriptor))
            fail(QStringLiteral("descriptor %1 was not open when the program started (give a file, or open the descriptor "
                                "in the shell that starts the program, as in 3>file)")
                     .arg(walked.descriptor));
        openDescriptor(walked.descriptor);
        return;
    }
    if (walked.exists && walked.type != S_IFREG) {
        // A FIFO or a device: its reader or driver takes the bytes as they come.
        const int fd = ::openat(walked.folder.get(), walked.name.constData(), O_WRONLY | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            fail(systemError(errno));
        m_mode = Mode::InPlace;
        m_device = std::make_unique<Device>(fd, -1);
        return;
    }
    m_mode = Mode::Replace;
    m_folder = std::move(walked.folder);
    m_name = walked.name;
    m_device = std::make_unique<Device>([this](int& error) { return createTemporary(error); });
}

// "-", /dev/stdout, /dev/fd/N: written through the descriptor itself, since
// reopening it by name would truncate or replace what the shell set up
// (`>> log`).
void OutputFile::openDescriptor(int descriptor)
{
    if (descriptor >= 0 && descriptor < 3 && closedAtStart()[size_t(descriptor)])
        fail(descriptor == kStandardOutput ? QStringLiteral("standard output is closed")
                                           : QStringLiteral("descriptor %1 is closed").arg(descriptor));
    refuseFileInUse(identityOfDescriptor(descriptor));
    const int fd = ::fcntl(descriptor, F_DUPFD_CLOEXEC, 3);
    if (fd < 0)
        fail(descriptor == kStandardOutput ? QStringLiteral("standard output is closed") : systemError(errno));
    m_mode = Mode::InPlace;
    m_device = std::make_unique<Device>(fd, descriptor);
}

// Without a name where the file system offers it; else created with O_EXCL
// so that no other file is ever taken over. Mode 0666, so that the umask
// gives it what any new file would get.
int OutputFile::createTemporary(int& error)
{
    const int anonymous = ::openat(m_folder.get(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (anonymous >= 0) {
        m_staged = std::make_unique<StagedFile>(m_path, duplicate(m_folder), m_name, QByteArray());
        return anonymous;
    }
    int why = errno;
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const QByteArray candidate = StagedFile::temporaryName();
        const int fd = ::openat(m_folder.get(), candidate.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            m_staged = std::make_unique<StagedFile>(m_path, duplicate(m_folder), m_name, candidate);
            return fd;
        }
        why = errno;
        if (why != EEXIST)
            break;
    }
    error = why;
    return -1;
}

QIODevice& OutputFile::device()
{
    return *m_device;
}

void OutputFile::write(const QByteArray& bytes)
{
    m_device->write(bytes);
}

void OutputFile::copyFrom(const QString& file)
{
    QFile source(file);
    if (!source.open(QIODevice::ReadOnly))
        fail(QStringLiteral("cannot read \"%1\": %2").arg(file, source.errorString()));
    while (!source.atEnd()) {
        const QByteArray chunk = source.read(kChunk);
        if (chunk.isEmpty() && source.error() != QFileDevice::NoError)
            fail(QStringLiteral("cannot read \"%1\": %2").arg(file, source.errorString()));
        m_device->write(chunk);
    }
}

void OutputFile::commit()
{
    if (m_committed)
        return;
    if (m_mode == Mode::InPlace) {
        int error = m_device->drain();
        const int closed = m_device->closeDescriptor();
        if (error == 0)
            error = closed;
        if (error != 0)
            fail(m_device->reason(error));
        m_committed = true;
        return;
    }
    finish();
    m_committed = true;
    if (OutputGroup* group = OutputGroup::current()) {
        group->m_files.push_back(std::move(m_staged));
        return;
    }
    std::vector<std::unique_ptr<StagedFile>> alone;
    alone.push_back(std::move(m_staged));
    OutputGroup::moveIn(alone);
}

// Every byte written, on disk, with the old file's permissions: all that is
// left is to move it in.
void OutputFile::finish()
{
    if (m_device->written() == 0)
        fail(QStringLiteral("nothing was written"));
    int error = m_device->drain();
    if (m_device->createFailed())
        fail(QStringLiteral("cannot create a file in the folder \"%1\": %2").arg(shownFolder(m_path), systemError(error)));
    const int fd = m_device->fd();
    struct stat written {};
    if (error == 0 && ::fstat(fd, &written) != 0)
        error = errno;
    if (error == 0 && written.st_size != m_device->written())
        fail(QStringLiteral("the new file holds %1 of the %2 bytes written").arg(written.st_size).arg(m_device->written()));
    // The replaced file's permissions (and owner, when root replaces it) carry over.
    struct stat old {};
    if (error == 0 && ::fstatat(m_folder.get(), m_name.constData(), &old, 0) == 0) {
        if (::geteuid() == 0 && ::fchown(fd, old.st_uid, old.st_gid) != 0)
            error = errno;
        if (error == 0 && ::fchmod(fd, old.st_mode & 07777) != 0)
            error = errno;
    }
    // On disk before the rename, so that a crash cannot leave a renamed but empty file.
    if (error == 0 && ::fsync(fd) != 0)
        error = errno;
    if (error != 0)
        fail(systemError(error));
    if (m_staged->named()) {
        error = m_device->closeDescriptor();
        if (error != 0)
            fail(systemError(error));
    } else {
        m_staged->adopt(m_device->release());
    }
}

OutputGroup::OutputGroup() : m_outer(current())
{
    current() = this;
}

OutputGroup::~OutputGroup()
{
    current() = m_outer;
}

OutputGroup*& OutputGroup::current()
{
    thread_local OutputGroup* group = nullptr;
    return group;
}

void OutputGroup::commit()
{
    current() = m_outer;
    std::vector<std::unique_ptr<StagedFile>> files = std::move(m_files);
    m_files.clear();
    moveIn(files);
}

// Naming is where a file system still says no (a full folder, a quota), so
// every file is named before any is moved in; a rename that still fails
// (a mount point, someone else's file in a sticky folder) swaps back the
// files already in. Each folder is synced once all are in, and only then do
// the old files go.
void OutputGroup::moveIn(std::vector<std::unique_ptr<StagedFile>>& files)
{
    for (const std::unique_ptr<StagedFile>& file : files)
        file->name();
    for (const std::unique_ptr<StagedFile>& file : files)
        file->refuseFileInUse();
    std::vector<StagedFile*> moved;
    try {
        for (const std::unique_ptr<StagedFile>& file : files) {
            file->moveIn();
            moved.push_back(file.get());
        }
    } catch (...) {
        for (auto it = moved.rbegin(); it != moved.rend(); ++it)
            (*it)->moveBack();
        throw;
    }
    std::set<std::pair<dev_t, ino_t>> synced;
    for (const std::unique_ptr<StagedFile>& file : files) {
        if (synced.insert(file->folderIdentity()).second)
            file->syncFolder();
    }
    for (const std::unique_ptr<StagedFile>& file : files)
        file->dropOld();
}

void OutputFile::reportSizeLimit()
{
    ::signal(SIGXFSZ, SIG_IGN);
}

void OutputFile::guardStandardStreams()
{
    FilesInUse::noteDescriptorsAtStart();
    for (int fd = 0; fd < 3; ++fd) {
        // Closed by the shell and taken since by a preloaded library: still
        // closed for the program, and the library's file is left alone.
        if (::fcntl(fd, F_GETFD) != -1 && !FilesInUse::inherited(fd)) {
            closedAtStart()[size_t(fd)] = true;
            continue;
        }
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        closedAtStart()[size_t(fd)] = true;
        // Read-only: a write to it fails as a write to a closed stream would.
        const int null = ::open("/dev/null", O_RDONLY);
        if (null >= 0 && null != fd) {
            ::dup2(null, fd);
            ::close(null);
        }
    }
}

} // namespace tapp
