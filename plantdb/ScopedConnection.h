#pragma once
#include <QSqlDatabase>
#include <QString>

namespace plantdb {

// A private Qt Sql connection to one SQLite file, removed again when it goes
// out of scope. Never the default connection: callers' own stay untouched.
class ScopedConnection {
public:
    explicit ScopedConnection(const QString& file);
    ~ScopedConnection();
    ScopedConnection(const ScopedConnection&) = delete;
    ScopedConnection& operator=(const ScopedConnection&) = delete;

    QSqlDatabase& db() { return m_db; }
    // Runs one statement with a plain exec, throwing on failure.
    void exec(const QString& sql);

private:
    QString m_name;
    QSqlDatabase m_db;
};

} // namespace plantdb
