#pragma once
#include <QProcess>
#include <QString>

namespace testsupport {

// Another program on a file of an embedded plant (sqlite3 from Python, as
// any other tool would) that holds the file's lock: "DEFERRED" reads and
// keeps a commit waiting, "IMMEDIATE" keeps other writers off, "EXCLUSIVE"
// readers too. It lets go after `seconds`, when told, or at scope end.
class SqliteLockHolder {
public:
    SqliteLockHolder(const QString& file, const char* mode, double seconds = -1);
    ~SqliteLockHolder();
    SqliteLockHolder(const SqliteLockHolder&) = delete;
    SqliteLockHolder& operator=(const SqliteLockHolder&) = delete;

    // True once the lock is held.
    bool holds() const { return m_holds; }
    void release();

private:
    QProcess m_process;
    bool m_holds = false;
};

} // namespace testsupport
