#pragma once
#include <QString>

namespace tapp {

// A file for a writer that can only write by name (the workbook library),
// that no one else sees and that the kernel removes with the process, even
// one that is killed: a file without a name in the temporary folder, or one
// in memory where that folder cannot hold one. path() names it through the
// process's own descriptor table. Throws Error when neither can be made.
class ScratchFile {
public:
    ScratchFile();
    ~ScratchFile();
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    QString path() const;

private:
    int m_fd;
};

} // namespace tapp
