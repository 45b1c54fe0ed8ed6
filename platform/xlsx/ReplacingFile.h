#pragma once
#include <QString>

namespace txlsx {

// A file that replaces its target only when complete. The constructor reserves
// a new, uniquely named file in the target's folder; the caller writes it
// through temporaryPath() and then calls commit(), which flushes it to disk and
// renames it over the target in one step. If commit() is never reached, the
// destructor removes the temporary file and the target stays as it was.
class ReplacingFile {
public:
    explicit ReplacingFile(const QString& targetPath);
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    const QString& targetPath() const { return m_target; }
    const QString& temporaryPath() const { return m_temporary; }

    void commit();

private:
    QString m_target;
    QString m_temporary;
    bool m_committed = false;
};

} // namespace txlsx
