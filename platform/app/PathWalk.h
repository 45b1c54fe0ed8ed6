#pragma once
#include <QByteArray>
#include <QString>

#include <sys/types.h>

namespace tapp {

// An open descriptor, closed when it goes.
class FileDescriptor {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor();
    FileDescriptor(FileDescriptor&& other) noexcept : m_fd(other.release()) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept;
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    int release();

private:
    int m_fd = -1;
};

// Where a path leads when a file is opened under it, found the way the kernel
// finds it: one name at a time from the working folder (or the root), each
// ".." taken from the folder actually reached, never from the text before it.
// So "nosuch/../x" fails as the shell's `>` would, and "link/../x" lands
// beside the link's target, not beside the link.
//
// Symbolic links are followed except where the kernel's protected_symlinks
// rule would refuse them: in a sticky folder that everyone may write, a link
// owned neither by the follower nor by the folder's owner.
struct WalkedPath {
    FileDescriptor folder;  // the folder that holds the last name (O_PATH)
    QByteArray name;        // the last name, never "." or ".."
    int descriptor = -1;    // >= 0: the path names this process's descriptor N
    bool exists = false;    // something is at `name` (a dangling link is nothing)
    mode_t type = 0;        // S_IFREG, S_IFIFO, ... of what is there
};

// False with the reason when the walk cannot end in a name: a part that is
// missing or not a folder, a link not followed, a folder named last.
bool walkPath(const QString& path, WalkedPath& out, QString& reason);

// One file as a name in a folder, and as the object there, if any: two paths
// name the same file when they end in the same name of the same folder
// (whether or not it exists yet) or reach the same existing object.
struct FileIdentity {
    bool known = false;  // false: the path cannot be walked; it names nothing
    dev_t folderDevice = 0;
    ino_t folderInode = 0;
    QByteArray name;
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;

    bool sameFile(const FileIdentity& other) const;
};

FileIdentity identityOf(const WalkedPath& walked);
FileIdentity identityOf(const QString& path);
// The object behind an open descriptor of this process.
FileIdentity identityOfDescriptor(int fd);

} // namespace tapp
