#pragma once
#include "platform/app/Error.h"

#include <QByteArray>
#include <QString>

#include <memory>

class QIODevice;

namespace tapp {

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

// Where every PDF, JSON and workbook goes. What the path names decides how:
// - "-", /dev/stdout, /dev/fd/N: the process's own descriptor, written in place;
// - an existing FIFO or device: opened and written in place;
// - a regular file, or nothing yet: a new file beside it, renamed over the
//   target only after every write, the flush to disk and the close succeeded
//   and it holds every byte written. Until then the old file stays as it was;
//   an object destroyed without commit() leaves no trace.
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

private:
    class Device;

    void fail(const QString& reason) const;
    void open();

    QString m_path;
    Mode m_mode = Mode::Replace;
    QString m_target;     // Replace: the file that will be replaced
    QString m_temporary;  // Replace: the new file beside it
    std::unique_ptr<Device> m_device;
    bool m_committed = false;
};

} // namespace tapp
