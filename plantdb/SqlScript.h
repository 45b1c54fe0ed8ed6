#pragma once
#include <QString>
#include <QStringList>

class QSqlDatabase;

namespace plantdb {

enum class Backend { Sqlite, Postgres };

// A script of SQL statements kept as a resource. Splits on semicolons outside
// quotes, comments and dollar-quoted bodies, so PL/pgSQL functions stay whole.
class SqlScript {
public:
    static SqlScript fromResource(const QString& path);
    explicit SqlScript(QString text) : m_text(std::move(text)) {}

    QStringList statements() const;
    // The text without "--" and "/* */" comments (those inside quotes and
    // dollar-quoted bodies stay).
    QString withoutComments() const;
    // Replaces SEGUNDOS_ENTRE(a, b), the whole seconds a - b, by the backend's form.
    static QString expandMacros(const QString& sql, Backend backend);

    // Runs every statement with a plain exec (never prepare(): Qt's
    // placeholder parser would misread colons inside dollar-quoted bodies).
    void run(QSqlDatabase& db, const QString& origin) const;

private:
    QString m_text;
};

} // namespace plantdb
