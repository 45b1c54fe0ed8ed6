#pragma once
#include "platform/app/Error.h"
#include "platform/app/PathWalk.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

class QIODevice;

namespace tapp {

class StagedFile;

// Why an output could not be written: the path as the user gave it and the
// cause (the system's reason where there is one).
class OutputFileError : public Error {
public:
    OutputFileError(const QString& path, const QString& reason);
    const QString& path() const { return m_path; }
    const QString& reason() const { return m_reason; }

private:
    QString m_path;
    QString m_reason;
};

// Where every PDF, JSON and workbook goes. The path is walked as the kernel
// walks it when a file is opened (see walkPath), and what it leads to decides
// how:
// - "-", /dev/stdout, /dev/fd/N: the process's own descriptor, written in
//   place; only a descriptor that was open when the program started;
// - an existing FIFO or device: opened and written in place;
// - a regular file, or nothing yet: a new file beside it, renamed over the
//   target only after every write, the flush to disk and the close succeeded
//   and it holds every byte written. Until then the old file stays as it was;
//   an object destroyed without commit() leaves no trace. The new file is made
//   at the first byte, without a name where the file system allows it (the
//   kernel removes it with the process, even a killed one), else under a short
//   hidden name; it gets a name only to be renamed over the target.
// While an OutputGroup is open on the thread, commit() stops short of the
// rename and leaves it to the group, so that one run replaces all its files
// or none.
// A symbolic link is followed except where the kernel's protected_symlinks
// rule would refuse it: a link in a sticky folder that everyone may write,
// owned neither by the running user nor by the folder's owner.
// Every failure throws OutputFileError, at the latest from commit().
class OutputFile {
public:
    enum class Mode { Replace, InPlace };

    explicit OutputFile(const QString& path);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    Mode mode() const { return m_mode; }
    // The path as given.
    const QString& path() const { return m_path; }

    // Write-only, sequential; a failed write keeps its error for commit().
    QIODevice& device();
    void write(const QByteArray& bytes);
    // Appends the whole contents of a file (a writer that needs a path of its own).
    void copyFrom(const QString& file);
    void commit();

    // Called first thing in a command: a standard stream that was closed
    // (`>&-`) is held by a descriptor that refuses writes, so no file the
    // program opens later takes its number and "standard output" never
    // lands in a database.
    static void guardStandardStreams();

    // Ignores SIGXFSZ, so that a write past the file-size limit (ulimit -f)
    // fails with EFBIG and is reported like any other failed write instead
    // of killing the process.
    static void reportSizeLimit();

private:
    class Device;

    [[noreturn]] void fail(const QString& reason) const;
    void refuseFileInUse(const FileIdentity& identity) const;
    void open();
    void openDescriptor(int descriptor);
    int createTemporary(int& error);
    void finish();

    QString m_path;
    Mode m_mode = Mode::Replace;
    FileDescriptor m_folder;  // Replace: the folder of the file that will be replaced
    QByteArray m_name;        // Replace: its name there
    std::unique_ptr<Device> m_device;
    std::unique_ptr<StagedFile> m_staged;  // Replace: the new file, once it exists
    bool m_committed = false;
};

// The files of one run, replaced together: each OutputFile committed while
// the group is open is finished (every byte on disk) but not moved in;
// commit() moves them all in, or, when one of them cannot be moved in, puts
// the old files back and throws; a group destroyed without commit() drops
// them and leaves every target as it was. Outputs written in place (standard
// output, FIFOs, devices) cannot wait and are written when committed.
class OutputGroup {
public:
    OutputGroup();
    ~OutputGroup();
    OutputGroup(const OutputGroup&) = delete;
    OutputGroup& operator=(const OutputGroup&) = delete;

    void commit();

private:
    friend class OutputFile;
    static OutputGroup*& current();
    static void moveIn(std::vector<std::unique_ptr<StagedFile>>& files);

    OutputGroup* m_outer;
    std::vector<std::unique_ptr<StagedFile>> m_files;
};

} // namespace tapp
