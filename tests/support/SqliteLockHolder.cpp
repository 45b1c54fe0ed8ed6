/*
 * Holds a SQLite lock in a child Python process steered through its pipes: "held" on its output
 * reports the lock, and closing its input ends it.
 */
#include "support/SqliteLockHolder.h"

namespace testsupport {

SqliteLockHolder::SqliteLockHolder(const QString& file, const char* mode, double seconds)
{
    // BEGIN DEFERRED takes no lock by itself, so the SELECT is what acquires the read lock. With
    // seconds = 2.5 the wait ends after 2.5 s; -1 waits until standard input closes.
    m_process.start(QStringLiteral("/usr/bin/python3"),
                    {QStringLiteral("-c"), QStringLiteral("import select, sqlite3, sys\n"
                                                          "c = sqlite3.connect(sys.argv[1], isolation_level=None)\n"
                                                          "c.execute('BEGIN ' + sys.argv[2])\n"
                                                          "c.execute('SELECT count(*) FROM sqlite_master').fetchall()\n"
                                                          "print('held', flush=True)\n"
                                                          "t = float(sys.argv[3])\n"
                                                          "select.select([sys.stdin], [], [], t if t >= 0 else None)\n"
                                                          "c.execute('ROLLBACK')\n"),
                     file, QLatin1String(mode), QString::number(seconds)});
    m_process.waitForReadyRead(30000);
    m_holds = m_process.readLine().trimmed() == "held";
}

SqliteLockHolder::~SqliteLockHolder()
{
    release();
}

void SqliteLockHolder::release()
{
    // End of file makes the child's input readable, which wakes select and leads to the ROLLBACK.
    m_process.closeWriteChannel();
    m_process.waitForFinished(30000);
}

} // namespace testsupport
