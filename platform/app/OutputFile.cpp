#include "platform/app/OutputFile.h"

#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <array>
#include <csignal>
#include <climits>
#include <functional>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tapp {

namespace {

constexpr int kMaxLinks = 40;
constexpr int kNameAttempts = 100;
constexpr qsizetype kChunk = 64 * 1024;
constexpr int kStandardOutput = 1;

QString systemError(int error)
{
    return qt_error_string(error);
}

QByteArray encoded(const QString& path)
{
    return QFile::encodeName(path);
}

// Which standard streams were closed when the program started.
std::array<bool, 3>& closedAtStart()
{
    static std::array<bool, 3> closed{false, false, false};
    return closed;
}

// "-", /dev/stdout, /dev/stderr, /dev/fd/N and /proc/self/fd/N name a
// descriptor of this process: reopening them by name would truncate or
// replace what the shell set up (`>> log`), so they are written through the
// descriptor itself. -1 for any other path.
int descriptorNamed(const QString& path)
{
    if (path == QLatin1String("-") || path == QLatin1String("/dev/stdout"))
        return kStandardOutput;
    if (path == QLatin1String("/dev/stderr"))
        return 2;
    static const QRegularExpression own(QStringLiteral("^(?:/dev/fd|/proc/(?:self|thread-self|(\\d+))/fd)/(\\d+)$"));
    const QRegularExpressionMatch m = own.match(path);
    if (!m.hasMatch())
        return -1;
    if (!m.captured(1).isEmpty() && m.captured(1).toLongLong() != ::getpid())
        return -1;
    return m.captured(2).toInt();
}

QString folderOf(const QString& path)
{
    return QFileInfo(path).absolutePath();
}

// What the kernel's protected_symlinks rule allows: in a sticky folder that
// everyone may write, only links of the follower or of the folder's owner.
bool mayFollow(const QString& link, const struct stat& linkStat, QString* why)
{
    struct stat folder {};
    if (::stat(encoded(folderOf(link)).constData(), &folder) != 0)
        return true;
    const bool shared = (folder.st_mode & S_ISVTX) && (folder.st_mode & S_IWOTH);
    if (!shared || linkStat.st_uid == ::geteuid() || linkStat.st_uid == folder.st_uid)
        return true;
    *why = QStringLiteral("\"%1\" is a symbolic link of another user (uid %2) in the shared folder \"%3\"; not followed")
               .arg(link)
               .arg(linkStat.st_uid)
               .arg(folderOf(link));
    return false;
}

QString linkText(const QString& link)
{
    QByteArray buffer(PATH_MAX, '\0');
    const ssize_t n = ::readlink(encoded(link).constData(), buffer.data(), size_t(buffer.size()));
    return n < 0 ? QString() : QFile::decodeName(buffer.left(n));
}

// The folder with every link along it resolved, each one checked against the
// protected_symlinks rule; a part that does not exist ends the walk (creating
// the file there fails later with the system's reason).
QString resolvedFolder(const QString& folder, const std::function<void(const QString&)>& fail)
{
    QStringList pending = folder.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString done;
    int links = 0;
    while (!pending.isEmpty()) {
        const QString part = pending.takeFirst();
        if (part == QLatin1String("."))
            continue;
        if (part == QLatin1String("..")) {
            done = done.left(qMax(0, done.lastIndexOf(QLatin1Char('/'))));
            continue;
        }
        const QString next = done + QLatin1Char('/') + part;
        struct stat st {};
        if (::lstat(encoded(next).constData(), &st) != 0)
            return pending.isEmpty() ? next : next + QLatin1Char('/') + pending.join(QLatin1Char('/'));
        if (!S_ISLNK(st.st_mode)) {
            done = next;
            continue;
        }
        QString why;
        if (!mayFollow(next, st, &why))
            fail(why);
        const QString target = linkText(next);
        if (target.isEmpty() || ++links > kMaxLinks)
            fail(QStringLiteral("cannot follow the symbolic link \"%1\"").arg(next));
        if (target.startsWith(QLatin1Char('/')))
            done.clear();
        pending = target.split(QLatin1Char('/'), Qt::SkipEmptyParts) + pending;
    }
    return done.isEmpty() ? QStringLiteral("/") : done;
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
    if (descriptorNamed(path) == kStandardOutput)
        return QStringLiteral("\"%1\" (standard output)").arg(path);
    return QStringLiteral("\"%1\"").arg(path);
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
class StagedFile {
public:
    StagedFile(const QString& path, const QString& target, int fd, const QString& temporary)
        : m_path(path), m_target(target), m_fd(fd), m_temporary(temporary)
    {
    }
    ~StagedFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        if (!m_moved && !m_temporary.isEmpty())
            ::unlink(encoded(m_temporary).constData());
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
        const QString folder = folderOf(m_target);
        const QByteArray proc = "/proc/self/fd/" + QByteArray::number(m_fd);
        int error = 0;
        for (int attempt = 0; attempt < kNameAttempts && m_temporary.isEmpty(); ++attempt) {
            const QString candidate = temporaryName(folder);
            // The /proc route needs no privilege; AT_EMPTY_PATH needs CAP_DAC_READ_SEARCH.
            if (::linkat(AT_FDCWD, proc.constData(), AT_FDCWD, encoded(candidate).constData(), AT_SYMLINK_FOLLOW) == 0
                || ::linkat(m_fd, "", AT_FDCWD, encoded(candidate).constData(), AT_EMPTY_PATH) == 0)
                m_temporary = candidate;
            else if ((error = errno) != EEXIST)
                break;
        }
        if (m_temporary.isEmpty())
            fail(QStringLiteral("cannot give the new file a name in the folder \"%1\": %2").arg(folder, systemError(error)));
        const int fd = m_fd;
        m_fd = -1;
        if (::close(fd) != 0 && errno != EINTR)
            fail(systemError(errno));
    }

    // Renames it over the target.
    void moveIn()
    {
        if (::rename(encoded(m_temporary).constData(), encoded(m_target).constData()) != 0)
            fail(systemError(errno));
        m_moved = true;
    }

    // Makes the rename durable: the folder's entries on disk.
    void syncFolder() const
    {
        const int folder = ::open(encoded(folderOf(m_target)).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder < 0)
            fail(QStringLiteral("the new file is in place, but its folder could not be opened to make that durable: %1")
                     .arg(systemError(errno)));
        const int synced = ::fsync(folder) == 0 ? 0 : errno;
        ::close(folder);
        if (synced != 0)
            fail(QStringLiteral("the new file is in place, but it may not survive a crash: %1").arg(systemError(synced)));
    }

    QString folder() const { return folderOf(m_target); }

    static QString temporaryName(const QString& folder)
    {
        // Short, so that any name the folder takes leaves room for it.
        return folder + QStringLiteral("/.rm%1.tmp").arg(QRandomGenerator::global()->generate64() & 0xffffffffffffULL, 12, 16, QLatin1Char('0'));
    }

private:
    void fail(const QString& reason) const { throw OutputFileError(m_path, reason); }

    QString m_path;
    QString m_target;
    int m_fd;
    QString m_temporary;
    bool m_moved = false;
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

void OutputFile::open()
{
    QString current = m_path == QLatin1String("-") ? m_path : QFileInfo(m_path).absoluteFilePath();
    const auto refuse = [this](const QString& reason) { fail(reason); };
    for (int hop = 0; hop < kMaxLinks; ++hop) {
        int descriptor = descriptorNamed(current);
        if (descriptor < 0) {
            const QString folder = resolvedFolder(folderOf(current), refuse);
            current = (folder == QLatin1String("/") ? QString() : folder) + QLatin1Char('/') + QFileInfo(current).fileName();
            descriptor = descriptorNamed(current);
        }
        if (descriptor >= 0) {
            const int fd = ::fcntl(descriptor, F_DUPFD_CLOEXEC, 3);
            if (fd < 0)
                fail(descriptor == kStandardOutput ? QStringLiteral("standard output is closed") : systemError(errno));
            m_mode = Mode::InPlace;
            m_device = std::make_unique<Device>(fd, descriptor);
            return;
        }
        struct stat st {};
        if (::lstat(encoded(current).constData(), &st) != 0) {
            if (errno != ENOENT)
                fail(systemError(errno));
            break;  // a new file
        }
        if (S_ISLNK(st.st_mode)) {
            QString why;
            if (!mayFollow(current, st, &why))
                fail(why);
            const QString target = linkText(current);
            if (target.isEmpty())
                fail(QStringLiteral("cannot read the symbolic link \"%1\"").arg(current));
            current = target.startsWith(QLatin1Char('/')) ? target : folderOf(current) + QLatin1Char('/') + target;
            continue;
        }
        if (S_ISDIR(st.st_mode))
            fail(QStringLiteral("it is a folder"));
        if (!S_ISREG(st.st_mode)) {
            // A FIFO or a device: its reader or driver takes the bytes as they come.
            const int fd = ::open(encoded(current).constData(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
            if (fd < 0)
                fail(systemError(errno));
            m_mode = Mode::InPlace;
            m_device = std::make_unique<Device>(fd, -1);
            return;
        }
        break;
    }
    if (QFileInfo(current).isSymLink())
        fail(systemError(ELOOP));

    m_mode = Mode::Replace;
    m_target = current;
    m_device = std::make_unique<Device>([this](int& error) { return createTemporary(error); });
}

// Without a name where the file system offers it; else created with O_EXCL
// so that no other file is ever taken over. Mode 0666, so that the umask
// gives it what any new file would get.
int OutputFile::createTemporary(int& error)
{
    const QString folder = folderOf(m_target);
    const int anonymous = ::open(encoded(folder).constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (anonymous >= 0) {
        m_staged = std::make_unique<StagedFile>(m_path, m_target, -1, QString());
        return anonymous;
    }
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const QString candidate = StagedFile::temporaryName(folder);
        const int fd = ::open(encoded(candidate).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            m_staged = std::make_unique<StagedFile>(m_path, m_target, -1, candidate);
            return fd;
        }
        error = errno;
        if (error != EEXIST)
            break;
    }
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
    const std::unique_ptr<StagedFile> staged = std::move(m_staged);
    staged->name();
    staged->moveIn();
    staged->syncFolder();
}

// Every byte written, on disk, with the old file's permissions: all that is
// left is to move it in.
void OutputFile::finish()
{
    if (m_device->written() == 0)
        fail(QStringLiteral("nothing was written"));
    int error = m_device->drain();
    if (m_device->createFailed())
        fail(QStringLiteral("cannot create a file in the folder \"%1\": %2").arg(folderOf(m_target), systemError(error)));
    const int fd = m_device->fd();
    struct stat written {};
    if (error == 0 && ::fstat(fd, &written) != 0)
        error = errno;
    if (error == 0 && written.st_size != m_device->written())
        fail(QStringLiteral("the new file holds %1 of the %2 bytes written").arg(written.st_size).arg(m_device->written()));
    // The replaced file's permissions (and owner, when root replaces it) carry over.
    struct stat old {};
    if (error == 0 && ::stat(encoded(m_target).constData(), &old) == 0) {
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

// Naming is where a file system still says no (a full folder, a quota);
// the renames that follow hardly fail once every file has its name. Each
// folder is synced once all are in, so that a failed sync, reported, never
// leaves the set half replaced.
void OutputGroup::commit()
{
    current() = m_outer;
    for (const std::unique_ptr<StagedFile>& file : m_files)
        file->name();
    for (const std::unique_ptr<StagedFile>& file : m_files)
        file->moveIn();
    QStringList synced;
    for (const std::unique_ptr<StagedFile>& file : m_files) {
        if (!synced.contains(file->folder())) {
            synced << file->folder();
            file->syncFolder();
        }
    }
    m_files.clear();
}

void OutputFile::reportSizeLimit()
{
    ::signal(SIGXFSZ, SIG_IGN);
}

void OutputFile::guardStandardStreams()
{
    for (int fd = 0; fd < 3; ++fd) {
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
